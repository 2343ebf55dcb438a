#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/caption_style.h"
#include "tavel_app/editor/core/command_fixture.h"

namespace tavel_app::editor::core::testing {
namespace {

using PanelListeners = CommandTest;

// Captions stored out of order (2 s, 30 s, 10 s) on a sequence with a music track 3, locked.
Document captioned() {
    Document d = document_with({track(1, {})}, {audio_track(2, {}), audio_track(3, {}, true)});
    auto& sequence = d.timeline.sequences.make_writable()[0].make_writable();
    sequence.captions = document::make_shared_list(std::vector<document::Caption>{
        {r(2), r(3), "early", {}}, {r(30), r(31), "late", {}}, {r(10), r(11), "middle", {}}});
    return d;
}

std::vector<std::string> texts(const Document& d) {
    std::vector<std::string> found;
    for (const auto& c : *active_of(d).captions) found.push_back(c->text);
    return found;
}

TEST_F(PanelListeners, CaptionRowsAreFoundAgainWhenTheyFire) {
    struct Case {
        const char* name;
        bool edit;  // else delete
        size_t index;
        std::vector<std::string> after;  // empty: nothing recorded
    };
    const Case cases[] = {
        {"delete the stored second", false, 1, {"early", "middle"}},
        {"delete the first, the rest sorted", false, 0, {"middle", "late"}},
        {"edit kept and sorted", true, 1, {"early", "middle", "LATE"}},
        {"delete of a caption gone since", false, 3, {}},
        {"edit of a caption gone since drops the text", true, 7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(captioned());
        const size_t before = steps();
        const bool recorded = c.edit ? core().commit_caption_edit(c.index, "LATE") : core().delete_caption(c.index);
        EXPECT_EQ(recorded, !c.after.empty());
        EXPECT_TRUE(dialogs.toasts.empty());
        EXPECT_TRUE(refusals().empty());
        if (c.after.empty()) {
            EXPECT_EQ(steps(), before);
            EXPECT_EQ(texts(doc()), (std::vector<std::string>{"early", "late", "middle"}));
        } else {
            EXPECT_EQ(steps(), before + 1);
            EXPECT_EQ(label(), "Caption");
            EXPECT_EQ(texts(doc()), c.after);
            core().undo();
            EXPECT_EQ(texts(doc()), (std::vector<std::string>{"early", "late", "middle"}));
        }
        editor.close_tab(0);
    }
}

TEST_F(PanelListeners, CaptionStepsWithoutASequenceInViewAreRefused) {
    Document d = captioned();
    d.active = 999;
    open(d);
    const size_t before = steps();
    EXPECT_FALSE(core().commit_caption_edit(0, "x"));
    EXPECT_FALSE(core().delete_caption(0));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(dialogs.toasts, (std::vector<std::string>{"There is nothing to change.", "There is nothing to change."}));
    EXPECT_EQ(refusals().size(), 2u);
}

TEST_F(PanelListeners, TheCaptionBoxIsOneStepAndTheMonitorDrawsAgain) {
    open(captioned());
    const size_t before = steps();
    monitor.picture_key = monitor::PictureKey{};
    core().set_caption_box(false);
    EXPECT_FALSE(monitor.picture_key);
    EXPECT_EQ(label(), "Caption look");
    EXPECT_FALSE(document::CaptionStyle::from_json(active_of(doc())).boxed);
    // Back to the default look: the setting goes from the sequence.
    core().set_caption_box(true);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(active_of(doc()).extra.find("caption_style"), nullptr);
    core().undo();
    EXPECT_FALSE(document::CaptionStyle::from_json(active_of(doc())).boxed);
    // The same value again records nothing, but the picture is still drawn again.
    monitor.picture_key = monitor::PictureKey{};
    core().set_caption_box(false);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_FALSE(monitor.picture_key);
}

TEST_F(PanelListeners, TheDuckSwitchSetsAndTakesAwayTheAmount) {
    open(captioned());
    const size_t before = steps();
    // Ducking asks for no unlocked track.
    core().on_duck_click(3, true);
    EXPECT_EQ(label(), "Music under speech");
    ASSERT_NE(audio_of(doc(), 1).extra.find("duck_db"), nullptr);
    EXPECT_EQ(audio_of(doc(), 1).extra.find("duck_db")->to_f64(), 12.0);
    core().on_duck_click(3, false);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(audio_of(doc(), 1).extra.find("duck_db"), nullptr);
    core().undo();
    EXPECT_EQ(audio_of(doc(), 1).extra.find("duck_db")->to_f64(), 12.0);
    EXPECT_TRUE(dialogs.toasts.empty());

    // A switch built before its track was deleted.
    core().on_duck_click(99, true);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"There is nothing to change."});
    EXPECT_EQ(refusals().size(), 1u);
    editor.close_tab(0);
    core().on_duck_click(3, true);
    EXPECT_EQ(tour, (std::vector<std::string>{"music", "music", "music", "music"}));
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
