// libFuzzer target: a document.json text as the open path reads it: parsed, then read as it stands
// and, from a copy, after the format-1 upgrade. A document that reads must also save and read back
// as the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/json.h"
#include "document/document_json.h"

namespace {

using namespace document;

void read_and_save(const json::Value& value) {
    auto document = read_document_json(value);
    if (!document)
        return;
    auto written = write_document_json(*document);
    if (!written)
        return;
    auto text = json::parse(json::to_text(*written));
    if (!text)
        std::abort();
    auto again = read_document_json(*text);
    if (!again || !(*again == *document))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value)
        return 0;
    read_and_save(*value);
    json::Value version_1 = *value;
    if (migrate_v1_document(version_1))
        read_and_save(version_1);
    return 0;
}
