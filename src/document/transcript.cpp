/*
 * Moves a transcript between a sequence's kept keys and a list of words, and edits that list.
 * Reading collects whatever words have the right shape and leaves their values to sanitize, which
 * filters, shortens and sorts them. The unreadable flag links reading to storing: it keeps an
 * entry that made no sense from being removed by a store of the empty transcript it gave.
 */
#include "document/transcript.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "common/truncate.h"
#include "document/json_values.h"
#include "document/text_chars.h"

namespace document {
namespace {

constexpr std::string_view kKey = "transcript";
constexpr size_t kMaxWordChars = 100;
constexpr size_t kMaxLanguageChars = 8;
constexpr double kTolerance = 0.000001;

// Finds the three parts by key or, in an array of exactly three, by position. Any other shape
// leaves the pointers null, so one test covers both a wrong shape and a missing key. Only types
// are checked here: a word with its end before its start still reads and is dropped by sanitize.
std::optional<SpokenWord> read_word(const json::Value& value) {
    const json::Value* s = nullptr;
    const json::Value* e = nullptr;
    const json::Value* t = nullptr;
    if (const json::Object* object = value.if_object()) {
        s = object->find("s");
        e = object->find("e");
        t = object->find("t");
    } else if (const json::Array* array = value.if_array(); array != nullptr && array->size() == 3) {
        s = &(*array)[0];
        e = &(*array)[1];
        t = &(*array)[2];
    }
    if (s == nullptr || e == nullptr || t == nullptr)
        return std::nullopt;
    auto start = s->to_f64();
    auto end = e->to_f64();
    auto text = t->if_string();
    if (!start || !end || !text)
        return std::nullopt;
    return SpokenWord{*start, *end, std::string(*text)};
}

// A total order on doubles: -0.0 before +0.0 (the words have finite starts by then).
int64_t total_order_key(double d) {
    // Negative doubles have the sign bit set and their remaining bits grow with the magnitude, so
    // as integers they sort backwards; flipping those 63 bits turns them round. For -0.0 the key
    // becomes -1, just below the 0 of +0.0.
    int64_t bits = std::bit_cast<int64_t>(d);
    return bits < 0 ? bits ^ INT64_MAX : bits;
}

}  // namespace

Transcript Transcript::from_json(const Sequence& sequence) {
    Transcript out;
    const json::Value* stored = sequence.extra.find(kKey);
    if (stored == nullptr)
        return out;

    const json::Value* language = nullptr;
    const json::Value* words = nullptr;
    // Either part may be absent without making the entry unreadable: an empty object or array
    // gives the empty transcript. An array of three or more elements fits no known form.
    if (const json::Object* object = stored->if_object()) {
        language = object->find("language");
        words = object->find("words");
    } else if (const json::Array* array = stored->if_array(); array != nullptr && array->size() <= 2) {
        if (array->size() > 0)
            language = &(*array)[0];
        if (array->size() > 1)
            words = &(*array)[1];
    } else {
        out.unreadable = true;
        return out;
    }
    // A language that is no text is only the language; the words still read.
    if (language != nullptr) {
        if (auto text = language->if_string())
            out.language = std::string(*text);
    }
    if (words != nullptr) {
        const json::Array* list = words->if_array();
        if (list == nullptr) {
            // The language may have been read already. It has to go, because store takes a
            // transcript with a language as a new one and would then remove the entry the flag is
            // to protect.
            out.language.clear();
            out.unreadable = true;
            return out;
        }
        // Only the first kMaxWords stored words count, whether or not they read.
        size_t count = std::min(list->size(), kMaxWords);
        out.words.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            if (auto word = read_word((*list)[i]))
                out.words.push_back(std::move(*word));
        }
    }
    out.sanitize();
    return out;
}

void Transcript::sanitize() {
    // The cut comes before the filter, so bad words use up places too, as they do in from_json.
    if (words.size() > kMaxWords)
        words.resize(kMaxWords);
    // NaN compares false with everything and would slip through the order tests, hence the
    // explicit finite tests. A start of -0.0 is not below 0.0 and stays.
    std::erase_if(words, [](const SpokenWord& w) {
        return !std::isfinite(w.s) || !std::isfinite(w.e) || w.e < w.s || w.s < 0.0 || is_blank(w.t);
    });
    for (SpokenWord& w : words) {
        if (count_chars(w.t) > kMaxWordChars)
            w.t = common::truncate_chars(w.t, kMaxWordChars);
    }
    std::stable_sort(words.begin(), words.end(), [](const SpokenWord& a, const SpokenWord& b) {
        return total_order_key(a.s) < total_order_key(b.s);
    });
    if (count_chars(language) > kMaxLanguageChars)
        language = common::truncate_chars(language, kMaxLanguageChars);
}

void Transcript::remove_span(double from, double to) {
    if (words.empty())
        return;
    // For a span of 10 to 12 the bounds are 10.000001 and 11.999999. A word ending at 10.0000005
    // stays where it is, and one starting at 11.9999995 counts as later and moves to 9.9999995.
    const double keep_before = from + kTolerance;
    const double keep_after = to - kTolerance;
    std::erase_if(words, [&](const SpokenWord& w) { return !(w.e <= keep_before || w.s >= keep_after); });
    // A reversed span or a NaN bound gives length 0, so nothing moves, though words may still be
    // dropped.
    const double length = to - from > 0.0 ? to - from : 0.0;
    for (SpokenWord& w : words) {
        if (w.s >= keep_after) {
            w.s -= length;
            w.e -= length;
        }
    }
}

void Transcript::store(Sequence& sequence) const {
    // The mark guards only the stored entry this empty value stands for: once the caller gave the
    // transcript words or a language, it is a new transcript and replaces the entry.
    if (unreadable && words.empty() && language.empty())
        return;
    if (words.empty()) {
        sequence.extra.remove_swap(kKey);
        return;
    }
    // Words are written as objects even if they were read from arrays, and other keys a stored
    // word had are not carried over.
    json::Array list;
    list.reserve(words.size());
    for (const SpokenWord& w : words) {
        json::Object word;
        word.insert("s", number_value(w.s));
        word.insert("e", number_value(w.e));
        word.insert("t", w.t);
        list.push_back(std::move(word));
    }
    json::Object out;
    out.insert("language", language);
    out.insert("words", std::move(list));
    sequence.extra.insert(std::string(kKey), std::move(out));
}

}  // namespace document
