#pragma once

#include <cstddef>
#include <optional>

#include "document/sequence.h"
#include "document/shared.h"
#include "document/track.h"

namespace document {

// The edit points of a track or a sequence: clip by clip in list order, each clip's start and
// then its end; a sequence chains its video tracks, then its audio tracks. Nothing is sorted or
// merged, so touching clips give the same time twice. Holds the lists it walks.
class EditPoints {
  public:
    explicit EditPoints(const Track& track);
    explicit EditPoints(const Sequence& sequence);

    // The next point, or none at the end.
    std::optional<time::Rational> next();

  private:
    std::vector<SharedList<Clip>> lists_;
    size_t list_ = 0;
    size_t clip_ = 0;
    bool at_end_of_clip_ = false;
};

}  // namespace document
