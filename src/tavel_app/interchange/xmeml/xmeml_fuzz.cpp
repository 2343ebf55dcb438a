// libFuzzer target: any text through the Final Cut Pro 7 XML reader, and what it builds written
// out again; nothing may crash or run unbounded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tavel_app/interchange/xmeml/xmeml_reader.h"
#include "tavel_app/interchange/xmeml/xmeml_writer.h"

using namespace tavel_app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    document::Project project;
    auto read = interchange::xmeml::read_xmeml(project, std::string_view(reinterpret_cast<const char*>(data), size),
                                               interchange::text::Limits::standard());
    if (read)
        (void)interchange::xmeml::write_xmeml(project.media, project.sequences, read->sequence_id);
    return 0;
}
