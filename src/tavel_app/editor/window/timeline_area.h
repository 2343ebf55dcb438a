#pragma once

#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/timeline/clip_pictures.h"
#include "tavel_app/editor/panels/media_drag.h"
#include "tavel_app/editor/timeline/paint_list.h"

#include <QByteArray>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace tavel_app::editor::window {

class TrackHeaders;

// The in-process type of a media item dragged from the panels: its id and name.
using panels::kMediaDragType;
using panels::kEffectDragType;
using panels::kLookDragType;
using panels::kTitleDragType;
using panels::media_drag_payload;
using panels::MediaDragPayload;
using panels::parse_media_drag;

// The timeline under the monitor: paints the active sequence's paint list and hands pointer
// events to the editor's timeline listeners in window coordinates. The track headers stand over
// its left edge.
class TimelineArea : public QWidget {
  public:
    // Where the clips' pictures come from: the active tab's caches, filled by its picture job.
    struct PictureHost {
        std::function<tab::DocumentTab*()> active_tab;
        timeline::PictureJobRunner runner;
        std::function<void(uint32_t session_id, timeline::PictureFailures failures)> finished;
        std::function<history::Instant()> clock = history::Clock::now;
    };

    TimelineArea(ops::EditorOps& ops, QWidget* parent);
    void refresh();
    // Without a host the clips show no pictures or waveforms.
    void set_picture_host(PictureHost host) { host_ = std::move(host); }
    TrackHeaders* headers() const { return headers_; }
    const timeline::PaintList& paint_list() const { return list_; }
    // What the last paint covered, in the area's coordinates.
    const QRegion& last_paint() const { return last_paint_; }
    QSize sizeHint() const override { return {1200, 300}; }

    // Runs a paint list on a painter; the benchmark paints through it too. With `only`, what lies
    // wholly outside that rectangle is passed over.
    static void paint(QPainter& painter, const timeline::PaintList& list, const QWidget* fonts,
                      const QRect* only = nullptr);

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

  private:
    ops::TimelinePointer pointer_at(QPointF local, Qt::KeyboardModifiers modifiers) const;
    // A panel item moving over the area: the ghost of where it would land.
    void hover_drop(QDropEvent* e);
    void record_bounds();
    // The active sequence's list into `out`, asking for the clips' pictures it lacks; false (and
    // an empty list) when there is nothing to show.
    struct Built {
        bool shown = false;
        // The pictures the list lacks (none without a picture host for the tab).
        std::optional<std::vector<timeline::PictureRequest>> pictures;
    };
    Built build(timeline::PaintList& out);
    // Asked for once the list is in place.
    void ask_pictures(std::optional<std::vector<timeline::PictureRequest>> requests);

    // A list built by refresh for the next paint, the size and theme it was built for, and what
    // refresh asked to be painted with it.
    struct Pending {
        timeline::PaintList list;
        QSize size;
        QRegion asked;
        bool dark = false;
    };

    ops::EditorOps& ops_;
    TrackHeaders* headers_ = nullptr;
    timeline::PaintList list_;
    std::optional<Pending> pending_;
    QRegion last_paint_;
    // The list is what the screen shows only once it has been painted.
    bool painted_ = false;
    PictureHost host_;
    int cursor_tool_ = -1;
};

}  // namespace tavel_app::editor::window
