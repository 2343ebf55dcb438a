#pragma once

#include <QWidget>

#include <optional>
#include <string>

namespace ui::components::tooltip {

// What a rich tooltip says: a title, then optionally a smaller paragraph, a key binding ("ctrl-k")
// shown as a chip beside the title, and another name of the thing.
struct TipContent {
    std::string title;
    std::optional<std::string> description{};
    std::optional<std::string> shortcut{};
    std::optional<std::string> alias{};
    bool operator==(const TipContent&) const = default;
};

// The rich tooltip view.
class Tip : public QWidget {
public:
    // A new view holding a copy of the content, to hand to kit::set_tip's builder.
    static Tip* build(TipContent content);

    explicit Tip(TipContent content, QWidget* parent = nullptr);
    const TipContent& content() const { return content_; }
    // The box's width: the widest line plus 22 px, at most 300 px.
    float box_width() const { return box_width_; }
    QRectF box() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    TipContent content_;
    float box_width_ = 0;
    float box_height_ = 0;
    std::string alias_text_;
};

// The widget shows the content while hovered; a content-less call removes it.
void install_tip(QWidget* widget, std::optional<TipContent> content);

}  // namespace ui::components::tooltip
