#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace ui::components::section {

struct SectionRecord {
    std::string id;
    std::string title;
    std::optional<std::string> hint{};
    std::function<void(bool open)> on_toggle{};  // empty: the section keeps its own state
    std::function<void()> on_reset{};            // empty: no "Reset" button
    std::optional<bool> open{};                  // set: the caller decides
    // The body's controls; the section owns them once set. Advanced ones show only in advanced mode.
    std::vector<QWidget*> children{};
    std::vector<QWidget*> advanced_children{};
};

class SectionHeader;

// A full-width group with a header row and a body shown while open. Unshown children stay hidden
// and out of the layout.
class Section : public QWidget {
public:
    explicit Section(QWidget* parent = nullptr);
    void set(SectionRecord record);
    const SectionRecord& record() const { return record_; }

    bool is_open() const { return record_.open.value_or(own_open_); }
    QWidget* header() const;
    QWidget* body() const { return body_; }
    QWidget* reset_button() const;
    // What the header is showing: the chevron's icon name.
    std::string chevron() const;

    void toggle();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void lay_out();
    SectionRecord record_;
    bool own_open_ = true;
    SectionHeader* header_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* body_layout_ = nullptr;
};

}  // namespace ui::components::section
