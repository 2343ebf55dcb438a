// libFuzzer target: any text through the EDL reader at 29.97 drop frame, and what it builds
// written out again; nothing may crash or run unbounded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tavel_app/interchange/edl/edl_reader.h"
#include "tavel_app/interchange/edl/edl_writer.h"

using namespace tavel_app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    document::Project project;
    auto read = interchange::edl::read_edl(project, std::string_view(reinterpret_cast<const char*>(data), size),
                                           {30000, 1001}, 1920, 1080, interchange::text::Limits::standard());
    if (read)
        (void)interchange::edl::write_edl(project.media, project.sequences, read->sequence_id);
    return 0;
}
