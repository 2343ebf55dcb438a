#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QScrollArea;

namespace ui::components::checklist {

struct ChecklistItem {
    std::string label;
    bool done = false;
};

struct ChecklistRecord {
    std::vector<ChecklistItem> items{};
    std::string id;
    std::string title;
    std::optional<std::string> hint{};  // under the current step only
    std::function<void()> on_close{};   // empty: neither the close nor the done button
};

// The first step not done; none when all are (an empty list counts as all done).
std::optional<std::size_t> current_step(const std::vector<ChecklistItem>& items);

// A 288 px card listing a task's steps; where it is given less height than they take, the steps
// scroll under the title, the current one in view.
class Checklist : public QWidget {
public:
    explicit Checklist(QWidget* parent = nullptr);
    void set(ChecklistRecord record);
    // The card's height for everything at its width, and the most it may take (none at first).
    int natural_height() const;
    void fit(int max_height);
    QSize sizeHint() const override;
    QScrollArea* steps() const { return steps_; }
    const ChecklistRecord& record() const { return record_; }
    QWidget* close_button() const { return close_; }
    QWidget* done_button() const { return done_; }
    // The rows, one per step: each has its marker ("marker") and label ("label"), and the current
    // step its hint ("hint").
    const std::vector<QWidget*>& rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void show_current();
    ChecklistRecord record_;
    QWidget* close_ = nullptr;
    QWidget* done_ = nullptr;
    std::vector<QWidget*> rows_;
    QWidget* header_ = nullptr;
    QScrollArea* steps_ = nullptr;
    QWidget* footer_ = nullptr;
    int max_height_ = QWIDGETSIZE_MAX;
};

}  // namespace ui::components::checklist
