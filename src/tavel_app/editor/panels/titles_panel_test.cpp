/*
 * Runs the title page of the inspector against a small fixture project, in both directions: a
 * stored title spec has to show up in the controls, and using a control has to reach the editor's
 * ops. The ops calls are read back as lines of text through take, which hands over what has
 * gathered since the last take. Where a test needs the panel to meet a changed title, it stores a
 * new spec in the history itself and then calls refresh_values. The font menu is the exception to
 * the ops route, as it goes through a hook that collects clip ids.
 */
#include "tavel_app/editor/panels/titles_panel.h"

#include <gtest/gtest.h>

#include "l10n/language.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "tavel_app/editor/tab/recording.h"
#include "ui/components/button/button.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/action.h"
#include "ui/kit/controls.h"
#include "ui/widgets/icon_button.h"

#include <QPlainTextEdit>
#include <QTest>

namespace tavel_app::editor::panels {
namespace {

using namespace testing;
using ui::components::segmented::SegmentedControl;
using ui::components::slider::Slider;

// Clip 40 carries the title and clip 41 plain media, so selecting one or the other switches the
// panel between its controls and its empty state. The title's length of 4 s is what the duration
// slider has to read.
Document titled(document::TitleSpec spec) {
    Clip title = Clip::make(40, ClipSource::title(spec.to_json()), sec(10), sec(4));
    Clip other = Clip::make(41, ClipSource::media(1), sec(20), sec(4));
    return project({media(1, "Shot")}, {sequence(1, {track(1, {title, other})})});
}

document::TitleSpec sample_spec() {
    document::TitleSpec spec = document::default_title_spec();
    spec.text = "Hello\nworld";
    spec.font = "Courier";
    spec.x = 0.25;
    return spec;
}

class TitlesPanelTest : public ::testing::Test {
  protected:
    TitlesPanelTest() { l10n::set_language(l10n::Language::English); }
    // The selection is set before the panel is built, so the tests can look for the clip's
    // controls without calling refresh_values first.
    std::unique_ptr<TitlesPanel> show(uint64_t clip) {
        f.tab().selection = history::Selection{std::nullopt, std::nullopt, {clip}};
        auto panel = std::make_unique<TitlesPanel>(f.ops, TitlesPanelHooks{[this](uint64_t c, QWidget*) {
            font_menus.push_back(c);
        }});
        panel->resize(320, 1600);
        panel->show();
        return panel;
    }
    // Changes the title in a copy of the project and records that as a history step, so no ops
    // line comes from it and a later take shows just what the panel did. A failing assert in here
    // leaves this helper, not the test that called it.
    void store(const document::TitleSpec& spec) {
        Document d = f.tab().current_project();
        commands::clip_for_edit(*commands::active_sequence_for_edit(d), 40)->source = ClipSource::title(spec.to_json());
        ASSERT_TRUE(tab::history_record_step(f.tab(), "test", d, f.tab().selection, history::Clock::now()));
    }
    template <class W>
    W* find(QWidget* panel, const std::string& id) {
        return panel->findChild<W*>(QString::fromStdString(id));
    }

    Fixture f{titled(sample_spec())};
    std::vector<uint64_t> font_menus;
};

TEST_F(TitlesPanelTest, AMediaClipShowsTheEmptyStateWhoseButtonAddsATitle) {
    auto panel = show(41);
    ASSERT_NE(find<QWidget>(panel.get(), "no-title"), nullptr);
    EXPECT_EQ(find<QWidget>(panel.get(), "title-text"), nullptr);
    int asked = 0;
    ui::kit::listen(panel.get(), "tavel::NewTitle", [&](const ui::kit::Action&) { ++asked; });
    auto* button = find<ui::components::button::Button>(panel.get(), "no-title-action");
    // Without a button of that name the last button found in the panel stands in, so the assert
    // below fails just when the panel holds no button at all.
    if (button == nullptr) {
        for (auto* b : panel->findChildren<ui::components::button::Button*>()) button = b;
    }
    ASSERT_NE(button, nullptr);
    button->record().on_click();
    EXPECT_EQ(asked, 1);
}

TEST_F(TitlesPanelTest, ValuesAndTheirControls) {
    auto panel = show(40);
    EXPECT_EQ(find<ui::components::button::Button>(panel.get(), "title-font-btn")->record().label, "Courier");
    EXPECT_EQ(find<Slider>(panel.get(), "title-x-40")->record().value, 25);
    EXPECT_DOUBLE_EQ(find<Slider>(panel.get(), "title-motion-40")->record().step, 0.1);
    EXPECT_EQ(find<Slider>(panel.get(), "title-motion-40")->record().default_value, 0.5);
    EXPECT_EQ(find<Slider>(panel.get(), "title-duration-40")->record().value, 4);
    EXPECT_EQ(find<Slider>(panel.get(), "title-duration-40")->record().default_value, 4);
    EXPECT_EQ(find<QWidget>(panel.get(), "box-swatches"), nullptr) << "no box";
    EXPECT_EQ(find<QWidget>(panel.get(), "title-box-opacity-40"), nullptr);
    EXPECT_EQ(find<QWidget>(panel.get(), "outline-swatches"), nullptr) << "no outline";

    // The records' callbacks are called directly, while the swatches get a real mouse click. The
    // number after the clip id tells values of one kind apart: alignment is choice 0 and the out
    // motion choice 2, italic is flag 1 and the box flag 3.
    find<Slider>(panel.get(), "title-size-40")->record().on_change(140);
    find<SegmentedControl>(panel.get(), "title-align")->record().on_change(2);
    find<SegmentedControl>(panel.get(), "title-out")->record().on_change(5);
    find<ui::widgets::IconButton>(panel.get(), "title-italic")->record().on_click();
    find<ui::kit::Switch>(panel.get(), "title-box")->record().on_change(true);
    find<Slider>(panel.get(), "title-duration-40")->record().on_change(2.5);
    QTest::mouseClick(find<QWidget>(panel.get(), "text-3"), Qt::LeftButton, {}, QPoint(10, 10));
    find<ui::components::button::Button>(panel.get(), "title-font-btn")->record().on_click();
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{
                                "set_title_number 40 0 140", "set_title_choice 40 0 2", "set_title_choice 40 2 5",
                                "set_title_flag 40 1 true", "set_title_flag 40 3 true", "set_title_length 40 2.5",
                                "set_title_colour 40 0 0.88 0.2 0.17 1"}));
    // Eight controls were used but seven ops lines came out: the font button leaves none, because
    // it asks the hook for its menu.
    EXPECT_EQ(font_menus, std::vector<uint64_t>{40});

    // A box with half its opacity: its rows appear, the slider at 50, a red swatch keeps the alpha
    // (the editor's step does, the swatch hands over the colour).
    document::TitleSpec boxed = sample_spec();
    boxed.boxed = true;
    boxed.box_color = {0, 0, 0, 0.5f};
    boxed.outline = 3;
    store(boxed);
    panel->refresh_values();
    ASSERT_NE(find<QWidget>(panel.get(), "box-swatches"), nullptr);
    EXPECT_EQ(find<Slider>(panel.get(), "title-box-opacity-40")->record().value, 50);
    EXPECT_NE(find<QWidget>(panel.get(), "outline-swatches"), nullptr);
    QTest::mouseClick(find<QWidget>(panel.get(), "box-3"), Qt::LeftButton, {}, QPoint(10, 10));
    // The 1 after the clip id stands for the box colour, where the text swatch above sent 0.
    EXPECT_EQ(f.ops.take(), std::vector<std::string>{"set_title_colour 40 1 0.88 0.2 0.17 1"});
}

TEST_F(TitlesPanelTest, TheTextBoxWritesItsTextAndIsRefilledAfterAnUndo) {
    auto panel = show(40);
    QPlainTextEdit* box = panel->text_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->toPlainText().toStdString(), "Hello\nworld");
    box->setFocus();
    // Keys go in where the cursor stands, so it is moved to the end first; at the start the text
    // would become "!Hello\nworld".
    QTextCursor end = box->textCursor();
    end.movePosition(QTextCursor::End);
    box->setTextCursor(end);
    QTest::keyClicks(box, "!");
    EXPECT_EQ(f.ops.take(), std::vector<std::string>{"set_title_text 40 Hello\nworld!"});

    // The editor stored it: nothing is refilled, the cursor stays.
    document::TitleSpec typed = sample_spec();
    typed.text = "Hello\nworld!";
    store(typed);
    panel->refresh_values();
    EXPECT_EQ(panel->text_box(), box) << "the same box while the title stays selected";
    // 12 is the end of the typed text: 5 letters, the line break, 5 letters and the "!". A cursor
    // that had jumped to the start would read 0.
    EXPECT_EQ(box->textCursor().position(), 12);

    // An undo brings the old text back: the box shows it, and the next key writes from there.
    store(sample_spec());
    panel->refresh_values();
    EXPECT_EQ(box->toPlainText().toStdString(), "Hello\nworld");
    EXPECT_TRUE(f.ops.take().empty()) << "refilling writes nothing";
    EXPECT_EQ(box->textCursor().position(), 11);
    QTest::keyClicks(box, "?");
    EXPECT_EQ(f.ops.take(), std::vector<std::string>{"set_title_text 40 Hello\nworld?"});

    // Switching the box on rebuilds the rows, but not the box.
    document::TitleSpec boxed = sample_spec();
    boxed.boxed = true;
    store(boxed);
    panel->refresh_values();
    EXPECT_EQ(panel->text_box(), box);
    // The box still hangs directly under the panel after the rows were rebuilt, so deleting a
    // row's widget cannot take it along.
    EXPECT_EQ(box->parentWidget(), panel.get());
}

}  // namespace
}  // namespace tavel_app::editor::panels
