/*
 * Builds the rich tooltip and attaches it to widgets. install_tip() registers a builder that makes
 * a fresh Tip from its stored content when called. The constructor measures the texts and fixes
 * the size once, and paintEvent() lays out the same parts with the same paddings and gaps. The two
 * must change together, or text would be cut off or leave a hole.
 */
#include "ui/components/tooltip/tip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "ui/components/kbd/kbd.h"
#include "ui/kit/keymap.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"
#include "ui/kit/tip_host.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace ui::components::tooltip {
namespace {

constexpr int kShade = kit::kPanelShade;
constexpr float kPadX = 11, kPadY = 9;

const kit::TypeScale kTitle = kit::TypeScale::body_strong();
const kit::TypeScale kDetail = kit::TypeScale::small();

// Turns the measured height into a whole number of lines and multiplies by the type scale's own
// line height, so the result does not follow the font's spacing. The huge rectangle height keeps
// the wrapping from being limited, and the count is at least 1.
float wrapped_height(const std::string& text, float width) {
    const QFontMetricsF metrics(kDetail.font());
    const QRectF r = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, kit::qt(text));
    const int lines = std::max(1, static_cast<int>(std::lround(r.height() / metrics.lineSpacing())));
    return static_cast<float>(lines * kDetail.line_height);
}

// Comparisons in the total order of floats: a NaN width is the largest, then capped.
float total_max(float a, float b) { return std::isnan(a) || a > b ? a : b; }

}  // namespace

Tip* Tip::build(TipContent content) { return new Tip(std::move(content)); }

Tip::Tip(TipContent content, QWidget* parent) : QWidget(parent), content_(std::move(content)) {
    setObjectName("tip");
    setAttribute(Qt::WA_TranslucentBackground);
    // The sentence is fixed here in the current language; a later language change does not alter
    // an existing tip.
    if (content_.alias)
        alias_text_ = l10n::fill_placeholders(l10n::text(l10n::ComponentsText::AlsoCalled), {{"name", *content_.alias}});
    // The chip's own width and its 8 px gap: a fixed allowance cut long shortcuts' titles short.
    const float chip = content_.shortcut
                           ? static_cast<float>(kbd::kbd_size({kit::format_keystroke(*content_.shortcut), std::nullopt}).width()) + 8
                           : 0.0f;
    float widest = kit::label_width(content_.title, 13, 600, 0) + chip;
    if (content_.description)
        widest = total_max(widest, kit::label_width(*content_.description, 12, 400, 0));
    if (content_.alias)
        widest = total_max(widest, kit::label_width(alias_text_, 12, 400, 0));
    // The 22 px are the padding on both sides. A title of 80 px with a 42 px chip gives 80 + 42 +
    // 8 + 22 = 152 px. A NaN width passes no comparison, so it is tested for separately and falls
    // back to the cap.
    box_width_ = widest + 22;
    if (std::isnan(box_width_) || box_width_ > 300)
        box_width_ = 300;
    // At the 300 px cap the paragraphs have 278 px to wrap in.
    const float inner = box_width_ - 2 * kPadX;
    box_height_ = 2 * kPadY + static_cast<float>(kTitle.line_height);
    if (content_.description)
        box_height_ += 3 + wrapped_height(*content_.description, inner);
    if (content_.alias)
        box_height_ += 4 + wrapped_height(alias_text_, inner);
    // Rounds up, so the fractional box fits, and adds the shadow's margin on each side.
    setFixedSize(static_cast<int>(std::ceil(box_width_)) + 2 * kShade, static_cast<int>(std::ceil(box_height_)) + 2 * kShade);
}

QRectF Tip::box() const { return {kShade, kShade, box_width_, box_height_}; }

void Tip::paintEvent(QPaintEvent*) {
    const auto& colors = palette::theme_variant_style(kit::current_theme().dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = box();
    kit::paint_panel_shadow(p, panel, colors.is_dark);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::qcolor(colors[palette::kInputBackground]));
    p.drawRoundedRect(panel, 8, 8);

    const QRectF inner = panel.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    // Where the title must end; the chip, if there is one, moves it left by its width and the 8 px
    // gap.
    float title_right = static_cast<float>(inner.right());
    if (content_.shortcut) {
        const kbd::Kbd chip{kit::format_keystroke(*content_.shortcut), std::nullopt};
        const QSizeF size = kbd::kbd_size(chip);
        kbd::paint_kbd(p, QPointF(inner.right() - size.width(), inner.top()), chip);
        title_right -= static_cast<float>(size.width()) + 8;
    }
    p.setFont(kTitle.font());
    p.setPen(kit::qcolor(colors[palette::kForeground]));
    // A chip wider than the panel would make this negative, so the width stops at 0.
    const QRectF title(inner.left(), inner.top(), std::max(0.0, title_right - inner.left()), kTitle.line_height);
    p.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(kTitle.font()).elidedText(kit::qt(content_.title), Qt::ElideRight, title.width()));
    float y = static_cast<float>(title.bottom());
    p.setFont(kDetail.font());
    // Draws one wrapped text below the previous one and moves y past it. The margins 3 and 4 are
    // the ones the constructor added to the height.
    auto paragraph = [&](const std::string& text, float margin, palette::Slot slot) {
        y += margin;
        const float h = wrapped_height(text, static_cast<float>(inner.width()));
        p.setPen(kit::qcolor(colors[slot]));
        p.drawText(QRectF(inner.left(), y, inner.width(), h), Qt::TextWordWrap, kit::qt(text));
        y += h;
    };
    if (content_.description)
        paragraph(*content_.description, 3, palette::kAccent);
    if (content_.alias)
        paragraph(alias_text_, 4, palette::kMutedForeground);
}

// Applies only to a tip that is its own window, not to one embedded in another widget. The radius
// 8 matches the panel's corners in paintEvent().
void Tip::showEvent(QShowEvent*) {
    if (isWindow()) kit::cut_to_panel_on_x11(this, box(), 8);
}

void install_tip(QWidget* widget, std::optional<TipContent> content) {
    if (!content) {
        kit::set_tip(widget, nullptr);
        return;
    }
    // The builder owns its copy of the content, so the caller's need not outlive this call.
    kit::set_tip(widget, [content = std::move(*content)]() -> QWidget* { return Tip::build(content); });
}

}  // namespace ui::components::tooltip
