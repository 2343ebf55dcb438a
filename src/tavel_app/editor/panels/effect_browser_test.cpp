/*
 * Tests the effect list at two levels: the catalogue walk alone, and the browser widget driven by
 * simulated mouse input. The walk tests compare ids and counts across mode, language and
 * people-model settings. The widget tests find rows by object name, "fx-" plus the effect's id,
 * and read the operations the fixture recorded. Preview jobs wait in a hand-run executor, so a
 * test can look at the page both before and after the pictures arrive.
 */
#include "tavel_app/editor/panels/effect_browser.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "l10n/language.h"
#include "tavel_app/editor/panels/bin_items.h"
#include "tavel_app/editor/panels/effect_matches.h"
#include "tavel_app/editor/panels/media_drag.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

namespace tavel_app::editor::panels {
namespace {

using namespace testing;
namespace cat = render::catalogue;

std::vector<std::string> ids(cat::EffectCategory group, bool advanced, std::string_view search, bool people = true) {
    std::vector<std::string> out;
    // A walk moves forward and has no reset, so each call starts a new one.
    EffectMatches matches(group, advanced, search, people);
    while (const cat::EffectSpec* spec = matches.next()) out.emplace_back(spec->id);
    return out;
}

std::vector<std::string> all_ids(bool advanced, std::string_view search, bool people = true) {
    std::vector<std::string> out;
    // Covers the category values 0 to 7; the result is ordered by category first and by catalogue
    // order within each.
    for (uint8_t g = 0; g < 8; ++g)
        for (auto& id : ids(static_cast<cat::EffectCategory>(g), advanced, search, people)) out.push_back(id);
    return out;
}

class Browser : public ::testing::Test {
  protected:
    Browser() { l10n::set_language(l10n::Language::English); }
    // Language and the advanced flag are shared by the whole process. Restoring them here works
    // even when an ASSERT leaves the test body early.
    ~Browser() override {
        l10n::set_language(l10n::Language::English);
        ui::kit::AppFlags::instance().set_advanced(false);
    }
};

TEST_F(Browser, SimpleModeListsTheFeaturedEntriesInFiveGroups) {
    std::vector<size_t> with, without;
    for (uint8_t g = 0; g < 8; ++g) {
        with.push_back(ids(static_cast<cat::EffectCategory>(g), false, "").size());
        without.push_back(ids(static_cast<cat::EffectCategory>(g), false, "", false).size());
    }
    // Each position is a category value, and the five non-zero counts are the five groups. Without
    // the people model category 5 drops from 2 to 1, because "remove_bg" is left out; the advanced
    // total drops from 39 to 38 for the same reason.
    EXPECT_EQ(with, (std::vector<size_t>{4, 2, 0, 0, 1, 2, 1, 0}));
    EXPECT_EQ(without, (std::vector<size_t>{4, 2, 0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(all_ids(true, "").size(), 39u);
    EXPECT_EQ(all_ids(true, "", false).size(), 38u);
}

TEST_F(Browser, SearchLooksAtNamesAndAlsoCalledNamesNeverIds) {
    EXPECT_EQ(all_ids(false, "swirl"), (std::vector<std::string>{"twirl"}));
    EXPECT_EQ(all_ids(false, "BLUR"), all_ids(false, "blur"));
    EXPECT_FALSE(all_ids(false, "blur").empty());
    // The full id finds nothing even in advanced mode, while the word "gaussian" below finds the
    // same effect through its texts.
    EXPECT_TRUE(all_ids(true, "blur.gaussian").empty());
    EXPECT_EQ(all_ids(false, "gaussian"), (std::vector<std::string>{"blur.gaussian"}));
    EXPECT_TRUE(all_ids(false, "zzzz").empty());
    // A leading space only matches texts holding that space.
    for (const std::string& id : all_ids(false, " blur")) {
        const cat::EffectSpec* spec = cat::effect_spec(id);
        // The bar keeps the end of the name and the start of the aliases from joining into a match
        // that neither text holds.
        const std::string texts = lower_text(spec->name()) + "|" + lower_text(spec->aliases);
        EXPECT_NE(texts.find(" blur"), std::string::npos) << id;
    }
    l10n::set_language(l10n::Language::Deutsch);
    EXPECT_EQ(all_ids(false, "chroma key"), (std::vector<std::string>{"green_screen"}));
    // The people flag is true here, so the empty result comes from the text match and not from the
    // people filter.
    EXPECT_TRUE(all_ids(false, "remove bg").empty());
}

// Counts the jobs and runs them when asked.
class CountingExecutor final : public monitor::Executor {
  public:
    // The work is queued, not run, which leaves the page in its state without pictures until
    // run_all.
    void run_in_background(std::function<void()> work) override {
        ++jobs;
        background.push_back(std::move(work));
    }
    void post_to_ui(std::function<void()> continuation) override { ui.push_back(std::move(continuation)); }
    // Background work goes first because it is what posts the continuations that the second loop
    // runs. Entries stay in the queues, so a second call would run them again.
    void run_all() {
        for (size_t i = 0; i < background.size(); ++i) background[i]();
        for (size_t i = 0; i < ui.size(); ++i) ui[i]();
    }
    int jobs = 0;
    std::vector<std::function<void()>> background, ui;
};

// Pressed and moved past the drag distance, a row is dragged out carrying its effect's id, and
// its release is no click; a click still adds the effect.
TEST_F(Browser, ARowDraggedOutCarriesItsEffectAndDoesNotClick) {
    Fixture f(project({}, {sequence(1, {})}));
    EffectBrowser browser(f.ops, BrowserSources{[] { return true; }, nullptr});
    browser.resize(300, 900);
    browser.refresh();
    browser.show();
    QWidget* blur = browser.findChild<QWidget*>("fx-blur.gaussian");
    ASSERT_NE(blur, nullptr);
    const QPoint from = blur->rect().center();
    QTest::mousePress(blur, Qt::LeftButton, {}, from);
    const QPoint to = from + QPoint(0, 40);
    // A move has no button that caused it, so the held left button goes in the buttons argument.
    // The 40 pixels exceed the drag distance.
    QMouseEvent move(QEvent::MouseMove, to, blur->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(blur, &move);
    // A QDrag is a child of its source widget, which is how the test gets hold of it.
    const auto* drag = blur->findChild<QDrag*>();
    ASSERT_NE(drag, nullptr) << "no drag started";
    EXPECT_EQ(drag->mimeData()->data(kEffectDragType).toStdString(), "blur.gaussian");
    QTest::mouseRelease(blur, Qt::LeftButton, {}, to);
    EXPECT_TRUE(f.ops.take().empty());
    QTest::mouseClick(blur, Qt::LeftButton, {}, from);
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"apply_effect_to_selection blur.gaussian"}));
}

TEST_F(Browser, RowsAddTheirEffectAndThePreviewsAreAskedOnce) {
    Fixture f(project({}, {sequence(1, {})}));
    CountingExecutor executor;
    EffectBrowser browser(f.ops, BrowserSources{[] { return true; }, &executor});
    browser.resize(300, 900);
    browser.refresh();
    browser.show();
    // The anchored pattern takes one digit and nothing after it, so widgets with longer names are
    // not counted.
    EXPECT_EQ(browser.findChildren<QWidget*>(QRegularExpression("^fx-group-\\d$")).size(), 5);
    QWidget* blur = browser.findChild<QWidget*>("fx-blur.gaussian");
    ASSERT_NE(blur, nullptr);
    // The job is still queued, so the row has its icon.
    EXPECT_NE(blur->findChild<QWidget*>("fx-icon"), nullptr);
    QTest::mouseClick(blur, Qt::LeftButton, {}, blur->rect().center());
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"apply_effect_to_selection blur.gaussian"}));
    // New search text rebuilds the rows, so `blur` is not used past this point.
    f.view.search_text = "swirl";
    browser.refresh();
    EXPECT_EQ(executor.jobs, 1);
    EXPECT_NE(browser.findChild<QWidget*>("fx-twirl"), nullptr);
    EXPECT_EQ(browser.search()->text(), "swirl");
    executor.run_all();
    EXPECT_NE(browser.previews().find("blur.gaussian"), nullptr);
    EXPECT_FALSE(browser.previews().find("blur.gaussian")->isNull());
    ASSERT_NE(browser.findChild<QWidget*>("fx-twirl"), nullptr);
    // The finished job has to reach rows that were built before the pictures existed.
    EXPECT_NE(browser.findChild<QWidget*>("fx-twirl")->findChild<QWidget*>("fx-preview"), nullptr);
    f.view.search_text = "";
    browser.refresh();
    EXPECT_EQ(executor.jobs, 1);
}

TEST_F(Browser, TheCutOutThumbnailIsCheckeredWhereItIsSeeThrough) {
    Fixture f(project({}, {sequence(1, {})}));
    CountingExecutor executor;
    EffectBrowser browser(f.ops, BrowserSources{[] { return true; }, &executor});
    browser.resize(300, 400);
    // Set before the first refresh, so the page is built once with the wanted row in it.
    f.view.search_text = "background";
    browser.refresh();
    browser.show();
    executor.run_all();
    QWidget* row = browser.findChild<QWidget*>("fx-remove_bg");
    ASSERT_NE(row, nullptr);
    QWidget* thumb = row->findChild<QWidget*>("fx-preview");
    ASSERT_NE(thumb, nullptr);
    QApplication::processEvents();
    // With the variable set, the page is saved to the path it holds; the checks below do not
    // depend on it.
    if (const char* out = std::getenv("ZVP_SHOT")) browser.grab().save(out);
    const QImage shot = thumb->grab().toImage();
    if (const char* out = std::getenv("ZVP_SHOT_THUMB")) shot.scaled(shot.size() * 8).save(out);
    // Two neighbouring squares of the checkered backing, left of the cut: over the bare panel
    // both would be the panel's colour.
    EXPECT_NE(shot.pixelColor(5, 3), shot.pixelColor(8, 3));
    // Inside the cut the sample's grass shows.
    const QColor grass = shot.pixelColor(22, 23);
    // The margin of 40 rules out a grey, where green and red are equal.
    EXPECT_GT(grass.green(), grass.red() + 40);
}

TEST(EffectPreviews, AShortBufferGivesATransparentPictureOfItsSize) {
    // Two BGRA pixels of four bytes each: blue 0, green 0, red 255, alpha 255.
    const std::vector<uint8_t> red = {0, 0, 255, 255, 0, 0, 255, 255};
    const QImage whole = preview_image(2, 1, red);
    EXPECT_EQ(whole.pixel(1, 0), qRgba(255, 0, 0, 255));
    // 48 × 27 pixels need 5184 bytes and the buffer has 8, so the last pixel must be transparent.
    const QImage cut = preview_image(48, 27, red);
    EXPECT_EQ(cut.size(), QSize(48, 27));
    EXPECT_EQ(qAlpha(cut.pixel(47, 26)), 0);
    EXPECT_EQ(preview_image(0, 0, {}).size(), QSize(1, 1));
}

}  // namespace
}  // namespace tavel_app::editor::panels
