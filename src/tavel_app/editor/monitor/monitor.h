#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sound_output/sound_output.h"
#include "document/time/rational.h"
#include "tavel_app/editor/monitor/monitor_sound.h"
#include "tavel_app/editor/monitor/services.h"
#include "tavel_app/editor/tab/editor.h"

// The editor's monitors: sound on the output, the playback clock and the 16 ms tick that moves
// the playhead, refreshes the meters, asks for monitor pictures and schedules autosaves.
namespace tavel_app::editor::monitor {

using document::time::Rational;

inline constexpr std::chrono::nanoseconds kTickInterval{16'000'000};
inline constexpr unsigned kHousekeepingEvery = 30;

struct PlaybackClock {
    Instant start_instant;
    Rational start_time;
    // 1.0 is normal speed; other values play fast, slow or backwards, without sound.
    double rate = 1.0;
    bool source_mode = false;
};

struct PictureKey {
    PictureKind kind = PictureKind::None;
    uint64_t media = 0;
    uint32_t session_id = 0;
    uint64_t revision = 0;
    int64_t frame = 0;
    uint32_t size = 0;
    bool captions = true;
    bool operator==(const PictureKey&) const = default;
};

struct PlayRange {
    Rational start;
    Rational end;
};

struct MonitorServices {
    Executor* executor = nullptr;
    // The system's default output unless a test gives another.
    platform::sound_output::OutputDevice* device = nullptr;
    PictureRenderer* pictures = nullptr;
    AutosaveWriter* autosave = nullptr;
    std::function<Instant()> clock = std::chrono::steady_clock::now;
    // Seconds since 1970 for the recovery record.
    std::function<int64_t()> wall_seconds{};
    // The views redraw.
    std::function<void()> notify{};
    // The guided tour hears a step.
    std::function<void(std::string_view)> guide_step{};
    // Tells the user, once, that a damaged model was removed; true when it had been.
    std::function<bool(std::string_view id)> report_removed_model{};
};

// Lives on the UI thread beside the editor; work it starts in the background comes back through
// the executor and is dropped once the monitor is gone.
class Monitor {
  public:
    Monitor(tab::Editor& editor, MonitorServices services);
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    void start_monitor_sound();
    void install_monitor_graph(std::optional<MonitorMix> mix, GraphKey key);
    void start_playback(double rate);
    void stop_playback();
    void set_playhead(Rational time);
    void refresh_after_edit();
    // A track's volume or pan changed during play reaches the engine at once, where it glides to
    // the new value; the rebuild that follows carries the same value on.
    void send_track_fader(uint64_t document_track, std::optional<double> volume_db, std::optional<double> pan);
    // The play range of the monitor in view; none when there is nothing to play.
    std::optional<PlayRange> source_view() const;

    // The timer's call every kTickInterval; every 30th tick also does housekeeping.
    void tick();
    void audio_task(bool housekeeping);
    void store_monitor_picture(std::optional<MonitorPicture> picture, PictureKind kind);

    bool playing() const { return clock.has_value(); }

    tab::Editor& editor;

    std::optional<AudioOutput> output;
    std::optional<PlaybackClock> clock;
    bool loop = false;
    bool captions = true;
    std::vector<MeterRow> meter_rows;
    std::map<uint64_t, float> track_levels;
    std::array<float, 2> master_levels{0.0f, 0.0f};
    std::optional<double> short_term_loudness;
    bool rebuild_in_flight = false;
    // A sound request came while a rebuild ran: one more rebuild follows its install.
    bool rebuild_requested = false;
    std::deque<std::pair<Instant, int64_t>> shown_frames;
    std::optional<PictureKey> picture_key;
    bool picture_in_flight = false;
    uint64_t picture_requests = 0;
    std::shared_ptr<FrameSlot> frame_slot;
    // Recorded by the monitor view, in pixels.
    std::optional<float> view_size;

  private:
    Instant now() const { return services_.clock(); }
    Rational play_time(Instant at) const;
    Rational wall_clock_time(Instant at) const;
    bool send(::audio::engine::EngineCommand command);
    bool send_seek(Rational time);
    void read_levels();
    void request_picture();
    // The picture in flight gave up for a newer one, which is asked for at once.
    void picture_given_up();
    void housekeeping(Instant at);
    void autosave_tab(tab::DocumentTab& tab, Instant at);
    void notify();

    MonitorServices services_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Sounds resampled and stretched for the last graph, kept so that the next rebuild reuses them;
    // only the one rebuild in flight touches it.
    std::shared_ptr<::audio::graph::SoundTable> sounds_ = std::make_shared<::audio::graph::SoundTable>();
    unsigned ticks_ = 0;
    // Stops the picture in flight.
    std::optional<std::stop_source> picture_stop_;
    // The engine was placed at the play clock and told to play for the current playback, so a
    // graph rebuilt during it is installed without a seek.
    bool sound_follows_clock_ = false;
};

}  // namespace tavel_app::editor::monitor
