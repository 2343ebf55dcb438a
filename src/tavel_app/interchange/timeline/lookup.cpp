/*
 * Finds sequences and media items by id for the timeline writers and makes the checks they share
 * before writing. Both finders go through one linear search, and sequence_to_write adds errors for
 * a missing sequence or an unusable frame rate. The pointers returned refer to records inside the
 * list passed in, so they are not owned and must not be used after that record is gone.
 */
#include "tavel_app/interchange/timeline/lookup.h"

namespace tavel_app::interchange::timeline {
namespace {

template <class T>
const T* first_with_id(const document::SharedList<T>& list, uint64_t id) {
    for (const auto& item : *list) {
        if (item->id == id)
            return &item.get();
    }
    return nullptr;
}

}  // namespace

const document::Sequence* find_sequence(const document::SharedList<document::Sequence>& sequences, uint64_t id) {
    return first_with_id(sequences, id);
}

const document::MediaItem* find_media(const document::SharedList<document::MediaItem>& media, uint64_t id) {
    return first_with_id(media, id);
}

std::expected<const document::Sequence*, common::media_error::MediaError> sequence_to_write(
    const document::SharedList<document::Sequence>& sequences, uint64_t id, bool counts_frames) {
    const document::Sequence* found = find_sequence(sequences, id);
    if (!found)
        return std::unexpected(common::media_error::MediaError::invalid("no such sequence"));
    // Writers that do not count frames pass false and still get a sequence with such a rate.
    if (counts_frames && found->video.rate.denominator == 0)
        return std::unexpected(common::media_error::MediaError::invalid("the sequence's frame rate has a zero denominator"));
    return found;
}

void note_captions_left_out(const document::Sequence& sequence, std::vector<std::string>& notes) {
    if (!sequence.captions->empty())
        notes.emplace_back("Captions are not part of this format; export them as SRT.");
}

}  // namespace tavel_app::interchange::timeline
