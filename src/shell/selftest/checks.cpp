/*
 * Runs editing commands on a freshly made fixture project and judges them by the lengths and clips
 * they leave. Each check makes its own fixture, applies edits through the functions in ops and
 * turns a refusal into a failure text; an empty result means it passed. Splitting and ripple
 * removal change a sequence in place, while the other operations hand back a whole new document to
 * carry on with. The fixture's folder is removed once the edits are done, just before the last
 * comparison, which needs only the document.
 */
#include "shell/selftest/checks.h"

#include <cmath>
#include <vector>

#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/speed_change.h"
#include "tavel_app/editor/commands/split.h"

namespace shell::selftest {
namespace {

namespace cmd = tavel_app::editor::commands;
using document::time::Rational;

}  // namespace

std::unexpected<std::string> refused(cmd::EditError e) { return std::unexpected(std::string(cmd::edit_error_text(e))); }

// The pointer leads to the document's own clip and is no copy, so take what you need from it
// before the document is edited. An unknown track and an empty one both give the missing text.
std::expected<const document::Clip*, std::string> first_clip_on(const document::Document& document,
                                                                          std::uint64_t track_id, std::string_view missing) {
    const auto* sequence = cmd::find_active_sequence(document);
    if (!sequence)
        return std::unexpected(std::string("no sequence"));
    const auto* track = cmd::find_track(*sequence, track_id);
    if (!track || track->clips->empty())
        return std::unexpected(std::string(missing));
    return &*(*track->clips)[0];
}

// Cuts the first video track at 3 s, then ripple deletes the piece after the cut. With a clip from
// 0 to 6 s the cut gives 0 to 3 and 3 to 6, and the second part goes.
CheckResult check_cut_and_ripple_delete(const CheckOperations& ops) {
    auto fixture = make_check_fixture("razor", ops);
    if (!fixture)
        return std::unexpected(fixture.error());
    auto& doc = fixture->document;
    const FixtureTracks& tracks = fixture->tracks;
    const std::size_t n0 = track_clip_spans(doc, doc.active, tracks.v1).size();
    // The counter starts as a copy of the document's next_id, so its last value is written back
    // after each round of splits. Without that, later edits could hand out ids that the new pieces
    // already have.
    cmd::IdCounter ids{doc.timeline.next_id};
    auto* sequence = cmd::active_sequence_for_edit(doc);
    if (!sequence)
        return refused(cmd::EditError::nothing_to_change);
    const std::uint64_t only_v1[] = {tracks.v1};
    auto pieces = ops.split_all_at(*sequence, ids, Rational::integer(3), only_v1);
    if (!pieces)
        return refused(pieces.error());
    doc.timeline.next_id = ids.last;
    if (pieces->size() != 1 || track_clip_spans(doc, doc.active, tracks.v1).size() != n0 + 1)
        return std::unexpected(std::string("the cut did not make two clips"));
    const Rational l0 = sequence_length(tracks.v1, doc, doc.active);
    sequence = cmd::active_sequence_for_edit(doc);
    if (!sequence)
        return refused(cmd::EditError::nothing_to_change);
    // A ripple delete closes a gap only where every unlocked track is free over it: the span from
    // 3 s to the piece's end is cut out of every track and all its pieces go together.
    const document::Clip* piece = cmd::find_clip(*sequence, pieces->front());
    if (!piece)
        return refused(cmd::EditError::nothing_to_change);
    // Copied out now, because the splits below change the clip lists that piece points into.
    const Rational end = piece->end();
    // The empty track list stands for all tracks, unlike the single-track cut above. Finding no
    // clip at a time is no failure, since nothing then crosses that boundary, so this one error is
    // let through.
    for (Rational at : {Rational::integer(3), end}) {
        if (auto cut = ops.split_all_at(*sequence, ids, at, {}); !cut && cut.error() != cmd::EditError::no_clip_at_playhead)
            return refused(cut.error());
    }
    doc.timeline.next_id = ids.last;
    std::vector<std::uint64_t> span;
    // Collects the clips lying wholly between 3 s and end, bounds included, using only the
    // less-than operator. With end at 6 s a clip from 3 to 6 is taken, while one from 6 to 12
    // starts late enough but ends too late and stays.
    for (const auto* list : {&sequence->video_tracks, &sequence->audio_tracks})
        for (const auto& track : **list)
            for (const auto& clip : *track->clips)
                if (!(clip->start < Rational::integer(3)) && !(end < clip->end()))
                    span.push_back(clip->id);
    if (auto e = ops.ripple_remove_clips(*sequence, span); cmd::is_refusal(e))
        return refused(e);
    const Rational l1 = sequence_length(tracks.v1, doc, doc.active);
    remove_check_folder(fixture->folder);
    // Any shortening passes; the exact amount is not compared.
    if (l1 < l0)
        return {};
    return std::unexpected("ripple delete left the length at " + time_debug(l1));
}

CheckResult check_insert_overwrite_lift_extract(const CheckOperations& ops) {
    auto fixture = make_check_fixture("insert", ops);
    if (!fixture)
        return std::unexpected(fixture.error());
    // A copy and not a reference, since each step below replaces it with its own result.
    auto doc = fixture->document;
    const FixtureTracks& tracks = fixture->tracks;
    if (doc.timeline.media->empty())
        return std::unexpected(std::string("no media"));
    const std::uint64_t media = (*doc.timeline.media)[0]->id;
    const Rational l0 = sequence_length(tracks.v1, doc, doc.active);
    // Puts the first media item on the first video track between the two times, reading its source
    // from the start, and makes the result the document for the next step.
    auto put = [&](int from, int to, std::uint8_t mode) -> CheckResult {
        cmd::Placement p;
        p.media_id = media;
        p.source_in = Rational::integer(0);
        p.at = Rational::integer(from);
        p.sequence_out = Rational::integer(to);
        p.video_track_id = tracks.v1;
        p.mode = mode;
        auto placed = ops.place_clip(doc, p);
        if (!placed)
            return refused(placed.error());
        doc = std::move(placed->document);
        return {};
    };
    // Inserting from 6 to 8 s adds two seconds. That stays the expected length through the
    // overwrite and the lift, which fill or empty time without moving what follows. A track of 24
    // s goes to 26 s and ends at 25 s after the extract.
    const Rational longer = Rational::add_approx(l0, Rational::integer(2));
    if (auto ok = put(6, 8, 0); !ok)
        return ok;
    if (sequence_length(tracks.v1, doc, doc.active) != longer)
        return std::unexpected(std::string("insert did not push the rest along"));
    if (auto ok = put(1, 2, cmd::kOverwrite); !ok)
        return ok;
    if (sequence_length(tracks.v1, doc, doc.active) != longer)
        return std::unexpected(std::string("overwrite changed the length"));
    auto lifted = ops.lift_range(doc);
    if (!lifted)
        return refused(lifted.error());
    doc = std::move(*lifted);
    if (sequence_length(tracks.v1, doc, doc.active) != longer)
        return std::unexpected(std::string("lift changed the length"));
    // No range is passed to the lift or the extract. The last comparison holds only if the extract
    // closes up exactly one second: two inserted less one gives l0 + 1.
    auto extracted = ops.extract_range(doc);
    if (!extracted)
        return refused(extracted.error());
    doc = std::move(*extracted);
    remove_check_folder(fixture->folder);
    if (sequence_length(tracks.v1, doc, doc.active) != Rational::add_approx(l0, Rational::integer(1)))
        return std::unexpected(std::string("extract did not close the gap"));
    return {};
}

CheckResult check_double_speed(const CheckOperations& ops) {
    auto fixture = make_check_fixture("speed", ops);
    if (!fixture)
        return std::unexpected(fixture.error());
    auto& doc = fixture->document;
    const auto narrator = first_clip_on(doc, fixture->tracks.a1, "no narrator clip");
    if (!narrator)
        return std::unexpected(narrator.error());
    // Only the id and the length are kept from the original, because the speed change gives a
    // separate document in which the clip is found again by its id.
    const std::uint64_t clip_id = (*narrator)->id;
    const double d0 = (*narrator)->duration.to_seconds();
    auto faster = ops.change_speed(doc, clip_id, 2.0, false, true, false);
    if (!faster)
        return refused(faster.error());
    const auto* after = cmd::find_active_sequence(*faster);
    if (!after)
        return std::unexpected(std::string("no sequence"));
    const auto* clip = cmd::clip_by_id(after->video_tracks, after->audio_tracks, clip_id);
    // A clip that is gone counts as 0 s, which fails the comparison below for an original of 0.1 s
    // or longer.
    const double d1 = clip ? clip->duration.to_seconds() : 0.0;
    remove_check_folder(fixture->folder);
    // The length must be half within 0.05 s: a 10 s clip has to come out between 4.95 and 5.05 s.
    if (std::abs(d1 - d0 / 2) < 0.05)
        return {};
    return std::unexpected("double speed gave " + time_debug(clip ? clip->duration : Rational::integer(0)));
}

}  // namespace shell::selftest
