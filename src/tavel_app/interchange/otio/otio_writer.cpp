/*
 * Turns one sequence into OpenTimelineIO JSON text plus notes on what was lost. Clips here have
 * absolute start times, while the items of a written track simply follow one another, so
 * write_otio keeps a running position per track and fills the space before a clip with a gap. This
 * relies on a track's clips being in start order. A transition is written just before the clip
 * that starts at its cut. Times become frame counts at the sequence's rate through
 * otio_rational_time, and the notes gathered on the way are sorted at the end.
 */
#include "tavel_app/interchange/otio/otio_writer.h"

#include <limits>

#include <fmt/format.h>

#include "tavel_app/interchange/timeline/lookup.h"
#include "tavel_app/interchange/timeline/numbers.h"
#include "tavel_app/interchange/timeline/xml_text.h"

namespace tavel_app::interchange::otio {
namespace {

using document::Clip;
using document::MediaItem;
using document::Sequence;
using document::Track;
using document::TrackKind;
using document::time::FrameRate;
using document::time::Rational;
using common::media_error::MediaError;

// Starts an object with its schema name, so that this key comes before the others in the text.
json::Object schema(std::string_view name) {
    json::Object o;
    o.insert("OTIO_SCHEMA", json::Value(name));
    return o;
}

// Compares the stored parts and not the value: 1/2 and 2/4 count as different, so a match needs
// both times in the same form.
bool same_parts(Rational a, Rational b) { return a.numerator == b.numerator && a.denominator == b.denominator; }

}  // namespace

json::Value otio_rational_time(Rational time, FrameRate rate) {
    json::Object o = schema("RationalTime.1");
    double value = std::numeric_limits<double>::quiet_NaN();
    // A rate with a zero denominator has no frame count; value and rate then both stay NaN.
    if (rate.denominator != 0) {
        // Seconds times frames per second, kept as a fraction until the last step: 3 s at
        // 30000/1001 is 90000/1001 frames. The products are formed in 128 bits so that large parts
        // do not overflow before they are brought back to a Rational.
        const Rational frames = timeline::rational_from_wide(static_cast<__int128>(time.numerator) * rate.numerator,
                                                             static_cast<__int128>(time.denominator) * rate.denominator);
        value = frames.denominator == 1 ? static_cast<double>(frames.numerator)
                                        : static_cast<double>(frames.numerator) / static_cast<double>(frames.denominator);
    }
    o.insert("value", json::Value(value));
    o.insert("rate", json::Value(rate.denominator == 0 ? std::numeric_limits<double>::quiet_NaN() : rate.fps()));
    return o;
}

json::Value otio_time_range(Rational start, Rational duration, FrameRate rate) {
    json::Object o = schema("TimeRange.1");
    o.insert("start_time", otio_rational_time(start, rate));
    o.insert("duration", otio_rational_time(duration, rate));
    return o;
}

std::expected<timeline::TimelineExport, MediaError> write_otio(const document::SharedList<MediaItem>& media,
                                                               const document::SharedList<Sequence>& sequences,
                                                               uint64_t sequence_id) {
    // An id that is not found ends the export with the lookup's error before any JSON is built.
    auto found = timeline::sequence_to_write(sequences, sequence_id, false);
    if (!found)
        return std::unexpected(found.error());
    const Sequence& seq = **found;
    const FrameRate rate = seq.video.rate;
    std::vector<std::string> notes;

    json::Array tracks;
    for (const auto* list : {&seq.video_tracks, &seq.audio_tracks}) {
        for (const auto& shared : **list) {
            const Track& track = *shared;
            json::Array children;
            // The end of the last clip written, from 0 for each track. Gaps are measured from
            // here.
            Rational position;
            size_t transitions_written = 0;
            for (const auto& c : *track.clips) {
                const Clip& clip = *c;
                if (clip.start.is_negative()) {
                    // A track's items follow each other from 0.
                    notes.push_back(fmt::format("{} lies before the sequence's start; it was left out.", clip.name));
                    // Position is left as it was, so the next clip's gap is still measured from
                    // the last clip written.
                    continue;
                }
                // A first clip at 1 s gets a gap of 1 s. Clips that touch get none.
                if (position < clip.start) {
                    json::Object gap = schema("Gap.1");
                    gap.insert("name", json::Value(""));
                    gap.insert("source_range", otio_time_range(Rational{}, Rational::sub_approx(clip.start, position), rate));
                    children.emplace_back(std::move(gap));
                }
                // Runs after the gap and before the clip, since the transition has to stand
                // directly in front of the clip it leads into. The break below allows one
                // transition per clip.
                for (const auto& transition : *track.transitions) {
                    if (!same_parts(transition->at, clip.start))
                        continue;
                    // The offsets are the parts of the transition before and after the cut. One of
                    // 1 s centred on a cut at 5 s begins at 4.5 and gives 0.5 and 0.5; one that
                    // starts at the cut gives 0 and 1.
                    const Rational begins = transition->start().start;
                    using C = document::TransitionKind::Code;
                    const C code = transition->kind.code;
                    // Dissolves and fades share the dissolve type without a note, and a wipe has
                    // its own type. The remaining kinds lose their look, which is noted.
                    if (code != C::cross_dissolve && code != C::cross_fade && code != C::wipe)
                        notes.emplace_back("Dips, slides, pushes, irises, zooms and other transitions were written as dissolves.");
                    json::Object t = schema("Transition.1");
                    t.insert("name", json::Value(""));
                    t.insert("transition_type", json::Value(code == C::wipe ? "SMPTE_Wipe" : "SMPTE_Dissolve"));
                    ++transitions_written;
                    t.insert("in_offset", otio_rational_time(Rational::sub_approx(transition->at, begins), rate));
                    t.insert("out_offset", otio_rational_time(
                                               Rational::sub_approx(Rational::add_approx(begins, transition->duration),
                                                                    transition->at),
                                               rate));
                    children.emplace_back(std::move(t));
                    break;
                }
                json::Object reference;
                const auto* source = clip.source.as_media();
                // Null both for a clip that is not made from media and for a media id missing from
                // the list. Both become a missing reference, but just the first case is noted.
                const MediaItem* item = source ? timeline::find_media(media, source->media) : nullptr;
                if (item) {
                    reference = schema("ExternalReference.1");
                    reference.insert("target_url", json::Value(timeline::path_to_file_url(item->path)));
                    // The stretch of source the clip uses at its real speed: 2 s on the track at
                    // ratio 2 is 4 s of media.
                    const Rational played = Rational::from_seconds(clip.duration.to_seconds() * clip.speed.ratio, 1'000'000);
                    // The available range must cover what the clip uses, even if the listed media
                    // is shorter. With an in-point of 3 s and 4 s played, a file listed as 1 s is
                    // given 7 s.
                    const Rational available =
                        document::time::max_time(item->duration, Rational::add_approx(clip.source_in, played));
                    reference.insert("available_range", otio_time_range(Rational{}, available, rate));
                } else {
                    reference = schema("MissingReference.1");
                    if (!source)
                        notes.emplace_back("Titles, colour clips and nested sequences were written as clips without media.");
                }
                // Written as a negated equality so that a ratio that is NaN is noted as well.
                if (!(clip.speed.ratio == 1.0) || clip.speed.reverse || clip.time_remap)
                    notes.emplace_back("Speed changes were written as normal speed.");
                if (clip.link)
                    notes.emplace_back("Links between picture and sound were not written.");
                // Keys count as a change even when the level at time zero is 0 dB, since they may
                // alter it later.
                if (!(clip.audio->volume_db.number_at(Rational{}) == 0.0) || !clip.audio->volume_db.keys.empty())
                    notes.emplace_back("Clip volume was written as the normal level.");
                json::Object references;
                // The same key has to be given as active_media_reference_key below, as that is how
                // the clip picks its reference from this map.
                references.insert("DEFAULT_MEDIA", json::Value(std::move(reference)));
                json::Object o = schema("Clip.2");
                o.insert("name", json::Value(clip.name));
                // The duration is the clip's length on the track, not the source it plays, so a
                // sped-up clip keeps its place and the clips after it do not move.
                o.insert("source_range", otio_time_range(clip.source_in, clip.duration, rate));
                o.insert("media_references", json::Value(std::move(references)));
                o.insert("active_media_reference_key", json::Value("DEFAULT_MEDIA"));
                o.insert("enabled", json::Value(clip.enabled));
                o.insert("markers", json::Value(json::Array{}));
                o.insert("effects", json::Value(json::Array{}));
                children.emplace_back(std::move(o));
                // Transitions do not advance the position: they overlap their neighbours and take
                // no time of their own.
                position = Rational::add_approx(clip.start, clip.duration);
            }
            // Counting what was written finds the transitions whose cut matched no clip start,
            // without a second search.
            if (transitions_written < track.transitions->size())
                notes.emplace_back("Transitions that start no clip (at a track's end or before a gap) were left out.");
            json::Object t = schema("Track.1");
            t.insert("name", json::Value(track.name));
            t.insert("kind", json::Value(track.kind == TrackKind::audio ? "Audio" : "Video"));
            t.insert("children", json::Value(std::move(children)));
            tracks.emplace_back(std::move(t));
        }
    }
    json::Array markers;
    for (const auto& m : *seq.markers) {
        json::Object marker = schema("Marker.2");
        marker.insert("name", json::Value(m->name));
        // The stack is given no source range of its own, so these are plain sequence times.
        marker.insert("marked_range", otio_time_range(m->time, m->duration, rate));
        marker.insert("color", json::Value("RED"));
        marker.insert("comment", json::Value(m->note));
        markers.emplace_back(std::move(marker));
    }
    json::Object stack = schema("Stack.1");
    stack.insert("name", json::Value("tracks"));
    stack.insert("children", json::Value(std::move(tracks)));
    // The timeline's own markers live on its stack.
    stack.insert("markers", json::Value(std::move(markers)));
    json::Object timeline_object = schema("Timeline.1");
    timeline_object.insert("name", json::Value(seq.name));
    // The start frame goes through seconds and back to a frame count: 86400 at 24 is 3600 s and
    // again 86400.
    timeline_object.insert("global_start_time", otio_rational_time(document::time::frame_to_time(rate, seq.start_frame), rate));
    timeline_object.insert("tracks", json::Value(std::move(stack)));
    // Must come before the sort, so that the note on captions takes its place among the others.
    timeline::note_captions_left_out(seq, notes);
    timeline::sort_notes(notes);
    return timeline::TimelineExport{json::to_text(json::Value(std::move(timeline_object)), json::Style::Pretty),
                                    std::move(notes)};
}

}  // namespace tavel_app::interchange::otio
