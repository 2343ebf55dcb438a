#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/json.h"
#include "document/kept_keys.h"
#include "document/project.h"

namespace document {

// A named list of media item ids, in the user's order.
struct Bin {
    uint64_t id = 0;
    std::string name;
    std::vector<uint64_t> media;
    bool operator==(const Bin&) const = default;
};

// The open project. A document value is a tree of shared records: an edit copies only what lies on
// its path, so older values stay valid as undo snapshots.
struct Document {
    Project timeline;
    // The sequence in view; after a successful read it names a sequence of the project.
    uint64_t active = 0;
    std::vector<Bin> bins;
    // Top-level keys of document.json other than the three above, kept in their order.
    KeptKeys extra;
    bool operator==(const Document&) const = default;
};

}  // namespace document
