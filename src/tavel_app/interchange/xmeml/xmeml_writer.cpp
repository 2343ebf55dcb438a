/*
 * Turns one sequence of a project into xmeml text plus a list of notes on what the text could not
 * hold. A first pass numbers the media clips and gathers them into link groups, because a clip
 * item may refer to clips on tracks that are written later. The second pass writes the elements in
 * document order through Out, with one lambda serving both video and audio tracks. That lambda
 * shares the table of media files already described, the flags for lost content and the notes.
 * Times become whole frames by way of 128-bit sums that are clamped to 64 bits.
 */
#include "tavel_app/interchange/xmeml/xmeml_writer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "tavel_app/interchange/timeline/lookup.h"

#include "document/time/timecode.h"
#include "tavel_app/interchange/timeline/number_text.h"
#include "tavel_app/interchange/timeline/xml_text.h"

namespace tavel_app::interchange::xmeml {
namespace {

using document::Clip;
using document::MediaItem;
using document::MediaKind;
using document::Sequence;
using document::Track;
using document::TrackKind;
using document::TransitionAlignment;
using document::TransitionKind;
using document::time::FrameRate;
using document::time::Rational;
using common::media_error::MediaError;
using timeline::escape_xml_text;
using timeline::plain_decimal;

// Clamps instead of wrapping, so a sum too large for 64 bits ends up at the nearest limit and
// keeps its sign. Callers must widen to 128 bits before they add or multiply, or the overflow has
// already happened by the time it gets here.
int64_t saturate(__int128 v) {
    if (v > INT64_MAX)
        return INT64_MAX;
    if (v < INT64_MIN)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Frames of a time, nearest with halves up.
int64_t frames(Rational t, FrameRate rate) { return document::time::time_to_frame(rate, t, true); }

// The frames that cover a duration: the ceiling of d x r.
int64_t covering_frames(Rational d, FrameRate rate) {
    // Both products are taken in 128 bits, since two 64-bit factors can overflow. Half a second at
    // 25 fps gives 25 / 2 = 12 with a remainder, so the answer is 13. Division truncates toward
    // zero, which is already the ceiling for a negative value, hence the step up for positive ones
    // alone. Neither denominator may be zero.
    const __int128 n = static_cast<__int128>(d.numerator) * rate.numerator;
    const __int128 q = static_cast<__int128>(d.denominator) * rate.denominator;
    __int128 f = n / q;
    if (n % q != 0 && n > 0)
        ++f;
    return saturate(f);
}

// The format's way of stating a rate: a whole number of frames per second, and a flag saying that
// the true rate is that number times 1000/1001.
struct Timebase {
    uint64_t value;
    bool ntsc;
};

Timebase timebase_of(FrameRate rate) {
    // A denominator of 1001 marks the NTSC family, and the nominal rate is the numerator over
    // 1000, rounded up: 30000/1001 gives 30999 / 1000 = 30, and 24000/1001 gives 24. Widening
    // before the addition keeps a large numerator from wrapping.
    if (rate.denominator == 1001)
        return {(static_cast<uint64_t>(rate.numerator) + 999) / 1000, true};
    double v = std::round(rate.fps());
    // The clamp comes before the cast because converting an out-of-range double to an integer is
    // undefined. Rates that round to 0 become 1, so a timebase of zero is not written; 12.5 fps
    // rounds away from zero to 13.
    v = std::clamp(v, 0.0, 4'294'967'295.0);
    auto t = static_cast<uint64_t>(v);
    return {t == 0 ? 1 : t, false};
}

// Gathers the document as one growing string. Indents are passed as absolute column counts, not
// nesting levels, so moving a block to another depth means changing the number on each of its
// lines. Nothing is escaped here: callers escape free text first.
class Out {
  public:
    void line(int indent, std::string_view text) {
        text_.append(static_cast<size_t>(indent), ' ');
        text_ += text;
        text_.push_back('\n');
    }
    void rate(int indent, FrameRate rate) {
        const Timebase tb = timebase_of(rate);
        line(indent, "<rate>");
        line(indent + 2, fmt::format("<timebase>{}</timebase>", tb.value));
        line(indent + 2, fmt::format("<ntsc>{}</ntsc>", tb.ntsc ? "TRUE" : "FALSE"));
        line(indent, "</rate>");
    }
    // Hands out the string itself, so that finished fragments can be appended without a further
    // indent and the final text can be moved out.
    std::string& text() { return text_; }

  private:
    std::string text_;
};

const char* flag(bool b) { return b ? "TRUE" : "FALSE"; }

// How links refer to a clip. The number runs through the whole document from 1, the track counts
// from 1 separately among video and among audio tracks, and the clip index counts the media clips
// of one track from 1.
struct ClipEntry {
    uint64_t number;
    size_t track;
    TrackKind kind;
    size_t clip;
};

// Writes one effect at the fixed depth it has inside a clip item. The parameters arrive as
// complete text made by parameter(), already indented and ending in a newline, so they are
// appended as they are.
void filter(Out& out, std::string_view name, std::string_view id, std::string_view category, std::string_view type,
            std::string_view media_type, const std::vector<std::string>& parameters) {
    out.line(12, "<filter>");
    out.line(14, "<effect>");
    out.line(16, fmt::format("<name>{}</name>", name));
    out.line(16, fmt::format("<effectid>{}</effectid>", id));
    out.line(16, fmt::format("<effectcategory>{}</effectcategory>", category));
    out.line(16, fmt::format("<effecttype>{}</effecttype>", type));
    out.line(16, fmt::format("<mediatype>{}</mediatype>", media_type));
    for (const std::string& p : parameters)
        out.text() += p;
    out.line(14, "</effect>");
    out.line(12, "</filter>");
}

// Builds a fragment in an Out of its own, indented to fit inside filter(). Leaving out the range
// drops both the minimum and the maximum element.
std::string parameter(std::string_view id, std::string_view name, std::optional<std::pair<const char*, const char*>> range,
                      std::string_view value) {
    Out p;
    p.line(16, "<parameter>");
    p.line(18, fmt::format("<parameterid>{}</parameterid>", id));
    p.line(18, fmt::format("<name>{}</name>", name));
    if (range) {
        p.line(18, fmt::format("<valuemin>{}</valuemin>", range->first));
        p.line(18, fmt::format("<valuemax>{}</valuemax>", range->second));
    }
    p.line(18, fmt::format("<value>{}</value>", value));
    p.line(16, "</parameter>");
    // text() returns a reference to a member, so without the move the string would be copied.
    return std::move(p.text());
}

}  // namespace

std::expected<timeline::TimelineExport, MediaError> write_xmeml(const document::SharedList<MediaItem>& media,
                                                                const document::SharedList<Sequence>& sequences,
                                                                uint64_t sequence_id) {
    auto found = timeline::sequence_to_write(sequences, sequence_id, true);
    if (!found)
        return std::unexpected(found.error());
    const Sequence& seq = **found;
    // Frame counts below are made at this rate, except for the duration inside a file element,
    // which uses the media's own rate where it has a usable one.
    const FrameRate rate = seq.video.rate;

    // Keyed by clip id. Both tables must be complete before any clip is written: a video clip
    // linked to an audio clip needs the number of an item that comes much later in the text.
    std::unordered_map<uint64_t, ClipEntry> numbers;
    std::unordered_map<uint64_t, std::vector<uint64_t>> groups;
    uint64_t next_number = 0;
    for (const auto* list : {&seq.video_tracks, &seq.audio_tracks}) {
        size_t track_number = 0;
        for (const auto& track : **list) {
            ++track_number;
            size_t clip_number = 0;
            // Clips without a media source get no entry and do not raise the clip index. A title
            // between two media clips therefore leaves those two with indexes 1 and 2.
            for (const auto& clip : *track->clips) {
                if (clip->source.as_media())
                    numbers.emplace(clip->id, ClipEntry{++next_number, track_number, track->kind, ++clip_number});
            }
        }
    }
    for (const auto* list : {&seq.video_tracks, &seq.audio_tracks}) {
        for (const auto& track : **list) {
            for (const auto& clip : *track->clips) {
                // Requiring an entry in numbers means that each id in a group can later be looked
                // up with at() without throwing. Members stand in track order, video before audio.
                if (clip->link && numbers.contains(clip->id))
                    groups[*clip->link].push_back(clip->id);
            }
        }
    }

    // The sequence's drop-frame setting counts only at a rate that supports it. The same result
    // drives the timecode string and the display format, so the two cannot disagree.
    const bool drop = seq.video.drop_frame && rate.is_drop_frame_rate();
    Out out;
    out.line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    out.line(0, "<!DOCTYPE xmeml>");
    out.line(0, "<xmeml version=\"5\">");
    out.line(2, "<sequence id=\"sequence-1\">");
    out.line(4, fmt::format("<name>{}</name>", escape_xml_text(seq.name)));
    out.line(4, fmt::format("<duration>{}</duration>", frames(seq.duration(), rate)));
    out.rate(4, rate);
    out.line(4, "<timecode>");
    out.rate(6, rate);
    out.line(6, fmt::format("<string>{}</string>", document::time::format_timecode(seq.start_frame, rate, drop)));
    out.line(6, fmt::format("<frame>{}</frame>", seq.start_frame));
    out.line(6, fmt::format("<displayformat>{}</displayformat>", drop ? "DF" : "NDF"));
    out.line(4, "</timecode>");
    out.line(4, "<media>");
    out.line(6, "<video>");
    out.line(8, "<format>");
    out.line(10, "<samplecharacteristics>");
    out.rate(12, rate);
    out.line(12, fmt::format("<width>{}</width>", seq.video.width));
    out.line(12, fmt::format("<height>{}</height>", seq.video.height));
    out.line(12, "<pixelaspectratio>square</pixelaspectratio>");
    out.line(10, "</samplecharacteristics>");
    out.line(8, "</format>");

    // Maps a media id to its file number. It lives outside the lambda because a file is described
    // once in the whole document, even when video and audio tracks both use it.
    std::unordered_map<uint64_t, size_t> files;
    // These two flags collect losses over all tracks and become at most one note each at the end,
    // however many clips set them.
    bool left_out = false;
    bool first_value = false;
    std::vector<std::string> notes;

    auto write_track = [&](const Track& track) {
        const bool audio = track.kind == TrackKind::audio;
        out.line(8, "<track>");
        for (const auto& shared : *track.clips) {
            const Clip& clip = *shared;
            const auto* source = clip.source.as_media();
            // Tested before the source, so a title that starts too early gets the note with its
            // name and does not set left_out.
            if (clip.start.is_negative()) {
                // No time of this format is negative.
                notes.push_back(fmt::format("{} lies before the sequence's start; it was left out.", clip.name));
                continue;
            }
            if (!source) {
                left_out = true;
                continue;
            }
            const MediaItem* item = timeline::find_media(media, source->media);
            if (!item)
                continue;
            // Cannot throw: the clip has a media source, so the first pass gave it an entry.
            const ClipEntry& entry = numbers.at(clip.id);
            out.line(10, fmt::format("<clipitem id=\"clipitem-{}\">", entry.number));
            out.line(12, fmt::format("<name>{}</name>", escape_xml_text(clip.name.empty() ? item->name : clip.name)));
            out.line(12, fmt::format("<enabled>{}</enabled>", flag(clip.enabled)));
            // The media's full length, counted in sequence frames. Ten seconds of 30 fps media in
            // a 25 fps sequence is 250 here but 300 in the file element. Rounding up keeps a
            // partial last frame inside the length.
            out.line(12, fmt::format("<duration>{}</duration>", covering_frames(item->duration, rate)));
            out.rate(12, rate);
            const int64_t start = frames(clip.start, rate);
            // Both edges are rounded from their own times instead of adding a rounded length to
            // the start. Where one clip's end equals the next one's start, both give the same
            // frame, so rounding opens no gap or overlap at the cut. A clip shorter than a frame
            // still gets one.
            const int64_t end = std::max(saturate(static_cast<__int128>(start) + 1), frames(clip.end(), rate));
            const int64_t in = std::max<int64_t>(0, frames(clip.source_in, rate));
            // The format counts in whole frames of the sequence's rate.
            if (document::time::frame_to_time(rate, in) != clip.source_in)
                notes.emplace_back("Source in-points between frames were rounded to the nearest frame.");
            // The out-point is the in-point plus the rounded source length, at least one frame.
            // With an in-point of 10 and 0.01 s of source at 25 fps, the length rounds to 0, is
            // raised to 1, and the out-point is 11.
            const int64_t out_frame =
                saturate(static_cast<__int128>(in) + std::max<int64_t>(1, frames(clip.source_length(), rate)));
            out.line(12, fmt::format("<start>{}</start>", start));
            out.line(12, fmt::format("<end>{}</end>", end));
            out.line(12, fmt::format("<in>{}</in>", in));
            out.line(12, fmt::format("<out>{}</out>", out_frame));
            // The first use of a media item writes its full description; later uses refer to it by
            // id alone.
            if (auto known = files.find(item->id); known != files.end()) {
                out.line(12, fmt::format("<file id=\"file-{}\"/>", known->second));
            } else {
                const size_t k = files.size() + 1;
                files.emplace(item->id, k);
                std::string url = timeline::path_to_file_url(item->path);
                // Seven characters is the length of the scheme with its colon and two slashes, so
                // this puts a host name in front of the path and keeps the path. It relies on
                // path_to_file_url returning text with that prefix.
                url.replace(0, 7, "file://localhost");
                // A media rate with a zero part cannot count frames: the sequence's serves.
                const bool own_rate = item->rate && item->rate->numerator != 0 && item->rate->denominator != 0;
                const FrameRate file_rate = own_rate ? *item->rate : rate;
                out.line(12, fmt::format("<file id=\"file-{}\">", k));
                out.line(14, fmt::format("<name>{}</name>", escape_xml_text(item->name)));
                // Escaped as well as being a URL, since an ampersand may stand bare in a URL but
                // not in XML.
                out.line(14, fmt::format("<pathurl>{}</pathurl>", escape_xml_text(url)));
                out.rate(14, file_rate);
                out.line(14, fmt::format("<duration>{}</duration>", covering_frames(item->duration, file_rate)));
                out.line(14, "<media>");
                if (item->kind != MediaKind::audio) {
                    out.line(16, "<video>");
                    out.line(18, "<samplecharacteristics>");
                    // An unknown size of 0 is written as 1, so neither dimension is ever zero.
                    out.line(20, fmt::format("<width>{}</width>", item->width == 0 ? 1 : item->width));
                    out.line(20, fmt::format("<height>{}</height>", item->height == 0 ? 1 : item->height));
                    out.line(18, "</samplecharacteristics>");
                    out.line(16, "</video>");
                }
                // Audio media gets this block even when its channel count is 0, which the clamp
                // raises to 1. Counts above 64 are written as 64.
                if (item->audio_channels > 0 || item->kind == MediaKind::audio) {
                    out.line(16, "<audio>");
                    out.line(18, fmt::format("<channelcount>{}</channelcount>", std::clamp<uint32_t>(item->audio_channels, 1, 64)));
                    out.line(16, "</audio>");
                }
                out.line(14, "</media>");
                out.line(12, "</file>");
            }
            if (audio) {
                out.line(12, "<sourcetrack>");
                out.line(14, "<mediatype>audio</mediatype>");
                out.line(14, "<trackindex>1</trackindex>");
                out.line(12, "</sourcetrack>");
            }
            // A remap is written even at a ratio of 1, because its presence alone means the speed
            // varies; the constant ratio then stands in for the ramp and the flag reports it.
            // Speed is a percentage whose sign gives the direction: a ratio of 0.5 in reverse
            // becomes -50.
            if (!(clip.speed.ratio == 1.0) || clip.speed.reverse || clip.time_remap) {
                if (clip.time_remap)
                    first_value = true;
                const double speed = clip.speed.ratio * 100 * (clip.speed.reverse ? -1 : 1);
                filter(out, "Time Remap", "timeremap", "motion", "motion", "video",
                       {parameter("speed", "speed", std::nullopt, plain_decimal(speed)),
                        parameter("reverse", "reverse", std::nullopt, flag(clip.speed.reverse))});
            }
            if (audio) {
                // One value stands for the whole curve, and any keys set the flag for the note.
                // This relies on a media clip on an audio track having its audio settings, as the
                // other branch relies on the transform.
                const double v = clip.audio->volume_db.number_at(Rational{});
                if (!clip.audio->volume_db.keys.empty())
                    first_value = true;
                // Levels within a millionth of 0 dB change nothing and get no filter. Others are
                // turned from decibels into a linear gain: -6 dB gives about 0.501, and the upper
                // bound of 3.98109 is about +12 dB.
                if (std::fabs(v) > 0.000001) {
                    filter(out, "Audio Levels", "audiolevels", "audiolevels", "audiolevels", "audio",
                           {parameter("level", "Level", std::pair{"0", "3.98109"}, plain_decimal(std::pow(10.0, v / 20)))});
                }
            } else {
                const double o = clip.transform->opacity.number_at(Rational{});
                if (!clip.transform->opacity.keys.empty())
                    first_value = true;
                // Opacity is already a percentage, so it needs no conversion, and full opacity is
                // left out.
                if (std::fabs(o - 100) > 0.000001) {
                    filter(out, "Opacity", "opacity", "motion", "motion", "video",
                           {parameter("opacity", "Opacity", std::pair{"0", "100"}, plain_decimal(o))});
                }
            }
            if (clip.link) {
                const auto& group = groups.at(*clip.link);
                // A group of one has nothing to link to. In a larger group each item lists all
                // members, itself included, so a linked pair gives two link elements in both
                // items.
                if (group.size() >= 2) {
                    for (uint64_t member : group) {
                        const ClipEntry& m = numbers.at(member);
                        out.line(12, "<link>");
                        out.line(14, fmt::format("<linkclipref>clipitem-{}</linkclipref>", m.number));
                        out.line(14, fmt::format("<mediatype>{}</mediatype>", m.kind == TrackKind::audio ? "audio" : "video"));
                        out.line(14, fmt::format("<trackindex>{}</trackindex>", m.track));
                        out.line(14, fmt::format("<clipindex>{}</clipindex>", m.clip));
                        out.line(12, "</link>");
                    }
                }
            }
            out.line(10, "</clipitem>");
        }
        for (const auto& transition : *track.transitions) {
            using C = TransitionKind::Code;
            // For a cut at frame 100 and a length of 25, centre gives 88 to 113, as 25 / 2 is 12
            // and the odd frame falls after the cut. Starting at the cut gives 100 to 125, and the
            // remaining case gives 75 to 100. The length is at least one frame.
            const int64_t a = frames(transition->at, rate);
            const int64_t d = std::max<int64_t>(1, frames(transition->duration, rate));
            int64_t start = a;
            const char* alignment = "center";
            if (transition->alignment == TransitionAlignment::center) {
                start = saturate(static_cast<__int128>(a) - d / 2);
            } else if (transition->alignment == TransitionAlignment::start_at_cut) {
                alignment = "start";
            } else {
                start = saturate(static_cast<__int128>(a) - d);
                alignment = "end";
            }
            const C code = transition->kind.code;
            if (code != C::cross_dissolve && code != C::dip_to_black && code != C::cross_fade)
                notes.emplace_back("Transitions other than dissolves were written as dissolves.");
            // On an audio track the kind does not matter: every transition becomes the same cross
            // fade. On video, dip to black keeps an effect of its own and everything else becomes
            // a cross dissolve.
            std::string_view name = audio ? "Cross Fade (+3dB)"
                                    : code == C::dip_to_black ? "Dip to Color Dissolve"
                                                              : "Cross Dissolve";
            std::string_view id = audio ? "KGAudioTransCrossFade3dB" : name;
            out.line(10, "<transitionitem>");
            out.rate(12, rate);
            out.line(12, fmt::format("<start>{}</start>", start));
            out.line(12, fmt::format("<end>{}</end>", saturate(static_cast<__int128>(start) + d)));
            out.line(12, fmt::format("<alignment>{}</alignment>", alignment));
            out.line(12, "<effect>");
            out.line(14, fmt::format("<name>{}</name>", name));
            out.line(14, fmt::format("<effectid>{}</effectid>", id));
            out.line(14, "<effecttype>transition</effecttype>");
            out.line(14, fmt::format("<mediatype>{}</mediatype>", audio ? "audio" : "video"));
            out.line(12, "</effect>");
            out.line(10, "</transitionitem>");
        }
        // The model stores muted and the format stores enabled, hence the negation.
        out.line(10, fmt::format("<enabled>{}</enabled>", flag(!track.muted)));
        out.line(10, fmt::format("<locked>{}</locked>", flag(track.locked)));
        out.line(8, "</track>");
    };

    // Video tracks go first, so media used on both sides is described in full under video and
    // merely referred to under audio.
    for (const auto& track : *seq.video_tracks)
        write_track(*track);
    out.line(6, "</video>");
    out.line(6, "<audio>");
    out.line(8, "<numOutputChannels>2</numOutputChannels>");
    for (const auto& track : *seq.audio_tracks)
        write_track(*track);
    out.line(6, "</audio>");
    out.line(4, "</media>");
    for (const auto& marker : *seq.markers) {
        out.line(4, "<marker>");
        out.line(6, fmt::format("<name>{}</name>", escape_xml_text(marker->name)));
        out.line(6, fmt::format("<comment>{}</comment>", escape_xml_text(marker->note)));
        out.line(6, fmt::format("<in>{}</in>", frames(marker->time, rate)));
        // A marker without a positive duration is a point, which is written as an out-point of -1.
        // One at 2 s lasting 1 s at 25 fps has in 50 and out 75.
        const int64_t marker_out = marker->duration.numerator < 1
                                       ? -1
                                       : frames(Rational::add_approx(marker->time, marker->duration), rate);
        out.line(6, fmt::format("<out>{}</out>", marker_out));
        out.line(4, "</marker>");
    }
    out.line(2, "</sequence>");
    out.line(0, "</xmeml>");

    if (left_out)
        notes.emplace_back("Titles, colour clips, nested sequences and adjustment clips were left out.");
    if (first_value)
        notes.emplace_back("Animated values and speed ramps were written as their first value.");
    timeline::note_captions_left_out(seq, notes);
    // Sorting comes after the last note is added, so the caption notes take their place among the
    // others.
    timeline::sort_notes(notes);
    return timeline::TimelineExport{std::move(out.text()), std::move(notes)};
}

}  // namespace tavel_app::interchange::xmeml
