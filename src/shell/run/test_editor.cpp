#include "shell/run/test_editor.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <fstream>

namespace shell::run::test_editor {
namespace {

std::optional<std::filesystem::path> g_dir;
size_t g_answered = 0;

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
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QFileDialog* dialog : top->findChildren<QFileDialog*>()) {
                if (!dialog->isVisible())
                    continue;
                auto lines = lines_of(*g_dir / "save-as.txt");
                if (lines.empty()) {
                    dialog->reject();
                } else {
                    const std::filesystem::path chosen = lines.front();
                    dialog->setDirectory(QString::fromStdString(chosen.parent_path().string()));
                    // The name field, as a user types into it.
                    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                        name->setText(QString::fromStdString(chosen.filename().string()));
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                }
            }
    });
    timer->start(100);
}

// On request (DIR/count-request), the widgets alive now into DIR/counts: "menus N" and
// "widgets N", so that a test can see whether anything grows.
void answer_count_requests() {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        std::error_code ec;
        if (!std::filesystem::exists(*g_dir / "count-request", ec))
            return;
        const QWidgetList all = QApplication::allWidgets();
        const auto menus = std::count_if(all.begin(), all.end(), [](QWidget* w) { return qobject_cast<QMenu*>(w); });
        {
            std::ofstream out(*g_dir / "counts.tmp");
            out << "menus " << menus << "\nwidgets " << all.size() << "\n";
        }
        std::filesystem::rename(*g_dir / "counts.tmp", *g_dir / "counts", ec);
        std::filesystem::remove(*g_dir / "count-request", ec);
    });
    timer->start(50);
}

void give(const ai::approval::PendingApproval& question, const std::string& word) {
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
    answer_save_dialogs();
    answer_count_requests();
    std::ofstream(*g_dir / "ready") << (on ? "on" : "failed");
}

void answer(ai::approval::PendingApproval question) {
    if (!g_dir)
        return;
    const auto answers = lines_of(*g_dir / "answers.txt");
    const std::string word = g_answered < answers.size() ? answers[g_answered] : "deny";
    ++g_answered;
    {
        std::ofstream(*g_dir / "asked.tmp") << g_answered;
        std::error_code ec;
        std::filesystem::rename(*g_dir / "asked.tmp", *g_dir / "asked", ec);
    }
    if (word == "wait")
        return;
    if (word == "file") {
        // The test gives the answer when it is ready, in DIR/answer.
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [poll, question] {
            const auto given = lines_of(*g_dir / "answer");
            if (given.empty() && question.dialog)
                return;
            std::error_code ec;
            std::filesystem::remove(*g_dir / "answer", ec);
            poll->deleteLater();
            if (!given.empty())
                give(question, given.front());
        });
        poll->start(50);
        return;
    }
    QTimer::singleShot(200, qApp, [question, word] { give(question, word); });
}

}  // namespace shell::run::test_editor
