#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "document/project.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::timeline {

// The first record with the id, or null; the writers look up by id as the document lists them.
const document::Sequence* find_sequence(const document::SharedList<document::Sequence>& sequences, uint64_t id);
const document::MediaItem* find_media(const document::SharedList<document::MediaItem>& media, uint64_t id);

// The sequence a writer writes: Invalid "no such sequence"; when the writer counts frames, Invalid
// for a frame rate with a zero denominator, of which no frame count can be made.
std::expected<const document::Sequence*, common::media_error::MediaError> sequence_to_write(
    const document::SharedList<document::Sequence>& sequences, uint64_t id, bool counts_frames);

// The note of a writer whose format holds no captions, when the sequence has some.
void note_captions_left_out(const document::Sequence& sequence, std::vector<std::string>& notes);

}  // namespace tavel_app::interchange::timeline
