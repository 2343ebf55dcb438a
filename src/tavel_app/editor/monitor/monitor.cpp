/*
 * Runs playback in the editor's monitor: the clock, the sound, the level meters and the picture.
 * Each tick reads the play time, moves the playhead, reads the meters and asks for a picture when
 * the wanted one has changed. Sound graphs and pictures are made in the background from a copy of
 * the document and handed back through the UI executor, with at most one of each under way. Code
 * that changes what should be heard marks the output stale, since a rebuild is otherwise skipped
 * when the installed graph matches. Slower work on some ticks ends the merge window of the undo
 * history and starts autosaves.
 */
#include "tavel_app/editor/monitor/monitor.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "common/audio_core/frames.h"
#include "json/write.h"
#include "logging/log.h"
#include "raster-core/convert/frame_recycling.h"
#include "document/document_json.h"
#include "document/package/save.h"
#include "document/time/frame_rate.h"
#include "tavel_app/editor/commands/edit_time.h"
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::monitor {
namespace {

namespace command = ::audio::engine::command;
using ::audio::engine::AudioEngine;

constexpr const char* kLog = "tavel_app::editor::monitor";
constexpr const char* kEditorLog = "tavel_app::editor";
// A meter falls to no less than 85% of its last value per reading: from 1.0 in silence to 0.85,
// then 0.7225.
constexpr float kDecay = 0.85f;
using tab::kMediaCacheBudget;

// The pointer is borrowed from the document and must not outlive it.
const document::MediaItem* media_item(const document::Document& d, uint64_t id) {
    for (const auto& m : *d.timeline.media)
        if (m->id == id) return &*m;
    return nullptr;
}

// Times before zero count as frame 0, as a frame position is unsigned.
uint64_t frames_of(Rational time, uint32_t rate) {
    return common::audio_core::frames_at(std::max(time.to_seconds(), 0.0), rate);
}

// The first cell of a key, or none.
std::optional<size_t> cell_of(const std::vector<LevelKey>& keys, uint32_t kind, uint64_t id) {
    // There is one master, so its id is not compared.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].kind == kind && (kind == LevelKey::Master || keys[i].id == id)) return i;
    return std::nullopt;
}

// Left and right peaks of a cell. Silence is returned for a missing cell or an index beyond the
// cells, so a meter row without a counterpart in the graph simply falls.
std::pair<float, float> take_peaks(const AudioOutput& output, std::optional<size_t> cell) {
    if (!cell || !output.level_cells || *cell >= output.level_cells->size()) return {0.0f, 0.0f};
    return {output.level_cells->take_peak(*cell, 0), output.level_cells->take_peak(*cell, 1)};
}

std::unordered_map<uint64_t, std::filesystem::path> media_paths(const document::Document& d) {
    std::unordered_map<uint64_t, std::filesystem::path> paths;
    for (const auto& m : *d.timeline.media) paths.emplace(m->id, m->path);
    return paths;
}

}  // namespace

// Without a device in the services, the system's own output is used.
Monitor::Monitor(tab::Editor& editor_, MonitorServices services) : editor(editor_), services_(std::move(services)) {
    if (services_.device == nullptr) services_.device = &platform::sound_output::system_output();
}

void Monitor::notify() {
    if (services_.notify) services_.notify();
}

// False when there is no output or the engine did not take the command. After a successful send
// the output is advanced, so that the command also takes effect when no device is pulling sound.
bool Monitor::send(::audio::engine::EngineCommand c) {
    if (!output) return false;
    if (!AudioEngine::send(output->handle(), std::move(c), false)) return false;
    output->advance_without_device(now());
    return true;
}

// Seeks count frames at the output's rate, unlike the start position of a rebuild job, which
// counts at the sequence's rate.
bool Monitor::send_seek(Rational time) {
    return output && send(command::Seek{frames_of(time, output->rate())});
}

// Opens the output on first use and rebuilds the graph in the background unless the installed one
// already fits. It is not an immediate start: sound begins in install_monitor_graph once the mix
// is back on the UI side.
void Monitor::start_monitor_sound() {
    // Calls during a rebuild collapse into one flag, so ten quick edits cost one further rebuild,
    // not ten.
    if (rebuild_in_flight) {
        rebuild_requested = true;
        return;
    }
    if (!output) output = open_output(*services_.device, now());
    tab::DocumentTab* tab = editor.active_tab();
    if (tab == nullptr) return;
    const document::Document& doc = tab->current_project();
    const document::Sequence* sequence = commands::find_active_sequence(doc);
    // The key holds no play position. Callers that need a rebuild from a new place, such as
    // set_playhead, must set the state to Stale to get past the check below.
    const GraphKey key{tab->session_id, tab->revision, sequence ? sequence->audio.sample_rate : 0};
    if (output->state == AudioOutput::State::Installed && output->graph_key == key) return;

    if (!tab->media_cache) {
        tab->media_cache = media::cache::MediaCache::create(kMediaCacheBudget);
        tab->media_cache->set_paths(media_paths(doc));
    }
    RebuildJob job;
    // The job has its own copy, so edits made meanwhile do not reach the background work.
    job.document = doc;
    if (tab->source) job.source = SourceSound{tab->source->media, tab->source->in, tab->source->out};
    job.media_cache = tab->media_cache;
    job.sounds = sounds_;
    job.output_rate = output->rate();
    job.for_source = clock && clock->source_mode;
    if (sequence != nullptr) {
        const Rational from = clock ? play_time(now()) : job.for_source && tab->source ? tab->source->position : tab->playhead;
        // Counted at the sequence's sample rate: 2 s in a 44,100 Hz sequence is frame 88,200 even
        // when the output runs at 48,000.
        job.play_from = frames_of(from, sequence->audio.sample_rate);
        job.pressed = std::chrono::steady_clock::now();
        // The loop start is passed on only for a range with some length; an empty one cannot be
        // looped.
        if (const auto range = source_view(); loop && range && range->start < range->end)
            job.loop_from = frames_of(range->start, sequence->audio.sample_rate);
    }
    rebuild_in_flight = true;
    Executor* executor = services_.executor;
    // The monitor may be gone when the work finishes. The posted closure checks this before it
    // touches any member, and the executor is captured by itself so that the background part need
    // not read it through the monitor.
    std::weak_ptr<bool> alive = alive_;
    executor->run_in_background([this, executor, alive, key, job = std::move(job)] {
        // Held through a shared pointer so that the closure can be passed on without copying the
        // mix.
        auto mix = std::make_shared<std::optional<MonitorMix>>(rebuild_graph(job));
        executor->post_to_ui([this, alive, key, mix] {
            if (alive.lock()) install_monitor_graph(std::move(*mix), key);
        });
    });
}

// Takes in the result of a rebuild. No mix, a graph for another sample rate or a refused command
// leaves the previous graph and its keys in place; the in-flight flag is cleared in every case, or
// no later rebuild could start.
void Monitor::install_monitor_graph(std::optional<MonitorMix> mix, GraphKey key) {
    rebuild_in_flight = false;
    if (mix && mix->graph && output) {
        if (mix->graph->sample_rate != output->rate()) {
            const AudioError dropped = AudioError::invalid("graph compiled for another sample rate");
            logging::log(logging::Level::Debug, kLog, "{}", common::audio_core::to_string(dropped));
        } else {
            // Copied before the graph is moved into the command, as the meters go on reading these
            // cells afterwards.
            auto cells = mix->graph->levels;
            if (AudioEngine::send(output->handle(), command::InstallGraph{std::move(mix->graph)}, output->answers)) {
                output->answers = true;
                // State, key, level keys and cells change together and only once the engine has
                // accepted the graph, so the meters do not look up cells of a graph that was not
                // installed.
                output->state = AudioOutput::State::Installed;
                output->graph_key = key;
                output->level_keys = std::move(mix->level_keys);
                output->level_cells = std::move(cells);
                meter_rows = std::move(mix->meter_rows);
                if (clock && clock->rate == 1.0 && sound_follows_clock_) {
                    // An edit during play: the engine plays on from where it is, and a graph of
                    // the same shape carries on the running sound; a seek would cut every tail.
                    output->advance_without_device(now());
                } else if (clock && clock->rate == 1.0) {
                    const Rational t = play_time(now());
                    const bool placed = AudioEngine::send(output->handle(), command::SetLoop{false, std::nullopt}, false) &&
                                        AudioEngine::send(output->handle(), command::Seek{frames_of(t, output->rate()), true}, false);
                    if (placed) {
                        // The meter would otherwise mix the sound before the jump into its reading.
                        output->handle().reset_loudness();
                        short_term_loudness.reset();
                        if (AudioEngine::send(output->handle(), command::Play{}, false)) {
                            sound_follows_clock_ = true;
                            output->advance_without_device(now());
                        }
                    }
                }
            }
        }
    }
    // An edit made while the rebuild ran is heard only through one more rebuild.
    if (rebuild_requested) {
        rebuild_requested = false;
        // A seek leaves session and revision as they were, so without this the key could match and
        // the requested rebuild would be skipped.
        if (output) output->state = AudioOutput::State::Stale;
        start_monitor_sound();
    }
    notify();
}

// The range playback runs in: the opened file in source mode, otherwise the active sequence. In
// and out points count only while looping: a 10 s file with in at 2 s and out at 6 s gives 2 to 6
// with loop on and 0 to 10 with it off. Nothing when there is no tab, file or sequence to play.
std::optional<PlayRange> Monitor::source_view() const {
    const tab::DocumentTab* tab = editor.active_tab();
    if (tab == nullptr) return std::nullopt;
    const document::Document& doc = tab->current_project();
    if (tab->source_mode) {
        if (!tab->source) return std::nullopt;
        const document::MediaItem* item = media_item(doc, tab->source->media);
        if (item == nullptr) return std::nullopt;
        // A still image has no length of its own to play, so it is given five seconds.
        const Rational length = item->kind == document::MediaKind::image ? Rational::integer(5) : item->duration;
        PlayRange range{Rational{}, length};
        if (loop && tab->source->in) range.start = *tab->source->in;
        if (loop && tab->source->out) range.end = *tab->source->out;
        return range;
    }
    const document::Sequence* sequence = commands::find_active_sequence(doc);
    if (sequence == nullptr) return std::nullopt;
    if (loop && sequence->in_out) return PlayRange{sequence->in_out->start, sequence->in_out->end()};
    return PlayRange{Rational{}, sequence->duration()};
}

void Monitor::start_playback(double rate) {
    tab::DocumentTab* tab = editor.active_tab();
    if (tab == nullptr) return;
    const bool source_mode = tab->source_mode && tab->source.has_value();
    Rational from = source_mode ? tab->source->position : tab->playhead;
    if (rate > 0) {
        // Pressing play at the end starts over: in a range of 0 to 10 s, a playhead at 10 plays
        // from 0.
        if (auto range = source_view(); range && from >= range->end) from = range->start;
    }
    clock = PlaybackClock{now(), from, rate, source_mode};
    // Tells the next install that the engine must be placed and started, not merely given a new
    // graph.
    sound_follows_clock_ = false;
    if (services_.guide_step) services_.guide_step("play");
    if (rate == 1.0) {
        // Forces a rebuild even for an unchanged document, because the installed mix was built for
        // another start position.
        if (output) output->state = AudioOutput::State::Stale;
        start_monitor_sound();
    } else {
        // Sound is played at normal speed only. At other rates the engine is stopped and the wall
        // clock alone moves the picture.
        send(command::Stop{});
    }
}

void Monitor::stop_playback() {
    if (!clock) return;
    clock.reset();
    sound_follows_clock_ = false;
    send(command::Stop{});
    track_levels.clear();
    master_levels = {0.0f, 0.0f};
    short_term_loudness.reset();
    // The picture is asked for again on the next request, now under the larger size bound for a
    // monitor at rest.
    picture_key.reset();
    notify();
}

// Moves the position of the source file or the timeline, whichever is shown. The time is clamped
// to zero and snapped to a frame first, so that clock, engine and playhead all get the same value.
void Monitor::set_playhead(Rational time) {
    tab::DocumentTab* tab = editor.active_tab();
    if (tab == nullptr) return;
    if (time.is_negative()) time = Rational{};
    time = editor.snap_to_frame(time);
    if (tab->source_mode && tab->source)
        tab->source->position = time;
    else
        editor.set_playhead(time);
    // The clock restarts from the new place; otherwise the next tick would compute the time from
    // the old start and jump back.
    if (clock) {
        clock->start_instant = now();
        clock->start_time = time;
    }
    send_seek(time);
    // A seek during play rebuilds the mix from the new place, so that a long stretched clip is
    // stretched from there rather than heard only once its stretch has come that far.
    if (clock && clock->rate == 1.0 && !clock->source_mode) {
        if (output) output->state = AudioOutput::State::Stale;
        start_monitor_sound();
    }
}

// To be called after a document change. At rest the graph is only marked stale and rebuilt on the
// next play; during timeline playback the rebuild starts at once.
void Monitor::refresh_after_edit() {
    editor.refresh_after_edit();
    picture_key.reset();
    if (output) output->state = AudioOutput::State::Stale;
    if (clock && !clock->source_mode) start_monitor_sound();
}

// Makes a fader move audible at once by changing the running mix instead of rebuilding it. It does
// nothing unless the timeline is playing and a graph is installed, since the track numbers come
// from that graph's keys.
void Monitor::send_track_fader(uint64_t document_track, std::optional<double> volume_db, std::optional<double> pan) {
    if (!clock || clock->source_mode || !output || output->state != AudioOutput::State::Installed) return;
    for (const MeterRow& row : meter_rows) {
        if (row.kind != LevelKey::Track || row.document_track != document_track) continue;
        // The position among the level keys is also the track index the engine commands take.
        const std::optional<size_t> index = cell_of(output->level_keys, LevelKey::Track, row.session_track);
        if (!index) continue;
        // The mix's own ranges; a value that is not a number changes nothing.
        if (volume_db && std::isfinite(*volume_db))
            send(command::SetTrackVolume{*index, static_cast<float>(std::clamp(*volume_db, -60.0, 12.0))});
        if (pan && std::isfinite(*pan))
            send(command::SetTrackPan{*index, static_cast<float>(std::clamp(*pan, -1.0, 1.0))});
    }
}

// Position by elapsed time and rate, not below zero. Starting at 10 s, 1.5 s at rate 2 gives 13 s,
// while 12 s at rate -1 would give -2 s and is held at 0. The clock must be set.
Rational Monitor::wall_clock_time(Instant at) const {
    const double elapsed = std::chrono::duration<double>(at - clock->start_instant).count();
    double moved = elapsed * clock->rate;
    // An undefined product leaves the position at the start time, and an infinite one goes to the
    // end in its direction, so neither reaches the conversion to a Rational.
    if (std::isnan(moved)) moved = 0.0;
    if (std::isinf(moved)) return moved > 0 ? Rational::max() : Rational{};
    const Rational t = clock->start_time + Rational::from_seconds(moved, 1'000'000);
    return t.is_negative() ? Rational{} : t;
}

// The position to show at an instant; the clock must be set. With a device playing the installed
// graph at normal speed, the engine's frame count decides, so the picture follows the sound.
// Otherwise, for instance while the first graph is still being built, the wall clock is used.
Rational Monitor::play_time(Instant at) const {
    // Only a real device is a clock: the engine without one renders at most 8,192 frames a call,
    // so after any stall of the UI it would leave the picture behind.
    if (clock->rate == 1.0 && output && output->has_device() && output->state == AudioOutput::State::Installed &&
        output->handle().status().playing.load(std::memory_order_relaxed) &&
        !platform::sound_output::sound_disabled_by_environment()) {
        const uint64_t frames = output->handle().status().position.load(std::memory_order_relaxed);
        // Frames at the output's rate: 96,000 at 48,000 Hz is 2 s. The count is capped because the
        // numerator is signed.
        return Rational::make(static_cast<int64_t>(std::min<uint64_t>(frames, INT64_MAX)), output->rate());
    }
    return wall_clock_time(at);
}

void Monitor::tick() {
    ++ticks_;
    audio_task(ticks_ % kHousekeepingEvery == 0);
}

void Monitor::audio_task(bool housekeeping_due) {
    // One reading serves the whole tick, so position, frame history and autosave times agree.
    const Instant at = now();
    if (!clock) {
        if (output) output->advance_without_device(at);
    } else {
        Rational t = play_time(at);
        // With nothing to play the range is 0 to 0, which any time has reached; as it is empty it
        // cannot loop, so playback stops.
        const PlayRange range = source_view().value_or(PlayRange{});
        bool stop = false;
        const bool backwards = clock->rate < 0;
        if (t >= range.end || (backwards && t <= range.start)) {
            if (loop && range.start < range.end) {
                t = backwards ? range.end : range.start;
                // The clock is anchored at the wrap, or the next tick would find the time past the
                // end again.
                clock->start_instant = at;
                clock->start_time = t;
                send_seek(t);
            } else {
                t = backwards ? range.start : range.end;
                stop = true;
            }
        }
        if (tab::DocumentTab* tab = editor.active_tab()) {
            // The playhead rests on the frame being shown, so that a pause, and every edit at the
            // playhead, lands on a frame; the clock keeps the exact time.
            if (const document::Sequence* sequence = commands::find_active_sequence(tab->current_project()))
                t = commands::frame_at_or_before(sequence->video.rate, t);
            if (clock->source_mode) {
                if (tab->source) tab->source->position = t;
            } else {
                tab->playhead = t;
                // The view follows the playhead. It scrolls when the playhead is left of the view
                // or in its last 5%, and then puts it 10% in: with 100 s visible from 0, a
                // playhead at 96 s moves the start to 86 s.
                tab::TimelineView& view = tab->view;
                const double span = static_cast<double>(view.width) / view.zoom;
                const double ts = t.to_seconds();
                // A zoom of zero makes the span infinite or undefined; both are ruled out before
                // the view is moved.
                if (view.zoom > 0 && std::isfinite(span) && (view.start > ts || ts > view.start + span - 0.05 * span))
                    view.start = std::max(ts - 0.1 * span, 0.0);
            }
            if (const document::Sequence* sequence = commands::find_active_sequence(tab->current_project())) {
                const int64_t frame = document::time::time_to_frame(sequence->video.rate, t, false);
                // One entry per change of frame, and those older than a second are removed, so the
                // list covers the frames shown in the last second.
                if (shown_frames.empty() || shown_frames.back().second != frame) shown_frames.emplace_back(at, frame);
                while (!shown_frames.empty() && at - shown_frames.front().first > std::chrono::seconds(1))
                    shown_frames.pop_front();
            }
        }
        if (output) {
            output->advance_without_device(at);
            read_levels();
        }
        // Stopping comes after the playhead has been put on the end and the meters have been read.
        // Done earlier, read_levels would fill in the levels that stop_playback clears.
        if (stop) stop_playback();
        notify();
    }
    // Also runs at rest: a seek or an edit made between ticks gets its picture here.
    request_picture();
    if (housekeeping_due && !editor.tabs().empty()) housekeeping(at);
}

// Updates the meters from the installed graph's cells: a louder peak shows at once, a quieter one
// lets the meter fall by kDecay. An output must exist.
void Monitor::read_levels() {
    for (const MeterRow& row : meter_rows) {
        const auto [left, right] = take_peaks(*output, cell_of(output->level_keys, row.kind, row.session_track));
        // Zero comes first, so a peak that is not a number loses the comparison and is passed
        // over.
        const float level = std::max({0.0f, left, right});
        const auto found = track_levels.find(row.document_track);
        const float previous = found == track_levels.end() ? 0.0f : found->second;
        // A stored value that is not a number is replaced, as it would otherwise persist through
        // every later multiplication.
        track_levels[row.document_track] = (std::isnan(previous) || level > kDecay * previous) ? level : kDecay * previous;
    }
    short_term_loudness = output->handle().read_loudness();
    const auto [left, right] = take_peaks(*output, cell_of(output->level_keys, LevelKey::Master, 0));
    const float peaks[2] = {left, right};
    for (size_t side = 0; side < 2; ++side) {
        const float decayed = kDecay * master_levels[side];
        master_levels[side] = std::isnan(decayed) ? peaks[side] : std::max(peaks[side], decayed);
    }
}

void Monitor::request_picture() {
    tab::DocumentTab* tab = editor.active_tab();
    if (tab == nullptr) return;
    const document::Document& doc = tab->current_project();
    const document::Sequence* sequence = commands::find_active_sequence(doc);
    if (sequence == nullptr) return;
    // The width aims at twice the recorded view size, up to 960 in play and 1920 at rest, rounded
    // up to a multiple of 64 and at least 128. A view of 500 asks for 1000: 960 in play, 1024 at
    // rest. The rounding keeps small resizes from changing the key and causing a new picture.
    const double bound = playing() ? 960.0 : 1920.0;
    const double recorded = view_size ? 2.0 * static_cast<double>(*view_size) : 1600.0;
    const double wanted = std::ceil(std::min(bound, recorded) / 64.0);
    const auto size = static_cast<uint32_t>(std::max(128.0, 64.0 * (std::isfinite(wanted) ? wanted : 0.0)));

    PictureKey key;
    key.session_id = tab->session_id;
    key.revision = tab->revision;
    key.size = size;
    key.captions = captions;
    Rational time = tab->playhead;
    if (tab->source_mode && tab->source) {
        key.kind = PictureKind::Source;
        key.media = tab->source->media;
        time = tab->source->position;
    } else {
        key.kind = PictureKind::Program;
    }
    key.frame = document::time::time_to_frame(sequence->video.rate, time, false);
    // The key covers document state, size, captions and frame, so ticks on which none of these
    // changed cost no rendering.
    if (picture_key == key) return;
    if (picture_in_flight) {
        // Out of play the monitor shows where the user points: a picture overtaken by a newer one
        // gives up (a step back in long-GOP media decodes from the key frame), and the newest
        // starts once it has. Playback keeps each picture it asked for, to show the frames as
        // they come.
        if (!playing() && picture_stop_) picture_stop_->request_stop();
        return;
    }

    // Set when the picture is requested, not when it arrives. A picture that is given up must
    // therefore clear the key to be asked for again.
    picture_key = key;
    picture_in_flight = true;
    ++picture_requests;
    if (!frame_slot) frame_slot = std::make_shared<FrameSlot>();
    if (!tab->media_cache) {
        tab->media_cache = media::cache::MediaCache::create(kMediaCacheBudget);
        tab->media_cache->set_paths(media_paths(doc));
    }
    // Each picture gets a fresh stop source, as a stop once requested cannot be taken back.
    picture_stop_.emplace();
    PictureJob job{key.kind, key.media, time, doc, picture_requests, tab->media_cache, size, captions,
                   picture_stop_->get_token()};
    Executor* executor = services_.executor;
    PictureRenderer* renderer = services_.pictures;
    std::weak_ptr<bool> alive = alive_;
    executor->run_in_background([this, executor, renderer, alive, job = std::move(job)] {
        auto picture = std::make_shared<std::optional<MonitorPicture>>(renderer ? renderer->render(job) : std::nullopt);
        executor->post_to_ui([this, alive, picture, kind = job.kind, stop = job.stop] {
            if (!alive.lock()) return;
            // Stopped with no result: the frame slot keeps what it shows and the newest picture is
            // asked for directly.
            if (stop.stop_requested() && !*picture) {
                picture_given_up();
                return;
            }
            // A picture finished before it heard of the newer one is still nearer to it than the
            // one shown.
            store_monitor_picture(std::move(*picture), kind);
            // The user has already moved on, so the next request is made here without waiting for
            // a tick.
            if (stop.stop_requested()) request_picture();
        });
    });
}

void Monitor::picture_given_up() {
    picture_in_flight = false;
    picture_stop_.reset();
    // The frame it was for has not been shown: asked for again, it is drawn.
    picture_key.reset();
    request_picture();
}

void Monitor::store_monitor_picture(std::optional<MonitorPicture> picture, PictureKind kind) {
    picture_in_flight = false;
    picture_stop_.reset();
    // The people cut-out finds its model damaged while drawing; the notice waits for the picture.
    if (services_.report_removed_model) services_.report_removed_model("people");
    if (!frame_slot) frame_slot = std::make_shared<FrameSlot>();
    // Declared outside the lock, so that the old storage is handed back after the mutex has been
    // released.
    std::vector<uint8_t> replaced;
    {
        std::lock_guard lock(frame_slot->mutex);
        // A program picture that could not be drawn leaves the one shown before; a file in the
        // source view that gives none shows nothing rather than another file's picture.
        if (picture || kind == PictureKind::Source) {
            if (frame_slot->picture) replaced = std::move(frame_slot->picture->bgra);
            frame_slot->picture = std::move(picture);
        }
        // Advanced even when no picture came, so the slot tells that this request has been
        // answered.
        frame_slot->request = picture_requests;
    }
    // The next picture is drawn into the storage of the one it replaced.
    raster_core::convert::recycle_bytes(std::move(replaced));
    notify();
}

// Ends stale merge windows and starts the autosaves that are due. The session ids are collected
// first and each tab is looked up again before use, so no reference into the tab list is held from
// one step to the next.
void Monitor::housekeeping(Instant at) {
    std::vector<uint32_t> sessions;
    for (const tab::DocumentTab& tab : editor.tabs()) sessions.push_back(tab.session_id);
    for (uint32_t session : sessions) {
        tab::DocumentTab* tab = editor.tab_with_session(session);
        if (tab == nullptr) continue;
        const auto marker = tab->history.last_edit();
        // After 600 ms without an edit the window closes, and the next interactive edit gets an
        // undo step of its own.
        if (marker && at - *marker >= std::chrono::milliseconds(600)) tab->history.clear_last_edit();
    }
    // A drag holds back autosaves but not the closing of merge windows above.
    if (editor.drag) return;
    for (uint32_t session : sessions) {
        tab::DocumentTab* tab = editor.tab_with_session(session);
        if (tab == nullptr) continue;
        const tab::AutosaveState& state = tab->autosave;
        // Skips tabs with a write under way, with nothing unsaved, or whose present revision is
        // already in the journal.
        if (state.in_flight || tab->is_saved() || state.autosaved_revision == tab->revision || !tab->first_edit)
            continue;
        // The interval runs from the later of the first unprotected edit and the last attempt.
        // After a failed write the old edit time is restored, and the last attempt then makes the
        // retry wait a full interval.
        const Instant since = std::max(*tab->first_edit, state.last_autosave.value_or(*tab->first_edit));
        // Autosave also waits for a pause in editing, so it does not start in the middle of a
        // burst of edits.
        const bool quiet = !tab->last_edit || at - *tab->last_edit >= state.quiet_time;
        const bool due = at - since >= state.interval;
        if (quiet && due) autosave_tab(*tab, at);
    }
}

// Writes the tab's journal through the autosave service. A failure before the job is handed over
// returns with first_edit and in_flight untouched, so the tab stays due.
void Monitor::autosave_tab(tab::DocumentTab& tab, Instant at) {
    if (services_.autosave == nullptr) return;
    tab::JournalChunkSet chunks;
    // Chunks prepared beforehand are used up by one autosave; without them they are written here.
    if (tab.autosave.prepared_chunks) {
        chunks = std::move(*tab.autosave.prepared_chunks);
        tab.autosave.prepared_chunks.reset();
    } else {
        auto written = services_.autosave->write_journal_chunks(tab.session_id);
        if (!written) {
            logging::log(logging::Level::Warn, kEditorLog, "the autosave journal could not be written: {}", written.error());
            return;
        }
        chunks = std::move(*written);
    }
    auto content = document::package::write_document_json(tab.current_project(), tab.package);
    if (!content) {
        logging::log(logging::Level::Warn, kEditorLog, "the autosave journal could not be written: {}",
                     document::to_string(content.error()));
        return;
    }
    AutosaveJob job{tab.session_id,
                    tab.revision,
                    std::move(*content),
                    tab.name,
                    tab.path,
                    services_.wall_seconds ? services_.wall_seconds() : 0,
                    std::move(chunks)};
    // Kept for the callback, which puts it back if the write fails. Clearing it now lets an edit
    // made during the write count as new unprotected work.
    const std::optional<Instant> first_edit = tab.first_edit;
    tab.first_edit.reset();
    tab.autosave.last_autosave = at;
    tab.autosave.in_flight = true;
    std::weak_ptr<bool> alive = alive_;
    const uint32_t session = tab.session_id;
    const uint64_t revision = tab.revision;
    services_.autosave->autosave(std::move(job), [this, alive, session, revision,
                                                  first_edit](std::expected<void, std::string> result) {
        if (!alive.lock()) return;
        // The tab is found by its session id, since it may have been closed while the write ran.
        tab::DocumentTab* done = editor.tab_with_session(session);
        if (done == nullptr) return;
        done->autosave.in_flight = false;
        if (result) {
            // If the project was saved in the meantime the journal is no longer needed. Otherwise
            // the revision that was written is recorded, not the present one, so later edits still
            // count as unprotected.
            if (done->is_saved())
                services_.autosave->discard(session);
            else
                done->autosave.autosaved_revision = revision;
            notify();
            return;
        }
        // Unprotected work must be tried again on a later tick rather than wait for another edit.
        if (!done->first_edit) done->first_edit = first_edit;
        logging::log(logging::Level::Warn, kEditorLog, "the autosave journal could not be written: {}", result.error());
    });
}

}  // namespace tavel_app::editor::monitor
