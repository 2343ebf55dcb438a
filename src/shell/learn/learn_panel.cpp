/*
 * Shows either a searchable list of guide cards or one guide as an article, inside a single scroll
 * area. Its state is the key of the open guide, the set of learned keys, the last known width and
 * a cache of decoded pictures. Opening, closing, typing in the search field or crossing the column
 * threshold leads to refresh(), which fetches guides and texts again and replaces the whole
 * content widget instead of updating it. Clicks come back through small painted boxes holding
 * callbacks into the panel, so a box can be replaced while its own handler runs; old content is
 * therefore deleted later, not at once.
 */
#include "shell/learn/learn_panel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "l10n/catalogue.h"
#include "l10n/home_text.h"
#include "l10n/placeholders.h"
#include "l10n/plural.h"
#include "ui/kit/type_scale.h"
#include "shell/learn/markup.h"
#include "tavel_app/editor/panels/flow_layout.h"
#include "shell/learn/search.h"
#include "ui/components/button/button.h"
#include "ui/components/empty/empty_state.h"
#include "ui/kit/accessibility.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

namespace shell::learn {
namespace {

namespace kit = ui::kit;
using l10n::HomeText;

// The length is passed on because a string_view need not end in a null character.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string say(HomeText id) { return std::string(l10n::text(id)); }

// Looked up at the moment of the call. Labels keep the colour they were built with until the next
// refresh(), while the painted boxes ask again on each paint.
QColor role(std::string_view key) { return kit::current_theme().color(key); }
QColor primary_text() { return role("foreground"); }
QColor secondary_text() { return role("muted.foreground"); }
QColor faint_icon() {
    QColor c = role("muted.foreground");
    c.setAlphaF(0.7f);
    return c;
}
// Fixed greens, not a palette key: the lighter one goes on dark themes.
QColor read_mark() { return kit::current_theme().dark ? QColor(0x4a, 0xde, 0x80) : QColor(0x16, 0xa3, 0x4a); }
QColor tint() {
    QColor c = role("primary.background");
    c.setAlphaF(0.14f);
    return c;
}

// Returned without a parent, so the caller has to put it in a layout or set a parent. Wrapping is
// on by default; callers that need a single line turn it off.
QLabel* label(const std::string& text, float size, int weight, const QColor& colour) {
    auto* shown = new QLabel(q(text));
    shown->setFont(kit::interface_font(size, weight));
    QPalette p = shown->palette();
    p.setColor(QPalette::WindowText, colour);
    shown->setPalette(p);
    shown->setWordWrap(true);
    return shown;
}

// The pixmap is made for the parent's pixel ratio so that it stays sharp on dense screens; without
// a parent the ratio is 1. The label's own size is in logical pixels.
QLabel* icon_label(kit::Icon icon, int size, const QColor& colour, QWidget* parent) {
    auto* shown = new QLabel(parent);
    shown->setPixmap(kit::icon_pixmap(icon, size, colour, parent ? parent->devicePixelRatioF() : 1.0));
    shown->setFixedSize(size, size);
    return shown;
}

// The keypad flag is masked out because Enter on the numeric keypad carries it. Shift, Ctrl or Alt
// still make the key not plain.
bool plain_activation(const QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space);
}

// A rounded box painted in a fill, optionally bordered, with a stronger look under the pointer.
class Box : public QFrame {
  public:
    struct Look {
        std::string fill{};  // a palette key; empty: none
        // A palette key as well; when empty, the pointer does not change the fill.
        std::string hover_fill{};
        bool border = false;
        double radius = 12;
        bool shadow = false;
        QColor fill_colour{};  // used when `fill` is empty and this is valid
    };
    // The hover attribute makes Qt repaint the box when the pointer enters or leaves. paintEvent()
    // depends on that, as it reads underMouse() but nothing here calls update().
    Box(Look look, QWidget* parent = nullptr) : QFrame(parent), look_(std::move(look)) { setAttribute(Qt::WA_Hover); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool hover = underMouse() && !look_.hover_fill.empty();
        // Half a pixel is taken off each side so that a one-pixel border, centred on the outline,
        // is not cut. At a width of 100 the outline runs from 0.5 to 99.5 and the pen covers 0 to
        // 100.
        QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (look_.shadow) {
            // The shade darkens under the pointer even when no hover fill is set, which is how the
            // list cards react.
            QColor shade(0, 0, 0, underMouse() ? 46 : 22);
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawRoundedRect(box.adjusted(0, 1.5, 0, 0), look_.radius, look_.radius);
            // The shade starts 1.5 lower and the box now ends 1.5 higher, leaving a strip visible
            // below. At a height of 60 the shade spans 2 to 59.5 and the box 0.5 to 58.
            box.adjust(0, 0, 0, -1.5);
        }
        // The hover key wins, then the fill key, then the explicit colour. If that colour was not
        // set it is invalid, and the box stays unfilled.
        QColor fill = hover ? role(look_.hover_fill) : (!look_.fill.empty() ? role(look_.fill) : look_.fill_colour);
        p.setPen(look_.border ? QPen(role("border"), 1) : Qt::NoPen);
        p.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
        p.drawRoundedRect(box, look_.radius, look_.radius);
    }

  private:
    Look look_;
};

// A box that a click, or Enter or Space without modifiers while it has the focus, activates; the
// key is consumed, any other key is left alone. Assistive tools read it as a named button.
class Opener : public Box {
  public:
    // The callback is called without a check, so it must not be empty. The name is what assistive
    // tools announce, as the visible text sits in child labels.
    Opener(Look look, std::function<void()> open, const std::string& name, QWidget* parent = nullptr)
        : Box(std::move(look), parent), open_(std::move(open)) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        kit::show_focus_ring(this);
        kit::set_accessible(this, QAccessible::Button, q(name));
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the box cancels the click, so a press can be dragged away without
        // activating anything.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            auto open = open_;  // the panel may rebuild and delete this box
            open();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (plain_activation(event)) {
            event->accept();
            // Copied for the same reason as on a click: the captures, such as the guide key, must
            // outlive the box.
            auto open = open_;
            open();
            return;
        }
        QFrame::keyPressEvent(event);
    }

  private:
    std::function<void()> open_;
};

// The guide's picture filling the frame, or the book placeholder.
class PictureFrame : public QWidget {
  public:
    // The aspect is width divided by height. Zero or less turns height-for-width off and leaves
    // the size to the caller, as the cards do with a fixed size.
    PictureFrame(QImage picture, double radius, double aspect, QWidget* parent)
        : QWidget(parent), image_(std::move(picture)), radius_(radius), aspect_(aspect) {
        if (aspect_ > 0) {
            QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            // Layouts ask the size policy whether height depends on width, so the flag is needed
            // for heightForWidth() to take effect.
            policy.setHeightForWidth(true);
            setSizePolicy(policy);
        }
    }
    bool has_picture() const { return !image_.isNull(); }
    bool hasHeightForWidth() const override { return aspect_ > 0; }
    // Adding 0.5 rounds to the nearest pixel: 321 wide at 1.6 gives 200.625, thus 201. The -1 is
    // Qt's sign for no preferred height.
    int heightForWidth(int width) const override { return aspect_ > 0 ? static_cast<int>(width / aspect_ + 0.5) : -1; }
    QSize sizeHint() const override { return aspect_ > 0 ? QSize(320, heightForWidth(320)) : QWidget::sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), radius_, radius_);
        // Clipping comes before any drawing, so the background and the picture both get the
        // rounded corners.
        p.setClipPath(clip);
        p.fillRect(rect(), role("muted.background"));
        if (!image_.isNull()) {
            // Cover the frame, cutting what stands over on the longer side.
            const QSizeF scaled = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
            // Centres the scaled picture, so the excess is cut equally on both sides. A 400 by 300
            // picture in a 72 by 45 frame scales to 72 by 54 and starts at -4.5, losing 4.5 at the
            // top and at the bottom.
            const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                                scaled.height());
            p.drawImage(target, image_);
            return;
        }
        kit::paint_icon(p, QRectF(rect()), kit::Icon::BookOpen, 20, faint_icon());
    }

  private:
    QImage image_;
    double radius_;
    double aspect_;
};

}  // namespace

// The values are matched by position, so their order has to follow that of the fields in
// LearnTexts.
LearnTexts catalogue_learn_texts() {
    return {say(HomeText::SearchGuides),  say(HomeText::LearnStartHere),   say(HomeText::LearnProgress),
            say(HomeText::LearnNoMatch),  say(HomeText::LearnNoMatchBody), say(HomeText::LearnAllGuides),
            say(HomeText::LearnGuideOf),  say(HomeText::LearnPrevious),    say(HomeText::LearnNext),
            say(HomeText::LearnShowMe),   say(HomeText::LearnShowMeLine),  say(HomeText::LearnGoodToKnow),
            say(HomeText::LearnRead)};
}

// Walks the marks from left to right, copying the plain text before each one and wrapping the
// marked part in a styled span. In "Press Ctrl now" with a mark from 6 to 10, "Press " is copied,
// "Ctrl" is wrapped and " now" follows after the loop. The marks must be sorted and must not
// overlap, since the offset only moves forward. They count bytes and have to fall between whole
// characters, as each piece is decoded alone.
QString guide_text_html(std::string_view source, std::string_view product_name) {
    const GuideText shown = expand_guide_text(source, product_name);
    QString html;
    std::size_t at = 0;
    for (const auto& mark : shown.marks) {
        // Each piece is escaped after cutting; escaping the whole text first would lengthen it and
        // shift the mark offsets.
        html += q(std::string_view(shown.text).substr(at, mark.start - at)).toHtmlEscaped();
        const QString inner = q(std::string_view(shown.text).substr(mark.start, mark.end - mark.start)).toHtmlEscaped();
        if (mark.kind == GuideMark::Kind::label)
            html += "<span style=\"font-weight:600\">" + inner + "</span>";
        else
            html += "<span style=\"font-weight:500; background-color:rgba(128,128,128,0.22)\">" + inner + "</span>";
        at = mark.end;
    }
    html += q(std::string_view(shown.text).substr(at)).toHtmlEscaped();
    return html;
}

// The search field and scroll area have to exist before the final refresh(), which uses both.
LearnPanel::LearnPanel(LearnSource source, LearnedGuides learned, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), learned_(std::move(learned)) {
    setObjectName("learn-panel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(this);
    search_->setObjectName("learn-search");
    search_->setClearButtonEnabled(true);
    search_->addAction(QIcon(kit::icon_pixmap(kit::Icon::Search, 16, secondary_text())), QLineEdit::LeadingPosition);
    layout->addWidget(search_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("learn-list");
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll_, 1);
    // Each change of the text rebuilds the list, so results follow the typing.
    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });
    refresh();
}

// The guide counts as learned as soon as it is opened. A key that matches no guide is recorded
// too, and refresh() then shows the list.
void LearnPanel::open_guide(const std::string& key) {
    learned_.add(key);
    current_ = key;
    refresh();
    // Has to follow refresh(), which puts the previous scroll position back; an article would
    // otherwise open partway down.
    scroll_->verticalScrollBar()->setValue(0);
}

// The search text is left as it was, so the reader returns to the same filtered list.
void LearnPanel::close_guide() {
    current_.reset();
    refresh();
}

// Rebuilds only when an article is open and the width crosses the two-column threshold. The list
// does not depend on the width, and other resizes are left to the layouts.
void LearnPanel::set_width(float width) {
    const bool two_before = width_ >= kArticleTwoColumnWidth;
    width_ = width;
    if (current_ && two_before != (width_ >= kArticleTwoColumnWidth))
        refresh();
}

void LearnPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // This is the width of the whole panel, margins and scroll bar included, so the threshold is
    // measured against that.
    set_width(static_cast<float>(event->size().width()));
}

// Decodes a picture at most once per guide key and serves it from the cache afterwards. A null
// result is cached as well, so a failed decode is not tried again, and a new picture under the
// same key does not replace the cached one.
QImage LearnPanel::guide_picture(const Guide& guide) {
    if (guide.picture.empty() || !source_.decode_picture)
        return {};
    if (auto it = pictures_.find(guide.key); it != pictures_.end())
        return it->second;
    // Counts calls to the decoder, whether or not they yield an image.
    ++decoded_;
    return pictures_.emplace(guide.key, source_.decode_picture(guide.picture)).first->second;
}

void LearnPanel::refresh() {
    // Both views work on this one ordering, so an article's position and neighbours match the
    // order of the unfiltered list. Without a guides callback the list is empty.
    const auto guides = order_guides_by_group(source_.guides ? source_.guides() : std::vector<Guide>{});
    const LearnTexts texts = source_.texts ? source_.texts() : catalogue_learn_texts();
    search_->setPlaceholderText(q(texts.search_placeholder));
    QWidget* content = nullptr;
    if (current_) {
        // Stops at the first guide with the open key. If that guide is gone from the source,
        // content stays null and the list is built instead.
        for (std::size_t i = 0; i < guides.size() && !content; ++i)
            if (guides[i].key == *current_)
                content = build_article(guides, i, texts);
    }
    search_->setVisible(content == nullptr);
    if (!content)
        content = build_list(guides, texts);
    // Read before the swap, while the bar still belongs to the old content.
    const int kept = scroll_->verticalScrollBar()->value();
    // Taking the widget out first matters: setWidget() would otherwise delete the old content
    // immediately.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();  // a card or button of it may be running the handler that got here
    scroll_->setWidget(content);
    scroll_->verticalScrollBar()->setValue(kept);
}

// The caller decides about the read badge; this method does not consult the learned set itself.
QWidget* LearnPanel::meta_line(const Guide& guide, bool read, const LearnTexts& texts, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName("learn-meta");
    // Wraps when the items do not fit, as a read badge in a narrow side panel does not.
    auto* row = new tavel_app::editor::panels::FlowLayout(12, 2, line);
    row->setContentsMargins(0, 0, 0, 0);
    const auto item = [&](kit::Icon icon, const std::string& text, const QColor& colour, const QColor& icon_colour,
                          const char* name) {
        auto* box = new QWidget(line);
        auto* parts = new QHBoxLayout(box);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(4);
        parts->addWidget(icon_label(icon, 14, icon_colour, box));
        auto* shown = label(text, 12, 400, colour);
        shown->setObjectName(name);
        // Each icon and its text stay on one line; the flow layout moves whole items down instead.
        shown->setWordWrap(false);
        parts->addWidget(shown);
        row->addWidget(box);
    };
    item(kit::Icon::Clock, l10n::plural_text(HomeText::LearnMinReadOne, guide_minutes(guide)), secondary_text(),
         faint_icon(), "learn-minutes");
    // A guide without steps gets no step item, rather than a zero.
    if (const std::size_t steps = guide_step_count(guide); steps > 0)
        item(kit::Icon::ListOrdered, l10n::plural_text(HomeText::LearnStepOne, steps), secondary_text(), faint_icon(),
             "learn-steps");
    if (read)
        item(kit::Icon::CircleCheck, texts.read, read_mark(), read_mark(), "learn-read");
    return line;
}

QWidget* LearnPanel::card(const Guide& guide, const LearnTexts& texts) {
    // The key is captured by value because the guides live in a vector local to refresh(), which
    // is gone by the time of a click.
    auto* card = new Opener({.fill = "secondary.background", .radius = 12, .shadow = true},
                            [this, key = guide.key] { open_guide(key); }, guide.title);
    card->setObjectName(q("guide-" + guide.key));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(14);
    // An aspect of 0 leaves the size to the fixed 72 by 45 below, which has the same 1.6 ratio as
    // the article picture. With a null image the frame paints the book icon.
    auto* frame = new PictureFrame(guide_picture(guide), 8, 0, card);
    frame->setObjectName("guide-picture");
    frame->setFixedSize(72, 45);
    row->addWidget(frame, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(4);
    auto* title = label(guide.title, 13, 600, primary_text());
    title->setObjectName("guide-title");
    column->addWidget(title);
    if (!guide.summary.empty())
        column->addWidget(label(guide.summary, 12, 400, secondary_text()));
    const bool read = learned_.contains(guide.key);
    column->addWidget(meta_line(guide, read, texts, card));
    // Exposes the read state on the widget as a dynamic property, so it can be queried without
    // looking for the badge.
    card->setProperty("read", read);
    row->addLayout(column, 1);
    return card;
}

// Has three outcomes: an empty state when nothing is to be shown, a flat run of search hits in the
// order search_guides() gives them, or headed groups when the query is blank. The page has no
// parent until refresh() hands it to the scroll area.
QWidget* LearnPanel::build_list(const std::vector<Guide>& guides, const LearnTexts& texts) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(0);
    const std::string query = search_->text().toStdString();
    // Points into the guides argument, so it must not outlive this call. For a blank query it only
    // tells whether there are guides at all; the groups are built from the vector itself.
    std::vector<const Guide*> shown;
    const bool blank = is_blank_query(query);
    if (blank)
        for (const auto& guide : guides)
            shown.push_back(&guide);
    else
        for (const auto& hit : search_guides(guides, query, source_.product_name))
            shown.push_back(hit.guide);
    if (shown.empty()) {
        auto* empty = new ui::components::empty::EmptyState(page);
        empty->set({.id = "learn-empty", .title = texts.empty_title, .body = texts.empty_body, .icon = kit::Icon::Search});
        empty->setObjectName("learn-empty");
        column->addWidget(empty);
    } else if (!blank) {
        column->setSpacing(12);
        for (const auto* guide : shown)
            column->addWidget(card(*guide, texts));
    } else {
        // Counted ahead of the loop because the progress line stands above the cards it sums up.
        // With five groupless guides, two of them learned, done is 2 and groupless is 5; guides in
        // a named group do not count.
        std::size_t groupless = 0, done = 0;
        for (const auto& guide : guides)
            if (!guide.group) {
                ++groupless;
                done += learned_.contains(guide.key) ? 1 : 0;
            }
        bool first = true;
        std::size_t at = 0;
        // Each pass handles one run of guides sharing a group, and the inner loop moves the index
        // on. This relies on the guides being ordered by group: a group split in two would get its
        // heading twice.
        while (at < guides.size()) {
            // Bound to the first guide of the run, so it stays the same while the index advances
            // below.
            const std::optional<std::string>& group = guides[at].group;
            auto* heading = label(group.value_or(texts.start_here), 15, 600, primary_text());
            heading->setObjectName("learn-heading");
            if (!first)
                column->addSpacing(28);
            column->addWidget(heading);
            if (!group) {
                auto* progress = label(l10n::fill_placeholders(texts.progress, {{"done", std::to_string(done)},
                                                                                {"all", std::to_string(groupless)}}),
                                       12, 400, secondary_text());
                progress->setObjectName("learn-progress");
                column->addWidget(progress);
            }
            column->addSpacing(12);
            const int gap = group ? 12 : 16;
            bool first_card = true;
            // Two empty groups compare equal, so the groupless guides form a run of their own. The
            // first comparison is of a guide with itself, hence at least one card is added and the
            // outer loop ends.
            for (; at < guides.size() && guides[at].group == group; ++at) {
                if (!first_card)
                    column->addSpacing(gap);
                column->addWidget(card(guides[at], texts));
                first_card = false;
            }
            first = false;
        }
    }
    // Takes up the spare height, keeping the content at the top of a tall panel.
    column->addStretch(1);
    return page;
}

// Builds the page for the guide at the given index, which must be valid in the ordered vector. The
// index also yields the position text and the neighbours.
QWidget* LearnPanel::build_article(const std::vector<Guide>& guides, std::size_t at, const LearnTexts& texts) {
    const Guide& guide = guides[at];
    auto* page = new QWidget;
    page->setObjectName("learn-article");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* back = new Opener({.hover_fill = "muted.background", .radius = 6}, [this] { close_guide(); }, texts.all_guides, page);
    back->setObjectName("learn-back");
    back->setFixedHeight(28);
    auto* back_row = new QHBoxLayout(back);
    back_row->setContentsMargins(8, 0, 8, 0);
    back_row->setSpacing(4);
    back_row->addWidget(icon_label(kit::Icon::ChevronLeft, 16, primary_text(), back));
    auto* back_text = label(texts.all_guides, 13, 400, primary_text());
    // The back button has a fixed height, so its text must not wrap onto a second line.
    back_text->setWordWrap(false);
    back_row->addWidget(back_text);
    header->addWidget(back);
    header->addStretch(1);
    // The index is zero-based, so the first of seven guides fills in 1 and 7. The total covers all
    // groups.
    auto* position = label(
        l10n::fill_placeholders(texts.guide_of, {{"n", std::to_string(at + 1)}, {"all", std::to_string(guides.size())}}), 12,
        400, secondary_text());
    position->setObjectName("learn-position");
    position->setWordWrap(false);
    header->addWidget(position);
    column->addLayout(header);

    auto* title_block = new QVBoxLayout;
    title_block->setSpacing(8);
    auto* group = label(guide.group.value_or(texts.start_here), 12, 600, secondary_text());
    group->setObjectName("learn-group");
    title_block->addWidget(group);
    auto* title = label(guide.title, 18, 600, primary_text());
    title->setObjectName("learn-title");
    title_block->addWidget(title);
    if (!guide.summary.empty())
        title_block->addWidget(label(guide.summary, 14, 400, secondary_text()));
    title_block->addSpacing(4);
    // The read flag is passed as false, so an article shows no badge even though opening it has
    // marked the guide as learned.
    title_block->addWidget(meta_line(guide, false, texts, page));
    column->addLayout(title_block);

    // Without a picture the article leaves the frame out altogether, unlike a card, which keeps a
    // placeholder.
    if (QImage picture = guide_picture(guide); !picture.isNull()) {
        // The height follows the width at 1.6 to 1, so a frame 480 wide is 300 high.
        auto* frame = new PictureFrame(std::move(picture), 12, 1.6, page);
        frame->setObjectName("learn-picture");
        column->addWidget(frame);
    }

    // The button needs both the guide's own flag and a callback from the source; the handler calls
    // that callback without checking again.
    if (guide.show_me && source_.show_me) {
        auto* demo = new QVBoxLayout;
        demo->setSpacing(6);
        auto* show = new ui::components::button::Button(page);
        show->setObjectName("learn-show-me");
        // Copies the whole guide, since the reference into refresh()'s vector would dangle by the
        // time of the click.
        show->set({.id = "learn-show-me", .label = texts.show_me, .on_click = [this, g = guide] { source_.show_me(g); },
                   .icon = kit::Icon::Play, .kind = ui::components::button::ButtonKind::Primary});
        demo->addWidget(show, 0, Qt::AlignLeft);
        demo->addWidget(label(texts.show_me_line, 12, 400, secondary_text()));
        column->addLayout(demo);
    }

    const auto rich = [&](const std::string& text, QWidget* parent) {
        auto* shown = label("", 14, 400, primary_text());
        shown->setParent(parent);
        // Set explicitly because a label left to detect the format can take text without tags as
        // plain and show escapes such as &amp; literally.
        shown->setTextFormat(Qt::RichText);
        shown->setText(guide_text_html(text, source_.product_name));
        return shown;
    };
    // Blocks keep their order in the guide, and each kind gets its own widgets; a kind not tested
    // for here would add nothing.
    for (const auto& block : guide.blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block)) {
            column->addWidget(rich(p->text, page));
        } else if (const auto* s = std::get_if<Steps>(&block)) {
            auto* steps = new QVBoxLayout;
            steps->setSpacing(12);
            // Numbers come from the index, so they start at 1 again in every steps block.
            for (std::size_t i = 0; i < s->texts.size(); ++i) {
                auto* row = new QHBoxLayout;
                row->setSpacing(12);
                // The radius is half of the fixed size of 22, which turns the box into a circle.
                auto* badge = new Box({.radius = 11, .fill_colour = tint()}, page);
                badge->setObjectName("learn-step-number");
                badge->setFixedSize(22, 22);
                auto* number_box = new QHBoxLayout(badge);
                number_box->setContentsMargins(0, 0, 0, 0);
                auto* number = label(std::to_string(i + 1), 12, 600, primary_text());
                number->setAlignment(Qt::AlignCenter);
                number->setWordWrap(false);
                number_box->addWidget(number);
                row->addWidget(badge, 0, Qt::AlignTop);
                row->addWidget(rich(s->texts[i], page), 1);
                steps->addLayout(row);
            }
            column->addLayout(steps);
        } else if (const auto* t = std::get_if<Tip>(&block)) {
            auto* tip = new Box({.radius = 8, .fill_colour = tint()}, page);
            tip->setObjectName("learn-tip");
            auto* row = new QHBoxLayout(tip);
            row->setContentsMargins(14, 12, 14, 12);
            row->setSpacing(10);
            row->addWidget(icon_label(kit::Icon::Lightbulb, 16, primary_text(), tip), 0, Qt::AlignTop);
            auto* words = new QVBoxLayout;
            words->setSpacing(4);
            words->addWidget(label(texts.good_to_know, 13, 600, primary_text()));
            words->addWidget(rich(t->text, tip));
            row->addLayout(words, 1);
            column->addWidget(tip);
        }
    }

    auto* links = new QWidget(page);
    links->setObjectName("learn-links");
    auto* grid = new QGridLayout(links);
    grid->setContentsMargins(0, 20, 0, 0);
    grid->setSpacing(12);
    // Uses the width stored by set_width(), which rebuilds the article when this answer changes.
    const bool two = width_ >= kArticleTwoColumnWidth;
    // Makes one neighbour box, mirrored by direction: Previous has its arrow on the left, Next has
    // it on the right with right-aligned text. The click handler keeps a copy of the neighbour's
    // key.
    const auto link = [&](const Guide& neighbour, bool next) -> QWidget* {
        auto* box = new Opener({.hover_fill = "muted.background", .border = true, .radius = 12},
                               [this, key = neighbour.key] { open_guide(key); }, neighbour.title, links);
        box->setObjectName(next ? "learn-next" : "learn-previous");
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(4);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        auto* name = label(next ? texts.next : texts.previous, 12, 400, secondary_text());
        auto* target = label(neighbour.title, 13, 600, primary_text());
        if (next) {
            name->setAlignment(Qt::AlignRight);
            target->setAlignment(Qt::AlignRight);
        }
        words->addWidget(name);
        words->addWidget(target);
        if (!next)
            row->addWidget(icon_label(kit::Icon::ChevronLeft, 14, secondary_text(), box));
        row->addLayout(words, 1);
        if (next)
            row->addWidget(icon_label(kit::Icon::ChevronRight, 14, secondary_text(), box));
        return box;
    };
    // Previous takes the first cell and Next the second, so on two columns Next stands on the right
    // also when there is no Previous.
    if (at > 0)
        grid->addWidget(link(guides[at - 1], false), 0, 0);
    // Adding to the index avoids subtracting from an unsigned size. The last guide has no Next
    // link, and on one column Next goes to the row below Previous.
    if (at + 1 < guides.size())
        grid->addWidget(link(guides[at + 1], true), two ? 0 : 1, two ? 1 : 0);
    // Equal stretch divides the width evenly between the two links, however long their titles are.
    if (two) {
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    links->setProperty("columns", two ? 2 : 1);
    column->addSpacing(16);
    auto* rule = new QFrame(page);
    rule->setFixedHeight(1);
    // A plain widget does not paint its palette background unless told to; the line is nothing but
    // this fill, one pixel high.
    rule->setAutoFillBackground(true);
    QPalette p = rule->palette();
    p.setColor(QPalette::Window, role("border"));
    rule->setPalette(p);
    column->addWidget(rule);
    column->setSpacing(16);
    column->addWidget(links);
    column->addStretch(1);
    return page;
}

}  // namespace shell::learn
