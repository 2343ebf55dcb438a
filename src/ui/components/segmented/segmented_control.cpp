/*
 * Draws a row of mutually exclusive choices and turns presses and keys into calls to on_change.
 * set stores the record first, then matches the child views to it and lays them out; the views
 * keep only an index and read the record through their control. A press or key only reports an
 * index: the selection moves when the caller passes a new record to set. Widths come as an
 * estimate that ignores the label's text and as a measured natural width, and place turns them
 * into boxes for both layout and height queries.
 */
#include "ui/components/segmented/segmented_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "ui/components/tabs/index_navigation.h"
#include "ui/fit/fit_label.h"
#include "ui/kit/accessibility.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/theme.h"
#include "ui/kit/views.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace ui::components::segmented {
namespace {

using palette::Role;

struct Size {
    int height, pad;
    kit::TypeScale text;
};

Size size_of(bool compact) {
    return compact ? Size{24, 9, kit::TypeScale::small().with_weight(500)} : Size{28, 12, kit::TypeScale::body_medium()};
}

// The padding a segment keeps when a row is squeezed to hold all its segments.
constexpr int kLeastPad = 4;

const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }
QColor color(Role r) { return kit::qcolor(colors()[r]); }

// Arrow keys on the keypad carry KeypadModifier, so that one is let through. Without on_change
// there is no step, which is why the callback in the constructor can call it unchecked.
std::optional<std::size_t> control_step(const QKeyEvent* key, const SegmentedRecord& r) {
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !r.on_change)
        return std::nullopt;
    return tabs::navigate_index(tabs::navigation_key(key), r.selected, r.segments.size());
}

}  // namespace

float segment_estimate(const Segment& s, bool compact) {
    float w = 2.0f * static_cast<float>(size_of(compact).pad);
    if (s.icon)
        w += 16;
    if (s.label)
        w += 24;
    if (s.icon && s.label)
        w += 6;
    return w;
}

// Unwrapped, the segments add up with 2 px gaps between them. Wrapped, each may end up on a row of
// its own, so the widest one decides. The last 4 px are the 2 px margins at both ends.
float segmented_min_width(const std::vector<Segment>& segments, bool compact, bool wrap) {
    float content = 0;
    for (const Segment& s : segments)
        content = wrap ? std::max(content, segment_estimate(s, compact)) : content + segment_estimate(s, compact);
    if (!wrap && segments.size() > 1)
        content += 2.0f * static_cast<float>(segments.size() - 1);
    return content + 4;
}

class SegmentView : public QWidget {
public:
    SegmentView(SegmentedControl* control, std::size_t index) : QWidget(control), control_(control), index_(index) {
        setObjectName(QString::number(index));
        setCursor(Qt::PointingHandCursor);
        fit_ = new fit::FitLabel(0, "segment-label-" + std::to_string(index), this);
        // The label lies over the segment, so without this it would take the presses meant for the
        // segment.
        fit_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void refresh() {
        const SegmentedRecord& r = control_->record_;
        const Segment& s = r.segments[index_];
        const std::string name = s.label ? *s.label : (s.tooltip ? s.tooltip->title : std::string());
        kit::set_accessible(this, QAccessible::RadioButton, kit::qt(name));
        kit::set_accessible_selected(this, index_ == r.selected);
        kit::set_accessible_checked(this, index_ == r.selected);
        tooltip::install_tip(this, s.tooltip);
        // A label with a tooltip is elided and drawn by paintEvent instead, so the text is not
        // drawn twice.
        fit_->setVisible(s.label && !s.tooltip);
        if (s.label)
            fit_->set({*s.label, std::nullopt, size_of(r.compact).text, ink(), Qt::AlignCenter});
        place_label();
        update();
    }

    int natural_width() const {
        const SegmentedRecord& r = control_->record_;
        const Segment& s = r.segments[index_];
        const Size z = size_of(r.compact);
        int w = 2 * z.pad + (s.icon ? 16 : 0) + (s.icon && s.label ? 6 : 0);
        if (s.label)
            w += static_cast<int>(std::ceil(QFontMetricsF(z.text.font()).horizontalAdvance(kit::qt(*s.label))));
        // The floor matters for short labels: a compact label 8 px wide gives 18 + 8 = 26, and the
        // estimate raises it to 42. Natural widths therefore never fall below the ones the minimum
        // width is built from.
        return std::max(w, static_cast<int>(std::ceil(segment_estimate(s, r.compact))));
    }

protected:
    void resizeEvent(QResizeEvent*) override { place_label(); }
    void enterEvent(QEnterEvent*) override { refresh(); }
    void leaveEvent(QEvent*) override { refresh(); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        e->accept();
        // The control's focus policy takes Tab only, so a press has to give it the focus by hand.
        control_->setFocus(Qt::MouseFocusReason);
        const SegmentedRecord& r = control_->record_;
        if (index_ != r.selected && r.on_change)
            r.on_change(index_);
    }
    void paintEvent(QPaintEvent*) override {
        const SegmentedRecord& r = control_->record_;
        const Segment& s = r.segments[index_];
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF content = content_box();
        double x = content.left();
        if (s.icon) {
            kit::paint_icon(p, QRectF(x, 0, 16, height()), *s.icon, 16, ink());
            x += 16 + (s.label ? 6 : 0);
        }
        if (s.label && s.tooltip) {
            const QFont font = size_of(r.compact).text.font();
            p.setFont(font);
            p.setPen(ink());
            const QRectF box(x, 0, std::max(0.0, content.right() - x), height());
            p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetricsF(font).elidedText(kit::qt(*s.label), Qt::ElideRight, box.width()));
        }
    }

private:
    QColor ink() const {
        return color(index_ == control_->record_.selected || underMouse() ? Role::text : Role::muted_text);
    }
    // The icon and label centred, or from the left edge when they do not fit.
    QRectF content_box() const {
        const SegmentedRecord& r = control_->record_;
        const int pad = size_of(r.compact).pad;
        // A compact segment of natural width 60 has 42 px of content. At 80 px wide it starts at
        // 19; at 46 px the room is 38, so it starts at 4 and loses its right end.
        const double room = std::max(0, width() - 2 * kLeastPad);
        const double need = std::min<double>(room, natural_width() - 2.0 * pad);
        return {(width() - need) / 2, 0, need, static_cast<double>(height())};
    }
    void place_label() {
        const Segment& s = control_->record_.segments[index_];
        const QRectF c = content_box();
        // 22 is the 16 px icon plus the 6 px gap that paintEvent uses, so the two must change
        // together.
        const double left = c.left() + (s.icon ? 22 : 0);
        const int line = size_of(control_->record_.compact).text.line_height;
        fit_->setGeometry(static_cast<int>(left), (height() - line) / 2, std::max(0, static_cast<int>(c.right() - left)), line);
    }

    SegmentedControl* control_;
    std::size_t index_;
    fit::FitLabel* fit_;
};

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    kit::show_focus_ring(this);
    kit::set_accessible(this, QAccessible::Grouping, QString());
    tabs::handle_index_keys(
        this, [this](const QKeyEvent* key) { return control_step(key, record_); },
        [this](std::size_t index) { record_.on_change(index); });
}

void SegmentedControl::set(SegmentedRecord record) {
    record_ = std::move(record);
    setObjectName(kit::qt(record_.id));
    // refresh and lay_out index the segments and boxes by view, so there must be exactly one view
    // per segment before they run.
    kit::resize_views(views_, record_.segments.size(), [this](std::size_t i) { return new SegmentView(this, i); });
    for (SegmentView* v : views_)
        v->refresh();
    setMinimumWidth(static_cast<int>(std::ceil(segmented_min_width(record_.segments, record_.compact, record_.wrap))));
    setSizePolicy(record_.full_width ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A wrapping control gets its height from lay_out, so here it only loses the cap that an
    // earlier fixed height left.
    if (!record_.wrap)
        setFixedHeight(size_of(record_.compact).height + 4);
    else
        setMaximumHeight(QWIDGETSIZE_MAX);
    updateGeometry();
    lay_out();
    update();
}

QSize SegmentedControl::sizeHint() const {
    int w = 4;
    for (const SegmentView* v : views_)
        w += v->natural_width() + 2;
    if (!views_.empty())
        w -= 2;
    return {std::max(w, minimumWidth()), size_of(record_.compact).height + 4};
}

QSize SegmentedControl::minimumSizeHint() const { return {minimumWidth(), size_of(record_.compact).height + 4}; }

// Returns one box per view, in order, from the given width and without moving anything, so
// heightForWidth can ask about a width the control does not have.
std::vector<QRect> SegmentedControl::place(int width) const {
    const int h = size_of(record_.compact).height;
    const int n = static_cast<int>(views_.size());
    std::vector<QRect> out;
    if (n == 0)
        return out;
    const int inner = width - 4;
    if (record_.wrap) {
        // One row while the segments fit with their padding trimmed (down to kLeastPad a side):
        // a lone segment wrapped onto a second row reads as a second control.
        int natural = 2 * (n - 1);
        for (const SegmentView* v : views_)
            natural += v->natural_width();
        const int slack = 2 * (size_of(record_.compact).pad - kLeastPad) * n;
        // Three compact segments of 50 px need 154 px with their gaps. In 138 px the cut is 16,
        // within the slack of 30: each gives up 5 and the first one more, so 44, 45 and 45 fill
        // the row exactly.
        if (natural > inner && natural - slack <= inner) {
            const int cut = natural - inner;
            int x = 2;
            for (int i = 0; i < n; ++i) {
                const int w = views_[i]->natural_width() - cut / n - (i < cut % n ? 1 : 0);
                out.emplace_back(x, 2, w, h);
                x += w + 2;
            }
            return out;
        }
        // Rows of natural widths, each row's segments grown to fill it.
        int y = 2, start = 0;
        while (start < n) {
            // The first segment of a row is taken even when it is wider than the row, so each pass
            // moves forward and the division below never sees a zero.
            int used = views_[start]->natural_width(), end = start + 1;
            while (end < n && used + 2 + views_[end]->natural_width() <= inner)
                used += 2 + views_[end++]->natural_width();
            // Two 50 px segments in 138 px use 102, so each grows by 18. A remainder of the
            // division stays empty at the right end.
            const int extra = std::max(0, inner - used) / (end - start);
            int x = 2;
            for (int i = start; i < end; ++i) {
                const int w = views_[i]->natural_width() + extra;
                out.emplace_back(x, y, w, h);
                x += w + 2;
            }
            y += h + 2;
            start = end;
        }
        return out;
    }
    std::vector<int> widths;
    if (record_.full_width) {
        // At a width of 300, three segments share 296 - 4 = 292 px and get 97 each. The estimate
        // below is the floor for narrow controls.
        const int share = (inner - 2 * (n - 1)) / n;
        for (const Segment& s : record_.segments)
            widths.push_back(std::max(share, static_cast<int>(std::ceil(segment_estimate(s, record_.compact)))));
    } else {
        for (const SegmentView* v : views_)
            widths.push_back(v->natural_width());
    }
    int x = 2;
    for (int w : widths) {
        out.emplace_back(x, 2, w, h);
        x += w + 2;
    }
    return out;
}

int SegmentedControl::heightForWidth(int width) const {
    const std::vector<QRect> boxes = place(width);
    return boxes.empty() ? size_of(record_.compact).height + 4 : boxes.back().bottom() + 1 + 2;
}

void SegmentedControl::lay_out() {
    const std::vector<QRect> boxes = place(width());
    for (std::size_t i = 0; i < views_.size(); ++i)
        views_[i]->setGeometry(boxes[i]);
    // QRect::bottom() is the last pixel row inside the box, hence the + 1; the 2 is the lower
    // margin. The new height can bring another resize event, but place depends on the width alone,
    // so the layout settles.
    if (record_.wrap && !boxes.empty())
        setFixedHeight(boxes.back().bottom() + 1 + 2);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    const auto& palette = colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color(Role::control_edge), 1));
    p.setBrush(color(Role::subtle_fill));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    p.setPen(Qt::NoPen);
    // A selection outside the list leaves the bare track, and this check has to come before views_
    // is indexed.
    if (record_.selected >= views_.size())
        return;
    // Child widgets paint over their parent, so the raised box drawn here ends up behind the
    // segment's icon and text.
    const QRectF box(views_[record_.selected]->geometry());
    if (!palette.is_dark) {
        // Drawn here, under the segment, so the shadows reach past its box.
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.06));
        p.drawRoundedRect(box.adjusted(-0.5, 0.5, 0.5, 1.5), 6.5, 6.5);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.05));
        p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), 7, 7);
    }
    p.setBrush(color(Role::raised_fill));
    p.drawRoundedRect(box, 6, 6);
}

}  // namespace ui::components::segmented
