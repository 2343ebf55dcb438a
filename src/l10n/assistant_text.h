#pragma once

#include <cstddef>
#include <cstdint>

namespace l10n {

// The texts of the assistant connection, in the order of every language's table in
// assistant_catalogue.cpp. New texts go at the end, just before kCount.
enum class AssistantText : uint16_t {
    Title,  // "VO Duzuduv"
    TurnOnForSession,  // "Turn On for This Session"
    TurnOff,  // "Turn Off VO Duzuduv"
    SettingsEllipsis,  // "VO Duzuduv Settings…"
    ApprovalHeading,  // "{client} wants to do this"
    ApprovalDocument,  // "Document: {name}"
    ApprovalUndoNote,  // "You can undo this afterwards with Undo."
    ApprovalMore,  // "and {count} more"
    AllowOnce,  // "Allow Once"
    AllowForSession,  // "Allow for This Session"
    DontAllow,  // "Don’t Allow"

    HeadlineAddMarker,  // "Add the marker “{name}” at {at}"
    HeadlineSplit,  // "Split at {at}"
    HeadlineTrim,  // "Trim “{name}” to {start} to {end}"
    HeadlineMove,  // "Move “{name}” to {at}"
    HeadlineDeleteOne,  // "Delete {n} clip"
    HeadlineDeleteFew,  // "Delete {n} clips"
    HeadlineDeleteOther,  // "Delete {n} clips"
    HeadlineDeleteCloseOne,  // "Delete {n} clip and close the gap"
    HeadlineDeleteCloseFew,  // "Delete {n} clips and close the gaps"
    HeadlineDeleteCloseOther,  // "Delete {n} clips and close the gaps"
    HeadlineTransition,  // "Add “{name}” at the cut at {at}"
    HeadlineVolume,  // "Set the volume of “{name}” to {db} dB"
    HeadlineTitle,  // "Add the title “{text}” at {at}"
    HeadlineCaptionsOne,  // "Add {n} caption"
    HeadlineCaptionsFew,  // "Add {n} captions"
    HeadlineCaptionsOther,  // "Add {n} captions"
    HeadlineExport,  // "Export as {format}"
    AiStep,  // "{step} (AI)"
    StepMarker,  // "Marker"
    StepClipSetting,  // "Clip setting"
    StepImportCaptions,  // "Import captions"
    CrossDissolve,  // "Cross dissolve"
    DipToBlack,  // "Dip to black"
    DipToWhite,  // "Dip to white"
    Wipe,  // "Wipe"
    Slide,  // "Slide"
    Push,  // "Push"
    Iris,  // "Iris"
    Zoom,  // "Zoom"
    Crossfade,  // "Crossfade"
    IndicatorOn,  // "VO Duzuduv on"
    IndicatorWorking,  // "{client} is working"
    IndicatorConnected,  // "{client} connected"

    kCount
};

inline constexpr size_t kAssistantTextCount = static_cast<size_t>(AssistantText::kCount);

}  // namespace l10n
