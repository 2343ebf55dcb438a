#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zip/error.h"
#include "zip/format.h"
#include "zip/source.h"

namespace zip {

// The limits a reader holds an archive to. Every one is checked on the sizes the central
// directory declares, before anything of an entry is read or memory reserved for it.
struct Limits {
    uint64_t max_entries = 200'000;
    // The declared sizes of all entries read or streamed so far, added saturating.
    uint64_t max_total_size = 4'294'967'296;
    // Entries larger than this unpack to at most `max_ratio` times their stored size (integer
    // quotient; a stored size of 0 counts as 1).
    uint64_t ratio_floor = 1'048'576;
    uint64_t max_ratio = 1000;
};

// One record of the central directory as it declares it; nothing of it is checked yet.
struct EntryInfo {
    std::string name;  // decoded_entry_name of the stored bytes
    uint16_t method = 0;
    uint16_t flags = 0;
    uint32_t crc32 = 0;
    uint64_t compressed_size = 0;
    uint64_t size = 0;  // uncompressed
    uint64_t local_offset = 0;

    bool is_folder() const { return !name.empty() && name.back() == '/'; }
};

// An entry whose local header agrees with the central directory and whose data lies inside its
// own space of the archive: ready to be read.
struct Entry {
    size_t index = 0;
    std::string name;
    Method method = Method::Stored;
    uint32_t crc32 = 0;
    uint64_t compressed_size = 0;
    uint64_t size = 0;
    uint64_t data_offset = 0;
};

// The bytes of one entry, decompressed piece by piece into the caller's buffers. It never gives
// more than the declared size, and reports the end (0) only after the stream ended at exactly the
// declared size with the declared CRC-32.
class EntryStream {
  public:
    EntryStream(EntryStream&&) noexcept;
    EntryStream& operator=(EntryStream&&) noexcept;
    ~EntryStream();

    // The next bytes, at most out.size() (which must not be 0); 0 at the end. After an error every
    // later call answers the same error.
    std::expected<size_t, Error> read(std::span<uint8_t> out);
    uint64_t size() const;

  private:
    friend class Reader;
    struct State;
    explicit EntryStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Reads a ZIP archive defensively. `open` reads only the end records and the central directory;
// each entry is then opened (local header checked) and read on request, so a caller can check
// names and kinds in between. Not for use by several threads at once.
class Reader {
  public:
    // NotAnArchive when there is no single end record at the end of the source or the central
    // directory does not hold together; Limit "{n} entries" over max_entries; Io.
    static std::expected<Reader, Error> open(std::shared_ptr<const Source> source, Limits limits = {});

    // In central-directory order.
    const std::vector<EntryInfo>& entries() const { return entries_; }
    // The first entry of that name.
    std::optional<size_t> find(std::string_view name) const;

    // Checks the entry before anything of its data is read: a safe name ("entry name {}"), not a
    // name met earlier in the central directory ("{} twice"), no encryption and a known method
    // (Unsupported), a local header that agrees with the central record, and data that overlaps
    // no other entry.
    std::expected<Entry, Error> open_entry(size_t index) const;

    // The whole entry in one buffer of exactly its declared size. Limit "{} unpacks to {} bytes"
    // over `max_size`, "{} is packed {} to 1", "{} bytes unpacked" (the running total) and
    // "{} does not fit in memory"; Damaged "{}: {why}" for broken data or a wrong CRC-32 and
    // "{} is not the size it claims" for data longer or shorter than declared.
    std::expected<std::vector<uint8_t>, Error> read(const Entry& entry, uint64_t max_size);
    // The same checks of the limits, then the entry as a stream in bounded memory.
    std::expected<EntryStream, Error> stream(const Entry& entry, uint64_t max_size);

    // The running total of declared sizes admitted by read and stream.
    uint64_t total_size() const { return total_size_; }

  private:
    Reader() = default;
    std::expected<void, Error> admit(const Entry& entry, uint64_t max_size);
    std::expected<EntryStream, Error> make_stream(const Entry& entry) const;

    std::shared_ptr<const Source> source_;
    Limits limits_;
    std::vector<EntryInfo> entries_;
    std::vector<std::string> stored_names_;  // the name bytes as stored, for the local header
    std::vector<size_t> first_with_name_;    // per entry: the first entry of the same name
    std::vector<uint64_t> sorted_offsets_;   // local header offsets, ascending
    std::unordered_map<std::string_view, size_t> by_name_;
    uint64_t directory_offset_ = 0;
    uint64_t total_size_ = 0;
};

}  // namespace zip
