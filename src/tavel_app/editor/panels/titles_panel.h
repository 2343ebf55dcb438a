#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/title_spec.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/panels/inspector.h"

class QPlainTextEdit;

// The Text tab of the inspector: the selected title's text, typeface, colours, box, place, motion
// and length.
namespace tavel_app::editor::panels {

// The title settings of the clip; none when it shows no title.
std::optional<document::TitleSpec> clip_title(const document::Clip& clip);

struct TitlesPanelHooks {
    // Opens the font menu for the title clip below the button.
    std::function<void(uint64_t clip, QWidget* anchor)> font_menu;
};

class TitlesPanel : public InspectorPage {
  public:
    TitlesPanel(ops::EditorOps& ops, TitlesPanelHooks hooks, QWidget* parent = nullptr);
    void refresh_values() override;
    QPlainTextEdit* text_box() const { return text_box_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    std::string key() const;
    void style_text_box();
    void fill(QWidget* host);
    // Shows the stored text unless it is what the box wrote last (the cursor stays where it was).
    void show_text(const std::string& stored);

    ops::EditorOps& ops_;
    TitlesPanelHooks hooks_;
    std::string key_;
    QPlainTextEdit* text_box_ = nullptr;
    uint64_t text_clip_ = 0;
    std::string written_;
    bool filling_ = false;
};

}  // namespace tavel_app::editor::panels
