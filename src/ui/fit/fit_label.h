#pragma once

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/type_scale.h"

namespace ui::fit {

// What the owner shows in a fitted label; the colour and style are the owner's box styling.
struct FitLabelRecord {
    std::string text;
    std::optional<float> hide_below{};  // px: an overflowing text narrower than this is not drawn
    kit::TypeScale style = kit::TypeScale::body();
    std::optional<QColor> color{};      // none: the palette's text colour
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A one-line label that cuts its text with "…" when it does not fit and then offers the whole
// text as a tooltip; below hide_below it keeps its place but draws nothing.
class FitLabel : public QWidget {
public:
    FitLabel(std::uint32_t setting, std::string_view id, QWidget* parent = nullptr);
    void set(FitLabelRecord record);
    const FitLabelRecord& record() const { return record_; }

    bool overflowing() const { return overflowing_; }
    bool text_hidden() const { return hidden_; }
    QString shown_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {20, record_.style.line_height}; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void measure();
    FitLabelRecord record_;
    bool overflowing_ = false;
    bool hidden_ = false;
};

}  // namespace ui::fit
