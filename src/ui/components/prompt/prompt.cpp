/*
 * Asks a question in a frameless dialog and reports the chosen answer number through a callback.
 * The constructor corrects the record, builds the texts and buttons, fixes the size and connects
 * the callback to the dialog's finished signal. Clicks, keys and closing meet in answer(), which
 * stores the choice and ends the dialog, and that signal then delivers the number. The panel, its
 * border and its shadow are painted by hand inside a margin that the layout leaves free.
 */
#include "ui/components/prompt/prompt.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

#include "ui/components/button/button.h"
#include "ui/kit/icons.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace ui::components::prompt {
namespace {

using palette::Role;

constexpr int kWidth = 440;  // the panel's, without the room for its shadow
constexpr int kRadius = 12;
constexpr int kPadX = 24;
constexpr int kPadY = 20;
constexpr int kMark = 20;

// Looked up anew on each call, so a repaint after a theme switch takes the new colours.
const palette::BrandPalette& colors() { return palette::theme_variant_style(kit::current_theme().dark); }
QColor color(Role role) { return kit::qcolor(colors()[role]); }
QColor color(palette::Slot slot) { return kit::qcolor(colors()[slot]); }

QLabel* text_label(const std::string& words, kit::TypeScale scale, Role role) {
    auto* shown = new QLabel(kit::qt(words));
    shown->setTextFormat(Qt::PlainText);  // a document's name is never markup
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scale.apply(shown);
    // The colour is passed as a function, not a value, so it can be asked for again when the theme
    // changes.
    kit::theme_colours(shown, {{QPalette::WindowText, [role] { return color(role); }}});
    return shown;
}

// The sign beside the message, in the theme's colour of its level.
class Mark : public QWidget {
public:
    Mark(PromptLevel level, QWidget* parent) : QWidget(parent), level_(level) { setFixedSize(kMark, kMark); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool warning = level_ == PromptLevel::Warning;
        kit::paint_icon(p, QRectF(rect()), warning ? kit::Icon::AlertTriangle : kit::Icon::Info, kMark,
                        color(warning ? palette::kAmber : palette::kBlue));
    }

private:
    PromptLevel level_;
};

}  // namespace

Prompt::Prompt(QWidget* window, PromptRecord record, std::function<void(std::size_t)> done)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint), record_(std::move(record)) {
    // An empty list becomes one answer without a label, so there is at least one button to focus.
    // With no answers and a default of 3, the count is 1 and both default and cancel become 0.
    if (record_.answers.empty())
        record_.answers.push_back({});
    const std::size_t count = record_.answers.size();
    if (record_.default_answer >= count)
        record_.default_answer = 0;
    if (record_.cancel_answer >= count)
        record_.cancel_answer = 0;
    setObjectName(kit::qt(record_.id));
    setWindowTitle(record_.title.empty() ? QGuiApplication::applicationDisplayName() : kit::qt(record_.title));
    setAccessibleName(kit::qt(record_.message));
    setAccessibleDescription(kit::qt(record_.detail));
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, so a pointer to it must not be used after the answer
    // without a guard such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    kit::theme_colours(this, {{QPalette::Window, [] { return color(Role::surface); }},
                              {QPalette::WindowText, [] { return color(Role::text); }}});

    auto* body = new QVBoxLayout(this);
    // The shade is added to the padding because the panel is painted that far inside the widget,
    // and the contents must stay clear of the shadow.
    body->setContentsMargins(kit::kPanelShade + kPadX, kit::kPanelShade + kPadY, kit::kPanelShade + kPadX,
                             kit::kPanelShade + kPadY);
    body->setSpacing(20);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    if (record_.level != PromptLevel::Plain)
        top->addWidget(new Mark(record_.level, this), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    words->addWidget(text_label(record_.message, kit::TypeScale::title(), Role::text));
    if (!record_.detail.empty())
        words->addWidget(text_label(record_.detail, kit::TypeScale::body(), Role::muted_text));
    top->addLayout(words, 1);
    body->addLayout(top);

    // Laid out as the sheets' footers are: the confirming answer last, at the right end.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addStretch();
    // Sized before the loop because the buttons are made in display order but stored by answer
    // number. With three answers and default 0 the order is 1, 2, 0. Making them in that order
    // also gives Tab the same sequence.
    buttons_.resize(count);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < count; ++i)
        if (i != record_.default_answer)
            order.push_back(i);
    order.push_back(record_.default_answer);
    for (std::size_t i : order) {
        auto* made = new button::Button(this);
        const bool primary = i == record_.default_answer;
        made->set({.id = record_.id + "-answer-" + std::to_string(i),
                   .label = record_.answers[i],
                   .on_click = [this, i] { answer(i); },
                   .kind = primary ? button::ButtonKind::Primary : button::ButtonKind::Secondary});
        footer->addWidget(made);
        buttons_[i] = made;
    }
    body->addLayout(footer);

    const int room = 2 * (kit::kPanelShade + kPadX);
    // Wide answers can push the dialog past its usual width, so the row of buttons is not
    // squeezed.
    const int width = std::max(kWidth + 2 * kit::kPanelShade, footer->sizeHint().width() + room);
    // The labels wrap, so the height depends on the width and has to be worked out after it.
    setFixedSize(width, body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height());

    // The shared pointer lets the connected lambda empty the callback although its captures are
    // const. The callback is taken out before it runs, so a second finished signal finds nothing
    // to call. If the dialog ends without a stored choice, the cancel answer is reported.
    auto answer_once = std::make_shared<std::function<void(std::size_t)>>(std::move(done));
    connect(this, &QDialog::finished, this, [this, answer_once](int) {
        if (*answer_once)
            std::exchange(*answer_once, nullptr)(chosen_.value_or(record_.cancel_answer));
    });
}

// The first valid answer wins: a later call or an index out of range changes nothing.
void Prompt::answer(std::size_t index) {
    if (chosen_ || index >= buttons_.size())
        return;
    chosen_ = index;
    // This is QDialog::done, not the callback. Its code only tells cancel from the rest; the
    // number itself travels in chosen_, which therefore has to be set first.
    done(index == record_.cancel_answer ? QDialog::Rejected : QDialog::Accepted);
}

// QDialog also calls this when its window is closed, so that path ends in answer() as well.
void Prompt::reject() { answer(record_.cancel_answer); }

void Prompt::keyPressEvent(QKeyEvent* e) {
    // A focused button takes Enter and Space itself; Enter anywhere else is the default answer.
    if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            reject();
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            answer(record_.default_answer);
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

void Prompt::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The rectangle and radius must match those in paintEvent, or the cut would not follow the
    // painted edge.
    kit::cut_to_panel_on_x11(this, QRectF(rect()).adjusted(kit::kPanelShade, kit::kPanelShade, -kit::kPanelShade,
                                                           -kit::kPanelShade),
                             kRadius);
    buttons_[record_.default_answer]->setFocus(Qt::OtherFocusReason);
}

void Prompt::paintEvent(QPaintEvent*) {
    const bool dark = colors().is_dark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(kit::kPanelShade, kit::kPanelShade, -kit::kPanelShade, -kit::kPanelShade);
    // Cut to the panel, its edge pixels have nothing to blend with: they take the panel's colour
    // rather than show a shadow's pixels as dark specks.
    if (mask().isEmpty())
        kit::paint_panel_shadow(p, panel, dark, kRadius);
    else
        p.fillRect(rect(), color(Role::surface));
    // The half-pixel inset centres the one-pixel pen on whole pixels, which keeps the straight
    // edges sharp; the radius shrinks by the same half.
    p.setPen(QPen(color(Role::border), 1));
    p.setBrush(color(Role::surface));
    p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
}

// Returns before the question is answered, so whatever `done` refers to must live until then.
Prompt* open_prompt(QWidget* window, PromptRecord record, std::function<void(std::size_t)> done) {
    auto* prompt = new Prompt(window, std::move(record), std::move(done));
    prompt->open();
    return prompt;
}

}  // namespace ui::components::prompt
