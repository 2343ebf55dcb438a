/*
 * Tests the media bin panel against small in-memory projects, and the picture drawn under the
 * cursor during a drag. A test builds a Fixture from a Document and passes it to make(), which
 * creates and shows a MediaBin. It then changes the fixture's view, tab or missing list and calls
 * refresh() to bring the widgets in line. Widgets are looked up by object name, and what the panel
 * asks of the editor is read back as text from f.ops.take().
 */
#include "tavel_app/editor/panels/media_bin.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMimeData>
#include <QTest>

#include <fmt/format.h>

#include "l10n/language.h"
#include "tavel_app/editor/panels/drag_label.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/media_drag.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/kit/popover.h"

namespace tavel_app::editor::panels {
namespace {

using namespace testing;

class MediaBinTest : public ::testing::Test {
  protected:
    // The tests compare visible text word for word, so the language has to be settled before a bin
    // is built.
    MediaBinTest() { l10n::set_language(l10n::Language::English); }
    // The flag and the language live outside the fixture, so a test that ends in advanced mode or
    // in Slovak would otherwise pass that on to the next one.
    ~MediaBinTest() override {
        ui::kit::AppFlags::instance().set_advanced(false);
        l10n::set_language(l10n::Language::English);
    }

    // Sets the flag before building, so the first refresh already sees the mode. A second call
    // replaces the bin, and pointers found in the earlier one then dangle. The sources read the
    // fixture's own vectors, so a test can change `missing` and just refresh.
    MediaBin& make(Fixture& f, bool advanced = false) {
        ui::kit::AppFlags::instance().set_advanced(advanced);
        BinSources sources;
        sources.missing = [this] { return &missing; };
        sources.tile_menu = [this](uint64_t media, QWidget*, QPoint) { menus.push_back(media); };
        bin = std::make_unique<MediaBin>(f.ops, sources);
        bin->resize(320, 800);
        bin->refresh();
        bin->show();
        return *bin;
    }
    template <class T = QWidget>
    T* find(const std::string& id) {
        // Searches the whole widget tree below the bin, and gives null when the name is absent or
        // belongs to a widget that isn't a T.
        return bin->findChild<T*>(QString::fromStdString(id));
    }
    std::string empty_title() {
        auto* empty = find<ui::components::empty::EmptyState>("media-empty");
        return empty ? empty->record().title : "";
    }

    std::vector<uint64_t> missing;
    std::vector<uint64_t> menus;
    // Declared last so that it is destroyed first, while the vectors its callbacks reach still
    // exist.
    std::unique_ptr<MediaBin> bin;
};

// Media 2 is placed in a clip, on the second sequence, and media 1 in none. The tile test relies
// on this to tell used from unused across the whole project. The names differ in case for the
// search test.
Document videos_only() {
    return project({media(1, "beach.mov"), media(2, "Sunset.mov")},
                   {sequence(1, {track(10, {})}),
                    sequence(2, {track(20, {Clip::make(21, ClipSource::media(2), sec(0), sec(1))})})});
}

TEST_F(MediaBinTest, AnEmptyProjectShowsOnlyTheSearchRowAndNoMediaYet) {
    Fixture f(project({}, {sequence(1, {})}));
    make(f);
    EXPECT_EQ(empty_title(), "No media yet");
    EXPECT_EQ(find("media-kind"), nullptr);
    EXPECT_EQ(find("bins"), nullptr);
    make(f, true);
    EXPECT_NE(find("bin-0"), nullptr);
    EXPECT_NE(find("new-bin"), nullptr);
}

TEST_F(MediaBinTest, SearchAndKindControl) {
    Fixture f(videos_only());
    make(f);
    EXPECT_EQ(find("media-kind"), nullptr);
    EXPECT_NE(find("media-1"), nullptr);
    // Upper case on purpose: "SUN" has to find "Sunset.mov" and leave out "beach.mov".
    f.view.search_text = "SUN";
    bin->refresh();
    EXPECT_EQ(find("media-1"), nullptr);
    EXPECT_NE(find("media-2"), nullptr);
    EXPECT_EQ(bin->search()->text(), "SUN");
    f.view.search_text = "zzz";
    bin->refresh();
    EXPECT_EQ(empty_title(), "Nothing found");
    f.view.search_text = "";
    // With videos alone the kind control was absent above; a filter that is set brings it back.
    // Filter 0 shows as segment 1, one place further on, while a choice of segment 3 is passed on
    // as 3.
    f.view.media_kind_filter = 0;
    bin->refresh();
    auto* kinds = find<ui::components::segmented::SegmentedControl>("media-kind");
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->record().selected, 1u);
    kinds->record().on_change(3);
    // Each key arrives as an edit of its own, so two letters log two searches. The field starts
    // empty because the refresh above showed the cleared search text.
    QTest::keyClicks(bin->search(), "be");
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"set_media_kind_filter 3", "set_search_text b", "set_search_text be"}));
}

TEST_F(MediaBinTest, TheKindControlKeepsItsSegmentsOnOneRowInThePanel) {
    Fixture f(project({media(1, "beach.mov"), media(2, "song.wav", MediaKind::audio), media(3, "sky.png", MediaKind::image)},
                      {sequence(1, {})}));
    make(f);
    bin->resize(300, 800);  // the left panel's width
    // Lets pending layout work run, so the positions read below belong to the 300 px width.
    QApplication::processEvents();
    auto* kinds = find<ui::components::segmented::SegmentedControl>("media-kind");
    ASSERT_NE(kinds, nullptr);
    // Direct children are the segments themselves; widgets nested inside a segment would upset the
    // count.
    const QList<QWidget*> segments = kinds->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(segments.size(), 4);
    for (QWidget* segment : segments) {
        EXPECT_EQ(segment->y(), segments[0]->y()) << segment->objectName().toStdString();
        // QRect::right() is x + width - 1, so a segment ending flush with the control gives
        // width() - 1.
        EXPECT_LE(segment->geometry().right(), kinds->width()) << segment->objectName().toStdString();
    }
    // With the variable set to a file path, the panel is also saved as a picture for viewing by
    // eye.
    if (const char* out = std::getenv("ZVP_SHOT")) bin->grab().save(out);
}

TEST_F(MediaBinTest, TilesShowUseAndMissingFilesAndTheBannerCountsAll) {
    Fixture f(videos_only());
    // Files 7 and 8 have no tile in this project. The banner still counts them, giving 3, while
    // one tile is marked as missing.
    missing = {1, 7, 8};
    make(f);
    auto* used = find<MediaTile>("media-2");
    auto* unused = find<MediaTile>("media-1");
    ASSERT_TRUE(used && unused);
    EXPECT_TRUE(used->record().used);
    EXPECT_FALSE(unused->record().used);
    EXPECT_TRUE(unused->record().missing);
    EXPECT_FALSE(used->record().missing);
    ASSERT_NE(find<QLabel>("missing-count"), nullptr);
    EXPECT_EQ(find<QLabel>("missing-count")->text(), "3 files are missing");
    // Three takes the Slovak plural for two to four, which English lacks.
    l10n::set_language(l10n::Language::Slovencina);
    bin->refresh();
    EXPECT_EQ(find<QLabel>("missing-count")->text(), "Chýbajú 3 súbory");
    missing = {};
    bin->refresh();
    EXPECT_EQ(find("missing-banner"), nullptr);
}

TEST_F(MediaBinTest, DoubleClickOpensASingleClickDoesNothingAndTheDragCarriesTheItem) {
    Fixture f(videos_only());
    make(f);
    auto* tile = find<MediaTile>("media-1");
    ASSERT_NE(tile, nullptr);
    // Drops what was logged so far, so the next check sees the click alone.
    f.ops.take();
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_TRUE(f.ops.take().empty());
    QTest::mouseDClick(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"view_media 1"}));
    // The caller owns the data here; in a real drag the QDrag would take it over.
    std::unique_ptr<QMimeData> data(tile->drag_data());
    const auto payload = parse_media_drag(data->data(kMediaDragType));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->media, 1u);
    EXPECT_EQ(payload->name, "beach.mov");
    // Sent straight to the tile and handled before sendEvent returns, so `menus` can be checked at
    // once.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, tile->rect().center(), tile->mapToGlobal(tile->rect().center()));
    QApplication::sendEvent(tile, &menu);
    EXPECT_EQ(menus, (std::vector<uint64_t>{1}));
}

TEST_F(MediaBinTest, FoldersFilterAndAGoneFolderLeavesTheGridEmpty) {
    Document d = videos_only();
    d.bins = {{40, "Holiday", {2}}};
    Fixture f(std::move(d));
    make(f, true);
    EXPECT_TRUE(find<ListRow>("bin-0")->current());
    f.tab().bin_filter = 40;
    bin->refresh();
    EXPECT_TRUE(find<ListRow>("bin-40")->current());
    EXPECT_EQ(find("media-1"), nullptr);
    EXPECT_NE(find("media-2"), nullptr);
    f.ops.take();
    QTest::mouseClick(find("bin-0"), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(f.ops.take(), (std::vector<std::string>{"clear_bin_filter"}));
    // No bin has the id 41. The filter still applies with advanced mode off, and the empty grid
    // says "No media yet" rather than "Nothing found".
    f.tab().bin_filter = 41;
    ui::kit::AppFlags::instance().set_advanced(false);
    bin->refresh();
    EXPECT_EQ(empty_title(), "No media yet");
}

TEST(DragLabelChip, TheChipSitsInItsShadowsRoom) {
    const QImage plain = DragLabel("beach.mov").render();
    const QImage empty = DragLabel().render();
    // Padding 10 on each side and the shadows' room around it.
    EXPECT_GT(plain.width(), empty.width());
    EXPECT_EQ(empty.width(), 2 * 10 + 2 * ui::kit::kPanelShade);
    EXPECT_EQ(plain.pixelColor(0, 0).alpha(), 0);
    // Three pixels in from the chip's edge lies within the 10 px padding, clear of the text, and
    // half the height keeps away from the corners.
    const QColor inside = plain.pixelColor(ui::kit::kPanelShade + 3, plain.height() / 2);
    EXPECT_EQ(inside.rgb(), role(Colour::card).rgb());
    const QImage sharp = DragLabel("beach.mov").render(2.0);
    EXPECT_EQ(sharp.width(), plain.width() * 2);
}

// Where a window's see-through pixels come out black or white (X11 without a compositor), the
// drag's window is cut to the picture's drawn pixels: the chip alone, each pixel drawn fully or
// not at all, no half-drawn shadow to stand in a box around it.
TEST(DragLabelChip, WithoutSeeThroughWindowsTheChipIsCutClean) {
    const QImage chip = DragLabel("beach.mov").render(1.0, false);
    const QImage shaded = DragLabel("beach.mov").render();
    EXPECT_EQ(chip.width(), shaded.width() - 2 * ui::kit::kPanelShade);
    EXPECT_EQ(chip.height(), shaded.height() - 2 * ui::kit::kPanelShade);
    size_t drawn = 0;
    for (int y = 0; y < chip.height(); ++y)
        for (int x = 0; x < chip.width(); ++x) {
            const int alpha = chip.pixelColor(x, y).alpha();
            // An assert rather than an expect, so the first half-drawn pixel ends the test instead
            // of reporting thousands.
            ASSERT_TRUE(alpha == 0 || alpha == 255) << x << "," << y << ": " << alpha;
            drawn += alpha == 255;
        }
    // The tenth left over allows for the corners: a chip of 100 by 30 must have more than 2700 of
    // its 3000 pixels drawn.
    EXPECT_GT(drawn, static_cast<size_t>(chip.width() * chip.height() * 9 / 10));
    EXPECT_EQ(chip.pixelColor(chip.width() / 2, 1).rgb(), role(Colour::card).rgb());
}

}  // namespace
}  // namespace tavel_app::editor::panels
