/*
 * Turns a frame count into timecode text and back. Both directions count in the whole fps of
 * timecode_fps and take the skipped numbers from dropped_per_minute, so the two undo each other's
 * numbering. Formatting adds the skipped numbers before it splits the count into fields; parsing
 * builds the number from its fields and then takes them away.
 */
#include "document/time/timecode.h"

#include <cmath>

#include <fmt/format.h>

#include "document/time/detail.h"

namespace document::time {

using detail::Int128;

uint32_t timecode_fps(FrameRate rate) {
    double fps = std::round(rate.fps());
    // NaN has to be caught before the cast, which is undefined for it.
    if (std::isnan(fps) || fps < 1.0) return 1;
    if (fps > 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(fps);
}

namespace {

// Frames dropped at each minute that is not a multiple of ten: 2 at 29.97, 4 at 59.94.
uint64_t dropped_per_minute(uint64_t fps) { return 2 * (fps / 30); }

}  // namespace

std::string format_timecode(int64_t count, FrameRate rate, bool drop_frame) {
    const bool drop = drop_frame && rate.is_drop_frame_rate();
    const uint64_t fps = timecode_fps(rate);
    // INT64_MIN has no positive counterpart in 64 bits, so it is held to INT64_MAX; the 128 bits
    // leave room for the numbers added below.
    Int128 f = count == INT64_MIN ? Int128{INT64_MAX} : (count < 0 ? -Int128{count} : Int128{count});
    if (drop) {
        const Int128 d = dropped_per_minute(fps);
        // Ten minutes hold one full minute and nine short ones: at 29.97, 18000 - 9 * 2 = 17982
        // frames.
        const Int128 per10 = Int128(fps) * 600 - 9 * d;
        const Int128 b = f / per10;
        const Int128 r = f % per10;
        f += 9 * d * b;
        // Taking d off first makes the full first minute as long as the others. Count 1800 gives
        // (1800 - 2) / 1798 = 1 and becomes 1802, shown as 00:01:00;02; count 1799 gives 0 and
        // stays.
        if (r > d) f += d * ((r - d) / (Int128(fps) * 60 - d));
    }
    const uint64_t frames = static_cast<uint64_t>(f % fps);
    const Int128 s = f / fps;
    const Int128 hours_wide = s / 3600;
    const uint64_t hours = hours_wide > 4294967295 ? 4294967295u : static_cast<uint64_t>(hours_wide);
    const uint64_t minutes = static_cast<uint64_t>((s / 60) % 60);
    const uint64_t seconds = static_cast<uint64_t>(s % 60);
    return fmt::format("{}{:02}:{:02}:{:02}{}{:0{}}", count < 0 ? "-" : "", hours, minutes, seconds,
                       drop ? ';' : ':', frames, frames >= 100 ? 3 : 2);
}

std::expected<int64_t, TimecodeError> parse_timecode(std::string_view input, FrameRate rate, bool drop_frame) {
    std::string_view text = detail::trim_space(input);
    if (text.empty()) return std::unexpected(TimecodeError::Malformed);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 16) return std::unexpected(TimecodeError::Malformed);
    const bool notation = text.find(';') != std::string_view::npos;

    uint64_t pieces[4] = {};
    size_t count = 0;
    size_t start = 0;
    // The pass at i == size closes the last piece.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ':' && text[i] != ';' && text[i] != ',' && text[i] != '.') continue;
        std::string_view piece = text.substr(start, i - start);
        if (piece.empty() || piece.size() > 4 || count == 4) return std::unexpected(TimecodeError::Malformed);
        uint64_t value = 0;
        for (char c : piece) {
            if (c < '0' || c > '9') return std::unexpected(TimecodeError::Malformed);
            value = value * 10 + static_cast<uint64_t>(c - '0');
        }
        pieces[count++] = value;
        start = i + 1;
    }
    // Fewer pieces fill the fields from the right.
    uint64_t fields[4] = {};
    // '1:12' has two pieces, which land in seconds and frames.
    for (size_t k = 0; k < count; ++k) fields[4 - count + k] = pieces[k];
    const auto [hours, minutes, seconds, frames] = fields;

    bool drop = false;
    if (notation) {
        if (!rate.is_drop_frame_rate()) return std::unexpected(TimecodeError::NotDropFrameRate);
        drop = true;
    } else {
        drop = drop_frame && rate.is_drop_frame_rate();
    }
    const uint64_t fps = timecode_fps(rate);
    if (hours > 99 || minutes > 59 || seconds > 59 || frames >= fps) {
        return std::unexpected(TimecodeError::OutOfRange);
    }
    const uint64_t d = dropped_per_minute(fps);
    // At 29.97, ;00 and ;01 of such a minute name no frame.
    if (drop && seconds == 0 && minutes % 10 != 0 && frames < d) {
        return std::unexpected(TimecodeError::SkippedNumber);
    }
    Int128 total = (Int128((hours * 60 + minutes) * 60 + seconds)) * fps + frames;
    if (drop) {
        const uint64_t m = hours * 60 + minutes;
        // m - m / 10 counts the minutes that skipped numbers: for 00:10:00;00 it is 9, so 18000 -
        // 18 = 17982.
        total -= Int128(m - m / 10) * d;
    }
    if (negative) total = -total;
    return detail::clamp64(total);
}

}  // namespace document::time
