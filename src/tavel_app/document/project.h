#pragma once

#include <cstdint>

#include "json/json.h"
#include "tavel_app/document/kept_keys.h"
#include "tavel_app/document/media_item.h"
#include "tavel_app/document/sequence.h"
#include "tavel_app/document/shared.h"

namespace tavel_app::document {

// The media items and sequences of a project, and its id counter.
struct Project {
    SharedList<MediaItem> media;
    SharedList<Sequence> sequences;
    // The largest id handed out so far: a new id is next_id + 1, which next_id then holds.
    uint64_t next_id = 0;
    // Keys of the project's JSON object that this program does not know, kept in their order.
    KeptKeys extra;
    bool operator==(const Project&) const = default;
};

}  // namespace tavel_app::document
