// libFuzzer target: any text through the OpenTimelineIO reader, and what it builds written out
// again; nothing may crash or run unbounded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tavel_app/interchange/otio/otio_reader.h"
#include "tavel_app/interchange/otio/otio_writer.h"

using namespace tavel_app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    document::Project project;
    auto read = interchange::otio::read_otio(project, std::string_view(reinterpret_cast<const char*>(data), size), 1920,
                                             1080, interchange::text::Limits::standard());
    if (read)
        (void)interchange::otio::write_otio(project.media, project.sequences, read->sequence_id);
    return 0;
}
