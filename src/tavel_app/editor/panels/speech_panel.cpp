/*
 * Builds the panel for speech recognition, the spoken words and the captions, and keeps it in step
 * with the editor. The way in is refresh_values: it compares key(), a string of what the widgets
 * are built from, with the last one and calls rebuild only when they differ. Progress, the
 * playhead and the caption size are written into the existing widgets instead. User actions leave
 * through ops_ or the hooks; an action without its hook is logged. A caption edit lives in
 * editing_ and input_, which rebuild, edit_caption and commit_edit must keep consistent.
 */
#include "tavel_app/editor/panels/speech_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>

#include "document/caption_style.h"
#include "document/time/timecode.h"
#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/panels/flow_layout.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "ui/components/button/button.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/section/section.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/components/slider/slider.h"
#include "ui/components/tooltip/tip.h"
#include "ui/kit/controls.h"
#include "ui/kit/layouts.h"
#include "ui/kit/type_scale.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {

using l10n::EditorText;
using l10n::PanelText;
using ui::components::tooltip::TipContent;
using ui::kit::TypeScale;

namespace {

// A language offered for speech recognition. Its place in the table matters: language value n
// reads entry n - 1, so 1 is English and 2 is Deutsch. An entry inserted in the middle would make
// the same value name another language.
struct SpeechLanguage {
    const char* name;
    const char* code;
};
// The names read the same in every interface language.
constexpr std::array<SpeechLanguage, kSpeechLanguageCount> kSpeechLanguages = {{{"English", "en"},
                                                                                {"Deutsch", "de"},
                                                                                {"Français", "fr"},
                                                                                {"Español", "es"},
                                                                                {"Italiano", "it"},
                                                                                {"Nederlands", "nl"},
                                                                                {"Polski", "pl"},
                                                                                {"Čeština", "cs"},
                                                                                {"Slovenčina", "sk"},
                                                                                {"Magyar", "hu"},
                                                                                {"Română", "ro"},
                                                                                {"Português", "pt"}}};

// Indexed by the speech quality, 0 to 2. build_speech walks this table and reads kAccuracy at the
// same index, so both must keep the same order and length.
constexpr std::array<std::string_view, 3> kModels = {"speech-base", "speech-small", "speech-best"};
constexpr std::array<PanelText, 3> kAccuracy = {PanelText::AccuracyQuick, PanelText::AccuracyBetter,
                                                PanelText::AccuracyBest};

std::string editor_text(EditorText id) { return std::string(l10n::text(id)); }

QLabel* text_label(const std::string& text, TypeScale scale = TypeScale::body()) {
    auto* label = new QLabel(QString::fromStdString(text));
    scale.apply(label);
    label->setMinimumHeight(scale.line_height);
    set_text_colour(label, Colour::text);
    return label;
}

// The id serves both as the component's id and as the object name that findChild looks for. The
// button is created without a parent; the caller must put it in a layout, which passes it to the
// widget that owns the layout.
ui::components::button::Button* button(const std::string& id, const std::string& label,
                                       std::function<void()> click, std::optional<ui::kit::Icon> icon = std::nullopt,
                                       std::optional<TipContent> tip = std::nullopt) {
    auto* b = new ui::components::button::Button;
    b->setObjectName(QString::fromStdString(id));
    b->set({.id = id, .label = label, .tooltip = std::move(tip), .on_click = std::move(click), .icon = icon});
    return b;
}

// A row of a text and a switch at its end.
QWidget* switch_row(const std::string& text, const std::string& id, bool on, std::optional<std::string> tip,
                    std::function<void(bool)> change) {
    auto* row = new QWidget;
    auto* line = bare_row(row, 8);
    auto* label = text_label(text);
    label->setWordWrap(true);
    line->addWidget(label, 1);
    auto* toggle = new ui::kit::Switch(id);
    toggle->setObjectName(QString::fromStdString(id));
    toggle->set({.on = on, .on_change = std::move(change)});
    if (tip) ui::components::tooltip::install_tip(toggle, TipContent{*tip});
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Runs the hook, or says in the log that none was given.
template <typename Hook, typename... Args>
void call(const Hook& hook, std::string_view name, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
    else
        ops::unanswered(name);
}

// The number of the frame that contains time t, rounded down. At 30000/1001 frames a second, t =
// 1/2 gives 30000 / 2002, which is 14.98 and so frame 14. The products are taken in 128 bits,
// since a 64-bit numerator times the rate may not fit in 64 bits.
int64_t frame_of(document::time::Rational t, document::time::FrameRate rate) {
    const __int128 numerator = static_cast<__int128>(t.numerator) * rate.numerator;
    // A rate denominator of 0 is read as 1, which keeps it from making the divisor zero.
    const __int128 denominator = static_cast<__int128>(t.denominator) * std::max<uint32_t>(rate.denominator, 1);
    __int128 frame = numerator / denominator;
    // Integer division rounds toward zero, so a negative result with a remainder has to go one
    // lower: -1/2 s at 25 frames a second is -25 / 2, which divides to -12 and becomes frame -13.
    if (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) --frame;
    // The range is limited before the cast, because the 128-bit frame number may not fit in
    // int64_t.
    const __int128 low = std::numeric_limits<int64_t>::min();
    const __int128 high = std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::clamp(frame, low, high));
}

}  // namespace

// One caption: its times, its text (or the field editing it) and its delete button; tinted while
// the playhead lies in it.
class CaptionRow : public QWidget {
  public:
    // The times are copied and fixed for the life of the row. A caption whose times change gets a
    // new row, because key() contains them and so triggers a rebuild.
    explicit CaptionRow(document::time::Rational start, document::time::Rational end) : start_(start), end_(end) {}
    void set_playhead(document::time::Rational playhead) {
        const bool current = start_ <= playhead && playhead < end_;
        // The playhead is passed in on every refresh, so a repaint is requested only when the row
        // gains or loses its tint.
        if (current == current_) return;
        current_ = current;
        setProperty("current", current);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!current_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(role(Colour::accent_tint));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }

  private:
    document::time::Rational start_;
    document::time::Rational end_;
    bool current_ = false;
};

namespace {

// The caption's text: a click moves the playhead to the caption, a double click also edits it.
class CaptionText : public QLabel {
  public:
    CaptionText(const std::string& text, std::function<void()> click, std::function<void()> double_click)
        : QLabel(QString::fromStdString(text)), click_(std::move(click)), double_click_(std::move(double_click)) {
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
        TypeScale::body().apply(this);
        set_text_colour(this, Colour::text);
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Acts on the press, not the release. Qt sends a press before a double click, so click_
        // has already run once when double_click_ is called.
        if (e->button() == Qt::LeftButton) click_();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) double_click_();
    }

  private:
    std::function<void()> click_;
    std::function<void()> double_click_;
};

}  // namespace

// Value 0 means that the language is to be detected. Values past the end of the table fall back to
// its last entry instead of reading outside it; speech_language_code follows the same rule, so
// name and code stay a pair.
std::string speech_language_name(uint8_t language) {
    if (language == 0) return editor_text(EditorText::FindOutByItself);
    return kSpeechLanguages[std::min<size_t>(language, kSpeechLanguageCount) - 1].name;
}

std::string_view speech_language_code(uint8_t language) {
    // With detection there is no code to give, so callers must expect an empty view here.
    if (language == 0) return {};
    return kSpeechLanguages[std::min<size_t>(language, kSpeechLanguageCount) - 1].code;
}

// Limits the quality to the three that exist, so that 7 is shown as 2. The result can index
// kModels and select a segment without a further check.
uint8_t shown_speech_quality(uint8_t quality) { return std::min<uint8_t>(quality, 2); }

std::string_view speech_model_id(uint8_t quality) { return kModels[shown_speech_quality(quality)]; }

std::string percent_text(PanelText message, float progress) {
    return l10n::fill_placeholders(panel_text(message), {{"n", fmt::format("{}", progress * 100.0f)}});
}

// Both ends are rounded down to whole frames by frame_of before they are formatted, so the times
// shown can lie slightly before the exact ones.
std::string caption_time_range(const document::Caption& caption, document::time::FrameRate rate) {
    return fmt::format("{}  {}", document::time::format_timecode(frame_of(caption.start, rate), rate, false),
                       document::time::format_timecode(frame_of(caption.end, rate), rate, false));
}

// The end is exclusive, as in CaptionRow::set_playhead. Of two captions over [0, 2) and [2, 4), a
// playhead at 2 lies only in the second.
bool caption_under_playhead(const document::Caption& caption, document::time::Rational playhead) {
    return caption.start <= playhead && playhead < caption.end;
}

SpeechPanel::SpeechPanel(ops::EditorOps& ops, SpeechHooks hooks, QWidget* parent)
    : InspectorPage(parent), ops_(ops), hooks_(std::move(hooks)) {
    // The column must exist before refresh_values runs, since the rebuild it starts clears and
    // fills column_.
    setObjectName("speech-panel");
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 12, 16, 12);
    column_->setSpacing(12);
    refresh_values();
}

// Returns the spoken words of the active sequence, or null when there is no sequence. The pointer
// matters as much as the content: key() contains its address, so a new list makes the panel
// rebuild, while equal words read from a newer revision keep the old list and its address.
std::shared_ptr<const std::vector<document::SpokenWord>> SpeechPanel::transcript_words() {
    const tab::DocumentTab* tab = ops_.read().editor->active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (sequence == nullptr) return nullptr;
    // Read again only when the document, the tab or the sequence changed.
    std::string key = fmt::format("{}|{}|{}", tab->revision, tab->session_id, sequence->id);
    if (key != words_key_ || !words_cache_) {
        words_key_ = std::move(key);
        auto words = document::Transcript::from_json(*sequence).words;
        // The same words keep the same list, so an edit elsewhere does not build the section again.
        if (!words_cache_ || *words_cache_ != words)
            words_cache_ = std::make_shared<const std::vector<document::SpokenWord>>(std::move(words));
    }
    return words_cache_;
}

// Describes the state the widgets are built from. Whatever rebuild reads must either appear here
// or be updated in place by refresh_values; otherwise the panel would keep showing an old value
// until something else changed.
std::string SpeechPanel::key() {
    const tab::DocumentTab* tab = ops_.read().editor->active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (sequence == nullptr) return "none";
    const uint8_t language = hooks_.speech_language ? hooks_.speech_language() : 0;
    const uint8_t quality = shown_speech_quality(hooks_.speech_quality ? hooks_.speech_quality() : 0);
    const std::string_view model = speech_model_id(quality);
    // Which of three action rows is shown: 0 the transcribe button, 1 a running transcription, 2 a
    // model download. Only the kind goes into the key, not the percentage, so progress does not
    // rebuild the panel at each step.
    uint8_t action = 0;
    // A transcription started from another tab does not count here; this tab then shows the
    // download or the transcribe button.
    if (auto job = hooks_.transcription ? hooks_.transcription() : std::nullopt; job && job->session_id == tab->session_id)
        action = 1;
    else if (hooks_.model_download_progress && hooks_.model_download_progress(model))
        action = 2;
    const monitor::Monitor* monitor = ops_.read().monitor;
    // What the rows show; the caption size is set in place, so that its slider keeps its drag.
    std::string captions;
    for (const auto& c : *sequence->captions)
        captions += fmt::format("{}/{} {}/{} {}\n", c->start.numerator, c->start.denominator, c->end.numerator,
                                c->end.denominator, c->text);
    // Called before the key is put together, so that words_cache_ is up to date when its address
    // is written into it.
    const auto words = transcript_words();
    std::string key = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", tab->session_id, sequence->id, language, quality,
                                  action, monitor ? monitor->captions : false,
                                  editing_ ? static_cast<int64_t>(*editing_) : -1,
                                  document::CaptionStyle::from_json(*sequence).boxed,
                                  std::hash<std::string>{}(captions), static_cast<const void*>(words.get()));
    // The selected run of words is added to the key because rebuild passes it to WordsSection when
    // that is created; a new selection therefore builds the section again.
    if (hooks_.words.selection)
        if (auto run = hooks_.words.selection()) key += fmt::format("|{}-{}", run->first, run->last);
    return key;
}

// Safe to call often: with an unchanged key it only touches the values below. The rebuild has to
// come first, because it replaces progress_, rows_ and words_, which the rest of the method uses.
void SpeechPanel::refresh_values() {
    if (std::string k = key(); k != key_) {
        key_ = std::move(k);
        rebuild();
    }
    const tab::DocumentTab* tab = ops_.read().editor->active_tab();
    if (tab == nullptr) return;
    // The label exists only while a transcription or a download is shown. The transcription is
    // tried first, in the same order as in key() and build_speech, so the text matches the cancel
    // button beside it.
    if (progress_ != nullptr) {
        auto job = hooks_.transcription ? hooks_.transcription() : std::nullopt;
        const uint8_t quality = hooks_.speech_quality ? hooks_.speech_quality() : 0;
        auto download = hooks_.model_download_progress ? hooks_.model_download_progress(speech_model_id(quality))
                                                       : std::nullopt;
        if (job && job->session_id == tab->session_id)
            progress_->setText(QString::fromStdString(percent_text(PanelText::ListeningN, job->progress)));
        else if (download)
            progress_->setText(QString::fromStdString(percent_text(PanelText::GettingSpeechModelN, *download)));
    }
    for (CaptionRow* row : rows_) row->set_playhead(tab->playhead);
    if (words_) {
        const monitor::Monitor* monitor = ops_.read().monitor;
        words_->set_playhead(tab->playhead.to_seconds(), monitor && monitor->playing());
    }
    if (auto* size = findChild<ui::components::slider::Slider*>("caption-size")) {
        const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
        const double value = sequence ? document::CaptionStyle::from_json(*sequence).size : 4.8;
        // Setting the slider is skipped when it already shows the value. A drag that has reached
        // the document comes back here as an equal value and leaves the slider alone.
        if (size->record().value != value) {
            auto record = size->record();
            record.value = value;
            size->set(std::move(record));
        }
    }
}

// Appends the rows of the speech section to children: language, accuracy and action. The widgets
// have no parent yet; rebuild passes them on to the Section. When an action row shows progress,
// progress_ is set as well, which refresh_values relies on.
void SpeechPanel::build_speech(std::vector<QWidget*>& children) {
    const tab::DocumentTab* tab = ops_.read().editor->active_tab();
    const uint8_t language = hooks_.speech_language ? hooks_.speech_language() : 0;
    const uint8_t quality = shown_speech_quality(hooks_.speech_quality ? hooks_.speech_quality() : 0);
    const std::string model(speech_model_id(quality));

    auto* language_row = new QWidget;
    auto* line = bare_row(language_row, 8);
    line->addWidget(text_label(panel_text(PanelText::SpeechLanguage)));
    line->addStretch(1);
    auto* language_button = new ui::components::button::Button;
    language_button->setObjectName("speech-language-button");
    language_button->set(ui::components::button::dropdown_button(
        {.id = "speech-language-button", .label = speech_language_name(language), .on_click = [this, language_button] {
             call(hooks_.open_language_menu, "speech_language_menu", language_button);
         }}));
    line->addWidget(language_button);
    children.push_back(language_row);

    auto* accuracy = new QWidget;
    auto* accuracy_column = new QVBoxLayout(accuracy);
    accuracy_column->setContentsMargins(0, 0, 0, 0);
    accuracy_column->setSpacing(4);
    accuracy_column->addWidget(text_label(panel_text(PanelText::Accuracy)));
    std::vector<ui::components::segmented::Segment> segments;
    for (size_t i = 0; i < kModels.size(); ++i) {
        // Without the hook the tip is built from an empty SpeechModelText, while the segment keeps
        // its own label.
        const SpeechModelText text = hooks_.model_text ? hooks_.model_text(kModels[i]) : SpeechModelText{};
        segments.push_back({panel_text(kAccuracy[i]),
                            TipContent{text.title, fmt::format("{} {}", text.description, text.size)}, std::nullopt});
    }
    auto* choice = new ui::components::segmented::SegmentedControl;
    choice->setObjectName("speech-accuracy");
    choice->set({.segments = std::move(segments), .id = "speech-accuracy", .selected = quality,
                 .on_change = [this](size_t k) { call(hooks_.set_speech_quality, "set_speech_quality", static_cast<uint8_t>(k)); },
                 .full_width = true});
    accuracy_column->addWidget(choice);
    children.push_back(accuracy);

    auto* action = new QWidget;
    auto* action_line = bare_row(action, 8);
    auto job = hooks_.transcription ? hooks_.transcription() : std::nullopt;
    auto download = hooks_.model_download_progress ? hooks_.model_download_progress(model) : std::nullopt;
    const std::string cancel(l10n::text(l10n::ComponentsText::Cancel));
    if (job && tab && job->session_id == tab->session_id) {
        progress_ = text_label(percent_text(PanelText::ListeningN, job->progress));
        progress_->setObjectName("speech-progress");
        action_line->addWidget(progress_, 1);
        action_line->addWidget(button("speech-cancel", cancel, [this] { call(hooks_.cancel_transcription, "cancel_transcription"); }));
    } else if (download) {
        progress_ = text_label(percent_text(PanelText::GettingSpeechModelN, *download));
        progress_->setObjectName("speech-progress");
        action_line->addWidget(progress_, 1);
        // The lambda holds its own copy of the model id, so the button stops the download it was
        // built for, even though it runs long after this function has returned.
        action_line->addWidget(button("speech-download-cancel", cancel,
                                      [this, model] { call(hooks_.stop_model_download, "stop_model_download", model); }));
    } else {
        const std::string transcribe = editor_text(EditorText::Transcribe);
        action_line->addWidget(button("speech-transcribe", transcribe, [this] { call(hooks_.transcribe, "transcribe"); },
                                      ui::kit::Icon::AudioLines,
                                      TipContent{transcribe, panel_text(PanelText::TranscribeHelp)}));
        action_line->addStretch(1);
    }
    children.push_back(action);
}

// Adds the caption buttons, the visibility switch and the list straight to column_. It uses the
// tab and the sequence without checking them, so it may be called only after rebuild has found an
// active sequence. It also fills rows_ and, for the caption being edited, sets input_.
void SpeechPanel::build_captions() {
    const tab::DocumentTab* tab = ops_.read().editor->active_tab();
    const document::Sequence* sequence = commands::find_active_sequence(tab->current_project());
    const monitor::Monitor* monitor = ops_.read().monitor;

    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(8, 8, buttons);
    flow->addWidget(button("caption-add", editor_text(EditorText::AddCaption), [this] { ops_.add_caption(); }));
    const std::string import = editor_text(EditorText::ImportCaptionsEllipsis);
    flow->addWidget(button("caption-import", import, [this] { ops_.start_caption_import(); }, std::nullopt,
                           TipContent{import, panel_text(PanelText::ImportCaptionsHelp)}));
    flow->addWidget(button("caption-export", editor_text(EditorText::ExportCaptionsEllipsis),
                           [this] { ops_.start_caption_export(); }));
    column_->addWidget(buttons);
    const bool shown = monitor ? monitor->captions : true;
    column_->addWidget(switch_row(panel_text(PanelText::ShowCaptionsInPicture), "captions-visible", shown, std::nullopt,
                                  [this](bool on) {
                                      const monitor::Monitor* m = ops_.read().monitor;
                                      // The operation flips the state instead of taking a value,
                                      // so it runs only when the monitor differs from what the
                                      // switch now says. If captions were already on, a change to
                                      // on would otherwise turn them off.
                                      if (!m || m->captions != on) ops_.toggle_captions();
                                  }));

    const auto& captions = *sequence->captions;
    if (captions.empty()) {
        auto* empty = new ui::components::empty::EmptyState;
        empty->setObjectName("captions-empty");
        empty->set({.id = "captions-empty", .title = panel_text(PanelText::NoCaptionsYet),
                    .body = panel_text(PanelText::NoCaptionsYetHelp), .icon = ui::kit::Icon::Captions});
        column_->addWidget(empty);
        // Without captions there is no list and no button for deleting them all.
        return;
    }
    auto* list = new QWidget;
    list->setObjectName("captions");
    auto* list_column = new QVBoxLayout(list);
    list_column->setContentsMargins(0, 0, 0, 0);
    list_column->setSpacing(2);
    for (size_t i = 0; i < captions.size(); ++i) {
        const document::Caption& caption = *captions[i];
        auto* row = new CaptionRow(caption.start, caption.end);
        row->setObjectName(QString::fromStdString(fmt::format("caption-row-{}", i)));
        auto* line = bare_row(row, 2);
        line->setContentsMargins(6, 4, 4, 4);
        auto* parts = new QVBoxLayout;
        parts->setSpacing(2);
        auto* times = text_label(caption_time_range(caption, sequence->video.rate), TypeScale{12, 16, 400, true});
        set_text_colour(times, Colour::muted_text);
        parts->addWidget(times);
        // An empty editing_ equals no index, so at most one row gets the input field and the
        // others show plain text.
        if (editing_ == i) {
            input_ = new ui::kit::LineInput;
            input_->setObjectName("caption-edit");
            input_->setText(QString::fromStdString(caption.text));
            // Qt emits this signal on Return and when the field loses focus, so clicking elsewhere
            // also commits the text.
            connect(input_, &QLineEdit::editingFinished, this, [this] { commit_edit(); });
            parts->addWidget(input_);
        } else {
            // Copied for the lambdas, which outlive this loop. The index i they also hold stays
            // right because any change to the captions' order, times or text changes the key and
            // replaces the rows.
            const document::time::Rational start = caption.start;
            auto* text = new CaptionText(
                caption.text, [this, start] { ops_.set_playhead(start); },
                [this, start, i] {
                    ops_.set_playhead(start);
                    edit_caption(i);
                });
            text->setObjectName(QString::fromStdString(fmt::format("caption-text-{}", i)));
            parts->addWidget(text);
        }
        line->addLayout(parts, 1);
        auto* remove = new ui::widgets::IconButton;
        const std::string remove_id = fmt::format("caption-del-{}", i);
        remove->setObjectName(QString::fromStdString(remove_id));
        remove->set({.icon = ui::kit::Icon::Trash, .id = remove_id,
                     .tip = TipContent{panel_text(PanelText::DeleteCaption)},
                     .on_click = [this, i] { call(hooks_.delete_caption, "delete_caption", i); }});
        line->addWidget(remove, 0, Qt::AlignTop);
        // A new row starts untinted. Setting the playhead now lets the caption under it appear
        // tinted from the first paint.
        row->set_playhead(tab->playhead);
        rows_.push_back(row);
        list_column->addWidget(row);
    }
    column_->addWidget(list);
    column_->addWidget(button("captions-clear", editor_text(EditorText::DeleteAllCaptions), [this] { ops_.clear_captions(); }));
}

// Replaces all widgets of the panel. What the user would lose is read first: the typed text and
// the scroll position of the words. Then the column is cleared, the pointers into it are reset,
// and the sections are built from top to bottom.
void SpeechPanel::rebuild() {
    // The field being typed in goes with its row; it is built again with what was typed.
    std::optional<QString> typed;
    if (input_ != nullptr) {
        // Removing the field can take its focus away and emit editingFinished, which would commit
        // the edit in the middle of the rebuild. Disconnecting first prevents that.
        input_->disconnect(this);
        typed = input_->text();
    }
    std::optional<int> words_scroll;
    const size_t old_rows = words_ && words_->list() ? static_cast<size_t>(words_->list()->model()->rowCount()) : 0;
    if (words_ && words_->list()) words_scroll = words_->list()->verticalScrollBar()->value();
    ui::kit::clear_layout(column_);
    // These members pointed at widgets that have just been cleared. They stay null or empty unless
    // the sections below set them again, and refresh_values takes null to mean that the widget is
    // not shown.
    progress_ = nullptr;
    words_ = nullptr;
    input_ = nullptr;
    rows_.clear();
    const tab::DocumentTab* tab = ops_.read().editor->active_tab();
    const document::Sequence* sequence = tab ? commands::find_active_sequence(tab->current_project()) : nullptr;
    if (sequence == nullptr) {
        editing_.reset();
        return;
    }
    // The caption being edited may have gone, for example through undo. An index at or past the
    // new count ends the edit; with 3 captions left, index 3 is dropped and index 2 is kept.
    if (editing_ && *editing_ >= sequence->captions->size()) editing_.reset();

    std::vector<QWidget*> speech;
    build_speech(speech);
    auto* speech_section = new ui::components::section::Section;
    speech_section->setObjectName("speech");
    speech_section->set({.id = "speech", .title = panel_text(PanelText::SpeechToText),
                         .hint = panel_text(PanelText::SpeechToTextHelp), .children = std::move(speech)});
    column_->addWidget(speech_section);

    // The section is left out both when there is no word list and when the list is empty, and
    // words_ then stays null.
    if (auto words = transcript_words(); words && !words->empty()) {
        const auto selection = hooks_.words.selection ? hooks_.words.selection() : std::nullopt;
        // The section gets the shared word list itself, so the words are not copied for it.
        words_ = new WordsSection(words, selection, hooks_.words);
        column_->addWidget(words_);
        // The list keeps its place while the words are as many rows as before.
        if (words_->list() && words_scroll && static_cast<size_t>(words_->list()->model()->rowCount()) == old_rows)
            words_->list()->verticalScrollBar()->setValue(*words_scroll);
    }

    const document::CaptionStyle style = document::CaptionStyle::from_json(*sequence);
    auto* size = new ui::components::slider::Slider;
    size->setObjectName("caption-size");
    // The limits are 2 to 12 with one decimal. Later changes of the size do not come through here
    // but through refresh_values, which finds this slider by its object name.
    size->set({.label = editor_text(EditorText::EffectLabelSize), .unit = "%", .value = style.size, .min = 2, .max = 12,
               .default_value = 4.8, .step = 0.1, .decimals = 1,
               .on_change = [this](double v) { call(hooks_.set_caption_size, "set_caption_size", v); }});
    auto* look = new ui::components::section::Section;
    look->setObjectName("caption-look");
    look->set({.id = "caption-look", .title = panel_text(PanelText::CaptionLook),
               .children = {size, switch_row(panel_text(PanelText::BoxBehindText), "caption-box", style.boxed,
                                             panel_text(PanelText::BoxBehindTextHelp), [this](bool on) {
                                                 call(hooks_.set_caption_box, "set_caption_box", on);
                                             })}});
    column_->addWidget(look);

    build_captions();
    column_->addStretch(1);
    // Only build_captions sets input_, so a field here means that an edit is open. Text typed
    // before the rebuild replaces the caption's stored text, and the focus returns to the field so
    // that typing can go on.
    if (input_ != nullptr) {
        if (typed) input_->setText(*typed);
        input_->setFocus();
    }
}

void SpeechPanel::edit_caption(size_t caption) {
    // An edit still open in another row is committed first, before editing_ moves on; otherwise
    // its text would be carried into the field of the new caption by rebuild.
    if (input_ != nullptr) commit_edit();
    editing_ = caption;
    // The index is part of the key, so this refresh builds the row again with the input field in
    // it.
    refresh_values();
}

// Ends the open edit and passes its text to the hook. The index and the text are copied out first,
// since the members are cleared before the hook runs.
void SpeechPanel::commit_edit() {
    // Makes a second call harmless: once the first has cleared the members, a further
    // editingFinished finds nothing to commit.
    if (!editing_ || input_ == nullptr) return;
    const size_t caption = *editing_;
    std::string text = input_->text().toStdString();
    input_->disconnect(this);
    // Cleared before the hook, which may change the document and cause a refresh. With input_
    // still set, a rebuild would take the edit for an open one and restore the typed text.
    input_ = nullptr;
    editing_.reset();
    call(hooks_.commit_caption_edit, "commit_caption_edit", caption, std::move(text));
    // Without an edit the key differs again, so the field is replaced by the caption's text even
    // when the hook changed nothing.
    refresh_values();
}

}  // namespace tavel_app::editor::panels
