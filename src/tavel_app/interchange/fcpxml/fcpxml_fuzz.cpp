// libFuzzer target: any text through the FCPXML reader's whole way in (size, XML tree, root,
// nesting, document), and what it builds written out again; nothing may crash or run unbounded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tavel_app/interchange/fcpxml/fcpxml_reader.h"
#include "tavel_app/interchange/fcpxml/fcpxml_writer.h"

using namespace tavel_app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    document::Project project;
    auto read = interchange::fcpxml::read_fcpxml_text(
        project, std::string_view(reinterpret_cast<const char*>(data), size), interchange::text::Limits::standard());
    if (read)
        (void)interchange::fcpxml::write_fcpxml(project.media, project.sequences, read->sequence_id);
    return 0;
}
