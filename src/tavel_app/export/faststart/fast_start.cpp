/*
 * Rewrites a finished movie so that its "moov" box stands before the first "mdat" box. The pass
 * lists the top-level boxes, loads the header into memory, raises the chunk offsets in that copy
 * by the header's size, and writes a new file beside the original, which is then renamed over it.
 * The original is only read until that rename, so giving up earlier leaves it as it was. Layouts
 * the pass does not handle count as success without a change, while read, write and structure
 * errors are returned to the caller or logged as a warning.
 */
#include "tavel_app/export/faststart/fast_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "logging/log.h"
#include "platform/files/regular_file.h"

namespace tavel_app::export_::faststart {
namespace {

namespace fs = std::filesystem;
using common::media_error::MediaError;

constexpr size_t kBufferSize = 8'192;

// Box fields are big-endian, so they are assembled byte by byte whatever the host's order.
uint32_t read_u32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint64_t read_u64(const uint8_t* p) {
    return (uint64_t{read_u32(p)} << 32) | read_u32(p + 4);
}

void write_u32(uint8_t* p, uint32_t v) {
    for (int i = 3; i >= 0; --i, v >>= 8)
        p[i] = static_cast<uint8_t>(v);
}

void write_u64(uint8_t* p, uint64_t v) {
    write_u32(p, static_cast<uint32_t>(v >> 32));
    write_u32(p + 4, static_cast<uint32_t>(v));
}

// Compares exactly four bytes, so both sides must have at least that many.
bool is_kind(const uint8_t* p, std::string_view kind) {
    return std::memcmp(p, kind.data(), 4) == 0;
}

struct TopBox {
    uint64_t offset = 0;
    uint64_t size = 0;
    std::array<uint8_t, 4> kind{};
};

MediaError walk_error(std::string_view text) {
    return MediaError::encode(fmt::format("fast start: {}", text));
}

MediaError file_error(int code) {
    return MediaError::io(common::IoError::from_errno(code));
}

// Treats a short read as an error, so after success the whole buffer is filled.
std::expected<void, MediaError> read_exact(const platform::files::RegularFile& file, uint64_t offset, void* out,
                                           size_t length) {
    auto got = file.read_at(offset, out, length);
    if (!got)
        return std::unexpected(walk_error(common::to_string(got.error())));
    if (*got < length)
        return std::unexpected(walk_error("a box runs past the end of the file"));
    return {};
}

// On success the boxes follow each other without gaps from offset 0 to `size`, which lets the copy
// later reproduce the file from this list alone.
std::expected<std::vector<TopBox>, MediaError> top_level_boxes(const platform::files::RegularFile& file,
                                                               uint64_t size) {
    std::vector<TopBox> boxes;
    uint64_t offset = 0;
    while (offset < size) {
        if (boxes.size() == kMaxTopLevelBoxes)
            return std::unexpected(walk_error("too many top-level boxes"));
        uint8_t header[16];
        if (size - offset < 8)
            return std::unexpected(walk_error("a box runs past the end of the file"));
        if (auto read = read_exact(file, offset, header, 8); !read)
            return std::unexpected(read.error());
        uint64_t box = read_u32(header);
        // A size field of 0 means that the box runs to the end of the file, and 1 that a 64-bit
        // size follows the kind.
        if (box == 0) {
            box = size - offset;
        } else if (box == 1) {
            if (size - offset < 16)
                return std::unexpected(walk_error("a box runs past the end of the file"));
            if (auto read = read_exact(file, offset + 8, header + 8, 8); !read)
                return std::unexpected(read.error());
            box = read_u64(header + 8);
        }
        // The lower bound makes each round move forward; the upper one keeps `offset` from passing
        // `size` or wrapping.
        if (box < 8 || box > size - offset)
            return std::unexpected(walk_error("a box runs past the end of the file"));
        TopBox entry{offset, box, {}};
        std::memcpy(entry.kind.data(), header + 4, 4);
        boxes.push_back(entry);
        offset += box;
    }
    return boxes;
}

// A new file written through an 8 KiB buffer; the first error sticks.
class BufferedOutput {
  public:
    // The descriptor is borrowed: the caller closes it and must call flush() before that, as there
    // is no flush on destruction.
    explicit BufferedOutput(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

    void write(const uint8_t* data, size_t length) {
        while (length > 0 && !error_) {
            size_t room = kBufferSize - buffer_.size();
            size_t n = std::min(room, length);
            buffer_.insert(buffer_.end(), data, data + n);
            data += n;
            length -= n;
            // Flushing as soon as the buffer is full means that there is room at the start of each
            // round, so the loop cannot stall.
            if (buffer_.size() == kBufferSize)
                flush();
        }
    }

    void flush() {
        size_t done = 0;
        while (done < buffer_.size() && !error_) {
            ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            // An interrupted write has written nothing and is simply repeated; a partial one
            // continues from `done`.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                error_ = n < 0 ? errno : EIO;
            else
                done += static_cast<size_t>(n);
        }
        // Emptied after an error too; the content no longer matters, because later writes are
        // ignored.
        buffer_.clear();
    }

    void fail(int code) {
        if (!error_)
            error_ = code;
    }
    int error() const { return error_; }

  private:
    int fd_;
    std::vector<uint8_t> buffer_;
    int error_ = 0;
};

// Reports failures through `out`, so the caller can run several copies in a row and check once at
// the end.
void copy_range(const platform::files::RegularFile& file, uint64_t offset, uint64_t length, BufferedOutput& out) {
    std::array<uint8_t, kBufferSize> buffer;
    while (length > 0 && !out.error()) {
        auto got = file.read_at(offset, buffer.data(), static_cast<size_t>(std::min<uint64_t>(length, kBufferSize)));
        if (!got) {
            // An error without a code becomes EIO, since 0 would read as no error.
            out.fail(got.error().code ? got.error().code : EIO);
            return;
        }
        if (*got == 0) {
            // -1 is no errno value, which lets write_fast_start_file tell this case from a system
            // error.
            out.fail(-1);  // the file got shorter
            return;
        }
        out.write(buffer.data(), *got);
        offset += *got;
        length -= *got;
    }
}

// Writes the boxes before the first "mdat", the patched header, then the rest without the old
// header: ftyp, mdat, free, moov becomes ftyp, moov, mdat, free.
std::expected<void, MediaError> write_fast_start_file(const fs::path& path, const platform::files::RegularFile& file,
                                                      const std::vector<TopBox>& boxes, size_t first_mdat,
                                                      const std::vector<uint8_t>& moov, size_t moov_index) {
    // Never an existing name, a planted link included; readable by its owner only until it is
    // the finished movie.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unexpected(file_error(errno));
    BufferedOutput out(fd);
    for (size_t i = 0; i < first_mdat; ++i)
        copy_range(file, boxes[i].offset, boxes[i].size, out);
    out.write(moov.data(), moov.size());
    for (size_t i = first_mdat; i < boxes.size(); ++i) {
        if (i != moov_index)
            copy_range(file, boxes[i].offset, boxes[i].size, out);
    }
    out.flush();
    // The data must reach the disk before the caller renames the file over the original. After an
    // earlier error the sync is pointless and skipped.
    if (!out.error() && ::fsync(fd) != 0)
        out.fail(errno);
    // Closed on every path past the open; a failure here counts only when no earlier error is
    // held.
    if (::close(fd) != 0)
        out.fail(errno);
    if (out.error() == -1)
        return std::unexpected(MediaError::io(common::IoError::other("the file got shorter")));
    if (out.error())
        return std::unexpected(file_error(out.error()));
    return {};
}

}  // namespace

// Patches in place and calls itself on the payload of container boxes. Kinds it does not know are
// stepped over by their size.
bool shift_chunk_offsets(std::span<uint8_t> boxes, uint64_t shift) {
    const size_t length = boxes.size();
    size_t p = 0;
    while (p + 8 <= length) {
        uint8_t* box = boxes.data() + p;
        uint64_t size = read_u32(box);
        // Also rejects the special sizes 0 and 1, which are accepted only at the top level of the
        // file.
        if (size < 8 || size > length - p)
            return false;
        const uint8_t* kind = box + 4;
        if (is_kind(kind, "stco") || is_kind(kind, "co64")) {
            const uint64_t width = is_kind(kind, "stco") ? 4 : 8;
            // The entry count lies at byte 12, after the 8-byte box header and 4 bytes of version
            // and flags; entries start at 16. A box under 16 bytes has no count and fails the
            // check below.
            uint64_t count = size >= 16 ? read_u32(box + 12) : 0;
            uint64_t entry_bytes = count * width;
            // Count and entries must fit the payload: an "stco" box with 2 entries needs 24 bytes,
            // and 24 - 8 equals 8 + 8. The product cannot overflow, being a 32-bit count times at
            // most 8.
            if (size - 8 < entry_bytes + 8)
                return false;
            for (uint64_t i = 0; i < count; ++i) {
                uint8_t* entry = box + 16 + i * width;
                if (width == 4) {
                    // Added in 64 bits so that the overflow shows: 4294967000 + 295 just fits into
                    // 32 bits, while + 1000 does not.
                    uint64_t raised = uint64_t{read_u32(entry)} + shift;
                    if (raised > 0xFFFF'FFFFull)
                        return false;
                    write_u32(entry, static_cast<uint32_t>(raised));
                } else {
                    uint64_t old = read_u64(entry);
                    // Compared before adding, because the sum itself would wrap.
                    if (old > UINT64_MAX - shift)
                        return false;
                    write_u64(entry, old + shift);
                }
            }
        } else if (is_kind(kind, "moov") || is_kind(kind, "trak") || is_kind(kind, "mdia") ||
                   is_kind(kind, "minf") || is_kind(kind, "stbl")) {
            if (!shift_chunk_offsets(boxes.subspan(p + 8, size - 8), shift))
                return false;
        }
        p += size;
    }
    return true;
}

fs::path fast_start_path(const fs::path& encoder_file) {
    fs::path path = encoder_file;
    // The new extension gets its own dot: "movie.mp4" gives "movie.faststart.tmp". Staying in the
    // same folder keeps the final rename within one directory.
    path.replace_extension("faststart.tmp");
    return path;
}

std::expected<void, MediaError> try_fast_start(const fs::path& encoder_file) {
    std::optional<platform::files::RegularFile> file;
    if (auto opened = platform::files::RegularFile::open(encoder_file); opened)
        file.emplace(std::move(*opened));
    else
        return std::unexpected(MediaError::io(opened.error()));
    auto size = file->size();
    if (!size)
        return std::unexpected(walk_error(common::to_string(size.error())));
    if (*size == 0)
        return {};
    auto boxes = top_level_boxes(*file, *size);
    if (!boxes)
        return std::unexpected(boxes.error());

    // The first box of each kind counts; later ones are copied like any other box.
    std::optional<size_t> moov_index, mdat_index;
    for (size_t i = 0; i < boxes->size(); ++i) {
        const uint8_t* kind = (*boxes)[i].kind.data();
        if (!moov_index && is_kind(kind, "moov"))
            moov_index = i;
        if (!mdat_index && is_kind(kind, "mdat"))
            mdat_index = i;
    }
    // The list is in file order, so comparing indexes compares positions.
    if (!moov_index || !mdat_index || *moov_index < *mdat_index)
        return {};
    const TopBox& moov_box = (*boxes)[*moov_index];
    // Bounds the memory taken below, as the header is loaded whole.
    if (moov_box.size > kMaxMovieHeader)
        return {};
    // At least 8 bytes long, as top_level_boxes accepts nothing smaller, so reading the size field
    // and skipping the box header stay in range.
    std::vector<uint8_t> moov(moov_box.size);
    auto got = file->read_at(moov_box.offset, moov.data(), moov.size());
    if (!got)
        return std::unexpected(MediaError::io(got.error()));
    if (*got < moov.size())
        return std::unexpected(MediaError::io(common::IoError::other("the file got shorter")));
    // A 64-bit or to-the-end size would need its header rewritten: leave such a file alone.
    if (read_u32(moov.data()) != moov_box.size)
        return {};
    // Putting the header in front moves the media data back by exactly its size: with a header of
    // 116 bytes, offset 24 becomes 140. On failure only the copy in memory is partly patched, and
    // it is dropped.
    if (!shift_chunk_offsets(std::span(moov).subspan(8), moov_box.size))
        return {};

    fs::path temporary = fast_start_path(encoder_file);
    auto written = write_fast_start_file(temporary, *file, *boxes, *mdat_index, moov, *moov_index);
    // Lets go of the source before its name is given to the new file.
    file.reset();
    // Only a completely written file is renamed; rename replaces the old one in a single step.
    if (written && ::rename(temporary.c_str(), encoder_file.c_str()) != 0)
        written = std::unexpected(file_error(errno));
    if (!written) {
        std::error_code ignored;
        // The overload with an error code does not throw, and its outcome is ignored so that the
        // original error is what the caller gets.
        fs::remove(temporary, ignored);
        return written;
    }
    return {};
}

std::string report_without_fast_start(const MediaError& error) {
    std::string text = fmt::format("the export stays without fast start: {}", common::media_error::to_string(error));
    logging::log(logging::Level::Warn, "media", "{}", text);
    return text;
}

void fast_start(const fs::path& encoder_file) {
    if (auto done = try_fast_start(encoder_file); !done)
        report_without_fast_start(done.error());
}

}  // namespace tavel_app::export_::faststart
