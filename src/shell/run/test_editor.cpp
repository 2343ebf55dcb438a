/*
 * Lets a test steer the running editor through small text files in one directory. Nothing happens
 * until set_dir has been called: without a directory, ready and answer return at once and
 * paths_to_open is empty. ready starts a timer that fills in save dialogs and then writes its
 * marker file, while answer takes one word from the answers for each approval question and applies
 * it a little later.
 */
#include "shell/run/test_editor.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <fstream>

namespace shell::run::test_editor {
namespace {

std::optional<std::filesystem::path> g_dir;
// Index of the next answer and, once raised, the number of questions asked so far.
size_t g_answered = 0;

// Empty lines are skipped and so do not use up an answer. A file that cannot be opened gives an
// empty list.
std::vector<std::string> lines_of(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The editor's save dialog is the toolkit's own, so a test can fill it in.
void answer_save_dialogs() {
    // Polls every 100 ms for the life of the application, because nothing here is told when a file
    // dialog opens.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QFileDialog* dialog : top->findChildren<QFileDialog*>()) {
                if (!dialog->isVisible())
                    continue;
                // Read afresh for each dialog, so a test may change the path between two saves. An
                // empty or missing file cancels the dialog.
                auto lines = lines_of(*g_dir / "save-as.txt");
                if (lines.empty()) {
                    dialog->reject();
                } else {
                    const std::filesystem::path chosen = lines.front();
                    dialog->setDirectory(QString::fromStdString(chosen.parent_path().string()));
                    // The name field, as a user types into it.
                    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                        name->setText(QString::fromStdString(chosen.filename().string()));
                    // Queued, so the dialog is accepted from the event loop after this walk over
                    // the widgets has gone on.
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                }
            }
    });
    timer->start(100);
}

}  // namespace

void set_dir(std::filesystem::path dir) {
    g_dir = std::move(dir);
}

const std::optional<std::filesystem::path>& dir() {
    return g_dir;
}

std::vector<std::string> paths_to_open() {
    return g_dir ? lines_of(*g_dir / "paths.txt") : std::vector<std::string>{};
}

void ready(bool on) {
    if (!g_dir)
        return;
    // The timer is set up before the marker is written, so whoever sees the marker can already
    // count on save dialogs being answered.
    answer_save_dialogs();
    std::ofstream(*g_dir / "ready") << (on ? "on" : "failed");
}

void answer(ai::approval::PendingApproval question) {
    if (!g_dir)
        return;
    const auto answers = lines_of(*g_dir / "answers.txt");
    // With two answers in the file, the third question finds index 2 not below 2 and gets "deny",
    // and "asked" then reads 3.
    const std::string word = g_answered < answers.size() ? answers[g_answered] : "deny";
    ++g_answered;
    // Written before the answer is given, and for "wait" as well, so a test can tell that a
    // question has come up even if it stays open.
    std::ofstream(*g_dir / "asked") << g_answered;
    if (word == "wait")
        return;
    // The delay gives the event loop time to show the dialog. The dialog may be gone by then, so
    // it is checked when the timer fires. A word that matches none of the branches denies.
    QTimer::singleShot(200, qApp, [question, word]() mutable {
        if (!question.dialog)
            return;
        using D = ai::approval::ApprovalDecision;
        if (word == "close")
            question.dialog->reject();
        else if (word == "allow_once")
            question.dialog->view()->answer(D::AllowOnce);
        else if (word == "allow_session")
            question.dialog->view()->answer(D::AllowForSession);
        else
            question.dialog->view()->answer(D::Deny);
    });
}

}  // namespace shell::run::test_editor
