/*
 * Turns one sequence into CMX3600 text plus notes on what the format could not carry. The enabled
 * clips of the first video track and of up to four audio tracks are gathered as events, sorted,
 * and then written one by one with their speed, name and source file lines; markers follow at the
 * end. Events hold pointers into the sequence, so its lists must stay unchanged until the text is
 * finished. While writing, the last picture clip put out is remembered, because a transition into
 * the next one has to name it.
 */
#include "tavel_app/interchange/edl/edl_writer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <fmt/format.h>

#include "tavel_app/interchange/timeline/lookup.h"

#include "common/truncate.h"
#include "common/utf8.h"
#include "document/time/timecode.h"
#include "tavel_app/export/edl/edl_events.h"

namespace tavel_app::interchange::edl {
namespace {

using document::Clip;
using document::MediaItem;
using document::Sequence;
using document::TransitionKind;
using document::time::FrameRate;
using document::time::Rational;
using export_::edl::EdlEvent;
using export_::edl::edl_reel_name;
using common::media_error::MediaError;

// Covers the range below space, DEL, and the C1 controls from 0x80 to 0x9F, which take two bytes
// in UTF-8.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Calls keep(code point, its bytes) for each character of a UTF-8 text.
template <class Keep>
void each_char(std::string_view text, Keep&& keep) {
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: top bits 110 mean two bytes, 1110 three, and any other
        // value from 0x80 up counts as four.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        // A character cut off at the end of the text is shortened to what is there, so neither the
        // substr nor the read of text[i + 1] passes the end.
        len = std::min(len, text.size() - i);
        char32_t c = b;
        // For example, bytes C2 85 give (0x02 << 6) | 0x05 = 0x85, which is_control recognises.
        if (len == 2)
            c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
        else if (len > 2)
            c = 0x800;  // only the two-byte C1 controls matter here
        keep(c, text.substr(i, len));
        i += len;
    }
}

// A name on one line: every control character becomes a space, so that a line break in a clip or
// file name cannot start an EDL line of its own.
std::string one_line(std::string_view text) {
    std::string out;
    each_char(text, [&](char32_t c, std::string_view bytes) {
        if (is_control(c))
            out.push_back(' ');
        else
            out += bytes;
    });
    return out;
}

// Control characters are dropped here, not replaced as in one_line, so "a", tab, "b" becomes "ab".
// Cutting comes last, so dropped characters do not count toward the 70.
std::string title_of(std::string_view name) {
    std::string out;
    each_char(name, [&](char32_t c, std::string_view bytes) {
        if (!is_control(c))
            out += bytes;
    });
    return common::truncate_chars(out, 70);
}

// Adds in 128 bits and clamps, because signed 64-bit overflow is undefined: INT64_MAX + 1 stays
// INT64_MAX.
int64_t add_frames(int64_t a, int64_t b) {
    __int128 s = static_cast<__int128>(a) + b;
    return s > INT64_MAX ? INT64_MAX : s < INT64_MIN ? INT64_MIN : static_cast<int64_t>(s);
}

// Gives BL to a clip without media, otherwise a reel made from the media item's name. If that item
// is not in the list, an outgoing clip gets AX.
std::string reel_of(const document::SharedList<MediaItem>& media, const Clip& clip, bool outgoing) {
    const auto* source = clip.source.as_media();
    if (!source)
        return "BL";
    if (const MediaItem* item = timeline::find_media(media, source->media))
        return edl_reel_name(item->name);
    return outgoing ? "AX" : edl_reel_name(clip.name);
}

// The source time a clip holds still, in seconds: a time remapping to one number throughout.
std::optional<double> held_source_seconds(const Clip& clip) {
    // Any key means the time may move, so only a remapping without keys can be a hold.
    if (!clip.time_remap || !clip.time_remap->keys.empty())
        return std::nullopt;
    // A value that is not a number, or not finite, has no source frame. The clip then counts as
    // not held, and write_edl notes its remapping as lost.
    const auto* seconds = std::get_if<double>(&clip.time_remap->value.value);
    if (seconds == nullptr || !std::isfinite(*seconds))
        return std::nullopt;
    return *seconds;
}

}  // namespace

// Fails only when sequence_to_write does; everything else that cannot be expressed becomes a note,
// and writing goes on.
std::expected<timeline::TimelineExport, MediaError> write_edl(const document::SharedList<MediaItem>& media,
                                                              const document::SharedList<Sequence>& sequences,
                                                              uint64_t sequence_id) {
    auto found = timeline::sequence_to_write(sequences, sequence_id, true);
    if (!found)
        return std::unexpected(found.error());
    const Sequence& seq = **found;
    const FrameRate rate = seq.video.rate;
    // Drop-frame counting needs both the sequence's flag and a rate that supports it. The header
    // and every timecode use this one value, so they cannot disagree.
    const bool drop = seq.video.drop_frame && rate.is_drop_frame_rate();
    auto frames = [&](Rational t) { return document::time::time_to_frame(rate, t, true); };
    auto tc = [&](int64_t f) { return document::time::format_timecode(f, rate, drop); };

    std::vector<std::string> notes;
    if (seq.video_tracks->size() > 1)
        notes.emplace_back("Only video track 1 fits in an EDL; the tracks above it were left out.");
    if (seq.audio_tracks->size() > 4)
        notes.emplace_back("Only audio tracks 1 to 4 fit in an EDL; the others were left out.");

    std::vector<EdlEvent> events;
    // An event stores only the length of its transition, so the clips entered by a wipe are
    // remembered here by address.
    std::unordered_set<const Clip*> wiped;
    bool turned_off = false;
    if (!seq.video_tracks->empty()) {
        const auto& track = *seq.video_tracks->front();
        for (const auto& clip : *track.clips) {
            if (!clip->enabled) {
                turned_off = true;
                continue;
            }
            EdlEvent event{std::nullopt, "V", &clip.get()};
            for (const auto& t : *track.transitions) {
                using C = TransitionKind::Code;
                // A transition belongs to the clip that starts exactly where it is placed. The
                // first one of a writable kind wins; other kinds at the same time are passed over.
                if (t->at == clip->start && (t->kind.code == C::cross_dissolve || t->kind.code == C::dip_to_black ||
                                             t->kind.code == C::wipe)) {
                    event.dissolve = t->duration;
                    if (t->kind.code == C::wipe)
                        wiped.insert(&clip.get());
                    break;
                }
            }
            events.push_back(event);
        }
    }
    static constexpr const char* kAudioLabels[] = {"A", "A2", "A3", "A4"};
    for (size_t a = 0; a < 4 && a < seq.audio_tracks->size(); ++a) {
        for (const auto& clip : *seq.audio_tracks->at(a)->clips) {
            if (clip->enabled)
                events.push_back(EdlEvent{std::nullopt, kAudioLabels[a], &clip.get()});
            else
                turned_off = true;
        }
    }
    if (turned_off)
        notes.emplace_back("Clips that are turned off were left out.");
    // Only a dissolve, dip or wipe into a clip of video track 1 has an event line of its own.
    size_t transitions = seq.video_tracks->empty() ? 0 : seq.video_tracks->front()->transitions->size();
    for (size_t a = 0; a < 4 && a < seq.audio_tracks->size(); ++a)
        transitions += seq.audio_tracks->at(a)->transitions->size();
    // An event carries at most one transition, so a smaller count means some were dropped. With
    // two on the video track, one of them into a disabled clip, 1 < 2 raises the note.
    if (static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const EdlEvent& e) { return e.dissolve.has_value(); })) <
        transitions)
        notes.emplace_back("Transitions on audio tracks, and those other than dissolves, dips to black and wipes into a "
                           "clip, were left out.");
    timeline::note_captions_left_out(seq, notes);
    // Sorting must come before numbering and before the loop below, which takes the last picture
    // written as the outgoing side of the next transition.
    export_::edl::sort_edl_events(events);

    auto name_of = [&](const Clip& clip) {
        if (const auto* source = clip.source.as_media()) {
            if (const MediaItem* item = timeline::find_media(media, source->media))
                return item->name;
        }
        return clip.name;
    };
    std::string out = fmt::format("TITLE: {}\nFCM: {}\n\n", title_of(seq.name), drop ? "DROP FRAME" : "NON-DROP FRAME");
    const Clip* earlier_video = nullptr;
    size_t counter = 0;
    for (const EdlEvent& event : events) {
        // The check comes before the count goes up, so the note arises at event 1000, whose number
        // is 1000 % 1000 and prints as 000.
        if (counter == 999)
            notes.emplace_back("The sequence has more than 999 events; numbering wraps as CMX3600 allows.");
        ++counter;
        const size_t number = counter % 1000;
        const Clip& clip = *event.clip;
        std::string clip_name;
        std::optional<std::string> source_file;
        std::string reel;
        if (const auto* source = clip.source.as_media()) {
            if (const MediaItem* item = timeline::find_media(media, source->media)) {
                clip_name = item->name;
                source_file = common::utf8_lossy(item->path.native());
                reel = edl_reel_name(item->name);
            } else {
                clip_name = clip.name;
                reel = edl_reel_name(clip.name);
            }
        } else {
            if (!clip.source.as_color())
                notes.push_back(fmt::format("{} could not be written to the EDL; it became black.", clip.name));
            reel = "BL";
        }
        // A held frame is a freeze: one frame of the source at a speed of 0. Any other remapping
        // of time has no place in the list.
        const std::optional<double> held = held_source_seconds(clip);
        if (clip.time_remap && !held)
            notes.push_back(fmt::format("{} changes its speed over time; it was written at its own speed.", clip.name));
        // A hold at 4.0 s and 25 frames per second gives source frames 100 to 101, whatever the
        // clip's length on the timeline.
        const int64_t source_in = held ? frames(Rational::from_seconds(*held, 1'000'000)) : frames(clip.source_in);
        const int64_t source_out =
            held ? add_frames(source_in, 1) : frames(Rational::add_approx(clip.source_in, clip.source_length()));
        // Record times are shifted by the sequence's start frame; source times are not.
        const int64_t record_in = add_frames(seq.start_frame, frames(clip.start));
        const int64_t record_out = add_frames(seq.start_frame, frames(clip.end()));
        const bool video = event.label == "V";
        std::string names;
        if (source_in < 0 || record_in < 0) {
            // Timecode has no sign: such an event would be read back somewhere else or not at all.
            notes.push_back(fmt::format("{} lies before timecode 00:00:00:00; it was left out.", clip.name));
            // Gives the number back so the list has no gap. Leaving here also keeps the clip from
            // becoming the outgoing side of a later transition.
            --counter;
            continue;
        }
        if (video && event.dissolve) {
            // The outgoing picture gets a line of zero length, with equal in and out times, under
            // the same number as the incoming line. Without an earlier picture only the incoming
            // line is written.
            if (earlier_video) {
                const int64_t earlier_out = std::max<int64_t>(
                    0, frames(Rational::add_approx(earlier_video->source_in, earlier_video->source_length())));
                out += fmt::format("{:03}  {:<8} {:<5} C        {} {} {} {}\n", number,
                                   reel_of(media, *earlier_video, true), "V", tc(earlier_out), tc(earlier_out),
                                   tc(record_in), tc(record_in));
            }
            out += fmt::format("{:03}  {:<8} V     {:<4} {:03} {} {} {} {}\n", number, reel, wiped.contains(&clip) ? "W001" : "D",
                               frames(*event.dissolve), tc(source_in), tc(source_out), tc(record_in), tc(record_out));
            // The transition's line is the incoming clip: the TO comment names it, FROM the outgoing one.
            if (earlier_video && earlier_video->source.as_media())
                names += fmt::format("* FROM CLIP NAME: {}\n", one_line(name_of(*earlier_video)));
            if (reel != "BL")
                names += fmt::format("* TO CLIP NAME: {}\n", one_line(clip_name));
        } else {
            out += fmt::format("{:03}  {:<8} {:<5} C        {} {} {} {}\n", number, reel, event.label, tc(source_in),
                               tc(source_out), tc(record_in), tc(record_out));
        }
        // The hold is tested first, so a held clip's own ratio and direction do not reach the
        // list.
        if (held) {
            out += fmt::format("M2   {:<8} {:05.1f}                {}\n", reel, 0.0, tc(source_in));
        } else if (!(clip.speed.ratio == 1.0) || clip.speed.reverse) {
            // The column counts source frames per second, negative for reverse: ratio 2 at 25
            // gives 050.0, and ratio 1 reversed gives -25.0.
            const double speed = clip.speed.ratio * rate.fps() * (clip.speed.reverse ? -1 : 1);
            out += fmt::format("M2   {:<8} {:05.1f}                {}\n", reel, speed, tc(source_in));
        }
        // A cut names its own clip with FROM. At a transition FROM means the outgoing clip, and
        // those names were set above.
        if (reel != "BL" && !(video && event.dissolve))
            names = fmt::format("* FROM CLIP NAME: {}\n", one_line(clip_name));
        out += names;
        if (source_file)
            out += fmt::format("* SOURCE FILE: {}\n", one_line(*source_file));
        out += "\n";
        // Sound events sorted between two pictures must not replace the outgoing picture.
        if (video)
            earlier_video = &clip;
    }
    for (const auto& marker : *seq.markers) {
        std::string name = marker->name;
        // A line break in a marker's name would start a new line of the list, so each such
        // character becomes a space.
        for (char& c : name) {
            if (c == '\r' || c == '\n')
                c = ' ';
        }
        out += fmt::format("* LOC: {} WHITE {}\n", tc(add_frames(seq.start_frame, frames(marker->time))), name);
    }
    return timeline::TimelineExport{std::move(out), std::move(notes)};
}

}  // namespace tavel_app::interchange::edl
