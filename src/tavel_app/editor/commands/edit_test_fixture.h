#pragma once

// Small documents for the tests of the editing operations, and the checks every edited document
// must pass.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "json/write.h"
#include "document/document.h"
#include "document/document_json.h"
#include "document/validate.h"
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::commands::fixture {

using document::Clip;
using document::ClipSource;
using document::Document;
using document::MediaItem;
using document::MediaKind;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;
using document::TrackKind;
using document::Transition;
using document::time::Rational;
using document::time::TimeRange;

inline Rational r(int64_t n, int64_t d = 1) {
    return Rational::make(n, d);
}

inline document::VideoFormat hd25() {
    document::VideoFormat f;
    f.width = 1920;
    f.height = 1080;
    f.rate = {25, 1};
    return f;
}

// A video file with stereo sound (100), a silent video (101), a sound file (102) and a picture (103).
inline std::vector<MediaItem> sample_media(Rational seconds = r(60)) {
    auto item = [&](uint64_t id, MediaKind kind, uint32_t channels) {
        MediaItem m;
        m.id = id;
        m.name = "media " + std::to_string(id);
        m.path = "/footage/" + std::to_string(id);
        m.kind = kind;
        m.duration = kind == MediaKind::image ? Rational{} : seconds;
        m.audio_channels = channels;
        return m;
    };
    return {item(100, MediaKind::video, 2), item(101, MediaKind::video, 0), item(102, MediaKind::audio, 2),
            item(103, MediaKind::image, 0)};
}

inline Clip media_clip(uint64_t id, Rational start, Rational duration, uint64_t media = 100) {
    Clip c = Clip::make(id, ClipSource::media(media), start, duration);
    c.name = "clip " + std::to_string(id);
    return c;
}

inline Track track(uint64_t id, std::vector<Clip> clips, TrackKind kind = TrackKind::video,
                   bool locked = false) {
    Track t;
    t.id = id;
    t.kind = kind;
    t.name = (kind == TrackKind::video ? "V" : "A") + std::to_string(id);
    t.locked = locked;
    t.clips = document::make_shared_list(std::move(clips));
    return t;
}

inline Track audio_track(uint64_t id, std::vector<Clip> clips, bool locked = false) {
    return track(id, std::move(clips), TrackKind::audio, locked);
}

inline document::Keyframe key(Rational t, double v) {
    document::Keyframe k;
    k.time = t;
    k.value = document::ParamValue::number(v);
    return k;
}

inline Transition transition_at(uint64_t id, Rational at) {
    Transition t;
    t.id = id;
    t.at = at;
    t.duration = r(1, 2);
    return t;
}

// A document whose only sequence (id 1, in view) holds the tracks; next_id is 1000 unless given.
inline Document document_with(std::vector<Track> video, std::vector<Track> audio, uint64_t next_id = 1000,
                              std::vector<MediaItem> media = sample_media()) {
    Sequence s = Sequence::make(1, "Sequence", hd25());
    s.video_tracks = document::make_shared_list(std::move(video));
    s.audio_tracks = document::make_shared_list(std::move(audio));
    Document d;
    d.timeline.media = document::make_shared_list(std::move(media));
    d.timeline.sequences = document::make_shared_list(std::vector<Sequence>{std::move(s)});
    d.timeline.next_id = next_id;
    d.active = 1;
    return d;
}

inline const Sequence& active_of(const Document& d) {
    const Sequence* s = find_active_sequence(d);
    if (!s)
        ADD_FAILURE() << "no active sequence";
    return *s;
}

inline const Track& video_of(const Document& d, size_t i) {
    return *(*active_of(d).video_tracks)[i];
}

inline const Track& audio_of(const Document& d, size_t i) {
    return *(*active_of(d).audio_tracks)[i];
}

// (id, start, end) of each clip, in track order.
using Span = std::tuple<uint64_t, Rational, Rational>;
inline std::vector<Span> spans(const Track& t) {
    std::vector<Span> out;
    for (const Shared<Clip>& c : *t.clips)
        out.emplace_back(c->id, c->start, c->end());
    return out;
}

inline std::vector<Rational> transition_times(const Track& t) {
    std::vector<Rational> out;
    for (const Shared<Transition>& tr : *t.transitions)
        out.push_back(tr->at);
    return out;
}

// Passes the document checks, and every clip and track id is used once and is no larger than next_id.
inline void expect_sound(const Document& d) {
    auto valid = document::validate_document(d);
    EXPECT_TRUE(valid) << (valid ? "" : document::to_string(valid.error()));
    std::unordered_set<uint64_t> seen;
    for (const Shared<MediaItem>& m : *d.timeline.media) {
        EXPECT_TRUE(seen.insert(m->id).second) << "media id " << m->id << " used twice";
        EXPECT_LE(m->id, d.timeline.next_id);
    }
    for (const Shared<Sequence>& s : *d.timeline.sequences) {
        for (const SharedList<Track>* list : {&s->video_tracks, &s->audio_tracks}) {
            for (const Shared<Track>& t : **list) {
                EXPECT_TRUE(seen.insert(t->id).second) << "track id " << t->id << " used twice";
                EXPECT_LE(t->id, d.timeline.next_id);
                for (const Shared<Clip>& c : *t->clips) {
                    EXPECT_TRUE(seen.insert(c->id).second) << "clip id " << c->id << " used twice";
                    EXPECT_LE(c->id, d.timeline.next_id);
                    if (c->link) {
                        EXPECT_LE(*c->link, d.timeline.next_id);
                    }
                }
            }
        }
    }
}

// The document as its file would hold it. Two documents that share records compare equal without
// looking inside them, so a record changed in place would go unseen by ==; their texts show it.
inline std::string content_of(const Document& d) {
    auto written = document::write_document_json(d);
    return written ? json::to_text(*written) : std::string("(not writable)");
}

// The tracks of the edited document at the positions listed are the very records of the original.
inline void expect_shared_tracks(const Document& before, const Document& after, std::vector<size_t> video,
                                 std::vector<size_t> audio) {
    for (size_t i : video)
        EXPECT_TRUE((*active_of(after).video_tracks)[i].shares_with((*active_of(before).video_tracks)[i]))
            << "video track " << i;
    for (size_t i : audio)
        EXPECT_TRUE((*active_of(after).audio_tracks)[i].shares_with((*active_of(before).audio_tracks)[i]))
            << "audio track " << i;
}

}  // namespace tavel_app::editor::commands::fixture
