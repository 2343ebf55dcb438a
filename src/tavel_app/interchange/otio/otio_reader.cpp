/*
 * Turns the text of an OpenTimelineIO timeline into a sequence of the project, with notes on what
 * could not be carried over. read_otio checks the size, parses and checks the nesting, then picks
 * the timeline and settles the frame rate before it hands the tracks to a Reader. The Reader walks
 * each track's children in order, adding up their lengths to find where the next one starts, and
 * passes clips, transitions and markers to one shared ImportBuilder. Its notes and clip count run
 * across all tracks. An item that cannot be played costs a note or is skipped, while passing a
 * limit ends the import with an error.
 */
#include "tavel_app/interchange/otio/otio_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include <fmt/format.h>

#include "common/truncate.h"
#include "tavel_app/interchange/text/text_file.h"
#include "tavel_app/interchange/timeline/import_builder.h"
#include "tavel_app/interchange/timeline/numbers.h"
#include "tavel_app/interchange/timeline/xml_text.h"

namespace tavel_app::interchange::otio {
namespace {

using document::Clip;
using document::ClipSource;
using document::TrackKind;
using document::TransitionAlignment;
using document::TransitionKind;
using document::time::FrameRate;
using document::time::Rational;
using common::media_error::MediaError;
using timeline::ImportBuilder;

// Rates written as exact fractions, tried in order before a fraction is made from the number
// itself. Without the entry {30000, 1001}, 29.97 would become 2997/100 and frame times would drift
// from the true NTSC rate.
constexpr std::array<FrameRate, 15> kOtioRates = {{
    {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1},
    {48, 1}, {48000, 1001}, {120, 1}, {120000, 1001}, {240, 1}, {15, 1}, {12, 1},
}};

// The prefixes passed in end with the dot, so "Clip." accepts "Clip.1" and "Clip.2" alike but not
// a longer type name that merely starts with "Clip".
bool schema_is(const json::Value& v, std::string_view prefix) {
    const json::Value* s = v.find("OTIO_SCHEMA");
    auto text = s ? s->if_string() : std::nullopt;
    return text && text->starts_with(prefix);
}

std::optional<double> number(const json::Value* v) { return v ? v->to_f64() : std::nullopt; }

// Guards the arithmetic that follows: the rate is a divisor and must be above zero, and a value
// below 1e12 in size can be cast to int64_t without overflow.
bool valid_rational_time(const json::Value& v) {
    auto value = number(v.find("value"));
    auto rate = number(v.find("rate"));
    return value && rate && std::isfinite(*value) && std::fabs(*value) < 1e12 && std::isfinite(*rate) && *rate > 0;
}

// Casting a double outside the range of int64_t is undefined, so both ends are tested first. The
// bound is 2^63, which a double holds exactly while INT64_MAX would round up to it; hence the test
// is >= and not >.
int64_t round_clamped(double v) {
    double r = std::round(v);
    if (r >= 9.2233720368547758e18)
        return INT64_MAX;
    if (r <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<int64_t>(r);
}

// Walks the tree with its own stack instead of recursion, so that measuring a deep file cannot
// itself exhaust the call stack. The root is at depth 0 and both arrays and objects add a level,
// so a child inside a "children" array lies two levels below its parent.
std::expected<void, MediaError> check_depth(const json::Value& root, uint64_t max_depth) {
    std::vector<std::pair<const json::Value*, uint64_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (depth > max_depth)
            return std::unexpected(MediaError::limit("the file nests too deeply"));
        if (const json::Array* a = value->if_array()) {
            for (const json::Value& e : *a)
                pending.emplace_back(&e, depth + 1);
        } else if (const json::Object* o = value->if_object()) {
            for (const auto& m : *o)
                pending.emplace_back(&m.value, depth + 1);
        }
    }
    return {};
}

// Looks in the keyed map first, under "DEFAULT_MEDIA" when no active key is given as text. If the
// map lacks that key, the single "media_reference" is used. The result may be null or not an
// object, so callers test for both before reading from it.
const json::Value* active_media_reference(const json::Value& clip) {
    if (const json::Value* refs = clip.find("media_references"); refs && refs->is_object()) {
        const json::Value* key = clip.find("active_media_reference_key");
        auto k = key ? key->if_string() : std::nullopt;
        if (const json::Value* ref = refs->find(k.value_or("DEFAULT_MEDIA")))
            return ref;
    }
    return clip.find("media_reference");
}

// The text with every NaN, Inf and Infinity (signed or not) outside strings made null; empty when it has none.
std::string without_non_finite(std::string_view text) {
    // Stays empty until the first replacement, which adds at least "null"; the caller can
    // therefore take an empty result to mean that the input can be used as it is, without a copy.
    std::string out;
    bool in_string = false;
    size_t copied = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Steps over the escaped character, so that \" inside a string does not end it. Losing
            // track here would let words inside later strings be replaced.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            continue;
        }
        size_t length = 0;
        // Longer words come before their own beginnings: were "Inf" tried before "Infinity", the
        // text would become "nullinity" and no longer parse.
        for (std::string_view word : {"-Infinity", "Infinity", "-Inf", "Inf", "-NaN", "NaN"}) {
            if (text.substr(i, word.size()) == word) {
                length = word.size();
                break;
            }
        }
        if (length == 0)
            continue;
        if (out.empty())
            out.reserve(text.size() + 16);
        // Copies the untouched stretch since the last replacement. For [1, NaN] that is "[1, ",
        // then "null" is added, and the final append after the loop brings the "]".
        out.append(text.substr(copied, i - copied));
        out += "null";
        // One less than the word's length, because the loop's own ++i takes the last step.
        i += length - 1;
        copied = i + 1;
    }
    if (!out.empty())
        out.append(text.substr(copied));
    return out;
}

const json::Array* children_of(const json::Value& v) {
    const json::Value* c = v.find("children");
    return c ? c->if_array() : nullptr;
}

// Carries the state of one import through the walk. It refers to the builder and the limits
// without owning them, so both must outlive it, and the caller takes the notes out at the end.
struct Reader {
    ImportBuilder& builder;
    const text::Limits& limits;
    std::vector<std::string> notes;
    uint64_t clips = 0;

    // Moves markers from an item's source time to sequence time. With the item at 10 s and its
    // source starting at 3 s, a marker at 4 s lands at 10 + (4 - 3) = 11 s. Markers without a
    // readable range are passed over before an id is taken for them.
    std::expected<void, MediaError> markers(const json::Value& item, Rational position, Rational source_start) {
        const json::Value* list = item.find("markers");
        const json::Array* array = list ? list->if_array() : nullptr;
        if (!array)
            return {};
        for (const json::Value& m : *array) {
            const json::Value* marked = m.find("marked_range");
            auto range = marked ? read_otio_time_range(*marked) : std::nullopt;
            if (!range)
                continue;
            document::Marker marker;
            marker.id = builder.fresh_id();
            marker.time = Rational::add_approx(position, Rational::sub_approx(range->start, source_start));
            marker.duration = range->duration;
            const json::Value* name = m.find("name");
            marker.name = common::truncate_chars(name ? name->if_string().value_or("") : "", 500);
            const json::Value* comment = m.find("comment");
            marker.note = common::truncate_chars(comment ? comment->if_string().value_or("") : "", 2000);
            builder.push_marker(std::move(marker));
            // Measures the markers of the whole sequence, not of this item, so the limit holds
            // however the markers are spread over the file.
            if (builder.sequence().markers->size() > limits.max_entries)
                return std::unexpected(MediaError::limit("too many markers"));
        }
        return {};
    }

    // Where a container's items land: local time + shift is sequence time, and only what lies
    // within [from, to) of sequence time is seen. Items of a disabled container play nothing.
    struct Window {
        Rational shift;
        Rational from;
        // Empty means no end, as for a top-level track without a range of its own.
        std::optional<Rational> to;
        bool enabled = true;
    };

    // The length an item takes in its container.
    std::optional<Rational> length_of(const json::Value& item, uint64_t depth = 0) const {
        const json::Value* range_value = item.find("source_range");
        if (auto range = range_value ? read_otio_time_range(*range_value) : std::nullopt)
            return range->duration;
        if (schema_is(item, "Clip.")) {
            const json::Value* reference = active_media_reference(item);
            if (reference && reference->is_object()) {
                if (const json::Value* available = reference->find("available_range")) {
                    if (auto a = read_otio_time_range(*available))
                        return a->duration;
                }
            }
            return std::nullopt;
        }
        if (schema_is(item, "Track.") && depth < limits.max_depth) {
            Rational total;
            if (const json::Array* items = children_of(item)) {
                for (const json::Value& c : *items) {
                    if (schema_is(c, "Transition."))
                        continue;
                    if (auto l = length_of(c, depth + 1))
                        total = Rational::add_approx(total, *l);
                }
            }
            return total;
        }
        return std::nullopt;
    }

    // Only an explicit false disables an item; a missing or non-boolean value leaves it enabled.
    static bool enabled(const json::Value& item) {
        const json::Value* e = item.find("enabled");
        return !(e && e->is_bool() && !e->as_bool());
    }

    // The window of a track whose own range shows part of its items, placed at sequence time `at`
    // inside the outer window.
    Window inner_window(const json::Value& t, Rational at, const Window& outer) const {
        const json::Value* range_value = t.find("source_range");
        auto range = range_value ? read_otio_time_range(*range_value) : std::nullopt;
        Window w;
        w.enabled = outer.enabled && enabled(t);
        const Rational local_start = range ? range->start : Rational{};
        w.shift = Rational::sub_approx(at, local_start);
        w.from = document::time::max_time(outer.from, at);
        w.to = outer.to;
        if (range) {
            const Rational end = Rational::add_approx(at, range->duration);
            w.to = w.to ? document::time::min_time(*w.to, end) : end;
        }
        return w;
    }

    // Reads one top-level track, which begins at sequence time zero. The builder is asked for the
    // track before its items are read, so one without children is requested as well.
    std::expected<void, MediaError> track(const json::Value& t, TrackKind kind, size_t index) {
        if (auto ok = builder.ensure_track(kind, index); !ok)
            return ok;
        const Window window = inner_window(t, Rational{}, Window{});
        // The shift already takes off the start of the track's range, so the source start is
        // passed as zero; passing it here too would subtract it twice.
        if (auto ok = markers(t, window.shift, Rational{}); !ok)
            return ok;
        return items(t, kind, index, window, 0);
    }

    // Walks a container's children, calling itself for tracks inside tracks. `position` grows by
    // each item's full length even if the window cuts the item, since the window limits what is
    // seen and must not move what follows.
    std::expected<void, MediaError> items(const json::Value& t, TrackKind kind, size_t index, const Window& window,
                                          uint64_t depth) {
        const json::Array* children = children_of(t);
        if (!children)
            return {};
        Rational position;  // local time of the container
        for (const json::Value& item : *children) {
            const Rational at = Rational::add_approx(position, window.shift);
            if (schema_is(item, "Transition.")) {
                // A missing or unreadable offset counts as zero, which leaves a transition on one
                // side of the cut only.
                auto offset = [&](std::string_view key) {
                    const json::Value* v = item.find(key);
                    return v ? read_otio_rational_time(*v).value_or(Rational{}) : Rational{};
                };
                const Rational in = offset("in_offset");
                const Rational out = offset("out_offset");
                const json::Value* type = item.find("transition_type");
                auto type_text = type ? type->if_string() : std::nullopt;
                TransitionKind transition_kind = TransitionKind::other("");
                // A dissolve becomes a cross dissolve on video and a cross fade on audio. A wipe
                // is known only on video; on audio it keeps its name as another kind, as do
                // unknown types, and a transition without a type gets an empty name.
                if (type_text == std::optional<std::string_view>("SMPTE_Dissolve"))
                    transition_kind = TransitionKind::of(kind == TrackKind::video ? TransitionKind::Code::cross_dissolve
                                                                                  : TransitionKind::Code::cross_fade);
                else if (type_text == std::optional<std::string_view>("SMPTE_Wipe") && kind == TrackKind::video)
                    transition_kind = TransitionKind::of(TransitionKind::Code::wipe);
                else if (type_text)
                    transition_kind = TransitionKind::other(common::truncate_chars(*type_text, 100));
                document::Transition transition;
                transition.id = builder.fresh_id();
                transition.kind = std::move(transition_kind);
                transition.at = at;
                transition.duration = Rational::add_approx(in, out);
                // Equal offsets are tested first, so two zeros count as centred. With an in offset
                // of 0 and an out offset of 0.5 s the transition starts at the cut and lasts 0.5
                // s; two unequal, non-zero offsets are also stored as centred.
                transition.alignment = in == out        ? TransitionAlignment::center
                                       : in.is_zero()   ? TransitionAlignment::start_at_cut
                                       : out.is_zero()  ? TransitionAlignment::end_at_cut
                                                        : TransitionAlignment::center;
                if (auto ok = builder.push_transition(kind, index, std::move(transition)); !ok)
                    return ok;
                // A transition lies over its neighbours and takes no room of its own, so
                // `position` stays at the cut.
                continue;
            }
            const bool is_clip = schema_is(item, "Clip.");
            const json::Value* range_value = item.find("source_range");
            auto range = range_value ? read_otio_time_range(*range_value) : std::nullopt;
            const json::Value* reference = is_clip ? active_media_reference(item) : nullptr;
            if (!range) {
                // A clip may leave its range out and play all its media; a track, all its items.
                if (auto length = length_of(item); length && (is_clip || schema_is(item, "Track.")))
                    range = OtioTimeRange{Rational{}, *length, 0};
                // A range made up from the media's length starts at zero, but media often starts
                // at a timecode such as 3600 s. Taking that start keeps the later subtraction of
                // the media start at 0 instead of -3600 s.
                if (range && is_clip && reference && reference->is_object()) {
                    if (const json::Value* available = reference->find("available_range")) {
                        if (auto a = read_otio_time_range(*available))
                            range->start = a->start;
                    }
                }
            }
            if (!range) {
                notes.emplace_back("An item without a length was left out.");
                continue;
            }
            // Empty and negative lengths are skipped without a note; adding a negative one would
            // move `position` backwards.
            if (!(Rational{} < range->duration))
                continue;
            if (is_clip) {
                const json::Value* name_value = item.find("name");
                const std::string name = common::truncate_chars(name_value ? name_value->if_string().value_or("") : "", 200);
                const json::Value* url = reference && reference->is_object() ? reference->find("target_url") : nullptr;
                auto url_text = url ? url->if_string() : std::nullopt;
                // A text URL can only come from a reference that is an object, which is why the
                // reference can be dereferenced in the branch below. A clip without one still
                // moves `position` on and keeps its markers, so the rest of the track stays in
                // time.
                if (!url_text) {
                    notes.push_back(fmt::format("{} has no media file; it became a gap.", name));
                } else if (auto ok = clip(item, *reference, *url_text, name, *range, at, kind, index, window); !ok) {
                    return ok;
                }
            } else if (schema_is(item, "Track.")) {
                if (depth + 1 > limits.max_depth)
                    return std::unexpected(MediaError::limit("the file nests too deeply"));
                // A track inside a track plays its items in place, cut to its own range; what it
                // does to them as a whole is lost.
                nested_track_effects(item);
                // If the nested track has a range, its end is already in the window. If not, the
                // length added up from its items is applied here as the end.
                Window inner = inner_window(item, at, window);
                const Rational end = Rational::add_approx(at, range->duration);
                inner.to = inner.to ? document::time::min_time(*inner.to, end) : end;
                if (auto ok = items(item, kind, index, inner, depth + 1); !ok)
                    return ok;
                if (auto ok = markers(item, inner.shift, Rational{}); !ok)
                    return ok;
                position = Rational::add_approx(position, range->duration);
                continue;
            } else if (schema_is(item, "Stack.")) {
                notes.emplace_back("A nested stack was left out.");
            }
            if (auto ok = markers(item, at, range->start); !ok)
                return ok;
            position = Rational::add_approx(position, range->duration);
        }
        return {};
    }

    // Names a nested track's effects (a freeze frame, a speed change), which no item of it carries.
    void nested_track_effects(const json::Value& t) {
        const json::Value* effects = t.find("effects");
        if (!effects || !effects->is_array() || effects->as_array().empty())
            return;
        std::vector<std::string> names;
        for (const json::Value& effect : effects->as_array()) {
            const json::Value* name = effect.find("effect_name");
            std::string text(name ? name->if_string().value_or("") : "");
            if (text.empty()) {
                const json::Value* own = effect.find("name");
                text = own ? std::string(own->if_string().value_or("")) : std::string();
            }
            if (!text.empty() && std::find(names.begin(), names.end(), text) == names.end())
                names.push_back(common::truncate_chars(text, 100));
        }
        std::string listed;
        // Joins the names as in a sentence: one stands alone, two give "A and B", three give "A, B
        // and C".
        for (size_t i = 0; i < names.size(); ++i)
            listed += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        const json::Value* name_value = t.find("name");
        const std::string name = common::truncate_chars(name_value ? name_value->if_string().value_or("") : "", 200);
        const std::string track = name.empty() ? "A nested track" : fmt::format("The nested track {}", name);
        notes.push_back(listed.empty() ? fmt::format("{} was opened in place; its effects were left out.", track)
                                       : fmt::format("{} was opened in place; its effects ({}) were left out.", track, listed));
    }

    // Places the part of a clip that its window shows. `at` and the window are in sequence time,
    // while `range` is in the media's own time, which may start at a timecode.
    std::expected<void, MediaError> clip(const json::Value& item, const json::Value& reference, std::string_view url,
                                         const std::string& name, const OtioTimeRange& range, Rational at, TrackKind kind,
                                         size_t index, const Window& window) {
        const std::filesystem::path path = timeline::path_from_file_url(url);
        // The media takes its reference's own name; the clip's names only the clip.
        const json::Value* reference_name = reference.find("name");
        std::string media_name =
            common::truncate_chars(reference_name ? reference_name->if_string().value_or("") : "", 200);
        if (media_name.empty())
            media_name = name.empty() ? timeline::file_stem_text(path) : name;
        const uint64_t media_id =
            builder.media_for_path(path, media_name,
                                   kind == TrackKind::audio ? document::MediaKind::audio : document::MediaKind::video);
        Rational media_start;
        if (const json::Value* available = reference.find("available_range")) {
            if (auto a = read_otio_time_range(*available))
                media_start = a->start;
        }
        // Cuts the clip to the window at both ends. What is taken off the front must also be added
        // to the source start below, or the clip would show the wrong part of its media.
        Rational begin = document::time::max_time(at, window.from);
        Rational end = Rational::add_approx(at, range.duration);
        if (window.to)
            end = document::time::min_time(end, *window.to);
        // A clip wholly outside the window is no error: it is left out and does not count towards
        // the clip limit, and the caller still moves on by its full length.
        if (!(begin < end))
            return {};
        Clip clip = Clip::make(builder.fresh_id(), ClipSource::media(media_id), begin, Rational::sub_approx(end, begin));
        clip.name = name;
        // With media starting at 3600 s, a range starting at 3605 s and 2 s cut off the front, the
        // clip starts (3605 - 3600) + 2 = 7 s into the file. A range that begins before the media
        // would give a negative start and is held at zero.
        clip.source_in = document::time::max_time(
            Rational{}, Rational::add_approx(Rational::sub_approx(range.start, media_start), Rational::sub_approx(begin, at)));
        clip.enabled = window.enabled && enabled(item);
        const json::Value* effects = item.find("effects");
        if (effects && effects->is_array() && !effects->as_array().empty())
            notes.emplace_back("Clip effects were left out.");
        // The count spans all tracks, nested ones included. Exactly max_clips clips are accepted;
        // the next one ends the import before it is placed.
        if (++clips > limits.max_clips)
            return std::unexpected(MediaError::limit("too many clips"));
        if (auto placed = builder.place_clip(kind, index, std::move(clip)); !placed)
            return std::unexpected(placed.error());
        return {};
    }
};

}  // namespace

// Finds an exact fraction for a rate given as a floating-point number, or nothing when the rate is
// no usable frame rate, as with an audio sample rate of 48000.
std::optional<FrameRate> match_otio_rate(double rate) {
    for (const FrameRate& r : kOtioRates) {
        const double v = r.fps();
        // The tolerance is 0.05 percent of the rate. 24 and 24000/1001 differ by about 0.1
        // percent, so 23.976 and 23.98 find the latter and 24 does not.
        if (std::fabs(v - rate) / v < 0.0005)
            return r;
    }
    // Other rates are kept to a thousandth: 12.5 gives 12500/1000, reduced by 500 to 25/2. The
    // test is written as a negation so that NaN, for which each comparison is false, is turned
    // away as well.
    double scaled = std::round(rate * 1000);
    if (!(scaled >= 1))
        return std::nullopt;
    // Clamped before the cast, because a double too large for uint32_t has no defined conversion.
    // Such a rate then fails the 1000 fps bound.
    const uint32_t v = scaled >= 4'294'967'295.0 ? 4'294'967'295u : static_cast<uint32_t>(scaled);
    const uint32_t g = std::gcd(v, 1000u);
    FrameRate candidate{v / g, 1000 / g};
    const double fps = candidate.fps();
    if (fps >= 0.01 && fps <= 1000)
        return candidate;
    return std::nullopt;
}

// Gives seconds as a fraction. A whole number of frames at a known rate is converted exactly;
// fractional frames, and rates that match no frame rate, are rounded to a microsecond, so 10.5 at
// 24 becomes 437500/1000000.
std::optional<Rational> read_otio_rational_time(const json::Value& v) {
    if (!valid_rational_time(v))
        return std::nullopt;
    const double value = *number(v.find("value"));
    const double rate = *number(v.find("rate"));
    if (auto matched = match_otio_rate(rate)) {
        const double k = std::round(value);
        // Allows for the small error of a frame number that was computed in floating point. 48
        // frames at 23.976 give 48 * 1001 / 24000 = 2.002 s.
        if (std::fabs(value - k) <= 0.000001) {
            return timeline::rational_from_wide(static_cast<__int128>(static_cast<int64_t>(k)) * matched->denominator,
                                                matched->numerator);
        }
    }
    const double seconds = value / rate;
    // A very small rate can push the quotient past the range of a double. A positive one becomes
    // the largest time and a negative one zero.
    if (!std::isfinite(seconds))
        return seconds > 0 ? Rational::max() : Rational{};
    return Rational::make(round_clamped(seconds * 1'000'000), 1'000'000);
}

// Both parts must be readable, or there is no range at all. The rate reported is that of the
// duration, and it can be read without a check because the duration was just accepted with it.
std::optional<OtioTimeRange> read_otio_time_range(const json::Value& v) {
    const json::Value* start = v.find("start_time");
    const json::Value* duration = v.find("duration");
    if (!start || !duration)
        return std::nullopt;
    auto s = read_otio_rational_time(*start);
    auto d = read_otio_rational_time(*duration);
    if (!s || !d)
        return std::nullopt;
    return OtioTimeRange{*s, *d, *number(duration->find("rate"))};
}

std::expected<timeline::TimelineImport, MediaError> read_otio(document::Project& project, std::string_view text,
                                                              uint32_t width, uint32_t height, const text::Limits& limits,
                                                              const std::filesystem::path& folder) {
    if (auto ok = text::check_text_size(limits, text.size()); !ok)
        return std::unexpected(ok.error());
    // OpenTimelineIO's own writer puts NaN and Infinity into metadata, which JSON does not allow;
    // they are read as null, since nothing here reads metadata.
    const std::string finite = without_non_finite(text);
    // The parser gets a view into `finite`, so that string is a named local and not a temporary.
    auto parsed = json::parse(finite.empty() ? text : std::string_view(finite));
    if (!parsed)
        return std::unexpected(MediaError::parse(json::to_string(parsed.error())));
    // Comes before the search for a timeline and before the recursive walk over tracks, so both
    // work on a tree of limited depth.
    if (auto ok = check_depth(*parsed, limits.max_depth); !ok)
        return std::unexpected(ok.error());
    const json::Value* timeline_value = nullptr;
    if (schema_is(*parsed, "Timeline.")) {
        timeline_value = &*parsed;
    } else if (schema_is(*parsed, "SerializableCollection.")) {
        if (const json::Array* children = children_of(*parsed)) {
            // The first timeline of a collection is imported and any later ones are ignored.
            for (const json::Value& c : *children) {
                if (c.is_object() && schema_is(c, "Timeline.")) {
                    timeline_value = &c;
                    break;
                }
            }
        }
        if (!timeline_value)
            return std::unexpected(MediaError::parse("the collection holds no timeline"));
    } else {
        return std::unexpected(MediaError::parse("not an OpenTimelineIO timeline"));
    }
    const json::Value* tracks_value = timeline_value->find("tracks");
    const json::Array* tracks = tracks_value ? children_of(*tracks_value) : nullptr;
    if (!tracks)
        return std::unexpected(MediaError::parse("the timeline has no tracks"));

    // The sequence takes its rate from the first direct child of a track whose range has a usable
    // frame rate, going through the tracks in file order. A range counted in audio samples gives
    // none and the search goes on; if nothing fits, 24 fps is used.
    std::optional<FrameRate> rate;
    for (const json::Value& t : *tracks) {
        const json::Array* items = children_of(t);
        for (size_t i = 0; items && i < items->size() && !rate; ++i) {
            const json::Value* range = (*items)[i].find("source_range");
            if (auto r = range ? read_otio_time_range(*range) : std::nullopt)
                rate = match_otio_rate(r->rate);
        }
        if (rate)
            break;
    }
    const FrameRate sequence_rate = rate.value_or(FrameRate{24, 1});
    // Checked before the first change to the project, which is the id taken below, so a refused
    // frame size leaves the project as it was.
    if (auto ok = limits.media.check_frame_size(width, height); !ok)
        return std::unexpected(ok.error());
    const json::Value* name = timeline_value->find("name");
    auto name_text = name ? name->if_string() : std::nullopt;
    document::Sequence sequence = document::Sequence::make(
        ++project.next_id, common::truncate_chars(name_text.value_or("Imported timeline"), 200),
        document::VideoFormat{width, height, sequence_rate, false, {1, 1}});
    if (const json::Value* start = timeline_value->find("global_start_time")) {
        // The start is stored as a frame number, which is why the sequence's rate has to be
        // settled first.
        if (auto t = read_otio_rational_time(*start))
            sequence.start_frame = document::time::time_to_frame(sequence_rate, *t, true);
    }
    ImportBuilder builder(project, std::move(sequence), folder);
    Reader reader{builder, limits, {}, 0};
    // The stack's markers are the timeline's own.
    Rational stack_start;
    if (const json::Value* range = tracks_value->find("source_range")) {
        if (auto r = read_otio_time_range(*range))
            stack_start = r->start;
    }
    if (auto ok = reader.markers(*tracks_value, Rational{}, stack_start); !ok)
        return std::unexpected(ok.error());
    // Video and audio tracks are numbered apart: video, audio, video become video 0, audio 0 and
    // video 1. An entry that is not a track gets a note and uses up no number.
    size_t video = 0;
    size_t audio = 0;
    for (const json::Value& t : *tracks) {
        if (!t.is_object() || !schema_is(t, "Track.")) {
            reader.notes.emplace_back("A nested stack was left out.");
            continue;
        }
        const json::Value* kind = t.find("kind");
        // Only the exact kind "Audio" makes an audio track; a missing or different kind is read as
        // video.
        const bool is_audio = kind && kind->if_string() == std::optional<std::string_view>("Audio");
        auto done = is_audio ? reader.track(t, TrackKind::audio, audio++) : reader.track(t, TrackKind::video, video++);
        if (!done)
            return std::unexpected(done.error());
    }
    return timeline::TimelineImport{std::move(reader.notes), builder.finish()};
}

}  // namespace tavel_app::interchange::otio
