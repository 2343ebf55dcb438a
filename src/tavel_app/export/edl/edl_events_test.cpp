/*
 * Checks the reel name rule with a table of names and the event order with clips that share start
 * times and labels.
 */
#include "tavel_app/export/edl/edl_events.h"

#include <gtest/gtest.h>

namespace tavel_app::export_::edl {
namespace {

using document::Clip;
using document::ClipSource;
using document::time::Rational;

TEST(EdlReelName, KeepsEightNameCharacters) {
    // The limit counts kept characters, not read ones: in "take_01.mov" the dot is skipped, so the
    // "m" still fits as the eighth.
    const std::pair<const char*, const char*> cases[] = {
        {"take_01.mov", "TAKE_01M"},
        {"my clip-01.mov", "MYCLIP01"},
        {"\xC3\xA9t\xC3\xA9 stra\xC3\x9F" "e", "TSTRAE"},
        {"", "AX"},
        {" .-\xC3\xA9", "AX"},
    };
    for (const auto& [name, reel] : cases)
        EXPECT_EQ(edl_reel_name(name), reel) << name;
}

TEST(SortEdlEvents, RecordTimeThenLabelKeepingTies) {
    Clip at0 = Clip::make(1, ClipSource::media(1), Rational::integer(0), Rational::integer(1));
    // Zero written as 0/5 must compare equal to the integer 0, or this clip would not tie with the
    // first one.
    Clip also0 = Clip::make(2, ClipSource::media(1), Rational::make(0, 5), Rational::integer(1));
    Clip at1 = Clip::make(3, ClipSource::media(1), Rational::integer(1), Rational::integer(1));
    // The two "A" events at time 0 stand here as clip 1, then clip 2; only a stable sort
    // guarantees that they come out that way.
    std::vector<EdlEvent> events = {{{}, "V", &at1}, {{}, "V", &at0}, {{}, "A2", &at0},
                                    {{}, "A", &at0}, {{}, "A", &at1}, {{}, "A", &also0}};
    sort_edl_events(events);
    std::vector<std::pair<std::string, uint64_t>> order;
    for (const EdlEvent& e : events)
        order.emplace_back(e.label, e.clip->id);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, uint64_t>>{
                         {"A", 1}, {"A", 2}, {"A2", 1}, {"V", 1}, {"A", 3}, {"V", 3}}));
}

}  // namespace
}  // namespace tavel_app::export_::edl
