#pragma once

#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/timeline/clip_pictures.h"
#include "tavel_app/editor/panels/media_drag.h"
#include "tavel_app/editor/timeline/paint_list.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace tavel_app::editor::window {

class TrackHeaders;

// The in-process type of a media item dragged from the panels: its id and name.
using panels::kMediaDragType;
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
    QSize sizeHint() const override { return {1200, 300}; }

    // Runs a paint list on a painter; the benchmark paints through it too.
    static void paint(QPainter& painter, const timeline::PaintList& list, const QWidget* fonts);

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
    void record_bounds();

    ops::EditorOps& ops_;
    TrackHeaders* headers_ = nullptr;
    timeline::PaintList list_;
    PictureHost host_;
    int cursor_tool_ = -1;
};

}  // namespace tavel_app::editor::window
