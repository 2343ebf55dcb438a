#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/media_item.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/panels/drag_label.h"

// After the editor's headers: Qt's keywords are macros that the sound engine's names would meet.
#include <QImage>
#include <QPixmap>
#include <QWidget>

class QMimeData;
class QVBoxLayout;

namespace ui::kit {
class LineInput;
}

namespace tavel_app::editor::panels {

// What the bin shows that the editor keeps elsewhere, and the menu it opens.
struct BinSources {
    // The media ids whose files were not found; none counts as none missing.
    std::function<const std::vector<uint64_t>*()> missing;
    // The item's poster; a null picture shows the kind's icon.
    std::function<QImage(uint64_t media)> poster;
    // The media item's context menu at a global position.
    std::function<void(uint64_t media, QWidget* tile, QPoint at)> tile_menu;
};

// One tile of the grid: its picture box (poster or icon, length, used dot, missing overlay) and
// name; a double-click opens it in the source monitor, a drag carries it to the timeline.
class MediaTile : public QWidget {
  public:
    struct Record {
        document::MediaItem item;
        bool used = false;
        bool missing = false;
        QImage poster;
    };
    MediaTile(ops::EditorOps& ops, const BinSources& sources, Record record, QWidget* parent = nullptr);
    const Record& record() const { return record_; }
    // What a drag of the tile carries.
    QMimeData* drag_data() const;

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool event(QEvent* e) override;

  private:
    ops::EditorOps& ops_;
    const BinSources& sources_;
    Record record_;
    PanelPress press_;
};

// The Media page of the left panel: the search row, the kind control, the folders row, the
// missing-files banner and the tiles. The search field stays while the rest is rebuilt, so it
// keeps its focus and caret.
class MediaBin : public QWidget {
  public:
    MediaBin(ops::EditorOps& ops, BinSources sources, QWidget* parent = nullptr);
    void refresh();
    ui::kit::LineInput* search() const { return search_; }

  private:
    std::string key() const;
    void rebuild();

    ops::EditorOps& ops_;
    BinSources sources_;
    ui::kit::LineInput* search_ = nullptr;
    QVBoxLayout* content_layout_ = nullptr;
    std::string key_;
};

}  // namespace tavel_app::editor::panels
