/*
 * Draws the slider and turns pointer, key and typed input into candidate values. Each of these
 * paths goes through Slider::commit, which pairs the candidate with the bounds, step and value of
 * the current record and may call the owner's on_change. Nothing here changes the value itself:
 * the owner answers with a new record through set, which refreshes the children and their
 * accessible state. The track, value box and reset button keep a pointer back to the slider and
 * read its record at each event or paint, so they hold no copy that could go stale.
 */
#include "ui/components/slider/slider.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "l10n/catalogue.h"
#include "ui/components/slider/number_entry.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/accessibility.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace ui::components::slider {
namespace {

using palette::Slot;

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }
QColor color(Slot s) { return kit::qcolor(colors()[s]); }

using kit::qt;

// Maps a key event to a slider key, or to nothing. Ctrl, Alt and Meta combinations are refused so
// they stay free for bindings, while Shift passes because it selects the larger step. Track asks
// this both when claiming a key and when acting on it, so the two answers agree.
std::optional<SliderKey> slider_key(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    switch (key->key()) {
    case Qt::Key_Left:
        return SliderKey::Left;
    case Qt::Key_Right:
        return SliderKey::Right;
    case Qt::Key_Up:
        return SliderKey::Up;
    case Qt::Key_Down:
        return SliderKey::Down;
    case Qt::Key_Home:
        return SliderKey::Home;
    case Qt::Key_End:
        return SliderKey::End;
    default:
        return std::nullopt;
    }
}

}  // namespace

// The rail with its thumb. Painting and pointer input use the same scale, 0 to the full widget
// width, so the thumb's centre lands under the pointer. At either end half of the thumb falls
// outside the widget and is clipped.
class Track : public QWidget {
public:
    explicit Track(Slider* slider) : QWidget(slider), slider_(slider) {
        setObjectName("track");
        setFixedHeight(18);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        kit::show_focus_ring(this);
    }

protected:
    bool event(QEvent* e) override {
        // The six keys are the slider's while it has the focus: no binding may take them.
        if (e->type() == QEvent::ShortcutOverride && slider_key(static_cast<QKeyEvent*>(e))) {
            // Accepting the override makes Qt send the key on as an ordinary KeyPress instead of
            // firing a shortcut; the change itself happens in keyPressEvent.
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        // Focus moves before the commit: an open text box loses it here and commits its entry
        // first, so the press works from the record that results.
        setFocus(Qt::MouseFocusReason);
        slider_->commit()(pointer_value(e));
        // Set after the commit, so an owner called back for the press itself still sees dragging()
        // as false.
        slider_->dragging_ = true;
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        setFocus(Qt::MouseFocusReason);
        // The button is still down at this point. Ending the drag keeps small moves before the
        // release from replacing the default with a pointer value.
        slider_->dragging_ = false;
        slider_->commit()(slider_->record_.default_value);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The press grabbed the pointer: moves arrive wherever it goes in the window.
        if (slider_->dragging_ && (e->buttons() & Qt::LeftButton))
            slider_->commit()(pointer_value(e));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            slider_->dragging_ = false;
    }
    void keyPressEvent(QKeyEvent* e) override {
        auto key = slider_key(e);
        if (!key) {
            // An ignored key travels on to the parent widget.
            e->ignore();
            return;
        }
        e->accept();
        const SliderRecord& r = slider_->record_;
        // With step 0 the arrow keys ask for the current value again, so nothing is reported while
        // it lies within the bounds; Home and End still work.
        slider_->commit()(key_candidate(*key, e->modifiers() & Qt::ShiftModifier, r.value, r.min, r.max, r.step));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const SliderRecord& r = slider_->record_;
        const qreal w = width();
        // The rail covers y 7 to 11 and the thumb y 1 to 17, so both are centred on y 9 of the 18
        // pixel height.
        const QRectF rail(0, 7, w, 4);
        QPainterPath rail_path;
        rail_path.addRoundedRect(rail, 2, 2);
        if (r.track == SliderTrack::Plain) {
            p.fillPath(rail_path, color(palette::kControlBackground));
            p.setPen(QPen(color(static_cast<palette::Slot>(palette::Role::control_edge)), 1));
            p.setBrush(Qt::NoBrush);
            // The half-pixel inset keeps the one-pixel outline inside the rail instead of
            // straddling its edge.
            p.drawRoundedRect(rail.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
            p.setPen(Qt::NoPen);
        } else {
            QLinearGradient gradient(rail.topLeft(), rail.topRight());
            const bool temperature = r.track == SliderTrack::Temperature;
            gradient.setColorAt(0, kit::qcolor(temperature ? palette::Hsla{0.58f, 0.75f, 0.55f, 1}
                                                           : palette::Hsla{0.33f, 0.65f, 0.45f, 1}));
            gradient.setColorAt(1, kit::qcolor(temperature ? palette::Hsla{0.14f, 0.90f, 0.55f, 1}
                                                           : palette::Hsla{0.86f, 0.70f, 0.55f, 1}));
            p.fillPath(rail_path, gradient);
        }
        const float value = slider_->value_fraction();
        const float def = slider_->default_fraction();
        if (slider_->default_inside())
            p.fillRect(QRectF(def * w, 4, 1, 10), color(palette::kTick));
        if (r.track == SliderTrack::Plain) {
            // The accent runs between the default and the value, whichever is lower first. On a
            // 200 pixel track with default 0.5 and value 0.2 it covers x 40 to 100. A default at
            // or beyond an end gives no such origin, so the fill starts at the left edge.
            const float lo = slider_->default_inside() ? std::min(value, def) : 0.0f;
            const float hi = slider_->default_inside() ? std::max(value, def) : value;
            QPainterPath fill;
            fill.addRoundedRect(QRectF(lo * w, 7, (hi - lo) * w, 4), 2, 2);
            p.fillPath(fill, color(palette::kAccent));
        }
        const QRectF thumb(value * w - 8, 1, 16, 16);
        p.setPen(Qt::NoPen);
        // Shadow, ring and thumb are painted back to front; each later ellipse covers the middle
        // of the one before.
        p.setBrush(color(palette::kThumbShadow));
        p.drawEllipse(thumb.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
        p.setBrush(color(palette::kThumbRing));
        p.drawEllipse(thumb.adjusted(-1, -1, 1, 1));
        p.setBrush(color(palette::kThumb));
        p.drawEllipse(thumb);
    }

private:
    double pointer_value(QMouseEvent* e) const {
        const SliderRecord& r = slider_->record_;
        // The event position is relative to the track, hence a left edge of 0. Positions outside
        // the track are clamped by value_at_pointer.
        return value_at_pointer(r.min, r.max, 0.0f, static_cast<float>(width()), static_cast<float>(e->position().x()));
    }
    Slider* slider_;
};

// The shown value, which opens the text box when clicked. While typing it is hidden and the text
// box takes its place in the header.
class ValueBox : public QWidget {
public:
    explicit ValueBox(Slider* slider) : QWidget(slider), slider_(slider) {
        setObjectName("value");
        setFixedHeight(22);
        setMinimumWidth(42);
        setCursor(Qt::PointingHandCursor);
        // Hover tracking makes Qt repaint on enter and leave; paintEvent depends on that for its
        // background and text colour.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override {
        QFont f = font_for();
        // The 12 extra pixels are the 6 pixel padding that paintEvent leaves on each side, so the
        // two must change together. The same font is measured here and drawn there.
        return QSize(std::max(42, QFontMetrics(f).horizontalAdvance(slider_->display_text()) + 12), 22);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The click counts on release and inside the box, so dragging off it before letting go
        // cancels.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            slider_->start_typing();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hovered = underMouse();
        if (hovered) {
            QPainterPath box;
            box.addRoundedRect(rect(), 4, 4);
            p.fillPath(box, color(palette::kControlBackground));
        }
        p.setFont(font_for());
        p.setPen(color(hovered ? palette::kForeground : palette::kAccent));
        p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, slider_->display_text());
    }

private:
    static QFont font_for() {
        QFont f("Cascadia Mono");
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(12);
        return f;
    }
    Slider* slider_;
};

class ResetButton : public QWidget {
public:
    explicit ResetButton(Slider* slider) : QWidget(slider), slider_(slider) {
        setObjectName("reset");
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // As in the value box, a release outside the button does nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            slider_->commit()(slider_->record_.default_value);
    }
    void paintEvent(QPaintEvent*) override {
        // Shown only while the pointer is over the slider; its place is kept all the same.
        if (!slider_->underMouse())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(color(underMouse() ? palette::kForeground : palette::kMutedForeground), 1.5);
        p.setPen(pen);
        const QRectF arc(6, 6, 10, 10);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This one starts at the top and runs through left and bottom to the right, leaving the
        // upper right quarter open.
        p.drawArc(arc, 90 * 16, 270 * 16);
        // The arrow head at the arc's open end.
        QPainterPath head;
        head.moveTo(11, 4);
        head.lineTo(11, 8);
        head.lineTo(7.5, 6);
        head.closeSubpath();
        p.fillPath(head, pen.color());
    }

private:
    Slider* slider_;
};

Slider::Slider(QWidget* parent) : QWidget(parent) {
    // Needed for the HoverEnter and HoverLeave events that Slider::event passes on to the reset
    // button.
    setAttribute(Qt::WA_Hover);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* caption = new QLabel(this);
    caption->setObjectName("label");
    caption->setMinimumWidth(0);
    caption_ = caption;
    reset_ = new ResetButton(this);
    value_ = new ValueBox(this);
    header->addWidget(caption_, 1);
    header->addWidget(reset_);
    header->addWidget(value_);
    // The header must stay the first item of the root layout: start_typing and finish_typing find
    // it with itemAt(0) and cast it without a check.
    root->addLayout(header);
    track_ = new Track(this);
    root->addWidget(track_);
}

// Takes over a new record and brings the children in line with it. The owner may call this from
// inside on_change. An open text box and a running drag are left alone, so a change of model does
// not discard half-typed text.
void Slider::set(SliderRecord record) {
    record_ = std::move(record);
    auto* caption = static_cast<QLabel*>(caption_);
    caption->setText(QString::fromStdString(record_.label));
    QPalette pal = caption->palette();
    // The caption draws from its own palette, not through color() at paint time, so it picks up
    // the theme's foreground when set runs.
    pal.setColor(QPalette::WindowText, color(palette::kForeground));
    caption->setPalette(pal);
    tooltip::install_tip(caption, record_.tip ? std::optional(tooltip::TipContent{*record_.tip}) : std::nullopt);
    tooltip::install_tip(reset_, tooltip::TipContent{std::string(l10n::text(l10n::ComponentsText::Reset))});
    tooltip::install_tip(value_, tooltip::TipContent{std::string(l10n::text(l10n::ComponentsText::EntryHint))});
    kit::set_accessible(reset_, QAccessible::Button, qt(l10n::text(l10n::ComponentsText::Reset)));
    kit::set_accessible(value_, QAccessible::StaticText,
                        qt(l10n::text(l10n::ComponentsText::EntryHint)) + ": " + display_text());
    kit::set_accessible(track_, QAccessible::Slider, QString::fromStdString(record_.label));
    kit::set_accessible_value(track_, record_.value, record_.min, record_.max);
    // The accessible value is a bare number; the description adds the rounded text with its unit.
    track_->setAccessibleDescription(display_text());
    // At the default the button is really hidden and the layout gives its room away, unlike the
    // case without hover, where it merely paints nothing.
    reset_->setVisible(std::abs(record_.value - record_.default_value) > kEpsilon);
    // The new text may be wider or narrower, so the layout has to ask for sizeHint again.
    value_->updateGeometry();
    update();
    track_->update();
    value_->update();
}

QString Slider::display_text() const {
    QString text = QString::fromStdString(format_number(record_.value, record_.decimals));
    if (record_.unit)
        text += " " + QString::fromStdString(*record_.unit);
    return text;
}

float Slider::value_fraction() const {
    // Written as a negation so that NaN bounds end here too, along with equal ones, which would
    // otherwise divide by zero.
    if (!(record_.min < record_.max))
        return 0;
    return static_cast<float>(std::clamp((record_.value - record_.min) / (record_.max - record_.min), 0.0, 1.0));
}

float Slider::default_fraction() const {
    if (!(record_.min < record_.max))
        return 0;
    return static_cast<float>(std::clamp((record_.default_value - record_.min) / (record_.max - record_.min), 0.0, 1.0));
}

// Strict on both sides: a default equal to min or max gets no tick, and the fill then starts at
// the left.
bool Slider::default_inside() const { return record_.min < record_.default_value && record_.default_value < record_.max; }

// The Commit carries its own copy of on_change. An owner that calls set from the callback replaces
// record_, and a function called straight from there would be destroyed while still running.
Commit Slider::commit() const { return {record_.on_change, record_.min, record_.max, record_.step, record_.value}; }

void Slider::start_typing() {
    if (input_)
        return;
    input_ = new QLineEdit(this);
    input_->setObjectName("input");
    input_->setFixedSize(64, 24);
    // The text opens as the shown number without its unit: 12.25 with one decimal opens as 12.2.
    input_->setText(QString::fromStdString(format_number(record_.value, record_.decimals)));
    input_->installEventFilter(this);
    auto* header = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    header->replaceWidget(value_, input_);
    value_->hide();
    input_->show();
    // Focus follows show because Qt does not give it to a hidden widget at once.
    input_->setFocus(Qt::MouseFocusReason);
    input_->selectAll();
}

void Slider::finish_typing(bool evaluate) {
    if (!input_)
        return;
    QLineEdit* input = input_;
    input_ = nullptr;  // first, so the focus loss below does not evaluate twice
    if (evaluate) {
        const std::string text = input->text().toStdString();
        // Per cent and relative entries work from the current value, so 50% at 80 gives 40. Text
        // that does not parse closes the box without a report.
        if (auto v = parse_number_entry(text, record_.value,
                                        record_.unit ? std::optional<std::string_view>(*record_.unit) : std::nullopt))
            commit()(*v);
    }
    auto* header = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    header->replaceWidget(input, value_);
    value_->show();
    input->removeEventFilter(this);
    // The old box lives on until the event loop deletes it. Without its name, a search for "input"
    // cannot find it in place of a newer one.
    input->setObjectName(QString());
    input->hide();
    input->deleteLater();  // it may be inside its own key event now
}

// Watches the text box for the keys and the focus loss that end typing. Enter evaluates the text,
// Escape drops it.
bool Slider::eventFilter(QObject* watched, QEvent* e) {
    if (watched != input_)
        return QWidget::eventFilter(watched, e);
    const bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride;
    if (key) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
        if (enter || k == Qt::Key_Escape) {
            e->accept();
            // The same key arrives first as a ShortcutOverride, which is just claimed, and then as
            // the KeyPress that ends typing.
            if (e->type() == QEvent::KeyPress)
                finish_typing(enter);
            return true;
        }
    }
    // Leaving the text box commits what was typed, as Enter does.
    if (e->type() == QEvent::FocusOut)
        finish_typing(true);
    // The line edit still needs its own FocusOut, so the event is passed on even after typing has
    // ended.
    return QWidget::eventFilter(watched, e);
}

bool Slider::event(QEvent* e) {
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
        reset_->update();
    return QWidget::event(e);
}

}  // namespace ui::components::slider
