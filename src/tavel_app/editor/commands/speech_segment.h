#pragma once

#include <string>
#include <vector>

// The result records of speech transcription as the caption edits read them.
namespace tavel_app::editor::commands {

struct SpeechWord {
    std::string text;
    // Seconds on the sequence's timeline.
    double start = 0.0;
    double end = 0.0;
    float confidence = 0.0f;
    bool operator==(const SpeechWord&) const = default;
};

// One segment of a transcription: its words in time order, and its own text and times.
struct SpeechSegment {
    std::string text;
    double start = 0.0;
    double end = 0.0;
    std::vector<SpeechWord> words;
    bool operator==(const SpeechSegment&) const = default;
};

}  // namespace tavel_app::editor::commands
