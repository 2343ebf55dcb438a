/*
 * Turns an xmeml text into a new sequence of a project. read_xmeml parses the tree, takes rate,
 * size and start from the first top-level sequence, and fills a table of the described files
 * before any clip is read, because clips name their file by id. It then walks the tracks in order
 * and hands each item to read_transition or read_clip, which look at their neighbours through
 * transition_bounds. State carries the builder, the limits, the notes, the file table and the link
 * groups through these calls. Content that cannot be carried over is mostly skipped or noted,
 * while bad frame numbers and exceeded limits end the import.
 */
#include "tavel_app/interchange/xmeml/xmeml_reader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "common/truncate.h"
#include "tavel_app/interchange/text/white_space.h"
#include "tavel_app/interchange/timeline/import_builder.h"
#include "tavel_app/interchange/timeline/numbers.h"
#include "tavel_app/interchange/timeline/xml_text.h"
#include "tavel_app/interchange/timeline/xml_tree.h"

namespace tavel_app::interchange::xmeml {
namespace {

using document::Clip;
using document::ClipSource;
using document::TrackKind;
using document::TransitionAlignment;
using document::TransitionKind;
using document::time::FrameRate;
using document::time::Rational;
using document::time::frame_to_time;
using common::media_error::MediaError;
using timeline::ImportBuilder;
using timeline::local_name;
using timeline::xml_child;
using timeline::xml_child_text;

using Done = std::expected<void, MediaError>;
using Frames = std::expected<std::optional<int64_t>, MediaError>;

// Bounds a frame number in both directions. The difference of two accepted numbers is at most
// 800,000,000, so the subtractions between them stay far inside int64_t.
constexpr int64_t kMaxFrame = 400'000'000;
// Counted for video and audio separately: tracks 0 to 256 are accepted, and the next track element
// of that kind ends the import.
constexpr size_t kMaxTracksOfAKind = 257;

// What a file element says about its media. Zero for width, height, channels or duration means
// that the file gave no usable value.
struct XmemlFile {
    std::filesystem::path path;
    std::string name;
    Rational duration;
    std::optional<FrameRate> rate;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
    bool has_video = true;
};

// The working state of one import. builder and limits are references, so both must outlive it.
// rate is the sequence's rate and counts positions on the timeline; clips and files may have rates
// of their own. clips counts across all tracks.
struct State {
    ImportBuilder& builder;
    const text::Limits& limits;
    FrameRate rate;
    std::vector<std::string> notes;
    std::unordered_map<std::string, XmemlFile> files;
    // Keyed by the sorted list of clip references, so that clips naming the same partners find the
    // same group id.
    std::map<std::vector<std::string>, uint64_t> link_groups;
    uint64_t clips = 0;
};

bool named(pugi::xml_node e, std::string_view name) { return timeline::is_element(e) && local_name(e) == name; }

// There are three outcomes: an error for text that is no frame number or is out of range, an empty
// optional for a missing element, and the number. Callers must test both layers. "12.0" and "12."
// are cut to "12", while "12.5" keeps its fraction and goes to the integer parser as it is.
Frames read_frames(pugi::xml_node node, std::string_view name) {
    auto text = xml_child_text(node, name);
    if (!text)
        return std::optional<int64_t>();
    // Some writers put a frame count as "12.0": a fraction of zeros is still a whole frame.
    std::string_view whole = *text;
    if (const size_t point = whole.find('.'); point != std::string_view::npos && point > 0 &&
                                               whole.find_first_not_of('0', point + 1) == std::string_view::npos)
        whole = whole.substr(0, point);
    auto value = timeline::read_signed64(whole);
    if (!value)
        return std::unexpected(MediaError::parse(fmt::format("{} is not a frame number", name)));
    // Both ends of the range are accepted: 400,000,000 passes, 400,000,001 is refused.
    if (*value > kMaxFrame || *value < -kMaxFrame)
        return std::unexpected(MediaError::limit(fmt::format("{} is out of range", name)));
    return value;
}

// Empty when the element is missing, so each caller can choose its own default. Any text other
// than "true" in some mix of cases, such as "1", reads as false. The length is tested first, so no
// long text is lower-cased.
std::optional<bool> read_flag(pugi::xml_node node, std::string_view name) {
    auto text = xml_child_text(node, name);
    if (!text)
        return std::nullopt;
    return text->size() == 4 && text::ascii_lower(*text) == "true";
}

// For the sequence's frame size. A value below 16 counts as unreadable, so that the caller falls
// back to its default.
std::optional<uint32_t> read_size(pugi::xml_node node, std::string_view name) {
    auto text = xml_child_text(node, name);
    auto value = text ? timeline::read_unsigned32(*text) : std::nullopt;
    if (!value || *value < 16)
        return std::nullopt;
    return value;
}

// For the size of a media file, where a bad value does not fail the import: missing or unreadable
// text gives 0, and a value above the cap is lowered to it.
uint32_t read_size_capped(pugi::xml_node node, std::string_view name, uint32_t cap) {
    auto text = xml_child_text(node, name);
    auto value = text ? timeline::read_unsigned32(*text) : std::nullopt;
    return value ? std::min(*value, cap) : 0;
}

// Gives nothing when the rate is missing or its timebase lies outside 1 to 1000, which also keeps
// the multiplication by 1000 within 32 bits. With the ntsc flag a timebase of 30 becomes
// 30000/1001. The division by the common divisor matters where the timebase shares a factor with
// 1001: 7 gives 7000/1001, reduced to 1000/143.
std::optional<FrameRate> read_rate(pugi::xml_node node) {
    pugi::xml_node rate = xml_child(node, "rate");
    auto text = rate ? xml_child_text(rate, "timebase") : std::nullopt;
    auto timebase = text ? timeline::read_unsigned32(*text) : std::nullopt;
    if (!timebase || *timebase < 1 || *timebase > 1000)
        return std::nullopt;
    if (read_flag(rate, "ntsc").value_or(false)) {
        const uint32_t n = *timebase * 1000;
        const uint32_t g = std::gcd(n, 1001u);
        return FrameRate{n / g, 1001 / g};
    }
    return FrameRate{*timebase, 1};
}

Rational at_rate(FrameRate rate, int64_t frame) { return frame_to_time(rate, frame); }

// Sums of frame numbers are formed in 128 bits and brought back through here, so an extreme value
// stops at the end of the int64_t range instead of overflowing.
int64_t clamp_frame(__int128 v) { return v > INT64_MAX ? INT64_MAX : v < INT64_MIN ? INT64_MIN : static_cast<int64_t>(v); }

// The span of a transition in sequence frames, with start below end; transition_bounds makes none
// otherwise.
struct Bounds {
    int64_t start;
    int64_t end;
    TransitionAlignment alignment;

    // The frame where the two clips meet. For a centred transition the half is rounded down: 10 to
    // 21 gives 10 + 11 / 2 = 15. Both neighbouring clips and the transition itself use this one
    // result, so they agree on the cut.
    int64_t edit_point() const {
        switch (alignment) {
            case TransitionAlignment::start_at_cut: return start;
            case TransitionAlignment::end_at_cut: return end;
            case TransitionAlignment::center: break;
        }
        return clamp_frame(static_cast<__int128>(start) + (static_cast<__int128>(end) - start) / 2);
    }
};

// Reads the item at p as a transition. It gives nothing when p lies past the end, when the item is
// something else, or when its span is missing, empty or reversed, so callers may ask about a
// neighbour without checking the upper end first. An alignment that is missing or not known counts
// as centred.
std::expected<std::optional<Bounds>, MediaError> transition_bounds(const std::vector<pugi::xml_node>& items, size_t p) {
    if (p >= items.size() || local_name(items[p]) != "transitionitem")
        return std::optional<Bounds>();
    auto start = read_frames(items[p], "start");
    if (!start)
        return std::unexpected(start.error());
    auto end = read_frames(items[p], "end");
    if (!end)
        return std::unexpected(end.error());
    if (!*start || !*end || !(**start < **end))
        return std::optional<Bounds>();
    auto alignment = xml_child_text(items[p], "alignment");
    TransitionAlignment a = TransitionAlignment::center;
    if (alignment == std::optional<std::string_view>("start") || alignment == std::optional<std::string_view>("start-black"))
        a = TransitionAlignment::start_at_cut;
    else if (alignment == std::optional<std::string_view>("end") || alignment == std::optional<std::string_view>("end-black"))
        a = TransitionAlignment::end_at_cut;
    return std::optional<Bounds>(Bounds{**start, **end, a});
}

// Shared by sequence markers and clip markers. offset is added to the marker's in to give a frame
// of the sequence: 0 for the sequence's own markers, a converted distance for those of a clip. A
// marker without an in is skipped without an error.
Done read_marker(State& state, pugi::xml_node marker, int64_t offset) {
    auto in = read_frames(marker, "in");
    if (!in)
        return std::unexpected(in.error());
    auto out = read_frames(marker, "out");
    if (!out)
        return std::unexpected(out.error());
    if (!*in)
        return {};
    document::Marker m;
    m.id = state.builder.fresh_id();
    // A position that ends up before the sequence's start is moved to frame 0.
    const int64_t at = clamp_frame(static_cast<__int128>(**in) + offset);
    m.time = at_rate(state.rate, at < 0 ? 0 : at);
    // An out at or before the in, such as -1, means a marker without a length.
    m.duration = !*out || **in >= **out ? Rational{} : at_rate(state.rate, **out - **in);
    m.name = common::truncate_chars(xml_child_text(marker, "name").value_or(""), 500);
    m.note = common::truncate_chars(xml_child_text(marker, "comment").value_or(""), 2000);
    state.builder.push_marker(std::move(m));
    // Checked after the push, so exactly max_entries markers pass and the next one ends the
    // import.
    if (state.builder.sequence().markers->size() > state.limits.max_entries)
        return std::unexpected(MediaError::limit("too many markers"));
    return {};
}

// Puts the transition on the track at the cut that its neighbours are trimmed to. One without a
// usable span is dropped without a note, and read_clip then treats it as absent as well.
Done read_transition(State& state, const std::vector<pugi::xml_node>& items, size_t p, TrackKind kind, size_t track) {
    auto bounds = transition_bounds(items, p);
    if (!bounds)
        return std::unexpected(bounds.error());
    if (!*bounds)
        return {};
    using C = TransitionKind::Code;
    // Audio transitions keep this kind whatever effect they name; only video goes through the
    // names below.
    TransitionKind transition_kind = TransitionKind::of(C::cross_fade);
    if (kind == TrackKind::video) {
        pugi::xml_node effect = xml_child(items[p], "effect");
        auto name = xml_child_text(effect, "name");
        if (!name)
            name = xml_child_text(effect, "effectid");
        const std::string lower = text::ascii_lower(name.value_or(""));
        // The order of these tests matters, because a name may hold several of the words: "dip to
        // black dissolve" is a dip to black and not a dissolve. A transition with no name at all
        // becomes a cross dissolve, and an unmatched name is kept as text, cut to 100 characters.
        auto has = [&](std::string_view w) { return lower.find(w) != std::string::npos; };
        if (has("white"))
            transition_kind = TransitionKind::of(C::dip_to_white);
        else if (has("black") || has("fade in fade out"))
            transition_kind = TransitionKind::of(C::dip_to_black);
        else if (has("dissolve") || lower.empty())
            transition_kind = TransitionKind::of(C::cross_dissolve);
        else if (has("wipe"))
            transition_kind = TransitionKind::of(C::wipe);
        else if (has("push"))
            transition_kind = TransitionKind::of(C::push);
        else if (has("slide"))
            transition_kind = TransitionKind::of(C::slide);
        else if (has("iris"))
            transition_kind = TransitionKind::of(C::iris);
        else if (has("zoom"))
            transition_kind = TransitionKind::of(C::zoom);
        else
            transition_kind = TransitionKind::other(common::truncate_chars(lower, 100));
    }
    document::Transition transition;
    transition.id = state.builder.fresh_id();
    transition.kind = std::move(transition_kind);
    transition.at = at_rate(state.rate, (*bounds)->edit_point());
    transition.duration = at_rate(state.rate, (*bounds)->end - (*bounds)->start);
    transition.alignment = (*bounds)->alignment;
    return state.builder.push_transition(kind, track, std::move(transition));
}

// A parameter's text, viewed in the XML tree and so valid only as long as the tree, and whether
// the parameter had keyframes.
struct FilterValue {
    std::string_view text;
    bool animated;
};

// Compares without regard to ASCII case. A missing text matches nothing.
bool same_id(std::optional<std::string_view> text, std::string_view wanted) {
    return text && text->size() == wanted.size() && text::ascii_lower(*text) == text::ascii_lower(wanted);
}

// Finds a parameter by the ids of its effect and itself among the clip's filters. The first match
// settles the result, even when it holds no value. A plain value is preferred; without one the
// first keyframe's value is used. When a matching effect lacks the parameter, later filters are
// still searched.
std::optional<FilterValue> filter_value(pugi::xml_node clip, std::string_view effect_id, std::string_view parameter_id) {
    for (pugi::xml_node f = clip.first_child(); f; f = f.next_sibling()) {
        if (!named(f, "filter"))
            continue;
        pugi::xml_node effect = xml_child(f, "effect");
        if (!effect || !same_id(xml_child_text(effect, "effectid"), effect_id))
            continue;
        for (pugi::xml_node p = effect.first_child(); p; p = p.next_sibling()) {
            if (!named(p, "parameter") || !same_id(xml_child_text(p, "parameterid"), parameter_id))
                continue;
            pugi::xml_node key = xml_child(p, "keyframe");
            auto value = xml_child_text(p, "value");
            if (!value && key)
                value = xml_child_text(key, "value");
            if (!value)
                return std::nullopt;
            return FilterValue{*value, static_cast<bool>(key)};
        }
    }
    return std::nullopt;
}

// Adds the note for a parameter with keyframes, since only a single value of it is kept. Text that
// is not a finite number gives nothing, and the clip keeps its default.
std::optional<double> param_number(State& state, const std::optional<FilterValue>& found, std::string_view note) {
    if (!found)
        return std::nullopt;
    if (found->animated)
        state.notes.emplace_back(note);
    return timeline::read_finite_double(found->text);
}

// Gives linked clips a common id. The references are sorted and freed of duplicates, so a clip
// listing "b, a" and one listing "a, b" make the same key, and the second finds the id that the
// first created. Fewer than two different references make no link. At most 64 are collected.
std::optional<uint64_t> link_group(State& state, pugi::xml_node clip) {
    std::vector<std::string> refs;
    for (pugi::xml_node l = clip.first_child(); l && refs.size() < 64; l = l.next_sibling()) {
        if (!named(l, "link"))
            continue;
        if (auto ref = xml_child_text(l, "linkclipref"))
            refs.emplace_back(*ref);
    }
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    if (refs.size() < 2)
        return std::nullopt;
    auto found = state.link_groups.find(refs);
    if (found != state.link_groups.end())
        return found->second;
    const uint64_t id = state.builder.fresh_id();
    state.link_groups.emplace(std::move(refs), id);
    return id;
}

// Fills in a media item from the file's description, but only while the item's duration is zero.
// An item that already has a duration, from the project or from an earlier clip of the same file,
// is left untouched.
void fill_media_info(document::Project& project, size_t position, const XmemlFile& entry) {
    if (position >= project.media->size() || !project.media->at(position)->duration.is_zero())
        return;
    document::MediaItem& item = project.media.make_writable()[position].make_writable();
    item.duration = entry.duration.is_negative() ? Rational{} : entry.duration;
    // A rate already known is kept, and an unknown width or height does not overwrite what the
    // item has.
    if (!item.rate)
        item.rate = entry.rate;
    if (entry.width != 0)
        item.width = entry.width;
    if (entry.height != 0)
        item.height = entry.height;
    item.audio_channels = entry.channels;
}

// Places one clipitem on the track. start and end count in the sequence's rate, in and out in the
// clip's own. A clip without a file, without a usable position or without a length is skipped and
// the import goes on; a neighbouring transition with a bad frame number ends it.
Done read_clip(State& state, const std::vector<pugi::xml_node>& items, size_t p, TrackKind kind, size_t track) {
    pugi::xml_node e = items[p];
    std::optional<Bounds> before;
    if (p > 0) {
        auto b = transition_bounds(items, p - 1);
        if (!b)
            return std::unexpected(b.error());
        before = *b;
    }
    auto after_read = transition_bounds(items, p + 1);
    if (!after_read)
        return std::unexpected(after_read.error());
    const std::optional<Bounds> after = *after_read;

    auto own_name = xml_child_text(e, "name");
    const std::string name = common::truncate_chars(own_name.value_or("A clip"), 200);
    // Left out before its file or frames are looked at, and named in a note.
    if (xml_child(e, "sequence")) {
        state.notes.push_back(fmt::format("{} is a nested sequence; it was left out.", name));
        return {};
    }
    pugi::xml_node file = xml_child(e, "file");
    auto file_id = file ? timeline::xml_attr(file, "id") : std::nullopt;
    // A clip that names no file at all is passed over silently, while one whose id is not in the
    // table is noted.
    if (!file_id)
        return {};
    auto entry = state.files.find(std::string(*file_id));
    if (entry == state.files.end()) {
        state.notes.push_back(fmt::format("{} refers to a file that the document does not describe.", name));
        return {};
    }
    // A clip without a rate of its own counts its source frames in the sequence's rate.
    const FrameRate clip_rate = read_rate(e).value_or(state.rate);
    Frames start = read_frames(e, "start");
    Frames end = read_frames(e, "end");
    Frames in = read_frames(e, "in");
    Frames out = read_frames(e, "out");
    for (const Frames* f : {&start, &end, &in, &out}) {
        if (!*f)
            return std::unexpected(f->error());
    }
    // A missing or negative in counts as 0, and out is never allowed below in, so the source
    // length cannot be negative.
    const int64_t in_frames = *in && **in > 0 ? **in : 0;
    const int64_t out_frames = std::max(out->value_or(in_frames), in_frames);

    int64_t first = 0;
    int64_t overlap = 0;
    // A start that is missing or negative means that the clip begins under the transition just
    // before it. The clip then starts at the cut, and overlap keeps how far the cut lies behind
    // the transition's start. For a centred transition from 90 to 110 the cut is at 100 and
    // overlap is 10. Without such a transition the clip has no position and is skipped.
    if (*start && **start >= 0) {
        first = **start;
    } else {
        if (!before)
            return {};
        first = before->edit_point();
        overlap = first - before->start;
    }
    int64_t last = 0;
    // The same rule at the other end, with the transition just after the clip. The source needs no
    // shift here, as only the in point is stored.
    if (*end && **end >= 0) {
        last = **end;
    } else {
        if (!after)
            return {};
        last = after->edit_point();
    }
    if (last <= first)
        return {};

    auto speed = param_number(state, filter_value(e, "timeremap", "speed"), "A speed ramp was carried over as one speed.");
    auto reverse_text = filter_value(e, "timeremap", "reverse");
    const bool reverse = (reverse_text && reverse_text->text.size() == 4 && text::ascii_lower(reverse_text->text) == "true") ||
                         (speed && *speed < 0);
    // A speed filter gives the ratio as a percentage: 200 becomes 2.0, and -50 becomes 0.5 with
    // reverse set. Without one, or with a speed of 0, the ratio comes from the frame counts, so
    // 100 source frames over 50 timeline frames make 2.0. That needs an explicit start, end and
    // out, since an end taken from a transition would no longer match the in and out.
    double ratio = 1.0;
    if (speed && *speed != 0) {
        ratio = std::fabs(*speed) / 100.0;
    } else if (*start && **start >= 0 && *end && **end >= 0 && *out && **end - **start >= 1 &&
               out_frames - in_frames >= 1) {
        ratio = static_cast<double>(out_frames - in_frames) / static_cast<double>(**end - **start);
    }
    // Keeps the ratio above zero, which the division 1.0 / ratio for the clip's markers relies on.
    ratio = std::clamp(ratio, 0.01, 1000.0);
    auto opacity = param_number(state, filter_value(e, "opacity", "opacity"),
                                "Animated opacity was carried over as its first value.");
    auto level = param_number(state, filter_value(e, "audiolevels", "level"),
                              "Animated audio levels were carried over as their first value.");

    const XmemlFile& described = entry->second;
    // Asked for only once the clip is known to have a position and a length, so a clip skipped
    // above leaves no media item behind.
    const uint64_t media_id = state.builder.media_for_path(
        described.path, described.name, described.has_video ? document::MediaKind::video : document::MediaKind::audio);
    fill_media_info(state.builder.project(), state.builder.media_position(media_id), described);
    const std::optional<uint64_t> link = link_group(state, e);
    // Counts the clips of all tracks together and stops before the one over the limit is placed.
    if (++state.clips > state.limits.max_clips)
        return std::unexpected(MediaError::limit("too many clips"));

    const Rational start_time = at_rate(state.rate, first);
    Clip clip = Clip::make(state.builder.fresh_id(), ClipSource::media(media_id), start_time,
                           Rational::sub_approx(at_rate(state.rate, last), start_time));
    clip.name = name;
    clip.enabled = read_flag(e, "enabled").value_or(true);
    // The file's in belongs to the transition's start, but the clip starts at the cut, so the
    // source moves on by the overlap, scaled by the speed. With an in of 50, an overlap of 10, a
    // ratio of 2 and equal rates, the source starts at frame 70.
    clip.source_in = Rational::add_approx(at_rate(clip_rate, in_frames),
                                          timeline::scale_time(at_rate(state.rate, overlap), ratio));
    clip.speed.ratio = ratio;
    clip.speed.reverse = reverse;
    clip.link = link;
    if (kind == TrackKind::video && opacity)
        clip.transform.make_writable().opacity = document::Param::constant(document::ParamValue::number(std::clamp(*opacity, 0.0, 100.0)));
    if (kind == TrackKind::audio && level) {
        // The level is a linear factor: 1 is 0 dB and 0.5 about -6 dB. Zero or less has no
        // logarithm and becomes -144 dB, the lower end of the range.
        const double db = *level > 0 ? 20 * std::log10(*level) : -144.0;
        clip.audio.make_writable().volume_db = document::Param::constant(document::ParamValue::number(std::clamp(db, -144.0, 24.0)));
    }
    // Copied out now because the clip is moved into the builder below, and the markers still need
    // both times.
    const Rational clip_start = clip.start;
    const Rational source_in = clip.source_in;
    if (auto placed = state.builder.place_clip(kind, track, std::move(clip)); !placed)
        return std::unexpected(placed.error());

    for (pugi::xml_node m = e.first_child(); m; m = m.next_sibling()) {
        if (!named(m, "marker"))
            continue;
        auto marker_in = read_frames(m, "in");
        if (!marker_in)
            return std::unexpected(marker_in.error());
        const int64_t source_frame = marker_in->value_or(0);
        // A clip marker counts in source frames. Its distance from the clip's source start is
        // divided by the speed and added to the clip's position: 2 seconds into the source at
        // ratio 2 lands 1 second after the clip's start. Markers before the source start are
        // dropped, as are those of audio clips.
        const Rational t = Rational::sub_approx(at_rate(clip_rate, source_frame), source_in);
        if (t.is_negative() || kind == TrackKind::audio)
            continue;
        const Rational at = Rational::add_approx(clip_start, timeline::scale_time(t, 1.0 / ratio));
        const int64_t f = document::time::time_to_frame(state.rate, at, true);
        // read_marker adds the marker's in again, so the offset is the target frame less that in:
        // source frame 70 that belongs at 110 passes 40.
        if (auto ok = read_marker(state, m, clamp_frame(static_cast<__int128>(f) - source_frame)); !ok)
            return ok;
    }
    return {};
}

// Describes every file element that has an id and a path. It must run before the tracks are read,
// because a clip may hold just an id whose description stands elsewhere in the document.
std::expected<void, MediaError> build_file_table(State& state, pugi::xml_node root) {
    std::vector<pugi::xml_node> files;
    // The visitor can only answer whether to go deeper, so the nodes are gathered first and errors
    // are returned from the loop below.
    timeline::each_descendant(root, [&](pugi::xml_node node) {
        if (local_name(node) == "file")
            files.push_back(node);
        return true;
    });
    for (pugi::xml_node node : files) {
        auto id = timeline::xml_attr(node, "id");
        auto url = xml_child_text(node, "pathurl");
        // The first element with a path describes the id. Bare references have no path and are
        // passed over, and later descriptions of the same id change nothing.
        if (!id || !url || state.files.contains(std::string(*id)))
            continue;
        XmemlFile f;
        f.path = timeline::path_from_file_url(*url);
        f.rate = read_rate(node);
        pugi::xml_node m = xml_child(node, "media");
        pugi::xml_node v = m ? xml_child(m, "video") : pugi::xml_node();
        pugi::xml_node sc = v ? xml_child(v, "samplecharacteristics") : pugi::xml_node();
        if (sc) {
            f.width = read_size_capped(sc, "width", state.limits.media.max_side);
            f.height = read_size_capped(sc, "height", state.limits.media.max_side);
        }
        if (m) {
            uint32_t audio_children = 0;
            for (pugi::xml_node a = m.first_child(); a; a = a.next_sibling())
                audio_children += named(a, "audio") ? 1 : 0;
            // Takes the larger of the number of audio elements and the channel count in the first
            // one: two elements that say 1 give 2, a single one that says 6 gives 6. The result is
            // capped at 64.
            uint32_t count = audio_children;
            if (pugi::xml_node a = xml_child(m, "audio")) {
                if (auto text = xml_child_text(a, "channelcount")) {
                    if (auto n = timeline::read_unsigned32(*text))
                        count = std::max(count, *n);
                }
            }
            f.channels = std::min<uint32_t>(count, 64);
        }
        auto duration = read_frames(node, "duration");
        if (!duration)
            return std::unexpected(duration.error());
        // The duration counts in the file's own rate, or in the sequence's when the file names
        // none. Less than one frame is stored as zero, which fill_media_info takes as unknown.
        f.duration = *duration && **duration >= 1 ? at_rate(f.rate.value_or(state.rate), **duration) : Rational{};
        // A file without a media element says nothing of its streams and is taken as video; one
        // with media but no video element is sound only.
        f.has_video = static_cast<bool>(v) || !m;
        auto name = xml_child_text(node, "name");
        f.name = name && !name->empty() ? common::truncate_chars(*name, 200) : timeline::file_stem_text(f.path);
        state.files.emplace(std::string(*id), std::move(f));
    }
    return {};
}

// Does not descend into a sequence it has found, so sequences nested in clips are neither imported
// nor counted in the note about several sequences.
std::vector<pugi::xml_node> top_level_sequences(pugi::xml_node root) {
    std::vector<pugi::xml_node> found;
    timeline::each_descendant(root, [&](pugi::xml_node node) {
        if (local_name(node) != "sequence")
            return true;
        found.push_back(node);
        return false;
    });
    return found;
}

}  // namespace

std::expected<timeline::TimelineImport, MediaError> read_xmeml(document::Project& project, std::string_view text,
                                                               const text::Limits& limits,
                                                               const std::filesystem::path& folder) {
    auto tree = timeline::parse_xml_document(text, limits, "xmeml", "not a Final Cut Pro 7 XML document");
    if (!tree)
        return std::unexpected(tree.error());
    pugi::xml_node root = tree->root();
    const auto sequences = top_level_sequences(root);
    if (sequences.empty())
        return std::unexpected(MediaError::parse("the file has no sequence"));
    pugi::xml_node seq = sequences.front();

    // A missing rate falls back to 25 without a word; one that is present but unreadable gets a
    // note below.
    const FrameRate rate = read_rate(seq).value_or(FrameRate{25, 1});
    pugi::xml_node characteristics =
        xml_child(xml_child(xml_child(xml_child(seq, "media"), "video"), "format"), "samplecharacteristics");
    // Width and height fall back separately, so an unreadable width beside a height of 720 gives
    // 1920 by 720.
    const uint32_t width = read_size(characteristics, "width").value_or(1920);
    const uint32_t height = read_size(characteristics, "height").value_or(1080);
    if (auto ok = limits.media.check_frame_size(width, height); !ok)
        return std::unexpected(ok.error());
    pugi::xml_node timecode = xml_child(seq, "timecode");
    // Drop-frame display is kept only when the rate allows it; "DF" on a 25 frame sequence is
    // ignored.
    const bool drop = xml_child_text(timecode, "displayformat") == std::optional<std::string_view>("DF") &&
                      rate.is_drop_frame_rate();
    auto name = xml_child_text(seq, "name");
    const std::string sequence_name = common::truncate_chars(name && !name->empty() ? *name : "Imported sequence", 200);
    // The project is changed from here on, starting with its id counter, and a later error does
    // not undo that.
    document::Sequence sequence =
        document::Sequence::make(++project.next_id, sequence_name, document::VideoFormat{width, height, rate, drop, {1, 1}});
    if (timecode) {
        auto frame = read_frames(timecode, "frame");
        if (!frame)
            return std::unexpected(frame.error());
        // A start before frame 1, or none, becomes 0.
        sequence.start_frame = *frame && **frame >= 1 ? **frame : 0;
    }

    ImportBuilder builder(project, std::move(sequence), folder);
    State state{builder, limits, rate, {}, {}, {}, 0};
    if (xml_child(seq, "rate") && !read_rate(seq))
        state.notes.emplace_back("The sequence's frame rate could not be read; 25 frames a second were used.");
    if (sequences.size() >= 2)
        state.notes.push_back(fmt::format("The file holds {} sequences; the first one was imported.", sequences.size()));
    if (auto ok = build_file_table(state, root); !ok)
        return std::unexpected(ok.error());
    // The sequence gets one video and one audio track even when the file lists none.
    if (auto ok = builder.ensure_track(TrackKind::video, 0); !ok)
        return std::unexpected(ok.error());
    if (auto ok = builder.ensure_track(TrackKind::audio, 0); !ok)
        return std::unexpected(ok.error());

    if (pugi::xml_node media = xml_child(seq, "media")) {
        for (auto [kind_name, kind] : {std::pair{"video", TrackKind::video}, std::pair{"audio", TrackKind::audio}}) {
            pugi::xml_node list = xml_child(media, kind_name);
            size_t i = 0;
            for (pugi::xml_node t = list.first_child(); t; t = t.next_sibling()) {
                if (!named(t, "track"))
                    continue;
                if (i == kMaxTracksOfAKind)
                    return std::unexpected(MediaError::limit("too many tracks"));
                if (auto ok = builder.ensure_track(kind, i); !ok)
                    return std::unexpected(ok.error());
                auto& tracks = kind == TrackKind::video ? builder.sequence().video_tracks : builder.sequence().audio_tracks;
                document::Track& track = tracks.make_writable()[i].make_writable();
                track.locked = read_flag(t, "locked").value_or(false);
                // Only an explicit enabled other than true mutes the track; a missing element
                // leaves it sounding.
                track.muted = read_flag(t, "enabled") == std::optional<bool>(false);
                // Elements only: white space and comments between two items would otherwise hide a
                // transition from the clip next to it, since neighbours are found at p - 1 and p +
                // 1.
                std::vector<pugi::xml_node> items;
                for (pugi::xml_node c = t.first_child(); c; c = c.next_sibling()) {
                    if (timeline::is_element(c))
                        items.push_back(c);
                }
                for (size_t p = 0; p < items.size(); ++p) {
                    const std::string_view item = local_name(items[p]);
                    // Starts out as success, so elements that are no items, such as the track's
                    // own flags, pass through without effect.
                    Done done;
                    if (item == "transitionitem")
                        done = read_transition(state, items, p, kind, i);
                    else if (item == "generatoritem")
                        state.notes.emplace_back("Generated items such as titles and colour mattes were left out.");
                    else if (item == "clipitem")
                        done = read_clip(state, items, p, kind, i);
                    if (!done)
                        return std::unexpected(done.error());
                }
                ++i;
            }
        }
    }
    for (pugi::xml_node m = seq.first_child(); m; m = m.next_sibling()) {
        if (!named(m, "marker"))
            continue;
        if (auto ok = read_marker(state, m, 0); !ok)
            return std::unexpected(ok.error());
    }
    timeline::sort_notes(state.notes);
    return timeline::TimelineImport{std::move(state.notes), builder.finish()};
}

}  // namespace tavel_app::interchange::xmeml
