#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui::components::toast {

struct ToastAction {
    std::string label;
    // Shared so a toast copied into every window's overlay calls one handler; gets the window.
    std::shared_ptr<const std::function<void(QWidget* window)>> handler;
};

struct Toast {
    std::string message;  // already in the interface language; may wrap
    std::optional<ToastAction> action;
    bool sticky = false;  // no expiry, and the alert look
};

// The one toast of the application. Only the toast numbered next_id may show; ids never repeat.
class ToastState : public QObject {
    Q_OBJECT
public:
    static ToastState& instance();

    std::uint64_t next_id() const { return next_id_; }
    const std::optional<Toast>& current() const { return current_; }

    void show(Toast toast);
    void clear();

    // How long a timed toast stays; tests shorten it.
    void set_expiry(std::chrono::milliseconds delay) { expiry_ = delay; }

signals:
    // A toast came or went: every window's overlay rebuilds.
    void changed();

private:
    ToastState() = default;
    std::uint64_t next_id_ = 0;
    std::optional<Toast> current_;
    std::chrono::milliseconds expiry_{8000};
};

void show_toast(Toast toast);
void clear_toast();

// A button of the card: "toast-action" with a label or "toast-close" with the cross.
class ToastButton : public QWidget {
public:
    ToastButton(QString id, QString label, std::function<void()> on_click, QWidget* parent);
    QSize sizeHint() const override;
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString label_;
    std::function<void()> on_click_;
};

// The card of one toast.
class ToastCard : public QWidget {
public:
    ToastCard(const Toast& toast, std::uint64_t id, QWidget* window, QWidget* parent);
    std::uint64_t id() const { return id_; }
    bool sticky() const { return sticky_; }
    // The entrance key: a new toast plays it once, repaints of the same one do not restart it.
    QString animation_key() const { return QStringLiteral("toast-%1").arg(id_); }
    // Entrance progress at the last paint: opacity, and the rise unless motion is reduced.
    float progress() const { return progress_; }
    // The card's visible size within `room` px of width: as wide as its one-line content, up to the
    // room, the message wrapping inside.
    QSize size_within(int room) const;
    // Where the message is drawn and how many lines it takes, at the card's width.
    QRectF message_box() const;
    int message_lines() const;
    int left_padding() const { return sticky_ ? 12 : 14; }
    // The widget is the card plus the room it rises from.
    static constexpr int kRise = 12;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override { place_children(0); }

private:
    void place_children(float offset);
    int fixed_width() const;
    std::uint64_t id_;
    bool sticky_;
    QString message_;
    ToastButton* action_ = nullptr;
    ToastButton* close_ = nullptr;
    float progress_ = 0;
    float offset_ = -1;
};

// The toast layer of one window: positions the card at the bottom centre and draws its shadow
// below it, following the window's size and the application's toast.
class ToastOverlay : public QWidget {
public:
    explicit ToastOverlay(QWidget* window);
    ToastCard* card() const { return card_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    void place();
    QPointer<QWidget> window_;
    QPointer<ToastCard> card_;
};

// Sets up the window's toast layer once; later calls answer the same one.
ToastOverlay* attach_toast(QWidget* window);
// The window's card while a toast shows, else null.
ToastCard* render_toast(QWidget* window);

}  // namespace ui::components::toast
