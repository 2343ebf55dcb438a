/*
 * Makes a file's waveform from a stream if possible and otherwise from the whole decoded sound.
 * The stream route drains a decoder into a single builder and yields nothing on any failure, so a
 * partial result is discarded before the fallback starts afresh. Both routes reach the file's
 * sound through WaveformSources.
 */
#include "tavel_app/media/waveform/waveform_task.h"

#include "document/fingerprint_file.h"
#include "tavel_app/media/sound/sound_file.h"

namespace tavel_app::media::waveform {
namespace {

std::optional<Waveform> stream(sound::AudioDecoder& decoder, const document::Fingerprint& fingerprint) {
    std::optional<WaveformBuilder> builder;
    for (;;) {
        auto block = decoder.next_block();
        if (!block) return std::nullopt;
        // The outer layer of the result carries a failure, the inner one the end of the sound: an
        // empty inner value ends the loop normally.
        if (!*block) break;
        const sound::SoundBlock& b = **block;
        // Skipped before the builder exists, so that an empty block cannot fix a format that the
        // next real block would then fail to match.
        if (b.channels == 0) continue;
        if (!builder) builder.emplace(b.channels, b.sample_rate);
        if (!builder->feed(b.samples, b.channels, b.sample_rate)) return std::nullopt;
    }
    if (!builder) return std::nullopt;
    return Waveform::build(std::move(*builder), fingerprint);
}

}  // namespace

WaveformSources WaveformSources::system() {
    WaveformSources sources;
    sources.open_stream = [](const std::filesystem::path& path) {
        return sound::open_audio_reader_mf(path, sound::AudioReaderOptions{});
    };
    sources.decode_whole = [](const std::filesystem::path& path) {
        return sound::decode_audio_file(path, common::audio_core::kSoundLimits);
    };
    return sources;
}

std::optional<std::shared_ptr<const Waveform>> waveform_task(const std::filesystem::path& path) {
    return waveform_task(path, WaveformSources::system());
}

std::optional<std::shared_ptr<const Waveform>> waveform_task(const std::filesystem::path& path,
                                                             const WaveformSources& sources) {
    if (auto fingerprint = document::fingerprint_file(path)) {
        if (auto decoder = sources.open_stream(path)) {
            if (auto streamed = stream(**decoder, *fingerprint))
                return std::make_shared<const Waveform>(std::move(*streamed));
        }
    }
    // Reached when the fingerprint, the opening or any block of the stream failed, or when no
    // block had channels.
    auto sound = sources.decode_whole(path);
    if (!sound) return std::nullopt;
    auto peaks = compute_waveform_peaks(sound->channels());
    return std::make_shared<const Waveform>(Waveform::from_peaks(std::move(peaks), sound->frames(), sound->sample_rate()));
}

}  // namespace tavel_app::media::waveform
