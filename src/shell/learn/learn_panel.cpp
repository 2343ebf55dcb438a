#include "shell/learn/learn_panel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "l10n/placeholders.h"
#include "shell/learn/markup.h"
#include "shell/learn/search.h"
#include "ui/components/empty/empty_state.h"

namespace shell::learn {
namespace {

QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A guide card: a click, or Enter or Space without modifiers while focused, opens it.
class GuideCard : public QFrame {
  public:
    GuideCard(std::function<void()> open, QWidget* parent) : QFrame(parent), open_(std::move(open)) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFrameShape(QFrame::StyledPanel);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            open_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                  Qt::MetaModifier)) == 0;
        if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
            event->accept();
            open_();
            return;
        }
        QFrame::keyPressEvent(event);
    }

  private:
    std::function<void()> open_;
};

QLabel* wrapped(const QString& text, QWidget* parent, int size = 0, int weight = 400) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    if (size > 0)
        font.setPixelSize(size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    return label;
}

}  // namespace

QString guide_text_html(std::string_view source, std::string_view product_name) {
    const GuideText shown = expand_guide_text(source, product_name);
    QString html;
    std::size_t at = 0;
    for (const auto& mark : shown.marks) {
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

LearnPanel::LearnPanel(LearnSource source, LearnedGuides learned, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), learned_(std::move(learned)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(this);
    search_->setObjectName("learn-search");
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("learn-list");
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll_, 1);
    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });
    refresh();
}

void LearnPanel::open_guide(const std::string& key) {
    learned_.add(key);
    current_ = key;
    refresh();
    scroll_->verticalScrollBar()->setValue(0);
}

void LearnPanel::close_guide() {
    current_.reset();
    refresh();
}

void LearnPanel::refresh() {
    const auto guides = order_guides_by_group(source_.guides ? source_.guides() : std::vector<Guide>{});
    const LearnTexts texts = source_.texts ? source_.texts() : LearnTexts{};
    search_->setPlaceholderText(q(texts.search_placeholder));
    QWidget* content = nullptr;
    if (current_) {
        for (std::size_t i = 0; i < guides.size(); ++i)
            if (guides[i].key == *current_)
                content = build_article(guides, i, texts);
    }
    search_->setVisible(content == nullptr);
    if (!content)
        content = build_list(guides, texts);
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();  // a card or button of it may be running the handler that got here
    scroll_->setWidget(content);
}

QWidget* LearnPanel::card(const Guide& guide) {
    auto* card = new GuideCard([this, key = guide.key] { open_guide(key); }, nullptr);
    card->setObjectName(q("guide-" + guide.key));
    auto* column = new QVBoxLayout(card);
    const bool read = learned_.contains(guide.key);
    auto* title = wrapped(q(guide.title) + (read ? QStringLiteral("  \u2713") : QString()), card, 14, 600);
    title->setObjectName("guide-title");
    column->addWidget(title);
    column->addWidget(wrapped(q(guide.summary), card, 12));
    card->setProperty("read", read);
    return card;
}

QWidget* LearnPanel::build_list(const std::vector<Guide>& guides, const LearnTexts& texts) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    const std::string query = search_->text().toStdString();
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
        empty->set({.id = "learn-empty", .title = texts.empty_title, .body = texts.empty_body});
        empty->setObjectName("learn-empty");
        column->addWidget(empty);
    } else if (!blank) {
        column->setSpacing(12);
        for (const auto* guide : shown)
            column->addWidget(card(*guide));
    } else {
        std::optional<std::string> section;
        bool first = true;
        std::size_t groupless = 0, done = 0;
        for (const auto& guide : guides)
            if (!guide.group) {
                ++groupless;
                done += learned_.contains(guide.key) ? 1 : 0;
            }
        for (const auto& guide : guides) {
            const std::string heading = guide.group.value_or(texts.start_here);
            if (first || section != heading) {
                auto* title = wrapped(q(heading), page, 16, 600);
                if (!first)
                    column->addSpacing(16);
                column->addWidget(title);
                if (!guide.group) {
                    auto* progress = wrapped(
                        q(l10n::fill_placeholders(texts.progress, {{"done", std::to_string(done)}, {"all", std::to_string(groupless)}})),
                        page, 12);
                    progress->setObjectName("learn-progress");
                    progress->setForegroundRole(QPalette::PlaceholderText);
                    column->addWidget(progress);
                }
                section = heading;
                first = false;
            }
            column->addWidget(card(guide));
        }
    }
    column->addStretch(1);
    return page;
}

QWidget* LearnPanel::build_article(const std::vector<Guide>& guides, std::size_t at, const LearnTexts& texts) {
    const Guide& guide = guides[at];
    auto* page = new QWidget;
    page->setObjectName("learn-article");
    auto* column = new QVBoxLayout(page);
    auto* back = new QPushButton(q("\u2190 " + texts.all_guides), page);
    back->setObjectName("learn-all-guides");
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] { close_guide(); });
    column->addWidget(back, 0, Qt::AlignLeft);
    auto* position = wrapped(
        q(l10n::fill_placeholders(texts.guide_of, {{"n", std::to_string(at + 1)}, {"all", std::to_string(guides.size())}})), page, 12);
    position->setObjectName("learn-position");
    column->addWidget(position);
    column->addWidget(wrapped(q(guide.title), page, 22, 700));
    if (!guide.picture.empty()) {
        QPixmap picture;
        if (picture.loadFromData(guide.picture.data(), static_cast<uint>(guide.picture.size()))) {
            auto* shown = new QLabel(page);
            shown->setPixmap(picture.scaledToWidth(std::min(picture.width(), 400), Qt::SmoothTransformation));
            column->addWidget(shown);
        }
    }
    const auto rich = [&](const std::string& text) {
        auto* label = wrapped(guide_text_html(text, source_.product_name), page, 14);
        label->setTextFormat(Qt::RichText);
        return label;
    };
    for (const auto& block : guide.blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block)) {
            column->addWidget(rich(p->text));
        } else if (const auto* s = std::get_if<Steps>(&block)) {
            for (std::size_t i = 0; i < s->texts.size(); ++i) {
                auto* row = new QHBoxLayout;
                auto* number = wrapped(QString::number(i + 1) + ".", page, 14, 600);
                number->setAlignment(Qt::AlignTop);
                number->setFixedWidth(24);
                row->addWidget(number);
                row->addWidget(rich(s->texts[i]), 1);
                column->addLayout(row);
            }
        } else if (const auto* t = std::get_if<Tip>(&block)) {
            auto* tip = rich(t->text);
            tip->setObjectName("learn-tip");
            tip->setFrameShape(QFrame::StyledPanel);
            tip->setMargin(10);
            column->addWidget(tip);
        }
    }
    if (guide.show_me && source_.show_me) {
        auto* show = new QPushButton(q(texts.show_me), page);
        show->setObjectName("learn-show-me");
        connect(show, &QPushButton::clicked, this, [this, g = guide] { source_.show_me(g); });
        column->addWidget(show, 0, Qt::AlignLeft);
    }
    auto* nav = new QHBoxLayout;
    if (at > 0) {
        auto* previous = new QPushButton(q(texts.previous + ": " + guides[at - 1].title), page);
        previous->setObjectName("learn-previous");
        connect(previous, &QPushButton::clicked, this, [this, key = guides[at - 1].key] { open_guide(key); });
        nav->addWidget(previous);
    }
    nav->addStretch(1);
    if (at + 1 < guides.size()) {
        auto* next = new QPushButton(q(texts.next + ": " + guides[at + 1].title), page);
        next->setObjectName("learn-next");
        connect(next, &QPushButton::clicked, this, [this, key = guides[at + 1].key] { open_guide(key); });
        nav->addWidget(next);
    }
    column->addLayout(nav);
    column->addStretch(1);
    return page;
}

}  // namespace shell::learn
