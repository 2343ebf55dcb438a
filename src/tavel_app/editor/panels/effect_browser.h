#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavel_app/editor/monitor/services.h"
#include "tavel_app/editor/ops/editor_ops.h"

#include <QImage>
#include <QWidget>

class QVBoxLayout;

namespace ui::kit {
class LineInput;
}

namespace tavel_app::editor::panels {

// A preview's BGRA pixels as an image; a buffer too short for its size gives a transparent image
// of that size (at least 1 × 1).
QImage preview_image(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels);

// The effects' preview pictures, drawn once per window on the background executor.
class EffectPreviewCache {
  public:
    const QImage* find(const std::string& id) const;
    bool requested() const { return requested_; }
    // Starts the one job when none has run; `done` follows on the UI thread once the pictures are in.
    void request(monitor::Executor& executor, std::function<void()> done);

  private:
    std::shared_ptr<std::unordered_map<std::string, QImage>> pictures_ =
        std::make_shared<std::unordered_map<std::string, QImage>>();
    bool requested_ = false;
};

struct BrowserSources {
    // Whether the people model can run on this computer.
    std::function<bool()> people_runs;
    // Runs the preview job; none draws icons only.
    monitor::Executor* executor = nullptr;
};

// The Effects page of the left panel: the shared search field over the effect groups, each
// entry with its preview and name; a click adds the effect to the selected video clips. The
// search field stays while the groups are rebuilt.
class EffectBrowser : public QWidget {
  public:
    EffectBrowser(ops::EditorOps& ops, BrowserSources sources, QWidget* parent = nullptr);
    void refresh();
    ui::kit::LineInput* search() const { return search_; }
    EffectPreviewCache& previews() { return previews_; }

  private:
    std::string key() const;
    void rebuild();

    ops::EditorOps& ops_;
    BrowserSources sources_;
    EffectPreviewCache previews_;
    ui::kit::LineInput* search_ = nullptr;
    QVBoxLayout* content_layout_ = nullptr;
    std::string key_;
};

}  // namespace tavel_app::editor::panels
