#pragma once

#include <cstdint>

#include "json/json.h"
#include "document/kept_keys.h"
#include "document/media_item.h"
#include "document/sequence.h"
#include "document/shared.h"

namespace document {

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

}  // namespace document
