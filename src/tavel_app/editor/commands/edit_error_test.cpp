/*
 * Checks that each refusal byte gives its own message in English and a different one in German,
 * and that other bytes give an empty text.
 */
#include "tavel_app/editor/commands/edit_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "l10n/language.h"

namespace tavel_app::editor::commands {
namespace {

TEST(EditError, EveryRefusalHasItsMessage) {
    l10n::set_language(l10n::Language::English);
    constexpr std::string_view kEnglish[] = {
        "There is no clip at the playhead.",
        "There is no cut near the playhead.",
        "That track is locked. Unlock it first.",
        "There is no room for that there.",
        "The playhead is not inside the clip.",
        "Select a video clip first.",
        "First set In and Out (I and O).",
        "First open a file from the media panel.",
        "There is nothing to change.",
        "The media file of this clip is missing.",
    };
    // The position in kEnglish is the refusal's value, so a swapped pair in the message table
    // fails here.
    for (uint8_t v = 0; v < 10; ++v)
        EXPECT_EQ(edit_error_text(static_cast<EditError>(v)), kEnglish[v]);
    EXPECT_EQ(edit_error_text(EditError::ok), "");
    // 10 is the first byte past the refusals.
    EXPECT_EQ(edit_error_text(static_cast<EditError>(10)), "");

    l10n::set_language(l10n::Language::Deutsch);
    for (uint8_t v = 0; v < 10; ++v) {
        EXPECT_FALSE(edit_error_text(static_cast<EditError>(v)).empty());
        // A message left in English would fail here.
        EXPECT_NE(edit_error_text(static_cast<EditError>(v)), kEnglish[v]);
    }
    // Puts English back, since the language chosen here outlasts the calls above.
    l10n::set_language(l10n::Language::English);
}

}  // namespace
}  // namespace tavel_app::editor::commands
