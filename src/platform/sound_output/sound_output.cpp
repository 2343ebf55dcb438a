/*
 * Plays sound through PortAudio, whose callback pulls samples from a sink the stream owns. probe()
 * finds a format and channel count the default output device accepts, and start() takes that
 * choice and returns a running stream; destroying the stream stops it. Both first go through a
 * one-time initialisation whose result is kept, so a failure is reported again on later calls
 * rather than retried.
 */
#include "platform/sound_output/sound_output.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "logging/log.h"

namespace platform::sound_output {
namespace {

// ALSA prints its errors on standard error unless a handler is set; this one drops them. The
// variadic tail belongs to the handler type ALSA expects.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

void quiet_jack(const char*) {}

// PortAudio's JACK host writes on standard error when no JACK server runs. The JACK library comes
// with PortAudio, so its message hooks are looked up in what is loaded rather than linked: without
// JACK there is nothing to silence.
void silence_jack() {
    using Hook = void (*)(void (*)(const char*));
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
        if (void* hook = dlsym(RTLD_DEFAULT, name)) reinterpret_cast<Hook>(hook)(quiet_jack);
}

AudioError from_pa(PaError error) {
    if (error == paDeviceUnavailable || error == paNoDevice) return AudioError::no_device();
    std::string text = Pa_GetErrorText(error);
    // The host's error record describes this code only, so for other codes it is not read. Its
    // text, when there is one, follows in brackets after PortAudio's general wording.
    if (error == paUnanticipatedHostError) {
        const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
        if (host != nullptr && host->errorText != nullptr && *host->errorText != '\0')
            text += std::string(" (") + host->errorText + ")";
    }
    return AudioError::device(std::move(text));
}

// Initialised once for the process and never terminated: streams may outlive any one owner, and
// PortAudio's terminate closes them all.
std::expected<void, AudioError> initialise() {
    static std::once_flag once;
    // Written only inside call_once, which holds back concurrent callers until it is done, so the
    // read below needs no lock.
    static PaError result = paNoError;
    std::call_once(once, [] {
        // Both silencers come before Pa_Initialize because that call probes the host systems and
        // sets off their messages.
        snd_lib_error_set_handler(quiet_alsa);
        silence_jack();
        result = Pa_Initialize();
    });
    if (result != paNoError) return std::unexpected(from_pa(result));
    return {};
}

PaSampleFormat pa_format(SampleFormat format) {
    switch (format) {
        case SampleFormat::Float32: return paFloat32;
        case SampleFormat::Int32: return paInt32;
        case SampleFormat::Int16: return paInt16;
    }
    return paFloat32;
}

PaStreamParameters parameters(int device, OutputConfig config, double latency) {
    // The braces zero what is not set below, so hostApiSpecificStreamInfo stays null and no
    // host-specific settings apply.
    PaStreamParameters p{};
    p.device = device;
    p.channelCount = static_cast<int>(config.channels);
    p.sampleFormat = pa_format(config.format);
    p.suggestedLatency = latency;
    return p;
}

class PortAudioStream final : public OutputStream {
  public:
    explicit PortAudioStream(std::unique_ptr<OutputSink> sink) : sink_(std::move(sink)) {}
    ~PortAudioStream() override {
        if (stream_ == nullptr) return;
        // Set before the stop, because stopping also triggers finished(), which would otherwise
        // log a warning. Pa_StopStream waits for the pending buffers, and sink_ is destroyed only
        // after this body, so the callback does not outlive the sink it fills.
        stopping_.store(true);
        Pa_StopStream(stream_);
        Pa_CloseStream(stream_);
    }

    std::expected<void, AudioError> open(const DeviceChoice& choice) {
        const PaStreamParameters out = parameters(choice.device, choice.config, choice.latency);
        // The null parameter means no input. PortAudio keeps `this` for the callbacks, so the
        // object must stay at one address; start() holds it in a unique_ptr.
        PaError e = Pa_OpenStream(&stream_, nullptr, &out, choice.rate, paFramesPerBufferUnspecified, paNoFlag,
                                  &PortAudioStream::callback, this);
        if (e != paNoError) {
            // A failed open leaves nothing to close, and null tells the destructor so. If a later
            // step fails, the pointer stays set and the destructor closes the stream.
            stream_ = nullptr;
            return std::unexpected(from_pa(e));
        }
        // PortAudio accepts a finished callback only while the stream is stopped, so it is
        // registered before the start.
        if ((e = Pa_SetStreamFinishedCallback(stream_, &PortAudioStream::finished)) != paNoError ||
            (e = Pa_StartStream(stream_)) != paNoError)
            return std::unexpected(from_pa(e));
        return {};
    }

  private:
    // Underflow and overflow flags are passed over: the engine goes on as before.
    static int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self) {
        // Called by PortAudio while the stream runs, with a frame count that may vary because the
        // stream was opened without a fixed buffer size. It returns paContinue each time, so the
        // sink has no way to end the stream.
        static_cast<PortAudioStream*>(self)->sink_->fill(output, frames);
        return paContinue;
    }

    // PortAudio reports no stream errors; a stream that ends without being asked to is the one.
    static void finished(void* self) {
        auto* stream = static_cast<PortAudioStream*>(self);
        // A stop asked for by the destructor is no error, and the exchange limits the warning to
        // one per stream.
        if (stream->stopping_.load() || stream->reported_.exchange(true)) return;
        logging::log(logging::Level::Warn, "audio", "audio stream: {}", "the output stream stopped by itself");
    }

    std::unique_ptr<OutputSink> sink_;
    PaStream* stream_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> reported_{false};
};

// Keeps no state: what probe() finds travels in the DeviceChoice, and each start() builds a
// separate stream.
class PortAudioDevice final : public OutputDevice {
  public:
    std::expected<DeviceChoice, AudioError> probe() override {
        if (auto ready = initialise(); !ready) return std::unexpected(ready.error());
        const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
        if (device == paNoDevice) return std::unexpected(AudioError::no_device());
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        if (info == nullptr || info->maxOutputChannels < 1) return std::unexpected(AudioError::no_device());
        const double rate = info->defaultSampleRate;
        // PortAudio lists no configurations: each format is asked for with one and two channels,
        // and with the device's own count only when it offers neither.
        std::vector<OutputConfig> playable;
        for (SampleFormat format : {SampleFormat::Float32, SampleFormat::Int32, SampleFormat::Int16}) {
            bool found = false;
            for (uint32_t channels : {1u, 2u}) {
                if (static_cast<int>(channels) > info->maxOutputChannels) continue;
                const PaStreamParameters p =
                    parameters(device, {format, channels}, info->defaultLowOutputLatency);
                if (Pa_IsFormatSupported(nullptr, &p, rate) == paFormatIsSupported) {
                    playable.push_back({format, channels});
                    found = true;
                }
            }
            // A six-channel device that refuses one and two channels in Int16 is asked for six in
            // Int16; the other formats are judged separately.
            if (!found && info->maxOutputChannels > 2) {
                const OutputConfig config{format, static_cast<uint32_t>(info->maxOutputChannels)};
                const PaStreamParameters p = parameters(device, config, info->defaultLowOutputLatency);
                if (Pa_IsFormatSupported(nullptr, &p, rate) == paFormatIsSupported) playable.push_back(config);
            }
        }
        const std::optional<OutputConfig> config = choose_config(playable);
        // Converting a double outside the range of uint32_t is undefined, so such a rate, or NaN,
        // becomes 0. A fraction is cut off.
        const auto whole_rate = static_cast<uint32_t>(rate > 0 && rate < 4.0e9 ? rate : 0);
        if (!config)
            return std::unexpected(
                AudioError::device("the device does not play " + std::to_string(whole_rate) + " Hz in a format we support"));
        return DeviceChoice{device, whole_rate, *config, info->defaultLowOutputLatency};
    }

    std::expected<std::unique_ptr<OutputStream>, AudioError> start(const DeviceChoice& choice,
                                                                    std::unique_ptr<OutputSink> sink) override {
        if (auto ready = initialise(); !ready) return std::unexpected(ready.error());
        auto stream = std::make_unique<PortAudioStream>(std::move(sink));
        // On failure the stream is destroyed here together with the sink, which the caller has
        // already given up.
        if (auto opened = stream->open(choice); !opened) return std::unexpected(opened.error());
        return stream;
    }
};

}  // namespace

// Format outranks channel count: Float32 with one channel wins over Int16 with two. An empty list
// gives nothing.
std::optional<OutputConfig> choose_config(std::span<const OutputConfig> playable) {
    for (SampleFormat format : {SampleFormat::Float32, SampleFormat::Int32, SampleFormat::Int16}) {
        std::optional<OutputConfig> best;
        for (const OutputConfig& c : playable) {
            if (c.format != format) continue;
            // Counts above two rank as two, and a tie goes to the later entry. From 1, 2 and 6
            // channels in that order, 2 replaces 1 and then 6 replaces 2; with 6 before 2, the
            // result is 2.
            if (!best || std::min(c.channels, 2u) >= std::min(best->channels, 2u)) best = c;
        }
        if (best) return best;
    }
    return std::nullopt;
}

OutputDevice& system_output() {
    // Built on the first call and shared by later callers, who get a reference and do not own it.
    static PortAudioDevice device;
    return device;
}

bool sound_disabled_by_environment() {
    // Only the variable's presence counts; an empty value or "0" disables sound too.
    return std::getenv("TAVEL_NO_AUDIO") != nullptr;
}

}  // namespace platform::sound_output
