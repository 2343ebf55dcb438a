#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "audio/engine/engine.h"
#include "audio/graph/graph.h"
#include "platform/sound_output/sound_output.h"
#include "document/document.h"
#include "tavel_app/media/cache/media_cache.h"

// The monitors' sound: the output (a device stream or the engine run on the wall clock), the mix
// graphs rebuilt for the active sequence or the source item, and the meters' keys.
namespace tavel_app::editor::monitor {

using common::audio_core::AudioError;
using ::audio::engine::EngineHandle;
using Instant = std::chrono::steady_clock::time_point;

inline constexpr uint32_t kNoDeviceRate = 48000;
inline constexpr size_t kMonitorBlock = 1024;
// Stretched sound a rebuild keeps made past where play has got to before it returns: the first
// block the device asks for and the time the graph takes to be installed; the rest is made in the
// background faster than it plays.
inline constexpr size_t kMonitorLead = 2 * kMonitorBlock;

// Which cell of a graph's level cells belongs to what.
struct LevelKey {
    enum Kind : uint32_t { Track = 0, Bus = 1, Master = 2 };
    uint32_t kind = Track;
    uint64_t id = 0;
    bool operator==(const LevelKey&) const = default;
};

// A session track's level shown on a timeline track.
struct MeterRow {
    uint32_t kind = LevelKey::Track;
    uint64_t session_track = 0;
    uint64_t document_track = 0;
    bool operator==(const MeterRow&) const = default;
};

// (tab session id, tab revision, the active sequence's sample rate) of an installed graph.
using GraphKey = std::tuple<uint32_t, uint64_t, uint32_t>;

struct MonitorMix {
    std::unique_ptr<::audio::graph::AudioGraph> graph;
    std::vector<LevelKey> level_keys;
    std::vector<MeterRow> meter_rows;
};

struct SourceSound {
    uint64_t media = 0;
    std::optional<document::time::Rational> in;
    std::optional<document::time::Rational> out;
};

// Captured on the UI thread for a rebuild in the background.
struct RebuildJob {
    document::Document document;
    std::optional<SourceSound> source;
    std::shared_ptr<media::cache::MediaCache> media_cache;
    // Kept across rebuilds; a fresh table when absent.
    std::shared_ptr<::audio::graph::SoundTable> sounds;
    uint32_t output_rate = kNoDeviceRate;
    // Where play starts, in the sequence's sample frames, and when.
    uint64_t play_from = 0;
    std::chrono::steady_clock::time_point pressed = std::chrono::steady_clock::now();
    // Where a loop goes back to, in the same frames, while play loops.
    std::optional<uint64_t> loop_from = std::nullopt;
    bool for_source = false;
};

// The mix of the job's active sequence (or its source item), compiled at the output rate; none
// when there is nothing to play or anything fails.
std::optional<MonitorMix> rebuild_graph(const RebuildJob& job);

// The editor's sound output.
class AudioOutput {
  public:
    enum class State : uint8_t { Stale, Installed };

    // Without a device: the engine at 48 kHz rendered on the wall clock from `now`.
    static AudioOutput without_device(Instant now);
    // The device's default output; Device "the device does not play {} Hz in a format we support",
    // NoDevice and the device layer's other errors.
    static std::expected<AudioOutput, AudioError> open_device(platform::sound_output::OutputDevice& device);

    // Collects what the audio thread gave back; without a device also renders the time since the
    // previous call.
    void advance_without_device(Instant now);

    bool has_device() const { return stream_ != nullptr; }
    uint32_t rate() const { return rate_; }
    EngineHandle& handle() { return handle_; }
    const EngineHandle& handle() const { return handle_; }

    State state = State::Stale;
    std::optional<GraphKey> graph_key;
    // A graph has been installed, so the next one sends the previous one back.
    bool answers = false;
    std::vector<LevelKey> level_keys;
    std::shared_ptr<::audio::graph::LevelCells> level_cells;

  private:
    AudioOutput(EngineHandle handle, uint32_t rate) : handle_(std::move(handle)), rate_(rate) {}

    EngineHandle handle_;
    uint32_t rate_;
    std::optional<::audio::engine::NoDeviceRenderer> no_device_;
    std::unique_ptr<platform::sound_output::OutputStream> stream_;
};

// The output for the editor: no device at all under TAVEL_NO_AUDIO; otherwise the device, or, when
// it cannot be opened, no device after one warning "no sound output: {}".
AudioOutput open_output(platform::sound_output::OutputDevice& device, Instant now);

}  // namespace tavel_app::editor::monitor
