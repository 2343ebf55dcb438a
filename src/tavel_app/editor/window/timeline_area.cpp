#include "tavel_app/editor/window/timeline_area.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "tavel_app/editor/commands/ready_made.h"
#include "tavel_app/editor/window/track_headers.h"
#include "ui/kit/icons.h"
#include "ui/kit/keymap.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

namespace tavel_app::editor::window {
namespace {

namespace kit = ui::kit;
using namespace timeline;

QRectF qrect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

Qt::CursorShape cursor_for(ops::EditTool tool) {
    switch (tool) {
        case ops::EditTool::Ripple:
        case ops::EditTool::Roll:
        case ops::EditTool::Slip:
        case ops::EditTool::Slide:
        case ops::EditTool::Stretch: return Qt::SizeHorCursor;
        case ops::EditTool::Razor: return Qt::CrossCursor;
        case ops::EditTool::Hand: return Qt::OpenHandCursor;
        case ops::EditTool::Text: return Qt::IBeamCursor;
        default: return Qt::ArrowCursor;
    }
}

// A rectangle on whole pixels with rounded corners of radius k drawn as three rectangles and four
// antialiased quarter discs, which meet without a seam on the grid.
void draw_rounded(QPainter& painter, qreal x0, qreal y0, qreal w, qreal h, qreal k, const QColor& colour) {
    painter.fillRect(QRectF(x0 + k, y0, w - 2 * k, h), colour);
    painter.fillRect(QRectF(x0, y0 + k, k, h - 2 * k), colour);
    painter.fillRect(QRectF(x0 + w - k, y0 + k, k, h - 2 * k), colour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal d = 2 * k;
    painter.drawPie(QRectF(x0, y0, d, d), 90 * 16, 90 * 16);
    painter.drawPie(QRectF(x0 + w - d, y0, d, d), 0, 90 * 16);
    painter.drawPie(QRectF(x0, y0 + h - d, d, d), 180 * 16, 90 * 16);
    painter.drawPie(QRectF(x0 + w - d, y0 + h - d, d, d), 270 * 16, 90 * 16);
}

// Pieces of rounded fills drawn once and then only copied: rasterising the arcs of every clip's
// corners anew took most of a repaint of a full timeline. A fill not much wider than its two
// corners is one piece; a wider one is its two rounded ends (a column as wide as the radius) and
// the rectangle between.
struct RoundedPieces {
    QImage left;
    QImage right;
};

const RoundedPieces& rounded_pieces(int w, int h, int k, const QColor& colour, qreal dpr) {
    struct Key {
        int w, h, k;
        quint64 rgba;
        qreal dpr;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return std::hash<uint64_t>()(key.rgba ^ (static_cast<uint64_t>(key.h) << 36) ^
                                         (static_cast<uint64_t>(key.w) << 48) ^ (static_cast<uint64_t>(key.k) << 58)) ^
                   std::hash<qreal>()(key.dpr);
        }
    };
    // A timeline uses a few dozen sizes and colours; the store is emptied when zooming and theme
    // changes have filled it with more.
    static std::unordered_map<Key, RoundedPieces, KeyHash> made;
    const Key key{w, h, k, static_cast<quint64>(colour.rgba64()), dpr};
    if (auto found = made.find(key); found != made.end())
        return found->second;
    if (made.size() >= 256)
        made.clear();
    // The piece `width` wide of the fill `full` wide drawn from `x`: the same geometry, at the
    // same offsets from whole pixels, as the fill drawn in place, so its edges are shaded alike.
    auto piece = [&](int width, int full, int x) {
        QImage image(static_cast<int>(std::ceil(width * dpr)), static_cast<int>(std::ceil(h * dpr)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw_rounded(painter, x, 0, full, h, k, colour);
        painter.end();
        return image;
    };
    RoundedPieces pieces = w > 0 ? RoundedPieces{piece(w, w, 0), {}} : RoundedPieces{piece(k, 2 * k, 0), piece(k, 2 * k, -k)};
    return made.emplace(key, std::move(pieces)).first->second;
}

void draw_piece(QPainter& painter, qreal x, qreal y, qreal w, qreal h, const QImage& image) {
    if (image.devicePixelRatio() == 1.0)
        painter.drawImage(QPointF(x, y), image);
    else
        painter.drawImage(QRectF(x, y, w, h), image);
}

// Antialiased fills of rectangles off the pixel grid, and of rounded ones, cost many times a
// fill on whole pixels; a timeline of many clips is mostly such fills. Rectangles of two pixels
// and more are put on whole pixels, and rounded ones are copied from pieces drawn once.
void fill_rounded(QPainter& painter, const Rect& r, float radius, const QColor& colour, qreal dpr) {
    if (r.width < 2 || r.height < 2) {
        painter.fillRect(qrect(r), colour);
        return;
    }
    const qreal x0 = std::round(r.x), y0 = std::round(r.y);
    const qreal w = std::round(r.x + r.width) - x0, h = std::round(r.y + r.height) - y0;
    const qreal k = std::round(std::min<qreal>(radius, std::min(w, h) / 2));
    if (k < 1) {
        painter.fillRect(QRectF(x0, y0, w, h), colour);
        return;
    }
    if (w <= 2 * k + 2) {
        const RoundedPieces& whole = rounded_pieces(static_cast<int>(w), static_cast<int>(h), static_cast<int>(k), colour, dpr);
        draw_piece(painter, x0, y0, w, h, whole.left);
        return;
    }
    const RoundedPieces& ends = rounded_pieces(0, static_cast<int>(h), static_cast<int>(k), colour, dpr);
    draw_piece(painter, x0, y0, k, h, ends.left);
    painter.fillRect(QRectF(x0 + k, y0, w - 2 * k, h), colour);
    draw_piece(painter, x0 + w - k, y0, k, h, ends.right);
}

}  // namespace

TimelineArea::TimelineArea(ops::EditorOps& ops, QWidget* parent) : QWidget(parent), ops_(ops) {
    setObjectName("timeline-area");
    kit::set_key_context(this, "TavelArea");
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMinimumHeight(120);
    headers_ = new TrackHeaders(ops, this);
    headers_->raise();
}

void TimelineArea::record_bounds() {
    const QWidget* top = window();
    const QPoint origin = mapTo(top, QPoint(0, 0));
    ops_.set_timeline_bounds(tab::AreaBounds{static_cast<float>(origin.x()), static_cast<float>(origin.y()),
                                             static_cast<float>(width()), static_cast<float>(height())});
}

void TimelineArea::resizeEvent(QResizeEvent*) {
    headers_->setGeometry(0, 0, static_cast<int>(kHeaderWidth), height());
    if (isVisible())
        record_bounds();
}

void TimelineArea::moveEvent(QMoveEvent*) {
    if (isVisible())
        record_bounds();
}

void TimelineArea::refresh() {
    const auto read = ops_.read();
    if (read.view && static_cast<int>(read.view->tool) != cursor_tool_) {
        cursor_tool_ = static_cast<int>(read.view->tool);
        setCursor(cursor_for(read.view->tool));
    }
    headers_->refresh();
    // The list is built now and compared with the one on screen, so that only what changed is
    // painted again: a moving playhead repaints its strip, not every clip of the timeline.
    // What an earlier refresh asked for is still to be painted, with this list.
    const QRegion earlier = pending_ ? pending_->asked : QRegion();
    pending_.reset();
    if (!isVisible() || !painted_) {
        update();
        return;
    }
    timeline::PaintList next;
    Built built = build(next);
    if (!built.shown) {
        update();
    } else if (const auto areas = timeline::changed_areas(list_, next, static_cast<float>(width()))) {
        QRegion region;
        for (const timeline::Rect& r : *areas)
            region += qrect(r).toAlignedRect();
        if (!region.isEmpty())
            update(region);
        pending_ = Pending{std::move(next), size(), region + earlier, kit::current_theme().dark};
    } else {
        update();
        pending_ = Pending{std::move(next), size(), QRegion(rect()), kit::current_theme().dark};
    }
    // Asked for last: a picture that arrives at once refreshes again, over the list kept here.
    ask_pictures(std::move(built.pictures));
}

void TimelineArea::ask_pictures(std::optional<std::vector<timeline::PictureRequest>> requests) {
    tab::DocumentTab* own = host_.active_tab ? host_.active_tab() : nullptr;
    if (requests && own)
        start_picture_job(*own, std::move(*requests), host_.clock(), host_.runner, host_.finished);
}

TimelineArea::Built TimelineArea::build(timeline::PaintList& out) {
    const auto read = ops_.read();
    const tab::DocumentTab* tab = read.editor ? read.editor->active_tab() : nullptr;
    const document::Sequence* sequence = read.editor ? active_sequence(*read.editor) : nullptr;
    if (!tab || !sequence) {
        out.clear();
        return {};
    }
    tab::DocumentTab* own = host_.active_tab ? host_.active_tab() : nullptr;
    const std::unordered_set<uint64_t> missing(tab->missing_media.begin(), tab->missing_media.end());
    std::optional<ClipContents> contents;
    if (own == tab)
        contents.emplace(*own, tab->current_project(), tab->view.zoom);
    PaintInput input;
    input.sequence = sequence;
    input.view = tab->view;
    input.width = static_cast<float>(width());
    input.height = static_cast<float>(height());
    input.captions_workspace = read.view && read.view->workspace == ops::Workspace::Captions;
    if (read.editor->drag)
        if (const auto* m = std::get_if<tab::DragState::Marquee>(&read.editor->drag->kind))
            input.marquee = *m;
    input.snap = read.editor->snap_indicator;
    input.drop = read.editor->drop_preview;
    input.playhead = tab->playhead;
    input.selection = &tab->selection;
    input.missing_media = &missing;
    if (contents)
        input.contents = [&contents](const ClipBox& box, std::vector<TimelineShape>& out) { (*contents)(box, out); };
    input.palette = &ui::palette::theme_variant_style(kit::current_theme().dark);
    input.measure = {[this](std::string_view s) { return kit::ui_text_width(s, this); },
                     [this](std::string_view s) { return kit::mono_text_width(s, this); }};
    build_paint_list(input, out);
    Built built;
    built.shown = true;
    if (contents)
        built.pictures = std::move(contents->requests());
    return built;
}

void TimelineArea::paintEvent(QPaintEvent* event) {
    record_bounds();
    // The list refresh built is what this paint shows, unless the area changed size or theme
    // since, or something else asked for more to be painted (an expose, a switch of fonts): that
    // paint is built afresh.
    std::optional<std::vector<timeline::PictureRequest>> pictures;
    if (pending_ && pending_->size == size() && pending_->dark == kit::current_theme().dark &&
        (event->region() - pending_->asked).isEmpty())
        list_ = std::move(pending_->list);
    else
        pictures = build(list_).pictures;
    pending_.reset();
    last_paint_ = event->region();
    painted_ = true;
    QPainter painter(this);
    const QRect covered = last_paint_.boundingRect();
    paint(painter, list_, this, &covered);
    painter.end();
    ask_pictures(std::move(pictures));
}

void TimelineArea::paint(QPainter& painter, const PaintList& list, const QWidget* fonts, const QRect* only) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Outside the part being painted nothing would reach the screen; texts cost the most to lay out.
    const auto outside = [&](const timeline::Rect& bounds) {
        return only != nullptr && !qrect(bounds).intersects(QRectF(*only));
    };
    const auto area_width = static_cast<float>(painter.device()->width());
    const qreal dpr = painter.device()->devicePixelRatioF();
    // Runs of thin bars of one colour (a waveform) go to the painter in one call, on whole pixels:
    // thousands of antialiased bars off the grid would take most of a frame.
    QVector<QRectF> bars;
    std::optional<Hsla> bar_colour;
    auto flush_bars = [&] {
        if (bars.isEmpty())
            return;
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::qcolor(*bar_colour));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawRects(bars.constData(), static_cast<int>(bars.size()));
        painter.setRenderHint(QPainter::Antialiasing, true);
        bars.clear();
    };
    for (const TimelineShape& shape : list.shapes) {
        const auto* fill = std::get_if<FillShape>(&shape);
        if (fill && fill->radius == 0 && fill->rect.width < 2) {
            if (!bars.isEmpty() && !(*bar_colour == fill->color))
                flush_bars();
            bar_colour = fill->color;
            if (fill->rect.width > 0 && fill->rect.height > 0)
                bars.push_back(qrect(fill->rect));
            continue;
        }
        flush_bars();
        if (outside(paint_bounds(shape)))
            continue;
        if (fill) {
            if (fill->rect.width <= 0 || fill->rect.height <= 0)
                continue;
            fill_rounded(painter, fill->rect, fill->radius, kit::qcolor(fill->color), dpr);
        } else if (const auto* outline = std::get_if<OutlineShape>(&shape)) {
            painter.setPen(QPen(kit::qcolor(outline->color), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(qrect(outline->rect), outline->radius, outline->radius);
        } else if (const auto* image = std::get_if<ImageShape>(&shape)) {
            if (!image->picture || image->picture->bgra.empty())
                continue;
            const Picture& p = *image->picture;
            const QImage q(p.bgra.data(), p.width, p.height, p.width * 4,
                           p.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
            painter.save();
            painter.setClipRect(qrect(image->clip));
            painter.drawImage(qrect(image->rect), q);
            painter.restore();
        } else if (const auto* polygon = std::get_if<PolygonShape>(&shape)) {
            QPolygonF points;
            for (const Point& pt : polygon->points)
                points << QPointF(pt.x, pt.y);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kit::qcolor(polygon->color));
            painter.drawPolygon(points);
        }
    }
    flush_bars();
    const QFont regular = kit::interface_font(12, 400);
    const QFont bold = kit::interface_font(12, 600);
    const QFont mono = kit::interface_font(12, 400, true);
    // The painter's font is set only when the text's differs: setting it costs a font lookup.
    const QFont* font_set = nullptr;
    for (const TextEntry& text : list.texts) {
        if (outside(paint_bounds(text, area_width)))
            continue;
        if (text.kind == TextKind::Icon) {
            if (std::optional<kit::Icon> icon = kit::icon_at(text.text))
                painter.drawPixmap(QPointF(text.left, text.top),
                                   kit::icon_pixmap(*icon, 16, kit::qcolor(text.color), painter.device()->devicePixelRatioF()));
            continue;
        }
        // A label cut to no room at all (a clip a few pixels wide) shows nothing.
        if (text.kind != TextKind::PlayheadTime && text.max_width && *text.max_width <= 0)
            continue;
        const QString s = QString::fromStdString(text.text);
        const QFont& font = text.mono ? mono : text.bold ? bold : regular;
        if (&font != font_set) {
            painter.setFont(font);
            font_set = &font;
        }
        const float width = static_cast<float>(QFontMetricsF(painter.font()).horizontalAdvance(s));
        if (text.kind == TextKind::PlayheadTime) {
            // A pill centred in its box.
            const float box = text.max_width.value_or(120);
            const QRectF pill(text.left + (box - width) / 2 - 6, text.top, width + 12, 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kit::qcolor(*text.pill));
            painter.drawRoundedRect(pill, 4, 4);
            painter.setPen(kit::qcolor(text.color));
            painter.drawText(pill, Qt::AlignCenter, s);
            continue;
        }
        const float room = text.max_width.value_or(width + (text.pill ? 12 : 0));
        if (room <= 0)
            continue;
        painter.save();
        painter.setClipRect(QRectF(text.left, text.top, room, 16));
        float x = text.left;
        if (text.pill) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kit::qcolor(*text.pill));
            painter.drawRoundedRect(QRectF(x, text.top, width + 12, 16), 4, 4);
            x += 6;
        }
        painter.setPen(kit::qcolor(text.color));
        painter.drawText(QRectF(x, text.top, std::max(width, room) + 1, 16), Qt::AlignLeft | Qt::AlignVCenter, s);
        painter.restore();
    }
    (void)fonts;
}

ops::TimelinePointer TimelineArea::pointer_at(QPointF local, Qt::KeyboardModifiers modifiers) const {
    const QPointF at = mapTo(window(), local);
    return {static_cast<float>(at.x()), static_cast<float>(at.y()), modifiers.testFlag(Qt::ShiftModifier),
            modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::AltModifier),
            modifiers.testFlag(Qt::MetaModifier)};
}

void TimelineArea::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    const ops::TimelinePointer p = pointer_at(e->position(), e->modifiers());
    if (e->button() == Qt::LeftButton)
        ops_.timeline_mouse_down(p);
    else if (e->button() == Qt::RightButton)
        ops_.timeline_context_press(p);
    e->accept();
}

// Qt sends the second press of a double click here in place of a press.
void TimelineArea::mouseDoubleClickEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    ops::TimelinePointer p = pointer_at(e->position(), e->modifiers());
    p.clicks = 2;
    if (e->button() == Qt::LeftButton)
        ops_.timeline_mouse_down(p);
    else if (e->button() == Qt::RightButton)
        ops_.timeline_context_press(p);
    e->accept();
}

void TimelineArea::mouseMoveEvent(QMouseEvent* e) {
    // The implicit grab keeps these coming while the button is down, outside the area too.
    if (e->buttons() & Qt::LeftButton)
        ops_.timeline_drag_move(pointer_at(e->position(), e->modifiers()));
}

void TimelineArea::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        ops_.timeline_drag_end(pointer_at(e->position(), e->modifiers()));
}

void TimelineArea::wheelEvent(QWheelEvent* e) {
    QPointF delta;
    if (!e->pixelDelta().isNull())
        delta = e->pixelDelta();
    else
        delta = QPointF(e->angleDelta()) / 120.0 * 30.0;
    ops_.timeline_wheel(pointer_at(e->position(), e->modifiers()), static_cast<float>(delta.x()),
                        static_cast<float>(delta.y()));
    e->accept();
}

namespace {

// Only a drag started by this program's panels carries a media id of the open project, a title
// card, an effect or a look; the same types from another program name nothing here.
bool from_panels(const QDropEvent* e) {
    if (e->source() == nullptr) return false;
    const QMimeData* data = e->mimeData();
    return data->hasFormat(kMediaDragType) || data->hasFormat(kTitleDragType) || data->hasFormat(kEffectDragType) ||
           data->hasFormat(kLookDragType);
}

std::optional<document::TitleSpec> dragged_title(const QDropEvent* e) {
    if (!e->mimeData()->hasFormat(kTitleDragType)) return std::nullopt;
    return commands::title_preset(e->mimeData()->data(kTitleDragType).toStdString());
}

std::optional<ops::ClipDropItem> dragged_onto_clip(const QDropEvent* e) {
    const QMimeData* data = e->mimeData();
    if (data->hasFormat(kEffectDragType))
        return ops::ClipDropItem{.kind = ops::ClipDropItem::Kind::Effect,
                                 .effect = data->data(kEffectDragType).toStdString()};
    if (!data->hasFormat(kLookDragType)) return std::nullopt;
    bool number = false;
    const uint look = data->data(kLookDragType).toUInt(&number);
    if (!number || look > 255) return std::nullopt;
    return ops::ClipDropItem{.kind = ops::ClipDropItem::Kind::Look, .look = static_cast<uint8_t>(look)};
}

}  // namespace

void TimelineArea::hover_drop(QDropEvent* e) {
    if (!from_panels(e))
        return;
    e->acceptProposedAction();
    const ops::TimelinePointer pointer = pointer_at(e->position(), e->modifiers());
    if (const std::optional<document::TitleSpec> title = dragged_title(e))
        ops_.timeline_title_hover(*title, pointer);
    else if (const std::optional<ops::ClipDropItem> item = dragged_onto_clip(e))
        ops_.timeline_clip_drop_hover(*item, pointer);
    else if (const std::optional<MediaDragPayload> payload = parse_media_drag(e->mimeData()->data(kMediaDragType)))
        ops_.timeline_drop_hover(payload->media, pointer);
}

void TimelineArea::dragEnterEvent(QDragEnterEvent* e) { hover_drop(e); }

void TimelineArea::dragMoveEvent(QDragMoveEvent* e) { hover_drop(e); }

void TimelineArea::dragLeaveEvent(QDragLeaveEvent*) { ops_.timeline_drop_leave(); }

void TimelineArea::dropEvent(QDropEvent* e) {
    if (!from_panels(e))
        return;
    const ops::TimelinePointer pointer = pointer_at(e->position(), e->modifiers());
    if (const std::optional<document::TitleSpec> title = dragged_title(e)) {
        e->acceptProposedAction();
        ops_.timeline_title_drop(*title, pointer);
        return;
    }
    if (const std::optional<ops::ClipDropItem> item = dragged_onto_clip(e)) {
        e->acceptProposedAction();
        ops_.timeline_clip_drop(*item, pointer);
        return;
    }
    const std::optional<MediaDragPayload> payload = parse_media_drag(e->mimeData()->data(kMediaDragType));
    if (!payload)
        return;
    e->acceptProposedAction();
    ops_.timeline_drop(payload->media, payload->name, pointer);
}

}  // namespace tavel_app::editor::window
