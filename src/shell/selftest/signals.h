#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "common/audio_core/audio_buffer.h"
#include "document/sequence.h"

namespace shell::selftest {

// The demo's narration: 20 s of speech-like mono sound at 48 kHz (syllables, pauses, a noise floor).
std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError> selftest_speech_signal();
// The demo's music: 24 s of a four-chord stereo cycle at 48 kHz.
std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError> selftest_music_signal();
// One cue per line from `first`: 2 + 5.2 j s to 4 s later, in whole milliseconds, no speaker.
std::vector<document::Caption> narration_captions(const std::vector<std::string>& lines, std::size_t first);
// Every clip id with −10 dB.
std::vector<std::pair<std::uint64_t, double>> music_gain_list(const std::vector<std::uint64_t>& clip_ids);

// Seconds as whole milliseconds (beyond the 64-bit range saturating, NaN as 0), reduced.
document::time::Rational milliseconds_time(double seconds);

}  // namespace shell::selftest
