/*
 * Builds the media page and its tiles from the editor's current state. The constructor makes just
 * the search row and an empty content box; refresh() fills the box, so it must be called before
 * anything else shows. refresh() compares a text key of the displayed state with the last one and
 * calls rebuild() when they differ. Clicks do not change the page directly: they go to the editor
 * operations or are dispatched as actions, and the result appears at the next refresh(). Tiles
 * handle their own drag, double-click, menu and hover.
 */
#include "tavel_app/editor/panels/media_bin.h"


#include <fmt/format.h>

#include "l10n/plural.h"
#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "l10n/placeholders.h"
#include "tavel_app/editor/panels/bin_items.h"
#include "tavel_app/editor/panels/drag_label.h"
#include "tavel_app/editor/panels/media_drag.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "ui/components/button/button.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/overflow/overflow_row.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/action.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/widgets/icon_button.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {
namespace {

using l10n::PanelText;
using ui::components::tooltip::TipContent;
namespace kit = ui::kit;


// Video leaves the switch by break, so it shares the film icon with any value the switch does not
// list.
kit::Icon kind_icon(document::MediaKind kind) {
    switch (kind) {
        case document::MediaKind::audio: return kit::Icon::AudioLines;
        case document::MediaKind::image: return kit::Icon::Image;
        case document::MediaKind::video: break;
    }
    return kit::Icon::Film;
}

// The tile's picture: the poster or the kind's icon, the length, the used dot, the missing veil.
class PictureBox : public QWidget {
  public:
    // Keeps a reference, not a copy, so the record must live as long as the box can be painted.
    // The tile passes its own member.
    explicit PictureBox(const MediaTile::Record& record, QWidget* parent) : QWidget(parent), record_(record) {
        setObjectName("media-picture");
        setFixedHeight(80);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath clip;
        clip.addRoundedRect(box, 6, 6);
        // From here on all painting is cut to the rounded corners, including the poster and the
        // missing veil.
        p.setClipPath(clip);
        p.fillRect(box, role(Colour::shade));
        if (!record_.poster.isNull()) {
            // The poster covers the whole box and is centred, with the overhang clipped. In a 160
            // x 80 box a 192 x 108 poster is drawn 160 x 90 from y = -5, losing 5 px at the top
            // and the bottom.
            const QSizeF size = QSizeF(record_.poster.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                               size.height()),
                        record_.poster);
        } else {
            kit::paint_icon(p, box, kind_icon(record_.item.kind), 24, role(Colour::faint_text));
        }
        // Pictures get no length label.
        if (record_.item.kind != document::MediaKind::image) {
            const QString label = QString::fromStdString(length_label(record_.item.duration));
            const QFont mono = kit::interface_font(12, 400, true);
            p.setFont(mono);
            const QFontMetricsF metrics(mono);
            // The chip is 10 px wider than its text and ends 6 px from the right and bottom edges.
            // With a 30 px label in a 160 px box it runs from x = 114 to 154.
            const QRectF chip(box.right() - 6 - metrics.horizontalAdvance(label) - 10, box.bottom() - 6 - 18,
                              metrics.horizontalAdvance(label) + 10, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 153));
            p.drawRoundedRect(chip, 4, 4);
            p.setPen(Qt::white);
            p.drawText(chip, Qt::AlignCenter, label);
        }
        if (record_.used) {
            p.setPen(Qt::NoPen);
            p.setBrush(role(Colour::success));
            p.drawEllipse(QRectF(6, 6, 8, 8));
        }
        // Painted last, so the half-black veil dims the poster, the length and the used dot, while
        // the warning icon stays bright on top.
        if (record_.missing) {
            p.fillRect(box, QColor(0, 0, 0, 128));
            kit::paint_icon(p, box, kit::Icon::AlertTriangle, 20, role(Colour::warning));
        }
    }

  private:
    const MediaTile::Record& record_;
};

// A label that cuts its text with an ellipsis to its width.
class ElidedLabel : public QLabel {
  public:
    // The full text is kept apart because the label's own text is the shortened one. Nothing is
    // shown until the first resize sets it.
    explicit ElidedLabel(QString full) : full_(std::move(full)) { setMinimumWidth(0); }
    // A minimum width of 0 lets the layout make the label narrower than its text; otherwise a long
    // name would force its grid column wider.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

  protected:
    // Shortens from the full text each time, so a label that grows wider gets its letters back.
    void resizeEvent(QResizeEvent* e) override {
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
        QLabel::resizeEvent(e);
    }

  private:
    QString full_;
};

// A chip of the folders row.
class BinChip : public ListRow {
  public:
    // The base row handles the click; the chip adds its margins, its label and the mark of the
    // selected folder.
    BinChip(std::string id, const std::string& label, bool selected, std::function<void()> click)
        : ListRow(std::move(id), 24, std::move(click)) {
        row()->setContentsMargins(10, 0, 10, 0);
        auto* name = new QLabel(QString::fromStdString(label), this);
        name->setFont(kit::interface_font(12, 500));
        set_text_colour(name, Colour::text);
        row()->addWidget(name);
        set_current(selected);
    }
};

}  // namespace

// --- a tile

MediaTile::MediaTile(ops::EditorOps& ops, const BinSources& sources, Record record, QWidget* parent)
    : QWidget(parent), ops_(ops), sources_(sources), record_(std::move(record)) {
    // The object name carries the media id, as in "media-7" for item 7.
    setObjectName(QString::fromStdString(fmt::format("media-{}", record_.item.id)));
    setCursor(Qt::PointingHandCursor);
    // Without this attribute Qt sends no hover events, and event() below would never fade the
    // tile.
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Takes the stored member and not the constructor's argument, which has already been moved
    // from.
    column->addWidget(new PictureBox(record_, this));
    auto* name = new ElidedLabel(QString::fromStdString(record_.item.name));
    name->setObjectName("media-name");
    name->setFont(kit::interface_font(12, 400));
    name->setFixedHeight(16);
    set_text_colour(name, record_.missing ? Colour::warning : Colour::text);
    column->addWidget(name);
    // The tip gives the whole name, which the label may have cut, and says whether the item is
    // used.
    ui::components::tooltip::install_tip(
        this, TipContent{record_.item.name, panel_text(record_.used ? PanelText::UsedTip : PanelText::UnusedTip), std::nullopt,
                         std::nullopt});
}

// Makes a new object without a parent at each call, so the caller takes it over. It carries the
// item's id and name under the panel's own media type.
QMimeData* MediaTile::drag_data() const {
    auto* data = new QMimeData;
    data->setData(kMediaDragType, media_drag_payload(record_.item.id, record_.item.name));
    return data;
}

// Notes where the press happened; mouseMoveEvent() asks the same object whether the pointer has
// moved enough to start a drag.
void MediaTile::mousePressEvent(QMouseEvent* e) { press_.press(e); }

void MediaTile::mouseMoveEvent(QMouseEvent* e) {
    if (press_.drag_starts(e)) start_panel_drag(this, drag_data(), record_.item.name);
}

// Other buttons are ignored, so a double right-click does not open the item.
void MediaTile::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) ops_.view_media(record_.item.id);
}

// The menu callback is optional; without one a right-click does nothing here.
void MediaTile::contextMenuEvent(QContextMenuEvent* e) {
    if (sources_.tile_menu) sources_.tile_menu(record_.item.id, this, e->globalPos());
}

// Puts a 0.9 opacity effect on the tile while the pointer is over it. The widget owns the effect,
// and setting a null one deletes it. The event still goes on to QWidget in either case.
bool MediaTile::event(QEvent* e) {
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) {
        if (e->type() == QEvent::HoverEnter) {
            auto* fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0.9);
            setGraphicsEffect(fade);
        } else {
            setGraphicsEffect(nullptr);
        }
    }
    return QWidget::event(e);
}

// --- the page

MediaBin::MediaBin(ops::EditorOps& ops, BinSources sources, QWidget* parent)
    : QWidget(parent), ops_(ops), sources_(std::move(sources)) {
    setObjectName("media-bin");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    auto* search_row = new QHBoxLayout;
    search_row->setSpacing(8);
    // Made once, outside the content box, so rebuild() never deletes it while the user is typing.
    search_ = search_field("media-search", [this](std::string t) { ops_.set_search_text(std::move(t)); }, this);
    search_row->addWidget(search_, 1);
    auto* import = new ui::components::button::Button(this);
    import->setObjectName("import");
    import->set({.id = "import", .label = panel_text(PanelText::Import), .shortcut = "secondary-i",
                 .tooltip = TipContent{std::string(l10n::text(l10n::EditorText::ImportMediaEllipsis)),
                                       panel_text(PanelText::ImportHelp), "secondary-i", std::nullopt},
                 .on_click = [this] { kit::dispatch({"tavel::Import", ""}, this); }, .icon = kit::Icon::Upload});
    search_row->addWidget(import);
    column->addLayout(search_row);
    // rebuild() clears and refills just this box; the search row above it is left alone.
    content_layout_ = add_content_box(column, this);
    column->addStretch(1);
}

// Joins the state the page is drawn from into one text: language, theme, mode, filters, project
// revision, missing files and posters. Whatever rebuild() starts to read must be added here too,
// or a change in it stays unseen until another part of the key changes.
std::string MediaBin::key() const {
    const auto read = ops_.read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    std::string key = fmt::format("{}|{}|{}|{}|{}", static_cast<int>(l10n::current_language()),
                                  kit::current_theme().dark, kit::AppFlags::instance().advanced(),
                                  read.view->media_kind_filter, read.view->search_text);
    if (tab == nullptr) return key;
    // The filter is shifted by one so that no filter and a folder with id 0 differ: none gives 0,
    // folder 0 gives 1, folder 5 gives 6.
    key += fmt::format("|{}|{}|{}", tab->session_id, tab->revision, tab->bin_filter.value_or(0) + (tab->bin_filter ? 1 : 0));
    // Both the callback and the list it returns may be absent, and either counts as no missing
    // files. Missing ids 4 and 9 add ",4,9".
    if (const std::vector<uint64_t>* missing = sources_.missing ? sources_.missing() : nullptr)
        for (uint64_t id : *missing) key += fmt::format(",{}", id);
    // Adds one sign for each media item, so a poster that arrives later triggers a rebuild: for
    // three items "---" becomes "-+-" when the second one gets its poster.
    if (sources_.poster)
        for (const auto& item : *tab->current_project().timeline.media)
            key += sources_.poster(item->id).isNull() ? "-" : "+";
    return key;
}

// Cheap enough to call after changes that may not concern the page: the search text is brought in
// line each time, the rest is remade just when the key differs.
void MediaBin::refresh() {
    const auto read = ops_.read();
    show_search_text(search_, read.view->search_text);
    search_->setPlaceholderText({});
    // The stored key starts empty, while a built key has at least its separators, so the first
    // call always rebuilds.
    if (std::string k = key(); k != key_) {
        key_ = std::move(k);
        rebuild();
    }
}

// Empties the content box and fills it from the top: kind control, folders, missing-files banner,
// then the tiles or the empty state. Without an open tab it stops after clearing, so just the
// search row remains.
void MediaBin::rebuild() {
    clear_layout(content_layout_);
    const auto read = ops_.read();
    const tab::DocumentTab* tab = read.editor->active_tab();
    if (tab == nullptr) return;
    const document::Document& project = tab->current_project();
    const bool advanced = kit::AppFlags::instance().advanced();
    const uint8_t kind = read.view->media_kind_filter;

    if (kind_control_shown(kinds_present(project).size(), kind)) {
        namespace seg = ui::components::segmented;
        // Made without a parent, like the other pieces below; adding it to the layout gives it
        // one.
        auto* kinds = new seg::SegmentedControl;
        kinds->setObjectName("media-kind");
        const TipContent tip{panel_text(PanelText::KindHelp), std::nullopt, std::nullopt, std::nullopt};
        seg::SegmentedRecord record{.id = "media-kind", .selected = kind_segment(kind), .compact = true, .wrap = true};
        record.segments = {{panel_text(PanelText::KindAll), tip, std::nullopt},
                           {panel_text(PanelText::KindVideos), tip, kit::Icon::Film},
                           {panel_text(PanelText::KindSound), tip, kit::Icon::Music},
                           {panel_text(PanelText::KindPictures), tip, kit::Icon::Image}};
        // The index of the clicked segment is itself passed as the filter, so the order of the
        // segments above must match the filter's values.
        record.on_change = [this](size_t i) { ops_.set_media_kind_filter(i); };
        kinds->set(std::move(record));
        content_layout_->addWidget(kinds);
    }

    // The folders row belongs to advanced mode; the mode is part of the key, so switching it
    // rebuilds the page.
    if (advanced) {
        namespace ov = ui::components::overflow;
        auto* bins = new ov::OverflowRow;
        bins->setObjectName("bins");
        ov::OverflowRecord record{.id = "bins", .gap = 4, .align_start = true};
        // Adds a folder twice over, as a chip and as a menu entry with the same id, label and
        // action, so choosing it does the same in either form. It captures locals by reference and
        // is called just within this block.
        auto chip = [&](std::string id, const std::string& label, bool selected, std::function<void()> click) {
            auto* c = new BinChip(id, label, selected, click);
            record.items.push_back({c, ui::components::menu::MenuItem{.id = id, .label = label, .on_select = click}});
        };
        // The chip for everything is marked when no folder filter is set.
        chip("bin-0", std::string(panel_text(PanelText::KindAll)), !tab->bin_filter, [this] { ops_.clear_bin_filter(); });
        for (const document::Bin& bin : project.bins) {
            // Copied for the handler, which runs long after the loop's reference to the folder has
            // ended.
            const uint64_t id = bin.id;
            chip(fmt::format("bin-{}", id), bin.name, tab->bin_filter == id, [this, id] { ops_.select_bin(id); });
        }
        auto* add = new ui::widgets::IconButton;
        add->setObjectName("new-bin");
        add->set({.icon = kit::Icon::FolderPlus, .id = "new-bin",
                  .tip = TipContent{panel_text(PanelText::NewFolder), panel_text(PanelText::NewFolderHelp), std::nullopt, std::nullopt},
                  .on_click = [this] { kit::dispatch({"tavel::NewBin", ""}, this); }});
        // The row places an element by its size hint, which a bare icon button does not give.
        auto* add_holder = new QWidget;
        auto* add_box = new QHBoxLayout(add_holder);
        add_box->setContentsMargins(0, 0, 0, 0);
        add_box->addWidget(add);
        // The add button has no menu entry, unlike the folder chips.
        record.items.push_back({add_holder, std::nullopt});
        bins->set(std::move(record));
        // The row sizes itself only once laid out: it holds 24 px chips and the 28 px add button.
        bins->setFixedHeight(28);
        content_layout_->addWidget(bins);
    }

    const std::vector<uint64_t>* missing = sources_.missing ? sources_.missing() : nullptr;
    // A null list and an empty one both leave the banner out.
    if (missing && !missing->empty()) {
        auto* banner = new QWidget;
        banner->setObjectName("missing-banner");
        auto* row = new QHBoxLayout(banner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* icon = new QLabel;
        // Rendered at the screen's pixel ratio, so the icon stays sharp on high-density displays.
        icon->setPixmap(kit::icon_pixmap(kit::Icon::AlertTriangle, 16, role(Colour::warning), devicePixelRatioF()));
        row->addWidget(icon);
        auto* count = new QLabel(QString::fromStdString(l10n::plural_text(PanelText::FilesMissingOne, missing->size())));
        count->setObjectName("missing-count");
        count->setFont(kit::interface_font(12, 400));
        count->setWordWrap(true);
        set_text_colour(count, Colour::text);
        // The message takes the spare width and wraps, which leaves the button its place at the
        // right.
        row->addWidget(count, 1);
        auto* relink = new ui::components::button::Button;
        relink->setObjectName("relink");
        relink->set({.id = "relink", .label = panel_text(PanelText::FindMissing),
                     .tooltip = TipContent{panel_text(PanelText::FindMissing), panel_text(PanelText::FindMissingHelp), std::nullopt,
                                           "Relink, Link Media"},
                     .on_click = [this] { kit::dispatch({"tavel::Relink", ""}, this); },
                     .size = ui::components::button::ButtonSize::Small});
        row->addWidget(relink);
        content_layout_->addWidget(banner);
    }

    const std::vector<document::MediaItem> shown =
        shown_media(project, BinFilter{tab->bin_filter, read.view->search_text, kind});
    // With a search text the page says nothing was found, otherwise that there is no media yet;
    // both offer the import action. Returning here leaves out the grid.
    if (shown.empty()) {
        auto* empty = new ui::components::empty::EmptyState;
        empty->setObjectName("media-empty");
        const bool searching = !read.view->search_text.empty();
        empty->set({"media-empty", panel_text(searching ? PanelText::NothingFound : PanelText::NoMediaYet),
                    panel_text(searching ? PanelText::NothingFoundHelp : PanelText::NoMediaYetHelp),
                    ui::components::empty::EmptyAction{panel_text(PanelText::Import),
                                                       [this] { kit::dispatch({"tavel::Import", ""}, this); }},
                    kit::Icon::Film});
        content_layout_->addWidget(empty);
        return;
    }
    // Collected once for the whole project, so each tile needs just one lookup.
    const std::unordered_set<uint64_t> used = used_media_ids(project);
    auto* grid_holder = new QWidget;
    grid_holder->setObjectName("media-grid");
    auto* grid = new QGridLayout(grid_holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // Equal stretch on both columns shares the width evenly between them.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Fills the grid row by row in two columns: the tile at index 3 goes to row 1, column 1.
    for (size_t i = 0; i < shown.size(); ++i) {
        const uint64_t id = shown[i].id;
        MediaTile::Record record{shown[i], used.contains(id),
                                 missing && std::ranges::find(*missing, id) != missing->end(),
                                 sources_.poster ? sources_.poster(id) : QImage()};
        // The tile keeps references to the bin's operations and sources, while the record is moved
        // in and becomes its own.
        grid->addWidget(new MediaTile(ops_, sources_, std::move(record)), static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    content_layout_->addWidget(grid_holder);
}

}  // namespace tavel_app::editor::panels
