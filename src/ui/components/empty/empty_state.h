/*
 * Describes an empty view as a plain record and declares the widget that shows it, whose set
 * replaces the whole content at once.
 */
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "ui/kit/icons.h"

class QLabel;

namespace ui::components::empty {

struct EmptyAction {
    std::string label;
    std::function<void()> on_click;
};

// The tests fill this by position, so the order of the fields matters to callers.
struct EmptyStateRecord {
    std::string id;
    std::string title;
    std::string body;
    std::optional<EmptyAction> action{};
    kit::Icon icon = kit::Icon::Folder;
};

// A centred column: icon tile, title, explanation (wrapping within 320 px) and the action.
class EmptyState : public QWidget {
public:
    explicit EmptyState(QWidget* parent = nullptr);
    void set(EmptyStateRecord record);
    const EmptyStateRecord& record() const { return record_; }
    QLabel* title_label() const { return title_; }
    QLabel* body_label() const { return body_; }
    // Null when the record has no action; a later set replaces the widget, so fetch it again.
    QWidget* action_button() const { return action_; }

private:
    EmptyStateRecord record_;
    QWidget* tile_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
    QWidget* action_ = nullptr;
};

}  // namespace ui::components::empty
