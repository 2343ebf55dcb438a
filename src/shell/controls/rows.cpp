/*
 * Builds the rows of the settings window and the card that groups them. A row is a text column
 * plus an optional control: the normal form gives both to RowLayout, which measures and places
 * them with one routine, while the compact form uses a plain horizontal box. A section wraps its
 * rows in slots that leave room for and paint the separator lines, inside a rounded card. The
 * functions return widgets without a parent, so the caller has to place them in a tree that will
 * own them.
 */
#include "shell/controls/rows.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/kit/theme.h"

namespace shell::controls {
namespace {

constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kWrapGap = 8;

// The size is passed along because a string_view need not end in a null byte.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The colour is looked up once and copied into the palette, so a label keeps the theme it was
// built under; the card and its lines ask for the theme at each paint.
QLabel* label(std::string_view text, int pixels, QFont::Weight weight, std::string_view colour, QWidget* parent) {
    auto* l = new QLabel(qt(text), parent);
    QFont font = l->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, ui::kit::current_theme().color(colour));
    l->setPalette(palette);
    return l;
}

// The title over the optional description; both wrap within whatever width the row gives.
QWidget* text_column(std::string_view title, std::optional<std::string_view> description, QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setObjectName("settings-row-text");
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    QLabel* heading = label(title, 13, QFont::Medium, "foreground", column);
    heading->setObjectName("settings-row-title");
    heading->setWordWrap(true);
    lines->addWidget(heading);
    // No description means no second label, so the title stands alone without a blank line; an
    // empty but present string still adds a label.
    if (description) {
        QLabel* help = label(*description, 12, QFont::Normal, "muted.foreground", column);
        help->setObjectName("settings-row-description");
        help->setWordWrap(true);
        lines->addWidget(help);
    }
    column->setMinimumWidth(0);
    return column;
}

// Lays out the text column and the control as one line, or as two when the line would squeeze the
// text below its minimum.
class RowLayout : public QLayout {
public:
    // Passing the parent to QLayout installs this layout on the row. addWidget ends in addItem,
    // which fills items_ for Qt's own bookkeeping, while the geometry is worked out from text_ and
    // control_.
    RowLayout(QWidget* parent, QWidget* text, QWidget* control) : QLayout(parent), text_(text), control_(control) {
        setContentsMargins(kPadX, kPadY, kPadX, kPadY);
        if (text_)
            addWidget(text_);
        if (control_)
            addWidget(control_);
    }
    // A layout owns its items but not the widgets in them, which belong to the row. takeAt moves
    // the later items down, so taking index 0 until it gives null empties the list.
    ~RowLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    // Qt walks a layout by raising the index until it gets null, so an index past the end must be
    // answered, not treated as an error.
    QLayoutItem* itemAt(int i) const override { return i >= 0 && i < count() ? items_[i] : nullptr; }
    QLayoutItem* takeAt(int i) override {
        if (i < 0 || i >= count())
            return nullptr;
        QLayoutItem* item = items_[i];
        items_.erase(items_.begin() + i);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the placing code: the same sums at this width, with no widget moved.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // The width is the narrowest that still fits one line, but the height is measured with 400 px
    // for the text. With a 40 px control the width is 32 + 180 + 20 + 40 = 272, and the height is
    // that of a row 492 px wide.
    QSize sizeHint() const override {
        const QSize c = control_size();
        return {kPadX * 2 + kRowTextMinimum + kRowGap + c.width(), heightForWidth(kPadX * 2 + 400 + kRowGap + c.width())};
    }
    // Text and control may stand on separate lines, so the wider of the two sets the minimum: 32 +
    // 180 = 212 px with a 40 px control. The height of 0 leaves the real height to heightForWidth.
    QSize minimumSize() const override {
        const QSize c = control_size();
        return {kPadX * 2 + std::max(kRowTextMinimum, c.width()), 0};
    }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        arrange(r, true);
    }
    // True once the control sits on a line of its own.
    bool wrapped(int width) const { return control_ && width - kPadX * 2 < kRowTextMinimum + kRowGap + control_size().width(); }

private:
    // A plain widget without a layout has no valid size hint, so its minimum size takes over. The
    // maximum is applied last and wins over the hint.
    QSize control_size() const {
        if (!control_)
            return {};
        QSize size = control_->sizeHint();
        if (!size.isValid())
            size = control_->minimumSize();
        return size.expandedTo(control_->minimumSize()).boundedTo(control_->maximumSize());
    }
    // Wrapped labels grow taller as the width shrinks, so the height must be asked for at the
    // width the text will really get.
    int text_height(int width) const {
        if (!text_)
            return 0;
        return text_->hasHeightForWidth() ? text_->heightForWidth(width) : text_->sizeHint().height();
    }
    // Measures and, when place is set, also moves the widgets, so the reported height and the real
    // positions cannot drift apart. The padding is added by hand: the offsets in x and y go with
    // the kPadY * 2 in the result.
    int arrange(const QRect& r, bool place) const {
        const int inner = std::max(0, r.width() - kPadX * 2);
        const QSize c = control_size();
        const int x = r.x() + kPadX;
        const int y = r.y() + kPadY;
        int height = 0;
        if (!control_) {
            height = text_height(inner);
            if (place && text_)
                text_->setGeometry(x, y, inner, height);
        } else if (!wrapped(r.width())) {
            // At the narrowest one-line width, 272 px with a 40 px control, inner is 240 and the
            // text gets 240 - 20 - 40 = 180, exactly its minimum; at 271 px the control wraps.
            const int tw = inner - kRowGap - c.width();
            const int th = text_height(tw);
            height = std::max(th, c.height());
            if (place) {
                // The taller part sets the height and the other is centred: text 40 px high beside
                // a 20 px control puts the control 10 px down.
                text_->setGeometry(x, y + (height - th) / 2, tw, th);
                control_->setGeometry(x + inner - c.width(), y + (height - c.height()) / 2, c.width(), c.height());
            }
        } else {
            const int th = text_height(inner);
            // Even on its own line the control may be wider than the row, so it is cut to the
            // inner width.
            const int cw = std::min(c.width(), inner);
            height = th + kWrapGap + c.height();
            if (place) {
                text_->setGeometry(x, y, inner, th);
                control_->setGeometry(x, y + th + kWrapGap, cw, c.height());
            }
        }
        return height + kPadY * 2;
    }

    QWidget* text_;
    QWidget* control_;
    std::vector<QLayoutItem*> items_;
};

// One row inside a card, with the separator line under it unless it is the last.
class SectionSlot : public QWidget {
public:
    SectionSlot(QWidget* row, bool line, QWidget* parent) : QWidget(parent), line_(line) {
        setObjectName(line ? "settings-section-slot-lined" : "settings-section-slot");
        auto* box = new QVBoxLayout(this);
        // The one pixel kept free at the bottom is where paintEvent draws the line; without it the
        // row would cover it.
        box->setContentsMargins(0, 0, 0, line ? 1 : 0);
        box->setSpacing(0);
        row->setParent(this);
        box->addWidget(row);
    }
    bool lined() const { return line_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!line_)
            return;
        QPainter p(this);
        p.fillRect(QRect(0, height() - 1, width(), 1), ui::kit::current_theme().color("border"));
    }

private:
    bool line_;
};

// The rounded card behind the slots, filled first and outlined after so that the fill does not
// cover the border.
class Section : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A 1 px pen is centred on its path, so the half-pixel inset puts the border on whole
        // pixels inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(path, ui::kit::current_theme().color("background"));
        p.setPen(QPen(ui::kit::current_theme().color("border"), 1));
        p.drawPath(path);
    }
};

}  // namespace

QWidget* settings_row(std::string_view title, std::optional<std::string_view> description, QWidget* control) {
    auto* row = new QWidget;
    row->setObjectName("settings-row");
    QWidget* text = text_column(title, description, row);
    if (control)
        control->setParent(row);
    auto* layout = new RowLayout(row, text, control);
    // Without the height-for-width flag, a surrounding layout would not ask the row for its height
    // at a given width, and wrapped text could be cut off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    (void)layout;
    return row;
}

QWidget* settings_row_compact(std::string_view title, std::optional<std::string_view> description, QWidget* control) {
    auto* row = new QWidget;
    row->setObjectName("settings-row-compact");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(kPadX, kPadY, kPadX, kPadY);
    line->setSpacing(16);
    QWidget* text = text_column(title, description, row);
    // Ignored drops the text's width hint, so with stretch 1 it takes just what the fixed-size
    // control leaves.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(text, 1);
    if (control) {
        control->setParent(row);
        control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        line->addWidget(control, 0, Qt::AlignVCenter);
    }
    return row;
}

QWidget* settings_section(std::vector<QWidget*> rows) {
    auto* card = new Section;
    card->setObjectName("settings-section");
    auto* column = new QVBoxLayout(card);
    // Keeps the slots off the card's 1 px border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    // An element that stands in for an absent row (fixed at no height) draws no line: the rows on
    // either side are then parted by one line, not two.
    auto shown = [](const QWidget* row) { return row->maximumHeight() > 0; };
    // A line needs a shown row here and another one later. For a shown row, a zero-height one and
    // a shown one, only the first gets a line. Heights are read now, so a row must have its zero
    // height before this call.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool later = std::any_of(rows.begin() + static_cast<std::ptrdiff_t>(i) + 1, rows.end(), shown);
        column->addWidget(new SectionSlot(rows[i], shown(rows[i]) && later, card));
    }
    return card;
}

}  // namespace shell::controls
