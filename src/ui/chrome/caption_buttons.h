#pragma once

#include <QWidget>

namespace ui::chrome {

enum class Caption { Minimize, Maximize, Close };

// One of the window's three buttons: 46 px wide, its glyph at 10 px.
class CaptionButton : public QWidget {
public:
    CaptionButton(Caption kind, QWidget* parent);
    Caption kind() const { return kind_; }
    // What it shows now, for the window's state, activity, hover and press.
    QColor glyph_color() const;
    QColor background() const;
    // "minimize", "maximize", "restore" or "close".
    const char* glyph() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    Caption kind_;
    bool pressed_ = false;
};

// Minimise, maximise or restore, and close, at the right end of the title bar: 138 px.
class CaptionButtons : public QWidget {
public:
    explicit CaptionButtons(QWidget* parent = nullptr);
    CaptionButton* button(Caption kind) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent*) override;
};

}  // namespace ui::chrome
