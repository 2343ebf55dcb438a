/*
 * Builds small documents from plain values and opens one in an editor whose operations are
 * recorded rather than shown. The builders nest: clips go into tracks, tracks into a sequence,
 * sequences and media into a project, and Fixture takes the finished project.
 */
#pragma once

// Projects for the panel tests, built in code.

#include <string>
#include <vector>

#include "document/document.h"
#include "tavel_app/editor/ops/recording_ops.h"
#include "tavel_app/editor/tab/editor.h"

namespace tavel_app::editor::panels::testing {

using document::Clip;
using document::ClipSource;
using document::Document;
using document::make_shared_list;
using document::MediaItem;
using document::MediaKind;
using document::Sequence;
using document::Track;
using document::TrackKind;
using document::time::Rational;

// Seconds as an exact fraction: sec(5, 2) is 2.5 s, with no rounding at the edges of captions or
// frames.
inline Rational sec(int64_t n, int64_t d = 1) { return Rational::make(n, d); }

inline MediaItem media(uint64_t id, std::string name, MediaKind kind = MediaKind::video, Rational duration = sec(10),
                       uint32_t width = 1920, uint32_t height = 1080) {
    MediaItem item;
    item.id = id;
    item.name = std::move(name);
    item.kind = kind;
    item.duration = duration;
    item.width = width;
    item.height = height;
    return item;
}

inline Track track(uint64_t id, std::vector<Clip> clips, TrackKind kind = TrackKind::video) {
    Track t;
    t.id = id;
    t.kind = kind;
    t.clips = make_shared_list(std::move(clips));
    return t;
}

inline Sequence sequence(uint64_t id, std::vector<Track> video, std::vector<Track> audio = {}) {
    Sequence s = Sequence::make(id, "Main", document::VideoFormat{1920, 1080, {25, 1}, false, {1, 1}});
    s.video_tracks = make_shared_list(std::move(video));
    s.audio_tracks = make_shared_list(std::move(audio));
    return s;
}

inline Document project(std::vector<MediaItem> items, std::vector<Sequence> sequences, uint64_t active = 0) {
    Document d;
    d.timeline.media = make_shared_list(std::move(items));
    // An active id of 0 means the first sequence. Its id is read before the next line moves the
    // list away; with no sequences it stays 0.
    if (!sequences.empty() && active == 0) active = sequences.front().id;
    d.timeline.sequences = make_shared_list(std::move(sequences));
    // Ids given by hand should stay below this, clear of the ones handed out later.
    d.timeline.next_id = 1000;
    d.active = active;
    return d;
}

// An editor with one tab over the project, and the recording operations reading it.
struct Fixture {
    explicit Fixture(Document document) {
        editor.open_project_tab(std::move(document), "Demo", tab::kNoGuideTemplate);
        // The operations point at this object's own members, so a Fixture must not be copied or
        // moved.
        ops.fields.editor = &editor;
        ops.fields.view = &view;
    }
    tab::DocumentTab& tab() { return *editor.active_tab(); }

    tab::Editor editor;
    ops::ViewState view;
    ops::RecordingOps ops;
};

}  // namespace tavel_app::editor::panels::testing
