#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/files/regular_file.h"
#include "common/media_error/media_error.h"
#include "common/media_error/media_limits.h"
#include "tavel_app/media/info/media_text.h"

namespace tavel_app::media::boxes {

using common::media_error::MediaError;
using common::media_error::MediaLimits;
using info::FourCc;

// Random access to the bytes of a movie file. Every read names its own position.
class BoxSource {
  public:
    virtual ~BoxSource() = default;
    // Exactly out.size() bytes from the offset; a failure or a short read is an Io error.
    virtual std::expected<void, MediaError> read_at(uint64_t offset, std::span<uint8_t> out) = 0;
};

// A regular file opened for reading (a FIFO or a device is refused: "not a regular file").
class BoxFile final : public BoxSource {
  public:
    static std::expected<BoxFile, MediaError> open(const std::filesystem::path& path);

    std::expected<void, MediaError> read_at(uint64_t offset, std::span<uint8_t> out) override;
    // The size from the file's metadata.
    std::expected<uint64_t, MediaError> size() const;

  private:
    explicit BoxFile(platform::files::RegularFile file) : file_(std::move(file)) {}
    platform::files::RegularFile file_;
};

struct BoxHeader {
    uint64_t body_offset = 0;  // first byte after the 8- or 16-byte header
    uint64_t body_len = 0;
    FourCc kind{};  // as stored
    bool operator==(const BoxHeader&) const = default;
};

// One context per file: every walk, the top level included, counts into the same box counter.
struct WalkContext {
    const MediaLimits& limits;
    uint64_t boxes = 0;
};

// The header of the box at `position` that must end by `end`; nothing when fewer than 8 bytes
// remain. A size of 0 runs to the end; a size of 1 is followed by a 64-bit size.
std::expected<std::optional<BoxHeader>, MediaError> read_box_header(BoxSource& file, uint64_t position,
                                                                    uint64_t end);

// The body read into memory; a body longer than `byte_limit` is refused before anything is read.
std::expected<std::vector<uint8_t>, MediaError> read_box_body(BoxSource& file, const BoxHeader& header,
                                                              uint64_t byte_limit);

using BoxHandler = std::function<std::expected<void, MediaError>(BoxSource&, const BoxHeader&, WalkContext&)>;

// Calls the handler for every box in [start, start + length), in file order. A walk started deeper
// than max_depth reads nothing; more than max_boxes boxes in the context fail.
std::expected<void, MediaError> walk_boxes(BoxSource& file, uint64_t start, uint64_t length,
                                           WalkContext& context, uint64_t depth, const BoxHandler& handler);

// A box body in memory with a read position. Every read past the end is Damaged "a box is cut short".
class BoxCursor {
  public:
    explicit BoxCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::expected<uint8_t, MediaError> read_u8();
    std::expected<uint16_t, MediaError> read_u16();
    std::expected<uint32_t, MediaError> read_u32();
    std::expected<uint64_t, MediaError> read_u64();
    std::expected<FourCc, MediaError> read_fourcc();
    std::expected<void, MediaError> skip(uint64_t n);
    // The next n bytes, as a cursor of their own.
    std::expected<BoxCursor, MediaError> take(uint64_t n);

    uint64_t position() const { return position_; }
    uint64_t remaining() const { return bytes_.size() - position_; }

  private:
    std::span<const uint8_t> bytes_;
    uint64_t position_ = 0;
};

// The entry count of a sample table, checked against the bound and against the bytes left.
std::expected<uint64_t, MediaError> read_table_count(BoxCursor& cursor, uint64_t entry_size,
                                                     uint64_t max_entries);

}  // namespace tavel_app::media::boxes
