/*
 * Drives the editor's Monitor by hand through playback, sound rebuilds, picture requests and
 * autosave, with the clock, the threads, the sound device, the picture drawing and the journal
 * writing replaced by fakes. A test moves the fixture's `now`, calls `tick` or `audio_task`, and
 * then drains the executor, which holds queued work until that moment, so the state between a
 * request and its result can be checked. Sound goes either to the fake device's sink, which the
 * test pulls, or, under the environment switch, to an output without a device that goes by the
 * clock. A Monitor is handed pointers to the fakes, so tests make it a local that dies before
 * them.
 */
#include "tavel_app/editor/monitor/monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>

#include "document/audio_effect_json.h"
#include "document/time/frame_rate.h"
#include "logging/log.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/tab/test_fixture.h"

namespace tavel_app::editor::monitor {
namespace {

namespace engine = ::audio::engine;
namespace so = ::platform::sound_output;
using namespace std::chrono_literals;
using tab::testing::at_ms;
using tab::testing::r;

// Queued work waits here until a test calls `run_all`, so "in flight" is a state a test can hold
// as long as it likes: it can edit, move the clock or ask again before the result arrives.
class ManualExecutor final : public Executor {
  public:
    void run_in_background(std::function<void()> work) override { background.push_back(std::move(work)); }
    void post_to_ui(std::function<void()> continuation) override { ui.push_back(std::move(continuation)); }
    // Runs the background work, then the continuations it posted.
    void run_all() {
        // The outer loop goes round again because a continuation may queue new background work. An
        // edit during a rebuild depends on this: the first result's continuation asks for the
        // second rebuild, and one `run_all` finishes both.
        while (!background.empty() || !ui.empty()) {
            while (!background.empty()) {
                // The task is moved out and popped before it runs, since it may push to the same
                // queue while it is running.
                auto work = std::move(background.front());
                background.pop_front();
                work();
            }
            while (!ui.empty()) {
                auto next = std::move(ui.front());
                ui.pop_front();
                next();
            }
        }
    }
    std::deque<std::function<void()>> background, ui;
};

// A device whose callback the test drives by hand.
class FakeDevice final : public so::OutputDevice {
  public:
    struct Stream final : so::OutputStream {};
    std::expected<so::DeviceChoice, AudioError> probe() override {
        ++probes;
        if (probe_error) return std::unexpected(*probe_error);
        return so::DeviceChoice{0, rate, config, 0.01};
    }
    std::expected<std::unique_ptr<so::OutputStream>, AudioError> start(const so::DeviceChoice&,
                                                                        std::unique_ptr<so::OutputSink> s) override {
        // The sink is kept here, not in the stream, so a test can call it directly. A second start
        // replaces it and frees the previous sink.
        sink = std::move(s);
        return std::make_unique<Stream>();
    }
    // The device asks for `frames` frames.
    std::vector<float> pull(size_t frames) {
        // The buffer holds interleaved floats, so this suits the Float32 configuration. The device
        // must have been started first, as `sink` is null until then.
        std::vector<float> out(frames * config.channels);
        sink->fill(out.data(), frames);
        return out;
    }
    std::optional<AudioError> probe_error;
    uint32_t rate = 48000;
    so::OutputConfig config{so::SampleFormat::Float32, 2};
    std::unique_ptr<so::OutputSink> sink;
    int probes = 0;
};

class FakePictures final : public PictureRenderer {
  public:
    std::optional<MonitorPicture> render(const PictureJob& job) override {
        // Only the requested size is recorded. The picture itself is a fixed single pixel, enough
        // to tell a result from none.
        jobs.push_back(job.size);
        return MonitorPicture{{1, 2, 3, 4}, 1, 1};
    }
    std::vector<uint32_t> jobs;
};

// Draws a picture that names the job (its place among the jobs run); a job whose stop was asked by
// the time it runs gives up, as the processor does between its steps, unless told to finish.
class StoppablePictures final : public PictureRenderer {
  public:
    std::optional<MonitorPicture> render(const PictureJob& job) override {
        // The job is counted before its stop is looked at, so one that gives up still takes a
        // number. After one abandoned job the next picture therefore carries 2 in its first byte,
        // the same as after one that finished.
        asked.push_back(job.time);
        if (job.stop.stop_requested() && !finishes) {
            ++given_up;
            return std::nullopt;
        }
        return MonitorPicture{{static_cast<uint8_t>(asked.size()), 0, 0, 255}, 1, 1};
    }
    std::vector<Rational> asked;
    int given_up = 0;
    bool finishes = false;
};

// Stands in for the journal writer. `autosave` only stores the job and its callback, so a write
// stays in flight until the test calls `done` with success or an error; only the latest callback
// is kept.
class FakeAutosave final : public AutosaveWriter {
  public:
    std::expected<tab::JournalChunkSet, std::string> write_journal_chunks(uint32_t) override {
        ++chunk_writes;
        if (!chunks_ok) return std::unexpected(std::string("disk full"));
        return tab::JournalChunkSet{"chunk"};
    }
    void autosave(AutosaveJob job, std::function<void(std::expected<void, std::string>)> d) override {
        jobs.push_back(std::move(job));
        done = std::move(d);
    }
    void discard(uint32_t session_id) override { discarded.push_back(session_id); }
    std::vector<uint32_t> discarded;
    bool chunks_ok = true;
    int chunk_writes = 0;
    std::vector<AutosaveJob> jobs;
    std::function<void(std::expected<void, std::string>)> done;
};

// Keeps the text of each log line and drops the separate level argument. The view is copied into a
// string because its characters need not outlive the call.
class Records final : public logging::RecordSink {
  public:
    void write(logging::Level, std::string_view, std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// A decoder of one constant sound a second long, for every path.
media::cache::MediaReaders constant_sound(float value, uint32_t rate = 48000) {
    media::cache::MediaReaders readers;
    // Each channel gets rate * 2 samples, which is two seconds: 96,000 samples at 48000. The path
    // is ignored, so no file has to exist.
    readers.decode_sound = [value, rate](const std::filesystem::path&) {
        return common::audio_core::AudioBuffer::make({std::vector<float>(rate * 2, value), std::vector<float>(rate * 2, value)},
                                                rate);
    };
    return readers;
}

// Shared set-up: one open project with a sample document, sound without a device, captured logs
// and a clock that stands still until a test moves it. Tests that want the fake device unset the
// environment variable themselves before they start playback.
struct Fixture : ::testing::Test {
    Fixture() {
        ::setenv("TAVEL_NO_AUDIO", "", 1);
        records = std::make_shared<Records>();
        // The sink that was there before is kept and put back in the destructor, so other tests in
        // the process do not log into this fixture's records.
        previous_sink = logging::set_record_sink(records);
        document::Document d = tab::testing::sample_document();
        editor.open_project_tab(d, "Demo", tab::kNoGuideTemplate);
        tab().media_cache = std::make_shared<media::cache::MediaCache>(64u << 20, constant_sound(0.25f));
        tab().media_cache->set_paths({{tab::testing::kMedia, "/nowhere/a.mov"}});
        // Starts at 0 s with 100 pixels to the second over 1000 pixels, so 0 s to 10 s are in
        // view.
        tab().view = tab::TimelineView{0.0, 100.0, 1000.0f};
    }
    ~Fixture() override {
        logging::set_record_sink(previous_sink);
        ::unsetenv("TAVEL_NO_AUDIO");
    }

    // Looks up the active tab on each call, so after another project is opened it means the new
    // tab. A test that opens one has to set that tab's media cache again.
    tab::DocumentTab& tab() { return *editor.active_tab(); }
    MonitorServices services() {
        MonitorServices s;
        s.executor = &executor;
        s.device = &device;
        s.pictures = &pictures;
        s.autosave = &autosave;
        // Reads `now` at the moment of the call, so a change to the fixture's clock reaches a
        // Monitor that already exists.
        s.clock = [this] { return now; };
        s.wall_seconds = [] { return int64_t{1700000000}; };
        s.notify = [this] { ++notifications; };
        s.report_removed_model = [this](std::string_view id) {
            reported.emplace_back(id);
            return false;
        };
        return s;
    }
    // Ticks every 16 ms for `duration` of the fake clock.
    void play_for(Monitor& m, std::chrono::milliseconds duration) {
        // The end is fixed before the first step and the clock moves in whole ticks, so a duration
        // that is no multiple of 16 ms runs over: 200 ms takes 13 ticks, 208 ms. The executor is
        // drained after each tick, so what one tick asks for has arrived before the next.
        for (auto end = now + duration; now < end;) {
            now += 16ms;
            m.tick();
            executor.run_all();
        }
    }
    size_t warnings_with(std::string_view text) const {
        // Counts lines that contain the text anywhere, whatever their level.
        return std::count_if(records->lines.begin(), records->lines.end(),
                             [&](const std::string& l) { return l.find(text) != l.npos; });
    }

    tab::Editor editor{[this] { return now; }};
    Instant now = at_ms(100000);
    ManualExecutor executor;
    FakeDevice device;
    FakePictures pictures;
    FakeAutosave autosave;
    std::shared_ptr<Records> records;
    std::shared_ptr<logging::RecordSink> previous_sink;
    int notifications = 0;
    std::vector<std::string> reported;
};

using MonitorSound = Fixture;

// The device must not even be probed, and the missing sound is no cause for a warning because it
// was asked for. The output still exists, at 48000 Hz, so the rest of the playback path has
// something to talk to.
TEST_F(MonitorSound, NoDeviceIsOpenedUnderTheEnvironmentSwitch) {
    Monitor m(editor, services());
    m.start_playback(1.0);
    EXPECT_EQ(device.probes, 0);
    ASSERT_TRUE(m.output);
    EXPECT_FALSE(m.output->has_device());
    EXPECT_EQ(m.output->rate(), 48000u);
    EXPECT_EQ(warnings_with("no sound output"), 0u);
}

TEST_F(MonitorSound, AMissingDeviceFallsBackWithOneWarning) {
    ::unsetenv("TAVEL_NO_AUDIO");
    struct Case {
        AudioError error;
        std::string line;
    };
    for (const Case& c : {Case{AudioError::no_device(), "no sound output: no audio device"},
                          Case{AudioError::device("the device does not play 44100 Hz in a format we support"),
                               "no sound output: audio device: the device does not play 44100 Hz in a format we support"}}) {
        // Cleared for each case, since the check below wants exactly one line in all, not just one
        // that matches.
        records->lines.clear();
        device.probe_error = c.error;
        Monitor m(editor, services());
        m.start_playback(1.0);
        executor.run_all();
        m.stop_playback();
        // The second start is what tests "one warning": the same monitor must not complain again
        // about a device it already found missing.
        m.start_playback(1.0);
        executor.run_all();
        ASSERT_TRUE(m.output);
        EXPECT_FALSE(m.output->has_device());
        // Without a device the mix is still built and installed, so meters and loudness have a
        // graph to read from.
        EXPECT_EQ(m.output->state, AudioOutput::State::Installed);
        ASSERT_EQ(records->lines.size(), 1u);
        EXPECT_EQ(records->lines[0], "[WARN tavel_app::editor::monitor] " + c.line);
    }
}

TEST_F(MonitorSound, RebuildsInstallAndReplaceGraphs) {
    Monitor m(editor, services());
    m.start_playback(1.0);
    // Starting playback only queues the build; the graph is installed by the continuation that
    // runs inside `run_all`.
    EXPECT_TRUE(m.rebuild_in_flight);
    executor.run_all();
    EXPECT_FALSE(m.rebuild_in_flight);
    ASSERT_EQ(m.output->state, AudioOutput::State::Installed);
    // The key is session, revision and output rate. A change in one of them means that the
    // installed graph no longer matches what should be heard.
    EXPECT_EQ(m.output->graph_key, (GraphKey{tab().session_id, tab().revision, 48000}));
    EXPECT_TRUE(m.output->answers);
    ASSERT_EQ(m.meter_rows.size(), 1u);
    EXPECT_EQ(m.meter_rows[0].document_track, tab::testing::kAudioTrack);
    EXPECT_EQ(m.output->level_keys.back(), (LevelKey{LevelKey::Master, 0}));
    EXPECT_TRUE(m.output->handle().status().playing);

    // The same key again rebuilds nothing; an edit does, and the old graph comes back to be freed.
    const auto first_cells = std::weak_ptr(m.output->level_cells);
    m.start_monitor_sound();
    EXPECT_FALSE(m.rebuild_in_flight);
    tab().revision += 1;
    m.refresh_after_edit();
    executor.run_all();
    EXPECT_EQ(std::get<1>(*m.output->graph_key), tab().revision);
    // Two ticks give the engine the chance to hand the replaced graph back and the monitor the
    // chance to collect it. Until then it counts as outstanding.
    play_for(m, 32ms);
    EXPECT_EQ(m.output->handle().outstanding(), 0u);
    EXPECT_TRUE(first_cells.expired()) << "the replaced graph was freed on the UI thread";
}

TEST_F(MonitorSound, RebuildsWithoutResultOrOfAnotherRateInstallNothing) {
    Monitor m(editor, services());
    // The build queued here is never run. The test calls `install_monitor_graph` itself in its
    // place, first with no result and then with a mix of the wrong rate.
    m.start_monitor_sound();
    m.install_monitor_graph(std::nullopt, GraphKey{});
    // Even a build without a result has to clear this flag, or a later request would wait for a
    // rebuild that has already ended.
    EXPECT_FALSE(m.rebuild_in_flight);
    EXPECT_EQ(m.output->state, AudioOutput::State::Stale);

    RebuildJob job;
    job.document = tab().current_project();
    job.media_cache = tab().media_cache;
    // The output runs at 48000, so this mix compiles without trouble and is refused only on
    // installation.
    job.output_rate = 44100;
    auto mix = rebuild_graph(job);
    ASSERT_TRUE(mix);
    m.install_monitor_graph(std::move(mix), GraphKey{});
    EXPECT_EQ(m.output->state, AudioOutput::State::Stale) << "graph compiled for another sample rate";

    job.document.active = 999;
    EXPECT_FALSE(rebuild_graph(job)) << "no active sequence";
    job.document.active = tab::testing::kMain;
    // The source monitor's build needs an item in `source`, which this job leaves unset; the
    // result is then empty, as with an unknown sequence.
    job.for_source = true;
    EXPECT_FALSE(rebuild_graph(job)) << "no source item";
}

TEST_F(MonitorSound, AnEditDuringARebuildIsHeardAfterIt) {
    Monitor m(editor, services());
    m.start_playback(1.0);
    ASSERT_TRUE(m.rebuild_in_flight);
    // The revision moves while the first build is still queued. The request is remembered in
    // `rebuild_requested` rather than started next to the first.
    tab().revision += 1;
    m.refresh_after_edit();
    EXPECT_TRUE(m.rebuild_requested);
    executor.run_all();
    EXPECT_EQ(std::get<1>(*m.output->graph_key), tab().revision) << "a second rebuild followed the first";
    EXPECT_FALSE(m.rebuild_requested);
}

TEST_F(MonitorSound, OtherRatesPlayWithoutSound) {
    Monitor m(editor, services());
    m.start_playback(1.0);
    executor.run_all();
    ASSERT_TRUE(m.output->handle().status().playing);
    m.set_playhead(r(1));  // room to play backwards
    // Twice the speed, backwards and half speed: at each of them the picture runs and the engine
    // stays stopped. Every pass goes through normal speed first, so the engine has been playing
    // and must really be silenced.
    for (double rate : {2.0, -1.0, 0.5}) {
        m.stop_playback();
        m.start_playback(1.0);
        executor.run_all();
        m.stop_playback();
        m.start_playback(rate);
        play_for(m, 16ms);
        EXPECT_FALSE(m.output->handle().status().playing) << rate;
        EXPECT_TRUE(m.playing());
    }
}

TEST_F(MonitorSound, AMixInstalledDuringPlaybackGoesOnFromThePicturesPosition) {
    Monitor m(editor, services());
    m.start_playback(1.0);
    executor.run_all();
    // 496 ms is 31 whole ticks of 16 ms, so the clock stands at exactly the 0.496 s subtracted
    // below.
    play_for(m, 496ms);
    auto sound_seconds = [&] { return static_cast<double>(m.output->handle().status().position.load()) / 48000.0; };
    // The sound runs ahead of the picture by what the output holds in store.
    const double lead = sound_seconds() - 0.496;
    ASSERT_LT(std::abs(lead), 0.2);
    // An edit; its mix arrives 100 ms later, when the picture is at 0.6 s.
    tab().revision += 1;
    m.refresh_after_edit();
    now += 100ms;
    // Taken after the edit, so the rise checked below comes from what `run_all` delivers.
    const int before = notifications;
    executor.run_all();
    ASSERT_EQ(std::get<1>(*m.output->graph_key), tab().revision);
    EXPECT_TRUE(m.output->handle().status().playing);
    // Without a device the output also renders the 100 ms since its last turn once it has sought.
    EXPECT_GE(sound_seconds(), 0.6 + lead - 0.02) << "not back at the start";
    EXPECT_LE(sound_seconds(), 0.7 + lead + 0.02);
    EXPECT_GT(notifications, before);

    // In shuttle the new mix is installed but the sound stays where it was, silent.
    m.stop_playback();
    m.start_playback(2.0);
    // Read before the edit, so that the installation of the new mix in shuttle can be shown
    // neither to seek nor to play.
    const uint64_t parked = m.output->handle().status().position.load();
    tab().revision += 1;
    m.refresh_after_edit();
    now += 100ms;
    executor.run_all();
    EXPECT_EQ(std::get<1>(*m.output->graph_key), tab().revision);
    EXPECT_FALSE(m.output->handle().status().playing);
    EXPECT_EQ(m.output->handle().status().position.load(), parked);
}

TEST_F(MonitorSound, AMixOfAnotherRateIsDroppedAndBuiltAgain) {
    Monitor m(editor, services());
    m.start_playback(1.0);
    executor.run_all();
    RebuildJob job;
    job.document = tab().current_project();
    job.media_cache = tab().media_cache;
    job.output_rate = 44100;
    // The key names 48000 although the mix is built for 44100, so the key's rate alone does not
    // give it away. The raised revision makes this key differ from the one installed, which shows
    // below that it was not taken over.
    const GraphKey stale{tab().session_id, tab().revision + 1, 48000};
    // Set by hand: if the state is still Stale after the call, the mix was not installed, and the
    // next request has a reason to build again.
    m.output->state = AudioOutput::State::Stale;
    m.install_monitor_graph(rebuild_graph(job), stale);
    EXPECT_NE(m.output->graph_key, stale);
    EXPECT_EQ(m.output->state, AudioOutput::State::Stale);
    m.start_monitor_sound();
    executor.run_all();
    EXPECT_EQ(m.output->state, AudioOutput::State::Installed);
    EXPECT_EQ(m.output->graph_key, (GraphKey{tab().session_id, tab().revision, 48000}));
}

TEST_F(MonitorSound, MetersDecayAndReadoutsClearOnStop) {
    Monitor m(editor, services());
    m.start_playback(1.0);
    executor.run_all();
    play_for(m, 32ms);
    const float level = m.track_levels.at(tab::testing::kAudioTrack);
    EXPECT_NEAR(level, 0.25f, 1e-6) << "the clip's constant level";
    EXPECT_NEAR(m.master_levels[0], 0.25f, 1e-6);
    // Silence from here: the readouts fall by 0.85 a tick.
    engine::AudioEngine::send(m.output->handle(), engine::command::Stop{}, false);
    play_for(m, 16ms);
    // Read after the tick that lets the stop through, so the decay is measured from whatever level
    // that tick left, not from 0.25.
    const float last = m.track_levels.at(tab::testing::kAudioTrack);
    // The powers of 0.85: 0.85, 0.85 * 0.85 = 0.7225, and 0.7225 * 0.85 = 0.614125.
    for (float want : {0.85f, 0.7225f, 0.614125f}) {
        now += 16ms;
        m.audio_task(false);
        EXPECT_NEAR(m.track_levels.at(tab::testing::kAudioTrack), last * want, 1e-6);
    }
    m.stop_playback();
    EXPECT_TRUE(m.track_levels.empty());
    EXPECT_EQ(m.master_levels, (std::array<float, 2>{0.0f, 0.0f}));
    EXPECT_FALSE(m.short_term_loudness);
}

TEST_F(MonitorSound, ShortTermLoudnessOnceThreeSecondsAreIn) {
    // A clip longer than the 2 s sound: make it 4 s.
    document::Document d = tab().current_project();
    auto& track = tab::testing::main_sequence(d).audio_tracks.make_writable()[0].make_writable();
    track.clips.make_writable()[0].make_writable().duration = r(4);
    tab().media_cache = std::make_shared<media::cache::MediaCache>(64u << 20, constant_sound(0.25f, 48000));
    tab().media_cache->set_paths({{tab::testing::kMedia, "/nowhere/a.mov"}});
    editor.open_project_tab(d, "Long", tab::kNoGuideTemplate);
    // The opened project is a new tab, and its cache has to hold the constant sound before
    // playback asks for the mix.
    tab().media_cache = std::make_shared<media::cache::MediaCache>(64u << 20, constant_sound(0.25f, 48000));
    tab().media_cache->set_paths({{tab::testing::kMedia, "/nowhere/a.mov"}});
    Monitor m(editor, services());
    m.start_playback(1.0);
    executor.run_all();
    // Ticks of 16 ms make this 2.912 s, just short of the three seconds the reading needs. The 200
    // ms below add 208 ms and reach 3.12 s.
    play_for(m, 2900ms);
    EXPECT_FALSE(m.short_term_loudness);
    play_for(m, 200ms);
    ASSERT_TRUE(m.short_term_loudness);
    EXPECT_LT(*m.short_term_loudness, 0.0);
    m.stop_playback();
    EXPECT_FALSE(m.short_term_loudness);
}

using PlaybackTick = Fixture;

// Each case runs past an end by half a second: 1.5 s from 3 s would be 4.5 s, and 1.5 s back from
// 1 s would be -0.5 s. Without loop the playhead stops on the boundary; with loop it goes to the
// opposite end exactly, and the half second left over is not carried along.
TEST_F(PlaybackTick, EndLoopAndReverse) {
    struct Case {
        double rate;
        bool loop;
        Rational from, want;
        bool still_playing;
    };
    // The sequence is 4 s long.
    for (const Case& c : {Case{1.0, false, r(3), r(4), false}, Case{1.0, true, r(3), r(0), true},
                          Case{-1.0, false, r(1), r(0), false}, Case{-1.0, true, r(1), r(4), true}}) {
        Monitor m(editor, services());
        m.loop = c.loop;
        m.set_playhead(c.from);
        m.start_playback(c.rate);
        executor.run_all();
        now += 1500ms;
        m.audio_task(false);
        EXPECT_EQ(tab().playhead, c.want) << c.rate << c.loop;
        EXPECT_EQ(m.playing(), c.still_playing) << c.rate << c.loop;
        if (c.loop && c.rate > 0) {
            // The engine was told to seek to the loop's start, then rendered the stalled time since
            // its previous advance (capped at half a second).
            EXPECT_LE(m.output->handle().status().position.load(), 24001u);
        }
    }
}

TEST_F(PlaybackTick, TheWallClockCarriesThePictureWithoutADevice) {
    ::unsetenv("TAVEL_NO_AUDIO");
    device.probe_error = AudioError::no_device();
    Monitor m(editor, services());
    m.start_playback(1.0);
    executor.run_all();
    // Longer than the half second of sound that is made up after a stall, so a picture that
    // followed the rendered sound would fall behind here.
    now += 2s;  // a long stall of the UI
    m.audio_task(false);
    EXPECT_EQ(tab().playhead, r(2)) << "the picture is in time after the stall";
}

TEST_F(PlaybackTick, TheDeviceIsTheClockAtNormalSpeed) {
    ::unsetenv("TAVEL_NO_AUDIO");
    Monitor m(editor, services());
    m.start_playback(1.0);
    executor.run_all();
    ASSERT_TRUE(m.output->has_device());
    // 24,000 frames at 48000 are 0.5 s of sound, while the clock moves only 16 ms. The two differ
    // widely, so the playhead shows which one it follows.
    const auto out = device.pull(24000);
    EXPECT_NEAR(out[0], 0.25f, 1e-6) << "the mix reaches the device";
    now += 16ms;
    m.audio_task(false);
    // At 25 frames a second 0.5 s is frame 12.5; frame 12 is the one being shown, and it starts at
    // 12/25 = 0.48 s.
    EXPECT_EQ(tab().playhead, r(12, 25)) << "the engine's 0.5 s on the frame being shown, not the 16 ms of the clock";
    ::setenv("TAVEL_NO_AUDIO", "1", 1);
    // The device is not pulled again, so the engine stays at 0.5 s. With the switch now set in
    // mid-play the playhead has to come from the clock: 1.016 s is frame 25.4, and frame 25 starts
    // at 1 s.
    now += 1s;
    m.audio_task(false);
    EXPECT_EQ(tab().playhead, r(1)) << "the clock's 1.016 s, on the frame being shown";
}

// Play stops on the frame being shown, whatever time the clock has reached between two frames: the
// pause and every edit at the playhead land on a frame.
TEST_F(PlaybackTick, ThePlayheadRestsOnTheFrameBeingShown) {
    Monitor m(editor, services());
    const auto rate = commands::find_active_sequence(tab().current_project())->video.rate;
    m.start_playback(1.0);
    executor.run_all();
    // At 25 frames a second this is frame 33.08, so the playhead belongs on frame 33, at 1.32 s.
    // The 5 ms added before the stop bring it to 33.2, still the same frame.
    now += std::chrono::microseconds(1'323'081);
    m.audio_task(false);
    const int64_t shown = document::time::time_to_frame(rate, Rational::make(1'323'081, 1'000'000), false);
    EXPECT_EQ(tab().playhead, document::time::frame_to_time(rate, shown));
    now += 5ms;
    m.stop_playback();
    EXPECT_FALSE(m.playing());
    EXPECT_EQ(tab().playhead, document::time::frame_to_time(rate, shown));
}

TEST_F(MonitorSound, AVolumeEditDuringPlayGlidesAndTheRebuildPlaysOn) {
    ::unsetenv("TAVEL_NO_AUDIO");
    Monitor m(editor, services());
    m.start_playback(1.0);
    executor.run_all();
    ASSERT_TRUE(m.output->has_device());
    std::vector<float> left;
    auto pull = [&](size_t frames) {
        const auto out = device.pull(frames);
        // The samples are interleaved left and right, so a step of two picks the left side. All
        // pulls go into one list, which lets the step check look across the joins between them
        // too.
        for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    };
    pull(4800);
    ASSERT_NEAR(left.back(), 0.25f, 1e-6) << "the clip's constant sound plays";
    // The fader moves: the engine hears it at once, then the rebuilt mix with the same volume.
    m.send_track_fader(tab::testing::kAudioTrack, -20.0, std::nullopt);
    pull(4800);
    document::Document quieter = tab().current_project();
    auto& track = tab::testing::main_sequence(quieter).audio_tracks.make_writable()[0].make_writable();
    // -20 dB is a factor of 0.1, so 0.25 becomes 0.025. The document needs the same value as the
    // fader command, or the rebuilt mix would jump back to the old volume.
    track.volume_db = -20.0;
    tab().history.push("Volume", std::move(quieter), {}, {});
    tab().revision += 1;
    m.refresh_after_edit();
    executor.run_all();
    ASSERT_EQ(std::get<1>(*m.output->graph_key), tab().revision);
    pull(4800);
    float step = 0.0f;
    for (size_t i = 1; i < left.size(); ++i) step = std::max(step, std::fabs(left[i] - left[i - 1]));
    // From 0.25 to 0.025 over one 1,024-frame block at the least.
    EXPECT_LE(step, 0.225f / 1024.0f * 1.01f) << "the change is a glide, not a step";
    // The last sample of the second pull, before the rebuilt mix is installed, so only the fader
    // command can have lowered it.
    EXPECT_NEAR(left[9600 - 1], 0.025f, 1e-5) << "the command arrived";
    EXPECT_NEAR(left.back(), 0.025f, 1e-5) << "the rebuilt mix keeps the volume";
    // Three pulls of 4,800 frames and nothing else: a seek on installation would show as another
    // number.
    EXPECT_EQ(m.output->handle().status().position.load(), 14400u) << "the rebuild did not seek";
}

TEST_F(MonitorSound, AnEditDuringPlayKeepsTheReverbTail) {
    ::unsetenv("TAVEL_NO_AUDIO");
    document::Document with_reverb = tab().current_project();
    auto& track = tab::testing::main_sequence(with_reverb).audio_tracks.make_writable()[0].make_writable();
    // The reverb is added before the monitor exists, so the first mix already has it and the later
    // edit does not touch it.
    track.extra[document::kAudioEffectsKey] =
        json::Value(json::Array{document::write_audio_effect_json(document::Reverb{})});
    tab().history.push("Reverb", std::move(with_reverb), {}, {});
    tab().revision += 1;
    Monitor m(editor, services());
    m.start_playback(1.0);
    executor.run_all();
    ASSERT_TRUE(m.output->has_device());
    // The clip ends at 2 s; 0.1 s later only the tail sounds. Then an edit elsewhere.
    device.pull(100800);
    const auto before = device.pull(960);
    tab().history.push("Move", tab::testing::moved_clip(tab().current_project()), {}, {});
    tab().revision += 1;
    m.refresh_after_edit();
    executor.run_all();
    ASSERT_EQ(std::get<1>(*m.output->graph_key), tab().revision);
    const auto after = device.pull(960);
    auto rms = [](const std::vector<float>& x) {
        double sum = 0.0;
        for (float v : x) sum += static_cast<double>(v) * v;
        return std::sqrt(sum / static_cast<double>(x.size()));
    };
    // Checked first, so that a fixture without a tail is not mistaken for a tail cut off by the
    // rebuild.
    ASSERT_GT(rms(before), 1e-3) << "the fixture's reverb leaves no tail";
    EXPECT_GT(rms(after), 0.5 * rms(before)) << "the tail was cut by the rebuild";
    // Compares the left sample of the last frame before the edit with the left sample of the first
    // frame after it; hence size - 2 in the interleaved data. A click at the exchange of graphs
    // would show here.
    EXPECT_LT(std::fabs(after[0] - before[before.size() - 2]), 0.05f);
}

TEST_F(MonitorSound, TheMixArrivesInTheDevicesSampleFormat) {
    ::unsetenv("TAVEL_NO_AUDIO");
    struct Case {
        so::OutputConfig config;
        std::vector<float> want;  // the first frame, as the device's samples
    };
    // The clip's 0.25 on both sides.
    for (const Case& c : {Case{{so::SampleFormat::Int16, 2}, {8191, 8191}},
                          Case{{so::SampleFormat::Int32, 1}, {536870912}},
                          Case{{so::SampleFormat::Float32, 6}, {0.25f, 0.25f, 0, 0, 0, 0}}}) {
        // Set before playback starts, because the output learns the format from the probe.
        device.config = c.config;
        Monitor m(editor, services());
        m.start_playback(1.0);
        executor.run_all();
        ASSERT_TRUE(m.output->has_device());
        const size_t channels = c.config.channels;
        // Four bytes a sample is the widest of the three formats; Int16 uses half of the buffer.
        // The sink is called directly, as `pull` would read the bytes as floats.
        std::vector<unsigned char> raw(64 * channels * 4);
        device.sink->fill(raw.data(), 64);
        for (size_t k = 0; k < channels; ++k) {
            float got = 0;
            if (c.config.format == so::SampleFormat::Int16)
                got = float(reinterpret_cast<const int16_t*>(raw.data())[k]);
            else if (c.config.format == so::SampleFormat::Int32)
                got = float(reinterpret_cast<const int32_t*>(raw.data())[k]);
            else
                got = reinterpret_cast<const float*>(raw.data())[k];
            EXPECT_EQ(got, c.want[k]) << k;
        }
    }
}

TEST_F(MonitorSound, PlayWaitsOnlyForTheStartOfAStretchAndClosingStopsIt) {
    // 30 s of the 60 s source at twice the speed with the pitch kept.
    document::Document d = tab().current_project();
    auto& track = tab::testing::main_sequence(d).audio_tracks.make_writable()[0].make_writable();
    auto& clip = track.clips.make_writable()[0].make_writable();
    // 30 s on the timeline at twice the speed use up 60 s of source, which is the length of the
    // tone made below.
    clip.duration = r(30);
    clip.speed.ratio = 2.0;
    clip.speed.keep_pitch = true;
    media::cache::MediaReaders readers;
    readers.decode_sound = [](const std::filesystem::path&) {
        std::vector<float> tone(60 * 48000);
        // A sine of about 440 Hz: 0.0576 * 48000 / (2 * pi).
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.25f * float(std::sin(0.0576 * double(i)));
        return common::audio_core::AudioBuffer::make({tone, tone}, 48000);
    };
    editor.open_project_tab(d, "Fast", tab::kNoGuideTemplate);
    tab().media_cache = std::make_shared<media::cache::MediaCache>(256u << 20, readers);
    tab().media_cache->set_paths({{tab::testing::kMedia, "/nowhere/a.mov"}});

    RebuildJob job;
    job.document = d;
    job.media_cache = tab().media_cache;
    job.sounds = std::make_shared<::audio::graph::SoundTable>();
    // Counted in samples: 10 s at 48000 is 480,000.
    job.play_from = 10 * 48000;
    auto mix = rebuild_graph(job);
    ASSERT_TRUE(mix);
    // The stretch is made from where play starts (10 s in), and only its start is waited for.
    const auto& played = mix->graph->tracks[0].clips.back();
    ASSERT_NE(played.growing, nullptr) << "the whole 30 s were stretched before play";
    // Has to hold before the subtraction below, which is unsigned and would wrap round if the clip
    // started after the play position.
    ASSERT_LE(played.start, 10u * 48000);
    // The play position within the stretched sound: the clip's offset into it plus how far 10 s
    // lies beyond the clip's start. From there `kMonitorLead` samples must already be final, while
    // `growing` shows that the rest is still being made.
    const uint64_t at = played.offset + (10 * 48000 - played.start);
    EXPECT_EQ(played.growing->final_until(at, at + kMonitorLead), at + kMonitorLead);
    // Taken before the reset because `played` refers into the mix and dangles after it. Once the
    // mix and the sound table are gone, nothing may hold the stretched sound, not even work still
    // going on.
    const std::weak_ptr<const common::audio_core::AudioBuffer> held = played.sound;
    mix.reset();
    job.sounds.reset();
    EXPECT_TRUE(held.expired());

    // A monitor closed while the stretch goes on lets it go and does not wait for its end.
    {
        Monitor m(editor, services());
        m.start_playback(1.0);
        executor.run_all();
        ASSERT_EQ(m.output->state, AudioOutput::State::Installed);
        play_for(m, 64ms);
    }
}

TEST_F(MonitorSound, AStillPictureInTheSourceMonitorIsSilent) {
    RebuildJob job;
    job.document = tab().current_project();
    auto& items = job.document.timeline.media.make_writable();
    // Only the kind changes; the cache would still decode sound for this item, so the silence has
    // to come from the kind.
    items[0].make_writable().kind = document::MediaKind::image;
    job.media_cache = tab().media_cache;
    job.for_source = true;
    job.source = SourceSound{tab::testing::kMedia, std::nullopt, std::nullopt};
    records->lines.clear();
    auto mix = rebuild_graph(job);
    ASSERT_TRUE(mix);
    EXPECT_TRUE(mix->graph->tracks.empty() || mix->graph->tracks[0].clips.empty());
    EXPECT_TRUE(mix->meter_rows.empty());
    EXPECT_TRUE(records->lines.empty());
    // A sounding item plays as one clip of its whole length.
    job.document = tab().current_project();
    mix = rebuild_graph(job);
    ASSERT_TRUE(mix);
    ASSERT_EQ(mix->graph->tracks.size(), 1u);
    ASSERT_EQ(mix->graph->tracks[0].clips.size(), 1u);
    // The length is the item's 60 s, 2,880,000 samples, not the two seconds the fake decoder
    // delivers.
    EXPECT_EQ(mix->graph->tracks[0].clips[0].length, 60u * 48000);
}

TEST_F(PlaybackTick, TheTimelineFollowsThePlayhead) {
    // A sequence 34 s long.
    editor.open_project_tab(tab::testing::moved_clip(tab::testing::sample_document(), 30), "Long",
                            tab::kNoGuideTemplate);
    struct Case {
        double at;
        double want_start;
    };
    // At 19.6 s, close to the right edge, and at 5 s, left of the view, the view moves so that the
    // playhead is 1 s from its start. At 12 s it is comfortably inside and nothing moves. At 0.5 s
    // the start would be below zero and is held at 0.
    for (const Case& c : {Case{19.6, 18.6}, Case{12.0, 10.0}, Case{5.0, 4.0}, Case{0.5, 0.0}}) {
        tab().view = tab::TimelineView{10.0, 100.0, 1000.0f};  // 10 s to 20 s
        Monitor m(editor, services());
        // The clock is set directly and starts at `now`, so no time has passed and the playhead is
        // the case's position without any sound being started.
        m.clock = PlaybackClock{now, Rational::from_seconds(c.at, 1000), 1.0, false};
        m.audio_task(false);
        EXPECT_NEAR(tab().view.start, c.want_start, 1e-9) << c.at;
    }
}

TEST_F(PlaybackTick, PictureSizesKeysAndOneInFlight) {
    struct Case {
        std::optional<float> view;
        bool playing;
        uint32_t size;
    };
    // With a view size, play and pause ask for the same picture (300 gives 640 both times), and
    // even a view of 10 gets 128. Without one, play asks for a smaller picture, 960, than the
    // pause does, 1600.
    for (const Case& c : {Case{300.0f, false, 640}, Case{300.0f, true, 640}, Case{std::nullopt, true, 960},
                          Case{std::nullopt, false, 1600}, Case{10.0f, false, 128}}) {
        Monitor m(editor, services());
        m.view_size = c.view;
        if (c.playing) m.clock = PlaybackClock{now, r(1), 1.0, false};
        pictures.jobs.clear();
        m.audio_task(false);
        executor.run_all();
        ASSERT_EQ(pictures.jobs.size(), 1u);
        EXPECT_EQ(pictures.jobs[0], c.size);
    }
    Monitor m(editor, services());
    pictures.jobs.clear();
    reported.clear();
    m.audio_task(false);
    m.audio_task(false);
    EXPECT_EQ(m.picture_requests, 1u) << "one picture in flight";
    executor.run_all();
    m.audio_task(false);
    EXPECT_EQ(m.picture_requests, 1u) << "the same frame is not asked for again";
    ASSERT_TRUE(m.frame_slot);
    EXPECT_TRUE(m.frame_slot->picture);
    EXPECT_EQ(reported, std::vector<std::string>{"people"}) << "each picture tells of a removed people model";
    // The playhead has not moved, so only the revision can make this a new request.
    tab().revision += 1;
    m.audio_task(false);
    EXPECT_EQ(m.picture_requests, 2u) << "an edit asks for the same frame again";
}

TEST_F(PlaybackTick, ABurstOfRequestsOutOfPlayDrawsTheLatestNext) {
    // A step back from 10 s and three more before the first picture is drawn: the first gives up
    // (or, finished before it heard, is shown) and the last follows at once; those between are
    // never drawn.
    for (bool finishes : {false, true}) {
        StoppablePictures slow;
        slow.finishes = finishes;
        MonitorServices s = services();
        s.pictures = &slow;
        Monitor m(editor, std::move(s));
        m.set_playhead(r(10));
        // The first request is queued but not yet run. The steps below therefore ask it to stop
        // before it starts, and the renderer sees the stop as soon as `run_all` reaches it.
        m.audio_task(false);
        for (int back = 1; back <= 3; ++back) {
            m.set_playhead(r(10) - Rational::make(back, 25));
            m.audio_task(false);
        }
        executor.run_all();
        const Rational last = r(10) - Rational::make(3, 25);
        EXPECT_EQ(slow.asked, (std::vector<Rational>{r(10), last})) << finishes;
        EXPECT_EQ(slow.given_up, finishes ? 0 : 1);
        ASSERT_TRUE(m.frame_slot && m.frame_slot->picture);
        EXPECT_EQ(m.frame_slot->picture->bgra[0], 2) << "the latest frame's picture is shown";
        // The slot holds the answer to the newest request, so a late first picture has not taken
        // its place.
        EXPECT_EQ(m.frame_slot->request, m.picture_requests);
        EXPECT_FALSE(m.picture_in_flight);
    }
    // In play every picture asked for is drawn, the next one on the next tick.
    StoppablePictures slow;
    MonitorServices s = services();
    s.pictures = &slow;
    Monitor m(editor, std::move(s));
    // The same four requests with the clock running: the waiting job is left to finish instead of
    // being stopped, or a slow renderer would never get a picture out during play. The following
    // one has to wait for another tick, so one job is drawn here.
    m.clock = PlaybackClock{now, r(1), 1.0, false};
    for (int i = 0; i < 4; ++i) {
        now += 40ms;
        m.audio_task(false);
    }
    executor.run_all();
    EXPECT_EQ(slow.given_up, 0);
    ASSERT_EQ(slow.asked.size(), 1u);
    ASSERT_TRUE(m.frame_slot && m.frame_slot->picture);
}

TEST_F(PlaybackTick, APictureThatDidNotComeEmptiesOnlyTheSourceView) {
    Monitor m(editor, services());
    m.audio_task(false);
    executor.run_all();
    ASSERT_TRUE(m.frame_slot && m.frame_slot->picture);
    reported.clear();
    // Called directly with no picture, as if the drawing had failed; the two kinds differ only in
    // what happens to the picture already shown.
    m.store_monitor_picture(std::nullopt, PictureKind::Program);
    EXPECT_TRUE(m.frame_slot->picture) << "the program view keeps its last picture";
    m.store_monitor_picture(std::nullopt, PictureKind::Source);
    EXPECT_FALSE(m.frame_slot->picture);
    // One report for each of the two calls, although neither brought a picture.
    EXPECT_EQ(reported, (std::vector<std::string>{"people", "people"}));
    m.store_monitor_picture(MonitorPicture{{9, 9, 9, 9}, 1, 1}, PictureKind::Source);
    ASSERT_TRUE(m.frame_slot->picture);
    EXPECT_EQ(m.frame_slot->picture->bgra[0], 9);
}

TEST_F(PlaybackTick, ShownFramesCountTheLastSecond) {
    Monitor m(editor, services());
    m.loop = true;
    m.start_playback(1.0);
    executor.run_all();
    play_for(m, 2000ms);
    // 25 frames a second, ticks every 16 ms: every frame is seen once.
    EXPECT_NEAR(double(m.shown_frames.size()), 25.0, 1.0);
}

TEST_F(PlaybackTick, HousekeepingExpiresTheMergeMarker) {
    Monitor m(editor, services());
    tab().history.set_last_edit(now);
    // The marker is still there after 500 ms and gone after 600 ms, so its window ends between the
    // two.
    now += 500ms;
    m.audio_task(true);
    EXPECT_TRUE(tab().history.last_edit());
    now += 100ms;
    m.audio_task(true);
    EXPECT_FALSE(tab().history.last_edit());
}

TEST_F(PlaybackTick, AutosaveRules) {
    Monitor m(editor, services());
    // Makes an edit as the rest of the editor would leave it: a new history entry, a new revision
    // and both edit times. The times decide when a write is due, the revision whether there is
    // anything new to write.
    auto edited = [&] {
        tab().history.push("Move", tab::testing::moved_clip(tab().current_project()), {}, {});
        tab().revision += 1;
        tab().first_edit = now;
        tab().last_edit = now;
    };
    // Saved: nothing to protect.
    tab().first_edit = now;
    now += 40s;
    m.audio_task(true);
    EXPECT_TRUE(autosave.jobs.empty());

    edited();
    now += 1s;
    m.audio_task(true);
    EXPECT_TRUE(autosave.jobs.empty()) << "not quiet, not due";
    now += 30s;
    m.audio_task(true);
    ASSERT_EQ(autosave.jobs.size(), 1u);
    EXPECT_EQ(autosave.jobs[0].name, "Demo");
    EXPECT_EQ(autosave.jobs[0].saved_at, 1700000000);
    EXPECT_EQ(autosave.jobs[0].revision, tab().revision);
    EXPECT_TRUE(autosave.jobs[0].content.document.is_object());
    // Cleared when the write starts, so an edit made during it begins a new wait of its own.
    EXPECT_FALSE(tab().first_edit);
    EXPECT_TRUE(tab().autosave.in_flight);
    now += 40s;
    m.audio_task(true);
    EXPECT_EQ(autosave.jobs.size(), 1u) << "one autosave at a time";

    // A failed write keeps the work marked unprotected, and a later tick tries again.
    autosave.done(std::unexpected(std::string("disk full")));
    EXPECT_FALSE(tab().autosave.in_flight);
    // Set again by the failure; without it the tab would look protected and no later tick would
    // try again.
    EXPECT_TRUE(tab().first_edit);
    EXPECT_EQ(warnings_with("the autosave journal could not be written: disk full"), 1u);
    now += 40s;
    m.audio_task(true);
    ASSERT_EQ(autosave.jobs.size(), 2u);
    autosave.done({});
    EXPECT_EQ(tab().autosave.autosaved_revision, tab().revision);
    now += 40s;
    m.audio_task(true);
    EXPECT_EQ(autosave.jobs.size(), 2u) << "the autosaved revision is current";

    // Chunks that cannot be written: skipped now, tried on a later tick.
    edited();
    autosave.chunks_ok = false;
    now += 40s;
    m.audio_task(true);
    EXPECT_EQ(autosave.jobs.size(), 2u);
    EXPECT_TRUE(tab().first_edit);
    autosave.chunks_ok = true;
    now += 1s;
    m.audio_task(true);
    EXPECT_EQ(autosave.jobs.size(), 3u);

    // No autosave during a drag.
    autosave.done({});
    edited();
    editor.drag = tab::DragState{tab::DragState::Marquee{}};
    now += 40s;
    m.audio_task(true);
    EXPECT_EQ(autosave.jobs.size(), 3u);
}

TEST_F(PlaybackTick, AutosaveWaitsForAPauseAndFollowsItsTab) {
    Monitor m(editor, services());
    auto edit = [&] {
        tab().history.push("Move", tab::testing::moved_clip(tab().current_project()), {}, {});
        tab().revision += 1;
        // Keeps the time of the first unprotected edit and moves only the last one, so steady
        // editing does not push the due time ahead.
        if (!tab().first_edit) tab().first_edit = now;
        tab().last_edit = now;
    };
    // An edit every half second: nothing while it goes on, then the write after one quiet second.
    const Instant first = now;
    // 80 edits half a second apart take 40 s. The write is long overdue by then, but each check
    // comes only 500 ms after an edit, short of the quiet second it waits for.
    for (int i = 0; i < 80; ++i) {
        edit();
        now += 500ms;
        m.audio_task(true);
    }
    EXPECT_TRUE(autosave.jobs.empty());
    now += 600ms;
    m.audio_task(true);
    ASSERT_EQ(autosave.jobs.size(), 1u);
    EXPECT_GE(now - first, 30s);

    // Written at T and changed right after: not due again before T + 30 s.
    const Instant written = now;
    autosave.done({});
    now += 1ms;
    edit();
    now += 28s;
    m.audio_task(true);
    EXPECT_EQ(autosave.jobs.size(), 1u);
    // Due 30 s after the change that came after the write.
    now = written + 1ms + 30s;
    m.audio_task(true);
    EXPECT_EQ(autosave.jobs.size(), 2u);

    // Saved while the write ran: the tab's recovery files go.
    tab().history.mark_current_saved();
    autosave.done({});
    EXPECT_EQ(autosave.discarded, std::vector<uint32_t>{tab().session_id});

    // During a drag nothing is written, but the merge window still closes.
    edit();
    tab().history.set_last_edit(now);
    editor.drag = tab::DragState{tab::DragState::Marquee{}};
    now += 40s;
    m.audio_task(true);
    EXPECT_EQ(autosave.jobs.size(), 2u);
    EXPECT_FALSE(tab().history.last_edit());
    editor.drag.reset();
    // The clock has not moved since the drag; its end alone lets the overdue write go.
    m.audio_task(true);
    ASSERT_EQ(autosave.jobs.size(), 3u);

    // Closed while its write runs: the result finds no tab and changes nothing.
    const uint32_t session = tab().session_id;
    editor.close_tab(0);
    autosave.done({});
    EXPECT_EQ(editor.tab_with_session(session), nullptr);
    EXPECT_EQ(autosave.discarded.size(), 1u);
}

}  // namespace
}  // namespace tavel_app::editor::monitor
