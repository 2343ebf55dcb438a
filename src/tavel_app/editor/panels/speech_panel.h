#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/sequence.h"
#include "document/time/frame_rate.h"
#include "document/transcript.h"
#include "l10n/panels_text.h"
#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/panels/inspector.h"
#include "tavel_app/editor/panels/words_section.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ui::kit {
class LineInput;
}

// The Captions workspace's inspector: speech to text on this computer, the recognised words, the
// captions' look and the captions one by one.
namespace tavel_app::editor::panels {

// The languages speech to text offers after "Find out by itself" (0): 1 English … 12 Português.
inline constexpr uint8_t kSpeechLanguageCount = 12;
// The name the language button shows; values past the table show the last language.
std::string speech_language_name(uint8_t language);
// The code the recogniser gets, "" for finding out by itself.
std::string_view speech_language_code(uint8_t language);
// The accuracy choice shown; values past the table show "Best".
uint8_t shown_speech_quality(uint8_t quality);
// The speech model of an accuracy choice.
std::string_view speech_model_id(uint8_t quality);
// The progress as a percentage in its shortest decimal form, filled into the message.
std::string percent_text(l10n::PanelText message, float progress);
// "{start}  {end}" as timecodes of the frames the caption's times fall in.
std::string caption_time_range(const document::Caption& caption, document::time::FrameRate rate);
// The caption the playhead lies in: start included, end not.
bool caption_under_playhead(const document::Caption& caption, document::time::Rational playhead);

// A running transcription as the panel shows it.
struct TranscriptionShown {
    uint32_t session_id = 0;
    float progress = 0;
};

// What a speech model's tooltip says.
struct SpeechModelText {
    std::string title;
    std::string description;
    // "" when the model is not in the catalogue.
    std::string size;
};

// What the panel shows and does that belongs to the preferences, the models and the
// transcription flow; an empty hook shows the default and does nothing.
struct SpeechHooks {
    std::function<uint8_t()> speech_language;
    std::function<uint8_t()> speech_quality;
    std::function<void(uint8_t quality)> set_speech_quality;
    // Opens the thirteen languages under the button.
    std::function<void(QWidget* button)> open_language_menu;
    std::function<SpeechModelText(std::string_view model)> model_text;
    std::function<std::optional<float>(std::string_view model)> model_download_progress;
    std::function<void(std::string_view model)> stop_model_download;
    std::function<std::optional<TranscriptionShown>()> transcription;
    std::function<void()> transcribe;
    std::function<void()> cancel_transcription;
    std::function<void(double size)> set_caption_size;
    std::function<void(bool box)> set_caption_box;
    std::function<void(size_t caption)> delete_caption;
    // The in-place edit's text for caption i, on Return or when it loses the focus.
    std::function<void(size_t caption, std::string text)> commit_caption_edit;
    WordHooks words;
};

class CaptionRow;

class SpeechPanel : public InspectorPage {
  public:
    SpeechPanel(ops::EditorOps& ops, SpeechHooks hooks, QWidget* parent = nullptr);
    void refresh_values() override;
    WordsSection* words() const { return words_; }
    // The caption whose text is being edited in place.
    std::optional<size_t> editing() const { return editing_; }
    void edit_caption(size_t caption);

  private:
    std::string key();
    void rebuild();
    void build_speech(std::vector<QWidget*>& children);
    void build_captions();
    void commit_edit();
    std::shared_ptr<const std::vector<document::SpokenWord>> transcript_words();

    ops::EditorOps& ops_;
    SpeechHooks hooks_;
    QVBoxLayout* column_ = nullptr;
    std::string key_;
    QLabel* progress_ = nullptr;
    WordsSection* words_ = nullptr;
    std::vector<CaptionRow*> rows_;
    std::optional<size_t> editing_;
    ui::kit::LineInput* input_ = nullptr;
    // The words read for the tab's revision, session and sequence.
    std::string words_key_;
    std::shared_ptr<const std::vector<document::SpokenWord>> words_cache_;
};

}  // namespace tavel_app::editor::panels
