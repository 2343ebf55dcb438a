/*
 * Gathers the times worth snapping to in a sequence and finds the one nearest to a given time.
 * snap_time does both steps in one call, while a drag can call snap_points_in once and then
 * snap_to_points for each move. Distances are compared as exact fractions, so neither ties nor the
 * edge of the threshold depend on rounding. Besides returning the time, snap_to_points leaves its
 * choice in the editor's snap indicator.
 */
#include "tavel_app/editor/timeline/snap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "tavel_app/editor/commands/clip_walks.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/timeline/lanes.h"

namespace tavel_app::editor::timeline {

using document::time::Rational;

namespace {

// |a - b| exactly as a fraction with 128-bit parts, so that distances compare without rounding.
struct Distance {
    // The parts are not reduced, so equal distances can be written differently; use compare, not
    // the fields.
    __int128 numerator = 0;
    __int128 denominator = 1;
};

Distance distance(Rational a, Rational b) {
    // The operands are widened before multiplying, so the products form in 128 bits. For 24/1 and
    // 2407/100 this gives 2400 - 2407 = -7, which becomes 7 over 100.
    __int128 n = static_cast<__int128>(a.numerator) * b.denominator -
                 static_cast<__int128>(b.numerator) * a.denominator;
    if (n < 0)
        n = -n;
    return Distance{n, static_cast<__int128>(a.denominator) * b.denominator};
}

// Compares n1/d1 with n2/d2 (non-negative, denominators positive) by continued fractions, which
// never multiplies and so cannot overflow.
int compare(__int128 n1, __int128 d1, __int128 n2, __int128 d2) {
    const __int128 q1 = n1 / d1;
    const __int128 q2 = n2 / d2;
    // Different whole parts settle it. For 7/100 and 8/100 both are 0, so the call below compares
    // 100/8 with 100/7, and 12 < 14 gives -1.
    if (q1 != q2)
        return q1 < q2 ? -1 : 1;
    const __int128 r1 = n1 % d1;
    const __int128 r2 = n2 % d2;
    // Remainders become denominators in the next call, so a zero has to be dealt with here. They
    // shrink with each call, as in Euclid's algorithm, which ends the recursion.
    if (r1 == 0 || r2 == 0)
        return r1 == r2 ? 0 : (r1 == 0 ? -1 : 1);
    // r1/d1 < r2/d2 exactly when d2/r2 < d1/r1.
    return compare(d2, r2, d1, r1);
}

int compare(const Distance& a, const Distance& b) {
    return compare(a.numerator, a.denominator, b.numerator, b.denominator);
}

// Takes no absolute value: r must be non-negative with a positive denominator, as compare
// requires.
Distance as_distance(Rational r) {
    return Distance{r.numerator, r.denominator};
}

}  // namespace

Rational snap_time(tab::Editor& editor, Rational time, std::span<const uint64_t> excluded_clip_ids, bool snap_on) {
    const document::Sequence* sequence = active_sequence(editor);
    if (!snap_on || !sequence) {
        editor.snap_indicator.reset();
        return time;
    }
    return snap_to_points(editor, snap_points_in(editor, *sequence, excluded_clip_ids), time, true);
}

std::vector<Rational> snap_points_in(const tab::Editor& editor, const document::Sequence& sequence,
                                     std::span<const uint64_t> excluded_clip_ids) {
    const tab::DocumentTab* tab = editor.active_tab();
    std::vector<Rational> points;
    commands::SnapPoints clip_points = commands::snap_points_next(
        sequence.video_tracks, sequence.audio_tracks,
        std::vector<uint64_t>(excluded_clip_ids.begin(), excluded_clip_ids.end()));
    while (std::optional<Rational> p = clip_points.next())
        points.push_back(*p);
    for (const auto& marker : *sequence.markers)
        points.push_back(marker->time);
    // Without an active tab there is no playhead to add, but the other points still count.
    if (tab)
        points.push_back(tab->playhead);
    points.push_back(Rational{});
    if (sequence.in_out) {
        points.push_back(sequence.in_out->start);
        points.push_back(sequence.in_out->start + sequence.in_out->duration);
    }
    // The stable sort keeps points of equal value in the order they were added, so clip points
    // come before markers and the playhead.
    std::stable_sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end(),
                             [](Rational a, Rational b) {
                                 // Compares the parts, not the value: 1/2 and 2/4 would both stay.
                                 return a.numerator == b.numerator && a.denominator == b.denominator;
                             }),
                 points.end());
    return points;
}

Rational snap_to_points(tab::Editor& editor, std::span<const Rational> points, Rational time, bool snap_on) {
    // Cleared first, so that each early return below leaves no old indicator behind.
    editor.snap_indicator.reset();
    const tab::DocumentTab* tab = editor.active_tab();
    if (!snap_on || !tab)
        return time;
    // Zoom is in pixels per second: 100 gives 0.08 s, 0.5 gives 16 s.
    const double threshold_seconds = 8.0 / tab->view.zoom;
    Rational threshold;
    // A zoom of zero makes the quotient infinite, and every point is then within reach. NaN falls
    // to a zero threshold, where only an exact hit snaps.
    if (std::isfinite(threshold_seconds))
        threshold = Rational::from_seconds(threshold_seconds, 1'000'000);
    else
        threshold = threshold_seconds > 0 ? Rational::max() : Rational{};

    // The points are sorted: only the last one before the time and the first one from it on can be
    // nearest; equal values written differently sit side by side, and the first of them counts.
    const Distance limit = as_distance(threshold);
    std::optional<Rational> kept;
    Distance kept_distance;
    auto consider = [&](Rational point) {
        const Distance d = distance(point, time);
        // The limit is inclusive: at zoom 100, 24.08 still snaps to 24.
        if (compare(d, limit) > 0)
            return;
        // Strictly less, so the point considered first wins a tie. With points 40 and 40.1 and
        // time 40.05, both are 1/20 away and 40 stays.
        if (!kept || compare(d, kept_distance) < 0) {
            kept = point;
            kept_distance = d;
        }
    };
    auto from = std::lower_bound(points.begin(), points.end(), time);
    if (from != points.begin()) {
        auto before = std::prev(from);
        // Walks back to the first of several equal points; lower_bound already gives the first one
        // on the other side.
        while (before != points.begin() && *std::prev(before) == *before)
            --before;
        consider(*before);
    }
    if (from != points.end())
        consider(*from);
    if (!kept)
        return time;
    editor.snap_indicator = kept;
    return *kept;
}

std::vector<uint64_t> with_linked(const tab::Editor& editor, std::span<const uint64_t> clip_ids, bool linked_on) {
    const document::Sequence* sequence = linked_on ? active_sequence(editor) : nullptr;
    if (!sequence)
        return std::vector<uint64_t>(clip_ids.begin(), clip_ids.end());
    return commands::linked_group(sequence->video_tracks, sequence->audio_tracks, clip_ids);
}

}  // namespace tavel_app::editor::timeline
