/*
 * Reads the nested, length-prefixed boxes of MP4 and QuickTime style media. walk_boxes steps
 * through the boxes of a byte range by calling read_box_header, and passes each header to a
 * handler, which can load the body with read_box_body or walk into it. Loaded bytes are then
 * decoded through BoxCursor, which checks bounds before each read. Sizes and counts come from the
 * file itself, so they are compared with the space left or with a limit before they are used.
 */
#include "tavel_app/media/boxes/box_reader.h"

#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "common/io_error.h"

namespace tavel_app::media::boxes {

namespace {

MediaError cut_short() {
    return MediaError::damaged("a box is cut short");
}

// Most significant byte first: 00 00 01 00 is 256. Each byte is widened to unsigned before the
// shift, because a promoted int shifted by 24 could run into the sign bit.
uint32_t be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint64_t be64(const uint8_t* p) {
    return uint64_t{be32(p)} << 32 | be32(p + 4);
}

}  // namespace

std::expected<BoxFile, MediaError> BoxFile::open(const std::filesystem::path& path) {
    auto file = platform::files::RegularFile::open(path);
    if (!file)
        return std::unexpected(MediaError::io(std::move(file.error())));
    return BoxFile(std::move(*file));
}

// Fills the whole buffer or fails. A short read becomes an error, so callers need not check how
// much arrived.
std::expected<void, MediaError> BoxFile::read_at(uint64_t offset, std::span<uint8_t> out) {
    auto got = file_.read_at(offset, out.data(), out.size());
    if (!got)
        return std::unexpected(MediaError::io(std::move(got.error())));
    if (*got < out.size())
        return std::unexpected(MediaError::io(common::IoError::other("unexpected end of file")));
    return {};
}

std::expected<uint64_t, MediaError> BoxFile::size() const {
    auto size = file_.size();
    if (!size)
        return std::unexpected(MediaError::io(std::move(size.error())));
    return *size;
}

// There are three outcomes: a header, an empty optional when the range is used up, or an error.
// Fewer than 8 bytes cannot hold a header and count as the end, so a short tail is passed over
// without an error.
std::expected<std::optional<BoxHeader>, MediaError> read_box_header(BoxSource& file, uint64_t position,
                                                                    uint64_t end) {
    const uint64_t remaining = end > position ? end - position : 0;
    if (remaining < 8)
        return std::optional<BoxHeader>{};
    uint8_t head[8];
    if (auto read = file.read_at(position, head); !read)
        return std::unexpected(read.error());
    uint64_t size = be32(head);
    FourCc kind{head[4], head[5], head[6], head[7]};
    uint64_t header_len = 8;
    // The size field counts the header too. A value of 1 means that the real size follows in 64
    // bits, making the header 16 bytes long; 0 means that the box runs to the end of the range.
    if (size == 1) {
        if (remaining < 16)
            return std::unexpected(cut_short());
        uint8_t large[8];
        if (auto read = file.read_at(position + 8, large); !read)
            return std::unexpected(read.error());
        size = be64(large);
        header_len = 16;
    } else if (size == 0) {
        size = remaining;
    }
    // Comparing with the bytes left avoids adding an unchecked size to the position, which could
    // wrap. The lower bound keeps the body length from going below zero and makes each box move
    // the walk forward. At position 100, a size of 24 gives a body at 108 of 16 bytes.
    if (size > remaining || size < header_len) {
        return std::unexpected(
            MediaError::damaged(fmt::format("box {} has an impossible size", info::fourcc_text(kind))));
    }
    return BoxHeader{position + header_len, size - header_len, kind};
}

std::expected<std::vector<uint8_t>, MediaError> read_box_body(BoxSource& file, const BoxHeader& header,
                                                              uint64_t byte_limit) {
    // Must come before the vector is made, or a huge size in the file would be allocated first.
    if (header.body_len > byte_limit) {
        return std::unexpected(
            MediaError::limit(fmt::format("box {} is too large to read", info::fourcc_text(header.kind))));
    }
    std::vector<uint8_t> body(static_cast<size_t>(header.body_len));
    if (!body.empty()) {
        if (auto read = file.read_at(header.body_offset, body); !read)
            return std::unexpected(read.error());
    }
    return body;
}

// The depth comes from the caller, so a handler that walks into a box must pass a larger one for
// the limit to work. The context is shared by nested walks, which makes the box limit a total for
// all of them.
std::expected<void, MediaError> walk_boxes(BoxSource& file, uint64_t start, uint64_t length,
                                           WalkContext& context, uint64_t depth, const BoxHandler& handler) {
    if (depth > context.limits.max_depth)
        return std::unexpected(MediaError::limit("boxes nest too deeply"));
    // If the sum wraps, the range is taken to reach the largest offset.
    const uint64_t end = start + length < start ? UINT64_MAX : start + length;
    uint64_t position = start;
    for (;;) {
        auto header = read_box_header(file, position, end);
        if (!header)
            return std::unexpected(header.error());
        if (!*header)
            return {};
        context.boxes += 1;
        if (context.boxes > context.limits.max_boxes)
            return std::unexpected(MediaError::limit("too many boxes"));
        if (auto handled = handler(file, **header, context); !handled)
            return handled;
        // The next position comes from the header, so it does not matter how much of the body the
        // handler read.
        position = (*header)->body_offset + (*header)->body_len;
    }
}

// This and the reads below test the space left before they move, so a failed read leaves the
// position where it was.
std::expected<uint8_t, MediaError> BoxCursor::read_u8() {
    if (remaining() < 1)
        return std::unexpected(cut_short());
    return bytes_[position_++];
}

std::expected<uint16_t, MediaError> BoxCursor::read_u16() {
    if (remaining() < 2)
        return std::unexpected(cut_short());
    const uint8_t* p = bytes_.data() + position_;
    position_ += 2;
    return static_cast<uint16_t>(uint16_t{p[0]} << 8 | p[1]);
}

std::expected<uint32_t, MediaError> BoxCursor::read_u32() {
    if (remaining() < 4)
        return std::unexpected(cut_short());
    const uint8_t* p = bytes_.data() + position_;
    position_ += 4;
    return be32(p);
}

std::expected<uint64_t, MediaError> BoxCursor::read_u64() {
    if (remaining() < 8)
        return std::unexpected(cut_short());
    const uint8_t* p = bytes_.data() + position_;
    position_ += 8;
    return be64(p);
}

std::expected<FourCc, MediaError> BoxCursor::read_fourcc() {
    if (remaining() < 4)
        return std::unexpected(cut_short());
    const uint8_t* p = bytes_.data() + position_;
    position_ += 4;
    return FourCc{p[0], p[1], p[2], p[3]};
}

std::expected<void, MediaError> BoxCursor::skip(uint64_t n) {
    if (remaining() < n)
        return std::unexpected(cut_short());
    position_ += n;
    return {};
}

// The part sees n bytes and no more, so reading too far in it fails instead of running into what
// follows, while this cursor moves past them. Both look at the same memory, which must outlive
// them.
std::expected<BoxCursor, MediaError> BoxCursor::take(uint64_t n) {
    if (remaining() < n)
        return std::unexpected(cut_short());
    BoxCursor part(bytes_.subspan(position_, n));
    position_ += n;
    return part;
}

std::expected<uint64_t, MediaError> read_table_count(BoxCursor& cursor, uint64_t entry_size,
                                                     uint64_t max_entries) {
    auto count = cursor.read_u32();
    if (!count)
        return std::unexpected(count.error());
    if (*count > max_entries)
        return std::unexpected(MediaError::limit("a sample table has too many entries"));
    // The product is taken in 128 bits so that it cannot wrap and pass the test. A count of 1000
    // with 8-byte entries needs 8000 bytes still unread. On success the cursor stands at the first
    // entry, and the caller can size its storage by the count.
    const unsigned __int128 bytes = static_cast<unsigned __int128>(*count) * entry_size;
    if (bytes > cursor.remaining()) {
        return std::unexpected(MediaError::damaged("a sample table is shorter than its count"));
    }
    return *count;
}

}  // namespace tavel_app::media::boxes
