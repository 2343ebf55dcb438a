/*
 * Holds the names of the program's actions and turns names and key strokes into actions and
 * bindings. The two name lists feed both registration and `build_action`, so a name added to a
 * list takes part in both. The appearance action is the exception: it carries its setting as text
 * in the action's data, written by `set_appearance` and read back by `appearance_of`. Both key
 * maps are made through `binding`, which stops the program when a binding cannot be made.
 */
#include "shell/actions/actions.h"

#include <algorithm>

#include "common/fatal.h"

namespace shell::actions {

// The size is written out and must change with the list. Too many names do not compile, but too
// few leave empty names at the end, which would be registered and which `build_action` would
// accept as known.
const std::array<std::string_view, 103> kEditorActions = {
    // File and project
    "tavel::NewProject", "tavel::NewSequence", "tavel::SequenceSettings", "tavel::ShowStart", "tavel::OpenDemo",
    "tavel::Open", "tavel::Save", "tavel::SaveAs", "tavel::Import", "tavel::ImportTimeline", "tavel::ExportTimeline",
    "tavel::ExportPremiereXml", "tavel::Export", "tavel::ExportFrame", "tavel::ShowQueue", "tavel::Relink",
    "tavel::NewBin",
    // Edit
    "tavel::Undo", "tavel::Redo", "tavel::Cut", "tavel::Copy", "tavel::Paste", "tavel::PasteAttributes",
    "tavel::Duplicate", "tavel::Delete", "tavel::RippleDelete", "tavel::SelectAll", "tavel::Deselect",
    // Clip
    "tavel::SplitAtPlayhead", "tavel::SplitAllTracks", "tavel::SpeedDialog", "tavel::FreezeFrame", "tavel::ToggleLink",
    "tavel::ToggleEnabled", "tavel::Nest", "tavel::DetectScenes", "tavel::Normalize", "tavel::MatchLoudness",
    "tavel::CopyColour", "tavel::ResetColour", "tavel::LoadLut",
    // Sequence editing
    "tavel::InsertEdit", "tavel::OverwriteEdit", "tavel::Lift", "tavel::Extract", "tavel::RippleStart",
    "tavel::RippleEnd", "tavel::ExtendEdit", "tavel::DefaultTransition", "tavel::DefaultAudioTransition",
    "tavel::AddVideoTrack", "tavel::AddAudioTrack", "tavel::ToggleSnap", "tavel::ToggleLinked",
    // In, Out and markers
    "tavel::MarkIn", "tavel::MarkOut", "tavel::MarkClip", "tavel::ClearInOut", "tavel::AddMarker",
    // Titles and captions
    "tavel::NewTitle", "tavel::NewMatte", "tavel::NewAdjustment", "tavel::AddCaption", "tavel::Transcribe",
    "tavel::ImportCaptions", "tavel::ExportCaptions", "tavel::ClearCaptions",
    // Playback and navigation
    "tavel::PlayPause", "tavel::ShuttleBack", "tavel::ShuttleStop", "tavel::ShuttleForward", "tavel::StepBack",
    "tavel::StepForward", "tavel::PrevEdit", "tavel::NextEdit", "tavel::GoStart", "tavel::GoEnd", "tavel::GoIn",
    "tavel::GoOut", "tavel::ToggleLoop",
    // View and workspaces
    "tavel::WorkspaceEdit", "tavel::WorkspaceColour", "tavel::WorkspaceAudio", "tavel::WorkspaceCaptions",
    "tavel::ShowCaptions", "tavel::ShowEffects", "tavel::ZoomIn", "tavel::ZoomOut", "tavel::ZoomFit",
    "tavel::ToggleSafeAreas", "tavel::FullScreen",
    // Timeline tools
    "tavel::ToolSelect", "tavel::ToolForward", "tavel::ToolRipple", "tavel::ToolRoll", "tavel::ToolSlip",
    "tavel::ToolSlide", "tavel::ToolRazor", "tavel::ToolStretch", "tavel::ToolHand", "tavel::ToolText",
    // Interface state
    "tavel::CloseMenu", "tavel::Cancel",
};

// The same rule holds for this size. The appearance action is listed here so that it is
// registered, although `build_action` refuses to make it.
const std::array<std::string_view, 14> kShellActions = {
    "shell::CheckForUpdates", "shell::SetAppearance", "shell::ContactSupport", "shell::CloseDocument",
    "shell::ToggleAiConnect", "shell::AiConnectSettings", "shell::Quit", "shell::OpenSettings",
    "shell::About", "shell::Minimize", "shell::ZoomWindow", "shell::Hide",
    "shell::HideOthers", "shell::ShowAll",
};

void register_all_actions() {
    for (auto name : kEditorActions)
        ui::kit::register_action_name(name);
    for (auto name : kShellActions)
        ui::kit::register_action_name(name);
}

// Makes an action from its name alone. The JSON argument is ignored, so whatever a caller passes
// there has no effect on the result; failures come back as a message and do not stop the program.
std::expected<ui::kit::Action, std::string> build_action(std::string_view name, std::string_view /*json*/) {
    // This test must come before the search: the name is in the shell list, so it would otherwise
    // be built with empty data, which `appearance_of` reads as 0.
    if (name == kSetAppearance)
        return std::unexpected("shell::SetAppearance cannot be built from JSON");
    // The match is exact and includes the prefix before the colons. A linear search over 117 names
    // is all the lookup there is, so no order is needed within the lists.
    const bool known = std::find(kEditorActions.begin(), kEditorActions.end(), name) != kEditorActions.end() ||
                       std::find(kShellActions.begin(), kShellActions.end(), name) != kShellActions.end();
    if (!known)
        return std::unexpected("no action named \"" + std::string(name) + "\"");
    return ui::kit::Action{std::string(name), {}};
}

// Values above 2 are held at 2, so 7 is stored as "2". `std::min` is told to work in int because
// the byte and the literal differ in type.
ui::kit::Action set_appearance(std::uint8_t appearance) {
    return {std::string(kSetAppearance), std::to_string(std::min<int>(appearance, 2))};
}

// Reads back what `set_appearance` wrote, giving 0, 1 or 2. Any other text, empty data included,
// gives 0 rather than an error. The action's name is not looked at, so the caller must know that
// it holds the appearance action. A new setting needs a case here and a higher limit in
// `set_appearance`.
std::uint8_t appearance_of(const ui::kit::Action& action) {
    if (action.data == "1")
        return 1;
    if (action.data == "2")
        return 2;
    return 0;
}

// Meant for strokes fixed in the code, where a failure is a programming error: it stops the
// program instead of being returned. The action is bound with empty data and its name is not
// compared with the lists here, so a new row should use a name from them.
ui::kit::KeyBinding binding(std::string_view stroke, std::string_view action, std::string_view context) {
    auto made = ui::kit::key_binding(stroke, {std::string(action), {}}, context);
    if (!made)
        common::fatal("the default key map reads");
    // Reading the value relies on `fatal` not returning.
    return *made;
}

// Turns the table into bindings in the order of its rows. Each call makes a new list, which the
// caller may change without affecting the table.
std::vector<ui::kit::KeyBinding> default_key_map() {
    struct Row {
        std::string_view stroke, action, context;
    };
    // The two contexts used in the table. The rows under `E` all use ctrl, while the bare letters,
    // arrows and other unmodified keys are all under `A`.
    static constexpr std::string_view E = "TavelEditor";
    static constexpr std::string_view A = "TavelArea";
    // No stroke appears twice, even across the two contexts, so no row depends on which binding
    // wins. An action may have several strokes: delete and backspace share one, as do = and +, and
    // redo has both ctrl-shift-z and ctrl-y.
    static constexpr Row kRows[] = {
        {"ctrl-n", "tavel::NewProject", E},        {"ctrl-alt-n", "tavel::NewSequence", E},
        {"ctrl-o", "tavel::Open", E},              {"ctrl-s", "tavel::Save", E},
        {"ctrl-shift-s", "tavel::SaveAs", E},      {"ctrl-i", "tavel::Import", E},
        {"ctrl-shift-e", "tavel::Export", E},      {"ctrl-alt-e", "tavel::ExportFrame", E},
        {"ctrl-shift-h", "tavel::ShowStart", E},   {"ctrl-z", "tavel::Undo", E},
        {"ctrl-shift-z", "tavel::Redo", E},        {"ctrl-t", "tavel::NewTitle", E},
        {"ctrl-1", "tavel::WorkspaceEdit", E},     {"ctrl-2", "tavel::WorkspaceColour", E},
        {"ctrl-3", "tavel::WorkspaceAudio", E},    {"ctrl-4", "tavel::WorkspaceCaptions", E},
        {"ctrl-x", "tavel::Cut", A},               {"ctrl-c", "tavel::Copy", A},
        {"ctrl-v", "tavel::Paste", A},             {"ctrl-alt-v", "tavel::PasteAttributes", A},
        {"ctrl-alt-d", "tavel::Duplicate", A},     {"ctrl-a", "tavel::SelectAll", A},
        {"ctrl-shift-a", "tavel::Deselect", A},    {"ctrl-k", "tavel::SplitAtPlayhead", A},
        {"ctrl-shift-k", "tavel::SplitAllTracks", A}, {"ctrl-r", "tavel::SpeedDialog", A},
        {"ctrl-d", "tavel::DefaultTransition", A}, {"ctrl-shift-d", "tavel::DefaultAudioTransition", A},
        {"ctrl-l", "tavel::ToggleLoop", A},        {"ctrl-alt-l", "tavel::ToggleLink", A},
        {"ctrl-f", "tavel::FullScreen", E},        {"backspace", "tavel::Delete", A},
        {"delete", "tavel::Delete", A},            {"shift-backspace", "tavel::RippleDelete", A},
        {"shift-delete", "tavel::RippleDelete", A}, {"space", "tavel::PlayPause", A},
        {"j", "tavel::ShuttleBack", A},            {"k", "tavel::ShuttleStop", A},
        {"l", "tavel::ShuttleForward", A},         {"left", "tavel::StepBack", A},
        {"right", "tavel::StepForward", A},        {"up", "tavel::PrevEdit", A},
        {"down", "tavel::NextEdit", A},            {"home", "tavel::GoStart", A},
        {"end", "tavel::GoEnd", A},                {"i", "tavel::MarkIn", A},
        {"o", "tavel::MarkOut", A},                {"x", "tavel::MarkClip", A},
        {"alt-x", "tavel::ClearInOut", A},         {"shift-i", "tavel::GoIn", A},
        {"shift-o", "tavel::GoOut", A},            {",", "tavel::InsertEdit", A},
        {".", "tavel::OverwriteEdit", A},          {";", "tavel::Lift", A},
        {"'", "tavel::Extract", A},                {"q", "tavel::RippleStart", A},
        {"w", "tavel::RippleEnd", A},              {"e", "tavel::ExtendEdit", A},
        {"shift-e", "tavel::ToggleEnabled", A},    {"m", "tavel::AddMarker", A},
        {"s", "tavel::ToggleSnap", A},             {"=", "tavel::ZoomIn", A},
        {"+", "tavel::ZoomIn", A},                 {"-", "tavel::ZoomOut", A},
        {"\\", "tavel::ZoomFit", A},               {"v", "tavel::ToolSelect", A},
        {"a", "tavel::ToolForward", A},            {"b", "tavel::ToolRipple", A},
        {"n", "tavel::ToolRoll", A},               {"r", "tavel::ToolStretch", A},
        {"c", "tavel::ToolRazor", A},              {"y", "tavel::ToolSlip", A},
        {"u", "tavel::ToolSlide", A},              {"h", "tavel::ToolHand", A},
        {"t", "tavel::ToolText", A},               {"shift-f", "tavel::FreezeFrame", A},
        {"escape", "tavel::Cancel", A},            {"ctrl-y", "tavel::Redo", E},
    };
    std::vector<ui::kit::KeyBinding> map;
    map.reserve(std::size(kRows));
    for (const auto& row : kRows)
        map.push_back(binding(row.stroke, row.action, row.context));
    return map;
}

// Bindings kept apart from the default map, with an empty context. None of these three strokes is
// used in that map; a new one should be checked against it.
std::vector<ui::kit::KeyBinding> global_key_bindings() {
    return {binding("ctrl-,", "shell::OpenSettings", ""), binding("ctrl-w", "shell::CloseDocument", ""),
            binding("ctrl-q", "shell::Quit", "")};
}

}  // namespace shell::actions
