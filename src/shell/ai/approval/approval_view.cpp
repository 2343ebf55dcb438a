/*
 * Turns a proposed change into a question on screen and carries the user's decision back to
 * whoever asked. ask_approval has the texts cut and neutralised, puts them in a dialog around an
 * ApprovalView, and hands the asker a PendingApproval with a sending end of its own. A clicked
 * button goes through answer to the sender, and a delivered decision makes the dialog close
 * itself. The asker can decide too, through resolve, which sends first and then closes the dialog.
 * Both ends feed one channel that takes a single decision, so whichever comes second is told that
 * it was not delivered.
 */
#include "shell/ai/approval/approval_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "shell/ai/approval/shown_text.h"
#include "shell/ai/approval/text_block.h"
#include "ui/components/button/button.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/kit/layouts.h"

namespace shell::ai::approval {
namespace {

using l10n::AssistantText;
using ui::kit::TypeScale;

constexpr const char* kForeground = "foreground";
constexpr const char* kMuted = "muted.foreground";
constexpr int kIndent = 48;
constexpr int kPreviewMaxHeight = 180;

// Neutralising comes first, so the length limit is applied to the text as the user will see it.
std::string shown(std::string_view text) {
    return shorten_text(neutralise_controls(text));
}

TextBlock* text_block(std::string_view text, TypeScale style, const char* color, QWidget* parent) {
    return new TextBlock(ui::kit::qt(text), style, color, parent);
}

// The 4 px dot of a detail row, 7 px down so that it sits on the middle of the first 18 px line.
class Bullet : public QWidget {
  public:
    // The dot's centre lies at 7 + 2 = 9, half of an 18 px line. The height of 11 ends exactly at
    // the dot's lower edge.
    explicit Bullet(QWidget* parent) : QWidget(parent) { setFixedSize(4, 7 + 4); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is looked up at each paint, not kept, so a repaint follows a changed theme.
        p.setBrush(ui::kit::current_theme().color(kMuted));
        p.drawEllipse(QRectF(0, 7, 4, 4));
    }
};

// The framed box of preview lines: at most 180 px high, scrolling its lines when they are taller.
// It places its scroll area itself: a layout of its own would answer for its height.
class PreviewBox : public QWidget {
  public:
    explicit PreviewBox(QWidget* parent) : QWidget(parent) {
        setObjectName("ai-approval-preview");
        setMaximumHeight(kPreviewMaxHeight);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        // With no sideways scrolling and a resizable inner widget, the lines are laid out to the
        // width of the viewport, and just their height can overflow.
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll_->setWidgetResizable(true);
        scroll_->viewport()->setAutoFillBackground(false);
        lines_ = new QWidget;
        lines_->setAutoFillBackground(false);
        auto* column = new QVBoxLayout(lines_);
        column->setContentsMargins(9, 9, 9, 9);  // 10 from the outer edge, with the border
        column->setSpacing(4);
        // The scroll area takes ownership of lines_, which was made without a parent. Its layout
        // has to be in place before this call, or the scroll area cannot size it properly.
        scroll_->setWidget(lines_);
    }

    // The cast holds because the constructor gives lines_ a QVBoxLayout and nothing here replaces
    // it.
    QVBoxLayout* lines() const { return static_cast<QVBoxLayout*>(lines_->layout()); }

    bool hasHeightForWidth() const override { return true; }
    // The lines get the width less the 1 px border on either side, and the border is added back to
    // the height. Lines of 100 px make a box of 102, while lines of 300 px would make 302 and are
    // held at 180. A width below 2 is treated as 0 for the lines.
    int heightForWidth(int width) const override {
        return std::min(kPreviewMaxHeight, lines()->totalHeightForWidth(std::max(0, width - 2)) + 2);
    }
    QSize sizeHint() const override {
        const int width = lines()->totalSizeHint().width() + 2;
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

  protected:
    // Leaves one pixel free on each side for the painted border, the same 2 px that heightForWidth
    // and sizeHint add.
    void resizeEvent(QResizeEvent*) override { scroll_->setGeometry(rect().adjusted(1, 1, -1, -1)); }
    void paintEvent(QPaintEvent*) override {
        const auto& theme = ui::kit::current_theme();
        QColor fill = theme.color(kForeground);
        // Scales the theme colour's own alpha, so a colour that is already translucent becomes
        // fainter still; an opaque one ends at 5 percent.
        fill.setAlphaF(fill.alphaF() * 0.05f);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(theme.color("border"), 1));
        p.setBrush(fill);
        // Half a pixel inwards puts the middle of the 1 px pen on pixel centres, so the straight
        // edges are drawn sharp instead of smeared over two pixels.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

  private:
    QScrollArea* scroll_;
    QWidget* lines_;
};

// A row that starts 48 px in from the view's left edge.
QHBoxLayout* indented(QVBoxLayout* root) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kIndent, 0, 0, 0);
    row->setSpacing(0);
    root->addLayout(row);
    return row;
}

}  // namespace

ApprovalContents prepare_contents(const tavel_app::ai::ChangePreview& change, std::string_view client,
                                  ToolKind kind) {
    ApprovalContents c;
    // Items past the eighth are dropped without a trace in the view: of nine, the last is not
    // mentioned.
    const std::size_t details = std::min(change.items.size(), kMaxDetails);
    for (std::size_t i = 0; i < details; ++i)
        c.details.push_back(shown(change.items[i]));
    // Unlike the details, the lines are kept in full number, because render needs the total to say
    // how many it leaves out.
    for (const std::string& line : change.lines)
        c.preview.push_back(shown(line));
    c.title = shown(change.headline);
    // Names are shown whole; only what could disguise them goes.
    if (!change.document.empty())
        c.document = neutralise_controls(change.document);
    c.undoable = change.undoable;
    c.client = neutralise_controls(client);
    c.kind = kind;
    return c;
}

ApprovalView::ApprovalView(ApprovalContents contents, DecisionSender answer, QWidget* parent)
    : QWidget(parent), contents_(std::move(contents)), answer_(std::move(answer)) {
    render();
}

// Also serves as the rebuild after a language change: contents_ stays as it was, and just the
// catalogue texts are fetched anew.
void ApprovalView::render() {
    // On the first run, from the constructor, there is no layout yet. Later the old one must be
    // deleted before the new root is made, since a widget accepts no second layout; deleting it
    // does not delete the widgets it placed, which is why they are retired separately.
    if (QLayout* old = layout()) {
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            ui::kit::retire(child);
        delete old;
    }
    const ApprovalContents& c = contents_;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(14);

    auto* heading_row = new QHBoxLayout;
    heading_row->setSpacing(12);
    heading_row->setAlignment(Qt::AlignTop);
    auto* heading = new QWidget(this);
    heading->setObjectName("ai-approval-heading");
    heading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    heading->setMinimumWidth(0);
    auto* heading_column = new QVBoxLayout(heading);
    heading_column->setContentsMargins(0, 0, 0, 0);
    heading_column->setSpacing(4);
    heading_column->addWidget(text_block(
        l10n::fill_placeholders(l10n::text(AssistantText::ApprovalHeading), {{"client", c.client}}),
        TypeScale::title(), kForeground, heading));
    heading_column->addWidget(text_block(c.title, TypeScale::body(), kForeground, heading));
    if (c.document)
        heading_column->addWidget(text_block(
            l10n::fill_placeholders(l10n::text(AssistantText::ApprovalDocument), {{"name", *c.document}}),
            TypeScale::small(), kMuted, heading));
    heading_row->addWidget(heading, 1);
    root->addLayout(heading_row);

    if (!c.details.empty()) {
        auto* list = new QWidget(this);
        list->setObjectName("ai-approval-details");
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(kIndent, 0, 0, 0);
        rows->setSpacing(6);
        for (const std::string& detail : c.details) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            row->setAlignment(Qt::AlignTop);
            row->addWidget(new Bullet(list), 0, Qt::AlignTop);
            row->addWidget(text_block(detail, TypeScale::body(), kForeground, list), 1);
            rows->addLayout(row);
        }
        root->addWidget(list);
    }

    if (!c.preview.empty()) {
        auto* box = new PreviewBox(this);
        const std::size_t shown_lines = std::min(c.preview.size(), kShownPreviewLines);
        for (std::size_t i = 0; i < shown_lines; ++i)
            box->lines()->addWidget(text_block(c.preview[i], TypeScale::small(), kForeground, box));
        // The strict comparison also keeps the unsigned subtraction from wrapping. Twelve lines
        // get no extra row; thirteen give twelve and a count of 1.
        if (c.preview.size() > kShownPreviewLines) {
            const std::string more = std::to_string(c.preview.size() - kShownPreviewLines);
            box->lines()->addWidget(text_block(
                l10n::fill_placeholders(l10n::text(AssistantText::ApprovalMore), {{"count", more}}),
                TypeScale::small(), kMuted, box));
        }
        indented(root)->addWidget(box);
    }

    if (c.undoable) {
        auto* note =
            text_block(l10n::text(AssistantText::ApprovalUndoNote), TypeScale::small(), kMuted, this);
        note->setObjectName("ai-approval-undo");
        indented(root)->addWidget(note);
    }

    using ui::components::button::Button;
    using ui::components::button::ButtonKind;
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    // The stretch takes the spare width on the left and pushes the buttons to the right-hand end.
    buttons->addStretch(1);
    auto add_button = [&](const char* id, AssistantText label, ButtonKind kind, ApprovalDecision decision) {
        ui::components::button::ButtonRecord record;
        record.id = id;
        record.label = std::string(l10n::text(label));
        // Copies the decision, because the click comes long after render and this helper's
        // arguments are gone.
        record.on_click = [this, decision] { answer(decision); };
        record.kind = kind;
        auto* button = new Button(this);
        button->set(std::move(record));
        buttons->addWidget(button);
    };
    add_button("ai-deny", AssistantText::DontAllow, ButtonKind::Ghost, ApprovalDecision::Deny);
    if (c.kind == ToolKind::Edit)
        add_button("ai-allow-session", AssistantText::AllowForSession, ButtonKind::Secondary,
                   ApprovalDecision::AllowForSession);
    add_button("ai-allow-once", AssistantText::AllowOnce, ButtonKind::Primary, ApprovalDecision::AllowOnce);
    root->addLayout(buttons);
}

bool ApprovalView::answer(ApprovalDecision decision) {
    // Whoever waits may react by closing the dialog, and this view with it.
    QPointer<ApprovalView> self(this);
    const bool delivered = answer_.send(decision);
    // The order of the tests matters: self is checked before on_delivered, a member that no longer
    // exists if the send has led to this view being destroyed. For the same reason the result is
    // returned from a local.
    if (delivered && self && on_delivered)
        on_delivered();
    return delivered;
}

void ApprovalView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

ApprovalDialog::ApprovalDialog(ApprovalContents contents, DecisionSender answer, QWidget* window)
    : QDialog(window) {
    // The dialog deletes itself once closed, so PendingApproval holds it through a QPointer that
    // then turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setFixedWidth(kDialogWidth);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(20, 20, 20, 20);
    view_ = new ApprovalView(std::move(contents), std::move(answer), this);
    frame->addWidget(view_);
    view_->on_delivered = [this] { close_answered(); };
}

void ApprovalDialog::close_answered() {
    // While reject is running, its own delivered Deny arrives here by way of on_delivered;
    // returning early leaves the closing to reject. The Accepted result means that the question
    // was answered, not that the change was allowed: a click on the deny button ends here as well.
    if (!rejecting_ && isVisible())
        done(QDialog::Accepted);
}

void ApprovalDialog::reject() {
    // Has to be set before the answer goes out, because delivery calls close_answered before
    // answer returns.
    rejecting_ = true;
    view_->answer(ApprovalDecision::Deny);
    // Runs whatever answer returned, so a question nobody waits for any more can still be closed.
    QDialog::reject();
}

bool PendingApproval::resolve(ApprovalDecision decision) {
    if (!answer.send(decision))
        return false;
    // This send bypasses the view, so on_delivered does not run and the dialog has to be closed
    // from here.
    if (window && dialog)
        dialog->close_answered();
    return true;
}

std::expected<PendingApproval, tavel_app::ai::ToolError> ask_approval(
    QWidget* main_window, const tavel_app::ai::ChangePreview& change, std::string_view client, ToolKind kind,
    DecisionSender answer) {
    if (!main_window)
        return std::unexpected(tavel_app::ai::ToolError{tavel_app::ai::ToolErrorCode::Busy,
                                                        "The app has no window open to ask the user in."});
    // The dialog receives a copy of the sender. The original is moved into the result afterwards,
    // so the asker can still decide after the dialog has gone.
    auto* dialog = new ApprovalDialog(prepare_contents(change, client, kind), answer, main_window);
    dialog->open();
    return PendingApproval{main_window, dialog, std::move(answer)};
}

}  // namespace shell::ai::approval
