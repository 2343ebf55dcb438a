/*
 * Turns the text of an edit decision list into a sequence built in a project, with notes on events
 * left out or simplified. read_edl first collects the lines as Entry and Locator records, then
 * works out speeds and the common origin, and last lets an ImportBuilder place clips, transitions
 * and markers. M2, AUD and clip comment lines attach to the entries read just before them, so line
 * order matters. An event line that does not read is passed over, while too large a text, too many
 * events or markers, or a list without events ends the import with an error.
 */
#include "tavel_app/interchange/edl/edl_reader.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "common/truncate.h"
#include "common/utf8.h"
#include "document/time/timecode.h"
#include "tavel_app/interchange/text/text_file.h"
#include "tavel_app/interchange/text/white_space.h"
#include "tavel_app/interchange/timeline/import_builder.h"
#include "tavel_app/interchange/timeline/numbers.h"

namespace tavel_app::interchange::edl {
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

// One event line plus what later lines add to it. The four timecodes are frame numbers, with the
// out points exclusive: the length is out minus in.
struct Entry {
    uint32_t number = 0;
    std::string reel;
    std::string channels;
    std::string edit;
    std::optional<std::string> clip_name;
    std::optional<std::string> source_file;
    int64_t length = 0;
    int64_t source_in = 0, source_out = 0, record_in = 0, record_out = 0;
    // Source frames per record frame, negative for reverse; it stays empty at normal speed and for
    // a freeze. Filled only after all lines are read.
    std::optional<double> speed;
    // The frames a second of the event's own M2 line.
    std::optional<double> m2;
    // Channel numbers from AUD lines, counted from 1.
    std::vector<size_t> extra_audio;
    // Set once a TO comment gave the name, so that a FROM comment after it cannot replace it.
    bool named_by_to = false;
};

// A timecode of an event line; a sign is no timecode.
std::optional<int64_t> event_timecode(std::string_view text, FrameRate rate, bool drop) {
    if (text.starts_with('-') || text.starts_with('+'))
        return std::nullopt;
    auto frame = document::time::parse_timecode(text, rate, drop);
    if (!frame || *frame < 0)
        return std::nullopt;
    return *frame;
}

// A LOC comment. The frame is the list's own timecode; the origin is subtracted only when the
// marker is made, because it is not known until every event is read.
struct Locator {
    int64_t frame;
    std::string name;
};

// Only digits make an event number. This is what keeps other lines with many words from being
// taken for events.
std::optional<uint32_t> event_number(std::string_view token) {
    for (char c : token) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return timeline::read_unsigned32(token);
}

// The prefix must be given in capitals, because only the text is raised before comparing.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text::ascii_upper(text.substr(0, prefix.size())) == prefix;
}

// Joins with single spaces, so runs of white space in the line are not kept. Gives an empty string
// when no token is left.
std::string join_from(const std::vector<std::string_view>& tokens, size_t first) {
    std::string out;
    for (size_t i = first; i < tokens.size(); ++i) {
        if (!out.empty())
            out.push_back(' ');
        out += tokens[i];
    }
    return out;
}

}  // namespace

std::expected<timeline::TimelineImport, MediaError> read_edl(document::Project& project, std::string_view text,
                                                             FrameRate rate, uint32_t width, uint32_t height,
                                                             const text::Limits& limits,
                                                             const std::filesystem::path& folder) {
    if (auto ok = text::check_text_size(limits, text.size()); !ok)
        return std::unexpected(ok.error());
    std::string title = "EDL";
    bool drop = false;
    std::vector<Entry> entries;
    std::vector<Locator> locators;
    std::vector<std::string> timecode_notes;

    size_t start = 0;
    // The last line needs no line end: when none is found, start moves past the size and ends the
    // loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (raw.ends_with('\r'))
            raw.remove_suffix(1);
        const std::string_view line = text::trim(raw);
        const std::string upper = text::ascii_upper(line);
        if (line.starts_with("TITLE:")) {
            // Titles are cut to 200 characters; the last TITLE line wins.
            title = common::truncate_chars(text::trim(line.substr(6)), 200);
        } else if (upper.starts_with("FCM:")) {
            // "NON-DROP FRAME" contains DROP too, so NON has to be ruled out. The mode applies to
            // the timecodes of the lines that follow.
            drop = upper.find("DROP") != std::string::npos && upper.find("NON") == std::string::npos;
        } else if (upper.starts_with("M2")) {
            // A speed line belongs to the event just before it.
            auto tokens = text::split_white_space(line);
            // The third token is the speed in frames a second, as in "M2 AX 050.0 01:00:00:00".
            // Before the first event there is nothing to attach it to.
            if (tokens.size() >= 3 && !entries.empty()) {
                if (auto speed = timeline::read_finite_double(tokens[2]))
                    entries.back().m2 = *speed;
            }
        } else if (upper.starts_with("AUD") && !entries.empty()) {
            auto tokens = text::split_white_space(line);
            for (size_t i = 1; i < tokens.size(); ++i) {
                auto channel = timeline::read_unsigned32(tokens[i]);
                // Channels become track positions later, so the range of 1 to 64 also bounds how
                // many tracks a line can ask for.
                if (channel && *channel >= 1 && *channel <= 64)
                    entries.back().extra_audio.push_back(*channel);
            }
        } else if (line.starts_with('*') || starts_with_ci(line, "FROM CLIP NAME:") || starts_with_ci(line, "TO CLIP NAME:")) {
            // Some lists write the clip name comments without their asterisk.
            const std::string_view comment = line.starts_with('*') ? text::trim(line.substr(1)) : line;
            auto after = [&](std::string_view prefix) { return text::trim(comment.substr(prefix.size())); };
            // A dissolve or wipe event's line is its incoming clip: the TO comment names it, and its
            // FROM comment names the outgoing clip of the line before.
            const bool transition_line = !entries.empty() && !entries.back().edit.empty() && entries.back().edit != "C";
            // By default FROM names the last event. When that event is a transition and the one
            // before has the same number, the two lines form one edit, and FROM goes to the
            // earlier line. A transition without such a partner takes both comments itself, and TO
            // wins in either order.
            Entry* from = entries.empty() ? nullptr : &entries.back();
            if (transition_line && entries.size() >= 2 && entries[entries.size() - 2].number == entries.back().number)
                from = &entries[entries.size() - 2];
            Entry* to = transition_line ? &entries.back() : nullptr;
            if (starts_with_ci(comment, "FROM CLIP NAME:")) {
                if (from && !from->named_by_to)
                    from->clip_name = common::truncate_chars(after("FROM CLIP NAME:"), 400);
            } else if (starts_with_ci(comment, "TO CLIP NAME:")) {
                if (to) {
                    to->clip_name = common::truncate_chars(after("TO CLIP NAME:"), 400);
                    to->named_by_to = true;
                }
            } else if (starts_with_ci(comment, "FROM CLIP:") || starts_with_ci(comment, "FROM FILE:")) {
                // "FROM CLIP:" and "FROM FILE:" have the same length, so one prefix serves to cut
                // off either; the same holds for the TO pair below.
                if (from)
                    from->source_file = common::truncate_chars(after("FROM FILE:"), 4096);
            } else if (starts_with_ci(comment, "TO CLIP:") || starts_with_ci(comment, "TO FILE:")) {
                if (to)
                    to->source_file = common::truncate_chars(after("TO FILE:"), 4096);
            } else if (!entries.empty() && starts_with_ci(comment, "SOURCE FILE:")) {
                entries.back().source_file = common::truncate_chars(after("SOURCE FILE:"), 4096);
            } else if (starts_with_ci(comment, "LOC:")) {
                auto tokens = text::split_white_space(comment.substr(4));
                if (!tokens.empty()) {
                    // The second token is left out of the name: "LOC: 01:00:05:00 RED Fix this"
                    // gives a marker called "Fix this".
                    if (auto frame = document::time::parse_timecode(tokens[0], rate, drop))
                        locators.push_back(Locator{*frame, join_from(tokens, 2)});
                }
            }
        } else {
            auto tokens = text::split_white_space(line);
            // A cut has at least eight tokens: number, reel, channels, edit and four timecodes.
            // Anything shorter is some other line and is ignored.
            if (tokens.size() < 8)
                continue;
            auto number = event_number(tokens[0]);
            if (!number)
                continue;
            Entry entry;
            entry.number = *number;
            entry.reel = std::string(tokens[1]);
            entry.channels = std::string(tokens[2]);
            entry.edit = text::ascii_upper(tokens[3]);
            size_t first_timecode = 4;
            if (entry.edit != "C") {
                // Other edits carry a length in frames before the timecodes, which makes nine
                // tokens and moves the first timecode from 4 to 5.
                if (tokens.size() < 9)
                    continue;
                auto length = timeline::read_signed64(tokens[4]);
                // An unreadable length counts as 0, and the clamp keeps it between 0 and 100,000
                // frames.
                entry.length = std::clamp<int64_t>(length.value_or(0), 0, 100'000);
                first_timecode = 5;
            }
            int64_t* fields[] = {&entry.source_in, &entry.source_out, &entry.record_in, &entry.record_out};
            bool read = true;
            for (size_t i = 0; i < 4 && read; ++i) {
                auto frame = event_timecode(tokens[first_timecode + i], rate, drop);
                if (frame)
                    *fields[i] = *frame;
                else
                    read = false;
            }
            if (!read) {
                // The event is dropped but reported by number, so the import goes on with the
                // rest.
                timecode_notes.push_back(
                    fmt::format("Event {} has a timecode that could not be read and was left out.", entry.number));
                continue;
            }
            entries.push_back(std::move(entry));
            // Checked after adding, so exactly max_events events are still accepted. Stopping here
            // keeps a long list from growing in memory.
            if (entries.size() > limits.max_events)
                return std::unexpected(MediaError::limit("too many events"));
        }
    }
    if (entries.empty())
        return std::unexpected(MediaError::parse("no events were found"));

    // A rate with denominator 0 gives 0 here, and the test below then leaves M2 speeds unused
    // instead of dividing by it.
    const double fps = rate.denominator == 0 ? 0.0 : rate.fps();
    for (Entry& e : entries) {
        // Both lengths must be positive, or their quotient would be meaningless or divide by zero.
        const bool lengths = e.record_in < e.record_out && e.source_in < e.source_out;
        const double by_lengths = lengths ? static_cast<double>(e.source_out - e.source_in) /
                                                static_cast<double>(e.record_out - e.record_in)
                                          : 0.0;
        if (e.m2) {
            if (fps > 0 && std::isfinite(*e.m2) && *e.m2 != 0) {
                // Frames a second over the list's rate give the ratio. At 25 fps an M2 of 8.3
                // gives 0.332; with 10 source frames over 30 record frames the lengths say 0.3333,
                // which is within 0.05 / 25 = 0.002, so exactly one third is used. The sign, which
                // marks reverse, always comes from the M2 line.
                e.speed = *e.m2 / fps;
                // The speed column holds a tenth of a frame a second; where the event's own
                // lengths agree with it that closely, they give the speed exactly.
                if (lengths && std::fabs(std::fabs(*e.speed) - by_lengths) <= 0.05 / fps + 1e-9)
                    e.speed = std::copysign(by_lengths, *e.speed);
            }
        } else if (e.record_in < e.record_out && e.source_in < e.source_out &&
                   e.source_out - e.source_in != e.record_out - e.record_in) {
            // Without an M2 line the lengths alone tell the speed: 100 source frames in 50 record
            // frames give 2.
            e.speed = static_cast<double>(e.source_out - e.source_in) / static_cast<double>(e.record_out - e.record_in);
        }
    }

    // The earliest record timecode becomes time 0 of the sequence. A list that starts at one hour
    // thus has no empty hour in front, and events may come in any order.
    int64_t origin = entries.front().record_in;
    for (const Entry& e : entries)
        origin = std::min(origin, e.record_in);
    auto time_of = [&](int64_t frame) { return document::time::frame_to_time(rate, frame); };

    // Drop frame is set only where the rate has such a mode, whatever the FCM line says.
    document::Sequence sequence = document::Sequence::make(
        ++project.next_id, title, document::VideoFormat{width, height, rate, drop && rate.is_drop_frame_rate(), {1, 1}});
    // The sequence's timecodes begin at the list's first record timecode, as the other editor showed
    // them, and our writer adds it back.
    sequence.start_frame = std::max<int64_t>(origin, 0);
    // The builder takes over the sequence here; from now on it is reached through
    // builder.sequence().
    ImportBuilder builder(project, std::move(sequence), folder);
    // A list with sound only still gets its first video track.
    if (auto ok = builder.ensure_track(TrackKind::video, 0); !ok)
        return std::unexpected(ok.error());
    std::vector<std::string> wipe_notes;

    for (const Entry& e : entries) {
        // An event without record length has nothing to place, such as the zero-length cut written
        // ahead of a dissolve. It still counted towards the origin.
        if (!(e.record_in < e.record_out))
            continue;
        bool video = false;
        std::vector<size_t> audio;
        const std::string channels = text::ascii_upper(e.channels);
        // Takes the channel field apart at its slashes: "A2/V" gives video and channel 2, "AA"
        // channels 1 and 2, "B" video and channel 1. Unknown parts are ignored.
        for (size_t at = 0; at <= channels.size();) {
            size_t slash = channels.find('/', at);
            const std::string_view part =
                std::string_view(channels).substr(at, slash == std::string::npos ? std::string::npos : slash - at);
            at = slash == std::string::npos ? channels.size() + 1 : slash + 1;
            if (part == "V") {
                video = true;
            } else if (part == "A" || part == "A1") {
                audio.push_back(1);
            } else if (part == "A2" || part == "A3" || part == "A4") {
                audio.push_back(static_cast<size_t>(part[1] - '0'));
            } else if (part == "AA") {
                audio.push_back(1);
                audio.push_back(2);
            } else if (part == "B") {
                video = true;
                audio.push_back(1);
            }
        }
        audio.insert(audio.end(), e.extra_audio.begin(), e.extra_audio.end());
        // Sorting comes first because unique only removes neighbours. A channel named both in the
        // event and in an AUD line then gets one clip, and front() is the lowest channel.
        std::sort(audio.begin(), audio.end());
        audio.erase(std::unique(audio.begin(), audio.end()), audio.end());

        const std::string upper_reel = text::ascii_upper(e.reel);
        // These reels stand for black: the event becomes a colour clip, no media is looked up, and
        // no sound is placed for it.
        const bool black = upper_reel == "BL" || upper_reel == "BLACK";
        ClipSource source = ClipSource::color({0.0f, 0.0f, 0.0f, 1.0f});
        if (!black) {
            // The most exact source available wins: the file comment, then the clip name, then the
            // reel. Without a clip name the media is called after the path's last part.
            const std::string path = e.source_file ? *e.source_file : e.clip_name ? *e.clip_name : e.reel;
            const std::string name =
                e.clip_name ? *e.clip_name : common::utf8_lossy(std::filesystem::path(path).filename().native());
            source = ClipSource::media(builder.media_for_path(path, name,
                                                              video ? document::MediaKind::video : document::MediaKind::audio));
        }
        const Rational start_time = time_of(e.record_in - origin);
        // The length is the difference of two converted times, so the clip ends where its record
        // out point falls.
        Clip clip = Clip::make(builder.fresh_id(), std::move(source), start_time,
                               Rational::sub_approx(time_of(e.record_out - origin), start_time));
        clip.name = e.clip_name ? *e.clip_name : e.reel;
        clip.source_in = time_of(e.source_in);
        if (e.m2 && *e.m2 == 0) {
            // A speed of 0 frames a second holds the source's first frame.
            clip.time_remap = document::Param::constant(document::ParamValue::number(clip.source_in.to_seconds()));
        } else if (e.speed) {
            // The ratio has no sign and stays between 0.01 and 1000; the direction goes into its
            // own flag.
            clip.speed.ratio = std::clamp(std::fabs(*e.speed), 0.01, 1000.0);
            clip.speed.reverse = *e.speed < 0;
            clip.speed.keep_pitch = false;
        }
        // The sound clips are copied from this clip and so share the link, which ties them to
        // their picture. It has to be set before the copies are made.
        if (video && !audio.empty())
            clip.link = builder.fresh_id();
        if (video) {
            if (auto placed = builder.place_clip(TrackKind::video, 0, clip); !placed)
                return std::unexpected(placed.error());
        }
        if (!black) {
            for (size_t channel : audio) {
                Clip sound = clip;
                // Every copy needs its own id. Channel 1 goes to audio track 0, hence the
                // subtraction below.
                sound.id = builder.fresh_id();
                if (auto placed = builder.place_clip(TrackKind::audio, channel - 1, std::move(sound)); !placed)
                    return std::unexpected(placed.error());
            }
        }
        // Only the first letter decides, so a wipe with a pattern number such as "W001" is still a
        // wipe. Other edit letters get their clip but no transition.
        const char edit = e.edit.empty() ? ' ' : e.edit.front();
        if (edit == 'D' || edit == 'W') {
            if (edit == 'W')
                wipe_notes.push_back(fmt::format("Event {} uses a wipe pattern; it became a plain wipe.", e.number));
            document::Transition transition;
            transition.id = builder.fresh_id();
            transition.kind = TransitionKind::of(edit == 'D' ? TransitionKind::Code::cross_dissolve
                                                             : TransitionKind::Code::wipe);
            transition.at = start_time;
            transition.duration = time_of(e.length);
            // The event's record in point is where the incoming clip begins, so the transition
            // starts there and runs for the event's length.
            transition.alignment = TransitionAlignment::start_at_cut;
            // The transition goes on the track that holds the clip: video if there is any,
            // otherwise the lowest audio channel.
            auto pushed = video           ? builder.push_transition(TrackKind::video, 0, std::move(transition))
                          : audio.empty() ? builder.push_transition(TrackKind::audio, 0, std::move(transition))
                                          : builder.push_transition(TrackKind::audio, audio.front() - 1, std::move(transition));
            if (!pushed)
                return std::unexpected(pushed.error());
        }
    }
    for (const Locator& l : locators) {
        document::Marker marker;
        marker.id = builder.fresh_id();
        marker.time = time_of(l.frame - origin);
        marker.name = l.name;
        builder.push_marker(std::move(marker));
        // The text bounds the lines, not the markers they make: hold them to the markers every
        // other import may give a sequence.
        if (builder.sequence().markers->size() > limits.max_entries)
            return std::unexpected(MediaError::limit("too many markers"));
    }
    // Unread timecodes come first, then wipes; each group keeps the order of the list.
    std::vector<std::string> notes = std::move(timecode_notes);
    notes.insert(notes.end(), wipe_notes.begin(), wipe_notes.end());
    return timeline::TimelineImport{std::move(notes), builder.finish()};
}

}  // namespace tavel_app::interchange::edl
