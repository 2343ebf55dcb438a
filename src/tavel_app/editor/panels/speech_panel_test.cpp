/*
 * Drives the speech panel and its words section through a recording editor and checks what they
 * show and which calls they make. The hooks read plain members of the test class and log to one
 * list, so a test changes a member, calls refresh_values and looks widgets up again by object
 * name. Edits that belong to the editor, such as moving the playhead, are read from the recording
 * operations instead. The value tests and the list test at the bottom of the word cases need no
 * panel and call the helpers or the section directly.
 */
#include "tavel_app/editor/panels/speech_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <fmt/format.h>

#include "l10n/language.h"
#include "document/caption_style.h"
#include "tavel_app/editor/panels/test_fixture.h"
#include "tavel_app/editor/tab/recording.h"
#include "ui/components/slider/slider.h"
#include "ui/components/button/button.h"
#include "ui/components/segmented/segmented_control.h"
#include "ui/kit/controls.h"

namespace tavel_app::editor::panels {
namespace {

using namespace testing;
using document::Caption;
using document::SpokenWord;
using ui::components::button::Button;

TEST(SpeechPanelValues, LanguagesAccuracyProgressAndTimes) {
    l10n::set_language(l10n::Language::English);
    EXPECT_EQ(speech_language_name(0), "Find out by itself");
    EXPECT_EQ(speech_language_name(12), "Português");
    // An index past the table falls back to its last entry, here 200 to 12; the accuracy below
    // does the same with 7 and 2.
    EXPECT_EQ(speech_language_name(200), "Português");
    EXPECT_EQ(speech_language_code(9), "sk");
    EXPECT_EQ(shown_speech_quality(7), 2);
    EXPECT_EQ(speech_model_id(1), "speech-small");
    EXPECT_EQ(percent_text(l10n::PanelText::ListeningN, 0.5f), "Listening 50%");
    // Guards the shortest decimal form: 0.123f widened to double before formatting would print a
    // long tail after 12.3.
    EXPECT_EQ(percent_text(l10n::PanelText::ListeningN, 0.123f), "Listening 12.3%");
    const Caption caption{sec(1), sec(5, 2), "Hello", std::nullopt};
    // At 25 frames a second 2.5 s is frame 62.5, which lies in frame 62, so the end reads 2 s and
    // 12 frames. Rounding up would give 13.
    EXPECT_EQ(caption_time_range(caption, {25, 1}), "00:00:01:00  00:00:02:12");
    EXPECT_TRUE(caption_under_playhead(caption, sec(1)));
    EXPECT_FALSE(caption_under_playhead(caption, sec(5, 2)));
}

TEST(WordValues, TheCurrentWordAndTheShownSelection) {
    // The word b runs until 1.5, yet nothing is current at 1.3: c is the candidate from 1.0 on,
    // and it ended at 1.2.
    const std::vector<SpokenWord> words = {{0.0, 0.5, "a"}, {1.0, 1.5, "b"}, {1.0, 1.2, "c"}, {2.0, 2.5, "d"}};
    struct Case {
        double t;
        std::optional<size_t> word;
    };
    // At a start it is marked, at its end not; of two equal starts the later one is the candidate.
    for (const Case& c : {Case{0.0, 0}, Case{0.5, std::nullopt}, Case{0.7, std::nullopt}, Case{1.0, 2},
                          Case{1.3, std::nullopt}, Case{2.4, 3}, Case{9.0, std::nullopt}, Case{-1.0, std::nullopt}})
        EXPECT_EQ(current_word(words, c.t), c.word) << c.t;
    // Both ends of a run are included, so with 4 words the last valid index is 3 and a run
    // reaching 4 is dropped whole, not shortened. For the same reason 3 to 7 counts as five words.
    EXPECT_EQ(shown_selection(WordRun{2, 3}, 4), (WordRun{2, 3}));
    EXPECT_EQ(shown_selection(WordRun{2, 4}, 4), std::nullopt);
    EXPECT_EQ(cut_count(std::nullopt), 0u);
    EXPECT_EQ(cut_count(WordRun{3, 7}), 5u);
}

// Word i lasts from second i to i + 0.5, so a playhead at i seconds lies in word i. The transcript
// is stored in the sequence before the sequence is copied into the project; a later store would
// not reach the document.
Document with_speech(std::vector<Caption> captions, size_t words = 0) {
    Sequence s = sequence(1, {track(10, {})});
    s.captions = make_shared_list(std::move(captions));
    document::Transcript transcript;
    for (size_t i = 0; i < words; ++i)
        transcript.words.push_back({static_cast<double>(i), i + 0.5, "w" + std::to_string(i)});
    transcript.store(s);
    return project({}, {s});
}

class SpeechPanelTest : public ::testing::Test {
  protected:
    // Labels are compared as English text, so the language is set again before each test of this
    // class.
    SpeechPanelTest() { l10n::set_language(l10n::Language::English); }

    // The panel gets a copy of the hooks, but the lambdas read this object's members when they are
    // called. Changing a member takes effect at the next refresh; replacing a function in hooks
    // would not reach a panel already made. A second call replaces the panel, and find then
    // searches the new one.
    SpeechPanel& make(Fixture& f) {
        hooks.speech_language = [this] { return language; };
        hooks.speech_quality = [this] { return quality; };
        hooks.set_speech_quality = [this](uint8_t q) { calls.push_back(fmt::format("quality {}", q)); };
        hooks.open_language_menu = [this](QWidget*) { calls.push_back("language menu"); };
        hooks.transcription = [this] { return job; };
        // Reports progress for the one model named in downloading, so a test also proves which
        // model id the panel asks about.
        hooks.model_download_progress = [this](std::string_view model) {
            return model == downloading ? download : std::nullopt;
        };
        hooks.transcribe = [this] { calls.push_back("transcribe"); };
        hooks.cancel_transcription = [this] { calls.push_back("cancel"); };
        hooks.commit_caption_edit = [this](size_t i, std::string text) {
            calls.push_back(fmt::format("commit {} {}", i, text));
        };
        hooks.delete_caption = [this](size_t i) { calls.push_back(fmt::format("delete {}", i)); };
        hooks.words.selection = [this] { return selection; };
        hooks.words.select_word = [this](size_t i, bool shift) { calls.push_back(fmt::format("word {} {}", i, shift)); };
        panel = std::make_unique<SpeechPanel>(f.ops, hooks);
        panel->resize(320, 1600);
        panel->show();
        return *panel;
    }
    template <class T = QWidget>
    T* find(const std::string& id) {
        // Gives null when no child has both the name and the type T, which is how the tests check
        // that a widget is absent.
        return panel->findChild<T*>(QString::fromStdString(id));
    }

    uint8_t language = 0;
    uint8_t quality = 0;
    std::optional<TranscriptionShown> job;
    std::string downloading;
    std::optional<float> download;
    std::optional<WordRun> selection;
    // One log for the hooks that act, so comparing it checks the order of the calls as well as
    // their arguments.
    std::vector<std::string> calls;
    SpeechHooks hooks;
    // Being the last member, it is destroyed first, while the members its hooks read still exist.
    std::unique_ptr<SpeechPanel> panel;
};

TEST_F(SpeechPanelTest, TheLanguageAccuracyAndActionRow) {
    Fixture f(with_speech({}));
    // Both values lie past their tables and are set before the panel is built, so the first build
    // has to cope with them.
    language = 200;
    quality = 7;
    make(f);
    EXPECT_EQ(find<Button>("speech-language-button")->record().label, "Português");
    EXPECT_EQ(find<ui::components::segmented::SegmentedControl>("speech-accuracy")->record().selected, 2u);
    QTest::mouseClick(find("speech-language-button"), Qt::LeftButton);
    // Calls the control's handler directly instead of clicking a segment; the index passes through
    // unchanged as "quality 1".
    find<ui::components::segmented::SegmentedControl>("speech-accuracy")->record().on_change(1);
    QTest::mouseClick(find("speech-transcribe"), Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"language menu", "quality 1", "transcribe"}));

    // Another tab's job shows nothing of its progress here; the download of this model does.
    job = TranscriptionShown{f.tab().session_id + 1, 0.5f};
    // The stored accuracy is still 7, shown as 2, so the download appears only if the panel asks
    // for the model of the shown choice.
    downloading = "speech-best";
    download = 0.25f;
    panel->refresh_values();
    EXPECT_EQ(find("speech-transcribe"), nullptr);
    EXPECT_EQ(find<QLabel>("speech-progress")->text(), "Getting the speech model 25%");
    ASSERT_NE(find("speech-download-cancel"), nullptr);

    // The download is still set at 25%, yet the message changes: a job of this tab's own session
    // goes before it.
    job = TranscriptionShown{f.tab().session_id, 0.5f};
    panel->refresh_values();
    EXPECT_EQ(find<QLabel>("speech-progress")->text(), "Listening 50%");
    job->progress = 0.123f;
    panel->refresh_values();
    EXPECT_EQ(find<QLabel>("speech-progress")->text(), "Listening 12.3%");
    calls.clear();
    QTest::mouseClick(find("speech-cancel"), Qt::LeftButton);
    EXPECT_EQ(calls, std::vector<std::string>{"cancel"});
}

TEST_F(SpeechPanelTest, CaptionsRowsAndTheEmptyState) {
    Fixture f(with_speech({}));
    make(f);
    EXPECT_NE(find("captions-empty"), nullptr);
    EXPECT_EQ(find("captions-clear"), nullptr);
    EXPECT_EQ(find("words-section"), nullptr);

    Fixture g(with_speech({{sec(1), sec(5, 2), "Hello", std::nullopt}, {sec(3), sec(4), "World", std::nullopt}}));
    // 2.5 s is the end of the first caption and half a second before the second starts.
    g.tab().playhead = sec(5, 2);
    make(g);
    EXPECT_EQ(find("captions-empty"), nullptr);
    ASSERT_NE(find("captions-clear"), nullptr);
    ASSERT_NE(find("caption-text-1"), nullptr);
    // The playhead at the first caption's end and before the second's start marks neither.
    EXPECT_FALSE(find("caption-row-0")->property("current").toBool());
    g.tab().playhead = sec(3);
    panel->refresh_values();
    EXPECT_FALSE(find("caption-row-0")->property("current").toBool());
    EXPECT_TRUE(find("caption-row-1")->property("current").toBool());
    // The number is the caption's index in the list. The hook merely logs it, so the document
    // keeps both captions.
    QTest::mouseClick(find("caption-del-1"), Qt::LeftButton);
    EXPECT_EQ(calls, std::vector<std::string>{"delete 1"});
}

TEST_F(SpeechPanelTest, ACaptionIsEditedInPlaceAndCommittedWhenTheFieldLosesTheFocus) {
    Fixture f(with_speech({{sec(1), sec(2), "Hello", std::nullopt}}));
    make(f);
    QApplication::setActiveWindow(panel.get());
    // A single click moves the playhead to the caption's start and opens no field; editing takes a
    // double click.
    QTest::mouseClick(find("caption-text-0"), Qt::LeftButton);
    EXPECT_EQ(f.ops.take(), std::vector<std::string>{"set_playhead 1/1"});
    EXPECT_EQ(find("caption-edit"), nullptr);
    QTest::mouseDClick(find("caption-text-0"), Qt::LeftButton);
    auto* field = find<ui::kit::LineInput>("caption-edit");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Hello");
    field->setText("Hello there");
    // A refresh meanwhile keeps what was typed.
    panel->refresh_values();
    // Looked up again because a refresh may replace the field; what counts is that the typed text
    // survives.
    field = find<ui::kit::LineInput>("caption-edit");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Hello there");
    QTest::mouseClick(find("captions-clear"), Qt::LeftButton);
    // Whether or not the click above already ended the edit, the caption must be committed once.
    emit field->editingFinished();
    EXPECT_EQ(calls, std::vector<std::string>{"commit 0 Hello there"});
    EXPECT_FALSE(panel->editing().has_value());
    // With no edit open, a late signal commits nothing. The field is used here after its commit,
    // so the panel must not delete it at once.
    emit field->editingFinished();
    EXPECT_EQ(calls.size(), 1u);
}

TEST(WordsList, WhilePlayingTheListFollowsTheWordsRowOnlyWhenItChanges) {
    auto words = std::make_shared<std::vector<SpokenWord>>();
    for (size_t i = 0; i < 200; ++i) words->push_back({static_cast<double>(i), i + 0.5, "word"});
    WordsSection section(words, std::nullopt, {});
    section.resize(300, 400);
    section.show();
    QApplication::processEvents();
    QScrollBar* bar = section.list()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    // Not playing: the word is marked, the list stays.
    section.set_playhead(190.1, false);
    EXPECT_EQ(section.current(), 190u);
    EXPECT_EQ(bar->value(), 0);
    // Words 189 and 190 share a row at twelve to a row (180 to 191). The list still scrolls, so a
    // row marked while stopped does not count as already followed.
    section.set_playhead(189.1, true);
    const int followed = bar->value();
    EXPECT_GT(followed, 0);
    // Scrolled away by hand, the list stays while the word keeps to its row.
    bar->setValue(0);
    section.set_playhead(190.1, true);
    EXPECT_EQ(bar->value(), 0);
    // Word 199 lies in the next row (192 to 203), and that change of row makes the list follow
    // again.
    section.set_playhead(199.1, true);
    EXPECT_GT(bar->value(), 0);
}

TEST_F(SpeechPanelTest, ACaptionSizeChangeKeepsTheSliderAndTheWords) {
    Fixture f(with_speech({{sec(1), sec(2), "Hello", std::nullopt}}, 20));
    make(f);
    auto* size = find<ui::components::slider::Slider>("caption-size");
    WordsSection* words = panel->words();
    ASSERT_NE(size, nullptr);
    ASSERT_NE(words, nullptr);
    // Edits a copy, making the list and the sequence writable first, then records it as a history
    // step, so the tab gets the change the way an edit would bring it.
    Document changed = f.tab().current_project();
    Sequence& s = changed.timeline.sequences.make_writable()[0].make_writable();
    document::CaptionStyle style = document::CaptionStyle::from_json(s);
    style.size = 6.5;
    style.store(s);
    ASSERT_TRUE(tab::history_record_step(f.tab(), "Caption look", std::move(changed), {}, history::Clock::now()));
    panel->refresh_values();
    // Comparing the pointers proves that the slider was updated in place; a rebuild in the middle
    // of a drag would take it away from the mouse.
    EXPECT_EQ(find<ui::components::slider::Slider>("caption-size"), size);
    EXPECT_EQ(size->record().value, 6.5);
    EXPECT_EQ(panel->words(), words);
}

TEST_F(SpeechPanelTest, WordsAreOneRunUpTo159AndAListFrom160) {
    Fixture f(with_speech({}, 159));
    make(f);
    ASSERT_NE(find("words-section"), nullptr);
    EXPECT_NE(find("word-158"), nullptr);
    EXPECT_EQ(find<QListView>("words"), nullptr);
    QTest::mouseClick(find("word-7"), Qt::LeftButton);
    QTest::mouseClick(find("word-3"), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(calls, (std::vector<std::string>{"word 7 false", "word 3 true"}));
    auto* cut = find<Button>("words-cut");
    // The clicks above were only logged and the selection member is still empty, so there is
    // nothing to cut.
    EXPECT_EQ(cut->record().label, "Cut out 0 words");
    EXPECT_TRUE(cut->record().disabled);

    selection = WordRun{3, 3};
    panel->refresh_values();
    EXPECT_EQ(find<Button>("words-cut")->record().label, "Cut out 1 word");
    selection = WordRun{3, 7};
    panel->refresh_values();
    EXPECT_EQ(find<Button>("words-cut")->record().label, "Cut out 5 words");
    EXPECT_FALSE(find<Button>("words-cut")->record().disabled);
    // A selection left over from a longer transcript is not shown.
    selection = WordRun{150, 170};
    panel->refresh_values();
    EXPECT_EQ(find<Button>("words-cut")->record().label, "Cut out 0 words");

    Fixture g(with_speech({}, 160));
    selection.reset();
    make(g);
    auto* list = find<QListView>("words");
    ASSERT_NE(list, nullptr);
    // Twelve words to a row: 160 / 12 is 13.3, so 14 rows, and the second row starts at word 12.
    ASSERT_EQ(list->model()->rowCount(), 14);
    EXPECT_EQ(find("word-0"), nullptr);
    // A click on the first chip of the second row.
    calls.clear();
    const QRect row = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, row.topLeft() + QPoint(4, 4));
    EXPECT_EQ(calls, std::vector<std::string>{"word 12 true"});
    // Word 12 lasts from 12.0 to 12.5 s, so its own start already marks it.
    g.tab().playhead = sec(12);
    panel->refresh_values();
    EXPECT_EQ(panel->words()->current(), 12u);
}

}  // namespace
}  // namespace tavel_app::editor::panels
