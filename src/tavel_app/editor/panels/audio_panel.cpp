/*
 * Shows the mixing controls for the audio tracks of the active sequence and turns each change by
 * the user into an editor command that carries the track's id. Control enters at refresh_values(),
 * which builds a text key from the state that decides which controls exist. A new key leads to
 * rebuild(), which makes the widgets afresh and notes the meters and sliders in tracks_; an
 * unchanged key just moves values in those noted widgets. The panel does not write to the document
 * itself: a click or drag goes out through ops_ or a hook, and its effect shows when a later
 * refresh reads the changed state.
 */
#include "tavel_app/editor/panels/audio_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "document/audio_effect_json.h"
#include "l10n/catalogue.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/panels/flow_layout.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "ui/components/button/button.h"
#include "ui/components/section/section.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/controls.h"
#include "ui/kit/flags.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {

using l10n::EditorText;
using l10n::PanelText;
using ui::components::slider::Slider;
using ui::components::tooltip::TipContent;
using ui::kit::TypeScale;

namespace {

std::string editor_text(EditorText id) { return std::string(l10n::text(id)); }

// The kind of effect each treatment adds, by its place in the effects' variant.
constexpr size_t kTreatmentKinds[] = {
    document::AudioEffect(document::Equalizer{}).index(), document::AudioEffect(document::Compressor{}).index(),
    document::AudioEffect(document::DeEsser{}).index(), document::AudioEffect(document::HumRemoval{}).index(),
    document::AudioEffect(document::Reverb{}).index()};
// Labels, help texts and kTreatmentKinds share one index, and rebuild() loops by the size of
// kTreatmentKinds. A new treatment needs an entry at the same place in all three, or the loop
// reads past the end of the shorter one. Index 2, for example, is the DeEsser with the softer S
// words.
constexpr PanelText kTreatmentLabels[] = {PanelText::PresetClearVoice, PanelText::PresetEvenVolume,
                                          PanelText::PresetSofterS, PanelText::PresetRemoveHum,
                                          PanelText::PresetRoomSound};
constexpr PanelText kTreatmentHelp[] = {PanelText::PresetClearVoiceHelp, PanelText::PresetEvenVolumeHelp,
                                        PanelText::PresetSofterSHelp, PanelText::PresetRemoveHumHelp,
                                        PanelText::PresetRoomSoundHelp};

// The fixed height is one line of the scale, which keeps rows even but cuts off wrapped text. A
// caller that wants wrapping has to lift the maximum height again, as the ducking row does.
// Without a parent, the label is owned once a layout on a widget takes it.
QLabel* text_label(const std::string& text, TypeScale scale, QWidget* parent = nullptr) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    scale.apply(label);
    label->setFixedHeight(scale.line_height);
    set_text_colour(label, Colour::text);
    return label;
}

// The id is used both as the Qt object name and as the id in the button's record, so the two
// cannot drift apart. The button starts without a parent and must be put in a layout, which gives
// it one.
ui::components::button::Button* button(const std::string& id, const std::string& label,
                                       std::optional<ui::kit::Icon> icon, std::optional<TipContent> tip,
                                       std::function<void()> click) {
    auto* b = new ui::components::button::Button;
    b->setObjectName(QString::fromStdString(id));
    b->set({.id = id, .label = label, .tooltip = std::move(tip), .on_click = std::move(click), .icon = icon});
    return b;
}

}  // namespace

// The 4 px bar under a track's title.
class LevelMeter : public QWidget {
  public:
    LevelMeter() { setFixedHeight(4); }
    float fraction() const { return fraction_; }
    // Expects 0 to 1 and does not clamp; meter_fraction() supplies that range. An equal value
    // returns early, so a steady or silent track causes no repaint at each refresh.
    void set_fraction(float fraction) {
        if (fraction == fraction_) return;
        fraction_ = fraction;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), role(Colour::shade));
        const int fill = static_cast<int>(std::lround(fraction_ * width()));
        // The whole bar changes colour, not just its top end. With the scale of meter_fraction(),
        // 0.95 is -3 dB, since (-3 + 60) / 60 = 0.95, so anything louder than that turns the bar
        // to the danger colour.
        p.fillRect(QRect(0, 0, fill, height()), role(fraction_ > 0.95f ? Colour::danger : Colour::success));
    }

  private:
    float fraction_ = 0;
};

namespace {

// A round pill that adds or takes away one sound treatment.
class TreatmentPill : public QWidget {
  public:
    // The on state is fixed for the life of the pill. A click does not flip it; it reports the
    // wish, and the pill looks different once the track's effects have changed and the panel has
    // been rebuilt.
    TreatmentPill(const std::string& label, bool on, std::function<void()> click)
        : label_(QString::fromStdString(label)), on_(on), click_(std::move(click)) {
        // Makes Qt send the hover events that event() turns into repaints. Without them the
        // highlight would not follow the pointer.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        TypeScale::small().apply(this);
        // Measured after the small type scale is applied, because fontMetrics() follows the
        // widget's current font. A label 80 px wide gives a pill of 80 + 20 + 2 = 102 px.
        setFixedSize(fontMetrics().horizontalAdvance(label_) + 2 * 10 + 2, 26);
    }
    bool on() const { return on_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset puts the 1 px outline on whole pixels and inside the widget. The 26
        // px height becomes 25, so the ends are rounded with a radius of 12.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(role(Colour::strong_border), 1));
        p.setBrush(on_ ? role(Colour::accent_tint) : underMouse() ? role(Colour::highlight) : QColor(Qt::transparent));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(role(Colour::text));
        p.drawText(rect(), Qt::AlignCenter, label_);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }
    // Acts on release and only inside the pill, so a user can press, slide off and let go to
    // change their mind.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click_();
    }

  private:
    QString label_;
    bool on_;
    std::function<void()> click_;
};

// Looked up anew at each use, since the active tab or sequence may have changed in between. Null
// means there is nothing to show, and callers must test for it; the pointer is borrowed from the
// project and not for keeping.
const document::Sequence* shown_sequence(const ops::EditorOps& ops) {
    const tab::DocumentTab* tab = ops.read().editor->active_tab();
    return tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
}

// No monitor, no reading yet and a reading that is not finite all count as no loudness. The last
// case keeps text such as "-inf LUFS" off the panel: the row is left out instead.
std::optional<double> shown_loudness(const ops::EditorOps& ops) {
    const monitor::Monitor* monitor = ops.read().monitor;
    if (monitor == nullptr) return std::nullopt;
    const auto& loudness = monitor->short_term_loudness;
    return loudness && std::isfinite(*loudness) ? loudness : std::nullopt;
}

// The level is a linear amplitude, not decibels. A track that the monitor has no entry for gives
// nullopt, which the meter draws as empty.
std::optional<float> level_of(const ops::EditorOps& ops, uint64_t track) {
    const monitor::Monitor* monitor = ops.read().monitor;
    if (monitor == nullptr) return std::nullopt;
    const auto& levels = monitor->track_levels;
    const auto found = levels.find(track);
    return found == levels.end() ? std::nullopt : std::optional<float>(found->second);
}

}  // namespace

// Maps -60 to 0 dB onto 0 to 1. A level of 1.0 is 0 dB and fills the bar, 0.5 is about -6 dB and
// gives about 0.9, and 0.001 is -60 dB and gives 0. The floor of 0.000001 keeps log10 away from
// zero; it stands for -120 dB, which the clamp then turns into 0. Levels above 1.0 stay at a full
// bar.
float meter_fraction(std::optional<float> level) {
    if (!level) return 0;
    const double db = 20.0 * std::log10(std::max(static_cast<double>(*level), 0.000001));
    return static_cast<float>(std::clamp((db + 60.0) / 60.0, 0.0, 1.0));
}

// The amount lives in the track's loose JSON fields, so it may be absent or of another type. Those
// cases and numbers that are not finite read as 0, which the panel treats as off. The rest is held
// to 0 to 40: a stored 55 gives 40 and -6 gives 0.
double ducking_amount(const document::Track& track) {
    const json::Value* duck = track.extra.find("duck_db");
    const std::optional<double> value = duck && duck->is_number() ? duck->to_f64() : std::nullopt;
    return value && std::isfinite(*value) ? std::clamp(*value, 0.0, 40.0) : 0.0;
}

// Compares the kind of effect and not its settings, so an Equalizer with any values lights the
// first pill, and two of them look the same as one. An unknown treatment number or a rack that
// cannot be read counts as off.
bool treatment_on(const document::Track& track, uint8_t treatment) {
    if (treatment >= std::size(kTreatmentKinds)) return false;
    auto rack = document::read_audio_effect_rack(track.extra);
    if (!rack) return false;
    return std::ranges::any_of(*rack, [&](const document::AudioEffect& e) { return e.index() == kTreatmentKinds[treatment]; });
}

// A track without a name of its own is called by its tag alone: "A3", not "A3  A3".
std::string mix_title(size_t position, std::string_view name) {
    // Position counts from 1. The name is compared with the tag for this very position, so a track
    // named "A3" that now stands second is shown as "A2  A3".
    return name.empty() || name == fmt::format("A{}", position) ? fmt::format("A{}", position)
                                                                : fmt::format("A{}  {}", position, name);
}

std::string loudness_text(double lufs) { return fmt::format("{:.1f} LUFS", lufs); }

// The column has to exist before refresh_values() runs, because rebuild() fills it. key() does not
// return an empty text, even without a sequence, so an empty key_ leads to a first build.
AudioPanel::AudioPanel(ops::EditorOps& ops, AudioPanelHooks hooks, QWidget* parent)
    : InspectorPage(parent), ops_(ops), hooks_(std::move(hooks)) {
    setObjectName("audio-panel");
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 12, 16, 12);
    column_->setSpacing(12);
    refresh_values();
}

// Holds what decides which controls exist or how the fixed ones look, in track order. Sequence 4
// in simple mode without loudness, with one unmuted track 7 "Voice" of role 1 and the first
// treatment on, gives "4|false|false|7:Voice:1:false:false:false10000". Volume, pan, levels and
// the loudness figure are left out, since they would force a rebuild at each change and break a
// drag. A new control that depends on other state needs that state added here.
std::string AudioPanel::key() const {
    const document::Sequence* sequence = shown_sequence(ops_);
    if (sequence == nullptr) return "none";
    std::string key = fmt::format("{}|{}|{}", sequence->id, ui::kit::AppFlags::instance().advanced(),
                                  shown_loudness(ops_).has_value());
    for (const auto& track : *sequence->audio_tracks) {
        key += fmt::format("|{}:{}:{}:{}:{}:{}", track->id, track->name, static_cast<int>(track->role), track->muted,
                           track->solo, ducking_amount(*track) > 0);
        for (uint8_t i = 0; i < std::size(kTreatmentKinds); ++i) key += treatment_on(*track, i) ? '1' : '0';
    }
    return key;
}

void AudioPanel::refresh_values() {
    if (std::string k = key(); k != key_) {
        key_ = std::move(k);
        rebuild();
        return;
    }
    // Same controls: only the values move, so a slider being dragged keeps its drag.
    const document::Sequence* sequence = shown_sequence(ops_);
    // Reached when the key was "none" before and still is.
    if (sequence == nullptr) return;
    if (auto loudness = shown_loudness(ops_)) {
        // The label is found by the object name that rebuild() gives it, so the two strings must
        // stay the same.
        if (auto* value = findChild<QLabel*>("loudness-now-value")) value->setText(QString::fromStdString(loudness_text(*loudness)));
    }
    // A null slider is normal here: pan is missing in simple mode, and the ducking amount is
    // missing unless the track is music with ducking on. The record is copied and changed in one
    // field, so the label, range and callback stay as rebuild() set them.
    auto set_value = [](Slider* slider, double value) {
        if (slider == nullptr || slider->record().value == value) return;
        auto record = slider->record();
        record.value = value;
        slider->set(std::move(record));
    };
    for (const TrackViews& views : tracks_) {
        // Matched by track id, not by place in the list, so a value cannot land on a neighbour's
        // slider.
        const auto found = std::ranges::find_if(*sequence->audio_tracks, [&](const auto& t) { return t->id == views.id; });
        if (found == sequence->audio_tracks->end()) continue;
        const document::Track& track = **found;
        views.meter->set_fraction(meter_fraction(level_of(ops_, track.id)));
        set_value(views.volume, track.volume_db);
        set_value(views.pan, track.pan);
        set_value(views.duck, ducking_amount(track));
    }
}

void AudioPanel::rebuild() {
    ui::kit::clear_layout(column_);
    // These entries are plain pointers to widgets of the column just cleared, so they must go with
    // it before anything can refresh through them.
    tracks_.clear();
    const document::Sequence* sequence = shown_sequence(ops_);
    // Without a sequence the page stays empty, and the buttons at the bottom are left out too.
    if (sequence == nullptr) return;
    const bool advanced = ui::kit::AppFlags::instance().advanced();

    if (auto loudness = shown_loudness(ops_)) {
        auto* row = new QWidget;
        row->setObjectName("loudness-now");
        auto* line = bare_row(row, 8);
        line->addWidget(text_label(panel_text(PanelText::LoudnessNow), TypeScale::body()));
        line->addStretch(1);
        auto* value = text_label(loudness_text(*loudness), TypeScale{13, 18, 600, true});
        value->setObjectName("loudness-now-value");
        line->addWidget(value);
        ui::components::tooltip::install_tip(row, TipContent{panel_text(PanelText::LoudnessNow),
                                                             panel_text(PanelText::LoudnessNowHelp), std::nullopt,
                                                             "LUFS, short-term loudness"});
        column_->addWidget(row);
    }

    // The order is the numeric order of the track roles: the current role picks the selected
    // segment by its number, and the picked segment's number is sent back as the role. Moving an
    // entry would make the panel show and set the wrong role.
    const std::vector<ui::components::segmented::Segment> roles = {
        {panel_text(PanelText::RoleOther), {}, {}},          {editor_text(EditorText::TrackSpeech), {}, {}},
        {editor_text(EditorText::TrackMusic), {}, {}},       {editor_text(EditorText::RoleSoundEffects), {}, {}},
        {editor_text(EditorText::TrackBackgroundSound), {}, {}}};
    size_t position = 0;
    for (const auto& shared : *sequence->audio_tracks) {
        const document::Track& track = *shared;
        // The callbacks below capture this copy and not the track, because the track object may
        // have been replaced by the time a control is used.
        const uint64_t id = track.id;
        ++position;
        TrackViews views{.id = id};
        std::vector<QWidget*> children;

        views.meter = new LevelMeter;
        views.meter->setObjectName(QString::fromStdString(fmt::format("meter-{}", id)));
        views.meter->set_fraction(meter_fraction(level_of(ops_, id)));
        children.push_back(views.meter);

        auto* kind = new QWidget;
        auto* kind_column = new QVBoxLayout(kind);
        kind_column->setContentsMargins(0, 0, 0, 0);
        kind_column->setSpacing(4);
        kind_column->addWidget(text_label(panel_text(PanelText::ThisTrackHolds), TypeScale{12, 16, 600}));
        auto* role = new ui::components::segmented::SegmentedControl;
        const std::string role_id = fmt::format("role-{}", id);
        role->setObjectName(QString::fromStdString(role_id));
        role->set({.segments = roles, .id = role_id, .selected = static_cast<size_t>(track.role),
                   .on_change = [this, id](size_t k) { ops_.set_track_role(id, static_cast<uint8_t>(k)); },
                   .compact = true, .full_width = true, .wrap = true});
        kind_column->addWidget(role);
        children.push_back(kind);

        views.volume = new Slider;
        views.volume->setObjectName(QString::fromStdString(fmt::format("track-vol-{}", id)));
        views.volume->set({.label = editor_text(EditorText::TrackVolumeStep), .unit = " dB", .value = track.volume_db,
                           .min = -60, .max = 12, .default_value = 0, .step = 0.1, .decimals = 1,
                           .on_change = [this, id](double v) { ops_.set_track_volume(id, v); }});
        children.push_back(views.volume);

        // In simple mode the pan slider is not made. The mode is part of the key, so switching it
        // rebuilds the page.
        if (advanced) {
            views.pan = new Slider;
            views.pan->setObjectName(QString::fromStdString(fmt::format("track-pan-{}", id)));
            views.pan->set({.label = panel_text(PanelText::LeftAndRight), .value = track.pan, .min = -1, .max = 1,
                            .default_value = 0, .step = 0.01, .decimals = 2,
                            .on_change = [this, id](double v) { ops_.set_track_pan(id, v); }});
            children.push_back(views.pan);
        }

        if (track.role == document::TrackRole::music) {
            const double amount = ducking_amount(track);
            auto* duck_row = new QWidget;
            auto* line = bare_row(duck_row, 8);
            auto* words = text_label(panel_text(PanelText::MusicQuieterWhenTalk), TypeScale::body());
            words->setWordWrap(true);
            words->setMinimumHeight(18);
            // Undoes the fixed height from text_label(): the label keeps one line as its minimum
            // and may grow when the words wrap. QWIDGETSIZE_MAX is Qt's value for no upper limit.
            words->setMaximumHeight(QWIDGETSIZE_MAX);
            line->addWidget(words, 1);
            const std::string duck_id = fmt::format("duck-{}", id);
            auto* duck = new ui::kit::Switch(duck_id);
            duck->setObjectName(QString::fromStdString(duck_id));
            // The switch hands the new state to the hook rather than to ops_. With no hook set,
            // the click is passed to ops::unanswered() under the name of the callback.
            duck->set({.on = amount > 0, .on_change = [this, id](bool on) {
                           if (hooks_.duck_click)
                               hooks_.duck_click(id, on);
                           else
                               ops::unanswered("on_duck_click");
                       }});
            line->addWidget(duck, 0, Qt::AlignVCenter);
            children.push_back(duck_row);
            // Present just while ducking is on. The key holds whether the amount is above 0 and
            // not the amount itself, and the slider's range starts at 3, so a drag from 12 to 20
            // dB keeps the key unchanged and the slider alive, while turning ducking on or off
            // rebuilds the row.
            if (amount > 0) {
                views.duck = new Slider;
                views.duck->setObjectName(QString::fromStdString(fmt::format("duck-amount-{}", id)));
                views.duck->set({.label = panel_text(PanelText::HowMuchQuieter), .unit = " dB",
                                 .value = amount, .min = 3, .max = 30, .default_value = 12, .step = 1, .decimals = 0,
                                 .on_change = [this, id](double v) { ops_.set_track_ducking(id, v); }});
                ui::components::tooltip::install_tip(views.duck, TipContent{panel_text(PanelText::HowMuchQuieter),
                                                                        panel_text(PanelText::HowMuchQuieterHelp),
                                                                        std::nullopt, "Ducking"});
                children.push_back(views.duck);
            }
        }

        auto* buttons = new QWidget;
        auto* line = bare_row(buttons, 6);
        // The label names what a click will do, while the icon shows the present state: a muted
        // track reads as unmute beside the crossed-out speaker. Mute is part of the key, so both
        // are renewed by a rebuild.
        line->addWidget(button(fmt::format("mix-mute-{}", id),
                               editor_text(track.muted ? EditorText::UnmuteTrack : EditorText::MuteTrack),
                               track.muted ? ui::kit::Icon::VolumeOff : ui::kit::Icon::Volume, std::nullopt,
                               [this, id] { ops_.toggle_track_flag(id, 0); }));
        line->addWidget(button(fmt::format("mix-solo-{}", id), editor_text(EditorText::SoloTrack),
                               ui::kit::Icon::Headphones,
                               TipContent{editor_text(EditorText::SoloTrack), editor_text(EditorText::SoloTrackHelp)},
                               [this, id] { ops_.toggle_track_flag(id, 1); }));
        if (track.solo) {
            auto* note = text_label(editor_text(EditorText::SoloTrack), TypeScale::small());
            note->setObjectName(QString::fromStdString(fmt::format("solo-note-{}", id)));
            set_text_colour(note, Colour::muted_text);
            line->addWidget(note);
        }
        line->addStretch(1);
        children.push_back(buttons);

        auto* pills = new QWidget;
        auto* flow = new FlowLayout(6, 6, pills);
        for (uint8_t i = 0; i < std::size(kTreatmentKinds); ++i) {
            // The index is captured by value, as the loop variable is gone when the pill is
            // clicked. The same number picks the label, the help text, the lit state and the
            // effect to toggle.
            auto* pill = new TreatmentPill(panel_text(kTreatmentLabels[i]), treatment_on(track, i),
                                           [this, id, i] { ops_.toggle_track_sound_effect(id, i); });
            pill->setObjectName(QString::fromStdString(fmt::format("tfx-{}-{}", id, i)));
            ui::components::tooltip::install_tip(pill, TipContent{panel_text(kTreatmentLabels[i]),
                                                                  panel_text(kTreatmentHelp[i])});
            flow->addWidget(pill);
        }
        children.push_back(pills);

        auto* section = new ui::components::section::Section;
        const std::string section_id = fmt::format("mix-{}", id);
        section->setObjectName(QString::fromStdString(section_id));
        section->set({.id = section_id, .title = mix_title(position, track.name), .children = std::move(children)});
        column_->addWidget(section);
        // Stored after the widgets are in place, so that later refreshes with the same key can
        // reach this track's meter and sliders without a search through the page.
        tracks_.push_back(views);
    }

    auto* actions = new QWidget;
    auto* flow = new FlowLayout(8, 8, actions);
    const std::string equal = editor_text(EditorText::MakeEquallyLoud);
    const std::string loud = editor_text(EditorText::MakeAsLoud);
    // Both loudness buttons share one command and differ in its argument: false here, true for
    // "normalize" below. Neither passes a track id.
    flow->addWidget(button("match-loudness", equal, std::nullopt,
                           TipContent{equal, panel_text(PanelText::MatchLoudnessHelp), std::nullopt,
                                      "Loudness Normalization"},
                           [this] { ops_.adjust_loudness(false); }));
    flow->addWidget(button("normalize", loud, std::nullopt,
                           TipContent{loud, panel_text(PanelText::NormalizeHelp), std::nullopt, "Normalize Audio Gain"},
                           [this] { ops_.adjust_loudness(true); }));
    flow->addWidget(button("add-audio-track", editor_text(EditorText::AddSoundTrack), ui::kit::Icon::Plus,
                           std::nullopt, [this] { ops_.add_new_track(true); }));
    column_->addWidget(actions);
    // Takes up the spare height, so a page with few tracks keeps its sections at the top instead
    // of spreading them out.
    column_->addStretch(1);
}

}  // namespace tavel_app::editor::panels
