/*
 * Builds the menu bar as plain data and converts it to the form the UI kit takes. build_app_menus
 * fills the menus from the catalogue texts and the given state, then greys entries in place when
 * no document is open. kit_menus turns that result into kit types in the same order and adds each
 * action's key text. Both passes recurse into submenus, and both work from the action and not from
 * the label.
 */
#include "shell/menus/menus.h"

#include <QKeySequence>

#include <algorithm>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "shell/actions/actions.h"

namespace shell::menus {
namespace {

using l10n::EditorText;
using l10n::ShellText;

// The two overloads below look up their label and end here. The label is copied into the entry, so
// the text passed in need not outlive the call. The second part of the action stays empty; the
// appearance choices, which carry a code, are built without this helper.
MenuItem item(std::string_view label, std::string_view action, bool checked = false) {
    return {ActionItem{std::string(label), {std::string(action), {}}, checked}};
}
MenuItem item(EditorText label, std::string_view action, bool checked = false) {
    return item(l10n::text(label), action, checked);
}
MenuItem item(ShellText label, std::string_view action) { return item(l10n::text(label), action); }
MenuItem separator() { return {Separator{}}; }

// What the start screen can do: start or open work, and the program's own entries.
bool needs_document(const ui::kit::Action& action) {
    // A tavel:: action needs a document unless it is listed here, so a new one is greyed on the
    // start screen until its name is added. For other names it is the reverse: they stay usable,
    // apart from the one tested below.
    static constexpr std::string_view kWithout[] = {"tavel::NewProject", "tavel::Open",       "tavel::OpenDemo",
                                                    "tavel::ImportTimeline", "tavel::ShowQueue", "tavel::FullScreen"};
    if (action.name == "shell::CloseDocument") return true;
    // For example, tavel::Save is not in the list and needs a document, tavel::Open is listed and
    // does not, and shell::Quit fails the prefix test and does not either.
    return action.name.starts_with("tavel::") && std::ranges::find(kWithout, action.name) == std::end(kWithout);
}

void grey_without_document(std::vector<MenuItem>& items) {
    for (MenuItem& entry : items) {
        // The submenu's own title is not greyed, only the actions inside it, at whatever depth
        // they stand.
        if (auto* sub = std::get_if<Submenu>(&entry.item)) grey_without_document(sub->items);
        // An entry that is already disabled stays so, even when its action needs no document.
        if (auto* a = std::get_if<ActionItem>(&entry.item)) a->disabled = a->disabled || needs_document(a->action);
    }
}

}  // namespace

std::vector<Menu> build_app_menus(const MenuState& state, std::string_view product_name) {
    // Puts the product name in place of the app placeholder, for the Quit and About labels.
    const auto with_app = [&](ShellText id) {
        return l10n::fill_placeholders(l10n::text(id), {{"app", product_name}});
    };
    using E = EditorText;
    std::vector<Menu> bar;
    // The order of the pushes is the order of the menus in the bar. This menu mixes both kinds of
    // action, so on the start screen entries such as Open and Quit stay usable while Save and
    // Export are grey.
    bar.push_back({std::string(l10n::text(ShellText::MenuFile)),
                   {item(E::NewProjectEllipsis, "tavel::NewProject"), item(E::NewSequenceEllipsis, "tavel::NewSequence"),
                    item(E::StartScreen, "tavel::ShowStart"), item(E::OpenEllipsis, "tavel::Open"),
                    item(E::OpenDemoProject, "tavel::OpenDemo"), separator(),
                    item(E::ImportMediaEllipsis, "tavel::Import"), item(E::ImportTimelineEllipsis, "tavel::ImportTimeline"),
                    item(E::FindMissingFiles, "tavel::Relink"), separator(), item(ShellText::Close, "shell::CloseDocument"),
                    item(E::Save, "tavel::Save"), item(E::SaveAsEllipsis, "tavel::SaveAs"), separator(),
                    item(E::Export, "tavel::Export"), item(E::SaveFrameAsPicture, "tavel::ExportFrame"),
                    item(E::ExportTimelineOther, "tavel::ExportTimeline"),
                    item(E::ExportTimelinePremiere, "tavel::ExportPremiereXml"), item(E::ExportQueue, "tavel::ShowQueue"),
                    separator(), item(ShellText::SettingsEllipsis, "shell::OpenSettings"), separator(),
                    item(with_app(ShellText::QuitApp), "shell::Quit")}});
    // Label and action may differ in wording: PasteSettings sends tavel::PasteAttributes. A new
    // label therefore leaves the key and the greying alone, while a new action name affects both.
    bar.push_back({std::string(l10n::text(E::MenuEdit)),
                   {item(E::Undo, "tavel::Undo"), item(E::Redo, "tavel::Redo"), separator(), item(E::Cut, "tavel::Cut"),
                    item(E::Copy, "tavel::Copy"), item(E::Paste, "tavel::Paste"),
                    item(E::PasteSettings, "tavel::PasteAttributes"), item(E::Duplicate, "tavel::Duplicate"), separator(),
                    item(E::Delete, "tavel::Delete"), item(E::DeleteAndCloseGapMenu, "tavel::RippleDelete"), separator(),
                    item(E::SelectAll, "tavel::SelectAll"), item(E::SelectNone, "tavel::Deselect")}});
    // None of these actions is in kWithout, so the whole menu is grey while no document is open.
    bar.push_back({std::string(l10n::text(E::MenuClip)),
                   {item(E::SplitAtPlayhead, "tavel::SplitAtPlayhead"), item(E::SplitAllTracks, "tavel::SplitAllTracks"),
                    item(E::SpeedEllipsis, "tavel::SpeedDialog"), item(E::FreezeFrame, "tavel::FreezeFrame"), separator(),
                    item(E::LinkOrUnlink, "tavel::ToggleLink"), item(E::SwitchClipOnOff, "tavel::ToggleEnabled"),
                    item(E::CombineIntoOneClip, "tavel::Nest"), item(E::CutAtSceneChanges, "tavel::DetectScenes"),
                    separator(), item(E::MakeAsLoud, "tavel::Normalize"), item(E::MakeEquallyLoud, "tavel::MatchLoudness"),
                    separator(), item(E::CopyColourToOthers, "tavel::CopyColour"), item(E::ResetColour, "tavel::ResetColour"),
                    item(E::UseColourFile, "tavel::LoadLut")}});
    // The ticks of the last two entries are copied from the state during the build. A later change
    // of snap or linked shows only once the menus are built again.
    bar.push_back({std::string(l10n::text(E::MenuSequence)),
                   {item(E::SequenceSettingsEllipsis, "tavel::SequenceSettings"), separator(),
                    item(E::Insert, "tavel::InsertEdit"), item(E::Overwrite, "tavel::OverwriteEdit"),
                    item(E::RemoveInOutLeaveGap, "tavel::Lift"), item(E::RemoveInOutCloseGap, "tavel::Extract"),
                    item(E::TrimStartToPlayhead, "tavel::RippleStart"), item(E::TrimEndToPlayhead, "tavel::RippleEnd"),
                    item(E::MoveNearestCut, "tavel::ExtendEdit"), separator(), item(E::MarkIn, "tavel::MarkIn"),
                    item(E::MarkOut, "tavel::MarkOut"), item(E::MarkClipUnderPlayhead, "tavel::MarkClip"),
                    item(E::ClearInAndOut, "tavel::ClearInOut"), item(E::AddMarker, "tavel::AddMarker"), separator(),
                    item(E::AddDefaultTransition, "tavel::DefaultTransition"),
                    item(E::AddSoundCrossfade, "tavel::DefaultAudioTransition"), separator(),
                    item(E::AddVideoTrack, "tavel::AddVideoTrack"), item(E::AddSoundTrack, "tavel::AddAudioTrack"),
                    separator(), item(E::Snap, "tavel::ToggleSnap", state.snap),
                    item(E::PictureAndSoundTogether, "tavel::ToggleLinked", state.linked)}});
    bar.push_back({std::string(l10n::text(E::MenuTitlesCaptions)),
                   {item(E::NewTitle, "tavel::NewTitle"), item(E::ColourClip, "tavel::NewMatte"),
                    item(E::EffectClip, "tavel::NewAdjustment"), separator(), item(E::AddCaption, "tavel::AddCaption"),
                    item(E::Transcribe, "tavel::Transcribe"), item(E::ImportCaptionsEllipsis, "tavel::ImportCaptions"),
                    item(E::ExportCaptionsEllipsis, "tavel::ExportCaptions"),
                    item(E::DeleteAllCaptions, "tavel::ClearCaptions")}});
    bar.push_back({std::string(l10n::text(E::MenuPlayback)),
                   {item(E::Play, "tavel::PlayPause"), item(E::PlayBackwards, "tavel::ShuttleBack"),
                    item(E::Stop, "tavel::ShuttleStop"), item(E::PlayForwards, "tavel::ShuttleForward"), separator(),
                    item(E::PreviousFrame, "tavel::StepBack"), item(E::NextFrame, "tavel::StepForward"),
                    item(E::PreviousCut, "tavel::PrevEdit"), item(E::NextCut, "tavel::NextEdit"),
                    item(E::GoToStart, "tavel::GoStart"), item(E::GoToEnd, "tavel::GoEnd"), item(E::GoToIn, "tavel::GoIn"),
                    item(E::GoToOut, "tavel::GoOut"), separator(), item(E::PlayInALoop, "tavel::ToggleLoop")}});

    Submenu appearance{std::string(l10n::text(ShellText::Appearance)), {}};
    // The place in this list is the code given to set_appearance and compared with
    // state.appearance: 0 for the system's look, 1 for light, 2 for dark. Reordering the list
    // would make labels and codes disagree.
    const ShellText looks[] = {ShellText::AppearanceSystem, ShellText::AppearanceLight, ShellText::AppearanceDark};
    // A state above 2 is held at 2, so a value of 7 ticks the dark entry and exactly one of the
    // three is ticked.
    for (std::uint8_t code = 0; code < 3; ++code)
        appearance.items.push_back({ActionItem{std::string(l10n::text(looks[code])), actions::set_appearance(code),
                                               code == std::min<std::uint8_t>(state.appearance, 2)}});
    // Kept in a variable because entries may still be added below. On the start screen the
    // workspace and zoom entries go grey, while FullScreen stays usable through kWithout.
    Menu view{std::string(l10n::text(ShellText::MenuView)),
              {item(E::WorkspaceEdit, "tavel::WorkspaceEdit"), item(E::WorkspaceColour, "tavel::WorkspaceColour"),
               item(E::WorkspaceSound, "tavel::WorkspaceAudio"), item(E::WorkspaceCaptions, "tavel::WorkspaceCaptions"),
               separator(), item(E::ZoomIn, "tavel::ZoomIn"), item(E::ZoomOut, "tavel::ZoomOut"),
               item(E::ShowEverything, "tavel::ZoomFit"), item(E::SafeAreas, "tavel::ToggleSafeAreas"),
               item(E::FullScreen, "tavel::FullScreen"), separator(), {std::move(appearance)}}};
    // This asks whether there is a value, not whether it is true. With no value the submenu is
    // left out; false offers to turn the assistant on for the session, and true offers to turn it
    // off.
    if (state.assistant_on) {
        using A = l10n::AssistantText;
        view.items.push_back(separator());
        view.items.push_back(
            {Submenu{std::string(l10n::text(A::Title)),
                     {item(l10n::text(*state.assistant_on ? A::TurnOff : A::TurnOnForSession), "shell::ToggleAiConnect"),
                      item(l10n::text(A::SettingsEllipsis), "shell::AiConnectSettings")}}});
    }
    // Moved into the bar only now, since entries added to view after this would be lost.
    bar.push_back(std::move(view));
    // The actions here have shell:: names other than CloseDocument, so help stays usable without a
    // document.
    bar.push_back({std::string(l10n::text(ShellText::MenuHelp)),
                   {item(ShellText::CheckForUpdates, "shell::CheckForUpdates"),
                    item(ShellText::ContactSupport, "shell::ContactSupport"), separator(),
                    item(with_app(ShellText::AboutApp), "shell::About")}});
    // Runs after the last menu is in place, so that no menu is missed.
    if (!state.document_open)
        for (Menu& menu : bar) grey_without_document(menu.items);
    return bar;
}

namespace {

// Gives one kit entry for each entry, in the same order, and calls itself for the contents of a
// submenu. An empty list gives an empty result.
std::vector<ui::kit::AppMenuItem> kit_items(const std::vector<MenuItem>& items) {
    std::vector<ui::kit::AppMenuItem> out;
    for (const auto& entry : items) {
        if (std::holds_alternative<Separator>(entry.item)) {
            out.push_back({ui::kit::AppMenuSeparator{}});
        } else if (const auto* sub = std::get_if<Submenu>(&entry.item)) {
            out.push_back({ui::kit::AppSubmenu{sub->title, kit_items(sub->items)}});
        } else {
            // What is neither a separator nor a submenu is taken to be an action. A further kind
            // of entry would need its own branch above, as std::get throws when the variant holds
            // something else.
            const auto& a = std::get<ActionItem>(entry.item);
            // The key comes from the action, so it is not stored in the menu data. NativeText
            // spells it the way the platform does, and an action with no key gets an empty text.
            const auto key = ui::kit::key_sequence_for(a.action);
            out.push_back({ui::kit::AppMenuAction{a.label, a.action, a.checked, a.disabled,
                                                  key ? key->toString(QKeySequence::NativeText).toStdString() : ""}});
        }
    }
    return out;
}

}  // namespace

// Carries over titles and entries as they are, so greying and ticks must be settled in
// build_app_menus beforehand.
std::vector<ui::kit::AppMenu> kit_menus(const std::vector<Menu>& bar) {
    std::vector<ui::kit::AppMenu> out;
    for (const auto& menu : bar)
        out.push_back({menu.title, kit_items(menu.items)});
    return out;
}

}  // namespace shell::menus
