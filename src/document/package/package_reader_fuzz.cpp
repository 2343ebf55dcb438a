// libFuzzer target: a package file as the open path reads it, from the archive to the document.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/document_json.h"
#include "document/package/open.h"
#include "zip/source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace document;
    auto source = std::make_shared<zip::MemorySource>(std::vector<uint8_t>(data, data + size));
    auto raw = package::read_package_archive(std::move(source));
    if (!raw)
        return 0;
    auto content = package::load_package(std::move(*raw), true);
    if (!content)
        return 0;
    (void)read_document_json(content->document);
    return 0;
}
