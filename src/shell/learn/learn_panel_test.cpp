#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "shell/learn/learn_panel.h"

namespace shell::learn {
namespace {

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

LearnTexts english() {
    return {"Search the guides", "Start here", "{done} of {all} read", "No guide matches that word.",
            "Try another word, or clear the search to see every guide.", "All guides", "Guide {n} of {all}",
            "Previous", "Next", "Show me"};
}

class Panel : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / "learn-panel-test";
        std::filesystem::remove_all(dir);
        LearnSource source;
        source.guides = [] {
            return std::vector<Guide>{guide("start", "Start a video"), guide("music", "Add music", "Sound"),
                                      guide("play", "Play"), guide("cut", "Cut and trim clips"),
                                      guide("export", "Export your video")};
        };
        source.texts = english;
        source.product_name = "Zorvik";
        source.show_me = [this](const Guide& g) { shown.push_back(g.key); };
        panel = std::make_unique<LearnPanel>(std::move(source), LearnedGuides([d = dir] { return std::optional(d); }));
        panel->resize(420, 700);
        panel->show();
    }
    void TearDown() override {
        panel.reset();
        std::filesystem::remove_all(dir);
    }
    QString text_of(const char* name) {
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
    std::vector<std::string> shown;
};

TEST_F(Panel, ProgressCountsOnlyGuidesWithoutAGroup) {
    EXPECT_EQ(text_of("learn-progress"), "0 of 4 read");
    panel->open_guide("start");
    EXPECT_EQ(text_of("learn-position"), "Guide 1 of 5");
    QTest::mouseClick(find<QWidget>("learn-back"), Qt::LeftButton);
    EXPECT_EQ(text_of("learn-progress"), "1 of 4 read");
    panel->open_guide("music");
    EXPECT_EQ(text_of("learn-position"), "Guide 5 of 5");
    EXPECT_EQ(find<QWidget>("learn-next"), nullptr);
    panel->close_guide();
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
    panel->search()->setText("   ");
    EXPECT_EQ(text_of("learn-progress"), "0 of 4 read");
    panel->search()->setText("cu");
    EXPECT_EQ(find<QLabel>("learn-progress"), nullptr);  // hits, not sections
    QTest::mouseClick(find<QWidget>("guide-cut"), Qt::LeftButton);
    EXPECT_FALSE(panel->search()->isVisible());
    panel->close_guide();
    EXPECT_EQ(panel->search()->text(), "cu");
    EXPECT_NE(find<QWidget>("guide-cut"), nullptr);

    // A key no guide has shows the list.
    panel->open_guide("gone");
    EXPECT_EQ(find<QWidget>("learn-article"), nullptr);
    EXPECT_NE(find<QWidget>("guide-cut"), nullptr);
}

TEST(GuideTextHtml, EscapesTextAndMarksLabelsAndKeys) {
    EXPECT_EQ(guide_text_html("a <b> [Media] & {app}", "Z"),
              "a &lt;b&gt; <span style=\"font-weight:600\">Media</span> &amp; Z");
    EXPECT_TRUE(guide_text_html("{key:space}", "Z").contains("font-weight:500"));
}

}  // namespace
}  // namespace shell::learn
