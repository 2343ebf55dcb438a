#pragma once

#include <cstddef>
#include <cstdint>

namespace l10n {

// The texts of the UI components, in the order of every language's table in
// components_catalogue.cpp. New texts go at the end, just before kCount, and at the end of each of
// the seven tables.
enum class ComponentsText : uint16_t {
    Ok,      // "OK"
    Cancel,  // "Cancel"
    Close,   // "Close"
    Menu,    // "Menu"
    Reset,  // "Reset"
    EntryHint,  // "Type a number, or a sum such as 12+4 or 50%."
    AlsoCalled,  // "Also called: {name}"
    CloseTab,  // "Close tab"
    NotSaved,  // "Not saved"
    More,  // "More"
    Dismiss,  // "Dismiss"
    StepOf,  // "Step {current} of {total}"
    Next,  // "Next"
    Back,  // "Back"
    Done,  // "Done"
    SkipTour,  // "Skip tour"
    CloseGuide,  // "Close the guide"
    kCount
};

inline constexpr size_t kComponentsTextCount = static_cast<size_t>(ComponentsText::kCount);

}  // namespace l10n
