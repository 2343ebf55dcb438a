#pragma once

#include <QDialog>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui::components::button {
class Button;
}

namespace ui::components::prompt {

// The mark beside the message: none, the information sign or the warning sign.
enum class PromptLevel : std::uint8_t { Plain = 0, Information = 1, Warning = 2 };

struct PromptRecord {
    std::string id;        // the prompt's object name, for whoever looks for it
    std::string title{};   // the window's title for window lists and assistive tools; none: the program's name
    std::string message;   // the question, in the heading style
    std::string detail{};  // the muted line under it, when any
    std::vector<std::string> answers;  // numbered from 0 in this order
    std::size_t default_answer = 0;    // Enter; the primary button, which has the focus at first
    std::size_t cancel_answer = 0;     // Escape, and closing the prompt any other way
    PromptLevel level = PromptLevel::Plain;
};

// A question over a window, window-modal: a rounded panel in the theme's colours with the message,
// the detail and one kit button an answer. The default answer is the primary button and sits at
// the right end, the others are plain buttons before it in their order. A click, Enter or Space
// on a focused button, Enter elsewhere (the default answer) and Escape (the cancel answer) answer
// it; `done` then runs once with the answer's number and the prompt closes and deletes itself.
class Prompt : public QDialog {
public:
    Prompt(QWidget* window, PromptRecord record, std::function<void(std::size_t)> done);

    const PromptRecord& record() const { return record_; }
    // The buttons by answer number.
    const std::vector<button::Button*>& buttons() const { return buttons_; }
    // Answers as a click on that answer's button does.
    void answer(std::size_t index);
    // Escape and a close: the cancel answer.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    PromptRecord record_;
    std::vector<button::Button*> buttons_;
    std::optional<std::size_t> chosen_;
};

// Opens the prompt over `window` (shown at once, window-modal) and returns it. A default or cancel
// answer out of range is taken as the first.
Prompt* open_prompt(QWidget* window, PromptRecord record, std::function<void(std::size_t)> done);

}  // namespace ui::components::prompt
