/*
 * Shows the column of timeline headers, with one row per lane holding a tag, a label, an optional
 * level meter and buttons. refresh() reads the editor state, asks for the lane layout and compares
 * each lane with a key string kept from the previous refresh, so that only rows whose content
 * changed are built anew. Rows sit in rows_, which moves up and down inside viewport_ to follow
 * the tab's vertical scroll. Clicks change nothing here directly: they call EditorOps with a track
 * id, and the result appears at the next refresh().
 */
#include "tavel_app/editor/window/track_headers.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "fmt/format.h"
#include "l10n/catalogue.h"
#include "l10n/editor_text.h"
#include "tavel_app/editor/timeline/paint_list.h"
#include "tavel_app/editor/window/context_menus.h"
#include "ui/components/menu/menu.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/flags.h"
#include "ui/kit/icons.h"
#include "ui/kit/layouts.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"
#include "ui/kit/tip_host.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"
#include "ui/widgets/icon_button.h"

namespace tavel_app::editor::window {
namespace {

using l10n::EditorText;
using timeline::Colour;
using timeline::LaneKind;
using timeline::LaneRow;
namespace kit = ui::kit;

std::string text_of(EditorText id) { return std::string(l10n::text(id)); }

const ui::palette::BrandPalette& palette() { return ui::palette::theme_variant_style(kit::current_theme().dark); }
// Looks the colour up in the current theme on each call, so code that calls it while painting
// follows a theme change without keeping a colour of its own.
QColor role(Colour c) { return kit::qcolor(timeline::colour(palette(), c)); }

// Returns a button without a parent; the row's layout takes it over in addWidget(). When active is
// set the button is drawn as selected, which the callers use for the unusual state: muted, solo,
// locked or hidden.
ui::widgets::IconButton* header_button(kit::Icon icon, std::string id, std::string title,
                                       std::optional<std::string> help, bool active, std::function<void()> click) {
    auto* b = new ui::widgets::IconButton;
    // The object name must be set before the next statement, which moves id away.
    b->setObjectName(QString::fromStdString(id));
    b->set({.icon = icon, .id = std::move(id), .tip = ui::components::tooltip::TipContent{std::move(title), std::move(help),
                                                                                        std::nullopt, std::nullopt},
            .on_click = std::move(click), .selected = active});
    return b;
}

// The tag: a small mono label that picks the target track.
class TrackTag : public QLabel {
  public:
    TrackTag(QString text, bool highlighted, std::function<void()> click)
        : QLabel(std::move(text)), highlighted_(highlighted), click_(std::move(click)) {
        setFixedSize(28, 22);
        setAlignment(Qt::AlignCenter);
        setFont(kit::interface_font(12, 600, true));
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the tag when the pointer enters or leaves, which the underMouse()
        // branch in paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
        kit::theme_colours(this, {{QPalette::WindowText, [] { return role(Colour::muted_text); }}});
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (highlighted_) {
            painter.setBrush(role(Colour::accent_tint));
            painter.drawRoundedRect(rect(), 4, 4);
        } else if (underMouse()) {
            painter.setBrush(role(Colour::highlight));
            painter.drawRoundedRect(rect(), 4, 4);
        }
        // Only one painter may be active on a widget at a time, so this one must end before QLabel
        // opens its own to draw the text over the background.
        painter.end();
        QLabel::paintEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            e->accept();
            click_();
            return;
        }
        // QLabel leaves the press unaccepted, so a right press on the tag travels on to the
        // HeaderRow under it and opens the track menu there.
        QLabel::mousePressEvent(e);
    }

  private:
    bool highlighted_;
    std::function<void()> click_;
};

// A bar 4 by 28 filled from the bottom.
class TrackMeter : public QWidget {
  public:
    // The height is in pixels from 0 to 28, as header_meter() works it out. The widget never
    // changes it: a new level reaches the screen through a new row.
    explicit TrackMeter(timeline::Colour fill, float height) : fill_(fill), height_(height) {
        setFixedSize(4, 28);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(role(Colour::shade));
        painter.drawRoundedRect(rect(), 2, 2);
        painter.setBrush(role(fill_));
        // Widget y grows downwards, so the bar starts at 28 minus its height: a height of 7 is
        // drawn from y 21 to 28.
        painter.drawRoundedRect(QRectF(0, 28 - height_, 4, height_), 2, 2);
    }

  private:
    timeline::Colour fill_;
    float height_;
};

// A header row: its right press opens the track menu.
class HeaderRow : public QWidget {
  public:
    std::function<void(QPoint)> on_context;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), role(Colour::border));
    }
    void mousePressEvent(QMouseEvent* e) override {
        // An empty on_context, as in the captions row, lets the press go on to the base class.
        if (e->button() == Qt::RightButton && on_context) {
            e->accept();
            on_context(e->pos());
            return;
        }
        QWidget::mousePressEvent(e);
    }
};

// One line, cut with an ellipsis when the row is too narrow; text() keeps the whole label.
class ElidedLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Inside this class palette() is the widget's own QPalette, not the brand palette function
        // above. It holds the text colour that row_label() sets through theme_colours().
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QRect box = contentsRect();
        // Rows repaint whenever a track above them comes or goes: the cut is worked out again only
        // when the text, the font or the width changed.
        if (box.width() != cut_width_ || font() != cut_font_ || text() != cut_from_) {
            cut_width_ = box.width();
            cut_font_ = font();
            cut_from_ = text();
            cut_ = fontMetrics().elidedText(cut_from_, Qt::ElideRight, cut_width_);
        }
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, cut_);
    }

  private:
    QString cut_from_;
    QFont cut_font_;
    // No real width is negative, so the first paint always works out the cut.
    int cut_width_ = -1;
    QString cut_;
};

QLabel* row_label(const std::string& text) {
    auto* label = new ElidedLabel(QString::fromStdString(text));
    label->setFont(kit::interface_font(13, 600));
    label->setMinimumWidth(0);
    // With the Ignored policy the layout disregards the width the whole text would want. A long
    // track name therefore shrinks and gets an ellipsis instead of pushing the buttons out of the
    // row.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    kit::theme_colours(label, {{QPalette::WindowText, [] { return role(Colour::text); }}});
    return label;
}

}  // namespace

// Works out the tag from the lane and the label from the track. Lane indexes start at 0 and tags
// at 1, so the first sound lane is A1 and the third picture lane is V3.
TrackHeaderText track_header_text(const document::Track& track, const LaneRow& lane) {
    TrackHeaderText out;
    out.tag = fmt::format("{}{}", lane.audio ? 'A' : 'V', lane.index + 1);
    // A name equal to the tag says nothing new, so it counts as no name: a track called "V1" in
    // lane V1 gets the default label. The same track in lane V2 keeps "V1" as its label, since the
    // tag is then V2.
    if (!track.name.empty() && track.name != out.tag) {
        out.label = track.name;
        return out;
    }
    if (!lane.audio) {
        out.label = text_of(lane.index == 0 ? EditorText::TrackVideo : EditorText::TrackAboveVideo);
        return out;
    }
    switch (track.role) {
        case document::TrackRole::dialogue: out.label = text_of(EditorText::TrackSpeech); break;
        case document::TrackRole::music: out.label = text_of(EditorText::TrackMusic); break;
        case document::TrackRole::effects: out.label = text_of(EditorText::RoleSoundEffects); break;
        case document::TrackRole::ambience: out.label = text_of(EditorText::TrackBackgroundSound); break;
        case document::TrackRole::none: out.label = text_of(EditorText::TrackSound); break;
    }
    return out;
}

// Turns a linear level into a bar height on a decibel scale from -60 to 0. A level of 0.1 is -20
// dB, so the fraction is 40/60 and the bar about 18.7 pixels high. Levels above 1 are clamped to
// the full 28. The bar counts as loud above a fraction of 0.95, which is above -3 dB.
std::optional<HeaderMeter> header_meter(float level) {
    // 0.001 is -60 dB, the bottom of the scale. Written as a negated comparison, the test also
    // turns away NaN, and zero never reaches the logarithm.
    if (!(level > 0.001f))
        return std::nullopt;
    const float db = 20.0f * std::log10(level);
    const float fraction = std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f);
    return HeaderMeter{fraction * 28.0f, fraction > 0.95f};
}

TrackHeaders::TrackHeaders(ops::EditorOps& ops, QWidget* parent) : QWidget(parent), ops_(ops) {
    setObjectName("track-headers");
    setFixedWidth(static_cast<int>(timeline::kHeaderWidth));
    // It paints all of itself: the timeline under it need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Children are clipped to their parent, so rows scrolled upwards disappear at the top of
    // viewport_ instead of covering the ruler band.
    viewport_ = new QWidget(this);
    rows_ = new QWidget(viewport_);
    rows_->setObjectName("track-rows");
}

void TrackHeaders::resizeEvent(QResizeEvent*) {
    // The viewport starts below the ruler band. A column shorter than the ruler gives it a height
    // of 0, not a negative one.
    viewport_->setGeometry(0, static_cast<int>(timeline::kRulerHeight), width(),
                           std::max(height() - static_cast<int>(timeline::kRulerHeight), 0));
}

void TrackHeaders::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // This fill has to cover the whole rectangle, because the opaque paint attribute tells Qt not
    // to clear anything behind it.
    painter.fillRect(rect(), role(Colour::panel));
    painter.fillRect(QRectF(0, timeline::kRulerHeight - 1, width(), 1), role(Colour::border));
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), role(Colour::border));
}

QWidget* TrackHeaders::build_captions_row(bool shown) {
    auto* row = new HeaderRow;
    row->setObjectName("captions-head");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    auto* icon = new QLabel;
    // The pixmap is coloured once, when the row is built. That is one reason why the theme is part
    // of the row's key in refresh().
    icon->setPixmap(kit::icon_pixmap(kit::Icon::Captions, 16, role(Colour::muted_text), devicePixelRatioF()));
    layout->addWidget(icon);
    layout->addWidget(row_label(text_of(EditorText::TrackCaptions)), 1);
    layout->addWidget(header_button(shown ? kit::Icon::Eye : kit::Icon::EyeOff, "captions-show",
                                    text_of(shown ? EditorText::HideCaptions : EditorText::ShowCaptions), std::nullopt,
                                    !shown, [this] { ops_.toggle_captions(); }));
    return row;
}

QWidget* TrackHeaders::build_row(const document::Track& track, const LaneRow& lane, bool target, bool advanced) {
    // The callbacks below run long after this call, so they capture the id and not the track
    // reference, which may no longer be valid by then.
    const uint64_t id = track.id;
    auto* row = new HeaderRow;
    row->setObjectName(QString::fromStdString(fmt::format("track-head-{}", id)));
    auto* layout = new QHBoxLayout(row);
    // Tight around the buttons: in advanced mode the lock joins them and the name still reads whole
    // ("Above the video").
    layout->setContentsMargins(8, 0, 4, 0);
    layout->setSpacing(2);
    const TrackHeaderText text = track_header_text(track, lane);
    // The tag is highlighted only in advanced mode, but a click sets the target track in either
    // mode.
    auto* tag = new TrackTag(QString::fromStdString(text.tag), target && advanced,
                             [this, id, audio = lane.audio] { ops_.set_target_track(id, audio); });
    tag->setObjectName(QString::fromStdString(fmt::format("track-tag-{}", id)));
    kit::set_tip(tag, [] {
        return ui::components::tooltip::Tip::build({text_of(EditorText::WhereNewClipsGo),
                                                    text_of(EditorText::WhereNewClipsGoHelp), std::nullopt,
                                                    "Source patching"});
    });
    layout->addWidget(tag);
    layout->addSpacing(4);
    auto* label = row_label(text.label);
    label->setObjectName(QString::fromStdString(fmt::format("track-label-{}", id)));
    layout->addWidget(label, 1);
    if (lane.audio) {
        const auto read = ops_.read();
        const auto& levels = read.monitor->track_levels;
        // A track with no entry, or one too quiet for header_meter(), gets no bar at all, and the
        // label takes up the space.
        if (auto it = levels.find(id); it != levels.end())
            if (std::optional<HeaderMeter> meter = header_meter(it->second)) {
                auto* bar = new TrackMeter(meter->loud ? Colour::danger : Colour::success, meter->height);
                bar->setObjectName(QString::fromStdString(fmt::format("track-meter-{}", id)));
                layout->addWidget(bar);
            }
        layout->addWidget(header_button(track.muted ? kit::Icon::VolumeOff : kit::Icon::Volume,
                                        fmt::format("track-mute-{}", id),
                                        text_of(track.muted ? EditorText::UnmuteTrack : EditorText::MuteTrack),
                                        std::nullopt, track.muted, [this, id] { ops_.toggle_track_flag(id, 0); }));
        layout->addWidget(header_button(kit::Icon::Headphones, fmt::format("track-solo-{}", id),
                                        text_of(EditorText::SoloTrack), text_of(EditorText::SoloTrackHelp), track.solo,
                                        [this, id] { ops_.toggle_track_flag(id, 1); }));
    } else {
        // For a picture track the same muted flag means hidden, so this button toggles flag 0 just
        // as the mute button does.
        layout->addWidget(header_button(track.muted ? kit::Icon::EyeOff : kit::Icon::Eye,
                                        fmt::format("track-hide-{}", id),
                                        text_of(track.muted ? EditorText::ShowThisTrack : EditorText::HideThisTrack),
                                        std::nullopt, track.muted, [this, id] { ops_.toggle_track_flag(id, 0); }));
    }
    // A locked track shows its button outside advanced mode too; otherwise there would be no
    // button in the row to unlock it.
    if (track.locked || advanced)
        layout->addWidget(header_button(track.locked ? kit::Icon::Lock : kit::Icon::Unlock,
                                        fmt::format("track-lock-{}", id),
                                        text_of(track.locked ? EditorText::UnlockThisTrack : EditorText::LockThisTrack),
                                        text_of(EditorText::LockTrackHelp), track.locked,
                                        [this, id] { ops_.toggle_track_flag(id, 2); }));
    auto* popover = new kit::Popover(row, fmt::format("track-menu-{}", id));
    popover->setObjectName(QString::fromStdString(fmt::format("track-menu-{}", id)));
    fill_with_menu(*popover, [this, id] { return track_menu(ops_, id); });
    row->on_context = [popover](QPoint) { popover->open(); };
    return row;
}

// Brings the rows in line with the current state. Each lane takes its old row out of kept_ or gets
// a new one, and collects it in next; whatever is still in kept_ after the loop belongs to lanes
// that are gone.
void TrackHeaders::refresh() {
    const auto read = ops_.read();
    const document::Sequence* sequence = read.editor ? timeline::active_sequence(*read.editor) : nullptr;
    const tab::DocumentTab* tab = read.editor ? read.editor->active_tab() : nullptr;
    if (!sequence || !tab) {
        for (auto& [id, row] : kept_)
            delete row.widget;
        // The rows were just deleted, so their entries must go as well, or the next refresh would
        // reuse dangling pointers.
        kept_.clear();
        hide();
        return;
    }
    show();
    const bool advanced = kit::AppFlags::instance().advanced();
    const bool captions_workspace = read.view && read.view->workspace == ops::Workspace::Captions;
    const std::vector<LaneRow> lanes = timeline::lane_layout(*sequence, captions_workspace);
    std::map<uint64_t, Row> next;
    const bool dark = kit::current_theme().dark;
    // The row kept from the last refresh while it shows the same, else a new one.
    auto reuse = [this](uint64_t slot, const std::string& key, const auto& make) -> QWidget* {
        if (auto found = kept_.find(slot); found != kept_.end()) {
            QWidget* kept = found->second.widget;
            const bool same = found->second.key == key;
            // The entry is removed whether or not the row is reused, so the clean-up after the
            // loop cannot retire a row that is in use or retire one twice.
            kept_.erase(found);
            if (same) return kept;
            // Left shown until its deletion, it would be painted under the row taking its place.
            kit::retire(kept);
        }
        return make();
    };
    for (const LaneRow& lane : lanes) {
        QWidget* widget = nullptr;
        std::string key;
        // Slot 0 is the captions row; track rows use their track id as the slot.
        uint64_t slot = 0;
        // -1 stands for no meter. A missing level and a level too low to show give the same value,
        // so silence does not alter the key.
        float level = -1;
        if (lane.kind == LaneKind::Captions) {
            const bool shown = read.monitor->captions;
            // The key must name everything build_captions_row() depends on. Texts and the icon are
            // fixed when the row is built, so language and theme belong in it along with the shown
            // state.
            key = fmt::format("captions|{}|{}|{}", shown, dark, static_cast<int>(l10n::current_language()));
        } else {
            const document::Track* track = nullptr;
            for (const auto* list : {&sequence->video_tracks, &sequence->audio_tracks})
                for (const auto& t : **list)
                    if (!track && t->id == lane.track_id)
                        track = &*t;
            // A lane whose track is in neither list gets no row.
            if (!track)
                continue;
            slot = track->id;
            const bool target = (lane.audio ? tab->audio_target : tab->video_target) == track->id;
            if (lane.audio)
                if (auto it = read.monitor->track_levels.find(track->id); it != read.monitor->track_levels.end())
                    level = header_meter(it->second) ? it->second : -1;
            // Anything build_row() shows has to appear in this key, or the old row would stay on
            // screen with stale content. The level is included, so a track that is sounding gets a
            // new row whenever its level changes, and this is what moves the meter.
            key = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", lane.audio, lane.index, track->name,
                              static_cast<int>(track->role), track->muted, track->solo, track->locked, target, advanced,
                              dark, static_cast<int>(l10n::current_language()), level);
            widget = reuse(slot, key, [&] { return build_row(*track, lane, target, advanced); });
        }
        if (lane.kind == LaneKind::Captions) {
            widget = reuse(0, key, [&] { return build_captions_row(read.monitor->captions); });
        }
        widget->setParent(rows_);
        // One pixel narrower than the column, which leaves the border at its right edge visible.
        widget->setGeometry(0, static_cast<int>(lane.top), static_cast<int>(timeline::kHeaderWidth) - 1,
                            static_cast<int>(lane.height));
        // Qt hides a widget when it gets a new parent, so a newly built row has to be shown
        // explicitly.
        widget->show();
        next[slot] = Row{widget, key, level};
    }
    for (auto& [id, row] : kept_)
        kit::retire(row.widget);
    kept_ = std::move(next);
    const float content = timeline::content_height(lanes);
    const int scroll = static_cast<int>(std::lround(tab->view.vertical_scroll));
    // Scrolling moves the container, not the rows: a vertical scroll of 40.6 rounds to 41 and puts
    // the container at y -41, while each row keeps its lane's top within it.
    rows_->setGeometry(0, -scroll, width(), static_cast<int>(content));
    // The rows repaint themselves when made, moved or changed; the column's own background and
    // borders change only with the theme. Repainting it on every refresh repainted every row
    // with it, at each step of the playhead.
    if (painted_dark_ != dark) {
        painted_dark_ = dark;
        update();
    }
}

}  // namespace tavel_app::editor::window
