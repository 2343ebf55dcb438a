/*
 * Drives a real LearnPanel with clicks, key presses and searches, then finds its child widgets by
 * object name to check what it shows. One fixture has five guides and fixed English texts; the
 * other has thirteen guides, the catalogue's texts and a picture decoder that counts its calls.
 * Both hand the panel callbacks that reach back into the fixture, and a folder under the temporary
 * directory where the read guides are kept. That folder is removed before and after each test, so
 * no read mark passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QGridLayout>

#include <filesystem>
#include <numeric>

#include "l10n/language.h"
#include "shell/learn/learn_panel.h"
#include "ui/kit/flags.h"

namespace shell::learn {
namespace {

// Gives every guide one block of each kind and markup of each form. The key doubles as the
// keywords, so a search can find a guide by its key as well as by its title.
Guide guide(std::string key, std::string title, std::optional<std::string> group = std::nullopt) {
    Guide g;
    g.key = key;
    g.title = title;
    g.summary = "About " + title + ".";
    g.keywords = key;
    g.group = group;
    g.blocks = {Paragraph{"{app} and [Media]."}, Steps{{"One {key:space}.", "Two."}}, Tip{"A tip."}};
    g.show_me = std::make_shared<ShowMe>();
    return g;
}

// Filled by position, so the ten strings must keep the order of the fields in LearnTexts. The last
// three fields have default initialisers and stay empty here.
LearnTexts english() {
    return {"Search the guides", "Start here", "{done} of {all} read", "No guide matches that word.",
            "Try another word, or clear the search to see every guide.", "All guides", "Guide {n} of {all}",
            "Previous", "Next", "Show me"};
}

class Panel : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / "learn-panel-test";
        // A learned.json left by an interrupted run would start the progress line above 0.
        std::filesystem::remove_all(dir);
        LearnSource source;
        // "music" stands second in the table but is the one guide with a group, so it is displayed
        // last: start, play, cut, export, music.
        source.guides = [] {
            return std::vector<Guide>{guide("start", "Start a video"), guide("music", "Add music", "Sound"),
                                      guide("play", "Play"), guide("cut", "Cut and trim clips"),
                                      guide("export", "Export your video")};
        };
        source.texts = english;
        source.product_name = "Zorvik";
        source.show_me = [this](const Guide& g) { shown.push_back(g.key); };
        // The folder callback holds its own copy of the path and does not depend on the fixture's
        // member.
        panel = std::make_unique<LearnPanel>(std::move(source), LearnedGuides([d = dir] { return std::optional(d); }));
        panel->resize(420, 700);
        panel->show();
    }
    void TearDown() override {
        panel.reset();
        std::filesystem::remove_all(dir);
    }
    // An empty string stands both for a label that is missing and for one without text.
    QString text_of(const char* name) {
        // A widget given to deleteLater stays a child until its deferred delete is delivered.
        // Delivering those first keeps findChild from returning a widget of the view just
        // replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* label = panel->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }
    template <typename T>
    T* find(const QString& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<T*>(name);
    }
    std::filesystem::path dir;
    std::unique_ptr<LearnPanel> panel;
    // Keys in the order the panel's show_me callback received them. TearDown drops the panel while
    // this vector is still alive.
    std::vector<std::string> shown;
};

// Four of the five guides have no group, hence "of 4" in the progress, while the position counts
// all five.
TEST_F(Panel, ProgressCountsOnlyGuidesWithoutAGroup) {
    EXPECT_EQ(text_of("learn-progress"), "0 of 4 read");
    panel->open_guide("start");
    EXPECT_EQ(text_of("learn-position"), "Guide 1 of 5");
    QTest::mouseClick(find<QWidget>("learn-back"), Qt::LeftButton);
    EXPECT_EQ(text_of("learn-progress"), "1 of 4 read");
    panel->open_guide("music");
    // Second in the table, fifth in display order; being last, it has no Next link.
    EXPECT_EQ(text_of("learn-position"), "Guide 5 of 5");
    EXPECT_EQ(find<QWidget>("learn-next"), nullptr);
    panel->close_guide();
    // Opening "start" raised the count to 1, but "music" belongs to a group and leaves it there.
    EXPECT_EQ(text_of("learn-progress"), "1 of 4 read");
}

TEST_F(Panel, CardsOpenOnClickAndOnPlainEnterOrSpace) {
    QTest::mouseClick(find<QWidget>("guide-play"), Qt::LeftButton);
    EXPECT_EQ(panel->current(), "play");
    // Previous and Next walk the display order: the grouped guide comes last.
    QTest::mouseClick(find<QWidget>("learn-next"), Qt::LeftButton);
    EXPECT_EQ(panel->current(), "cut");
    panel->close_guide();

    auto* card = find<QWidget>("guide-export");
    card->setFocus();
    // Each key is tried with a modifier first. Neither press may open the guide, so the card is
    // still there for the plain Space below.
    QTest::keyClick(card, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(card, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(panel->current());
    QTest::keyClick(card, Qt::Key_Space);
    EXPECT_EQ(panel->current(), "export");
    QTest::mouseClick(find<QWidget>("learn-show-me"), Qt::LeftButton);
    EXPECT_EQ(shown, std::vector<std::string>{"export"});
}

TEST_F(Panel, SearchKeepsItsTextAcrossTheArticleAndShowsTheEmptyState) {
    panel->search()->setText("xyzzy");
    EXPECT_NE(find<QWidget>("learn-empty"), nullptr);
    // A query of nothing but white space counts as no query: the sections return with their
    // progress line, not the empty state.
    panel->search()->setText("   ");
    EXPECT_EQ(text_of("learn-progress"), "0 of 4 read");
    // match_guide gives "Cut and trim clips" 5 for this: 3 because a title word begins with "cu",
    // 2 because the whole title does.
    panel->search()->setText("cu");
    EXPECT_EQ(find<QLabel>("learn-progress"), nullptr);  // hits, not sections
    QTest::mouseClick(find<QWidget>("guide-cut"), Qt::LeftButton);
    // The field is hidden while an article is open but not destroyed, which is how its text
    // survives until the list returns.
    EXPECT_FALSE(panel->search()->isVisible());
    panel->close_guide();
    EXPECT_EQ(panel->search()->text(), "cu");
    EXPECT_NE(find<QWidget>("guide-cut"), nullptr);

    // A key no guide has shows the list.
    panel->open_guide("gone");
    EXPECT_EQ(find<QWidget>("learn-article"), nullptr);
    // The query "cu" is still in force, so the list that comes back is the list of hits.
    EXPECT_NE(find<QWidget>("guide-cut"), nullptr);
}

// The built-in table's shape: four guides without a group, then three groups; texts from the
// catalogue of the language under test.
class Catalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("learn-catalogue-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        make();
    }
    void TearDown() override {
        panel.reset();
        // Language and advanced mode belong to the whole process, not to the panel; left changed,
        // they would leak into whichever test runs next.
        l10n::set_language(l10n::Language::English);
        ui::kit::AppFlags::instance().set_advanced(false);
        std::filesystem::remove_all(dir);
    }
    // Builds a panel from the current table and folder. Calling it again also gives a new
    // LearnedGuides, which is needed after the folder is removed, because the old one keeps the
    // keys it has already loaded. No texts are set, so the panel takes the catalogue's.
    void make() {
        LearnSource source;
        // Returns a copy of the table as it is at the time of the call, so a test can assign a new
        // table and have it picked up at the next rebuild.
        source.guides = [this] { return table; };
        source.product_name = "Zorvik";
        source.show_me = [](const Guide&) {};
        source.decode_picture = [this](const std::vector<std::uint8_t>& bytes) {
            // Counted before the outcome is known, so failed decodings count too.
            ++decodes;
            QImage image;
            image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
            return image;
        };
        panel = std::make_unique<LearnPanel>(std::move(source), LearnedGuides([d = dir] { return std::optional(d); }));
        panel->resize(420, 900);
        panel->show();
    }
    // Four guides without a group, then groups of three, four and two. Guides of a group already
    // stand together, so display order equals table order and "gN" is guide N + 1.
    static std::vector<Guide> thirteen() {
        std::vector<Guide> guides;
        const char* groups[] = {nullptr, nullptr, nullptr, nullptr, "Titles and captions", "Titles and captions",
                                "Titles and captions", "Picture and colour", "Picture and colour", "Picture and colour",
                                "Picture and colour", "Sound", "Sound"};
        for (int i = 0; i < 13; ++i)
            guides.push_back(guide("g" + std::to_string(i), "Guide " + std::to_string(i),
                                   groups[i] ? std::optional<std::string>(groups[i]) : std::nullopt));
        return guides;
    }
    // With `in` the lookup stays inside one widget, such as a single card, for names that occur in
    // several cards.
    QString text_of(const char* name, QWidget* in = nullptr) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* label = (in ? in : panel.get())->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }
    QWidget* find(const QString& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel->findChild<QWidget*>(name);
    }
    // The link's row and column in the Previous/Next grid, or (-1, -1) when it is not there.
    std::pair<int, int> cell(const char* name) {
        QWidget* link = find(name);
        if (!link)
            return {-1, -1};
        // The cast is unchecked: it relies on "learn-links" having a grid layout.
        auto* grid = static_cast<QGridLayout*>(find("learn-links")->layout());
        // getItemPosition also reports the spans, which are not needed here.
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(link), &row, &column, &rows, &columns);
        return {row, column};
    }

    std::filesystem::path dir;
    // Declared before the panel, which reads it through the callbacks.
    std::vector<Guide> table = thirteen();
    int decodes = 0;
    std::unique_ptr<LearnPanel> panel;
};

TEST_F(Catalogue, PreviousAndNextStandSideBySideFrom420AndNextStaysOnTheRight) {
    struct Case {
        int width;
        const char* key;
        const char* position;
        std::pair<int, int> previous, next;
    };
    const std::pair<int, int> none{-1, -1};
    // 420 is the first width with two columns and 419 the last with one. In two columns Next keeps
    // column 1 even when the first guide has no Previous; in one column it keeps row 1, so the
    // place of Previous stays empty.
    for (const Case& c : {Case{420, "g0", "Guide 1 of 13", none, {0, 1}}, Case{420, "g12", "Guide 13 of 13", {0, 0}, none},
                         Case{420, "g5", "Guide 6 of 13", {0, 0}, {0, 1}}, Case{419, "g5", "Guide 6 of 13", {0, 0}, {1, 0}},
                         Case{419, "g0", "Guide 1 of 13", none, {1, 0}}}) {
        panel->resize(c.width, 900);
        panel->open_guide(c.key);
        EXPECT_EQ(text_of("learn-position"), c.position) << c.key;
        EXPECT_EQ(find("learn-links")->property("columns").toInt(), c.width >= 420 ? 2 : 1) << c.width;
        EXPECT_EQ(cell("learn-previous"), c.previous) << c.key << " " << c.width;
        EXPECT_EQ(cell("learn-next"), c.next) << c.key << " " << c.width;
    }
    // A width handed over counts until the panel's own size changes.
    panel->resize(420, 900);
    EXPECT_EQ(find("learn-links")->property("columns").toInt(), 2);
    // The widget's real size stays 420 here, so the single column can come only from the width
    // handed over.
    panel->set_width(300);
    EXPECT_EQ(find("learn-links")->property("columns").toInt(), 1);
    // The last guide without a group leads into the first group, whose article names its group.
    panel->open_guide("g3");
    EXPECT_EQ(text_of("learn-group"), "Start here");
    QTest::mouseClick(find("learn-next"), Qt::LeftButton);
    EXPECT_EQ(panel->current(), "g4");
    EXPECT_EQ(text_of("learn-group"), "Titles and captions");
}

// Both words of "Guide 7" begin words of that title, and the query begins the title itself, so
// match_guide scores it 3 + 3 + 2 = 8. The position and the neighbours must still come from the
// full table.
TEST_F(Catalogue, ASearchChangesNeitherThePositionNorTheNeighbours) {
    panel->search()->setText("Guide 7");
    panel->open_guide("g7");
    EXPECT_EQ(text_of("learn-position"), "Guide 8 of 13");
    QTest::mouseClick(find("learn-previous"), Qt::LeftButton);
    EXPECT_EQ(panel->current(), "g6");
}

TEST_F(Catalogue, MetaLinesTakeTheLanguagesPluralForms) {
    // Makes exactly n words: the trailing space adds none, because count_words drops empty pieces.
    const auto words = [](std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += "w ";
        return text;
    };
    // Each step text is a word too: 152 + the summary + 7 steps make 160.
    struct Case {
        l10n::Language language;
        std::size_t words;
        std::vector<std::size_t> lists;
        const char* minutes;
        const char* steps;  // empty: no step count
    };
    using L = l10n::Language;
    // Minutes round up at 160 words. The first case has 152 + 1 + 7 = 160 words and gives 1
    // minute; the second has 160 + 1 + 1 = 162 and gives 2. The step counts are picked for their
    // plural forms: Slovak differs between 3 and 5, and Romanian puts "de" after 20.
    for (const Case& c : {Case{L::English, 152, {3, 4}, "1 min read", "7 steps"}, Case{L::English, 160, {1}, "2 min read", "1 step"},
                          Case{L::English, 0, {}, "1 min read", ""}, Case{L::Slovencina, 0, {3}, "1 min čítania", "3 kroky"},
                          Case{L::Slovencina, 0, {5}, "1 min čítania", "5 krokov"},
                          Case{L::Francais, 160, {2}, "2 min de lecture", "2 étapes"},
                          Case{L::Romana, 0, {20}, "1 min de citit", "20 de pași"},
                          Case{L::Deutsch, 0, {3}, "1 Min. Lesezeit", "3 Schritte"}}) {
        l10n::set_language(c.language);
        Guide g = guide("meta", "Meta");
        // One word, and the blocks below replace those from guide(), so the word count is exactly
        // what the case states.
        g.summary = "one";
        g.blocks = {Paragraph{words(c.words)}};
        for (std::size_t n : c.lists) g.blocks.push_back(Steps{std::vector<std::string>(n, "s")});
        table = {g};
        // The key is the same in every case, so opening the guide that is already open must still
        // rebuild the article with the new table and language.
        panel->open_guide("meta");
        EXPECT_EQ(text_of("learn-minutes"), QString::fromUtf8(c.minutes)) << c.words;
        EXPECT_EQ(text_of("learn-steps"), QString::fromUtf8(c.steps)) << c.minutes;
        // Numbered from 1 in decimal, one badge a step.
        EXPECT_EQ(panel->findChildren<QWidget*>("learn-step-number").size(),
                  std::accumulate(c.lists.begin(), c.lists.end(), std::size_t{0}));
    }
}

TEST_F(Catalogue, GermanListCountsTheReadGuidesWithoutAGroupInBothModes) {
    l10n::set_language(l10n::Language::Deutsch);
    for (const bool advanced : {false, true}) {
        ui::kit::AppFlags::instance().set_advanced(advanced);
        // The second round starts with nothing read only if both go: the file in the folder, and
        // the keys held by the old panel's LearnedGuides.
        std::filesystem::remove_all(dir);
        make();
        EXPECT_EQ(text_of("learn-progress"), "0 von 4 gelesen");
        EXPECT_EQ(panel->search()->placeholderText(), "Anleitungen durchsuchen");
        panel->open_guide("g0");
        EXPECT_EQ(text_of("learn-position"), "Anleitung 1 von 13");
        EXPECT_EQ(text_of("learn-group"), "Hier beginnen");
        EXPECT_NE(find("learn-show-me"), nullptr);
        // The back link: plain Enter or Space only.
        QWidget* back = find("learn-back");
        back->setFocus();
        // Enter with a modifier must leave the article open; the plain Enter after it goes back to
        // the list.
        QTest::keyClick(back, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(panel->current(), "g0");
        QTest::keyClick(back, Qt::Key_Return);
        EXPECT_FALSE(panel->current());
        EXPECT_EQ(text_of("learn-progress"), "1 von 4 gelesen");
        EXPECT_EQ(text_of("learn-read", find("guide-g0")), "Gelesen");
        // Opening "g0" marked that guide alone, so the card of "g1" shows no read text.
        EXPECT_EQ(text_of("learn-read", find("guide-g1")), "");
        panel->open_guide("g12");  // a guide of a group does not count
        panel->close_guide();
        EXPECT_EQ(text_of("learn-progress"), "1 von 4 gelesen");
    }
}

TEST_F(Catalogue, APictureIsDecodedOncePerGuideAlsoWhenItIsNoPicture) {
    QImage image(64, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Three cases: bytes that decode, bytes that do not, and no bytes at all.
    table = {guide("good", "Good"), guide("bad", "Bad"), guide("none", "None")};
    table[0].picture.assign(png.begin(), png.end());
    table[1].picture = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    panel->refresh();
    panel->refresh();
    // Two refreshes over two guides with bytes give 2, not 4: the failed result is kept like the
    // good one, and the guide without bytes never reaches the decoder.
    EXPECT_EQ(decodes, 2);
    panel->open_guide("good");
    EXPECT_NE(find("learn-picture"), nullptr);
    panel->open_guide("bad");
    EXPECT_EQ(find("learn-picture"), nullptr);  // no media block, no placeholder
    panel->open_guide("none");
    EXPECT_EQ(find("learn-picture"), nullptr);
    EXPECT_EQ(decodes, 2);
    EXPECT_EQ(panel->pictures_decoded(), 2u);
}

// The markup characters in the source must come out escaped, while the spans made for labels and
// key caps stay real HTML.
TEST(GuideTextHtml, EscapesTextAndMarksLabelsAndKeys) {
    EXPECT_EQ(guide_text_html("a <b> [Media] & {app}", "Z"),
              "a &lt;b&gt; <span style=\"font-weight:600\">Media</span> &amp; Z");
    EXPECT_TRUE(guide_text_html("{key:space}", "Z").contains("font-weight:500"));
}

}  // namespace
}  // namespace shell::learn
