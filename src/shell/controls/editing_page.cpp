/*
 * Builds the rows of the Editing settings page and the dropdown control they use. Each control is
 * created with a value taken from the preferences at that moment. A choice runs a callback that
 * copies the current preferences, changes one field and hands the copy to the holder together with
 * the effects. Pages other than this one get no rows from here.
 */
#include "shell/controls/editing_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "shell/controls/preference_controls.h"
#include "ui/components/button/button.h"
#include "ui/components/menu/menu.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"

namespace shell::controls {
namespace {

using l10n::EditorText;

std::string tr(EditorText id) { return std::string(l10n::text(id)); }

// An unknown id falls back to the first row rather than failing, so a misspelt id would show and
// change that row's setting.
const PreferenceSwitchRow& switch_row(std::string_view id) {
    for (const auto& row : kEditingSwitches)
        if (row.id == id)
            return row;
    return kEditingSwitches[0];
}

QWidget* switch_control(std::string_view id, prefs::PreferencesHolder& holder, prefs::PreferenceEffects& effects) {
    const PreferenceSwitchRow& row = switch_row(id);
    return preference_switch(row.id, row.get(holder.current()), row.set, holder, effects);
}

// Stores one changed field through the one change path.
template <typename Change>
std::function<void(std::int64_t)> storing(prefs::PreferencesHolder& holder, prefs::PreferenceEffects& effects,
                                          Change change) {
    // The preferences are read when a choice is made, not when the control is built, so other
    // settings changed in between are kept. Holder and effects are captured by reference and must
    // outlive the control.
    return [&holder, &effects, change](std::int64_t value) {
        prefs::Preferences next = holder.current();
        change(next, value);
        holder.replace(next, effects);
    };
}

std::vector<QWidget*> editing_rows(prefs::PreferencesHolder& holder, prefs::PreferenceEffects& effects) {
    const prefs::Preferences p = holder.current();
    std::vector<QWidget*> rows;

    // The position in this list is the number stored in the preferences, so reordering it would
    // change what saved settings mean. The loop's 6 and the 5 in the limit below must follow its
    // length.
    const EditorText sizes[] = {EditorText::SequenceFormatWidescreenHd, EditorText::SequenceFormatWidescreen4k,
                                EditorText::SequenceFormatVertical,     EditorText::SequenceFormatPortrait,
                                EditorText::SequenceFormatSquare,       EditorText::SequenceFormatWidescreen720p};
    std::vector<Choice> size_choices;
    for (std::int64_t i = 0; i < 6; ++i)
        size_choices.push_back({tr(sizes[i]), i});
    // A stored number past the end is shown as the last choice: 9 becomes 5. Only the display is
    // limited; the stored value stays until the user chooses.
    rows.push_back(settings_row(
        tr(EditorText::SizeOfNewProjects), tr(EditorText::SizeOfNewProjectsHelp),
        dropdown_control("sequence-preset", std::move(size_choices),
                         static_cast<std::int64_t>(std::min<std::uint64_t>(p.sequence_preset, 5)),
                         storing(holder, effects, [](prefs::Preferences& next, std::int64_t v) {
                             next.sequence_preset = static_cast<std::uint64_t>(v);
                         }))));

    // Again the position is the stored value. There is no limit here: a number above 4 matches no
    // choice, so the button has an empty label and no entry is ticked.
    const EditorText transitions[] = {EditorText::TransitionCrossfade, EditorText::TransitionFadeBlack,
                                      EditorText::TransitionFadeWhite, EditorText::TransitionWipe,
                                      EditorText::TransitionPush};
    std::vector<Choice> transition_choices;
    for (std::int64_t i = 0; i < 5; ++i)
        transition_choices.push_back({tr(transitions[i]), i});
    rows.push_back(settings_row(tr(EditorText::DefaultTransition), tr(EditorText::DefaultTransitionHelp),
                                dropdown_control("default-transition", std::move(transition_choices), p.transition,
                                                 storing(holder, effects, [](prefs::Preferences& next, std::int64_t v) {
                                                     next.transition = static_cast<std::uint8_t>(v);
                                                 }))));

    std::vector<Choice> lengths;
    // Lengths are handled as whole tenths of a second, so that stored and offered values compare
    // exactly as integers.
    for (std::int64_t tenths : {5, 10, 15, 20})
        lengths.push_back({length_label(tenths), tenths});
    // 1.5 seconds gives 15 and matches an entry; 0.74 rounds to 7, which matches none and leaves
    // the label empty.
    const double shown = std::round(p.transition_seconds * 10.0);
    std::optional<std::int64_t> shown_tenths;
    // Converting a value that is not finite or does not fit the integer would be undefined, so
    // such a length counts as nothing shown.
    if (std::isfinite(shown) && std::fabs(shown) < 1e9)
        shown_tenths = static_cast<std::int64_t>(shown);
    rows.push_back(settings_row(tr(EditorText::TransitionLength), std::nullopt,
                                dropdown_control("transition-length", std::move(lengths), shown_tenths,
                                                 storing(holder, effects, [](prefs::Preferences& next, std::int64_t v) {
                                                     next.transition_seconds = static_cast<double>(v) / 10.0;
                                                 }))));

    // The ids passed to switch_control must be those in kEditingSwitches, because of the fallback
    // in switch_row.
    rows.push_back(settings_row(tr(EditorText::SnapWhileDragging), tr(EditorText::SnapWhileDraggingHelp),
                                switch_control("snap", holder, effects)));
    rows.push_back(settings_row(tr(EditorText::SelectPictureAndSound), tr(EditorText::SelectPictureAndSoundHelp),
                                switch_control("linked", holder, effects)));
    rows.push_back(settings_row(tr(EditorText::KeepBackupWhenSaving), tr(EditorText::KeepBackupWhenSavingHelp),
                                switch_control("backup", holder, effects)));
    return rows;
}

}  // namespace

ExtraPage editing_page() {
    // The title is a function, so its text is looked up when asked for and follows the language of
    // that moment.
    return {std::string(kEditingPage), [] { return tr(EditorText::SettingsEditing); }, "icons/scissors.svg"};
}

// Makes a button labelled with the shown choice and a popover that lists all of them. With no
// shown value, or one not in the list, the label stays empty.
QWidget* dropdown_control(std::string_view id, std::vector<Choice> choices, std::optional<std::int64_t> shown,
                          std::function<void(std::int64_t)> choose) {
    std::string label;
    for (const Choice& c : choices)
        if (shown && c.value == *shown)
            label = c.label;
    auto* button = new ui::components::button::Button;
    button->setObjectName(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
    const std::string menu_id = "dropdown-menu:" + std::string(id);
    auto* popover = new ui::kit::Popover(button, menu_id);
    popover->setObjectName(QString::fromStdString(menu_id));
    // The function owns its copies of the choices and the callback, since it runs after
    // dropdown_control has returned. The shown value is a copy too: nothing here moves the label
    // or the tick after a choice, so that takes a newly built control.
    popover->set_content([choices = std::move(choices), choose = std::move(choose), id = std::string(id), shown](
                             ui::kit::Popover& p) -> QWidget* {
        std::vector<ui::components::menu::MenuEntry> entries;
        for (const Choice& c : choices)
            entries.push_back(ui::components::menu::MenuItem{
                .id = id + "-" + std::to_string(c.value),
                .label = c.label,
                .on_select =
                    [&p, choose, value = c.value] {
                        // Closing comes first, so the popover is not touched after the callback,
                        // which may run any code.
                        p.close_popover();
                        if (choose)
                            choose(value);
                    },
                .icon = shown && c.value == *shown ? std::optional(ui::kit::Icon::Check) : std::nullopt});
        auto* menu = new ui::components::menu::Menu;
        menu->set(std::move(entries));
        return menu;
    });
    button->set(ui::components::button::dropdown_button(
        {.id = std::string(id), .label = label, .on_click = [popover] { popover->open(); }}));
    return button;
}

// Tenths to text for lengths of zero or more: 5 gives "0.5 s" in English and "0,5 s" elsewhere,
// and 10 gives "1 s" without a decimal part.
std::string length_label(std::int64_t tenths) {
    std::string out = std::to_string(tenths / 10);
    // Every language of the program but English writes a decimal comma, as the model sizes do.
    if (tenths % 10 != 0)
        out += fmt::format("{}{}", l10n::current_language() == l10n::Language::English ? "." : ",", tenths % 10);
    return out + " s";
}

std::vector<QWidget*> settings_rows(const SettingsPage& page, prefs::PreferencesHolder& holder,
                                    prefs::PreferenceEffects& effects) {
    // The General page's own "Start in" control already sets the mode the editor starts in: a
    // second control for it would only say the same twice.
    if (page.kind == PageKind::Extra && page.key == kEditingPage)
        return editing_rows(holder, effects);
    // An empty list means that this code adds nothing to the page.
    return {};
}

}  // namespace shell::controls
