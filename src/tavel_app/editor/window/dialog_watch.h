#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QDialog;
class QWidget;

namespace tavel_app::editor::window {

// Which dialogs of a window are on the screen, kept from their show and hide events: asking costs
// the few dialogs shown, not a walk over every widget the window holds.
class DialogWatch : public QObject {
  public:
    // A child of `window`; it watches the whole application's show and hide events.
    explicit DialogWatch(QWidget* window);

    // True while a dialog that belongs to the window's top level is shown.
    bool any_open();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> window_;
    std::vector<QPointer<QDialog>> shown_;
};

}  // namespace tavel_app::editor::window
