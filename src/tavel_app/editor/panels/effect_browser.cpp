/*
 * Shows the effects as a searchable list grouped by category, whose rows apply an effect on a
 * click or carry its id in a drag. refresh compares a key of everything the list depends on with
 * the last one and rebuilds the rows only if it differs. A rebuild that misses a picture asks the
 * preview cache to collect them in the background. Once they arrive on the UI thread, a callback
 * clears the key and refreshes, which builds the rows again with their pictures.
 */
#include "tavel_app/editor/panels/effect_browser.h"

#include <algorithm>

#include <fmt/format.h>

#include "l10n/language.h"
#include "tavel_app/editor/panels/effect_matches.h"
#include "tavel_app/editor/panels/media_drag.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/render/previews/previews.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"

#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {
namespace {

namespace kit = ui::kit;
namespace cat = render::catalogue;

// The 48 × 27 box of an entry: its preview filling the box, or its icon. A cut-out's preview is
// mostly see-through; over the bare panel it reads as a broken picture, so the sample's place is
// checkered first, the usual sign of see-through.
class Thumbnail : public QWidget {
  public:
    // Keeps its own QImage, which shares its pixels with the cache's, so painting does not depend
    // on the pointer after construction. A null picture leads to the icon.
    Thumbnail(const QImage* picture, std::string_view icon, bool see_through, QWidget* parent)
        : QWidget(parent), picture_(picture ? *picture : QImage()), icon_(kit::icon_at(icon)), see_through_(see_through) {
        setObjectName(picture ? "fx-preview" : "fx-icon");
        setFixedSize(48, 27);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 6, 6);
        p.setClipPath(clip);
        if (!picture_.isNull()) {
            if (see_through_) paint_checks(p);
            p.drawImage(QRectF(rect()), picture_);
            return;
        }
        p.fillRect(rect(), role(Colour::chip));
        // An icon name that is not known falls back to the sparkles.
        kit::paint_icon(p, QRectF(rect()), icon_.value_or(kit::Icon::Sparkles), 16, role(Colour::muted_text));
    }

  private:
    // Squares of 3 px over the part of the box the sample picture fills in the preview.
    void paint_checks(QPainter& p) const {
        namespace pv = render::previews;
        // These factors turn the preview's pixels into the box's units, so the checkered area
        // shrinks along with the picture drawn over it.
        const double sx = width() / static_cast<double>(pv::kPreviewWidth);
        const double sy = height() / static_cast<double>(pv::kPreviewHeight);
        const double left = (pv::kPreviewWidth - pv::kSampleWidth) / 2.0 * sx;
        const double top = (pv::kPreviewHeight - pv::kSampleHeight) / 2.0 * sy;
        const QRectF sample(left, top, pv::kSampleWidth * sx, pv::kSampleHeight * sy);
        p.save();
        // Squares at the right and bottom edges can reach past the sample and are cut off here.
        // Intersecting keeps the box's rounded corners; restore then lifts this narrower clip
        // before the picture is drawn.
        p.setClipRect(sample, Qt::IntersectClip);
        p.fillRect(sample, QColor(255, 255, 255));
        constexpr double kSquare = 3;
        const QColor dark(204, 204, 204);
        // Starting each row at row % 2 and stepping by 2 shifts every other row by one square:
        // dark columns 0, 2, 4 in row 0 and 1, 3, 5 in row 1.
        for (int row = 0; row * kSquare < sample.height(); ++row)
            for (int col = row % 2; col * kSquare < sample.width(); col += 2)
                p.fillRect(QRectF(sample.left() + col * kSquare, sample.top() + row * kSquare, kSquare, kSquare), dark);
        p.restore();
    }

    QImage picture_;
    std::optional<kit::Icon> icon_;
    bool see_through_;
};

}  // namespace

// Expects four bytes per pixel without gaps between rows, so 2 × 2 needs at least 16 bytes. Bad
// sizes or too few bytes give a transparent picture, not a null one, so the cache still holds an
// entry for that effect.
QImage preview_image(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels) {
    constexpr std::uint32_t kLargest = 1u << 14;
    if (width == 0 || height == 0 || width > kLargest || height > kLargest ||
        pixels.size() < static_cast<std::uint64_t>(width) * height * 4) {
        // The size is forced into 1 to 16384, so a width of 0 and a height of 5 become 1 × 5.
        QImage empty(static_cast<int>(std::clamp<std::uint32_t>(width, 1, kLargest)),
                     static_cast<int>(std::clamp<std::uint32_t>(height, 1, kLargest)), QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
    // A QImage made over foreign memory does not own it; the copy lets the result outlive the
    // pixels passed in.
    return QImage(pixels.data(), static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(width) * 4,
                  QImage::Format_ARGB32)
        .copy();
}

// Null means no picture is stored, either because none has arrived yet or because none was
// delivered for this id.
const QImage* EffectPreviewCache::find(const std::string& id) const {
    auto found = pictures_->find(id);
    return found == pictures_->end() ? nullptr : &found->second;
}

void EffectPreviewCache::request(monitor::Executor& executor, std::function<void()> done) {
    // One request per cache: a later call returns without running its callback, and an empty
    // result is not tried again.
    if (requested_) return;
    requested_ = true;
    auto items = std::make_shared<std::vector<render::previews::PreviewItem>>();
    // The cache can be gone before the background work ends. The weak pointer then fails to lock,
    // and neither the map nor the callback is touched.
    std::weak_ptr<std::unordered_map<std::string, QImage>> into = pictures_;
    executor.run_in_background([&executor, items, into, done = std::move(done)] {
        *items = render::previews::collect_effect_previews();
        // The map is filled on the UI thread, where the list reads it, so it needs no lock. The
        // background task has finished writing the items by then.
        executor.post_to_ui([items, into, done] {
            auto pictures = into.lock();
            if (!pictures) return;
            for (const auto& item : *items) {
                (*pictures)[std::string(item.id)] = preview_image(item.width, item.height, item.pixels);
            }
            if (!items->empty() && done) done();
        });
    });
}

EffectBrowser::EffectBrowser(ops::EditorOps& ops, BrowserSources sources, QWidget* parent)
    : QWidget(parent), ops_(ops), sources_(std::move(sources)) {
    setObjectName("effect-browser");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    // Typing only hands the text to the editor operations; the list follows at the next refresh,
    // through the key.
    search_ = search_field("effect-search", [this](std::string t) { ops_.set_search_text(std::move(t)); }, this);
    column->addWidget(search_);
    content_layout_ = add_content_box(column, this);
    column->addStretch(1);
}

std::string EffectBrowser::key() const {
    const auto read = ops_.read();
    // One known effect stands for the whole cache here, since the pictures are stored together in
    // a single step.
    return fmt::format("{}|{}|{}|{}|{}|{}", static_cast<int>(l10n::current_language()), kit::current_theme().dark,
                       kit::AppFlags::instance().advanced(), read.view->search_text,
                       sources_.people_runs && sources_.people_runs(), previews_.find("blur.gaussian") != nullptr);
}

void EffectBrowser::refresh() {
    // Done before the key is compared, so the field follows the search text even if the list stays
    // as it is.
    show_search_text(search_, ops_.read().view->search_text);
    if (std::string k = key(); k != key_) {
        // Stored before the rebuild, because the preview callback started there clears the key
        // again to force another one.
        key_ = std::move(k);
        rebuild();
    }
}

void EffectBrowser::rebuild() {
    clear_layout(content_layout_);
    const auto read = ops_.read();
    const bool advanced = kit::AppFlags::instance().advanced();
    const bool people = sources_.people_runs && sources_.people_runs();
    bool missing_preview = false;
    // Covers the category values 0 to 7; a category added beyond them is not listed until this
    // bound grows.
    for (uint8_t g = 0; g < 8; ++g) {
        const auto group = static_cast<cat::EffectCategory>(g);
        EffectMatches matches(group, advanced, read.view->search_text, people);
        const cat::EffectSpec* spec = matches.next();
        // The first match is fetched before any widget is made, so a group without matches leaves
        // no empty header. The row loop below goes on from that match.
        if (spec == nullptr) continue;
        auto* block = new QWidget;
        block->setObjectName(QString::fromStdString(fmt::format("fx-group-{}", g)));
        auto* rows = new QVBoxLayout(block);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        auto* header = new QLabel(QString::fromStdString(std::string(cat::category_label(group))), block);
        header->setObjectName("fx-group-header");
        header->setFont(kit::interface_font(12, 600));
        header->setFixedHeight(16);
        set_text_colour(header, Colour::muted_text);
        rows->addWidget(header);
        for (; spec != nullptr; spec = matches.next()) {
            // A copy of the id, which the click and drag callbacks capture by value.
            const std::string id(spec->id);
            auto* row = new ListRow("fx-" + id, 40, [this, id] { ops_.apply_effect_to_selection(id); }, block);
            row->set_drag(
                [id] {
                    // Made anew for each drag, because a drag takes ownership of its data.
                    auto* data = new QMimeData;
                    data->setData(kEffectDragType, QByteArray::fromStdString(id));
                    return data;
                },
                std::string(spec->name()));
            row->set_tip({std::string(spec->name()), std::string(spec->description()), std::nullopt,
                          std::string(spec->aliases)});
            const QImage* picture = previews_.find(id);
            missing_preview = missing_preview || picture == nullptr;
            row->row()->addWidget(new Thumbnail(picture, spec->icon, group == cat::EffectCategory::CutOut, row));
            auto* name = new QLabel(QString::fromStdString(std::string(spec->name())), row);
            name->setFont(kit::interface_font(13, 400));
            // Lets a long name be narrower than its text, so it does not force the panel wider.
            name->setMinimumWidth(0);
            set_text_colour(name, Colour::text);
            row->row()->addWidget(name, 1);
            rows->addWidget(row);
        }
        content_layout_->addWidget(block);
    }
    // Only listed effects count as missing, so a search without matches requests nothing. Without
    // an executor the rows keep their icons.
    if (missing_preview && !previews_.requested() && sources_.executor)
        previews_.request(*sources_.executor, [this] {
            // Without this the refresh could find the same key, for example if no picture came for
            // the effect the key asks about, and the new pictures would not show.
            key_.clear();
            refresh();
        });
}

}  // namespace tavel_app::editor::panels
