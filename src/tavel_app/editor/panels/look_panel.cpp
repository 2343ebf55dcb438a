/*
 * Builds the section where a clip's colour look is chosen and its strength set. The constructor
 * reads the clip once at the given offset, lays out one swatch per look and adds a strength slider
 * when a look is on; edits leave through ops by clip id, and the panel does not update itself
 * afterwards. One look number, 0 for none up to 8, runs through the name table, the ColorLook
 * cast, the drag data and the effect's parameter. Swatch pictures are the media's still put
 * through each look, kept in LookPreviewCache when the sources provide one.
 */
#include "tavel_app/editor/panels/look_panel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "tavel_app/editor/panels/media_drag.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "tavel_app/render/looks/color_look.h"
#include "ui/components/section/section.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/flags.h"
#include "ui/kit/type_scale.h"

#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {
namespace {

using l10n::PanelText;
using render::looks::ColorLook;

// Indexed by look number, so the order must match the values of ColorLook; a new look needs its
// name at the same position.
constexpr PanelText kLookNames[] = {PanelText::LookNone,  PanelText::LookWarm,        PanelText::LookCool,
                                    PanelText::LookFilm,  PanelText::LookBlockbuster, PanelText::LookFaded,
                                    PanelText::LookNoir,  PanelText::LookVivid,       PanelText::LookVintage};

// The first matching effect wins and later ones are ignored. The pointer leads into the clip's own
// effects, so use it only while the clip is alive and unchanged; null means the clip has no look.
const document::Effect* look_effect(const document::Clip& clip) {
    for (const auto& effect : *clip.effects)
        if (effect->kind == "color.look") return &*effect;
    return nullptr;
}

QColor through(uint8_t look, const render::looks::Rgb& colour) {
    const render::looks::Rgb out = render::looks::apply_look_to_color(static_cast<ColorLook>(look), colour);
    return QColor::fromRgbF(out[0], out[1], out[2]);
}

// The preview box of a swatch: the still through the look, or the look's two test bands.
class LookBox : public QWidget {
  public:
    // The name is chosen from the member because the parameter has already been moved from.
    LookBox(uint8_t look, QImage picture) : look_(look), picture_(std::move(picture)) {
        setObjectName(picture_.isNull() ? "look-bands" : "look-picture");
        setFixedHeight(52);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        p.setClipPath(clip);
        p.fillRect(rect(), role(Colour::shade));
        if (!picture_.isNull()) {
            // Scales the still to cover the box and centres it, and the rounded clip cuts off the
            // excess. A 1600x900 still in a 100x52 box becomes 100x56.25 and starts at y = -2.125.
            const QSizeF size = QSizeF(picture_.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()),
                        picture_);
            return;
        }
        // Without a still, a bluish band over an orange one shows what the look does to cool and
        // warm colours. The lower band takes the remaining height, so an odd height leaves no gap.
        const int half = height() / 2;
        p.fillRect(QRect(0, 0, width(), half), through(look_, {0.35f, 0.55f, 0.85f}));
        p.fillRect(QRect(0, half, width(), height() - half), through(look_, {0.85f, 0.55f, 0.35f}));
    }

  private:
    uint8_t look_;
    QImage picture_;
};

// A look: a click gives it to the clip shown, a drag to the clip it is let go on.
class LookSwatch : public QWidget {
  public:
    // The look indexes kLookNames, so it must be 0 to 8. The small margin leaves room for the tint
    // of the current swatch to show around its content.
    LookSwatch(uint8_t look, bool current, QImage picture, std::function<void()> click)
        : look_(look), current_(current), click_(std::move(click)) {
        setObjectName(QString::fromStdString(fmt::format("look-{}", look)));
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(2, 2, 2, 2);
        column->setSpacing(4);
        column->addWidget(new LookBox(look, std::move(picture)));
        auto* name = new QLabel(QString::fromStdString(panel_text(kLookNames[look])), this);
        name->setObjectName("look-name");
        name->setFont(ui::kit::interface_font(12, current ? 600 : 400));
        set_text_colour(name, Colour::text);
        column->addWidget(name);
    }
    bool current() const { return current_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!current_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(role(Colour::accent_tint));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    void mousePressEvent(QMouseEvent* e) override { press_.press(e); }
    // The drag carries the look number as decimal text, for example "3", under kLookDragType; a
    // drop target has to parse it back.
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!press_.drag_starts(e)) return;
        auto* data = new QMimeData;
        data->setData(kLookDragType, QByteArray::number(look_));
        start_panel_drag(this, data, panel_text(kLookNames[look_]));
    }
    // The look is applied on release, not on press, since the same press may still turn into a
    // drag.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (press_.clicked(this, e)) click_();
    }

  private:
    uint8_t look_;
    bool current_;
    std::function<void()> click_;
    PanelPress press_;
};

}  // namespace

// The value is read at the given time and forced into 0 to 8: 2.6 gives 3, 0.4 and -3 give 0, 12
// gives 8. The NaN test and the clamp come before the cast because converting NaN or an
// out-of-range double to an integer is undefined. A missing effect or parameter counts as no look.
uint8_t current_look(const document::Clip& clip, document::time::Rational time) {
    const document::Effect* effect = look_effect(clip);
    if (effect == nullptr) return 0;
    auto found = effect->params.find("look");
    if (found == effect->params.end()) return 0;
    const double value = std::round(found->second.number_at(time));
    if (std::isnan(value) || value <= 0) return 0;
    return static_cast<uint8_t>(std::min(value, 8.0));
}

// A missing effect or amount means full strength, 100; a stored amount is returned as it is,
// without clamping.
double current_look_strength(const document::Clip& clip, document::time::Rational time) {
    const document::Effect* effect = look_effect(clip);
    if (effect == nullptr) return 100;
    auto found = effect->params.find("amount");
    return found == effect->params.end() ? 100 : found->second.number_at(time);
}

// Gives looks 0 to 5 in simple mode and 0 to 8 in advanced mode, two or three full rows of the
// grid. A clip with look 7 therefore has no marked swatch in simple mode, though its strength
// slider still appears.
std::vector<uint8_t> looks_shown(bool advanced) {
    std::vector<uint8_t> out;
    for (uint8_t look = 0; look <= (advanced ? 8 : 5); ++look) out.push_back(look);
    return out;
}

// ARGB32 lets a scan line be read as QRgb with colours not multiplied by alpha. Writing through
// scanLine detaches the copy, so the caller's still keeps its pixels; a null still gives a null
// image.
QImage look_preview(const QImage& still, uint8_t look) {
    QImage out = still.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = row[x];
            const render::looks::Rgb colour = render::looks::apply_look_to_color(
                static_cast<ColorLook>(look), {qRed(pixel) / 255.0f, qGreen(pixel) / 255.0f, qBlue(pixel) / 255.0f});
            // Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128; the clamp catches looks
            // that push a channel out of range, such as 1.2, which would give 306.
            auto byte = [](float v) { return std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255); };
            row[x] = qRgba(byte(colour[0]), byte(colour[1]), byte(colour[2]), qAlpha(pixel));
        }
    }
    return out;
}

// Pictures are kept per media and look, and stills_ remembers which still they were made from. The
// image's cacheKey is shared by its copies but differs for an image loaded afresh, so a source
// that reloads its still on every call never gets a hit.
const QImage& LookPreviewCache::preview(uint64_t media, const QImage& still, uint8_t look) {
    auto made_of = stills_.find(media);
    if (made_of == stills_.end() || made_of->second != still.cacheKey()) {
        // A new still makes the pictures of every look of this media stale, so they go together;
        // other media keep theirs.
        std::erase_if(pictures_, [media](const auto& entry) { return entry.first.first == media; });
        stills_[media] = still.cacheKey();
    }
    // Inserts an empty picture only when the pair is missing, so the costly conversion runs once
    // per look and still.
    auto [at, added] = pictures_.try_emplace({media, look});
    if (added) at->second = look_preview(still, look);
    return at->second;
}

LookPanel::LookPanel(ops::EditorOps& ops, const LookSources& sources, const document::Clip& clip,
                     document::time::Rational offset, QWidget* parent)
    : QWidget(parent) {
    setObjectName("look-panel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const uint8_t look = current_look(clip, offset);
    QImage still;
    // A clip without a media source leaves the still null, and its swatches show the colour bands.
    const auto* media = clip.source.as_media();
    if (media && sources.still) still = sources.still(media->media);

    auto* grid_holder = new QWidget;
    grid_holder->setObjectName("look-grid");
    auto* grid = new QGridLayout(grid_holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const std::vector<uint8_t> shown = looks_shown(ui::kit::AppFlags::instance().advanced());
    // The callbacks hold the id by value, so they do not depend on the clip reference after
    // construction; ops is held by reference and must outlive the panel.
    const uint64_t id = clip.id;
    for (size_t i = 0; i < shown.size(); ++i) {
        const uint8_t l = shown[i];
        QImage picture;
        // A still can only come from the media branch above, so media is not null here.
        if (!still.isNull())
            picture = sources.cache ? sources.cache->preview(media->media, still, l) : look_preview(still, l);
        // Three swatches to a row: index 4 lands in row 1, column 1.
        grid->addWidget(new LookSwatch(l, l == look, picture, [&ops, id, l] { ops.apply_look(id, l); }),
                        static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    ui::components::section::SectionRecord record{
        .id = "look", .title = std::string(l10n::text(l10n::EditorText::EffectLook)),
        .hint = std::string(l10n::text(l10n::EditorText::EffectLookAbout))};
    record.children.push_back(grid_holder);
    // With no look there is nothing to weaken, so the slider is left out.
    if (look != 0) {
        auto* strength = new ui::components::slider::Slider;
        strength->setObjectName(QString::fromStdString(fmt::format("look-amount-{}", id)));
        strength->set({.label = std::string(l10n::text(l10n::EditorText::EffectLabelStrength)), .unit = "%",
                       .value = current_look_strength(clip, offset), .min = 0, .max = 100, .default_value = 100,
                       .step = 1, .decimals = 0,
                       .on_change = [&ops, id](double v) { ops.set_look_amount(id, v); }});
        record.children.push_back(strength);
    }
    auto* section = new ui::components::section::Section(this);
    section->setObjectName("look");
    // The record is moved away here, so its children have to be added before this.
    section->set(std::move(record));
    column->addWidget(section);
}

}  // namespace tavel_app::editor::panels
