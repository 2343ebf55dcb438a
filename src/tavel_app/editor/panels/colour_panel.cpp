/*
 * Builds the column of controls for the colour effects of the selected clip and keeps the sliders
 * in step with the document. The ColourPanel constructor reads the selection and the mode once,
 * creates the controls from them and stores an update closure beside the sliders it follows. Edits
 * go out through the editor operations; refresh_values then runs the closures, which read the
 * document again and change nothing but values. Controls are not added or removed after
 * construction, so another clip or a colour file coming or going needs a new panel, and
 * colour_page_key gives a string that differs in those cases.
 */
#include "tavel_app/editor/panels/colour_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "tavel_app/editor/panels/bindings.h"
#include "tavel_app/editor/panels/effects_inspector.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"
#include "ui/components/button/button.h"
#include "ui/components/section/section.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/flags.h"
#include "ui/kit/type_scale.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {
namespace {

using l10n::EditorText;
using l10n::PanelText;
namespace catalogue = render::catalogue;
namespace slider = ui::components::slider;
namespace button = ui::components::button;

// Returns a borrowed pointer into the clip's effect list, to be used only while that list still
// holds the effect. Only the kind is compared, the first match wins, and null means the clip has
// none.
const document::Effect* first_of_kind(const document::Clip& clip, std::string_view kind) {
    for (const auto& e : *clip.effects)
        if (e->kind == kind) return &*e;
    return nullptr;
}

// Runs parallel to kTonePoints: label i belongs to the slider at kTonePoints[i]. The constructor
// loops over the points, so a further point without a label here would read past the end.
constexpr PanelText kToneLabels[] = {PanelText::DarkTones, PanelText::MiddleTones, PanelText::BrightTones};

}  // namespace

const std::array<ColourGroup, 3>& colour_groups() {
    // Built on the first call and kept until the program ends. The names are views of string
    // literals, which is why the slider callbacks can keep them without copying the text.
    static const std::array<ColourGroup, 3> groups = {{
        {PanelText::GroupLight, {"exposure", "contrast", "highlights", "shadows", "whites", "blacks"}},
        {PanelText::GroupColour, {"temperature", "tint", "saturation", "vibrance"}},
        {PanelText::GroupFinish, {"faded", "sharpness", "vignette"}},
    }};
    return groups;
}

bool basic_setting_in_simple_mode(std::string_view setting) {
    // Lists what is hidden, so a name not found here counts as shown. Of the 13 settings in
    // colour_groups these 5 drop out, which leaves 8 sliders in simple mode.
    for (std::string_view hidden : {"whites", "blacks", "tint", "faded", "sharpness"})
        if (setting == hidden) return false;
    return true;
}

double basic_colour_value(const document::Clip& clip, std::string_view setting, document::time::Rational offset) {
    const auto* spec = catalogue::effect_spec("color.basic");
    const auto* described = spec ? catalogue::find_param(spec->settings, setting) : nullptr;
    // A setting the catalogue does not describe has no default to fall back on, so it reads as 0.
    if (described == nullptr) return 0;
    const document::Effect* basic = first_of_kind(clip, "color.basic");
    // A clip without the effect shows the catalogue default, so its sliders look the same as those
    // of an untouched effect.
    return basic ? shown_setting(basic->params, *described, offset) : described->default_value;
}

// Reads the curve as straight lines between neighbouring points. With the points 0,0 and 1,0.8, x
// = 0.5 gives t = 0.5 and y = 0.4, so the result is (0.4 - 0.5) * 100 = -10.
double tone_point_value(const document::Clip& clip, double x) {
    const document::Effect* curves = first_of_kind(clip, "color.curves");
    const auto points = curves ? catalogue::param_curve_points(curves->params, "master")
                               : std::vector<catalogue::CurvePoint>{{0, 0}, {1, 1}};
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const auto& [x0, y0] = points[i];
        const auto& [x1, y1] = points[i + 1];
        // Both ends belong to the stretch, so an x exactly on an inner point is answered by the
        // stretch that ends there, with t = 1 and that point's own y.
        if (x0 > x || x > x1) continue;
        // Two points at the same x would divide by zero; the first one's y is taken instead.
        const double t = x1 == x0 ? 0 : (x - x0) / (x1 - x0);
        return (y0 + (y1 - y0) * t - x) * 100;
    }
    // Reached when no stretch covers x, as with fewer than two points or a curve that starts after
    // x.
    return 0;
}

std::string colour_page_key(const tab::Editor& editor) {
    const auto clip = selected_clip(editor);
    if (!clip) return "none";
    // Clip 4 on a video track with a colour file gives "4 false true". Slider values stay out of
    // the key, so moving a slider leaves it unchanged.
    return fmt::format("{} {} {}", clip->clip.id, clip->on_audio_track, first_of_kind(clip->clip, "color.lut") != nullptr);
}

// Keeps a reference to ops, which must outlive the panel because the callbacks and update closures
// go through it.
ColourPanel::ColourPanel(ops::EditorOps& ops, const LookSources& looks, QWidget* parent)
    : InspectorPage(parent), ops_(ops) {
    setObjectName("colour-panel");
    const auto clip = selected_clip(*ops_.read().editor);
    auto* column = new QVBoxLayout(this);
    // A clip on an audio track is treated like no selection. Returning here leaves updates_ empty,
    // so refresh_values has nothing to do on this page.
    if (!clip || clip->on_audio_track) {
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(no_clip_placeholder(ui::kit::Icon::Palette, panel_text(PanelText::SelectVideoClip),
                                              panel_text(PanelText::SelectVideoClipHelp)));
        column->addStretch(1);
        return;
    }
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    const bool advanced = ui::kit::AppFlags::instance().advanced();
    // The callbacks capture this id and not the clip, so an edit goes to the clip the slider was
    // built for. Loading a colour file, copying and resetting pass no id.
    const uint64_t id = clip->clip.id;
    const auto* basic_spec = catalogue::effect_spec("color.basic");

    ui::components::section::SectionRecord basic{.id = "colour-basic",
                                                 .title = std::string(l10n::text(EditorText::EffectLightColour)),
                                                 .hint = std::string(l10n::text(EditorText::EffectLightColourAbout))};
    for (const ColourGroup& group : colour_groups()) {
        auto* label = new QLabel(QString::fromStdString(panel_text(group.label)));
        label->setObjectName("colour-group");
        label->setFont(ui::kit::interface_font(11, 500));
        set_text_colour(label, Colour::muted_text);
        basic.children.push_back(label);
        for (std::string_view name : group.settings) {
            if (!advanced && !basic_setting_in_simple_mode(name)) continue;
            const auto* setting = basic_spec ? catalogue::find_param(basic_spec->settings, name) : nullptr;
            if (setting == nullptr) continue;
            // find_param points into the spec's own settings, so the distance from their start is
            // the setting's index; a pointer to the fourth entry gives 3. The labels are read at
            // the same index and must keep the same order.
            const size_t index = static_cast<size_t>(setting - basic_spec->settings.data());
            // Exposure moves in steps of 0.01, the other settings in whole numbers.
            const unsigned decimals = name == "exposure" ? 2 : 0;
            auto* control = new slider::Slider;
            control->setObjectName(QString::fromStdString(fmt::format("cc-{}-{}", name, id)));
            const std::string unit(basic_spec->labels[index].unit);
            control->set({.label = std::string(basic_spec->labels[index].label()),
                          .unit = unit.empty() ? std::nullopt : std::optional<std::string>(unit),
                          .value = basic_colour_value(clip->clip, name, clip->offset),
                          .min = setting->minimum, .max = setting->maximum, .default_value = setting->default_value,
                          .step = step_for_decimals(decimals), .decimals = decimals,
                          .on_change = [this, id, name](double v) { ops_.set_basic_colour(id, name, v); }});
            basic.children.push_back(control);
            // The closure holds a plain pointer, so the slider must live as long as updates_ can
            // be run.
            updates_.push_back([this, control, id, name] {
                const auto now = selected_clip(*ops_.read().editor);
                // After the selection has moved on, the slider keeps its last value. Otherwise it
                // would show another clip's value while its callback still writes to this id.
                if (!now || now->clip.id != id) return;
                // Starting from a copy of the present record keeps the label, range and callback;
                // only the value is replaced.
                slider::SliderRecord changed = control->record();
                changed.value = basic_colour_value(now->clip, name, now->offset);
                // An unchanged value is not set again, so a refresh leaves sliders that already
                // agree with the document alone.
                if (changed.value != control->record().value) control->set(std::move(changed));
            });
        }
    }
    auto* basic_section = new ui::components::section::Section(this);
    basic_section->setObjectName("colour-basic");
    basic_section->set(std::move(basic));
    column->addWidget(basic_section);

    auto* look = new LookPanel(ops_, looks, clip->clip, clip->offset, this);
    column->addWidget(look);
    // The look panel is rebuilt for another look; its strength follows the document here.
    if (auto* amount = look->findChild<slider::Slider*>(QString::fromStdString(fmt::format("look-amount-{}", id)))) {
        // Added only if the look panel made a strength slider for this clip; without one there is
        // nothing to follow.
        updates_.push_back([this, amount, id] {
            const auto now = selected_clip(*ops_.read().editor);
            if (!now || now->clip.id != id) return;
            slider::SliderRecord changed = amount->record();
            changed.value = current_look_strength(now->clip, now->offset);
            if (changed.value != amount->record().value) amount->set(std::move(changed));
        });
    }

    if (advanced) {
        ui::components::section::SectionRecord curves{.id = "curves",
                                                      .title = std::string(l10n::text(EditorText::EffectCurves)),
                                                      .hint = std::string(l10n::text(EditorText::EffectCurvesAbout))};
        for (size_t i = 0; i < kTonePoints.size(); ++i) {
            const double x = kTonePoints[i];
            auto* control = new slider::Slider;
            control->setObjectName(QString::fromStdString(fmt::format("curve-{}-{}", i, id)));
            // The points lie 0.25 apart and 0.25 from the ends, so a range of 25 either way keeps
            // y within 0 to 1: the dark point reaches 0 at -25, and the bright one 1 at 25.
            control->set({.label = panel_text(kToneLabels[i]), .value = tone_point_value(clip->clip, x), .min = -25,
                          .max = 25, .default_value = 0, .step = step_for_decimals(0), .decimals = 0,
                          .on_change = [this, id, i, x](double v) { ops_.set_curve_point(id, i, x, v); }});
            curves.children.push_back(control);
            updates_.push_back([this, control, id, x] {
                const auto now = selected_clip(*ops_.read().editor);
                if (!now || now->clip.id != id) return;
                slider::SliderRecord changed = control->record();
                changed.value = tone_point_value(now->clip, x);
                if (changed.value != control->record().value) control->set(std::move(changed));
            });
        }
        auto* curves_section = new ui::components::section::Section(this);
        curves_section->setObjectName("curves");
        curves_section->set(std::move(curves));
        column->addWidget(curves_section);

        const std::string lut_help(l10n::text(EditorText::EffectColourFileAbout));
        ui::components::section::SectionRecord lut{
            .id = "lut", .title = std::string(l10n::text(EditorText::EffectColourFile)), .hint = lut_help};
        auto* load = new button::Button;
        load->setObjectName("load-lut");
        const std::string load_label(l10n::text(EditorText::UseColourFile));
        load->set({.id = "load-lut", .label = load_label,
                   .tooltip = ui::components::tooltip::TipContent{load_label, lut_help, std::nullopt, "LUT, .cube"},
                   .on_click = [this] { ops_.load_lut(); }, .icon = ui::kit::Icon::FileInput,
                   .kind = button::ButtonKind::Secondary});
        lut.children.push_back(load);
        // This button depends on the clip having a colour file, which is why colour_page_key
        // includes that fact.
        if (first_of_kind(clip->clip, "color.lut") != nullptr) {
            auto* clear = new button::Button;
            clear->setObjectName("clear-lut");
            clear->set({.id = "clear-lut", .label = panel_text(PanelText::RemoveColourFile),
                        .on_click = [this, id] { ops_.clear_lut(id); }, .kind = button::ButtonKind::Ghost});
            lut.children.push_back(clear);
        }
        auto* lut_section = new ui::components::section::Section(this);
        lut_section->setObjectName("lut");
        lut_section->set(std::move(lut));
        column->addWidget(lut_section);
    }

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    // Long labels (German) are cut short here; the tooltip holds the whole one.
    auto* copy = new button::Button(this);
    copy->setObjectName("copy-colour");
    const std::string copy_label(l10n::text(EditorText::CopyColourToOthers));
    copy->set({.id = "copy-colour", .label = copy_label,
               .tooltip = ui::components::tooltip::TipContent{copy_label, panel_text(PanelText::CopyColourHelp)},
               .on_click = [this] { ops_.copy_colour(); }, .full_width = true,
               .kind = button::ButtonKind::Secondary});
    buttons->addWidget(copy);
    auto* reset = new button::Button(this);
    reset->setObjectName("reset-colour");
    reset->set({.id = "reset-colour", .label = std::string(l10n::text(EditorText::ResetColour)),
                .on_click = [this] { ops_.reset_colour(); }, .kind = button::ButtonKind::Ghost});
    buttons->addWidget(reset);
    column->addLayout(buttons);
    // Takes up the spare height, so the controls stay together at the top.
    column->addStretch(1);
}

// Runs the closures in the order the sliders were built. Each looks up the selection itself, so
// none depends on another having run.
void ColourPanel::refresh_values() {
    for (const auto& update : updates_) update();
}

}  // namespace tavel_app::editor::panels
