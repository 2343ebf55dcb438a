/*
 * Puts real questions into a shown window and checks both what they display and what the asker's
 * receiver hears. Most tests build a Question, which opens the dialog through ask_approval, then
 * read its text blocks or click its buttons and compare the recorded decisions as a complete list.
 * Since that list must match exactly, a second answer sent while closing would fail as surely as a
 * missing one. The closing tests also tell a dialog that is really destroyed from one that stays
 * open because its answer was not taken.
 */
#include "shell/ai/approval/approval_view.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "l10n/language.h"
#include "shell/ai/approval/text_block.h"
#include "ui/components/button/button.h"

namespace shell::ai::approval {
namespace {

using tavel_app::ai::ChangePreview;
using ui::components::button::Button;
using D = ApprovalDecision;

// The replacement character, which stands in the displayed text where a disguising character was.
const QString kFffd = QString::fromUtf8("\uFFFD");

// Counts from 1, so a stem of "clip " with n = 2 gives "clip 1" and "clip 2"; n = 0 gives an empty
// list.
std::vector<std::string> numbered(std::string_view stem, int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(std::string(stem) + std::to_string(i));
    return out;
}

// The widgets of one kind below a widget, in tree order. The kit's widgets carry no meta-object
// of their own, so findChildren<T*> alone would hand back every widget.
template <typename T>
std::vector<T*> all(const QWidget* under) {
    std::vector<T*> out;
    for (QWidget* w : under->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w))
            out.push_back(t);
    return out;
}

// Reads just the text blocks, so button labels do not appear in the result. The widget passed in
// must not be null.
std::vector<QString> texts(const QWidget* under) {
    std::vector<QString> out;
    for (const TextBlock* t : all<TextBlock>(under))
        out.push_back(t->text());
    return out;
}

// A shown main window and one question in it, with what its receiver heard.
struct Question {
    // Members are destroyed from the last to the first: the receiver goes before the list it
    // writes to, and the window, which owns the dialog, goes last.
    QWidget window;
    std::vector<D> heard;
    std::optional<DecisionReceiver> receiver;
    std::optional<PendingApproval> pending;
    QPointer<ApprovalDialog> dialog;

    explicit Question(const ChangePreview& change, ToolKind kind = ToolKind::Edit,
                      std::string client = "Claude") {
        window.resize(900, 700);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        // The callback holds this, so a Question must stay where it was built. The receiver has to
        // exist before the question is asked, because its sending end is handed over there.
        receiver.emplace([this](D d) { heard.push_back(d); });
        auto asked = ask_approval(&window, change, client, kind, receiver->sender());
        EXPECT_TRUE(asked.has_value());
        // A failed EXPECT carries on, and an ASSERT cannot be used in a constructor, so this
        // return prevents reading a result that is not there.
        if (!asked)
            return;
        pending = std::move(*asked);
        dialog = pending->dialog;
        (void)QTest::qWaitForWindowExposed(dialog);
    }
    ApprovalView* view() const { return dialog->view(); }
    // Looks the widget up by object name as a plain QWidget and then casts, for the reason given
    // at all above. A name that is absent yields null.
    Button* button(const char* id) const { return dynamic_cast<Button*>(dialog->findChild<QWidget*>(id)); }
    QWidget* preview() const { return dialog->findChild<QWidget*>("ai-approval-preview"); }
    // Lets deferred deletions run; true when the dialog is gone.
    bool closed() {
        // A closed dialog is deleted through a deferred event, which does not run by itself while
        // a test function is executing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }
};

// Leaves undoable at its default, under which the undo note is shown; tests that care set it
// themselves.
ChangePreview change(std::string headline) {
    ChangePreview c;
    c.headline = std::move(headline);
    c.document = "Holiday cut";
    return c;
}

TEST(ApprovalView, PreviewShowsTwelveLinesAndCountsTheRest) {
    // Twelve and thirteen are the two sides of the limit: the first shows everything and no count,
    // the second shows twelve and "and 1 more".
    const struct {
        int lines;
        std::optional<std::string> more;
    } cases[] = {
        {0, std::nullopt}, {1, std::nullopt}, {12, std::nullopt}, {13, "and 1 more"}, {100, "and 88 more"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        ChangePreview p = change("Add captions");
        p.lines = numbered("caption ", c.lines);
        Question q(p);
        QWidget* box = q.preview();
        if (c.lines == 0) {
            // No lines means no box at all, not an empty frame.
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        std::vector<QString> want;
        for (int i = 1; i <= std::min(c.lines, 12); ++i)
            want.push_back(QString("caption %1").arg(i));
        if (c.more)
            want.push_back(QString::fromStdString(*c.more));
        EXPECT_EQ(texts(box), want);
        const auto blocks = all<TextBlock>(box);
        // The last block tells the two cases apart: a muted colour for the count, the foreground
        // colour for an ordinary line.
        EXPECT_EQ(blocks.back()->color_key(), c.more ? "muted.foreground" : "foreground");
        EXPECT_LE(box->height(), 180);
    }
}

TEST(ApprovalView, ALongPreviewScrollsInsideItsBox) {
    ChangePreview p = change("Add captions");
    p.lines = numbered("caption ", 12);
    Question q(p);
    QWidget* box = q.preview();
    ASSERT_NE(box, nullptr);
    // Of the 180 px, 2 go to the border, 18 to the margins and 44 to the eleven gaps, leaving 116
    // for twelve lines. Anything taller than about 9.7 px a line therefore fills the box and has
    // to scroll.
    EXPECT_EQ(box->height(), 180);
    EXPECT_GT(box->findChild<QScrollArea*>()->verticalScrollBar()->maximum(), 0);
}

TEST(ApprovalView, DetailsKeepTheFirstEightAndAnEmptyListShowsNone) {
    ChangePreview nine = change("Delete clips");
    nine.items = numbered("clip ", 9);
    Question q(nine);
    const QWidget* list = q.dialog->findChild<QWidget*>("ai-approval-details");
    ASSERT_NE(list, nullptr);
    std::vector<QString> want;
    for (int i = 1; i <= 8; ++i)
        want.push_back(QString("clip %1").arg(i));
    // Matching the whole list also shows that no "more" row follows the eighth detail.
    EXPECT_EQ(texts(list), want);

    Question none(change("Delete clips"));
    EXPECT_EQ(none.dialog->findChild<QWidget*>("ai-approval-details"), nullptr);
}

TEST(ApprovalView, HeadingTitleAndDocumentLine) {
    const std::string t200(200, 't');
    // 150 letters of two bytes each make 300 bytes. They must come through uncut, which shows that
    // the limit of 200 counts characters, not bytes.
    std::string two_byte;
    for (int i = 0; i < 150; ++i)
        two_byte += "é";
    // One character over the limit is replaced by an ellipsis, exactly 200 stay untouched, and an
    // empty document name removes its line.
    const struct {
        std::string title;
        std::string document;
        QString shown_title;
        bool undoable;
    } cases[] = {
        {t200 + "x", "Holiday cut", QString::fromStdString(t200 + "\u2026"), true},
        {t200, "", QString::fromStdString(t200), false},
        {two_byte, "Holiday cut", QString::fromStdString(two_byte), true},
    };
    for (const auto& c : cases) {
        ChangePreview p = change(c.title);
        p.document = c.document;
        p.undoable = c.undoable;
        // Cut to 200 characters plus the ellipsis, hence the 201 expected below.
        p.items = {std::string(300, 'd')};
        Question q(p);
        std::vector<QString> want{"Claude wants to do this", c.shown_title};
        if (!c.document.empty())
            want.push_back("Document: Holiday cut");
        EXPECT_EQ(texts(q.dialog->findChild<QWidget*>("ai-approval-heading")), want);
        EXPECT_EQ(q.dialog->findChild<QWidget*>("ai-approval-undo") != nullptr, c.undoable);
        // A cut detail, and no text wider than the dialog.
        EXPECT_EQ(texts(q.dialog->findChild<QWidget*>("ai-approval-details"))[0].size(), 201);
        EXPECT_EQ(q.dialog->width(), 480);
        for (const TextBlock* t : all<TextBlock>(q.dialog))
            EXPECT_LE(t->mapTo(q.dialog, QPoint(t->width(), 0)).x(), 480);
    }
}

TEST(ApprovalView, ButtonsFollowTheToolKind) {
    const struct {
        ToolKind kind;
        std::vector<QString> ids;
    } cases[] = {
        {ToolKind::Edit, {"ai-deny", "ai-allow-session", "ai-allow-once"}},
        {ToolKind::Export, {"ai-deny", "ai-allow-once"}},
        {ToolKind::ReadOnly, {"ai-deny", "ai-allow-once"}},
    };
    for (const auto& c : cases) {
        Question q(change("Export"), c.kind);
        auto buttons = all<Button>(q.dialog);
        // Sorted by position, since the order in the widget tree says nothing about where the
        // layout put each button. Their x values can be compared because they share one parent.
        std::sort(buttons.begin(), buttons.end(), [](Button* a, Button* b) { return a->x() < b->x(); });
        std::vector<QString> ids;
        for (const Button* b : buttons)
            ids.push_back(b->objectName());
        EXPECT_EQ(ids, c.ids);
        // Pushed to the right-hand end 8 px apart, and each in a look of its own.
        EXPECT_EQ(buttons.back()->geometry().right() + 1, q.view()->width());
        for (std::size_t i = 1; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->x() - buttons[i - 1]->geometry().right() - 1, 8);
            EXPECT_NE(buttons[i]->record().kind, buttons[i - 1]->record().kind);
        }
    }
    EXPECT_EQ(Question(change("Trim")).button("ai-allow-session")->record().label, "Allow for This Session");
    EXPECT_EQ(Question(change("Trim")).button("ai-deny")->record().label, "Don\u2019t Allow");
}

TEST(ApprovalView, ADeliveredClickAnswersAndCloses) {
    const struct {
        const char* id;
        D decision;
    } cases[] = {
        {"ai-allow-once", D::AllowOnce}, {"ai-allow-session", D::AllowForSession}, {"ai-deny", D::Deny}};
    for (const auto& c : cases) {
        // Each answer closes its dialog, so every case needs a new question.
        Question q(change("Split"));
        QTest::mouseClick(q.button(c.id), Qt::LeftButton);
        EXPECT_EQ(q.heard, std::vector<D>{c.decision}) << c.id;
        EXPECT_TRUE(q.closed()) << c.id;
    }
}

TEST(ApprovalView, ClosingByTheFrameAnswersDeny) {
    Question by_close(change("Split"));
    // Both ways out, close() and Escape, lead QDialog to reject, which sends the Deny.
    by_close.dialog->close();
    EXPECT_EQ(by_close.heard, std::vector<D>{D::Deny});
    EXPECT_TRUE(by_close.closed());

    Question by_escape(change("Split"));
    QTest::keyClick(by_escape.dialog, Qt::Key_Escape);
    EXPECT_EQ(by_escape.heard, std::vector<D>{D::Deny});
    EXPECT_TRUE(by_escape.closed());
}

TEST(ApprovalView, AnUndeliveredClickLeavesTheDialog) {
    // The channel already holds an answer that did not close the dialog.
    Question held(change("Split"));
    // Sent through the asker's end and not through the view, so nothing tells the dialog to close.
    // The click that follows finds the channel already decided.
    EXPECT_TRUE(held.pending->answer.send(D::AllowOnce));
    QTest::mouseClick(held.button("ai-deny"), Qt::LeftButton);
    EXPECT_EQ(held.heard, std::vector<D>{D::AllowOnce});
    EXPECT_FALSE(held.closed());
    EXPECT_TRUE(held.dialog->isVisible());

    // The asker no longer waits.
    Question gone(change("Split"));
    // With the receiver destroyed, a send has nobody to reach and reports failure, so the click
    // leaves the dialog open.
    gone.receiver.reset();
    QTest::mouseClick(gone.button("ai-allow-once"), Qt::LeftButton);
    EXPECT_FALSE(gone.closed());
    EXPECT_TRUE(gone.dialog->isVisible());
    // The frame still closes it.
    gone.dialog->close();
    EXPECT_TRUE(gone.closed());
}

TEST(ApprovalView, TheAskerResolvesOnceAndALaterClickChangesNothing) {
    Question q(change("Split"));
    EXPECT_TRUE(q.pending->resolve(D::TimedOut));
    EXPECT_TRUE(q.closed());
    // The second call fails at the send, so the list below still holds the single TimedOut.
    EXPECT_FALSE(q.pending->resolve(D::Deny));
    EXPECT_EQ(q.heard, std::vector<D>{D::TimedOut});

    // A decision taken first leaves the dialog as it is.
    Question clicked(change("Split"));
    EXPECT_TRUE(clicked.pending->answer.send(D::AllowOnce));
    EXPECT_FALSE(clicked.pending->resolve(D::Deny));
    EXPECT_FALSE(clicked.closed());
}

TEST(ApprovalView, AWindowThatGoesAwayTakesItsDialogAlong) {
    for (const bool resolve : {false, true}) {
        std::vector<D> heard;
        DecisionReceiver receiver([&](D d) { heard.push_back(d); });
        auto* window = new QWidget;
        window->show();
        auto asked = ask_approval(window, change("Split"), "Claude", ToolKind::Edit, receiver.sender());
        ASSERT_TRUE(asked.has_value());
        const QPointer<ApprovalDialog> dialog = asked->dialog;
        // The dialog is a child of the window and is destroyed with it, along with its copy of the
        // sender.
        delete window;
        EXPECT_TRUE(dialog.isNull());
        EXPECT_TRUE(heard.empty());  // the asker's own end still holds the channel
        if (resolve) {
            // Works without window or dialog: the decision is delivered and the closing step is
            // skipped.
            EXPECT_TRUE(asked->resolve(D::TimedOut));
            EXPECT_EQ(heard, std::vector<D>{D::TimedOut});
        } else {
            // Overwriting the result drops the last sending end while nothing is decided, and the
            // receiver then hears Deny.
            asked = std::unexpected(tavel_app::ai::ToolError{});
            EXPECT_EQ(heard, std::vector<D>{D::Deny});
        }
    }
}

TEST(ApprovalView, DisguisingCharactersAreShownNeutralised) {
    // Each disguising character becomes one replacement character, so the carriage return and line
    // feed in the preview line give two.
    ChangePreview p = change("Delete clip 3\u202E.tnatropmi ton\nAnd also everything");
    p.items = {"track\tV1\u2066"};
    p.lines = {"line\r\none"};
    p.document = "Cut\u202B1";
    Question q(p, ToolKind::Edit, "Claude\n(official)\u2069");
    std::vector<QString> shown = texts(q.dialog);
    const std::vector<QString> want{
        "Claude" + kFffd + "(official)" + kFffd + " wants to do this",
        QString::fromUtf8("Delete clip 3") + kFffd + ".tnatropmi ton" + kFffd + "And also everything",
        "Document: Cut" + kFffd + "1",
        "track" + kFffd + "V1" + kFffd,
        "line" + kFffd + kFffd + "one",
        "You can undo this afterwards with Undo.",
    };
    // Both lists are sorted because this test is about the texts, not about their order in the
    // widget tree.
    std::sort(shown.begin(), shown.end());
    std::vector<QString> sorted_want = want;
    std::sort(sorted_want.begin(), sorted_want.end());
    EXPECT_EQ(shown, sorted_want);
}

TEST(ApprovalView, TextsFollowTheCurrentLanguage) {
    l10n::set_language(l10n::Language::Deutsch);
    Question q(change("Teilen"));
    EXPECT_EQ(q.button("ai-deny")->record().label, "Nicht erlauben");
    l10n::set_language(l10n::Language::Francais);
    // The rebuild is called directly, so the test does not depend on a language change event
    // arriving.
    q.view()->render();
    EXPECT_EQ(q.button("ai-allow-once")->record().label, "Autoriser une fois");
    // The language is shared by the whole process, so it is set back for the tests that expect
    // English texts.
    l10n::set_language(l10n::Language::English);
    // A rebuilt view still answers.
    QTest::mouseClick(q.button("ai-allow-once"), Qt::LeftButton);
    EXPECT_EQ(q.heard, std::vector<D>{D::AllowOnce});
}

TEST(ApprovalView, NoWindowIsTheBusyRefusal) {
    DecisionReceiver receiver([](D) {});
    // Refused before a dialog is made, so the error is the whole outcome.
    auto asked = ask_approval(nullptr, change("Split"), "Claude", ToolKind::Edit, receiver.sender());
    ASSERT_FALSE(asked.has_value());
    EXPECT_EQ(asked.error().code, tavel_app::ai::ToolErrorCode::Busy);
    EXPECT_EQ(asked.error().message, "The app has no window open to ask the user in.");
}

}  // namespace
}  // namespace shell::ai::approval
