/*
 * Composes MP4 boxes from nested calls and serves them to the reader from memory. Bytes appends
 * big-endian fields, box and full_box put a header in front of a finished body, and the helpers
 * named after box types fill in the fields that tests seldom vary. Sizes are taken from the body,
 * so children must be complete before their parent is made; a test that wants a wrong size writes
 * the header by hand. MemorySource then answers the reads.
 */
#pragma once

// Builds box byte arrays for the tests of the box reader and its users.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "common/io_error.h"
#include "tavel_app/media/boxes/box_reader.h"

namespace tavel_app::media::boxes::testing {

class Bytes {
  public:
    Bytes() = default;
    Bytes(std::initializer_list<uint8_t> bytes) : v_(bytes) {}

    // Keeps the low 8 bits only. The wider writers rely on this and pass shifted values unmasked:
    // u16(0x15C7) appends 0x15, then 0xC7.
    Bytes& u8(uint32_t x) {
        v_.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    Bytes& u16(uint32_t x) { return u8(x >> 8).u8(x); }
    Bytes& u32(uint32_t x) { return u16(x >> 16).u16(x); }
    Bytes& u64(uint64_t x) { return u32(static_cast<uint32_t>(x >> 32)).u32(static_cast<uint32_t>(x)); }
    Bytes& f64(double x) {
        uint64_t bits = 0;
        // Copies the bit pattern, so NaN and denormal values reach the reader unchanged.
        std::memcpy(&bits, &x, sizeof bits);
        return u64(bits);
    }
    Bytes& text(std::string_view s) {
        v_.insert(v_.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& zeros(size_t n) {
        v_.insert(v_.end(), n, 0);
        return *this;
    }
    Bytes& add(const Bytes& other) {
        v_.insert(v_.end(), other.v_.begin(), other.v_.end());
        return *this;
    }

    const std::vector<uint8_t>& vec() const { return v_; }
    size_t size() const { return v_.size(); }

  private:
    std::vector<uint8_t> v_;
};

// A box: 32-bit size, type, body.
inline Bytes box(std::string_view type, const Bytes& body) {
    // The size counts its own 8 header bytes, so an empty body gives 8.
    return Bytes().u32(static_cast<uint32_t>(8 + body.size())).text(type).add(body);
}

inline Bytes box(std::string_view type, std::initializer_list<Bytes> children) {
    Bytes body;
    for (const auto& child : children)
        body.add(child);
    return box(type, body);
}

// A box with a 64-bit size.
inline Bytes large_box(std::string_view type, const Bytes& body) {
    // A 32-bit size of 1 announces a 64-bit size after the type. The header is then 16 bytes,
    // which the size includes.
    return Bytes().u32(1).text(type).u64(16 + body.size()).add(body);
}

// A full box: version, 24-bit flags, payload.
inline Bytes full_box(std::string_view type, uint8_t version, uint32_t flags, const Bytes& payload) {
    return box(type, Bytes().u8(version).u8(flags >> 16).u8(flags >> 8).u8(flags).add(payload));
}

inline Bytes hdlr(std::string_view handler) {
    // The zero word is where QuickTime files name the kind of handler; the last byte is an empty
    // name.
    return full_box("hdlr", 0, 0, Bytes().u32(0).text(handler).zeros(12).u8(0));
}

// The default language unpacks to "und", which the reader reports as none.
inline Bytes mdhd(uint32_t timescale, uint32_t duration, uint16_t language = 0x55C4) {
    return full_box("mdhd", 0, 0, Bytes().u32(0).u32(0).u32(timescale).u32(duration).u16(language).u16(0));
}

inline Bytes tkhd(uint32_t track_id,
                  std::initializer_list<uint32_t> matrix = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000}) {
    Bytes p;
    p.u32(0).u32(0).u32(track_id).u32(0).u32(0).zeros(16);
    for (uint32_t m : matrix)
        p.u32(m);
    p.u32(0).u32(0);  // width, height (not read)
    // Flags 3 include the enabled bit. The body comes to 84 bytes, which the test of max_box_bytes
    // depends on.
    return full_box("tkhd", 0, 3, p);
}

inline Bytes stts(std::initializer_list<std::pair<uint32_t, uint32_t>> entries) {
    Bytes p;
    p.u32(static_cast<uint32_t>(entries.size()));
    for (auto [count, delta] : entries)
        p.u32(count).u32(delta);
    return full_box("stts", 0, 0, p);
}

// A visual sample entry of the given type with child boxes after the fixed fields.
inline Bytes visual_entry(std::string_view type, uint16_t width, uint16_t height, uint16_t depth,
                          const Bytes& children = {}) {
    // The fixed fields take 78 bytes, so children start 86 bytes into the entry. 0x00480000 is 72
    // dpi in 16.16, and 0xFFFF means no colour table.
    Bytes e;
    e.zeros(6)
        .u16(1)
        .zeros(16)
        .u16(width)
        .u16(height)
        .u32(0x00480000)
        .u32(0x00480000)
        .u32(0)
        .u16(1)
        .zeros(32);
    e.u16(depth).u16(0xFFFF).add(children);
    return box(type, e);
}

inline Bytes stsd(const Bytes& entry) {
    return full_box("stsd", 0, 0, Bytes().u32(1).add(entry));
}

// A trak box: tkhd, then mdia with mdhd, hdlr and minf/stbl holding `tables`.
inline Bytes trak(uint32_t track_id, std::string_view handler, const Bytes& tables, uint32_t timescale = 30,
                  uint32_t duration = 30) {
    Bytes mdia_body = mdhd(timescale, duration);
    // "hdlr" goes before "minf", so the walk meets the handler before the "stsd" whose layout
    // depends on it.
    mdia_body.add(hdlr(handler)).add(box("minf", {box("stbl", tables)}));
    return box("trak", {tkhd(track_id), box("mdia", mdia_body)});
}

inline Bytes mvhd(uint32_t timescale, uint32_t duration) {
    return full_box("mvhd", 0, 0, Bytes().u32(0).u32(0).u32(timescale).u32(duration).zeros(80));
}

// Bytes held in memory, read like a file.
class MemorySource final : public BoxSource {
  public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    explicit MemorySource(const Bytes& bytes) : bytes_(bytes.vec()) {}

    std::expected<void, MediaError> read_at(uint64_t offset, std::span<uint8_t> out) override {
        // The offset is tested first so that the subtraction cannot wrap; adding offset and length
        // could overflow for a huge offset. A read past the end copies nothing.
        if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
            return std::unexpected(MediaError::io(common::IoError::other("unexpected end of file")));
        }
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
        // Counts successful reads only, as a failed one has already returned.
        ++reads;
        return {};
    }
    uint64_t size() const { return bytes_.size(); }
    int reads = 0;

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace tavel_app::media::boxes::testing
