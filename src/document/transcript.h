#pragma once

#include <string>
#include <vector>

#include "document/sequence.h"

namespace document {

// One recognised word, in seconds on the sequence's timeline.
struct SpokenWord {
    double s = 0.0;  // start
    double e = 0.0;  // end
    std::string t;   // the word
    bool operator==(const SpokenWord&) const = default;
};

// The words recognised in a sequence's speech. Stored in the sequence's kept keys under
// "transcript"; an absent entry is the empty transcript.
struct Transcript {
    std::string language;
    std::vector<SpokenWord> words;
    // Set by from_json when the stored entry could not be read at all (not an object or array,
    // or words that are no list): while the transcript stays empty, store leaves the stored entry
    // as it is instead of replacing it by nothing; a transcript given words or a language is stored.
    bool unreadable = false;

    static constexpr size_t kMaxWords = 200'000;

    // The sequence's transcript, sanitised. A word that does not read is left out; the others stay.
    // Never fails.
    static Transcript from_json(const Sequence& sequence);
    // At most kMaxWords words, each with finite times 0 <= s <= e and a text that is not blank and
    // at most 100 characters, sorted by start (stable); a language of at most 8 characters.
    void sanitize();
    // Cuts the span from..to (seconds) out: words reaching into it go, later words move earlier by
    // its length. One microsecond of tolerance on both sides.
    void remove_span(double from, double to);
    // Writes the transcript into the sequence's kept keys; one without words removes the entry.
    void store(Sequence& sequence) const;

    bool operator==(const Transcript&) const = default;
};

}  // namespace document
