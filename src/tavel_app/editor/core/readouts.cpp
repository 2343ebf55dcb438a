/*
 * Turns monitor and sequence state into displayable figures: a meter fill and colour, a frame
 * rate, a timecode and a scrub position. The functions do not call one another and keep no state.
 * Unusable input, such as a NaN level or a zero rate, is replaced before it reaches the
 * arithmetic.
 */
#include "tavel_app/editor/core/readouts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::core {

MeterBar meter_bar(float level) {
    // The floor keeps the logarithm finite: silence and NaN come out at -120 dB, which the clamp
    // below turns into an empty bar.
    const double db = 20.0 * std::log10(std::max(static_cast<double>(std::isnan(level) ? 0.0f : level), 0.000001));
    // -60 dB computed from 0.001 lands a hair above it: that is still the empty bar.
    const double raw = (db + 60.0) / 60.0;
    const auto fill = static_cast<float>(std::clamp(raw < 1e-6 ? 0.0 : raw, 0.0, 1.0));
    // Fill 0.85 is -9 dB and 0.97 is -1.8 dB; a level of 0.5 is about -6 dB, fill 0.90, and so
    // High.
    const MeterColour colour = fill > 0.97f ? MeterColour::Loud : fill > 0.85f ? MeterColour::High : MeterColour::Normal;
    return {fill, colour};
}

double fps_readout(const monitor::Monitor& monitor) {
    const auto& shown = monitor.shown_frames;
    if (monitor.playing() && shown.size() >= 2 && shown.back().first > shown.front().first) {
        const double seconds = std::chrono::duration<double>(shown.back().first - shown.front().first).count();
        // Timestamps bound one interval fewer than their number: 31 frames spread over one second
        // give 30.
        return static_cast<double>(shown.size() - 1) / seconds;
    }
    const tab::DocumentTab* tab = monitor.editor.active_tab();
    if (tab == nullptr) return 0.0;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr || sequence->video.rate.denominator == 0) return 0.0;
    return static_cast<double>(sequence->video.rate.numerator) / static_cast<double>(sequence->video.rate.denominator);
}

std::string timecode(document::time::Rational time, document::time::FrameRate rate) {
    if (rate.numerator == 0 || rate.denominator == 0) rate = {30, 1};
    // 30000/1001 rounds to 30, so the frame field runs from 0 to 29; the minimum of 1 keeps the
    // divisions below from dividing by zero.
    const int64_t per_second = std::max<int64_t>(1, static_cast<int64_t>(std::llround(
                                                        static_cast<double>(rate.numerator) / rate.denominator)));
    const int64_t frame = std::max<int64_t>(0, document::time::time_to_frame(rate, time, false));
    const int64_t seconds = frame / per_second;
    return fmt::format("{:02}:{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60, frame % per_second);
}

}  // namespace tavel_app::editor::core

namespace tavel_app::editor::core {

document::time::Rational scrub_time(double seconds) { return document::time::Rational::from_seconds(seconds, 1000); }

}  // namespace tavel_app::editor::core
