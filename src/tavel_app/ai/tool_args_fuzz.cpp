// Arguments as an assistant may send them: any JSON text, read by every record's reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/parse.h"
#include "tavel_app/ai/tool_args.h"

using namespace tavel_app::ai;

// The two-argument view takes the length from size, so the input needs no terminator and may hold
// zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    // The readers take a parsed value, so text that is not JSON ends here.
    if (!value)
        return 0;
    (void)read_tool_args<NoArgs>(*value);
    (void)read_tool_args<MarkerArgs>(*value);
    (void)read_tool_args<SplitArgs>(*value);
    (void)read_tool_args<TrimArgs>(*value);
    (void)read_tool_args<MoveArgs>(*value);
    (void)read_tool_args<DeleteArgs>(*value);
    (void)read_tool_args<TransitionArgs>(*value);
    (void)read_tool_args<VolumeArgs>(*value);
    (void)read_tool_args<TitleArgs>(*value);
    (void)read_tool_args<CaptionsArgs>(*value);
    (void)read_tool_args<ExportArgs>(*value);
    // Results are discarded because a refusal is a normal outcome; a run fails by crashing or by a
    // sanitizer's report.
    return 0;
}
