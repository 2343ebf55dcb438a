/*
 * Drives real prompts over a shown window and checks what they report, how they are laid out and
 * which colours they paint. Fixture opens a prompt, collects the numbers its callback delivers and
 * waits for the prompt to delete itself. The tests act through clicks, keys or direct calls and
 * then compare the collected list, so a missing or repeated callback shows up as a wrong length.
 */
#include "ui/components/prompt/prompt.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/components/button/button.h"
#include "ui/kit/theme.h"
#include "ui/palette/palette.h"

namespace ui::components::prompt {
namespace {

using button::Button;
using button::ButtonKind;

// The save question as the editor asks it: Save is the default, Cancel the cancel answer.
PromptRecord save_question() {
    // The markup in the message is deliberate: a label that interpreted it would drop the tags
    // from what is shown.
    return {.id = "save-changes",
            .message = "Save the changes to “<b>Trip</b>”?",
            .answers = {"Save", "Don’t Save", "Cancel"},
            .default_answer = 0,
            .cancel_answer = 2};
}

// The callback writes into `answers` through `this`, so the fixture has to outlive an open prompt.
// The QPointer turns null when the prompt is deleted, which is what gone() watches.
struct Fixture {
    QWidget window;
    std::vector<std::size_t> answers;
    QPointer<Prompt> prompt;

    Fixture() {
        window.resize(800, 600);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // Runs even when an ASSERT leaves the test early, so a dark theme does not carry over into the
    // next test.
    ~Fixture() { ui::kit::show_dark_theme(false); }
    Prompt* open(PromptRecord record = save_question()) {
        prompt = open_prompt(&window, std::move(record), [this](std::size_t i) { answers.push_back(i); });
        // Several cases send keys to the application's focus widget, which needs the prompt to be
        // the active window.
        prompt->activateWindow();
        (void)QTest::qWaitForWindowExposed(prompt);
        return prompt;
    }
    // The prompt deletes itself once answered.
    bool gone() {
        // The deletion happens in the event loop, so this polls for up to 50 waits of 5 ms, about
        // 250 ms, and stops early once the pointer is null.
        for (int i = 0; i < 50 && prompt; ++i)
            QTest::qWait(5);
        return prompt.isNull();
    }
};

// Each case names an action and the one number it must deliver. Some keys go to the focused button
// and others to the prompt itself, since the two take different routes to answer(). In the last
// case answer(1) comes first, so the following answer(0) must be ignored.
TEST(Prompt, EveryWayOfAnsweringGivesItsAnswerOnceAndCloses) {
    const struct {
        const char* how;
        std::function<void(Prompt&)> act;
        std::size_t answer;
    } cases[] = {
        {"click Save", [](Prompt& p) { QTest::mouseClick(p.buttons()[0], Qt::LeftButton); }, 0},
        {"click Don’t Save", [](Prompt& p) { QTest::mouseClick(p.buttons()[1], Qt::LeftButton); }, 1},
        {"click Cancel", [](Prompt& p) { QTest::mouseClick(p.buttons()[2], Qt::LeftButton); }, 2},
        {"Enter on the focus", [](Prompt&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, 0},
        {"Enter on the prompt", [](Prompt& p) { QTest::keyClick(&p, Qt::Key_Return); }, 0},
        {"keypad Enter", [](Prompt& p) { QTest::keyClick(&p, Qt::Key_Enter, Qt::KeypadModifier); }, 0},
        {"Escape", [](Prompt&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, 2},
        {"closed", [](Prompt& p) { p.close(); }, 2},
        // Tab from the default at the right end wraps to the first button, Don’t Save.
        {"Tab then Space",
         [](Prompt&) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             // The focus widget is asked for again because Tab has just moved the focus.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
         },
         1},
        {"two answers", [](Prompt& p) { p.answer(1), p.answer(0); }, 1},
    };
    for (const auto& c : cases) {
        // Answering destroys the prompt, so each case starts with a fresh window and an empty
        // list.
        Fixture f;
        Prompt* p = f.open();
        // An ASSERT, because the key cases go on to use the focus widget and could not do so if it
        // were null.
        ASSERT_EQ(QApplication::focusWidget(), p->buttons()[0]) << c.how << ": the default has the focus";
        c.act(*p);
        // From here `p` points to a deleted prompt; the remaining check reads only the fixture's
        // list.
        EXPECT_TRUE(f.gone()) << c.how;
        EXPECT_EQ(f.answers, std::vector<std::size_t>{c.answer}) << c.how;
    }
}

TEST(Prompt, ShowsTheTextsAsGivenWithTheDefaultAsThePrimaryButtonAtTheEnd) {
    Fixture f;
    PromptRecord record = save_question();
    record.detail = "Closed before it was saved.";
    record.level = PromptLevel::Warning;
    Prompt* p = f.open(record);
    EXPECT_EQ(p->objectName(), "save-changes");
    EXPECT_TRUE(p->isModal());
    std::vector<QString> texts;
    for (const QLabel* label : p->findChildren<QLabel*>())
        texts.push_back(label->text());
    // The exact list also proves that the message comes before the detail and that no other label
    // is present.
    EXPECT_EQ(texts, (std::vector<QString>{"Save the changes to “<b>Trip</b>”?", "Closed before it was saved."}));
    for (const QLabel* label : p->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << "a name is never read as markup";
    ASSERT_EQ(p->buttons().size(), 3u);
    const std::vector<std::string> labels{"Save", "Don’t Save", "Cancel"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p->buttons()[i]->record().label, labels[i]);
        EXPECT_EQ(p->buttons()[i]->record().kind, i == 0 ? ButtonKind::Primary : ButtonKind::Secondary);
    }
    // The buttons are direct children of the prompt, so their positions share its coordinates and
    // can be compared with each other and with its rect().
    const int save = p->buttons()[0]->geometry().left(), dont = p->buttons()[1]->geometry().left(),
              cancel = p->buttons()[2]->geometry().left();
    EXPECT_LT(dont, cancel);
    EXPECT_LT(cancel, save);
    EXPECT_TRUE(p->rect().contains(p->buttons()[0]->geometry())) << "every button fits the panel";

    // A replace question whose default is its cancel answer: one primary button, Cancel.
    f.prompt->answer(2);
    ASSERT_TRUE(f.gone());
    // The same fixture opens a second prompt, so its answer is added to the list after the first
    // one's 2.
    Prompt* replace = f.open({.id = "replace", .message = "Replace it?", .answers = {"Replace", "Cancel"},
                              .default_answer = 1, .cancel_answer = 1});
    EXPECT_EQ(replace->buttons()[0]->record().kind, ButtonKind::Secondary);
    EXPECT_EQ(replace->buttons()[1]->record().kind, ButtonKind::Primary);
    // Sent to the prompt rather than a button, Enter takes the default answer. That is also the
    // cancel answer here, and the callback still gets its number, 1.
    QTest::keyClick(replace, Qt::Key_Return);
    EXPECT_TRUE(f.gone());
    EXPECT_EQ(f.answers, (std::vector<std::size_t>{2, 1}));
}

QColor pixel(const QImage& picture, QPoint at) { return picture.pixelColor(at); }
// Allows each channel to differ by 2, so slight rounding in the painted picture does not fail a
// check.
bool close_to(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

// The prompt's panel and text in the theme showing, following a switch while it is open.
TEST(Prompt, TakesTheThemesColoursAndFollowsASwitch) {
    Fixture f;
    PromptRecord record = save_question();
    record.detail = "It is kept until you decide.";
    Prompt* p = f.open(record);
    const std::filesystem::path folder = std::filesystem::path(ZVP_TEST_OUTPUT);
    std::filesystem::create_directories(folder);
    // Light, dark, then light again: the last pass shows that switching back works on the same
    // open prompt. It also writes the light picture a second time over the first.
    for (bool dark : {false, true, false}) {
        ui::kit::show_dark_theme(dark);
        // Gives the event loop a moment to deliver what the switch has posted before the picture
        // is taken.
        QTest::qWait(5);
        const auto& colors = palette::theme_variant_style(dark);
        const QImage picture = p->grab().toImage();
        picture.save(QString::fromStdString((folder / (dark ? "prompt-dark.png" : "prompt-light.png")).string()));
        const QColor surface = ui::kit::qcolor(colors[palette::Role::surface]);
        // Inside the panel, left of the text and above the buttons.
        const QPoint inside(p->width() / 2, p->height() - 20);
        EXPECT_TRUE(close_to(pixel(picture, QPoint(20, p->height() / 2)), surface)) << dark;
        EXPECT_TRUE(close_to(pixel(picture, inside), surface)) << dark;
        // The corner outside the rounded panel is not painted with it.
        EXPECT_NE(pixel(picture, QPoint(12, 12)), surface) << dark;
        // The message label is found before the detail, and `roles` below relies on that order.
        const QList<QLabel*> labels = p->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        const palette::Role roles[] = {palette::Role::text, palette::Role::muted_text};
        for (int i = 0; i < 2; ++i) {
            const QColor ink = labels[i]->palette().color(QPalette::WindowText);
            EXPECT_EQ(ink, ui::kit::qcolor(colors[roles[i]])) << dark;
            EXPECT_GE(palette::contrast_ratio(colors[roles[i]], colors[palette::Role::surface]), 4.5f) << dark;
        }
        // The text is drawn: the message's row holds pixels of its ink.
        const QRect message = labels[0]->geometry();
        // Where the letters fall depends on the font, so the scan walks along the middle line of
        // the label until one pixel has the ink's colour.
        bool inked = false;
        for (int x = message.left(); x < message.right() && !inked; ++x)
            inked = close_to(pixel(picture, QPoint(x, message.center().y())), labels[0]->palette().color(QPalette::WindowText));
        EXPECT_TRUE(inked) << dark;
        EXPECT_EQ(p->buttons()[0]->fill(), ui::kit::qcolor(colors[palette::Role::accent])) << dark;
    }
    // Closes the prompt through the cancel answer and confirms that it is deleted after the
    // switches too.
    f.prompt->reject();
    EXPECT_TRUE(f.gone());
}

}  // namespace
}  // namespace ui::components::prompt
