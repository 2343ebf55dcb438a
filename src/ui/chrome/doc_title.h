#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "ui/kit/icons.h"
#include "ui/palette/palette.h"

class QLabel;

namespace ui::fit {
class FitLabel;
}

namespace ui::chrome {

struct DocTitleRecord {
    std::string title;
    std::optional<std::string> status;  // the save state, beside the name
    palette::Hsla badge;
    kit::Icon icon = kit::Icon::Film;
};

// The name keeps this much of its width however narrow the window, or all of it when shorter.
inline constexpr int kReadableName = 120;

// The badge, the document's name fitted within 260 px and the status.
class DocTitle : public QWidget {
public:
    explicit DocTitle(QWidget* parent = nullptr);
    void set(DocTitleRecord record);
    const DocTitleRecord& record() const { return record_; }
    fit::FitLabel* name() const { return name_; }
    QLabel* status() const { return status_; }

private:
    DocTitleRecord record_;
    QWidget* badge_ = nullptr;
    fit::FitLabel* name_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace ui::chrome
