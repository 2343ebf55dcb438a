// libFuzzer target: any text read by both caption readers, and what they accept written again and
// read back; none of it may crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tavel_app/interchange/captions/captions.h"

using namespace tavel_app::interchange;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto limits = text::Limits::standard();
    for (auto kind : {captions::CaptionFileKind::SubRip, captions::CaptionFileKind::WebVtt}) {
        auto read_as = [&](std::string_view text) {
            return kind == captions::CaptionFileKind::SubRip ? captions::parse_cues(text, limits)
                                                             : captions::read_webvtt(text, limits);
        };
        auto read = read_as(input);
        if (read)
            (void)read_as(captions::caption_file_text(*read, kind));
    }
    return 0;
}
