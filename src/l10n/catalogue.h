#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "l10n/assistant_text.h"
#include "l10n/components_text.h"
#include "l10n/editor_text.h"
#include "l10n/guides_text.h"
#include "l10n/home_text.h"
#include "l10n/language.h"
#include "l10n/models_text.h"
#include "l10n/panels_text.h"
#include "l10n/shell_text.h"

namespace l10n {

// One language's record of each catalogue. The editor record leads to the shell record of the
// same language and that one to the components record, so code holding one record reads the
// texts below it in the same language without a second lookup.
struct ComponentsMessages {
    std::array<std::string_view, kComponentsTextCount> texts;

    std::string_view text(ComponentsText id) const { return texts[static_cast<size_t>(id)]; }
};

struct ShellMessages {
    const ComponentsMessages* components;
    std::array<std::string_view, kShellTextCount> texts;

    std::string_view text(ShellText id) const { return texts[static_cast<size_t>(id)]; }
};

struct EditorMessages {
    const ShellMessages* shell;
    std::array<std::string_view, kEditorTextCount> texts;

    std::string_view text(EditorText id) const { return texts[static_cast<size_t>(id)]; }
};

// The assistant connection's texts: a catalogue of its own, beside the three above.
struct AssistantMessages {
    std::array<std::string_view, kAssistantTextCount> texts;

    std::string_view text(AssistantText id) const { return texts[static_cast<size_t>(id)]; }
};

// The texts of on-device models: a catalogue of their own too.
struct ModelsMessages {
    std::array<std::string_view, kModelsTextCount> texts;

    std::string_view text(ModelsText id) const { return texts[static_cast<size_t>(id)]; }
};

// The start screen's texts: a catalogue of its own too.
struct HomeMessages {
    std::array<std::string_view, kHomeTextCount> texts;

    std::string_view text(HomeText id) const { return texts[static_cast<size_t>(id)]; }
};

// The texts of the editor's side panels: a catalogue of their own too.
struct PanelsMessages {
    std::array<std::string_view, kPanelTextCount> texts;

    std::string_view text(PanelText id) const { return texts[static_cast<size_t>(id)]; }
};

// The texts of the built-in guides: a catalogue of their own too.
struct GuidesMessages {
    std::array<std::string_view, kGuidesTextCount> texts;

    std::string_view text(GuidesText id) const { return texts[static_cast<size_t>(id)]; }
};

// The record tables: one record per language, in Language order. Constant data.
extern const std::array<ComponentsMessages, kLanguageCount> kComponentsRecords;
extern const std::array<ShellMessages, kLanguageCount> kShellRecords;
extern const std::array<EditorMessages, kLanguageCount> kEditorRecords;
extern const std::array<AssistantMessages, kLanguageCount> kAssistantRecords;
extern const std::array<ModelsMessages, kLanguageCount> kModelsRecords;
extern const std::array<HomeMessages, kLanguageCount> kHomeRecords;
extern const std::array<PanelsMessages, kLanguageCount> kPanelsRecords;
extern const std::array<GuidesMessages, kLanguageCount> kGuidesRecords;

// The records of the current language.
const ComponentsMessages& components_messages();
const ShellMessages& shell_messages();
const EditorMessages& editor_messages();

// A text in the current language, unfilled (see fill_placeholders). Never fails, never allocates.
std::string_view text(ComponentsText id);
std::string_view text(ShellText id);
std::string_view text(EditorText id);
std::string_view text(AssistantText id);
std::string_view text(ModelsText id);
std::string_view text(HomeText id);
std::string_view text(PanelText id);
std::string_view text(GuidesText id);

// One fixed editor text in the current language, for static tables that are built before the
// language is known and must follow a change of it: TextFn name = text_fn<EditorText::Opened>;
using TextFn = std::string_view (*)();

template <EditorText id>
std::string_view text_fn() {
    return text(id);
}

}  // namespace l10n
