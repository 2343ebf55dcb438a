/*
 * Builds the inspector's Effects page once for the current selection, then updates its controls in
 * place. The constructor chooses between transition controls, a placeholder and a stack of effect
 * cards. The builders give the controls callbacks that send edits to ops_ by id, and they add
 * closures to updates_, which refresh_values runs to bring document values back into the controls.
 * Those closures look up the selection afresh on each run, so they keep no pointer into the
 * document. effects_page_key sums up what the set of controls depends on: while it stays the same,
 * updating values is enough.
 */
#include "tavel_app/editor/panels/effects_inspector.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/panels/bindings.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"
#include "ui/components/button/button.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/section/section.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/kit/type_scale.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {
namespace {

using document::TransitionKind;
using l10n::PanelText;
namespace catalogue = render::catalogue;
namespace slider = ui::components::slider;
using Code = TransitionKind::Code;

// The pointer leads into the clip's own list and is good for as long as that list is. Null means
// the effect is no longer there, which the update closures take as a reason to leave their control
// alone.
const document::Effect* effect_by_id(const document::Clip& clip, uint64_t id) {
    for (const auto& e : *clip.effects)
        if (e->id == id) return &*e;
    return nullptr;
}

// Gives true for kinds that start with "color.", except "color.basic", which is treated like any
// other effect here; "blur.gaussian" gives false.
bool is_colour_panel_kind(std::string_view kind) { return kind.starts_with("color.") && kind != "color.basic"; }

// Passing the page to the layout installs it there. A widget holds one layout, so each build path
// calls this once.
QVBoxLayout* padded_column(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    return column;
}

}  // namespace

// Dropping kinds the catalogue does not know lets build_cards use the spec without a null check.
// The pointers returned lead into the clip and must not outlive it.
std::vector<const document::Effect*> effects_with_cards(const document::Clip& clip) {
    std::vector<const document::Effect*> out;
    for (const auto& e : *clip.effects)
        if (!is_colour_panel_kind(e->kind) && catalogue::effect_spec(e->kind) != nullptr) out.push_back(&*e);
    return out;
}

bool shows_no_effects(const document::Clip& clip) {
    // all_of holds for an empty list, which covers the clip without effects.
    return std::ranges::all_of(*clip.effects, [](const auto& e) { return is_colour_panel_kind(e->kind); });
}

double shown_setting(const document::ParamMap& params, const compositor::settings::ParamSpec& spec,
                     document::time::Rational offset) {
    auto found = params.find(spec.name);
    if (found == params.end()) return spec.default_value;
    const double value = found->second.number_at(offset);
    // This has to come before the clamp: NaN would pass through it unchanged, and an infinity
    // would turn into a range end instead of the default.
    if (!std::isfinite(value)) return spec.default_value;
    return std::clamp(value, spec.minimum, spec.maximum);
}

size_t shown_direction(const document::Transition& transition) {
    auto found = transition.params.find("direction");
    if (found == transition.params.end()) return 0;
    // Fractions are cut before the tests, so 0.4 becomes 0 and 2.9 becomes 2.
    const double value = std::trunc(found->second.number_at(document::time::Rational()));
    // Written as a negation so that NaN lands here too, along with zero and negative values.
    if (!(value > 0)) return 0;
    // The limit is applied before the cast, as a huge or infinite double has no valid size_t
    // value. A stored 7.5 is cut to 7 and then gives 3.
    return static_cast<size_t>(std::min(value, 3.0));
}

size_t shown_transition_choice(const TransitionKind& kind) {
    const auto choices = transition_choices();
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].kind == kind) return i;
    return 0;
}

// Asked once while the page is built. The kind is part of the page key, so changing from a kind
// with a direction to one without gives a new key.
bool has_direction(const TransitionKind& kind) {
    return kind.code == Code::wipe || kind.code == Code::slide || kind.code == Code::push;
}

const document::Transition* selected_transition(const tab::Editor& editor) {
    const tab::DocumentTab* tab = editor.active_tab();
    // The selection holds an id, not a pointer, so it can name a transition that is not in the
    // active sequence; the search then ends in null.
    if (tab == nullptr || !tab->selection.transition) return nullptr;
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    if (sequence == nullptr) return nullptr;
    for (const auto* tracks : {&sequence->video_tracks, &sequence->audio_tracks})
        for (const auto& track : **tracks)
            for (const auto& t : *track->transitions)
                if (t->id == *tab->selection.transition) return &*t;
    return nullptr;
}

// Tests the transition before the clip, in the same order as the constructor, so the key describes
// the page that would be built. Lengths, settings and on/off states are left out: they change
// values, not the set of controls.
std::string effects_page_key(const tab::Editor& editor) {
    const tab::DocumentTab* tab = editor.active_tab();
    if (tab != nullptr && tab->selection.transition) {
        const document::Transition* t = selected_transition(editor);
        if (t == nullptr) return "transition gone";
        // The name is included so that two kinds sharing a code but not a name get different keys.
        return fmt::format("transition {} {} {}", t->id, static_cast<int>(t->kind.code), t->kind.other_name);
    }
    const auto clip = selected_clip(editor);
    if (!clip) return "none";
    std::string key = fmt::format("clip {}", clip->clip.id);
    // List order counts. Effects 3 and 5 on clip 7 give "clip 7 3:blur.gaussian 5:twirl", and
    // swapping them changes the key, so the cards can follow the new order.
    for (const auto& e : *clip->clip.effects) key += fmt::format(" {}:{}", e->id, e->kind);
    return key;
}

EffectsInspector::EffectsInspector(ops::EditorOps& ops, QWidget* parent) : InspectorPage(parent), ops_(ops) {
    setObjectName("effects-inspector");
    const tab::Editor& editor = *ops_.read().editor;
    const tab::DocumentTab* tab = editor.active_tab();
    if (tab != nullptr && tab->selection.transition) {
        if (const document::Transition* transition = selected_transition(editor)) build_transition(*transition);
        // Returns even if the transition was not found. The page then stays empty instead of
        // showing a clip's cards, which matches the "transition gone" key.
        return;
    }
    const auto clip = selected_clip(editor);
    if (!clip) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(no_clip_placeholder(ui::kit::Icon::SlidersHorizontal, panel_text(PanelText::NoClipSelected),
                                              panel_text(PanelText::NoClipSelectedHelp)));
        column->addStretch(1);
        return;
    }
    build_cards(clip->clip, clip->offset);
}

void EffectsInspector::build_cards(const document::Clip& clip, document::time::Rational offset) {
    auto* column = padded_column(this);
    if (shows_no_effects(clip)) {
        auto* empty = new ui::components::empty::EmptyState(this);
        empty->setObjectName("no-effects");
        empty->set({"no-effects", panel_text(PanelText::NoEffects), panel_text(PanelText::NoEffectsHelp),
                    ui::components::empty::EmptyAction{panel_text(PanelText::ShowEffects),
                                                       [this] { ops_.set_left_tab(2); }},
                    ui::kit::Icon::SlidersHorizontal});
        column->addWidget(empty);
        column->addStretch(1);
        return;
    }
    // Read once per build: whether the rows have a keyframe button is settled for the life of
    // these controls.
    const bool advanced = ui::kit::AppFlags::instance().advanced();
    // The callbacks run long after this call, so they capture ids by value and not the clip or
    // effect references.
    const uint64_t clip_id = clip.id;
    for (const document::Effect* effect : effects_with_cards(clip)) {
        // Cannot be null here, since effects_with_cards has left out kinds without a spec.
        const catalogue::EffectSpec& spec = *catalogue::effect_spec(effect->kind);
        const uint64_t id = effect->id;
        ui::components::section::SectionRecord record{.id = fmt::format("stack-{}", id),
                                                      .title = std::string(spec.name()),
                                                      .hint = std::string(spec.description())};
        auto* first = new QWidget;
        auto* first_row = new QHBoxLayout(first);
        first_row->setContentsMargins(0, 0, 0, 0);
        first_row->setSpacing(4);
        auto* on = new ui::kit::Switch(fmt::format("fx-on-{}", id), first);
        on->setObjectName(QString::fromStdString(fmt::format("fx-on-{}", id)));
        // Sets the state together with its handler, so the first fill and later updates share one
        // path and an update cannot drop the handler.
        auto set_on = [this, on, clip_id, id](bool enabled) {
            on->set({enabled, false, [this, clip_id, id](bool state) { ops_.set_effect_enabled(clip_id, id, state); }});
        };
        set_on(effect->enabled);
        first_row->addWidget(on, 0, Qt::AlignVCenter);
        first_row->addStretch(1);
        auto* up = new ui::widgets::IconButton(first);
        up->setObjectName(QString::fromStdString(fmt::format("fx-up-{}", id)));
        up->set({.icon = ui::kit::Icon::ArrowUp, .id = fmt::format("fx-up-{}", id),
                 .tooltip = panel_text(PanelText::MoveUp),
                 .on_click = [this, clip_id, id] { ops_.move_effect_up(clip_id, id); }});
        first_row->addWidget(up);
        auto* remove = new ui::widgets::IconButton(first);
        remove->setObjectName(QString::fromStdString(fmt::format("fx-remove-{}", id)));
        remove->set({.icon = ui::kit::Icon::Trash, .id = fmt::format("fx-remove-{}", id),
                     .tooltip = std::string(l10n::text(l10n::EditorText::RemoveEffectStep)),
                     .on_click = [this, clip_id, id] { ops_.remove_effect(clip_id, id); }});
        first_row->addWidget(remove);
        record.children.push_back(first);
        updates_.push_back([this, clip_id, id, set_on] {
            const auto now = selected_clip(*ops_.read().editor);
            // The clip id is compared because the selection may have moved to another clip while
            // this page still exists. In that case, or when the effect is gone, the switch keeps
            // its last state.
            const document::Effect* e = now && now->clip.id == clip_id ? effect_by_id(now->clip, id) : nullptr;
            if (e != nullptr) set_on(e->enabled);
        });

        // Settings and labels are parallel lists: labels[i] describes settings[i], so the
        // catalogue entry must have a label for each setting.
        for (size_t i = 0; i < spec.settings.size(); ++i) {
            const compositor::settings::ParamSpec& setting = spec.settings[i];
            // An own copy of the name, as the callbacks and the update below keep it after this
            // loop has ended.
            const std::string key(setting.name);
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(4);
            auto* control = new slider::Slider(row);
            control->setObjectName(QString::fromStdString(fmt::format("fxp-{}-{}", id, key)));
            slider::SliderRecord values{.label = std::string(spec.labels[i].label()),
                                        .unit = spec.labels[i].unit.empty()
                                                    ? std::nullopt
                                                    : std::optional<std::string>(spec.labels[i].unit),
                                        .value = shown_setting(effect->params, setting, offset),
                                        .min = setting.minimum, .max = setting.maximum,
                                        .default_value = setting.default_value, .step = step_for_decimals(0),
                                        .decimals = 0,
                                        .on_change = [this, clip_id, id, key](double v) {
                                            ops_.set_effect_setting(clip_id, id, key, v);
                                        }};
            control->set(values);
            line->addWidget(control, 1, Qt::AlignBottom);
            // Stays null in simple mode, and the update closure tests for that.
            ui::widgets::IconButton* keyframe = nullptr;
            if (advanced) {
                keyframe = new ui::widgets::IconButton(row);
                keyframe->setObjectName(QString::fromStdString(fmt::format("fxk-{}-{}", id, key)));
                auto found = effect->params.find(key);
                keyframe->set({.icon = ui::kit::Icon::Diamond, .id = fmt::format("fxk-{}-{}", id, key),
                               .tip = ui::components::tooltip::TipContent{
                                   panel_text(PanelText::Animate), panel_text(PanelText::AnimateHelp), std::nullopt,
                                   std::string(l10n::text(l10n::EditorText::KeyframeStep))},
                               .on_click = [this, clip_id, id, key] { ops_.toggle_effect_keyframes(clip_id, id, key); },
                               .selected = found != effect->params.end() && !found->second.keys.empty()});
                line->addWidget(keyframe, 0, Qt::AlignBottom);
            }
            record.children.push_back(row);
            // The setting is copied, but the control and the button are raw pointers, so both
            // widgets must live as long as the closure can run.
            updates_.push_back([this, clip_id, id, setting, key, control, keyframe] {
                const auto now = selected_clip(*ops_.read().editor);
                const document::Effect* e = now && now->clip.id == clip_id ? effect_by_id(now->clip, id) : nullptr;
                if (e == nullptr) return;
                slider::SliderRecord changed = control->record();
                changed.value = shown_setting(e->params, setting, now->offset);
                // The slider is set when the shown value differs and is otherwise left alone. With
                // a range of 0 to 100, a stored 140 shows as 100; if it then becomes 120, the
                // shown value is still 100 and nothing is set.
                if (changed.value != control->record().value) control->set(std::move(changed));
                if (keyframe != nullptr) {
                    auto found = e->params.find(key);
                    const bool animated = found != e->params.end() && !found->second.keys.empty();
                    if (animated != keyframe->record().selected) {
                        // Starts from the button's present record, so the icon, tip and click
                        // handler carry over and just the selected mark changes.
                        ui::widgets::IconButtonRecord button = keyframe->record();
                        button.selected = animated;
                        keyframe->set(std::move(button));
                    }
                }
            });
        }
        auto* card = new ui::components::section::Section(this);
        // The id must be read before the next line moves the record away.
        card->setObjectName(QString::fromStdString(record.id));
        card->set(std::move(record));
        column->addWidget(card);
    }
    // Takes up the spare height, so the cards keep to the top.
    column->addStretch(1);
}

void EffectsInspector::build_transition(const document::Transition& transition) {
    auto* column = padded_column(this);
    // Copied for the handlers and object names, since the transition reference is not kept past
    // the build.
    const uint64_t id = transition.id;
    auto* heading = new QLabel(this);
    heading->setObjectName("transition-heading");
    heading->setFont(ui::kit::interface_font(13, 600));
    set_text_colour(heading, Colour::text);
    // The update closure does not touch the heading: its text depends on the kind, and a new kind
    // means a new page key.
    heading->setText(QString::fromStdString(l10n::fill_placeholders(
        panel_text(PanelText::TransitionHeading), {{"name", transition_display_name(transition.kind)}})));
    column->addWidget(heading);

    auto* kinds = new QVBoxLayout;
    kinds->setSpacing(2);
    const auto choices = transition_choices();
    // Kept in the order of the choices, so a choice's position is also its row's position.
    std::vector<ListRow*> rows;
    for (size_t i = 0; i < choices.size(); ++i) {
        const TransitionKind kind = choices[i].kind;
        // The handler carries the kind itself, not its position in the list.
        auto* row = new ListRow(fmt::format("tr-kind-{}", i), 28, [this, id, kind] { ops_.set_transition_kind(id, kind); },
                                this);
        row->set_tip({choices[i].name, choices[i].description, std::nullopt, choices[i].also_called});
        auto* name = new QLabel(QString::fromStdString(choices[i].name), row);
        name->setFont(ui::kit::interface_font(13, 400));
        set_text_colour(name, Colour::text);
        row->row()->addWidget(name);
        row->row()->addStretch(1);
        kinds->addWidget(row);
        rows.push_back(row);
    }
    column->addLayout(kinds);

    auto* length = new slider::Slider(this);
    length->setObjectName(QString::fromStdString(fmt::format("tr-duration-{}", id)));
    length->set({.label = panel_text(PanelText::TransitionLength), .unit = "s",
                 .value = transition.duration.to_seconds(), .min = 0.1, .max = 5, .default_value = 1,
                 .step = step_for_decimals(1), .decimals = 1,
                 .on_change = [this, id](double seconds) { ops_.set_transition_length(id, seconds); }});
    column->addWidget(length);

    // Stays null for kinds without a direction; the closure below checks it before use.
    ui::components::segmented::SegmentedControl* direction = nullptr;
    if (has_direction(transition.kind)) {
        auto* label = new QLabel(QString::fromStdString(panel_text(PanelText::TransitionDirection)), this);
        label->setFont(ui::kit::interface_font(12, 500));
        set_text_colour(label, Colour::muted_text);
        column->addWidget(label);
        direction = new ui::components::segmented::SegmentedControl(this);
        direction->setObjectName(QString::fromStdString(fmt::format("tr-direction-{}", id)));
        ui::components::segmented::SegmentedRecord record{.id = fmt::format("tr-direction-{}", id),
                                                          .selected = shown_direction(transition),
                                                          .on_change = [this, id](size_t position) {
                                                              ops_.set_transition_direction(id, position);
                                                          },
                                                          .full_width = true};
        // The order gives the stored number its meaning: left is 0, right 1, up 2 and down 3. Both
        // shown_direction and the position sent on a change rely on it, so moving a segment would
        // change what existing documents show.
        for (PanelText text : {PanelText::DirectionLeft, PanelText::DirectionRight, PanelText::DirectionUp,
                               PanelText::DirectionDown})
            record.segments.push_back({panel_text(text), std::nullopt, std::nullopt});
        direction->set(std::move(record));
        column->addWidget(direction);
    }

    auto* remove = new ui::components::button::Button(this);
    remove->setObjectName("tr-remove");
    remove->set({.id = "tr-remove", .label = std::string(l10n::text(l10n::EditorText::RemoveTransition)),
                 .on_click = [this, id] { ops_.delete_transition(id); }, .icon = ui::kit::Icon::Trash});
    column->addWidget(remove, 0, Qt::AlignLeft);
    column->addStretch(1);

    // Captures the row list by value, because the local one ends with this function.
    auto update = [this, rows, length, direction] {
        const document::Transition* now = selected_transition(*ops_.read().editor);
        // The transition may have been removed or deselected; the controls then keep what they
        // last showed.
        if (now == nullptr) return;
        const size_t current = shown_transition_choice(now->kind);
        // Setting every row, not just the new one, also takes the mark off the row that was
        // current before.
        for (size_t i = 0; i < rows.size(); ++i) rows[i]->set_current(i == current);
        slider::SliderRecord seconds = length->record();
        seconds.value = now->duration.to_seconds();
        // Compared first, so an unchanged length does not set the slider again.
        if (seconds.value != length->record().value) length->set(std::move(seconds));
        if (direction != nullptr && direction->record().selected != shown_direction(*now)) {
            auto record = direction->record();
            record.selected = shown_direction(*now);
            direction->set(std::move(record));
        }
    };
    // Run once at once because the rows were built without a current mark. It has to come before
    // the next line, which moves the closure into updates_.
    update();
    updates_.push_back(std::move(update));
}

void EffectsInspector::refresh_values() {
    // Runs the closures in the order the controls were built. Each one copes by itself with a
    // selection that has changed, and none adds or removes controls.
    for (const auto& update : updates_) update();
}

}  // namespace tavel_app::editor::panels
