#include "tavel_app/interchange/fcpxml/fcpxml_reader.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "common/truncate.h"
#include "tavel_app/interchange/text/white_space.h"
#include "tavel_app/interchange/timeline/import_builder.h"
#include "tavel_app/interchange/timeline/numbers.h"
#include "tavel_app/interchange/timeline/xml_text.h"
#include "tavel_app/interchange/timeline/xml_tree.h"

namespace tavel_app::interchange::fcpxml {
namespace {

using document::Clip;
using document::ClipSource;
using document::time::FrameRate;
using document::time::Rational;
using document::TrackKind;
using document::TransitionKind;
using common::media_error::MediaError;
using timeline::ImportBuilder;
using timeline::local_name;
using timeline::xml_attr;
using timeline::xml_child;

using Done = std::expected<void, MediaError>;

struct AssetEntry {
    std::filesystem::path path;
    std::string name;
    Rational start;
    Rational duration;
    bool has_video = false;
    bool has_audio = false;
    std::optional<std::string> format;
    uint32_t audio_channels = 0;
};

struct FormatEntry {
    std::optional<FrameRate> rate;
    // A frameDuration was written but gives no usable rate.
    bool rate_unreadable = false;
    uint32_t width = 0;
    uint32_t height = 0;
};

enum class Components : unsigned char { Video, Audio, Both };

// A sequence built for compound or multicam clips, and whether it holds pictures and sound.
struct Nested {
    uint64_t id = 0;
    bool video = false;
    bool audio = false;
};

// The audio roles a synchronised clip turns off, for its storyline and for its connected clips. A
// main role ("dialogue") covers its subroles ("dialogue.MixL").
struct RolesOff {
    std::vector<std::string> storyline;
    std::vector<std::string> connected;
};

struct State {
    ImportBuilder& builder;
    const text::Limits& limits;
    std::unordered_map<std::string, AssetEntry> assets{};
    std::unordered_map<std::string, FormatEntry> formats{};
    std::vector<std::string> notes{};
    uint64_t clips = 0;
    // The sequence's timecode start, which a transition's own times count from.
    Rational tc_start{};
    // Frames a second of the sequence.
    Rational rate = Rational::integer(25);
    // The sequence time ranges of the synchronised clips being read, innermost last: what lies
    // outside such a clip's range is not seen in its storyline.
    std::vector<std::pair<Rational, Rational>> windows{};
    // The media resources by id: a compound clip's own sequence.
    std::unordered_map<std::string, pugi::xml_node> media{};
    // The effects by id: a clip that refers to one is a generator.
    std::unordered_map<std::string, std::string> effects{};
    // The compound and multicam clips whose sequences are being built, outermost first, so that
    // one holding itself ends.
    std::vector<std::string> expanding{};
    // Elements read for nested sequences: five for each clip an import may make, so that a file
    // of many multicam uses, each choosing other angles, cannot multiply the work without end.
    uint64_t reread = 0;
    // The nested sequences built so far, by what they hold: a compound's media resource, or a
    // multicam's with the angles a use plays.
    std::unordered_map<std::string, Nested> nested{};
    // The sequence being built: empty for the imported one, else the key of its nested sequence.
    std::string scope{};
    // Inside a multicam clip: the part of its angle's media that the clip takes.
    std::optional<Components> only{};
    // Inside a disabled container: what it holds is off too.
    bool disabled = false;
    // Inside synchronised clips: the sum of their levels (dB) and the product of their opacities.
    double level_db = 0.0;
    double blend = 1.0;
    // Inside a synchronised clip that turns audio roles off: those roles, and whether the items
    // read now are connected ones rather than its storyline's.
    const RolesOff* roles_off = nullptr;
    bool connected_part = false;
    // Markers of a clip outside the part of it that plays, which the other editor hides.
    uint64_t hidden_markers = 0;
    // Video tracks kept beneath the storyline of each sequence for pictures on lanes below it, and
    // the lowest such lane met, by scope.
    std::unordered_map<std::string, int64_t> below{};
    std::unordered_map<std::string, int64_t> lowest_lane{};
};

// The video track of a lane: lanes below the storyline lie beneath it, the lowest on the first track.
size_t video_index(State& state, int64_t lane) {
    int64_t& lowest = state.lowest_lane[state.scope];
    lowest = std::min(lowest, lane);
    auto below = state.below.find(state.scope);
    return static_cast<size_t>(std::max<int64_t>(lane + (below == state.below.end() ? 0 : below->second), 0));
}

// a × b / c, reduced, halving both parts when they do not fit.
Rational scaled(Rational a, Rational b, Rational c) {
    const Rational q = timeline::rational_from_wide(static_cast<__int128>(b.numerator) * c.denominator,
                                                    static_cast<__int128>(b.denominator) * c.numerator);
    return timeline::rational_from_wide(static_cast<__int128>(a.numerator) * q.numerator,
                                        static_cast<__int128>(a.denominator) * q.denominator);
}

// A clip's place (T, its local start S, D) cut to the innermost container's range; false when
// nothing of it is seen. Local time runs at `pace` against the sequence's (a conformed clip's).
bool fit_window(const State& state, Rational& t, Rational& s, Rational& d, Rational pace = Rational::integer(1)) {
    if (state.windows.empty())
        return true;
    const auto& [from, to] = state.windows.back();
    const Rational begin = document::time::max_time(t, from);
    const Rational end = document::time::min_time(Rational::add_approx(t, d), to);
    if (!(begin < end))
        return false;
    s = Rational::add_approx(s, scaled(Rational::sub_approx(begin, t), pace, Rational::integer(1)));
    t = begin;
    d = Rational::sub_approx(end, begin);
    return true;
}

void push_window(State& state, Rational t, Rational d) {
    Rational from = t;
    Rational to = Rational::add_approx(t, d);
    if (!state.windows.empty()) {
        from = document::time::max_time(from, state.windows.back().first);
        to = document::time::min_time(to, state.windows.back().second);
    }
    state.windows.emplace_back(from, document::time::max_time(from, to));
}

std::expected<std::optional<Rational>, MediaError> time_attr(pugi::xml_node e, std::string_view name) {
    auto value = xml_attr(e, name);
    if (!value)
        return std::optional<Rational>();
    auto t = document::time::parse_rational_seconds(*value);
    if (!t)
        return std::unexpected(t.error());
    return std::optional<Rational>(*t);
}

// A time attribute with a default when absent; an unreadable one ends the import.
std::expected<Rational, MediaError> time_or(pugi::xml_node e, std::string_view name, Rational fallback) {
    auto t = time_attr(e, name);
    if (!t)
        return std::unexpected(t.error());
    return t->value_or(fallback);
}

uint32_t unsigned_attr(pugi::xml_node e, std::string_view name) {
    auto value = xml_attr(e, name);
    return value ? timeline::read_unsigned32(*value).value_or(0) : 0;
}

std::optional<int64_t> lane_attr(pugi::xml_node e) {
    auto value = xml_attr(e, "lane");
    if (!value)
        return std::nullopt;
    auto lane = timeline::read_signed64(*value);
    if (!lane || *lane < INT32_MIN || *lane > INT32_MAX)
        return std::nullopt;
    return lane;
}

bool named(pugi::xml_node e, std::string_view name) { return timeline::is_element(e) && local_name(e) == name; }

// t = T + (offset - S)
Rational shifted(Rational t, Rational offset, Rational start) {
    return Rational::add_approx(t, Rational::sub_approx(offset, start));
}

Rational half_of(Rational d) {
    if (d.denominator <= INT64_MAX / 2)
        return Rational::make(d.numerator, d.denominator * 2);
    return Rational::make(d.numerator / 2, d.denominator);
}


std::vector<std::pair<Rational, Rational>> time_points(pugi::xml_node map) {
    std::vector<std::pair<Rational, Rational>> points;
    for (pugi::xml_node c = map.first_child(); c; c = c.next_sibling()) {
        if (!named(c, "timept"))
            continue;
        auto time = xml_attr(c, "time");
        auto value = xml_attr(c, "value");
        if (!time || !value)
            continue;
        auto t = document::time::parse_rational_seconds(*time);
        auto v = document::time::parse_rational_seconds(*value);
        if (t && v)
            points.emplace_back(*t, *v);
    }
    return points;
}

std::optional<double> amount(pugi::xml_node e, std::string_view child, bool decibels) {
    pugi::xml_node adjust = xml_child(e, child);
    if (!adjust)
        return std::nullopt;
    auto text = xml_attr(adjust, "amount");
    if (!text)
        return std::nullopt;
    std::string_view t = *text;
    while (decibels && t.ends_with("dB"))
        t.remove_suffix(2);
    return timeline::read_finite_double(t);
}

Done count_clip(State& state) {
    if (++state.clips > state.limits.max_clips)
        return std::unexpected(MediaError::limit("too many clips"));
    return {};
}

struct ClipValues {
    bool enabled = true;
    std::optional<double> level;
    std::optional<double> blend;
    std::optional<double> speed;
    // The media time at the clip's local start when a time map decides it.
    std::optional<Rational> mapped_start;
    // Media of another rate conformed to the sequence's: local time runs at this pace in media time.
    std::optional<Rational> conform;
};

// The media time a time map gives at a local time: linear between its points, held before the
// first and after the last.
std::optional<Rational> map_time(const std::vector<std::pair<Rational, Rational>>& points, Rational at) {
    if (points.empty())
        return std::nullopt;
    if (!(points.front().first < at))
        return points.front().second;
    for (size_t i = 1; i < points.size(); ++i) {
        const auto& [a, x] = points[i - 1];
        const auto& [b, y] = points[i];
        if (!(a < b) || b < at)
            continue;
        return Rational::add_approx(x, scaled(Rational::sub_approx(at, a), Rational::sub_approx(y, x), Rational::sub_approx(b, a)));
    }
    return points.back().second;
}

// A frame rate as FCPXML's conform element writes it: "25", "29.97", "23.98" (the NTSC rates
// by their rounded values), as frames per second.
std::optional<Rational> conform_rate(std::string_view text) {
    auto value = timeline::read_finite_double(text);
    if (!value || !(*value > 0.5 && *value <= 1000))
        return std::nullopt;
    const double whole = std::round(*value);
    if (std::fabs(*value - whole) < 1e-9)
        return Rational::integer(static_cast<int64_t>(whole));
    const double ntsc = std::round(*value * 1.001);
    if (std::fabs(ntsc * 1000 / 1001 - *value) < 0.006)
        return Rational::make(static_cast<int64_t>(ntsc) * 1000, 1001);
    return Rational::from_seconds(*value, 1000);
}

// The family of rates the other editor conforms among themselves (23.98, 24 and 25; 29.97 and 30;
// 59.94 and 60); none for any other rate.
std::optional<int> rate_family(double fps) {
    constexpr std::pair<double, int> kRates[] = {{24000.0 / 1001, 0}, {24, 0}, {25, 0}, {30000.0 / 1001, 1},
                                                 {30, 1},             {60000.0 / 1001, 2}, {60, 2}};
    for (const auto& [rate, family] : kRates) {
        if (std::fabs(fps - rate) < 0.01)
            return family;
    }
    return std::nullopt;
}

// How fast a conformed clip's media runs against the sequence: the sequence's rate over the
// media's (24/25 for 25 fps media in a 24 fps sequence). None when the clip keeps its media's
// pace: no conform, scaling turned off, or media of a far rate, whose frames are repeated or
// dropped instead.
std::optional<Rational> conform_pace(const State& state, pugi::xml_node e) {
    pugi::xml_node conform = xml_child(e, "conform-rate");
    if (!conform || xml_attr(conform, "scaleEnabled") == std::optional<std::string_view>("0"))
        return std::nullopt;
    auto source = conform_rate(xml_attr(conform, "srcFrameRate").value_or(""));
    if (!source)
        return std::nullopt;
    const Rational pace = scaled(state.rate, Rational::integer(1), *source);
    const auto family = rate_family(state.rate.to_seconds());
    if (pace == Rational::integer(1) || !family || family != rate_family(source->to_seconds()))
        return std::nullopt;
    return pace;
}

// A local time x of a clip whose local start S lies at sequence time T: T + (x - S) / pace, the
// clip's local time running at the pace of its media.
Rational local_to_sequence(Rational t, Rational x, Rational s, Rational pace) {
    return Rational::add_approx(t, scaled(Rational::sub_approx(x, s), Rational::integer(1), pace));
}

// The audio role of a story element: its own, or its sound's; the other editor's default,
// dialogue, when none is written.
std::string_view audio_role(pugi::xml_node e) {
    if (auto role = xml_attr(e, local_name(e) == "audio" ? "role" : "audioRole"))
        return *role;
    if (local_name(e) == "clip") {
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            if (named(c, "audio") && !xml_attr(c, "lane")) {
                if (auto role = xml_attr(c, "role"))
                    return *role;
            }
        }
    }
    return "dialogue";
}

// The audio roles of a story element's channels where it names them, else its one role.
std::vector<std::string_view> audio_roles(pugi::xml_node e) {
    std::vector<std::string_view> roles;
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (named(c, "audio-channel-source")) {
            if (auto role = xml_attr(c, "role"))
                roles.push_back(*role);
        }
    }
    if (roles.empty())
        roles.push_back(audio_role(e));
    return roles;
}

// Whether the enclosing synchronised clip turns this element's sound off: all of its roles must
// be off. A clip holds one sound, so one with some roles off and others on keeps playing, noted.
bool sound_turned_off(State& state, pugi::xml_node e, std::string_view shown) {
    if (!state.roles_off)
        return false;
    const auto& off_list = state.connected_part ? state.roles_off->connected : state.roles_off->storyline;
    auto is_off = [&](std::string_view role) {
        return std::ranges::any_of(off_list, [&](const std::string& off) {
            return role == off || (role.starts_with(off) && role.size() > off.size() && role[off.size()] == '.');
        });
    };
    const std::vector<std::string_view> roles = audio_roles(e);
    std::vector<std::string> off;
    for (std::string_view role : roles) {
        if (is_off(role) && std::ranges::find(off, role) == off.end())
            off.emplace_back(role);
    }
    if (off.empty())
        return false;
    if (std::ranges::all_of(roles, is_off))
        return true;
    for (const std::string& role : off) {
        state.notes.push_back(fmt::format(
            "{} plays its sound in the role {} too, which its synchronised clip turns off; a clip's sound plays whole.",
            shown, role));
    }
    return false;
}

// A clip's level and opacity: its own, within those of the synchronised clips that hold it.
void set_levels(const State& state, Clip& clip, std::optional<double> level, std::optional<double> blend) {
    clip.transform.make_writable().opacity = document::Param::constant(
        document::ParamValue::number(std::clamp(blend.value_or(1.0) * state.blend * 100.0, 0.0, 100.0)));
    clip.audio.make_writable().volume_db = document::Param::constant(
        document::ParamValue::number(std::clamp(level.value_or(0.0) + state.level_db, -144.0, 24.0)));
}

// The note for a picture moved, sized, turned or cropped, which this program does not read.
void note_transform(State& state, pugi::xml_node e) {
    if (xml_child(e, "adjust-transform") || xml_child(e, "adjust-crop"))
        state.notes.emplace_back("Position, size, rotation and crop changes were not carried over.");
}

Clip build_clip(State& state, uint64_t media_id, pugi::xml_node e, const AssetEntry& asset, Rational t, Rational s,
                Rational d, const ClipValues& values, std::optional<uint64_t> link) {
    Clip clip = Clip::make(state.builder.fresh_id(), ClipSource::media(media_id), t, d);
    auto name = xml_attr(e, "name");
    clip.name = name ? common::truncate_chars(*name, 200) : asset.name;
    // A conformed clip's start is a time of its media as it is, not scaled by the pace.
    const Rational media_start = values.mapped_start.value_or(s);
    clip.source_in = document::time::max_time(Rational{}, Rational::sub_approx(media_start, asset.start));
    std::optional<double> speed = values.speed;
    if (values.conform)
        speed = speed.value_or(1.0) * values.conform->to_seconds();
    if (speed) {
        clip.speed.ratio = std::clamp(std::fabs(*speed), 0.01, 1000.0);
        clip.speed.reverse = *speed < 0;
    }
    clip.speed.keep_pitch = true;
    set_levels(state, clip, values.level, values.blend);
    clip.enabled = values.enabled;
    clip.link = link;
    return clip;
}

Done read_clip(State& state, pugi::xml_node e, std::string_view ref, Rational t, Rational s, Rational d, int64_t lane,
               Components components) {
    if (!(Rational{} < d))
        return {};
    const std::optional<Rational> pace = conform_pace(state, e);
    const bool seen = fit_window(state, t, s, d, pace.value_or(Rational::integer(1)));
    auto found = state.assets.find(std::string(ref));
    if (found == state.assets.end()) {
        if (auto effect = state.effects.find(std::string(ref)); effect != state.effects.end()) {
            // A generator draws its own picture, which this program cannot make.
            state.notes.push_back(fmt::format("{} is a generator; it was left out.",
                                              xml_attr(e, "name").value_or(effect->second)));
            return {};
        }
        state.notes.push_back(fmt::format("A clip refers to media {} that the file does not describe.", ref));
        return {};
    }
    const AssetEntry& asset = found->second;
    const uint64_t media_id = state.builder.media_for_path(asset.path, asset.name,
                                                           asset.has_video ? document::MediaKind::video
                                                                           : document::MediaKind::audio);
    document::Project& project = state.builder.project();
    const size_t position = state.builder.media_position(media_id);
    if (position < project.media->size() && project.media->at(position)->duration.is_zero()) {
        document::MediaItem& item = project.media.make_writable()[position].make_writable();
        item.duration = asset.duration.is_negative() ? Rational{} : asset.duration;
        const FormatEntry* format = nullptr;
        if (asset.format) {
            if (auto f = state.formats.find(*asset.format); f != state.formats.end())
                format = &f->second;
        }
        if (!item.rate && format)
            item.rate = format->rate;
        if (format && format->width != 0)
            item.width = std::min(format->width, state.limits.media.max_side);
        if (format && format->height != 0)
            item.height = std::min(format->height, state.limits.media.max_side);
        item.audio_channels = std::min<uint32_t>(asset.audio_channels, 64);
    }
    if (state.only && *state.only != Components::Both) {
        if (components != Components::Both && components != *state.only)
            return {};
        components = *state.only;
    }
    const bool video = asset.has_video && components != Components::Audio;
    const bool audio = asset.has_audio && components != Components::Video;
    if ((!video && !audio) || !seen)
        return {};
    std::optional<uint64_t> link;
    if (video && audio)
        link = state.builder.fresh_id();
    ClipValues values;
    values.enabled = xml_attr(e, "enabled") != std::optional<std::string_view>("0") && !state.disabled;
    values.level = amount(e, "adjust-volume", true);
    values.blend = amount(e, "adjust-blend", false);
    if (pugi::xml_node map = xml_child(e, "timeMap")) {
        auto points = time_points(map);
        std::optional<double> speed;
        if (points.size() == 2 && points[0].first < points[1].first) {
            double dv = Rational::sub_approx(points[1].second, points[0].second).to_seconds();
            double dt = Rational::sub_approx(points[1].first, points[0].first).to_seconds();
            double q = dv / dt;
            if (std::isfinite(q) && q != 0)
                speed = q;
        }
        if (!speed)
            state.notes.emplace_back("A speed ramp was carried over as normal speed.");
        values.speed = speed;
        // The in-point is the earlier end of what the map shows, so a reversed clip's too.
        auto from = map_time(points, s);
        auto to = map_time(points, Rational::add_approx(s, d));
        if (from && to)
            values.mapped_start = document::time::min_time(*from, *to);
    }
    values.conform = pace;
    note_transform(state, e);
    if (video) {
        if (auto ok = count_clip(state); !ok)
            return ok;
        Clip clip = build_clip(state, media_id, e, asset, t, s, d, values, link);
        if (auto placed = state.builder.place_clip(TrackKind::video, video_index(state, lane), std::move(clip)); !placed)
            return std::unexpected(placed.error());
    }
    if (audio) {
        if (auto ok = count_clip(state); !ok)
            return ok;
        Clip clip = build_clip(state, media_id, e, asset, t, s, d, values, link);
        clip.audio.make_writable().mute = sound_turned_off(state, e, clip.name);
        const size_t index = lane < 0 ? static_cast<size_t>(-lane) : 0;
        if (auto placed = state.builder.place_clip(TrackKind::audio, index, std::move(clip)); !placed)
            return std::unexpected(placed.error());
    }
    return {};
}

std::string title_text(pugi::xml_node e) {
    std::string text;
    timeline::each_descendant(e, [&](pugi::xml_node node) {
        if (local_name(node) == "text-style" && named(node.parent(), "text")) {
            if (auto own = timeline::xml_own_text(node))
                text += *own;
        }
        return true;
    });
    return text;
}

Done read_element(State& state, pugi::xml_node e, Rational t, int64_t lane);

Done walk_spine(State& state, pugi::xml_node spine, Rational t, Rational parent_start, int64_t lane) {
    for (pugi::xml_node c = spine.first_child(); c; c = c.next_sibling()) {
        if (!timeline::is_element(c))
            continue;
        if (state.builder.nesting() > 0 && ++state.reread > state.limits.max_clips * 5)
            return std::unexpected(MediaError::limit("compound clips repeat too often"));
        auto offset = time_or(c, "offset", parent_start);
        if (!offset)
            return std::unexpected(offset.error());
        if (auto ok = read_element(state, c, shifted(t, *offset, parent_start), lane); !ok)
            return ok;
    }
    return {};
}

Done read_marker(State& state, pugi::xml_node e, Rational t, Rational d);

// The markers and lane items of E, whose local start S lies at sequence time T; local times run at
// `pace` against the sequence's inside a conformed clip.
Done read_connected(State& state, pugi::xml_node e, Rational t, Rational s, int64_t lane,
                    Rational pace = Rational::integer(1)) {
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (!timeline::is_element(c))
            continue;
        if (named(c, "marker") || named(c, "chapter-marker")) {
            auto start = time_or(c, "start", s);
            if (!start)
                return std::unexpected(start.error());
            auto length = time_or(c, "duration", Rational{});
            if (!length)
                return std::unexpected(length.error());
            const Rational at = local_to_sequence(t, *start, s, pace);
            // A marker is seen only within its clip's range, its end excluded; a transition's
            // markers keep their own rule.
            if (!named(e, "transition") && xml_attr(e, "duration")) {
                if (auto d = time_or(e, "duration", Rational{}); d && (at < t || !(at < Rational::add_approx(t, *d)))) {
                    ++state.hidden_markers;
                    continue;
                }
            }
            if (auto ok = read_marker(state, c, at, scaled(*length, Rational::integer(1), pace)); !ok)
                return ok;
            continue;
        }
        auto own = lane_attr(c);
        if (!own)
            continue;
        if (*own > 256 || *own < -256)
            return std::unexpected(MediaError::limit("a lane number is out of range"));
        auto offset = time_or(c, "offset", s);
        if (!offset)
            return std::unexpected(offset.error());
        const Rational at = local_to_sequence(t, *offset, s, pace);
        // Items on lanes are connected ones for the roles a synchronised clip turns off.
        const bool was_connected = std::exchange(state.connected_part, true);
        Done done;
        if (named(c, "spine")) {
            // A connected storyline's items count from the storyline's own start, 0 when absent.
            auto spine_start = time_or(c, "start", Rational{});
            if (!spine_start)
                return std::unexpected(spine_start.error());
            done = walk_spine(state, c, at, *spine_start, lane + *own);
        } else {
            done = read_element(state, c, at, lane + *own);
        }
        state.connected_part = was_connected;
        if (!done)
            return done;
    }
    return {};
}

Done read_transition(State& state, pugi::xml_node e, Rational t, Rational d, int64_t lane) {
    const TransitionKind kind = fcpxml_transition_kind(xml_attr(e, "name").value_or(""));
    const Rational at = Rational::add_approx(t, half_of(d));
    for (int which = 0; which < 2; ++which) {
        document::Transition transition;
        transition.id = state.builder.fresh_id();
        transition.kind = which == 0 ? kind : TransitionKind::of(TransitionKind::Code::cross_fade);
        transition.at = at;
        transition.duration = d;
        transition.alignment = document::TransitionAlignment::center;
        Done pushed = which == 0 ? state.builder.push_transition(TrackKind::video, video_index(state, lane), std::move(transition))
                                 : state.builder.push_transition(TrackKind::audio, 0, std::move(transition));
        if (!pushed)
            return pushed;
    }
    return {};
}

Done read_marker(State& state, pugi::xml_node e, Rational t, Rational d) {
    // A marker inside a compound clip is seen only within the part the compound shows.
    if (!state.windows.empty() && (t < state.windows.back().first || !(t < state.windows.back().second)))
        return {};
    document::Marker marker;
    marker.id = state.builder.fresh_id();
    marker.time = t;
    marker.duration = d;
    marker.name = common::truncate_chars(xml_attr(e, "value").value_or(""), 500);
    marker.note = common::truncate_chars(xml_attr(e, "note").value_or(""), 2000);
    state.builder.push_marker(std::move(marker));
    if (state.builder.sequence().markers->size() > state.limits.max_entries)
        return std::unexpected(MediaError::limit("too many markers"));
    return {};
}

Done read_title(State& state, pugi::xml_node e, Rational t, Rational d, int64_t lane) {
    if (state.only == Components::Audio)
        return {};
    Rational local;
    if (!fit_window(state, t, local, d))
        return {};
    json::Object fields;
    fields.insert("text", json::Value(common::truncate_chars(title_text(e), state.limits.max_text_length)));
    auto name = xml_attr(e, "name");
    if (name)
        fields.insert("name", json::Value(*name));
    if (!(Rational{} < d))
        return {};
    Clip clip = Clip::make(state.builder.fresh_id(), ClipSource::title(std::move(fields)), t, d);
    clip.name = common::truncate_chars(name.value_or("Title"), 200);
    clip.enabled = xml_attr(e, "enabled") != std::optional<std::string_view>("0") && !state.disabled;
    if (auto ok = count_clip(state); !ok)
        return ok;
    if (auto placed = state.builder.place_clip(TrackKind::video, video_index(state, lane), std::move(clip)); !placed)
        return std::unexpected(placed.error());
    return {};
}

bool is_story_element(pugi::xml_node e) {
    static constexpr std::string_view kNames[] = {"asset-clip", "clip",     "video",    "audio",     "title",
                                                  "gap",        "ref-clip", "sync-clip", "mc-clip", "audition",
                                                  "transition", "spine",    "caption"};
    return timeline::is_element(e) && std::ranges::find(kNames, local_name(e)) != std::end(kNames);
}

Done read_caption(State& state, pugi::xml_node e, Rational t, Rational d) {
    Rational local;
    if (!(Rational{} < d) || !fit_window(state, t, local, d))
        return {};
    const std::string shown(xml_attr(e, "name").value_or("caption"));
    if (xml_attr(e, "enabled") == std::optional<std::string_view>("0")) {
        state.notes.push_back(fmt::format("The caption {} is turned off; it was left out.", shown));
        return {};
    }
    document::Caption caption;
    caption.start = t;
    caption.end = Rational::add_approx(t, d);
    caption.text = common::truncate_chars(title_text(e), state.limits.max_text_length);
    if (state.builder.push_caption(std::move(caption)) > state.limits.max_entries)
        return std::unexpected(MediaError::limit("too many captions"));
    return {};
}

// An audition plays its first pick; the others are alternatives the person did not choose.
Done read_audition(State& state, pugi::xml_node e, Rational t, int64_t lane) {
    pugi::xml_node active;
    size_t others = 0;
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (!is_story_element(c))
            continue;
        if (!active)
            active = c;
        else
            ++others;
    }
    if (!active)
        return {};
    if (others > 0)
        state.notes.push_back(fmt::format("The audition {} holds {} other {}; only the chosen one was imported.",
                                          xml_attr(active, "name").value_or(local_name(active)), others,
                                          others == 1 ? "pick" : "picks"));
    return read_element(state, active, t, lane);
}

// A synchronised clip written without an inner spine: its children without a lane are its storyline.
Done walk_lane_less(State& state, pugi::xml_node e, Rational t, Rational s, int64_t lane) {
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
        if (!is_story_element(c) || xml_attr(c, "lane"))
            continue;
        if (state.builder.nesting() > 0 && ++state.reread > state.limits.max_clips * 5)
            return std::unexpected(MediaError::limit("compound clips repeat too often"));
        auto offset = time_or(c, "offset", s);
        if (!offset)
            return std::unexpected(offset.error());
        if (auto ok = read_element(state, c, shifted(t, *offset, s), lane); !ok)
            return ok;
    }
    return {};
}

uint32_t read_sample_rate(std::optional<std::string_view> text);

// A project holds at most this many sequences.
constexpr size_t kMaxSequences = 256;

// The nested sequence a compound or multicam clip shows, built the first time its key is met: its
// format, timecode start and sound rate from `holder` (the media's sequence or multicam element),
// its content from `body`, which reads it at sequence time 0 given its timecode start. Nothing
// when there is no room for another sequence.
template <typename Body>
std::expected<std::optional<Nested>, MediaError> nested_sequence(State& state, const std::string& key, std::string_view name,
                                                                 std::string_view shown, pugi::xml_node holder, Body body) {
    if (auto built = state.nested.find(key); built != state.nested.end())
        return std::optional<Nested>(built->second);
    // The finished sequences, those being built, the imported one and this one.
    if (state.builder.project().sequences->size() + state.builder.nesting() + 2 > kMaxSequences) {
        state.notes.push_back(fmt::format("{} could not be nested, as the project holds too many sequences; it was left out.", shown));
        return std::optional<Nested>();
    }
    auto tc_start = time_or(holder, "tcStart", Rational{});
    if (!tc_start)
        return std::unexpected(tc_start.error());
    document::VideoFormat format = state.builder.sequence().video;
    if (auto f = xml_attr(holder, "format")) {
        if (auto entry = state.formats.find(std::string(*f)); entry != state.formats.end()) {
            format.width = std::max<uint32_t>(entry->second.width, 16);
            format.height = std::max<uint32_t>(entry->second.height, 16);
            if (entry->second.rate)
                format.rate = *entry->second.rate;
            format.drop_frame = xml_attr(holder, "tcFormat") == std::optional<std::string_view>("DF") &&
                                format.rate.is_drop_frame_rate();
        }
    }
    if (auto ok = state.limits.media.check_frame_size(format.width, format.height); !ok)
        return std::unexpected(ok.error());
    const uint32_t sample_rate = xml_attr(holder, "audioRate") ? read_sample_rate(xml_attr(holder, "audioRate"))
                                                               : state.builder.sequence().audio.sample_rate;
    document::Sequence sequence =
        document::Sequence::make(state.builder.fresh_id(), common::truncate_chars(name, 200), format);
    sequence.start_frame = document::time::time_to_frame(format.rate, *tc_start, true);
    sequence.audio.sample_rate = sample_rate;

    // What the outer sequence's reading had set does not hold inside the nested one.
    const Rational rate = std::exchange(state.rate, Rational::make(format.rate.numerator, format.rate.denominator));
    const Rational outer_tc_start = std::exchange(state.tc_start, *tc_start);
    auto windows = std::exchange(state.windows, {});
    const auto only = std::exchange(state.only, std::nullopt);
    const bool disabled = std::exchange(state.disabled, false);
    const RolesOff* roles_off = std::exchange(state.roles_off, nullptr);
    const bool connected_part = std::exchange(state.connected_part, false);
    const double level_db = std::exchange(state.level_db, 0.0);
    const double blend = std::exchange(state.blend, 1.0);
    std::string scope = std::exchange(state.scope, key);
    state.builder.begin_nested(std::move(sequence));
    Done done = state.builder.ensure_track(TrackKind::video, 0);
    if (done)
        done = state.builder.ensure_track(TrackKind::audio, 0);
    if (done)
        done = body(*tc_start);
    if (!done)
        return std::unexpected(done.error());
    Nested made;
    auto holds = [](const document::SharedList<document::Track>& tracks) {
        return std::ranges::any_of(*tracks, [](const auto& t) { return !t->clips->empty(); });
    };
    made.audio = holds(state.builder.sequence().audio_tracks);
    // A sequence without sound is shown by its picture, even one that holds nothing but markers.
    made.video = holds(state.builder.sequence().video_tracks) || !made.audio;
    made.id = state.builder.end_nested();
    state.rate = rate;
    state.tc_start = outer_tc_start;
    state.windows = std::move(windows);
    state.only = only;
    state.disabled = disabled;
    state.roles_off = roles_off;
    state.connected_part = connected_part;
    state.level_db = level_db;
    state.blend = blend;
    state.scope = std::move(scope);
    state.nested.emplace(key, made);
    return std::optional<Nested>(made);
}

// One use of a nested sequence: a clip of E's name, range, enabled state, level and opacity,
// picture and sound linked when the sequence holds both. S is E's start in the nested sequence's
// time, whose timecode starts at `inner_start`.
Done place_nested(State& state, pugi::xml_node e, const Nested& nested, std::string_view name, Rational t, Rational s,
                  Rational d, Rational inner_start, int64_t lane) {
    const std::optional<Rational> pace = conform_pace(state, e);
    if (!fit_window(state, t, s, d, pace.value_or(Rational::integer(1))))
        return {};
    std::optional<uint64_t> link;
    if (nested.video && nested.audio)
        link = state.builder.fresh_id();
    const auto level = amount(e, "adjust-volume", true);
    const auto blend = amount(e, "adjust-blend", false);
    note_transform(state, e);
    for (const bool video : {true, false}) {
        if (!(video ? nested.video : nested.audio))
            continue;
        if (auto ok = count_clip(state); !ok)
            return ok;
        Clip clip = Clip::make(state.builder.fresh_id(), ClipSource::sequence(nested.id), t, d);
        clip.name = common::truncate_chars(xml_attr(e, "name").value_or(name), 200);
        clip.source_in = document::time::max_time(Rational{}, Rational::sub_approx(s, inner_start));
        if (pace) {
            clip.speed.ratio = std::clamp(pace->to_seconds(), 0.01, 1000.0);
        }
        set_levels(state, clip, level, blend);
        clip.enabled = xml_attr(e, "enabled") != std::optional<std::string_view>("0") && !state.disabled;
        clip.link = link;
        if (!video)
            clip.audio.make_writable().mute = sound_turned_off(state, e, clip.name);
        auto placed = video ? state.builder.place_clip(TrackKind::video, video_index(state, lane), std::move(clip))
                            : state.builder.place_clip(TrackKind::audio, lane < 0 ? static_cast<size_t>(-lane) : 0,
                                                       std::move(clip));
        if (!placed)
            return std::unexpected(placed.error());
    }
    return {};
}

// One use of the compound or multicam resource `ref`: the clip over its nested sequence, built
// once per key by `body`, unless the resource holds itself or nests too deep.
template <typename Body>
Done nest_and_place(State& state, pugi::xml_node e, const std::string& ref, const std::string& key,
                    std::string_view name, std::string_view shown, pugi::xml_node holder, Rational t,
                    Rational s, Rational d, Rational inner_start, int64_t lane, Body body) {
    if (std::ranges::find(state.expanding, ref) != state.expanding.end() || state.expanding.size() >= 16) {
        state.notes.push_back(
            fmt::format("{} is a compound clip that holds itself; it was left out.", shown));
        return {};
    }
    state.expanding.push_back(ref);
    auto nested = nested_sequence(state, key, name, shown, holder, std::move(body));
    state.expanding.pop_back();
    if (!nested)
        return std::unexpected(nested.error());
    if (!*nested)
        return {};
    return place_nested(state, e, **nested, name, t, s, d, inner_start, lane);
}

// A compound clip shows the sequence of its media resource, built once however often it is used;
// its own markers and connected items follow in the outer sequence.
Done read_compound(State& state, pugi::xml_node e, Rational t, Rational d, int64_t lane) {
    const std::string ref(*xml_attr(e, "ref"));
    const pugi::xml_node media = state.media.at(ref);
    const std::string shown(xml_attr(e, "name").value_or("ref-clip"));
    pugi::xml_node sequence = xml_child(media, "sequence");
    if (!sequence) {
        state.notes.push_back(fmt::format("{} is a compound or multicam clip; it was left out.", shown));
        return {};
    }
    auto inner_start = time_or(sequence, "tcStart", Rational{});
    if (!inner_start)
        return std::unexpected(inner_start.error());
    auto start = time_or(e, "start", *inner_start);
    if (!start)
        return std::unexpected(start.error());
    const std::optional<Rational> pace = conform_pace(state, e);
    if (Rational{} < d) {
        if (auto ok = nest_and_place(state, e, ref, "ref " + ref, xml_attr(media, "name").value_or(shown),
                                     shown, sequence, t, *start, d, *inner_start, lane,
                                     [&](Rational tc_start) -> Done {
                                         pugi::xml_node spine = xml_child(sequence, "spine");
                                         return spine ? walk_spine(state, spine, Rational{}, tc_start, 0)
                                                      : Done{};
                                     });
            !ok)
            return ok;
    }
    return read_connected(state, e, t, *start, lane, pace.value_or(Rational::integer(1)));
}

// "A, B and C".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// A multicam clip shows a nested sequence that holds, for each of its sources, the picture, the
// sound or both of that angle's storyline; one sequence for each choice of angles the uses make.
// The angles no source plays are named in a note.
Done read_multicam(State& state, pugi::xml_node e, Rational t, Rational d, int64_t lane) {
    const std::string ref(*xml_attr(e, "ref"));
    const pugi::xml_node media = state.media.at(ref);
    pugi::xml_node multicam = xml_child(media, "multicam");
    const std::string shown(xml_attr(e, "name").value_or("mc-clip"));
    auto inner_start = time_or(multicam, "tcStart", Rational{});
    if (!inner_start)
        return std::unexpected(inner_start.error());
    auto start = time_or(e, "start", *inner_start);
    if (!start)
        return std::unexpected(start.error());
    const std::optional<Rational> pace = conform_pace(state, e);
    // The sources that play, each an angle with the part of it taken.
    std::vector<std::pair<pugi::xml_node, Components>> sources;
    std::string key = "multicam " + ref;
    for (pugi::xml_node source = e.first_child(); source; source = source.next_sibling()) {
        if (!named(source, "mc-source"))
            continue;
        const auto enable = xml_attr(source, "srcEnable").value_or("all");
        if (enable != "all" && enable != "video" && enable != "audio")
            continue;
        const Components part = enable == "video"   ? Components::Video
                                : enable == "audio" ? Components::Audio
                                                    : Components::Both;
        const auto angle_id = xml_attr(source, "angleID");
        pugi::xml_node angle;
        for (pugi::xml_node a = multicam.first_child(); a && angle_id; a = a.next_sibling()) {
            if (named(a, "mc-angle") && xml_attr(a, "angleID") == angle_id)
                angle = a;
        }
        if (!angle)
            continue;
        sources.emplace_back(angle, part);
        key += fmt::format("\n{}\n{}", *angle_id, static_cast<int>(part));
    }
    if (Rational{} < d) {
        std::vector<std::string> left_out;
        for (pugi::xml_node a = multicam.first_child(); a; a = a.next_sibling()) {
            if (named(a, "mc-angle") &&
                std::ranges::none_of(sources, [&](const auto& source) { return source.first == a; }))
                left_out.emplace_back(
                    xml_attr(a, "name").value_or(xml_attr(a, "angleID").value_or("mc-angle")));
        }
        if (left_out.size() == 1)
            state.notes.push_back(
                fmt::format("{} is a multicam clip; its angle {} was left out.", shown, left_out.front()));
        else if (left_out.size() > 1)
            state.notes.push_back(
                fmt::format("{} is a multicam clip; its angles {} were left out.", shown, listed(left_out)));
        if (auto ok = nest_and_place(
                state, e, ref, key, xml_attr(media, "name").value_or(shown), shown, multicam, t, *start, d,
                *inner_start, lane,
                [&](Rational tc_start) -> Done {
                    for (const auto& [angle, part] : sources) {
                        state.only = part;
                        if (auto ok = walk_lane_less(state, angle, Rational{}, tc_start, 0); !ok)
                            return ok;
                    }
                    return {};
                });
            !ok)
            return ok;
    }
    return read_connected(state, e, t, *start, lane, pace.value_or(Rational::integer(1)));
}

Done read_element(State& state, pugi::xml_node e, Rational t, int64_t lane) {
    auto d = time_or(e, "duration", Rational{});
    if (!d)
        return std::unexpected(d.error());
    auto s = time_or(e, "start", Rational{});
    if (!s)
        return std::unexpected(s.error());
    const std::string_view name = local_name(e);
    bool connected = true;
    Done done;
    if (name == "asset-clip" || name == "video" || name == "audio") {
        if (auto ref = xml_attr(e, "ref")) {
            auto src = xml_attr(e, "srcEnable");
            Components components = Components::Both;
            if (name == "video" || src == std::optional<std::string_view>("video"))
                components = Components::Video;
            else if (name == "audio" || src == std::optional<std::string_view>("audio"))
                components = Components::Audio;
            done = read_clip(state, e, *ref, t, *s, *d, lane, components);
        }
    } else if (name == "clip") {
        pugi::xml_node media;
        bool lane_less_video = false;
        bool lane_less_audio = false;
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            if (!(named(c, "video") || named(c, "audio")) || xml_attr(c, "lane"))
                continue;
            (local_name(c) == "video" ? lane_less_video : lane_less_audio) = true;
            if (!media)
                media = c;
        }
        if (media) {
            if (auto ref = xml_attr(media, "ref")) {
                auto start = time_or(media, "start", *s);
                if (!start)
                    return std::unexpected(start.error());
                Components components = local_name(media) == "audio" ? Components::Audio : Components::Both;
                if (lane_less_audio && lane_less_video)
                    components = Components::Both;
                done = read_clip(state, e, *ref, t, *start, *d, lane, components);
            }
        }
    } else if (name == "title") {
        done = read_title(state, e, t, *d, lane);
    } else if (name == "spine") {
        connected = false;
        done = walk_spine(state, e, t, *s, lane + lane_attr(e).value_or(0));
    } else if (name == "transition") {
        done = read_transition(state, e, t, *d, lane);
        // A transition's markers count from the sequence's timecode start unless it gives its own.
        if (done)
            done = read_connected(state, e, t, xml_attr(e, "start") ? *s : state.tc_start, lane);
        connected = false;
    } else if (name == "audition") {
        done = read_audition(state, e, t, lane);
    } else if (name == "caption") {
        connected = false;
        done = read_caption(state, e, t, *d);
    } else if (name == "marker" || name == "chapter-marker") {
        connected = false;
        done = read_marker(state, e, t, *d);
    } else if (name == "ref-clip" && xml_attr(e, "ref") && state.media.contains(std::string(*xml_attr(e, "ref")))) {
        done = read_compound(state, e, t, *d, lane);
        connected = false;
    } else if (name == "mc-clip" && xml_attr(e, "ref") && state.media.contains(std::string(*xml_attr(e, "ref"))) &&
               xml_child(state.media.at(std::string(*xml_attr(e, "ref"))), "multicam")) {
        done = read_multicam(state, e, t, *d, lane);
        connected = false;
    } else if (name == "sync-clip" || name == "ref-clip" || name == "mc-clip" || name == "multicam") {
        pugi::xml_node inner = xml_child(e, "spine");
        if (inner || name == "sync-clip") {
            // The clip's range and its enabled state hold for its storyline, which it contains; its
            // connected items only hang from it. The roles it turns off hold for both.
            RolesOff roles;
            for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
                if (!named(c, "sync-source"))
                    continue;
                auto& list = xml_attr(c, "sourceID") == std::optional<std::string_view>("connected") ? roles.connected
                                                                                                    : roles.storyline;
                for (pugi::xml_node r = c.first_child(); r; r = r.next_sibling()) {
                    if (named(r, "audio-role-source") && (xml_attr(r, "active") == std::optional<std::string_view>("0") ||
                                                          xml_attr(r, "enabled") == std::optional<std::string_view>("0")))
                        list.emplace_back(xml_attr(r, "role").value_or(""));
                }
            }
            const bool turns_off = !roles.storyline.empty() || !roles.connected.empty();
            const RolesOff* outer_roles = state.roles_off;
            const bool outer_connected = state.connected_part;
            if (turns_off) {
                state.roles_off = &roles;
                state.connected_part = false;
            }
            const bool windowed = Rational{} < *d;
            if (windowed)
                push_window(state, t, *d);
            const bool outer_disabled = state.disabled;
            state.disabled = outer_disabled || xml_attr(e, "enabled") == std::optional<std::string_view>("0");
            // Its level and opacity hold for what its storyline plays, on top of each item's own.
            const double outer_level = state.level_db;
            const double outer_blend = state.blend;
            state.level_db += amount(e, "adjust-volume", true).value_or(0.0);
            state.blend *= std::clamp(amount(e, "adjust-blend", false).value_or(1.0), 0.0, 1.0);
            note_transform(state, e);
            done = inner ? walk_spine(state, inner, t, *s, lane) : walk_lane_less(state, e, t, *s, lane);
            state.level_db = outer_level;
            state.blend = outer_blend;
            state.disabled = outer_disabled;
            if (windowed)
                state.windows.pop_back();
            if (done)
                done = read_connected(state, e, t, *s, lane);
            state.roles_off = outer_roles;
            state.connected_part = outer_connected;
            connected = false;
        } else {
            std::string shown(xml_attr(e, "name").value_or(name));
            state.notes.push_back(fmt::format("{} is a compound or multicam clip; it was left out.", shown));
        }
    }
    if (!done)
        return done;
    return connected ? read_connected(state, e, t, *s, lane, conform_pace(state, e).value_or(Rational::integer(1))) : Done{};
}

bool has_ancestor(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node p = node.parent(); p; p = p.parent()) {
        if (named(p, name))
            return true;
    }
    return false;
}

std::expected<std::optional<FrameRate>, MediaError> format_rate(pugi::xml_node e) {
    auto duration = time_attr(e, "frameDuration");
    if (!duration)
        return std::unexpected(duration.error());
    if (!*duration)
        return std::optional<FrameRate>();
    const Rational fd = **duration;
    if (fd.numerator < 1 || fd.numerator > 4'294'967'295LL || fd.denominator >= 4'294'967'296LL)
        return std::optional<FrameRate>();
    const int64_t g = std::gcd(fd.numerator, fd.denominator);
    FrameRate rate{static_cast<uint32_t>(fd.denominator / g), static_cast<uint32_t>(fd.numerator / g)};
    const double fps = rate.fps();
    if (!(fps >= 0.01 && fps <= 1000))
        return std::optional<FrameRate>();
    return std::optional<FrameRate>(rate);
}

uint32_t read_sample_rate(std::optional<std::string_view> text) {
    if (!text)
        return 48'000;
    std::string_view t = *text;
    const bool kilo = t.ends_with('k');
    while (t.ends_with('k'))
        t.remove_suffix(1);
    auto value = timeline::read_finite_double(t);
    if (!value)
        return 48'000;
    double hz = kilo ? *value * 1000 : *value;
    if (!(hz >= 8'000 && hz <= 192'000))
        return 48'000;
    return static_cast<uint32_t>(hz);
}

}  // namespace

TransitionKind fcpxml_transition_kind(std::string_view name) {
    using C = TransitionKind::Code;
    const std::string lower = text::ascii_lower(name);
    auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
    if (has("dissolve") || lower.empty())
        return TransitionKind::of(C::cross_dissolve);
    if (has("color") || has("black"))
        return TransitionKind::of(C::dip_to_black);
    if (has("white"))
        return TransitionKind::of(C::dip_to_white);
    if (has("wipe"))
        return TransitionKind::of(C::wipe);
    if (has("push"))
        return TransitionKind::of(C::push);
    if (has("slide"))
        return TransitionKind::of(C::slide);
    if (has("zoom"))
        return TransitionKind::of(C::zoom);
    if (has("iris") || has("circle"))
        return TransitionKind::of(C::iris);
    return TransitionKind::other(common::truncate_chars(name, 100));
}

std::expected<timeline::TimelineImport, MediaError> read_fcpxml(document::Project& project, pugi::xml_node root,
                                                                const text::Limits& limits,
                                                                const std::filesystem::path& folder) {
    std::unordered_map<std::string, AssetEntry> assets;
    std::unordered_map<std::string, FormatEntry> formats;
    std::unordered_map<std::string, pugi::xml_node> media;
    std::unordered_map<std::string, std::string> effects;
    for (pugi::xml_node resources = root.first_child(); resources; resources = resources.next_sibling()) {
        if (!named(resources, "resources"))
            continue;
        for (pugi::xml_node r = resources.first_child(); r; r = r.next_sibling()) {
            if (!timeline::is_element(r))
                continue;
            auto id = xml_attr(r, "id");
            if (!id)
                continue;
            if (local_name(r) == "media") {
                media.emplace(std::string(*id), r);
            } else if (local_name(r) == "effect") {
                effects[std::string(*id)] = std::string(xml_attr(r, "name").value_or(*id));
            } else if (local_name(r) == "asset") {
                AssetEntry asset;
                auto src = xml_attr(r, "src");
                if (!src) {
                    if (pugi::xml_node rep = xml_child(r, "media-rep"))
                        src = xml_attr(rep, "src");
                }
                asset.path = timeline::path_from_file_url(src.value_or(""));
                auto name = xml_attr(r, "name");
                asset.name = name ? std::string(*name) : timeline::file_stem_text(asset.path);
                auto start = time_or(r, "start", Rational{});
                if (!start)
                    return std::unexpected(start.error());
                auto duration = time_or(r, "duration", Rational{});
                if (!duration)
                    return std::unexpected(duration.error());
                asset.start = *start;
                asset.duration = *duration;
                asset.has_video = xml_attr(r, "hasVideo") == std::optional<std::string_view>("1");
                asset.has_audio = xml_attr(r, "hasAudio") == std::optional<std::string_view>("1");
                if (auto format = xml_attr(r, "format"))
                    asset.format = std::string(*format);
                asset.audio_channels = unsigned_attr(r, "audioChannels");
                assets[std::string(*id)] = std::move(asset);
            } else if (local_name(r) == "format") {
                auto rate = format_rate(r);
                if (!rate)
                    return std::unexpected(rate.error());
                formats[std::string(*id)] = FormatEntry{*rate, xml_attr(r, "frameDuration") && !*rate,
                                                        unsigned_attr(r, "width"), unsigned_attr(r, "height")};
            }
        }
    }

    pugi::xml_node in_project;
    pugi::xml_node any;
    size_t projects = named(root, "project") ? 1 : 0;
    timeline::each_descendant(root, [&](pugi::xml_node n) {
        if (local_name(n) == "project")
            ++projects;
        if (local_name(n) == "sequence") {
            if (!any)
                any = n;
            if (!in_project && has_ancestor(n, "project"))
                in_project = n;
        }
        return true;
    });
    pugi::xml_node sequence_element = in_project ? in_project : any;
    if (!sequence_element)
        return std::unexpected(MediaError::parse("the file has no project"));

    std::string name = "Imported sequence";
    for (pugi::xml_node p = sequence_element; p; p = p.parent()) {
        if (named(p, "project")) {
            if (auto n = xml_attr(p, "name"))
                name = std::string(*n);
            break;
        }
    }
    name = common::truncate_chars(name, 200);

    document::VideoFormat format{1920, 1080, FrameRate{25, 1}, false, {1, 1}};
    bool rate_unreadable = false;
    if (auto f = xml_attr(sequence_element, "format")) {
        if (auto entry = formats.find(std::string(*f)); entry != formats.end()) {
            rate_unreadable = entry->second.rate_unreadable;
            format.width = std::max<uint32_t>(entry->second.width, 16);
            format.height = std::max<uint32_t>(entry->second.height, 16);
            format.rate = entry->second.rate.value_or(FrameRate{25, 1});
        }
    }
    if (auto ok = limits.media.check_frame_size(format.width, format.height); !ok)
        return std::unexpected(ok.error());
    format.drop_frame = xml_attr(sequence_element, "tcFormat") == std::optional<std::string_view>("DF") &&
                        format.rate.is_drop_frame_rate();
    auto tc_start = time_or(sequence_element, "tcStart", Rational{});
    if (!tc_start)
        return std::unexpected(tc_start.error());

    document::Sequence sequence = document::Sequence::make(++project.next_id, name, format);
    sequence.start_frame = document::time::time_to_frame(format.rate, *tc_start, true);
    sequence.audio.sample_rate = read_sample_rate(xml_attr(sequence_element, "audioRate"));

    // A first reading finds the lanes below the storyline; when there are any, a second one, on the
    // untouched project, keeps as many tracks beneath it.
    const document::Project untouched = project;
    std::unordered_map<std::string, int64_t> below;
    for (int pass = 0;; ++pass) {
        if (pass > 0)
            project = untouched;
        ImportBuilder builder(project, sequence, folder);
        State state{builder, limits, assets, formats};
        state.below = below;
        state.tc_start = *tc_start;
        state.media = media;
        state.effects = effects;
        state.rate = Rational::make(format.rate.numerator, format.rate.denominator);
        if (rate_unreadable)
            state.notes.push_back("The sequence's frame rate could not be read; 25 frames a second were used.");
        if (projects >= 2)
            state.notes.push_back(fmt::format("The file holds {} projects; the first one was imported.", projects));
        if (auto ok = builder.ensure_track(TrackKind::video, 0); !ok)
            return std::unexpected(ok.error());
        if (auto ok = builder.ensure_track(TrackKind::audio, 0); !ok)
            return std::unexpected(ok.error());
        if (pugi::xml_node spine = xml_child(sequence_element, "spine")) {
            if (auto ok = walk_spine(state, spine, Rational{}, *tc_start, 0); !ok)
                return std::unexpected(ok.error());
        }
        if (pass == 0 && std::ranges::any_of(state.lowest_lane, [](const auto& lowest) { return lowest.second < 0; })) {
            for (const auto& [scope, lowest] : state.lowest_lane)
                below[scope] = -lowest;
            continue;
        }
        if (state.hidden_markers == 1)
            state.notes.emplace_back("A marker lies outside the part of its clip that plays; it was left out.");
        else if (state.hidden_markers > 1)
            state.notes.push_back(fmt::format("{} markers lie outside the part of their clip that plays; they were left out.",
                                              state.hidden_markers));
        timeline::sort_notes(state.notes);
        return timeline::TimelineImport{std::move(state.notes), builder.finish()};
    }
}

std::expected<timeline::TimelineImport, MediaError> read_fcpxml_text(document::Project& project, std::string_view text,
                                                                     const text::Limits& limits,
                                                                     const std::filesystem::path& folder) {
    auto tree = timeline::parse_xml_document(text, limits, "fcpxml", "not an FCPXML document");
    if (!tree)
        return std::unexpected(tree.error());
    return read_fcpxml(project, tree->root(), limits, folder);
}

}  // namespace tavel_app::interchange::fcpxml
