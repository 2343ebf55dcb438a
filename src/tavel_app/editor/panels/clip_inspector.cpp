/*
 * Builds the inspector page for the selected clip and keeps it in step with the document.
 * refresh_values compares a key of what decides which rows exist: a new key clears the layout and
 * fill makes the rows afresh, while an unchanged one lets fill write current values into the
 * widgets already there, found again by object name. The callbacks set here hold the clip's id and
 * pass the user's change to EditorOps or to the blend hook. The free functions turn document
 * values into the choices and labels that the controls show.
 */
#include "tavel_app/editor/panels/clip_inspector.h"

#include <cmath>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "l10n/placeholders.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/panels/bin_items.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/rows.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "ui/components/button/button.h"
#include "ui/components/section/section.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/kit/layouts.h"
#include "ui/kit/type_scale.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {
namespace {

using document::time::Rational;
using l10n::PanelText;
using ui::components::segmented::SegmentedControl;
using ui::components::tooltip::TipContent;

// blend_choice uses the ClipBlend value itself as the index into this list, so the entries must
// keep the order of the enum's first seven values: darken is 6 and reads the last entry.
constexpr PanelText kBlendNames[] = {PanelText::BlendNormal,  PanelText::BlendMultiply, PanelText::BlendScreen,
                                     PanelText::BlendOverlay, PanelText::BlendAdd,      PanelText::BlendLighten,
                                     PanelText::BlendDarken};

TipContent tip(PanelText title, PanelText description, std::optional<std::string> alias = std::nullopt) {
    return {panel_text(title), panel_text(description), std::nullopt, std::move(alias)};
}

// Null means there is nothing new to place, so fill can pass the result of a row helper straight
// in on both of its passes.
void add(std::vector<QWidget*>& list, QWidget* widget) {
    if (widget) list.push_back(widget);
}

ui::components::section::Section* section(const std::string& id, const std::string& title,
                                          std::optional<std::string> hint, std::vector<QWidget*> children) {
    // Made without a parent. The caller adds it to the page's column at once, and the layout then
    // makes it a child of the page, which owns it from there on.
    auto* made = new ui::components::section::Section;
    made->setObjectName(QString::fromStdString(id));
    made->set({.id = id, .title = title, .hint = std::move(hint), .children = std::move(children)});
    return made;
}

double value_at(const document::Param& param, Rational time) { return param.number_at(time); }

}  // namespace

std::optional<double> fill_zoom(const document::Document& project, const document::Clip& clip) {
    const document::Sequence* active = commands::find_active_sequence(project);
    if (active == nullptr) return std::nullopt;
    double iw = 0;
    double ih = 0;
    if (const auto* media = clip.source.as_media()) {
        const document::MediaItem* item = commands::find_media(project.timeline.media, media->media);
        if (item == nullptr) return std::nullopt;
        iw = item->width;
        ih = item->height;
    } else if (const auto* nested = clip.source.as_sequence()) {
        const document::Sequence* found = nullptr;
        for (const auto& s : *project.timeline.sequences)
            if (s->id == nested->sequence) found = &*s;
        if (found == nullptr) return std::nullopt;
        iw = found->video.width;
        ih = found->video.height;
    } else {
        return std::nullopt;
    }
    // a and b are the scales that match the width and the height. The smaller one fits the whole
    // picture and counts as 100 percent, so the larger over the smaller is the zoom that fills:
    // 1440 × 1080 in 1920 × 1080 gives 1.3333 and 1, hence 133.33. Sizes below 1 are raised to 1,
    // which keeps a zero width or height from causing a division by zero.
    const double a = std::max<double>(active->video.width, 1) / std::max(iw, 1.0);
    const double b = std::max<double>(active->video.height, 1) / std::max(ih, 1.0);
    const double q = std::max(a, b) / std::min(a, b) * 100;
    return std::round(q * 100) / 100;
}

size_t fit_choice(double zoom, std::optional<double> fill) {
    // 100 is tested before the fill zoom, so a picture with the frame's own proportions, whose
    // fill zoom is 100 too, shows Fit. The margin of 0.01 absorbs the rounding in fill_zoom:
    // 133.3333 still matches 133.33.
    if (std::abs(zoom - 100) < 0.01) return 0;
    if (fill && std::abs(zoom - *fill) < 0.01) return 1;
    return 2;
}

size_t speed_choice(double ratio) {
    // The index found is the answer, so this order must match the speed segments made in fill. The
    // margin is for rounding only: 0.5000004 counts as half, while 0.501 matches nothing and comes
    // out as 3.
    static constexpr double kRatios[] = {0.5, 1, 2};
    for (size_t i = 0; i < std::size(kRatios); ++i)
        if (std::abs(ratio - kRatios[i]) <= 0.000001) return i;
    return 3;
}

std::string track_label(const document::Document& project, uint64_t clip) {
    const document::Sequence* active = commands::find_active_sequence(project);
    if (active == nullptr) return {};
    const auto place = commands::find_clip_place(active->video_tracks, active->audio_tracks, clip);
    if (!place) return {};
    // The index counts from zero within the video or the audio tracks, so index 1 among the video
    // tracks reads "V2".
    return fmt::format("{}{}", place->audio ? "A" : "V", place->track_index + 1);
}

size_t blend_choice(document::ClipBlend blend) {
    const auto value = static_cast<size_t>(blend);
    return value < std::size(kBlendNames) ? value : 0;
}

// Checks the bound itself, so a choice that did not come from blend_choice, such as 9, gives the
// first name instead of reading past the table.
std::string blend_label(size_t choice) { return panel_text(kBlendNames[choice < std::size(kBlendNames) ? choice : 0]); }

ClipInspector::ClipInspector(ops::EditorOps& ops, ClipInspectorHooks hooks, QWidget* parent)
    : InspectorPage(parent), ops_(ops), hooks_(std::move(hooks)) {
    setObjectName("clip-inspector");
    // The column has to be installed before refresh_values runs, because that call clears and
    // fills layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    refresh_values();
}

// Lists what decides which rows exist and what they are named. A new condition in fill that adds
// or drops a row needs its input here, or the old rows stay. The look is part of the key because
// fill makes the LookPanel only on a rebuild and does not touch it afterwards. Zoom, speed, name
// and times are left out on purpose of this split: they change values, not rows.
std::string ClipInspector::key() const {
    const auto clip = selected_clip(*ops_.read().editor);
    if (!clip) return "none";
    return fmt::format("{}|{}|{}|{}|{}", clip->clip.id, clip->on_audio_track, ui::kit::AppFlags::instance().advanced(),
                       static_cast<int>(l10n::current_language()), current_look(clip->clip, clip->offset));
}

void ClipInspector::refresh_values() {
    std::string now = key();
    // The same rows still apply, so their widgets are kept and a slider being dragged is not
    // replaced under the pointer. key_ starts empty and key() never returns an empty string, so
    // the first call, from the constructor, goes on to the rebuild.
    if (now == key_) {
        fill(this);
        return;
    }
    key_ = std::move(now);
    ui::kit::clear_layout(layout());
    fill(nullptr);
}

// Both passes run the same code, so a row's value and callback are set in one place. With a host
// the widgets are looked up and updated and nothing is added to the column; without one they are
// made, gathered in rows and placed at the end of their section.
void ClipInspector::fill(QWidget* host) {
    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    auto* column = static_cast<QVBoxLayout*>(layout());
    const tab::Editor& editor = *ops_.read().editor;
    const auto selected = selected_clip(editor);
    if (!selected) {
        // With a host the placeholder is already there from the rebuild that the key "none"
        // caused, so there is nothing to update.
        if (!host) {
            column->addWidget(no_clip_placeholder(ui::kit::Icon::MousePointer, panel_text(PanelText::NoClipSelected),
                                                  panel_text(PanelText::ClipInspectorEmptyHelp)));
            column->addStretch(1);
        }
        return;
    }
    const document::Clip& clip = selected->clip;
    const Rational offset = selected->offset;
    // The callbacks copy the id instead of holding the clip, because they stay in the widgets long
    // after this call and its selected clip are gone.
    const uint64_t id = clip.id;
    const bool advanced = ui::kit::AppFlags::instance().advanced();
    const document::Document& project = editor.active_tab()->current_project();
    // Lambdas that capture this name refer to the EditorOps object behind it, not to the page, so
    // that object must outlive the widgets.
    ops::EditorOps& ops = ops_;

    // The header: the name and where the clip lies.
    const std::string span = l10n::fill_placeholders(
        l10n::text(PanelText::ClipSpan), {{"start", length_label(clip.start)},
                                          {"end", length_label(clip.start + clip.duration)},
                                          {"track", track_label(project, id)}});
    // The header is rewritten on each update because the name, the times and the track are not in
    // the key: a clip moved from V1 to V2 gets its new label without a rebuild.
    if (host) {
        if (auto* name = existing<QLabel>(host, "clip-name")) name->setText(QString::fromStdString(clip.name));
        if (auto* where = existing<QLabel>(host, "clip-span")) where->setText(QString::fromStdString(span));
    } else {
        auto* name = new QLabel(QString::fromStdString(clip.name));
        name->setObjectName("clip-name");
        name->setFont(ui::kit::interface_font(14, 600));
        // An explicit minimum width takes the place of the one the label derives from its text, so
        // a long clip name cannot force the panel wider.
        name->setMinimumWidth(1);
        set_text_colour(name, Colour::text);
        auto* where = new QLabel(QString::fromStdString(span));
        where->setObjectName("clip-span");
        set_text_colour(where, Colour::muted_text);
        auto* header = new QWidget;
        auto* lines = new QVBoxLayout(header);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(name);
        lines->addWidget(where);
        column->addWidget(header);
    }

    if (!selected->on_audio_track) {
        std::vector<QWidget*> rows;
        const std::optional<double> fill = fill_zoom(project, clip);
        bool fresh = false;
        // fresh tells whether the widget was made just now; only then does it go into rows, since
        // an existing one already has its place.
        auto* fit = existing_or_new<SegmentedControl>(host, "fit-mode", fresh);
        ui::components::segmented::SegmentedRecord fit_record{
            .id = "fit-mode",
            .selected = fit_choice(value_at(clip.transform->scale, offset), fill),
            .on_change = [&ops, id, fill](size_t choice) {
                // Custom carries no scale of its own, and Fill frame has none when fill is empty;
                // the choice then changes nothing. The record is set again on each refresh, so the
                // captured fill zoom stays current.
                if (const auto scale = ops::fit_choice_scale(choice, fill)) ops.set_clip_size(id, *scale);
            },
            .full_width = true,
            .wrap = true};
        fit_record.segments = {{panel_text(PanelText::FitWhole), tip(PanelText::FitWhole, PanelText::FitWholeHelp)},
                               {panel_text(PanelText::FitFill), tip(PanelText::FitFill, PanelText::FitFillHelp)},
                               {panel_text(PanelText::FitCustom), tip(PanelText::FitCustom, PanelText::FitCustomHelp)}};
        fit->set(std::move(fit_record));
        if (fresh) rows.push_back(fit);
        add(rows, param_keyframe_row(ops, ops::ClipSetting::Zoom, panel_text(PanelText::Zoom), clip, offset,
                                     {10, 400, 100, 0}, host));
        // Simple mode offers one button for movement, while advanced mode replaces it with the
        // position, turn, opacity, flip, blend and crop rows.
        if (!advanced) {
            auto* slow = existing_or_new<ui::components::button::Button>(host, "slow-zoom", fresh);
            slow->set({.id = "slow-zoom", .label = panel_text(PanelText::AddSlowZoom),
                       .tooltip = tip(PanelText::AddSlowZoom, PanelText::AddSlowZoomHelp, "Ken Burns"),
                       .on_click = [&ops, id] { ops.add_slow_zoom(id); }, .icon = ui::kit::Icon::ZoomIn,
                       .full_width = true});
            if (fresh) rows.push_back(slow);
        } else {
            const document::ParamValue position = clip.transform->position.value_at(offset);
            // A value that is not a point gives null here, and both rows then show 0.
            const auto* point = std::get_if<document::ParamValue::Point>(&position.value);
            // Left-right and up-down share one position parameter, so having any key lights both
            // keyframe buttons, wherever the playhead stands, and either button toggles the same
            // keyframe.
            const bool animated = !clip.transform->position.keys.empty();
            QWidget* x = inspector_row(ops, "pos-x", id, offset, panel_text(PanelText::LeftAndRight),
                                       point ? point->x : 0, 0, host);
            add(rows, keyframe_button(ops, x, "pos-kf", id, animated, offset, host));
            QWidget* y = inspector_row(ops, "pos-y", id, offset, panel_text(PanelText::UpAndDown),
                                       point ? point->y : 0, 1, host);
            add(rows, keyframe_button(ops, y, "pos-kf-y", id, animated, offset, host));
            add(rows, param_keyframe_row(ops, ops::ClipSetting::Rotation, panel_text(PanelText::Turn), clip, offset,
                                         {-360, 360, 0, 0}, host));
            add(rows, param_keyframe_row(ops, ops::ClipSetting::Opacity, panel_text(PanelText::Opacity), clip, offset,
                                         {0, 100, 100, 0}, host));

            auto* flip_h = existing_or_new<ui::widgets::IconButton>(host, fmt::format("flip-h-{}", id), fresh);
            flip_h->set({.icon = ui::kit::Icon::FlipHorizontal2, .id = fmt::format("flip-h-{}", id),
                         .tip = tip(PanelText::MirrorLeftRight, PanelText::MirrorLeftRightHelp),
                         .on_click = [&ops, id] { ops.toggle_clip_flip(id, false); },
                         .selected = clip.transform->flip_h});
            auto* flip_v = existing_or_new<ui::widgets::IconButton>(host, fmt::format("flip-v-{}", id), fresh);
            flip_v->set({.icon = ui::kit::Icon::FlipVertical2, .id = fmt::format("flip-v-{}", id),
                         .tip = tip(PanelText::FlipUpsideDown, PanelText::FlipUpsideDownHelp),
                         .on_click = [&ops, id] { ops.toggle_clip_flip(id, true); },
                         .selected = clip.transform->flip_v});
            auto* blend = existing_or_new<ui::components::button::Button>(host, "blend-btn", fresh);
            blend->set(ui::components::button::dropdown_button(
                {.id = "blend-btn", .label = blend_label(blend_choice(clip.blend)),
                 .tooltip = tip(PanelText::Blend, PanelText::BlendHelp, "Blend Mode"),
                 .on_click = [this, id, blend] {
                     // The hook may be left empty, and a click then does nothing.
                     if (hooks_.blend_menu) hooks_.blend_menu(id, blend);
                 }}));
            // fresh holds the answer for the blend button alone, but it stands for all three: the
            // flips and the button are made in the same pass.
            if (fresh) {
                auto* line = new QWidget;
                auto* row = new QHBoxLayout(line);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(4);
                row->addWidget(flip_h);
                row->addWidget(flip_v);
                row->addWidget(blend, 1);
                rows.push_back(line);
            }
            static constexpr PanelText kEdges[] = {PanelText::CutOffLeft, PanelText::CutOffTop, PanelText::CutOffRight,
                                                   PanelText::CutOffBottom};
            // The number is at once the index into crop, the index into kEdges and the edge passed
            // to the operation, so the three must agree: on clip 10 the right edge is edge 2 and
            // its slider is named "crop-2-10".
            for (uint8_t edge = 0; edge < 4; ++edge) {
                auto* crop = existing_or_new<ui::components::slider::Slider>(host, fmt::format("crop-{}-{}", edge, id), fresh);
                crop->set({.label = panel_text(kEdges[edge]), .unit = "%",
                           .tip = panel_text(PanelText::CutOffHelp),
                           .value = clip.transform->crop[edge], .min = 0, .max = 90, .default_value = 0, .step = 1,
                           .on_change = [&ops, id, edge](double v) { ops.set_clip_crop_edge(id, edge, v); }});
                if (fresh) rows.push_back(crop);
            }
        }
        // On an update rows is empty and is simply dropped.
        if (!host) {
            column->addWidget(section("size-position", panel_text(PanelText::SizeAndPosition),
                                      panel_text(PanelText::SizeAndPositionHelp), std::move(rows)));
            column->addWidget(new LookPanel(ops, hooks_.looks, clip, offset));
        }
    }

    // Speed, and for a sound clip its volume, fades and mute.
    std::vector<QWidget*> rows;
    bool fresh = false;
    auto* speed = existing_or_new<SegmentedControl>(host, "speed-seg", fresh);
    ui::components::segmented::SegmentedRecord speed_record{
        .id = "speed-seg",
        .selected = speed_choice(clip.speed.ratio),
        .on_change = [&ops, id](size_t option) { ops.set_speed_preset(id, option); }};
    // The segments follow speed_choice's numbering. Unlike the fit control, the callback passes on
    // the last choice too, so set_speed_preset also receives 3 for Custom.
    speed_record.segments = {{"0.5×"}, {"1×"}, {"2×"},
                             {panel_text(PanelText::FitCustom),
                              TipContent{panel_text(PanelText::SpeedMore),
                                         std::string(l10n::text(l10n::EditorText::SpeedSheetHelp)), std::nullopt,
                                         "Speed/Duration"}}};
    speed->set(std::move(speed_record));
    if (fresh) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(QString::fromStdString(panel_text(PanelText::Speed)));
        set_text_colour(caption, Colour::muted_text);
        row->addWidget(caption);
        row->addWidget(speed, 1);
        rows.push_back(line);
    }
    // Volume, fades and pan belong to clips on an audio track; a picture clip gets only the speed
    // control here, plus reverse in advanced mode.
    if (selected->on_audio_track) {
        add(rows, param_keyframe_row(ops, ops::ClipSetting::Volume, panel_text(PanelText::ClipVolume), clip, offset,
                                     {-60, 12, 0, 0}, host));
        add(rows, fade_row(ops, clip, false, panel_text(PanelText::FadeIn), host));
        add(rows, fade_row(ops, clip, true, panel_text(PanelText::FadeOut), host));
        // Pan runs from -1 to 1, so whole steps would be useless; its last number, 2, asks for two
        // decimals and the slider steps by 0.01.
        if (advanced)
            add(rows, param_keyframe_row(ops, ops::ClipSetting::Pan, panel_text(PanelText::LeftAndRight), clip, offset,
                                         {-1, 1, 0, 2}, host));
    }
    if (advanced)
        add(rows, switch_row(host, fmt::format("reverse-{}", id), std::string(l10n::text(l10n::EditorText::SpeedPlayBackwards)),
                             clip.speed.reverse, [&ops, id](bool on) { ops.set_clip_reverse(id, on); }));
    // Asked a second time so that mute comes after the reverse switch, which both kinds of clip
    // share.
    if (selected->on_audio_track)
        add(rows, switch_row(host, fmt::format("clip-mute-{}", id), panel_text(PanelText::MuteThisClip), clip.audio->mute,
                             [&ops, id](bool on) { ops.set_clip_mute(id, on); }));
    if (!host) {
        column->addWidget(section("speed-sound",
                                  panel_text(selected->on_audio_track ? PanelText::SpeedAndVolume : PanelText::SpeedAndSound),
                                  std::nullopt, std::move(rows)));
        // The stretch takes up the spare height, which keeps the sections at the top of the page.
        column->addStretch(1);
    }
}

}  // namespace tavel_app::editor::panels
