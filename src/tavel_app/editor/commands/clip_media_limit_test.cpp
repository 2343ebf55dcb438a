// How far a clip's end may move before its source runs out (max_duration in track_queries.h).

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "document/param.h"
#include "tavel_app/editor/commands/timeline_fixture.h"
#include "tavel_app/editor/commands/track_queries.h"

namespace tavel_app::editor::commands {
namespace {

using namespace timeline_fixture;
using document::MediaItem;
using document::Param;
using document::ParamValue;

// Each case pairs a clip with the longest duration its source allows at its speed. The limit is a
// length on the timeline, so source time is divided by the speed ratio.
TEST(ClipMediaLimit, BySourceAndSpeed) {
    MediaItem ten;
    ten.id = 100;
    ten.duration = r(10);
    MediaItem still;
    still.id = 101;
    still.kind = document::MediaKind::image;
    auto media = document::make_shared_list(std::vector<MediaItem>{ten, still});
    // No sequence exists and the media ids are 100 and 101, so the cases that point at id 7 find
    // nothing.
    auto sequences = document::make_shared_list(std::vector<Sequence>{});

    // Every clip starts at 20 s, beyond the 10 s source, so a limit that wrongly counted the start
    // would show up.
    auto clip = [](ClipSource source, Rational source_in, Rational duration, double ratio, bool reverse) {
        Clip c = Clip::make(1, std::move(source), r(20), duration);
        c.source_in = source_in;
        c.speed.ratio = ratio;
        c.speed.reverse = reverse;
        return c;
    };
    Clip remapped = clip(ClipSource::media(100), r(0), r(1), 1.0, false);
    // Without the remap this clip would be held to 10 s. A constant remap is already enough to
    // lift the limit.
    remapped.time_remap = Param::constant(ParamValue::number(2.0));
    struct Case {
        const char* what;
        Clip clip;
        std::optional<Rational> limit;
    };
    // Forward leaves (10 - 4) / 2 = 3 s. Reversed, 1 s at ratio 2 covers source 4 to 6 and runs
    // down towards 0, so 6 / 2 = 3 s. An in-point at 12 gives 0, not -2. A third of a second is
    // cut to whole microseconds. An empty limit means the end is not held by a source.
    const Case cases[] = {
        {"forward", clip(ClipSource::media(100), r(4), r(1), 2.0, false), r(3)},
        {"reversed: played part 2 s", clip(ClipSource::media(100), r(4), r(1), 2.0, true), r(3)},
        {"in-point past the end", clip(ClipSource::media(100), r(12), r(1), 1.0, false), r(0)},
        {"a third of a second", clip(ClipSource::media(100), r(9), r(1), 3.0, false), r(333'333, 1'000'000)},
        {"still", clip(ClipSource::media(101), r(0), r(1), 1.0, false), std::nullopt},
        {"colour", clip(ClipSource::color({1, 1, 1, 1}), r(0), r(1), 1.0, false), std::nullopt},
        {"title", clip(ClipSource::title({}), r(0), r(1), 1.0, false), std::nullopt},
        {"time remap", remapped, std::nullopt},
        {"media gone", clip(ClipSource::media(7), r(0), r(1), 1.0, false), std::nullopt},
        {"sequence gone", clip(ClipSource::sequence(7), r(0), r(1), 1.0, false), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(max_duration(c.clip, media, sequences), c.limit) << c.what;
}

}  // namespace
}  // namespace tavel_app::editor::commands
