/*
 * Translates between documents and the sheet's two list indices. Opening the sheet turns the
 * active sequence or the size preference into a name, a size index and a rate index, and the
 * chosen indices are later turned back into a video format. Both directions keep the indices
 * within the lists.
 */
#include "tavel_app/editor/core/sequence_sheet.h"

#include <algorithm>

#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"

namespace tavel_app::editor::core {

SequenceSheetStart sequence_sheet_start(SequenceSheetMode mode, const document::Document* document,
                                        uint64_t sequence_preset) {
    SequenceSheetStart start{.mode = mode};
    const document::Sequence* sequence =
        mode == SequenceSheetMode::SequenceSettings && document ? commands::find_active_sequence(*document) : nullptr;
    if (sequence) {
        start.name = sequence->name;
        // Stays at 1920 × 1080 if the loop finds no entry with the same width and height.
        start.size = 0;
        for (size_t i = 0; i < kSheetSizes.size(); ++i)
            if (kSheetSizes[i].width == sequence->video.width && kSheetSizes[i].height == sequence->video.height) {
                start.size = static_cast<uint8_t>(i);
                break;
            }
        start.rate = 2;
        for (size_t i = 0; i < kSheetRates.size(); ++i)
            if (kSheetRates[i].numerator == sequence->video.rate.numerator &&
                kSheetRates[i].denominator == sequence->video.rate.denominator) {
                start.rate = static_cast<uint8_t>(i);
                break;
            }
        return start;
    }
    // A new project is named as the start screen's size cards name theirs; a new sequence by its
    // place.
    start.name = std::string(l10n::text(mode == SequenceSheetMode::NewProject ? l10n::EditorText::Untitled
                                                                               : l10n::EditorText::FirstSequence));
    // The limit is applied in 64 bits before narrowing; casting first would turn a preference of
    // 256 into 0 instead of the last size.
    start.size = static_cast<uint8_t>(std::min<uint64_t>(sequence_preset, kSheetSizes.size() - 1));
    // Sizes 2 to 4 are 1080 × 1920, 1080 × 1350 and 1080 × 1080; rate 4 is 30/1 and rate 2 is
    // 25/1.
    start.rate = start.size >= 2 && start.size <= 4 ? 4 : 2;
    return start;
}

document::VideoFormat sheet_video_format(uint8_t size, uint8_t rate) {
    // An index past the end takes the last entry: size 9 gives 1280 × 720.
    const SheetSize chosen = kSheetSizes[std::min<size_t>(size, kSheetSizes.size() - 1)];
    const document::time::FrameRate fps = kSheetRates[std::min<size_t>(rate, kSheetRates.size() - 1)];
    // True for 30000/1001 and 60000/1001; 24000/1001 shares the denominator but 24000 is not a
    // multiple of 30000.
    const bool drop = fps.denominator == 1001 && fps.numerator % 30000 == 0;
    return {chosen.width, chosen.height, fps, drop, {1, 1}};
}

}  // namespace tavel_app::editor::core
