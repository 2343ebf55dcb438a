#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>

#include "common/audio_core/audio_error.h"

// The system's default sound output on Linux, in place of the Windows audio session: PortAudio's
// default output device of its default host API, at the device's own rate.
namespace platform::sound_output {

using common::audio_core::AudioError;

enum class SampleFormat : uint8_t { Float32, Int32, Int16 };

struct OutputConfig {
    SampleFormat format = SampleFormat::Float32;
    uint32_t channels = 2;
};

// The device to open and how.
struct DeviceChoice {
    int device = -1;
    uint32_t rate = 0;
    OutputConfig config;
    double latency = 0.0;
};

// Among the configurations a device plays at its rate: the best format (32-bit float, then 32-bit
// integer, then 16-bit integer), and within it the most channels counting at most two, the last of
// equal counts winning. None when the list is empty.
std::optional<OutputConfig> choose_config(std::span<const OutputConfig> playable);

// Fills interleaved samples of the chosen format; runs on the device's callback thread.
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void fill(void* interleaved, size_t frames) = 0;
};

// A started stream; stopping and closing it when destroyed.
class OutputStream {
  public:
    virtual ~OutputStream() = default;
};

// The device layer, so that the editor can be run against a fake one.
class OutputDevice {
  public:
    virtual ~OutputDevice() = default;
    // NoDevice without a default output device or when it is unavailable; Device "the device does
    // not play {} Hz in a format we support" when no format plays its rate; Device with the
    // library's text for other failures.
    virtual std::expected<DeviceChoice, AudioError> probe() = 0;
    virtual std::expected<std::unique_ptr<OutputStream>, AudioError> start(const DeviceChoice& choice,
                                                                            std::unique_ptr<OutputSink> sink) = 0;
};

// The PortAudio device layer. PortAudio is initialised on first use and ALSA's own messages are
// kept off the error stream.
OutputDevice& system_output();

// TAVEL_NO_AUDIO is set (to any value, even empty): no device is opened at all.
bool sound_disabled_by_environment();

}  // namespace platform::sound_output
