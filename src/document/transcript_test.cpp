/*
 * Covers reading, sanitising, cutting and storing of transcripts, mostly by placing a JSON entry
 * in a sequence and looking at the transcript it gives or at the sequence after a store. The cases
 * around damaged entries matter most: they separate one bad word, which is dropped, from an entry
 * that cannot be read, which must survive a store.
 */
#include "document/transcript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace document {
namespace {

// The second key stands behind the transcript so that tests can see whether storing disturbs the
// other kept keys or the position of the entry. The parse is checked with EXPECT because ASSERT
// cannot be used in a function that returns a value.
Sequence with_transcript(std::string_view text) {
    Sequence s;
    auto v = json::parse(text);
    EXPECT_TRUE(v) << text;
    s.extra.insert("transcript", std::move(*v));
    s.extra.insert("after", 1);
    return s;
}

// Gives a braced list its type, and its parentheses keep the commas of the list from splitting the
// arguments of the test macros.
std::vector<SpokenWord> words(std::initializer_list<SpokenWord> list) {
    return list;
}

TEST(Transcript, MissingEntryIsEmptyAndEmptyStoresRemoveIt) {
    Sequence s;
    Transcript t = Transcript::from_json(s);
    EXPECT_EQ(t.language, "");
    EXPECT_TRUE(t.words.empty());
    t.store(s);
    EXPECT_TRUE(s.extra.empty());

    Sequence stored = with_transcript(R"({"language": "en", "words": [{"s": 1, "e": 2, "t": "hi"}]})");
    // A language without words is not worth an entry: storing it removes the one that was there,
    // and only the other key remains.
    Transcript language_only;
    language_only.language = "de";
    language_only.store(stored);
    ASSERT_EQ(stored.extra.size(), 1u);
    EXPECT_EQ(stored.extra.member(0).key, "after");
}

TEST(Transcript, StoresAndReadsBack) {
    // The transcript below is built by hand and not read from this null entry, so its unreadable
    // flag is not set. Storing replaces the entry at its old position.
    Sequence s = with_transcript("null");
    Transcript t;
    t.language = "en";
    t.words = words({{0.5, 1.0, "hello"}, {1.0, 1.5, "world"}});
    t.store(s);
    EXPECT_EQ(s.extra.member(0).key, "transcript");
    EXPECT_EQ(json::to_text(*s.extra.find("transcript")),
              R"({"language":"en","words":[{"s":0.5,"e":1.0,"t":"hello"},{"s":1.0,"e":1.5,"t":"world"}]})");
    // The comparison covers the unreadable flag besides the language and the words.
    EXPECT_EQ(Transcript::from_json(s), t);

    // Positional forms read too.
    Transcript positional =
        Transcript::from_json(with_transcript(R"(["en", [[0.5, 1, "hello"], [1, 1.5, "world"]]])"));
    EXPECT_EQ(positional, t);
}

// A word that does not read is left out; the rest of the transcript stays, and so survives an
// edit that stores it back.
TEST(Transcript, AWordThatDoesNotReadIsDroppedAlone) {
    // In each row only the middle word is damaged: no text, a start given as text, too few
    // elements, null, and a text given as a number. The good words beside it mix both forms, and
    // one carries an unknown key, which does no harm.
    const char* damaged[] = {
        R"({"language": "en", "words": [{"s": 1, "e": 2, "t": "a"}, {"s": 2, "e": 3}, {"s": 3, "e": 4, "t": "c"}]})",
        R"({"language": "en", "words": [{"s": 1, "e": 2, "t": "a"}, {"s": "2", "e": 3, "t": "b"}, [3, 4, "c"]]})",
        R"({"language": "en", "words": [{"s": 1, "e": 2, "t": "a"}, [2, 3], {"s": 3, "e": 4, "t": "c"}]})",
        R"({"language": "en", "words": [{"s": 1, "e": 2, "t": "a"}, null, {"s": 3, "e": 4, "t": "c", "p": 0.9}]})",
        R"({"language": "en", "words": [[1, 2, "a"], {"s": 2, "e": 3, "t": 7}, [3, 4, "c"]]})",
    };
    for (const char* text : damaged) {
        Sequence s = with_transcript(text);
        Transcript t = Transcript::from_json(s);
        // With the flag set, the entry would count as lost altogether; here two words remain and a
        // later store is to write them.
        EXPECT_FALSE(t.unreadable) << text;
        EXPECT_EQ(t.language, "en") << text;
        EXPECT_EQ(t.words, words({{1, 2, "a"}, {3, 4, "c"}})) << text;
    }

    // A language that is no text loses only the language.
    Transcript t = Transcript::from_json(with_transcript(R"({"language": 5, "words": [[1, 2, "a"]]})"));
    EXPECT_EQ(t.language, "");
    EXPECT_EQ(t.words, words({{1, 2, "a"}}));
}

// An entry that does not read at all gives an empty transcript, which must not replace it; a
// transcript the caller filled in afterwards is a new one and is stored.
TEST(Transcript, AnUnreadableEntryIsKeptUntilANewTranscriptIsStored) {
    // The first row has a good language beside words that are no list. That language must be
    // dropped too, or the store below would take the transcript for a new one without words and
    // remove the entry.
    const char* unreadable[] = {
        R"({"language": "en", "words": {"s": 1}})",
        R"("words")",
        R"(["en", [], 3])",
        R"(7)",
    };
    for (const char* text : unreadable) {
        Sequence s = with_transcript(text);
        json::Object before = s.extra;
        Transcript t = Transcript::from_json(s);
        EXPECT_TRUE(t.unreadable) << text;
        EXPECT_TRUE(t.words.empty()) << text;
        // Cutting a span from an empty transcript changes nothing and leaves the flag set, so an
        // edit in between does not lift the protection.
        t.remove_span(0, 1);
        t.store(s);
        EXPECT_EQ(s.extra, before) << text;

        t.words = words({{1, 2, "new"}});
        t.store(s);
        // Only the words are compared: t still carries its unreadable flag, while the transcript
        // read back does not, so the two are not equal as a whole.
        EXPECT_EQ(Transcript::from_json(s).words, t.words) << text;
    }
}

TEST(Transcript, SanitizeDropsBadWordsAndCuts) {
    const double inf = std::numeric_limits<double>::infinity();
    Transcript t;
    t.language = "abcdefghij";
    // Five of the eight words go: end before start, negative start, blank text, infinite end and
    // NaN start. The blank one includes white space outside ASCII. The word of 150 letters stays
    // but is cut to 100.
    t.words = words({{0, 1, "first"},
                     {2, 1, "backwards"},
                     {-0.5, 1, "early"},
                     {1, 2, " \t\xe3\x80\x80"},
                     {1, inf, "endless"},
                     {std::nan(""), 1, "nan"},
                     {3, 4, std::string(150, 'w')},
                     {5, 6, "last"}});
    t.sanitize();
    EXPECT_EQ(t.language, "abcdefgh");
    EXPECT_EQ(t.words, words({{0, 1, "first"}, {3, 4, std::string(100, 'w')}, {5, 6, "last"}}));
}

TEST(Transcript, SanitizeSortsStablyByStart) {
    Transcript t;
    // Both zeros compare equal with a plain less-than, which would leave +0 in front as listed;
    // the bitwise order puts -0 first. Words with the same start, a and b at 1 or c and d at 2,
    // keep their listed order.
    t.words =
        words({{2, 3, "c"}, {1, 2, "a"}, {2, 2.5, "d"}, {0.0, 1, "+0"}, {-0.0, 1, "-0"}, {1, 1.5, "b"}});
    t.sanitize();
    std::vector<std::string> order;
    for (const auto& w : t.words)
        order.push_back(w.t);
    EXPECT_EQ(order, (std::vector<std::string>{"-0", "+0", "a", "b", "c", "d"}));
}

TEST(Transcript, SanitizeKeepsTheFirstWordsOnly) {
    Transcript t;
    // Of 200,005 words the last five are cut first, the late one among them, and then the blank
    // first word goes, leaving 199,999. Filtering before cutting would have left 200,000.
    t.words.assign(Transcript::kMaxWords + 5, SpokenWord{1, 2, "w"});
    t.words[0].t = " ";
    t.words.back().t = "late";
    t.sanitize();
    EXPECT_EQ(t.words.size(), Transcript::kMaxWords - 1);
    EXPECT_EQ(t.words.back().t, "w");
}

TEST(Transcript, RemoveSpanCutsAndMovesLaterWords) {
    Transcript t;
    // The bounds with tolerance are 10.000001 and 11.999999, so a and d each reach half a
    // microsecond into the span and stay. Only b lies inside; c and d move back by 2.
    t.words = words({{9.5, 10.0000005, "a"}, {11, 11.5, "b"}, {12, 13, "c"}, {11.9999995, 13, "d"}});
    t.remove_span(10, 12);
    ASSERT_EQ(t.words.size(), 3u);
    EXPECT_EQ(t.words[0], (SpokenWord{9.5, 10.0000005, "a"}));
    EXPECT_EQ(t.words[1].t, "c");
    EXPECT_DOUBLE_EQ(t.words[1].s, 10.0);
    EXPECT_DOUBLE_EQ(t.words[1].e, 11.0);
    // Cutting does not sort, so d stays behind c although it starts earlier.
    EXPECT_EQ(t.words[2].t, "d");
    EXPECT_NEAR(t.words[2].s, 9.9999995, 1e-12);
    EXPECT_DOUBLE_EQ(t.words[2].e, 11.0);

    Transcript backwards;
    // With the ends swapped the length counts as 0: the word at 14 does not move, but the one from
    // 9 to 13, which covers the span, still goes.
    backwards.words = words({{9, 13, "long"}, {5, 6, "before"}, {14, 15, "after"}});
    backwards.remove_span(12, 10);
    EXPECT_EQ(backwards.words, words({{5, 6, "before"}, {14, 15, "after"}}));

    Transcript nan_span;
    nan_span.words = words({{14, 15, "after"}});
    // A NaN start makes the length 0 as well; the word is kept by the test against the end of the
    // span alone.
    nan_span.remove_span(std::nan(""), 12);
    EXPECT_EQ(nan_span.words, words({{14, 15, "after"}}));
}

}  // namespace
}  // namespace document
