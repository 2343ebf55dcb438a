#pragma once

#include <string>
#include <vector>

// The timed words a speech recogniser hands back, as the captions and the transcript read them.
namespace tavel_app::transcribe {

struct TranscribedWord {
    std::string text;
    // Seconds from the start of the recognised sound.
    double start = 0.0;
    double end = 0.0;
    float probability = 0.0f;

    bool operator==(const TranscribedWord&) const = default;
};

// One stretch of speech: its words in time order, and its own text and times.
struct TranscribedSegment {
    std::string text;
    std::vector<TranscribedWord> words;
    double start = 0.0;
    double end = 0.0;

    bool operator==(const TranscribedSegment&) const = default;
};

struct Transcription {
    // The spoken language's two-letter code, given or detected.
    std::string language;
    std::vector<TranscribedSegment> segments;

    bool operator==(const Transcription&) const = default;
};

}  // namespace tavel_app::transcribe
