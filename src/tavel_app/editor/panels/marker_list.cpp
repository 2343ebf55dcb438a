/*
 * Lists the active sequence's markers as rows of timecode, name and delete button. The constructor
 * reads the editor once and builds all the rows, so the list is a snapshot, and showing later
 * changes takes a new MarkerList. Clicks go to the editor operations by marker id. The timecode
 * comes from turning the marker's time into a whole frame number and formatting that at the
 * sequence's rate.
 */
#include "tavel_app/editor/panels/marker_list.h"

#include <limits>

#include <fmt/format.h>

#include "document/time/timecode.h"
#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/panels/inspector.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "ui/kit/type_scale.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {

using l10n::PanelText;

// Multiplies the two fractions and rounds down. For -1/2 s at 25/1 the fraction is -25/2: division
// gives -12, and the correction makes it -13.
int64_t frame_at(document::time::Rational time, document::time::FrameRate rate) {
    // The cast comes before the multiplication, so the product is formed in 128 bits and not cut
    // to 64.
    const __int128 numerator = static_cast<__int128>(time.numerator) * rate.numerator;
    const __int128 denominator = static_cast<__int128>(time.denominator) * rate.denominator;
    // A zero denominator in the time or the rate gives frame 0 instead of a division by zero.
    if (denominator == 0) return 0;
    __int128 q = numerator / denominator;
    // Integer division cuts towards zero, which is one too high for a negative result with a
    // remainder.
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --q;
    if (q > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (q < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(q);
}

std::string marker_timecode(document::time::Rational time, document::time::FrameRate rate, bool drop_frame) {
    return document::time::format_timecode(frame_at(time, rate), rate, drop_frame);
}

MarkerList::MarkerList(ops::EditorOps& ops, QWidget* parent) : QWidget(parent) {
    setObjectName("marker-list");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(2);
    const tab::DocumentTab* tab = ops.read().editor->active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    // Without a tab or an active sequence the widget stays blank, with no placeholder.
    if (sequence == nullptr) return;
    if (sequence->markers->empty()) {
        column->addWidget(no_clip_placeholder(ui::kit::Icon::Bookmark, panel_text(PanelText::NoMarkersYet),
                                              panel_text(PanelText::NoMarkersYetHelp)));
        column->addStretch(1);
        return;
    }
    for (const auto& marker : *sequence->markers) {
        // The id is copied into the handlers, so they do not depend on the marker object; the
        // operations are held by reference and must outlive the row.
        const uint64_t id = marker->id;
        auto* row = new ListRow(fmt::format("marker-row-{}", id), 32, [&ops, id] { ops.select_marker(id); }, this);
        auto* time = new QLabel(QString::fromStdString(
                                    marker_timecode(marker->time, sequence->video.rate, sequence->video.drop_frame)),
                                row);
        time->setObjectName("marker-time");
        // The fixed width makes the names start at the same place in each row.
        time->setFixedWidth(80);
        time->setFont(ui::kit::interface_font(12, 400, true));
        set_text_colour(time, Colour::muted_text);
        row->row()->addWidget(time);
        auto* name = new QLabel(QString::fromStdString(marker->name), row);
        name->setFont(ui::kit::interface_font(13, 400));
        set_text_colour(name, Colour::text);
        // The name takes the spare width, which pushes the delete button to the right edge.
        row->row()->addWidget(name, 1);
        auto* remove = new ui::widgets::IconButton(row);
        const std::string remove_id = fmt::format("marker-del-{}", id);
        remove->setObjectName(QString::fromStdString(remove_id));
        remove->set({.icon = ui::kit::Icon::Trash, .id = remove_id,
                     .tip = ui::components::tooltip::TipContent{panel_text(PanelText::DeleteMarker), std::nullopt,
                                                                std::nullopt, std::nullopt},
                     .on_click = [&ops, id] { ops.delete_marker(id); }});
        row->row()->addWidget(remove);
        column->addWidget(row);
    }
    // Takes up the height left over, so the rows stay at the top.
    column->addStretch(1);
}

}  // namespace tavel_app::editor::panels
