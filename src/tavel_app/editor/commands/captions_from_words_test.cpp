/*
 * Covers the way from transcribed words to captions on a sequence: grouping, rounding to frames,
 * merging, replacing and recording in the editor. The grouping tests feed words with chosen times
 * and compare texts and exact rational times. The merging tests start from a document with known
 * captions and also check that this input is left unchanged. The editor is played by a fake that
 * writes down each call, so the order of recording, logging, toast and refresh can be compared as
 * a list of strings.
 */
#include "tavel_app/editor/commands/captions_from_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tavel_app/editor/commands/edit_test_fixture.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::Caption;
using document::SpokenWord;
using document::Transcript;
using document::time::FrameRate;

constexpr FrameRate k30{30, 1};
constexpr FrameRate k25{25, 1};

// The last value is the same for all words, since captions_from_words reads just the text, the
// start and the end.
transcribe::TranscribedWord word(std::string text, double start, double end) {
    return transcribe::TranscribedWord{std::move(text), start, end, 0.9f};
}

// Puts the words in a single segment; the test that needs several segments builds them itself.
std::vector<Caption> from_words(std::vector<transcribe::TranscribedWord> words, FrameRate rate = k30) {
    std::vector<transcribe::TranscribedSegment> segments(1);
    segments[0].words = std::move(words);
    return captions_from_words(segments, rate);
}

// No speaker is set, which matches what captions_from_words makes, so whole captions can be
// compared.
Caption caption(Rational start, Rational end, std::string text) {
    return Caption{start, end, std::move(text), std::nullopt};
}

// The time of frame n at 30 frames a second, in seconds: frame30(15) is half a second.
Rational frame30(int64_t n) {
    return Rational::make(n, 30);
}

// The full stop closes the first caption although the pause after it is only 0.1 s. At 30 frames a
// second 0.9 s is frame 27, 1.0 s is frame 30 and 1.3 s is frame 39.
TEST(CaptionsFromWords, GroupsWordsIntoFrameAlignedLines) {
    auto captions = from_words({word("Hello", 0.0, 0.4), word("world.", 0.5, 0.9), word("Again", 1.0, 1.3)});
    EXPECT_EQ(captions, (std::vector<Caption>{caption(r(0), frame30(27), "Hello world."),
                                              caption(frame30(30), frame30(39), "Again")}));
}

// Each limit is tried at its exact value, which still fits, and just above it, which does not. The
// case counted in characters has 20 + 1 + 4 + 1 + 16 = 42 of them but 62 bytes in UTF-8, so
// counting bytes would split it.
TEST(CaptionsFromWords, ClosesOnLengthDurationPauseAndPunctuation) {
    const std::string forty(40, 'x');
    // Longer than the limit by itself: it closes the caption before it, stands alone, and the next
    // word starts another, as 50 + 1 + 1 is over 42.
    const std::string long_word(50, 'w');
    const struct {
        // Printed when the case fails, as the loop below would not otherwise tell which one it
        // was.
        const char* what;
        std::vector<transcribe::TranscribedWord> words;
        std::vector<std::string> texts;
    } cases[] = {
        {"a pause of exactly 0.7 s", {word("a", 0.0, 0.5), word("b", 1.2, 1.5)}, {"a b"}},
        {"a longer pause", {word("a", 0.0, 0.5), word("b", 1.2001, 1.5)}, {"a", "b"}},
        {"42 characters fit", {word(forty, 0, 0.1), word("y", 0.1, 0.2)}, {forty + " y"}},
        {"43 do not", {word(forty, 0, 0.1), word("yz", 0.1, 0.2)}, {forty, "yz"}},
        {"a long word stays whole",
         {word("a", 0, 0.1), word(long_word, 0.1, 0.2), word("b", 0.2, 0.3)},
         {"a", long_word, "b"}},
        {"characters, not bytes",
         {word(std::string(20, 'x'), 0, 0.1), word("\u00e9\u00e9\u00e9\u00e9", 0.1, 0.2),
          word("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
               "\u00e9",
               0.2, 0.3)},
         {std::string(20, 'x') + " \u00e9\u00e9\u00e9\u00e9 "
                                 "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
                                 "\u00e9\u00e9\u00e9\u00e9"}},
        {"exactly 6 s", {word("a", 1.0, 1.5), word("b", 1.6, 7.0)}, {"a b"}},
        {"over 6 s", {word("a", 1.0, 1.5), word("b", 1.6, 7.01)}, {"a", "b"}},
        {"an ellipsis closes a first word",
         {word("Well\u2026", 0, 0.3), word("yes", 0.4, 0.6)},
         {"Well\u2026", "yes"}},
        {"! and ?",
         {word("Hey!", 0, 0.2), word("You?", 0.3, 0.5), word("Me", 0.6, 0.7)},
         {"Hey!", "You?", "Me"}},
        {"no words", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        for (const Caption& cap : from_words(c.words))
            texts.push_back(cap.text);
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

// Neither the end of a segment nor the empty segment in the middle closes a caption. Only the
// pause counts, and 0.1 s between the two words is short enough to join them.
TEST(CaptionsFromWords, WordsOfAllSegmentsFormOneStream) {
    std::vector<transcribe::TranscribedSegment> segments(3);
    segments[0].words = {word("one", 0.0, 0.2)};
    segments[2].words = {word("two", 0.3, 0.5)};
    auto captions = captions_from_words(segments, k30);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].text, "one two");
    EXPECT_EQ(captions[0].end, frame30(15));
}

// Uses one word a case, so the caption's times come straight from that word's start and end.
TEST(CaptionsFromWords, PutsTimesOnTheFrameGrid) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // At this rate 1.0 s is frame 29.97, which rounds to 30, so the grid time is 30 * 1001 /
    // 30000, a little over a second. In the same way 2.0 s goes to frame 60.
    const FrameRate ntsc{30000, 1001};
    const struct {
        double start;
        double end;
        FrameRate rate;
        Rational grid_start;
        Rational grid_end;
    } cases[] = {
        {0.01, 0.012, k30, r(0), frame30(1)},  // the same frame: one frame long
        {-3.0, 0.5, k30, r(0), frame30(15)},   // a negative start is 0
        {nan, 0.5, k30, r(0), frame30(15)},
        {0.02, 0.1, k25, r(1, 25), r(3, 25)},  // half a frame goes up
        {0.019999, 0.1, k25, r(0), r(3, 25)},
        {0.0199999, 0.1, k25, r(1, 25), r(3, 25)},  // rounded to microseconds first
        {1.0, 2.0, ntsc, Rational::make(30 * 1001, 30000), Rational::make(60 * 1001, 30000)},
        {2.0, 1.0, k30, r(2), frame30(61)},  // an end before the start becomes one frame after it
    };
    for (const auto& c : cases) {
        auto captions = from_words({word("w", c.start, c.end)}, c.rate);
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_EQ(captions[0].start, c.grid_start) << c.start;
        EXPECT_EQ(captions[0].end, c.grid_end) << c.start;
        EXPECT_FALSE(captions[0].speaker);
    }
    // An infinite end must give a caption that ends very late, without failing. Only a lower bound
    // is checked, so the exact value it is cut to is left open.
    auto far = from_words({word("w", 5.0, inf)});
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].start, r(5));
    EXPECT_LT(r(1'000'000'000), far[0].end);
}

// With the open end not a number, the pause before "b" is not one either and its test is false, so
// "b" joins. The caption then takes 0.5 s as its end, which is frame 15.
TEST(CaptionsFromWords, ANotANumberEndTakesTheNextWordsEnd) {
    const double nan = std::nan("");
    auto captions = from_words({word("a", 0.0, nan), word("b", 0.2, 0.5)});
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].text, "a b");
    EXPECT_EQ(captions[0].end, frame30(15));
}

// ---- merging -------------------------------------------------------------------------------------

Document with_captions(std::vector<Caption> captions) {
    // One video track with a single clip is enough for the merging tests, which change captions
    // and the transcript but no tracks.
    Document d = document_with({track(10, {media_clip(1, r(0), r(30))})}, {});
    Sequence& s = *active_sequence_for_edit(d);
    s.captions = document::make_shared_list(std::move(captions));
    return d;
}

// Copies the captions out of their shared pointers, so that a comparison looks at their contents.
std::vector<Caption> captions_of(const Document& d) {
    std::vector<Caption> out;
    for (const Shared<Caption>& c : *active_of(d).captions)
        out.push_back(*c);
    return out;
}

Transcript transcript_of(std::vector<SpokenWord> words, std::string language = "en") {
    Transcript t;
    t.language = std::move(language);
    t.words = std::move(words);
    return t;
}

// The new captions span 10 to 20. "under" at 18 to 22 overlaps that and goes, while "before" ends
// at 10 and "after" starts at 20, so both only touch it and stay.
TEST(MergeCaptions, ReplacesTheCaptionsUnderTheNewSpanAndKeepsOrder) {
    const Document d = with_captions({caption(r(5), r(10), "before"), caption(r(18), r(22), "under"),
                                      caption(r(20), r(25), "after"), caption(r(40), r(41), "later")});
    auto merged = merge_captions(d, {caption(r(10), r(15), "new one"), caption(r(15), r(20), "new two")},
                                 transcript_of({{10.0, 10.5, "new"}}));
    ASSERT_TRUE(merged);
    EXPECT_EQ(captions_of(*merged),
              (std::vector<Caption>{caption(r(5), r(10), "before"), caption(r(10), r(15), "new one"),
                                    caption(r(15), r(20), "new two"), caption(r(20), r(25), "after"),
                                    caption(r(40), r(41), "later")}));
    EXPECT_EQ(Transcript::from_json(active_of(*merged)), transcript_of({{10.0, 10.5, "new"}}));
    // The source document must still have its four captions and no transcript, as the merge works
    // on a result of its own.
    EXPECT_EQ(captions_of(d).size(), 4u);
    EXPECT_FALSE(active_of(d).extra.contains("transcript"));
    expect_sound(*merged);
    expect_shared_tracks(d, *merged, {0}, {});
}

// "a0" and "a" both start at 2, so the earlier end puts "a0" first although it arrived last.
TEST(MergeCaptions, SortsWhatArrivesOutOfOrderAndCleansTheTranscript) {
    const Document d = with_captions({});
    auto merged =
        merge_captions(d, {caption(r(8), r(9), "b"), caption(r(2), r(4), "a"), caption(r(2), r(3), "a0")},
                       transcript_of({{1.0, 2.0, "ok"}, {3.0, 2.0, "reversed"}, {4.0, 5.0, "dropped"}}));
    ASSERT_TRUE(merged);
    EXPECT_EQ(captions_of(*merged), (std::vector<Caption>{caption(r(2), r(3), "a0"), caption(r(2), r(4), "a"),
                                                          caption(r(8), r(9), "b")}));
    // The expected transcript goes through the same sanitize call, so this checks that merging
    // cleans what it stores, not which words the cleaning drops.
    Transcript clean = transcript_of({{1.0, 2.0, "ok"}, {3.0, 2.0, "reversed"}, {4.0, 5.0, "dropped"}});
    clean.sanitize();
    EXPECT_EQ(Transcript::from_json(active_of(*merged)), clean);
    expect_sound(*merged);
}

// Without new captions there is no span to clear, so the old ones stay. The transcript is still
// replaced, and storing an empty one takes the key away.
TEST(MergeCaptions, NoCaptionsKeepsTheOldOnesAndAnEmptyTranscriptIsRemoved) {
    Document d = with_captions({caption(r(1), r(2), "kept")});
    transcript_of({{1.0, 2.0, "old"}}).store(*active_sequence_for_edit(d));
    auto merged = merge_captions(d, {}, Transcript{});
    ASSERT_TRUE(merged);
    EXPECT_EQ(captions_of(*merged), std::vector<Caption>{caption(r(1), r(2), "kept")});
    EXPECT_FALSE(active_of(*merged).extra.contains("transcript"));

    Document no_active = d;
    // No sequence of this document answers to 3, so there is none to edit and the merge is
    // refused.
    no_active.active = 3;
    auto refused = merge_captions(no_active, {caption(r(1), r(2), "x")}, Transcript{});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), EditError::nothing_to_change);
}

// Stands in for the editor and keeps its calls in order as text. A test sets current and answer
// beforehand, then reads calls and recorded.
class FakeEditor : public CaptionEditor {
  public:
    std::optional<Document> current;
    // What record_step gives back: true for a recorded step, false for none, or an error text for
    // a refusal.
    std::expected<bool, std::string> answer = true;
    std::vector<std::string> calls;
    std::optional<Document> recorded;

    // An empty current plays the editor without an open tab.
    const Document* current_document() const override { return current ? &*current : nullptr; }
    std::expected<bool, std::string> record_step(std::string_view label, Document document) override {
        calls.push_back("record " + std::string(label));
        recorded = std::move(document);
        return answer;
    }
    void refresh_after_edit() override { calls.push_back("refresh"); }
    void show_toast(std::string_view message) override { calls.push_back("toast " + std::string(message)); }
    void log_info(std::string_view target, std::string_view message) override {
        calls.push_back("log " + std::string(target) + " " + std::string(message));
    }
};

TEST(AddCaptions, RecordsOneStepUnderTheLabel) {
    FakeEditor editor;
    editor.current = with_captions({});
    EXPECT_TRUE(add_captions(editor, "Transcribe", {caption(r(1), r(2), "hi")}, Transcript{}));
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"record Transcribe", "refresh"}));
    ASSERT_TRUE(editor.recorded);
    EXPECT_EQ(captions_of(*editor.recorded), std::vector<Caption>{caption(r(1), r(2), "hi")});

    editor.calls.clear();
    // An answer of false is not a refusal: add_captions passes it on and still refreshes, with no
    // log record or toast.
    editor.answer = false;
    EXPECT_FALSE(add_captions(editor, "Transcribe", {}, Transcript{}));
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"record Transcribe", "refresh"}));
}

// Goes through the three ways to get false with no step: no open tab, a recording that refuses,
// and a merge that refuses.
TEST(AddCaptions, ReportsARefusalOnce) {
    FakeEditor editor;
    EXPECT_FALSE(add_captions(editor, "Transcribe", {}, Transcript{}));
    // Without an open tab there is nothing to bring up to date, so not even a refresh is expected.
    EXPECT_TRUE(editor.calls.empty());

    editor.current = with_captions({});
    editor.answer = std::unexpected(std::string("the project would not open again"));
    EXPECT_FALSE(add_captions(editor, "Transcribe", {caption(r(1), r(2), "hi")}, Transcript{}));
    EXPECT_EQ(editor.calls, (std::vector<std::string>{
                                "record Transcribe",
                                "log tavel_app::editor an edit was refused: the project would not open again",
                                "toast the project would not open again", "refresh"}));

    editor.calls.clear();
    // Here the merge itself is refused, which happens before recording, so the list of calls has
    // no "record" entry.
    editor.current->active = 3;
    EXPECT_FALSE(add_captions(editor, "Transcribe", {}, Transcript{}));
    // Taken from edit_error_text, so a change of wording there does not break this test.
    const std::string message(edit_error_text(EditError::nothing_to_change));
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"log tavel_app::editor an edit was refused: " + message,
                                                      "toast " + message, "refresh"}));
}

// The old caption goes although it does not overlap the new ones, unlike in a merge. The source
// document keeps it.
TEST(SetCaptions, ReplacesTheListInOrder) {
    const Document d = with_captions({caption(r(1), r(2), "old")});
    auto set = set_captions(d, {caption(r(5), r(6), "b"), caption(r(3), r(4), "a")});
    ASSERT_TRUE(set);
    EXPECT_EQ(captions_of(*set), (std::vector<Caption>{caption(r(3), r(4), "a"), caption(r(5), r(6), "b")}));
    EXPECT_EQ(captions_of(d), std::vector<Caption>{caption(r(1), r(2), "old")});
    expect_sound(*set);
    Document no_active = d;
    no_active.active = 3;
    EXPECT_EQ(set_captions(no_active, {}).error(), EditError::nothing_to_change);
}

// Valid UTF-8 passes through unchanged. In "bad\xff\xc3(" the byte ff and the lead byte c3 each
// become one U+FFFD and the bracket survives; the two bytes of the cut-off sequence e2 82 become a
// single one.
TEST(CaptionFileStem, IsTheStemOrCaptions) {
    EXPECT_EQ(caption_file_stem(std::nullopt), "captions");
    EXPECT_EQ(caption_file_stem(std::filesystem::path("Trip \u00e9t\u00e9")), "Trip \u00e9t\u00e9");
    EXPECT_EQ(caption_file_stem(std::filesystem::path("bad\xff\xc3(")), "bad\uFFFD\uFFFD(");
    EXPECT_EQ(caption_file_stem(std::filesystem::path("cut\xe2\x82")), "cut\uFFFD");
}

}  // namespace
}  // namespace tavel_app::editor::commands
