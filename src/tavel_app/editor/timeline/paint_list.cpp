/*
 * Turns a sequence and its view state into a flat list of shapes and texts, then compares two such
 * lists to find the rectangles to repaint. The view's width and scroll have to be settled by
 * prepare_view first, because the build only reads the view. Builder appends in painting order:
 * lanes, drop ghosts, marquee, ruler, ticks, markers, snap line, playhead, so a later shape covers
 * an earlier one. The playhead pill's extent is worked out before ticks and markers, which read it
 * to keep their labels clear. Comparison goes index by index, so the order of appending matters
 * there too.
 */
#include "tavel_app/editor/timeline/paint_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/time/frame_rate.h"
#include "document/time/timecode.h"
#include "l10n/catalogue.h"
#include "l10n/editor_text.h"

namespace tavel_app::editor::timeline {

using document::Clip;
using document::ClipSource;
using document::Sequence;
using document::Track;
using document::time::Rational;
using l10n::EditorText;

Hsla colour(const ui::palette::BrandPalette& palette, Colour role) {
    // The enumerator's number is itself the index into the palette's array, so renumbering Colour
    // changes which slot gets painted.
    return palette.colors[static_cast<size_t>(role)];
}

// Scales the alpha instead of replacing it: a colour at alpha 0.5 with factor 0.35 ends at 0.175.
Hsla with_alpha(Hsla c, float factor) {
    c.a *= factor;
    return c;
}

double tick_step(double zoom) {
    // The steps have to stay in ascending order, as the first match is taken for the smallest. At
    // zoom 50, 1 s is 50 pixels and too narrow, so 2 s at 100 pixels wins.
    static constexpr double kSteps[] = {0.04, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800};
    for (double step : kSteps)
        if (step * zoom >= 80.0)
            return step;
    // Reached when even 1800 s is narrower than 80 pixels, that is below a zoom of about 0.044.
    // Hour ticks may then stand closer than 80 pixels: at zoom 0.02 they are 72 apart.
    return 3600.0;
}

std::string tick_label(double seconds, double step) {
    // The whole seconds are split off by floor, so that the fraction left over can supply the
    // tenth below.
    const double whole = std::floor(seconds);
    const auto s = static_cast<int64_t>(whole);
    char text[64];
    // Hours appear from 3600 s on: 3599 gives "59:59" and 3600 gives "1:00:00".
    if (s < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    std::string label = text;
    if (step < 1.0) {
        // Rounding can yield 10, and the remainder brings that back to one digit, so the character
        // added to '0' stays a digit.
        const auto tenth = static_cast<int64_t>(std::llround((seconds - whole) * 10.0)) % 10;
        label += '.';
        label += static_cast<char>('0' + tenth);
    }
    return label;
}

std::optional<uint32_t> marker_rgb(std::string_view text) {
    // The order counts: '#' signs go first and then a single '+', so "##+ff" parses while "+#ff"
    // stops at the '#'.
    while (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // A text of nothing but '#' or '+' is empty by now and must not come out as black.
    if (text.empty())
        return std::nullopt;
    // Held in 64 bits so that one more digit cannot overflow before the limit is checked: the
    // largest value let through, 0xffffffff, times 16 plus 15 still fits.
    uint64_t value = 0;
    for (char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xffff'ffffULL)
            return std::nullopt;
    }
    // With seven or eight digits only the low six count, so "80e0a800" gives 0xe0a800. Short texts
    // are not stretched: "ff" is 0x0000ff.
    return static_cast<uint32_t>(value & 0xff'ffffU);
}

std::string clip_label(const Clip& clip, bool missing) {
    std::string label = clip.name;
    // The tolerance keeps a ratio that is off by rounding from earning a percentage. A time remap
    // suppresses it as well, since the ratio does not describe such a clip, and the still wording
    // below is added instead. A ratio of 1.5 gives "  150%".
    if (std::abs(clip.speed.ratio - 1.0) > 0.000001 && !clip.time_remap) {
        char percent[48];
        std::snprintf(percent, sizeof percent, "  %.0f%%", clip.speed.ratio * 100.0);
        label += percent;
    }
    if (clip.speed.reverse)
        label += "  " + std::string(l10n::text(EditorText::ClipBackwards));
    if (clip.time_remap)
        label += "  " + std::string(l10n::text(EditorText::ClipStill));
    if (missing)
        label += "  (" + std::string(l10n::text(EditorText::ClipMissing)) + ")";
    return label;
}

// Changes the view in place. Safe to repeat for every build: the width and scroll are recomputed,
// while the zoom is fitted once.
void prepare_view(tab::TimelineView& view, const Sequence& sequence, bool captions_workspace,
                  std::optional<Rect> measured) {
    const float width = measured ? measured->width : kAssumedWidth;
    const float height = measured ? measured->height : kAssumedHeight;
    // Set before the fit, because first_show_fit receives only the view and the duration and can
    // learn the width from nowhere else.
    view.width = viewport_width(width);
    // Fitting to the assumed size would use up the one fit on a wrong width, so it waits for a
    // real measurement. Once fitted is set, a zoom chosen later is left alone.
    if (measured && !view.fitted)
        first_show_fit(view, sequence.duration());
    const std::vector<LaneRow> lanes = lane_layout(sequence, captions_workspace);
    // Clamped each time, since removed lanes or a taller area can leave the old scroll past the
    // end of the content.
    view.vertical_scroll = clamp_vertical_scroll(view.vertical_scroll, content_height(lanes), height);
}

namespace {

// Searches video tracks before audio tracks. The pointer leads into the sequence's own list, so it
// holds only as long as the sequence keeps that track; an unknown id gives null.
const Track* find_track(const Sequence& sequence, uint64_t id) {
    for (const auto& t : *sequence.video_tracks)
        if (t->id == id)
            return &*t;
    for (const auto& t : *sequence.audio_tracks)
        if (t->id == id)
            return &*t;
    return nullptr;
}

// Empty for titles, nested sequences and other sources without a media item. Such clips cannot be
// missing, and get neither pictures nor the pill behind their name.
std::optional<uint64_t> media_of(const Clip& clip) {
    if (const auto* media = std::get_if<ClipSource::Media>(&clip.source.value))
        return media->media;
    return std::nullopt;
}

// Gives the index for ui::palette::label_color. On sound lanes the track's role decides and the
// clip's source is ignored; on video lanes it is the other way round. Index 4 serves both effects
// tracks and video clips of any remaining source kind.
size_t clip_label_index(const Clip& clip, const Track& track, bool audio) {
    if (audio) {
        switch (track.role) {
            case document::TrackRole::music: return 6;
            case document::TrackRole::effects: return 4;
            case document::TrackRole::ambience: return 7;
            default: return 5;
        }
    }
    switch (clip.source.kind()) {
        case ClipSource::Kind::Media: return 0;
        case ClipSource::Kind::Sequence: return 2;
        case ClipSource::Kind::Title: return 1;
        default: return 4;
    }
}

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7. For 0xe0a800 that is
// 224/255, 168/255 and 0, about 0.878, 0.659 and 0, fully opaque.
Hsla hsla_of_rgb(uint32_t rgb) {
    return ui::palette::from_rgba(static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                                  static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                                  static_cast<float>(rgb & 0xff) / 255.0f, 1.0f);
}

// The band that stands for a video track still to be made, along the top of the highest one.
constexpr float kNewLaneBand = 24.0f;

// Lives for a single build and holds references to the input and the output, so both have to
// outlast it. The constructor already dereferences the palette and build() the sequence, which is
// why build_paint_list checks both before making one.
class Builder {
  public:
    Builder(const PaintInput& in, PaintList& out) : in_(in), out_(out), pal_(*in.palette), view_(in.view) {}

    void build() {
        const Sequence& seq = *in_.sequence;
        const float W = in_.width;
        const float H = in_.height;
        fill(0, {0, 0, W, H}, c(Colour::card));
        // Kept in the output rather than in a local, because new_lane_ghosts reads the same rows
        // after the loop.
        out_.lanes = lane_layout(seq, in_.captions_workspace);
        for (const LaneRow& lane : out_.lanes) {
            // Converts the lane's top from content to area coordinates. With a 30-pixel ruler, a
            // lane at 60 sits at 90 unscrolled and at 70 when scrolled by 20.
            const float T = lane.top + kRulerHeight - view_.vertical_scroll;
            const float h = lane.height;
            // Only lanes wholly under the ruler or below the area are skipped. One partly under
            // the ruler is drawn in full, and the ruler's own fill covers the excess later.
            if (T + h < kRulerHeight || T > H)
                continue;
            fill(0, {kHeaderWidth, T + h - 1, view_.width, 1}, c(Colour::border));
            // The captions row has no track behind it, so it is finished here before the lookup by
            // track id.
            if (lane.kind == LaneKind::Captions) {
                captions(T, h);
                continue;
            }
            if (const Track* track = find_track(seq, lane.track_id))
                track_lane(*track, lane.audio, T, h);
            // Comes after the lane's clips so that the ghost lies over them.
            if (in_.drop && (lane.track_id == in_.drop->lanes.video_track || lane.track_id == in_.drop->lanes.audio_track))
                drop_ghost(*in_.drop, T, h);
        }
        if (in_.drop)
            new_lane_ghosts(*in_.drop);
        if (in_.marquee) {
            const auto& m = *in_.marquee;
            // A drag may run in any direction, so the smaller coordinate becomes the corner. From
            // (500, 200) to (300, 100) the result is x 300, y 100, 200 wide and 100 high.
            const Rect r{std::min(m.origin_x, m.current_x), std::min(m.origin_y, m.current_y),
                         std::abs(m.current_x - m.origin_x), std::abs(m.current_y - m.origin_y)};
            fill(0, r, with_alpha(c(Colour::selection), 0.12f));
            outline(0, r, c(Colour::selection));
        }
        // Painted after the lanes and the marquee so that it hides whatever reaches up into the
        // ruler; ticks and markers then go on top of it.
        fill(0, {kHeaderWidth, 0, view_.width, kRulerHeight}, c(Colour::panel));
        fill(0, {0, 29, W, 1}, c(Colour::border));
        if (seq.in_out) {
            // Both ends are clamped to the lanes. A range wholly to one side ends up with b not
            // greater than a, and nothing is drawn for it.
            const float a = std::max(x_of(seq.in_out->start), kHeaderWidth);
            const float b = std::min(x_of(seq.in_out->end()), W);
            if (b > a) {
                fill(0, {a, 22, b - a, 8}, with_alpha(c(Colour::muted_text), 0.35f));
                fill(0, {a, 30, b - a, std::max(H - 30, 0.0f)}, c(Colour::highlight));
            }
        }
        const float px = x_of(in_.playhead);
        // Half-open: a playhead exactly at the header edge shows, one exactly at the right edge
        // does not.
        playhead_shown_ = kHeaderWidth <= px && px < W;
        std::string timecode;
        if (playhead_shown_) {
            const int64_t frame = document::time::time_to_frame(seq.video.rate, in_.playhead, false);
            timecode = document::time::format_timecode(frame, seq.video.rate, seq.video.drop_frame);
            // Half the text plus 10: 6 for the pill's padding and 4 of clearance for neighbouring
            // labels. A 77-pixel timecode gives cv 48.5 and a drawn half-width of 44.5.
            const float cv = measure_mono(timecode) / 2 + 10;
            // The pill stays whole between the header column and the right edge; the line and
            // its head stay at the playhead.
            const float half = cv - 4;
            // In an area too narrow for both limits the outer max wins, so the pill stays clear of
            // the header column and may run past the right edge.
            pill_x_ = std::max(std::min(px, W - half), kHeaderWidth + half);
            pl_ = pill_x_ - cv;
            pr_ = pill_x_ + cv;
        }
        // Ticks and markers read pl_ and pr_, so they have to come after the block that sets them.
        ticks();
        markers();
        if (in_.snap) {
            const float x = x_of(*in_.snap);
            if (kHeaderWidth <= x && x < W)
                fill(0, {x, 30, 1, std::max(H - 30, 0.0f)}, c(Colour::muted_text));
        }
        if (playhead_shown_) {
            fill(0, {px - 1, 24, 2, std::max(H - 24, 0.0f)}, c(Colour::accent));
            out_.shapes.push_back(PolygonShape{c(Colour::accent), {{px - 6, 24}, {px + 6, 24}, {px, 32}}});
            TextEntry e;
            e.kind = TextKind::PlayheadTime;
            e.text = std::move(timecode);
            // The box is 120 pixels wide and centred on the pill, hence 60 to the left of it.
            e.left = pill_x_ - 60;
            e.top = 5;
            e.max_width = 120;
            e.color = c(Colour::accent_text);
            e.pill = c(Colour::accent);
            e.mono = true;
            out_.texts.push_back(std::move(e));
        }
        // Looks through the whole sequence, not just the visible lanes, so scrolling the clips out
        // of sight does not bring the hint up.
        bool any_clip = false;
        for (const auto* list : {&seq.video_tracks, &seq.audio_tracks})
            for (const auto& t : **list)
                any_clip = any_clip || !t->clips->empty();
        if (!any_clip) {
            text(TextKind::Icon, "icons/upload.svg", 240, 48, std::nullopt, c(Colour::muted_text));
            text(TextKind::EmptyHint, std::string(l10n::text(EditorText::TimelineEmptyHint)), 264, 48, std::nullopt,
                 c(Colour::muted_text));
        }
    }

  private:
    Hsla c(Colour role) const { return colour(pal_, role); }
    float x_of(Rational t) const { return time_to_x(view_, t); }
    // Without a measuring function a text counts as zero wide, and collision tests then see only
    // its left edge.
    float measure_ui(std::string_view s) const { return in_.measure.ui ? in_.measure.ui(s) : 0.0f; }
    float measure_mono(std::string_view s) const { return in_.measure.mono ? in_.measure.mono(s) : 0.0f; }
    bool missing(uint64_t media) const { return in_.missing_media && in_.missing_media->contains(media); }
    bool selected_clip(uint64_t id) const {
        return in_.selection && std::find(in_.selection->clips.begin(), in_.selection->clips.end(), id) !=
                                    in_.selection->clips.end();
    }

    void fill(float radius, Rect r, Hsla color) { out_.shapes.push_back(FillShape{radius, r, color}); }
    void outline(float radius, Rect r, Hsla color) { out_.shapes.push_back(OutlineShape{radius, r, color}); }
    // The reference points into out_.texts and is good only until the next text is added.
    // track_lane uses it at once to finish the clip's label.
    TextEntry& text(TextKind kind, std::string s, float left, float top, std::optional<float> max_width, Hsla color) {
        TextEntry e;
        e.kind = kind;
        e.text = std::move(s);
        e.left = left;
        e.top = top;
        e.max_width = max_width;
        e.color = color;
        out_.texts.push_back(std::move(e));
        return out_.texts.back();
    }

    void track_lane(const Track& track, bool audio, float T, float h) {
        const float W = in_.width;
        const float y0 = T + 5;
        const float ch = std::max(h - 10, 0.0f);
        for (const auto& shared : *track.clips) {
            const Clip& clip = *shared;
            const float sx = x_of(clip.start);
            const float ex = x_of(clip.end());
            // Clips wholly behind the header column or past the right edge add nothing. One that
            // straddles an edge keeps its full box, so its body is not clipped here.
            if (ex < kHeaderWidth || sx > W)
                continue;
            const std::optional<uint64_t> media = media_of(clip);
            const bool is_missing = media && missing(*media);
            const Hsla base = is_missing ? c(Colour::faint_text)
                                         : ui::palette::label_color(clip_label_index(clip, track, audio));
            // A disabled clip and a muted track dim alike, and both together dim no further. The
            // body's alpha drops from 0.24 to 0.24 * 0.45 = 0.108.
            const float d = clip.enabled && !track.muted ? 1.0f : 0.45f;
            // Two pixels are left free so that adjoining clips show a gap. The minimum of 2 keeps
            // a tiny clip visible: 1 pixel minus 2 would be negative.
            const float bw = std::max(ex - sx - 2, 2.0f);
            fill(8, {sx, y0, bw, ch}, with_alpha(base, std::min(0.24f * d, 1.0f)));
            // The callback appends straight into the shape list at this point, above the body but
            // below the fades, stripe and outline that follow.
            if (media && !is_missing && in_.contents) {
                const float visible_left = std::max(sx, kHeaderWidth);
                const float visible_right = std::min(ex, W) - 2;
                if (visible_right > visible_left)
                    in_.contents(ClipBox{&clip, audio, sx, ex, y0, ch, visible_left, visible_right, base},
                                 out_.shapes);
            }
            if (audio) {
                const Hsla shade = with_alpha(c(Colour::background), 0.55f);
                // Seconds times zoom gives pixels: half a second at zoom 50 is a 25-pixel ramp.
                // Ramps of a pixel or less are left out. The triangle shades the corner above the
                // ramp and starts 3 pixels down, below the stripe.
                const float fi = static_cast<float>(view_.zoom * clip.audio->fade_in.to_seconds());
                if (fi > 1.0000000596f)
                    out_.shapes.push_back(PolygonShape{shade, {{sx, y0 + 3}, {sx + fi, y0 + 3}, {sx, y0 + ch}}});
                const float fo = static_cast<float>(view_.zoom * clip.audio->fade_out.to_seconds());
                if (fo > 1.0000000596f)
                    out_.shapes.push_back(PolygonShape{shade, {{ex - fo, y0 + 3}, {ex, y0 + 3}, {ex, y0 + ch}}});
            }
            // The stripe takes the dimming factor alone, without the body's 0.24, so it stays the
            // strongest part of the clip.
            fill(0, {sx, y0, bw, 3}, with_alpha(base, d));
            if (selected_clip(clip.id))
                outline(8, {sx - 1, y0 - 1, std::max(bw + 2, 0.0f), std::max(ch + 2, 0.0f)}, c(Colour::selection));
            // When the clip begins behind the headers its name moves to the header edge and the
            // room shrinks to match. The 12 is 6 pixels of margin at either end.
            const float left = std::max(sx, kHeaderWidth);
            TextEntry& label = text(TextKind::ClipLabel, clip_label(clip, is_missing), left + 6, y0 + 6,
                                    std::max(ex - left - 12, 0.0f), c(Colour::text));
            label.bold = true;
            // Names on video media clips are white on a dark pill to stay readable over pictures.
            // This branch also takes missing video media, so the warning colour is reached only on
            // sound lanes.
            if (!audio && media) {
                label.color = Hsla{0, 0, 1, 1};
                label.pill = Hsla{0, 0, 0, 0.5f};
            } else if (is_missing) {
                label.color = c(Colour::warning);
            }
        }
        const float mid = T + h / 2;
        // Runs after the loop over clips, so a transition lies over both clips it joins.
        for (const auto& tr : *track.transitions) {
            const document::time::TimeRange span = tr->start();
            const float tx0 = x_of(span.start);
            const float tx1 = x_of(span.end());
            if (tx1 < kHeaderWidth || tx0 > W)
                continue;
            const float cx = x_of(tr->at);
            fill(6, {tx0, T + 5, std::max(tx1 - tx0, 2.0f), std::max(h - 10, 0.0f)}, c(Colour::transition));
            // The badge is 22 pixels square at every zoom, centred on the cut, and can therefore
            // be wider than the transition's own span.
            const Rect square{cx - 11, mid - 11, 22, 22};
            fill(6, square, c(Colour::chip));
            const bool chosen = in_.selection && in_.selection->transition == tr->id;
            outline(6, square, chosen ? c(Colour::selection) : c(Colour::strong_border));
            text(TextKind::Icon, "icons/blend.svg", cx - 8, mid - 8, std::nullopt, c(Colour::muted_text));
        }
    }

    // The receiving lane tinted, the clip to be made outlined where it will start and end; for an
    // effect or a look, only the clip it lands on outlined.
    void drop_ghost(const tab::DropPreview& drop, float T, float h) {
        // The height stops one pixel short to leave the lane's border line untinted.
        if (!drop.onto_clip)
            fill(0, {kHeaderWidth, T, view_.width, std::max(h - 1, 0.0f)}, with_alpha(c(Colour::selection), 0.10f));
        const float sx = std::max(x_of(drop.at), kHeaderWidth);
        // Clipped to the visible lanes. When nothing is left the method returns, but the lane's
        // tint has been added by then and stays.
        const float ex = std::min(x_of(drop.at + drop.length), in_.width);
        if (ex <= sx)
            return;
        // Uses the same inset, gap, minimum width and radius as a clip body in track_lane, so the
        // ghost matches the clip it announces.
        const Rect ghost{sx, T + 5, std::max(ex - sx - 2, 2.0f), std::max(h - 10, 0.0f)};
        fill(8, ghost, with_alpha(c(Colour::selection), 0.25f));
        outline(8, ghost, c(Colour::selection));
    }

    // A half that needs a new track: its ghost on the band where the track will appear, below the
    // last sound lane or along the top of the highest video lane.
    void new_lane_ghosts(const tab::DropPreview& drop) {
        const float scroll = kRulerHeight - view_.vertical_scroll;
        if (drop.lanes.new_audio_track)
            drop_ghost(drop, content_height(out_.lanes) + scroll, kAudioLaneHeight);
        if (drop.lanes.new_video_track) {
            // Takes the first video track lane in the list as the highest one. Without any, the
            // content's top is used.
            const auto top = std::ranges::find_if(
                out_.lanes, [](const LaneRow& lane) { return lane.kind == LaneKind::Track && !lane.audio; });
            const float T = top == out_.lanes.end() ? 0.0f : top->top;
            // The max holds the band below the ruler when that lane is scrolled away: a top of 0
            // scrolled by 40 gives -10, which becomes 30.
            drop_ghost(drop, std::max(T + scroll, kRulerHeight), kNewLaneBand);
        }
    }

    void captions(float T, float h) {
        const float W = in_.width;
        for (const auto& caption : *in_.sequence->captions) {
            const float cx0 = x_of(caption->start);
            const float cx1 = x_of(caption->end);
            if (cx1 < kHeaderWidth || cx0 > W)
                continue;
            fill(6, {cx0, T + 6, std::max(cx1 - cx0 - 2, 2.0f), std::max(h - 12, 0.0f)}, c(Colour::chip));
            // Works on a copy, since the line breaks are replaced for display only and the
            // document must keep them.
            std::string line = caption->text;
            std::replace(line.begin(), line.end(), '\n', ' ');
            const float left = std::max(cx0, kHeaderWidth);
            text(TextKind::CaptionText, std::move(line), left + 6, T + 10, std::max(cx1 - left - 12, 0.0f),
                 c(Colour::text));
        }
    }

    void ticks() {
        const float W = in_.width;
        const double step = tick_step(view_.zoom);
        // Starts with the tick at or before the left edge, and not before zero. A view starting at
        // 11 s with 2 s steps begins at index 5, the 10 s tick.
        const auto i0 = static_cast<int64_t>(std::max(std::floor(view_.start / step), 0.0));
        // Runs to the first tick at or past the right edge. The cap of 400 bounds the loop however
        // wide the view is.
        const auto i1 = std::min(static_cast<int64_t>(std::ceil((view_.width / view_.zoom + view_.start) / step)),
                                 i0 + 400);
        for (int64_t i = i0; i <= i1; ++i) {
            // Multiplied from the index each time, so rounding errors do not add up along the
            // ruler.
            const double t = static_cast<double>(i) * step;
            const float x = seconds_to_x(view_, t);
            // A tick slightly left of the lanes still gets its mark, but its label is dropped by
            // the check below.
            if (x < 156 || x >= W)
                continue;
            fill(0, {x, 24, 1, 6}, c(Colour::strong_border));
            if (x < kHeaderWidth)
                continue;
            std::string label = tick_label(t, step);
            const float lx = x + 4;
            const float lw = measure_ui(label);
            // Two spans overlap when each starts before the other ends. Only the label gives way
            // to the pill; the mark is already in the list.
            if (playhead_shown_ && lx < pr_ && lx + lw > pl_)
                continue;
            bool hit = false;
            // A marker occupies the ruler from 6 pixels left of its line to the end of its name,
            // counted at 140 pixels at most. One overlap is enough to drop the label.
            for (const auto& marker : *in_.sequence->markers) {
                const float mx = x_of(marker->time);
                const float right = mx + 12 + std::min(measure_ui(marker->name), 140.0f);
                hit = hit || (lx < right && lx + lw > mx - 6);
            }
            if (!hit)
                text(TextKind::TickLabel, std::move(label), lx, 7, std::nullopt, c(Colour::faint_text));
        }
    }

    void markers() {
        const float W = in_.width;
        const float H = in_.height;
        for (const auto& marker : *in_.sequence->markers) {
            const float mx = x_of(marker->time);
            if (mx < kHeaderWidth || mx >= W)
                continue;
            // A marker without a colour and one whose text does not parse both take the same label
            // colour.
            const std::optional<uint32_t> rgb = marker->color ? marker_rgb(*marker->color) : std::nullopt;
            const Hsla colour_of = rgb ? hsla_of_rgb(*rgb) : ui::palette::label_color(5);
            fill(0, {mx, 30, 1, std::max(H - 30, 0.0f)}, with_alpha(colour_of, 0.7f));
            out_.shapes.push_back(
                PolygonShape{colour_of, {{mx - 5, 2}, {mx + 5, 2}, {mx + 5, 12}, {mx, 17}, {mx - 5, 12}}});
            if (in_.selection && in_.selection->marker == marker->id)
                outline(4, {mx - 7, 0, 14, 19}, c(Colour::selection));
            const float lx = mx + 8;
            float max_width = 140;
            // Applies when the pill meets the 140 pixels reserved for the name, which is then cut
            // 4 pixels before it. A pill starting 30 pixels after lx leaves 26; one starting 27
            // after leaves 23, too little, and the name is dropped. The flag and line remain.
            if (playhead_shown_ && pr_ > lx && pl_ < lx + 140) {
                max_width = pl_ - 4 - lx;
                if (max_width < 24)
                    continue;
            }
            text(TextKind::MarkerName, marker->name, lx, 2, max_width, c(Colour::muted_text));
        }
    }

    const PaintInput& in_;
    PaintList& out_;
    const ui::palette::BrandPalette& pal_;
    const tab::TimelineView& view_;
    // The three pill fields below mean something only while this is true, so every reader tests it
    // first.
    bool playhead_shown_ = false;
    float pill_x_ = 0;
    float pl_ = 0;
    float pr_ = 0;
};

}  // namespace

void build_paint_list(const PaintInput& input, PaintList& out) {
    // Clearing comes before the check, so a call without a sequence or palette leaves an empty
    // list and not the previous picture.
    out.clear();
    if (!input.sequence || !input.palette)
        return;
    Builder(input, out).build();
}

namespace {

constexpr float kPaintMargin = 2;

// Grows the box on every side: a 100-pixel width becomes 104 and the corner moves up and left by
// 2.
Rect widened(Rect r) {
    return {r.x - kPaintMargin, r.y - kPaintMargin, r.width + 2 * kPaintMargin, r.height + 2 * kPaintMargin};
}

}  // namespace

Rect paint_bounds(const TimelineShape& shape) {
    if (const auto* fill = std::get_if<FillShape>(&shape))
        return widened(fill->rect);
    if (const auto* outline = std::get_if<OutlineShape>(&shape))
        return widened(outline->rect);
    // An image is bounded by its clip and not its rectangle, as it leaves no paint outside the
    // clip.
    if (const auto* image = std::get_if<ImageShape>(&shape))
        return widened(image->clip);
    const auto& points = std::get<PolygonShape>(shape).points;
    // Has to come before points[0] is read; a polygon without points covers nothing.
    if (points.empty())
        return {};
    float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
    for (const Point& p : points) {
        x0 = std::fmin(x0, p.x);
        x1 = std::fmax(x1, p.x);
        y0 = std::fmin(y0, p.y);
        y1 = std::fmax(y1, p.y);
    }
    return widened({x0, y0, x1 - x0, y1 - y0});
}

Rect paint_bounds(const TextEntry& text, float width) {
    constexpr float kLine = 16;
    if (text.kind == TextKind::PlayheadTime)
        return widened({0, text.top, width, kLine});
    if (text.kind == TextKind::Icon)
        return widened({text.left, text.top, kLine, kLine});
    // A text starting beyond the right edge would have negative room, so it is held at zero.
    const float room = text.max_width ? *text.max_width : width - text.left;
    return widened({text.left, text.top, std::fmax(room, 0.0f), kLine});
}

std::optional<std::vector<Rect>> changed_areas(const PaintList& before, const PaintList& after, float width) {
    // Entries are matched by index, which needs equal lengths. An empty vector means nothing to
    // repaint, while no value means repaint everything, so callers must tell the two apart.
    if (before.shapes.size() != after.shapes.size() || before.texts.size() != after.texts.size())
        return std::nullopt;
    std::vector<Rect> areas;
    for (size_t i = 0; i < after.shapes.size(); ++i) {
        if (before.shapes[i] == after.shapes[i])
            continue;
        // The old bounds are needed to wipe what was there, the new ones to draw what is there
        // now. The rectangles are not merged and may overlap.
        areas.push_back(paint_bounds(before.shapes[i]));
        areas.push_back(paint_bounds(after.shapes[i]));
    }
    for (size_t i = 0; i < after.texts.size(); ++i) {
        if (before.texts[i] == after.texts[i])
            continue;
        areas.push_back(paint_bounds(before.texts[i], width));
        areas.push_back(paint_bounds(after.texts[i], width));
    }
    return areas;
}

}  // namespace tavel_app::editor::timeline
