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
    IndicatorHelp,  // "VO Duzuduv is on for this session. Click to see who is connected or to turn it off."

    PageIntro,  // "Let an AI assistant on this computer, such as Claude or Codex, work with {app}. It can read the documents you have open and make the changes you approve. Every change can be undone."
    OnForSession,  // "On for this session"
    OnForSessionHelp,  // "Stays on until you turn it off or quit {app}. Turning it off disconnects at once."
    StatusOff,  // "Off"
    StatusWaiting,  // "Waiting for an assistant"
    StatusConnected,  // "Connected: {clients}"
    StatusFailed,  // "VO Duzuduv could not start. Try again, or restart {app}."
    AllowedForSession,  // "Changes are allowed without asking until the end of this session."
    AskEveryTime,  // "Ask Every Time"
    AssistantsHeading,  // "Assistants on this computer"
    AssistantsHelp,  // "Set Up adds {app} to the assistant. Restart the assistant afterwards."
    StateNotFound,  // "Not found on this computer"
    StateNotSetUp,  // "Not set up yet"
    StateSetUp,  // "Set up"
    StateElsewhere,  // "Set up for {app} in another folder"
    StateUnreadable,  // "Its settings file could not be read"
    TemporaryPlace,  // "{app} is running from a temporary place, such as its disk image or a download folder. Move it to Applications (on Windows, install it) and open it from there, then set up assistants."
    SetUpButton,  // "Set Up"
    UpdateButton,  // "Update"
    RemoveButton,  // "Remove"
    SetupDone,  // "Done. Restart {assistant} to finish."
    SetupRemoved,  // "Removed. Restart {assistant} to finish."
    SetupFailed,  // "The settings of {assistant} could not be changed. They were left as they were."
    ClaudeDesktop,  // "Claude Desktop"
    Codex,  // "Codex"
    OtherAssistants,  // "Other assistants"
    OtherAssistantsHelp,  // "Copy the settings and paste them into any app that works with MCP servers."
    CopySettings,  // "Copy Settings"
    Copied,  // "Copied"
    AnotherCopyOn,  // "Another copy of {app} already has VO Duzuduv on. Turn it off there or quit that copy, then try again."
    kCount
};

inline constexpr size_t kAssistantTextCount = static_cast<size_t>(AssistantText::kCount);

}  // namespace l10n
