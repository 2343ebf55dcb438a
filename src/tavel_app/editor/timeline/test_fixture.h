/*
 * Lets tests place clips at exact times without loading a project. The small builders make times,
 * clips and tracks, and four_tracks joins empty tracks into a sequence that video_track and
 * audio_track open for writing. The finished sequence is then moved into a document and opened as
 * an editor tab, so fill it before calling open.
 */
#pragma once

// Sequences built in code for the timeline's tests.

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "l10n/language.h"
#include "tavel_app/editor/tab/editor.h"

namespace tavel_app::editor::timeline::testing {

using document::Clip;
using document::ClipSource;
using document::Document;
using document::make_shared_list;
using document::Sequence;
using document::Track;
using document::TrackKind;
using document::time::Rational;

inline Rational r(int64_t n, int64_t d = 1) {
    return Rational::make(n, d);
}

// Every clip made below points at this media id; document_of adds no media item for it.
inline constexpr uint64_t kMedia = 90;

inline Clip clip(uint64_t id, Rational start, Rational duration) {
    return Clip::make(id, ClipSource::media(kMedia), start, duration);
}

inline Track track(uint64_t id, TrackKind kind, std::vector<Clip> clips = {}) {
    Track t;
    t.id = id;
    t.kind = kind;
    t.clips = make_shared_list(std::move(clips));
    return t;
}

// Video tracks 11 (V1) and 12 (V2), audio tracks 21 (A1) and 22 (A2), at 25 frames a second.
inline Sequence four_tracks() {
    Sequence s = Sequence::make(1, "Main", document::VideoFormat{1920, 1080, {25, 1}, false, {1, 1}});
    s.video_tracks = make_shared_list(std::vector<Track>{track(11, TrackKind::video), track(12, TrackKind::video)});
    s.audio_tracks = make_shared_list(std::vector<Track>{track(21, TrackKind::audio), track(22, TrackKind::audio)});
    return s;
}

inline Document document_of(Sequence sequence) {
    Document d;
    // The id has to be read before the next line moves the sequence away.
    d.active = sequence.id;
    d.timeline.sequences = make_shared_list(std::vector<Sequence>{std::move(sequence)});
    // Well above the ids used in this fixture, which leaves room for tests to pick their own small
    // ids.
    d.timeline.next_id = 1000;
    return d;
}

inline tab::DocumentTab& open(tab::Editor& editor, Sequence sequence) {
    // Set before the tab opens, so that a language chosen earlier in the process has no effect on
    // it.
    l10n::set_language(l10n::Language::English);
    return editor.open_project_tab(document_of(std::move(sequence)), "Test", tab::kNoGuideTemplate);
}

inline Track& video_track(Sequence& s, size_t i) {
    // The list and the track in it are each held as shared values, so both need make_writable. The
    // index is not checked.
    return s.video_tracks.make_writable()[i].make_writable();
}
inline Track& audio_track(Sequence& s, size_t i) {
    return s.audio_tracks.make_writable()[i].make_writable();
}

}  // namespace tavel_app::editor::timeline::testing
