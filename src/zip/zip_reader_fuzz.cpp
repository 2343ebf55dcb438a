// libFuzzer target: an archive in memory opened by the reader, every entry looked up by name,
// checked, read whole with a small size bound and streamed in small pieces. The two reads of an
// entry must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "zip/reader.h"
#include "zip/source.h"

namespace {

constexpr uint64_t kMaxEntryBytes = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto source = std::make_shared<zip::MemorySource>(std::vector<uint8_t>(data, data + size));
    auto reader = zip::Reader::open(source);
    if (!reader)
        return 0;
    for (size_t i = 0; i < reader->entries().size(); ++i) {
        (void)reader->find(reader->entries()[i].name);
        auto entry = reader->open_entry(i);
        if (!entry)
            continue;
        auto whole = reader->read(*entry, kMaxEntryBytes);
        auto stream = reader->stream(*entry, kMaxEntryBytes);
        if (!stream)
            continue;
        std::vector<uint8_t> streamed;
        uint8_t piece[97];
        for (;;) {
            auto n = stream->read(piece);
            if (!n) {
                if (whole)
                    std::abort();
                break;
            }
            if (*n == 0) {
                if (!whole || *whole != streamed)
                    std::abort();
                break;
            }
            streamed.insert(streamed.end(), piece, piece + *n);
        }
    }
    return 0;
}
