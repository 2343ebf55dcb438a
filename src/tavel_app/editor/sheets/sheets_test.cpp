/*
 * Opens each sheet on a shown window, clicks its children by object name and checks both what the
 * sheet then shows and what it hands to its callback. The callbacks write into the fixture or into
 * locals of the test. A confirm closes the sheet first and runs its work in a later turn of the
 * event loop, so a test has to pump events between the click and the check. The duration, rate,
 * preset and status texts are checked as plain functions without a window. One test also saves
 * pictures of the sheets for a person to look at.
 */
#include "tavel_app/editor/sheets/sheets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "l10n/language.h"
#include "ui/components/button/button.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/controls.h"
#include "ui/kit/theme.h"

namespace tavel_app::editor::sheets {
namespace {

using document::time::Rational;

TEST(SheetDuration, FloorsToWholeSecondsAndSwitchesToHoursAtOneHour) {
    // The near misses pin flooring over rounding: 59.9 stays 0:59, and 3599.9 stays 59:59 and does
    // not tip into the hour form. 36000 + 61 is ten hours, one minute and one second, which shows
    // minutes and seconds padded to two digits after an hour.
    const std::pair<double, const char*> cases[] = {
        {59.9, "0:59"}, {3599.9, "59:59"}, {3600, "1:00:00"}, {42, "0:42"}, {725, "12:05"},
        {-3, "0:00"},   {std::nan(""), "0:00"}, {36000 + 61, "10:01:01"},
    };
    for (const auto& [seconds, shown] : cases) EXPECT_EQ(sheet_duration_text(seconds), shown) << seconds;
    // Infinity has no whole number of seconds, so no particular text is pinned, only that the call
    // returns and gives something to show.
    EXPECT_FALSE(sheet_duration_text(std::numeric_limits<double>::infinity()).empty());
}

TEST(SheetRates, LabelsAndDropFrame) {
    const char* labels[] = {"23.976", "24", "25", "29.97", "30", "50", "59.94", "60"};
    // Labels follow the order of kSheetRates, so a new or moved rate needs its label at the same
    // index here; a ninth rate would read past the array. 60000/1001 is 59.94006, cut to 59.940
    // and then to "59.94" without the trailing zero.
    for (size_t i = 0; i < core::kSheetRates.size(); ++i) EXPECT_EQ(rate_label(core::kSheetRates[i]), labels[i]);
    // The second argument indexes the rates. Drop frame is on for 3 (29.97) and 6 (59.94) but off
    // for 0 (23.976), so a fractional rate alone does not turn it on.
    EXPECT_FALSE(core::sheet_video_format(0, 0).drop_frame);
    EXPECT_TRUE(core::sheet_video_format(0, 3).drop_frame);
    EXPECT_TRUE(core::sheet_video_format(0, 6).drop_frame);
    EXPECT_FALSE(core::sheet_video_format(0, 7).drop_frame);
    const document::VideoFormat square = core::sheet_video_format(4, 4);
    EXPECT_EQ(square, (document::VideoFormat{1080, 1080, {30, 1}, false, {1, 1}}));
}

// The latest call of the export callback. The count runs on over all sheets a test opens, so a
// check after a second sheet has to include the calls of the first.
struct Exported {
    std::string choice;
    bool range = false, captions = false, announce = false;
    int calls = 0;
};

class Sheets : public ::testing::Test {
  protected:
    Sheets() {
        l10n::set_language(l10n::Language::English);
        window.resize(1280, 800);
        window.show();
    }
    // The language outlives a single test, so it is put back here for tests that switch to German,
    // even when one of them stops early at a failed assertion.
    ~Sheets() override { l10n::set_language(l10n::Language::English); }
    // Uses open(), which returns at once, where exec() would block the test in its own loop. The
    // sheet can delete itself after closing, so hold the returned pointer in a QPointer if it is
    // looked at later.
    ExportSheet* export_sheet(core::ExportSheetStart start, bool advanced) {
        auto* sheet = new ExportSheet(&window, start, advanced, [this](std::string c, bool r, bool b, bool a) {
            // The right side is built in full before it is assigned, so the old count is read and
            // then raised by one.
            exported = {std::move(c), r, b, a, exported.calls + 1};
        });
        sheet->open();
        QApplication::processEvents();
        return sheet;
    }
    template <class T>
    T* find(QWidget* in, const char* name) {
        // Searches the whole tree below the widget, hidden children included, and gives null when
        // no child has both this name and this type.
        return in->findChild<T*>(name);
    }
    static void click(QWidget* widget) {
        // A failed ASSERT leaves only this helper, not the calling test, and it compiles only
        // because the helper returns void.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QApplication::processEvents();
    }
    static void settle() {
        // One round may only deliver the close, with the confirmed work still queued behind it, so
        // several rounds are run.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    static size_t rows_of(QWidget* sheet) {
        size_t n = 0;
        for (QWidget* child : sheet->findChildren<QWidget*>())
            if (child->objectName().startsWith("export-") && child->property("choice").isValid()) ++n;
        return n;
    }
    // A widget without the "lit" property yields an invalid variant, which reads as false, so it
    // counts as not selected.
    static bool selected(QWidget* row) { return row->property("lit").toBool(); }

    QWidget window;
    Exported exported;
    const core::ExportSheetStart minute{Rational{60, 1}, "youtube_1080p", false, false};
};

TEST_F(Sheets, ExportListsSevenRowsInSimpleModeAndTwelveInAdvanced) {
    ExportSheet* simple = export_sheet(minute, false);
    EXPECT_EQ(rows_of(simple), 7u);
    for (const char* id : {"export-youtube_1080p", "export-youtube_4k", "export-instagram_feed", "export-vertical",
                           "export-tiktok", "export-same", "export-audio"})
        EXPECT_NE(find<QWidget>(simple, id), nullptr) << id;
    EXPECT_EQ(find<QWidget>(simple, "export-small"), nullptr);
    EXPECT_EQ(simple->width(), 640);
    EXPECT_EQ(simple->windowModality(), Qt::WindowModal);
    simple->close();
    ExportSheet* advanced = export_sheet(minute, true);
    EXPECT_EQ(rows_of(advanced), 12u);
    advanced->close();
}

TEST_F(Sheets, UnavailableRowsIgnoreClicksAndAvailableOnesChoose) {
    ExportSheet* sheet = export_sheet(minute, true);
    for (const char* id : {"export-prores", "export-transparent", "export-master_4k"}) {
        // A click on one of these rows must leave the earlier choice standing, so the id is the
        // same after each round.
        click(find<QWidget>(sheet, id));
        EXPECT_EQ(sheet->choice(), "youtube_1080p") << id;
    }
    click(find<QWidget>(sheet, "export-web_small"));
    EXPECT_EQ(sheet->choice(), "web_small");
    click(find<ui::components::button::Button>(sheet, "sheet-ok"));
    settle();
    EXPECT_EQ(exported.calls, 1);
    EXPECT_EQ(exported.choice, "web_small");
    EXPECT_FALSE(exported.announce);
}

TEST_F(Sheets, RangeAndCaptionsOnlyWithMarksAndCaptionsAndQueueAnnounces) {
    ExportSheet* plain = export_sheet(minute, false);
    EXPECT_EQ(find<QWidget>(plain, "export-range"), nullptr);
    EXPECT_EQ(find<QWidget>(plain, "export-captions"), nullptr);
    plain->close();

    ExportSheet* sheet = export_sheet({Rational{60, 1}, "youtube_1080p", true, true}, false);
    auto* range = find<ui::components::segmented::SegmentedControl>(sheet, "export-range");
    auto* captions = find<ui::kit::Checkbox>(sheet, "export-captions");
    ASSERT_NE(range, nullptr);
    ASSERT_NE(captions, nullptr);
    // Segments are named by their index, so "1" is the second one, the in to out range.
    click(find<QWidget>(range, "1"));
    EXPECT_EQ(range->record().selected, 1u);
    click(captions);
    EXPECT_TRUE(captions->record().checked);
    // Space must toggle the box as a click does. The three toggles run on, off, on, so the
    // captions are on when the sheet is confirmed.
    captions->setFocus();
    QTest::keyClick(captions, Qt::Key_Space);
    EXPECT_FALSE(captions->record().checked);
    click(captions);
    auto* queue = find<ui::components::button::Button>(sheet, "sheet-queue");
    // Sent directly and not through click(), which pumps events and could already run the queued
    // work. That would hide the order checked next: the sheet is closed while the callback has not
    // run.
    QTest::mouseClick(queue, Qt::LeftButton, {}, queue->rect().center());
    EXPECT_EQ(exported.calls, 0) << "the work waits for the sheet to close";
    EXPECT_FALSE(sheet->isVisible());
    settle();
    EXPECT_EQ(exported.calls, 1);
    EXPECT_TRUE(exported.range);
    EXPECT_TRUE(exported.captions);
    EXPECT_TRUE(exported.announce);
}

TEST_F(Sheets, HiddenRememberedChoiceStaysSelectedAndCancelExportsNothing) {
    // "small" has no row in simple mode, so no row may light up, yet confirming must still hand on
    // "small" and not fall back to a visible choice.
    ExportSheet* sheet = export_sheet({Rational{60, 1}, "small", false, false}, false);
    for (QWidget* child : sheet->findChildren<QWidget*>())
        if (child->property("choice").isValid()) { EXPECT_FALSE(selected(child)) << child->objectName().toStdString(); }
    click(find<ui::components::button::Button>(sheet, "sheet-ok"));
    settle();
    EXPECT_EQ(exported.choice, "small");

    ExportSheet* again = export_sheet(minute, false);
    EXPECT_TRUE(selected(find<QWidget>(again, "export-youtube_1080p")));
    QPointer<ExportSheet> watched = again;
    click(find<ui::components::button::Button>(again, "sheet-cancel"));
    settle();
    // processEvents leaves deferred deletes queued when called outside a running loop, so they are
    // sent by hand; a null receiver means those of every object.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    // The one call is from the first sheet; the cancelled one added none.
    EXPECT_EQ(exported.calls, 1);
}

TEST_F(Sheets, ExportSheetSpeaksGerman) {
    l10n::set_language(l10n::Language::Deutsch);
    ExportSheet* sheet = export_sheet({Rational{60, 1}, "youtube_1080p", true, true}, false);
    EXPECT_EQ(find<ui::components::button::Button>(sheet, "sheet-queue")->record().label, "Zur Warteschlange");
    EXPECT_EQ(find<ui::kit::Checkbox>(sheet, "export-captions")->record().label, "Untertitel ins Bild einbrennen");
    sheet->close();
}

TEST_F(Sheets, SequenceCardsSetTheRateAndConfirmTrimsTheName) {
    // Empty until the callback runs, which tells a confirm that never came from one with default
    // values.
    std::optional<std::tuple<std::string, document::VideoFormat, core::SequenceSheetMode>> confirmed;
    auto* sheet = new SequenceSheet(&window, {core::SequenceSheetMode::NewProject, "Sequence 1", 0, 2},
                                    [&](std::string name, const document::VideoFormat& format, core::SequenceSheetMode mode) {
                                        confirmed.emplace(std::move(name), format, mode);
                                    });
    sheet->open();
    settle();
    EXPECT_EQ(sheet->width(), 560);
    EXPECT_EQ(find<ui::components::button::Button>(sheet, "sheet-ok")->record().label, "Create");
    // A card also sets the rate: card 4 moves it to 4 and card 1 back to 2. The rate is therefore
    // picked after the cards below, or the next card would overwrite it.
    click(find<QWidget>(sheet, "seq-preset-4"));
    EXPECT_EQ(sheet->rate(), 4u);
    click(find<QWidget>(sheet, "seq-preset-1"));
    EXPECT_EQ(sheet->preset(), 1u);
    EXPECT_EQ(sheet->rate(), 2u);
    auto* rates = find<ui::components::segmented::SegmentedControl>(sheet, "seq-rate");
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->record().segments.size(), 8u);
    click(find<QWidget>(rates, "6"));
    auto* name = find<QLineEdit>(sheet, "seq-name");
    name->setText("  Trip  ");
    click(find<ui::components::button::Button>(sheet, "sheet-ok"));
    settle();
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(std::get<0>(*confirmed), "Trip");
    // The size comes from card 1, the rate from segment 6 picked by hand, and drop frame follows
    // from that rate.
    EXPECT_EQ(std::get<1>(*confirmed), (document::VideoFormat{3840, 2160, {60000, 1001}, true, {1, 1}}));
    EXPECT_EQ(std::get<2>(*confirmed), core::SequenceSheetMode::NewProject);
}

TEST(SpeedPresets, HighlightOnlyWithinAHundredthOfAPercent) {
    // 100.005 lies within 0.01 of 100 and gives index 2, while 100.02 is outside and gives 5, one
    // past the last preset.
    const std::pair<double, size_t> cases[] = {{50, 1}, {33.3, 5}, {100.005, 2}, {100.02, 5}, {400, 4}, {25, 0}};
    for (const auto& [percent, index] : cases) EXPECT_EQ(speed_preset_index(percent), index) << percent;
}

TEST_F(Sheets, SpeedSheetClampsAndSnapsAndAppliesItsOwnCopy) {
    std::optional<core::SpeedSheetValues> applied;
    auto* sheet = new SpeedSheet(&window, {7, 50, false, true, true},
                                 [&](const core::SpeedSheetValues& values) { applied = values; });
    sheet->open();
    settle();
    EXPECT_EQ(sheet->width(), 460);
    auto* presets = find<ui::components::segmented::SegmentedControl>(sheet, "speed-presets");
    auto* slider = find<ui::components::slider::Slider>(sheet, "speed-percent");
    ASSERT_NE(presets, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(presets->record().selected, 1u);
    EXPECT_EQ(presets->record().segments[3].label, "200%");
    // 4 and 2001 are pulled to the limits 5 and 2000, and 37.4 snaps to 37. The last entry is the
    // value the later checks expect, so keep 10 at the end or change them too.
    const std::pair<double, double> typed[] = {{4, 5}, {2001, 2000}, {37.4, 37}, {10, 10}};
    for (const auto& [value, kept] : typed) {
        // Calls the slider's handler directly, so values outside the limits reach the sheet's own
        // clamping.
        slider->record().on_change(value);
        EXPECT_EQ(sheet->values().percent, kept) << value;
    }
    // 10 percent matches no preset, so the highlight given at the start for 50 must go.
    EXPECT_EQ(presets->record().selected, 5u);
    click(find<QWidget>(sheet, "speed-reverse"));
    click(find<QWidget>(sheet, "speed-ripple"));
    click(find<ui::components::button::Button>(sheet, "sheet-ok"));
    settle();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->clip, 7u);
    EXPECT_EQ(applied->percent, 10);
    EXPECT_TRUE(applied->reverse);
    // Pitch was on at the start and is not clicked, so it must come through unchanged, while
    // reverse and ripple each flip once.
    EXPECT_TRUE(applied->keep_pitch);
    EXPECT_FALSE(applied->ripple);
}

// Drawn to the test output for a person to look at: each sheet light, dark and in German.
TEST_F(Sheets, SheetsAreDrawnToTheTestOutput) {
    // Saving an image does not create its folder; an existing folder is no error.
    std::filesystem::create_directories(ZVP_TEST_OUTPUT);
    struct Look {
        const char* name;
        bool dark;
        l10n::Language language;
    };
    for (const Look& look : {Look{"light", false, l10n::Language::English}, Look{"dark", true, l10n::Language::English},
                             Look{"german", false, l10n::Language::Deutsch}}) {
        ui::kit::show_dark_theme(look.dark);
        l10n::set_language(look.language);
        // Settles before grabbing so that layout and theme have taken effect. Only the writing of
        // the file is checked, not the pixels. Each look writes five images, named like
        // sheet-speed-dark.png.
        auto save = [&](QWidget* sheet, const char* what) {
            settle();
            EXPECT_TRUE(sheet->grab().save(QString::fromStdString(std::string(ZVP_TEST_OUTPUT) + "/sheet-" + what +
                                                                  "-" + look.name + ".png")))
                << what << " " << look.name;
            sheet->close();
        };
        save(export_sheet(minute, false), "export-simple");
        save(export_sheet({Rational{3725, 1}, "youtube_1080p", true, true}, true), "export-advanced");
        for (auto mode : {core::SequenceSheetMode::NewProject, core::SequenceSheetMode::SequenceSettings}) {
            auto* sheet = new SequenceSheet(&window, {mode, "Sequence 1", 2, 4}, [](auto&&...) {});
            sheet->open();
            save(sheet, mode == core::SequenceSheetMode::NewProject ? "sequence-new" : "sequence-settings");
        }
        auto* speed = new SpeedSheet(&window, {1, 50, true, true, false}, [](auto&&) {});
        speed->open();
        save(speed, "speed");
    }
    // The fixture restores only the language, so the theme is put back here for the tests that
    // follow.
    ui::kit::show_dark_theme(false);
}

}  // namespace
}  // namespace tavel_app::editor::sheets

namespace tavel_app::editor::sheets {
namespace {

TEST(QueueStatus, ReadsEachStateAndRoundsHalvesToEven) {
    using S = ops::ExportState;
    // 0.125 and 0.375 are exact in binary, so they give true halves: 12.5 goes down to 12 and 37.5
    // up to 38. NaN reads as 0% and 7.0 is capped at 100%. A failed job shows its detail text
    // unchanged.
    const std::pair<ops::ExportEntry, const char*> cases[] = {
        {{.state = S::Waiting}, "Waiting"},
        {{.state = S::Running, .progress = 0.42f}, "42%"},
        {{.state = S::Running, .progress = 0.125f}, "12%"},
        {{.state = S::Running, .progress = 0.375f}, "38%"},
        {{.state = S::Running, .progress = std::nanf("")}, "0%"},
        {{.state = S::Running, .progress = 7.0f}, "100%"},
        {{.state = S::Finished, .progress = 1.0f}, "Done"},
        {{.state = S::Failed, .detail = "the disk is full"}, "the disk is full"},
        {{.state = S::Cancelled}, "Cancelled"},
    };
    for (const auto& [job, shown] : cases) EXPECT_EQ(queue_status_text(job), shown) << shown;
}

TEST_F(Sheets, QueueListsJobsWithCancelOnlyWhileWaitingOrRunningAndFollowsRefresh) {
    std::vector<ops::ExportEntry> jobs;
    std::vector<uint64_t> cancelled;
    // The return type has to be spelled out: without it the lambda would return a copy, and the
    // reference handed to the sheet would dangle.
    auto* sheet = new QueueSheet(&window, {.jobs = [&]() -> const std::vector<ops::ExportEntry>& { return jobs; },
                                           .cancel = [&](uint64_t n) { cancelled.push_back(n); }});
    sheet->open();
    settle();
    EXPECT_EQ(sheet->width(), 520);
    auto* empty = find<QLabel>(sheet, "queue-empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "Nothing is waiting to export.");

    using S = ops::ExportState;
    jobs = {{1, "a.mp4", S::Running, 0.5f, ""}, {2, "b.mp4", S::Waiting, 0, ""}, {3, "c.mp4", S::Finished, 1, ""},
            {4, "d.mp4", S::Failed, 1, "the disk is full"}, {5, "e.mp4", S::Cancelled, 1, ""}};
    // Changing the vector tells the sheet nothing; it reads the jobs again only on a refresh.
    sheet->refresh();
    settle();
    // The search finds hidden children too, so null proves the label has left the sheet.
    EXPECT_EQ(find<QLabel>(sheet, "queue-empty"), nullptr);
    // Cancel buttons are named after the job's number, not its row, so they can be found whatever
    // the order.
    for (uint64_t n : {1, 2}) EXPECT_NE(find<QWidget>(sheet, ("queue-cancel-" + std::to_string(n)).c_str()), nullptr) << n;
    for (uint64_t n : {3, 4, 5}) EXPECT_EQ(find<QWidget>(sheet, ("queue-cancel-" + std::to_string(n)).c_str()), nullptr) << n;
    EXPECT_EQ(find<QLabel>(sheet, "queue-status-1")->text(), "50%");
    EXPECT_EQ(find<QLabel>(sheet, "queue-status-4")->text(), "the disk is full");

    click(find<QWidget>(sheet, "queue-cancel-2"));
    EXPECT_EQ(cancelled, std::vector<uint64_t>{2});
    // The callback here only records the number, so the job is marked cancelled by hand. Another
    // job's progress changes in the same refresh, which must bring both rows up to date.
    jobs[1].state = S::Cancelled;
    jobs[0].progress = 0.75f;
    sheet->refresh();
    settle();
    EXPECT_EQ(find<QWidget>(sheet, "queue-cancel-2"), nullptr);
    EXPECT_EQ(find<QLabel>(sheet, "queue-status-2")->text(), "Cancelled");
    EXPECT_EQ(find<QLabel>(sheet, "queue-status-1")->text(), "75%");

    QPointer<QueueSheet> open(sheet);
    click(find<ui::components::button::Button>(sheet, "sheet-close"));
    settle();
    // Closing may already have deleted the sheet, so the null check has to come before the call.
    EXPECT_TRUE(open.isNull() || !open->isVisible());
}

}  // namespace
}  // namespace tavel_app::editor::sheets
