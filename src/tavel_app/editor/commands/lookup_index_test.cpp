// Clip lookups through the tracks' id indexes answer what a walk of every clip answers, in the
// document an edit made and in every older document it came from (the undo and redo steps), over
// random runs of edits.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/editor/commands/timeline_fixture.h"
#include "tavel_app/editor/commands/trim.h"

namespace tavel_app::editor::commands {
namespace {

using namespace timeline_fixture;
using document::Shared;
using document::SharedList;

// Every clip's lookup answers the first clip with its id, video tracks first, as one walk of
// every clip meets them; ids of no clip answer none.
void expect_lookups_right(const Document& d, const char* after) {
    const Sequence& s = active_of(d);
    // try_emplace keeps the entry already there, so when an id occurs twice the place met first
    // stays the expected one, which is the rule the lookup follows.
    std::unordered_map<uint64_t, ClipPlace> first;
    // false comes first so that the video tracks are walked before the audio tracks; the other
    // order would expect the wrong place for an id found in both lists.
    for (bool audio : {false, true}) {
        const auto& tracks = *(audio ? s.audio_tracks : s.video_tracks);
        for (size_t t = 0; t < tracks.size(); ++t) {
            const auto& clips = *tracks[t]->clips;
            for (size_t c = 0; c < clips.size(); ++c)
                first.try_emplace(clips[c]->id, ClipPlace{&clips[c].get(), &tracks[t].get(), audio, t, c});
        }
    }
    // The clip is compared by address, not by content, so an equal clip held by another document's
    // copy of the track would not pass. A failed ASSERT_TRUE leaves only this helper, which is why
    // the caller asks HasFatalFailure.
    for (const auto& [id, want] : first) {
        const auto got = find_clip_place(s.video_tracks, s.audio_tracks, id);
        ASSERT_TRUE(got) << "clip " << id << " after " << after;
        EXPECT_EQ(want.clip, got->clip) << "clip " << id << " after " << after;
        EXPECT_EQ(want.audio, got->audio);
        EXPECT_EQ(want.track_index, got->track_index);
        EXPECT_EQ(want.clip_index, got->clip_index);
    }
    // next_id is the last id given out, so one past it names no clip yet.
    for (uint64_t absent : {uint64_t{0}, d.timeline.next_id + 1})
        EXPECT_FALSE(find_clip_place(s.video_tracks, s.audio_tracks, absent)) << "after " << after;
}

// Ten tracks of 40 one-second clips with gaps, every clip of the first two tracks linked in pairs.
Document many_clips() {
    // Ids run from 1 without a break: track t holds 40t + 1 to 40t + 40, so clip 1 opens the first
    // video track and clip 41 the first audio track.
    uint64_t id = 0;
    std::vector<Track> video_tracks, audio_tracks;
    for (uint64_t t = 0; t < 10; ++t) {
        std::vector<Clip> clips;
        for (int64_t c = 0; c < 40; ++c) {
            Clip clip = media_clip(++id, r(2 * c), r(1), t % 2 == 0 ? kMovie : kSound);
            // Tracks 0 (video) and 1 (audio) give the clips at the same index the same link, so
            // clips 1 and 41 both carry 500. The links end at 539, apart from the clip ids up to
            // 400 and the track ids from 900.
            if (t < 2)
                clip.link = 500 + static_cast<uint64_t>(c);
            clips.push_back(clip);
        }
        (t % 2 == 0 ? video_tracks : audio_tracks).push_back(make_track(
            900 + t, t % 2 == 0 ? document::TrackKind::video : document::TrackKind::audio, std::move(clips)));
    }
    return timeline_document(std::move(video_tracks), std::move(audio_tracks));
}

// Keeps a history of documents as an undo stack would: steps holds them oldest first and current
// marks the one shown. Each round tries one random edit or a step through the history, then checks
// lookups in the current document and in a randomly chosen one. The fixed seed makes a failing run
// repeatable with the same standard library.
TEST(ClipIdIndex, LookupsStayRightThroughEditsUndoAndRedo) {
    std::mt19937 engine(7);
    // Gives 0 to n - 1. n must be at least 1, as n - 1 would wrap around for 0.
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(engine); };
    std::vector<Document> steps{many_clips()};
    size_t current = 0;
    auto some_clip = [&](const Document& d) -> std::optional<uint64_t> {
        const Sequence& s = active_of(d);
        const auto& tracks = *(below(2) == 0 ? s.video_tracks : s.audio_tracks);
        const Track& t = *tracks[below(tracks.size())];
        // Moves and deletes can empty a track, and below must not be called with 0.
        if (t.clips->empty())
            return std::nullopt;
        return (*t.clips)[below(t.clips->size())]->id;
    };
    for (int round = 0; round < 120; ++round) {
        // This reference points into steps, so the edit's result waits in made and steps is
        // changed only after the switch, when from is no longer read.
        const Document& from = steps[current];
        std::optional<Document> made;
        const char* what = "";
        const auto id = some_clip(from);
        switch (below(7)) {
            case 0: {
                what = "split across tracks";
                // Half-second times from 0 to 79.5, while the clips at first end at 79. A draw of
                // 1 gives 0.5, inside the first clips; a draw of 2 gives 1, on their end.
                const Rational t = Rational::make(static_cast<int64_t>(below(160)), 2);
                auto split = edit_active_sequence(
                    from, [&](Sequence& s, IdCounter& ids) { return split_all_at(s, ids, t, {}); });
                if (split)
                    made = std::move(split->document);
                break;
            }
            case 1:
            case 2: {
                what = "move";
                if (!id)
                    break;
                // Offsets run from -2 to 2 seconds in half seconds and the track offset from -1 to
                // 1. A clip near 0 can be refused for a negative start; made then stays empty and
                // the round only checks lookups.
                const Rational offset = Rational::make(static_cast<int64_t>(below(9)) - 4, 2);
                const int32_t tracks = static_cast<int32_t>(below(3)) - 1;
                auto moved = edit_active_sequence(from, [&](Sequence& s, IdCounter& ids) {
                    const uint64_t clips[] = {*id};
                    return move_clips_to(s, ids, clips, offset, tracks, tracks);
                });
                if (moved)
                    made = std::move(*moved);
                break;
            }
            case 3: {
                what = "ripple delete";
                if (!id)
                    break;
                auto removed = edit_active_sequence(from, [&](Sequence& s, IdCounter&) {
                    const uint64_t clips[] = {*id};
                    return ripple_remove_clips(s, clips);
                });
                if (removed)
                    made = std::move(*removed);
                break;
            }
            case 4: {
                what = "trim";
                if (!id)
                    break;
                // Half a second before the clip's end lies inside a clip of full length, so either
                // edge can be put there. Shorter pieces left by earlier edits may be refused.
                const Clip& clip = clip_of(from, *id);
                auto trimmed =
                    trim_clip_edge(from, *id, below(2) == 0, clip.end() - Rational::make(1, 2), TrimMode::Trim);
                if (trimmed)
                    made = std::move(trimmed->document);
                break;
            }
            case 5:
                what = "undo";
                if (current > 0)
                    --current;
                break;
            case 6:
                what = "redo";
                if (current + 1 < steps.size())
                    ++current;
                break;
        }
        if (made) {
            ASSERT_TRUE(is_valid(*made)) << what;
            // A new edit after an undo drops the steps that could have been redone: with five
            // steps and current at 2, three are kept and the new one lands at index 3.
            steps.resize(current + 1);
            steps.push_back(std::move(*made));
            current = steps.size() - 1;
        }
        // The current step's document and another step's, older ones sharing tracks with newer.
        expect_lookups_right(steps[current], what);
        expect_lookups_right(steps[below(steps.size())], what);
        if (HasFatalFailure())
            return;
    }
}

// The pieces of a cut across more tracks than are looked up one by one each get their group's new
// link, the left pieces keep the old one.
TEST(ClipIdIndex, PiecesCutAcrossManyTracksAreRelinked) {
    // The cut at 0.5 goes through the first clip of each of the ten tracks, so ten right pieces
    // come back, the five video tracks' first: value[0] is cut from clip 1 and value[5] from clip
    // 41, both linked by 500. value[1] comes from the second video track, whose clips have no
    // link, and must not gain one.
    const Document d = many_clips();
    auto split = edit_active_sequence(
        d, [&](Sequence& s, IdCounter& ids) { return split_all_at(s, ids, Rational::make(1, 2), {}); });
    ASSERT_TRUE(split);
    ASSERT_EQ(split->value.size(), 10u);
    const Clip& left_video = clip_of(split->document, 1);
    const Clip& right_video = clip_of(split->document, split->value[0]);
    const Clip& right_sound = clip_of(split->document, split->value[5]);
    ASSERT_TRUE(left_video.link && right_video.link && right_sound.link);
    EXPECT_EQ(*left_video.link, 500u);
    EXPECT_NE(*right_video.link, 500u);
    EXPECT_EQ(right_video.link, right_sound.link);
    EXPECT_FALSE(clip_of(split->document, split->value[1]).link);
}

}  // namespace
}  // namespace tavel_app::editor::commands
