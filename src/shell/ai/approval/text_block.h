#pragma once

#include <QString>
#include <QWidget>

#include <string>

#include "ui/kit/type_scale.h"

namespace shell::ai::approval {

// Plain text that wraps to its width on lines of the style's fixed height, painted in a theme
// colour looked up at each paint so that a theme change needs no rebuild. The text is never read
// as markup.
class TextBlock : public QWidget {
  public:
    TextBlock(const QString& text, ui::kit::TypeScale style, std::string color_key,
              QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    const ui::kit::TypeScale& style() const { return style_; }
    const std::string& color_key() const { return color_key_; }
    // The number of lines the text takes at a width.
    int line_count(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString text_;
    ui::kit::TypeScale style_;
    std::string color_key_;
};

}  // namespace shell::ai::approval
