#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "document/document.h"
#include "document/time/frame_rate.h"
#include "document/time/rational.h"

// What the sequence sheet starts with: one sheet asks for a new project, a new sequence or the
// settings of the active sequence.
namespace tavel_app::editor::core {

enum class SequenceSheetMode : uint8_t { NewProject = 0, NewSequence = 1, SequenceSettings = 2 };

struct SheetSize {
    uint32_t width;
    uint32_t height;
};
inline constexpr std::array<SheetSize, 6> kSheetSizes = {
    {{1920, 1080}, {3840, 2160}, {1080, 1920}, {1080, 1350}, {1080, 1080}, {1280, 720}}};
inline constexpr std::array<document::time::FrameRate, 8> kSheetRates = {
    {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}}};

struct SequenceSheetStart {
    SequenceSheetMode mode = SequenceSheetMode::NewSequence;
    std::string name{};
    // Indices into kSheetSizes and kSheetRates.
    uint8_t size = 0;
    uint8_t rate = 2;
    bool operator==(const SequenceSheetStart&) const = default;
};

// The settings mode takes the active sequence's name, size and rate (the first size and 25 frames a
// second when they are not in the lists); the other modes, and settings without an active
// sequence, take "Sequence 1" and the size preference, at 30 frames a second for the upright and
// square sizes and 25 otherwise.
SequenceSheetStart sequence_sheet_start(SequenceSheetMode mode, const document::Document* document,
                                        uint64_t sequence_preset);

// The format of a size and a rate of the lists: square pixels, drop-frame for 29.97 and 59.94.
document::VideoFormat sheet_video_format(uint8_t size, uint8_t rate);

// What the export sheet starts with, taken once when it opens.
struct ExportSheetStart {
    document::time::Rational duration;
    std::string choice;
    bool has_in_out = false;
    bool has_captions = false;
};

// What the speed sheet edits: one clip, fixed when it opens.
struct SpeedSheetValues {
    uint64_t clip = 0;
    double percent = 100;
    bool reverse = false;
    bool keep_pitch = true;
    bool ripple = true;
};

}  // namespace tavel_app::editor::core
