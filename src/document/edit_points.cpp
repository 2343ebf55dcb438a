/*
 * Walks clip lists with a cursor of list, clip and clip side, so each call of next() gives one
 * point and resumes where the last stopped.
 */
#include "document/edit_points.h"

namespace document {

EditPoints::EditPoints(const Track& track) : lists_{track.clips} {}

EditPoints::EditPoints(const Sequence& sequence) {
    lists_.reserve(sequence.video_tracks->size() + sequence.audio_tracks->size());
    for (const Shared<Track>& track : *sequence.video_tracks)
        lists_.push_back(track->clips);
    for (const Shared<Track>& track : *sequence.audio_tracks)
        lists_.push_back(track->clips);
}

std::optional<time::Rational> EditPoints::next() {
    // A loop, not a single step, because several empty lists can follow each other.
    while (list_ < lists_.size() && clip_ >= lists_[list_]->size()) {
        ++list_;
        clip_ = 0;
    }
    if (list_ >= lists_.size())
        return std::nullopt;
    const Clip& clip = *(*lists_[list_])[clip_];
    if (!at_end_of_clip_) {
        at_end_of_clip_ = true;
        return clip.start;
    }
    at_end_of_clip_ = false;
    ++clip_;
    return clip.end();
}

}  // namespace document
