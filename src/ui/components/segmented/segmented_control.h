#pragma once

#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/components/tooltip/tip.h"
#include "ui/kit/icons.h"

namespace ui::components::segmented {

struct Segment {
    std::optional<std::string> label;
    std::optional<tooltip::TipContent> tooltip{};
    std::optional<kit::Icon> icon{};
};

struct SegmentedRecord {
    std::vector<Segment> segments{};
    std::string id;
    std::size_t selected = 0;  // outside the list: none
    std::function<void(std::size_t)> on_change{};
    bool compact = false;
    bool full_width = false;
    bool wrap = false;
};

// The least width of one segment and of the whole control, counting every label as 24 px.
float segment_estimate(const Segment& segment, bool compact);
float segmented_min_width(const std::vector<Segment>& segments, bool compact, bool wrap);

class SegmentView;

// Mutually exclusive choices on one track. A press chooses and focuses the control; arrows,
// Home and End move the choice only with no modifier held.
class SegmentedControl : public QWidget {
public:
    explicit SegmentedControl(QWidget* parent = nullptr);
    void set(SegmentedRecord record);
    const SegmentedRecord& record() const { return record_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return record_.wrap; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override { lay_out(); }

private:
    friend class SegmentView;
    std::vector<QRect> place(int width) const;
    void lay_out();
    SegmentedRecord record_;
    std::vector<SegmentView*> views_;
};

}  // namespace ui::components::segmented
