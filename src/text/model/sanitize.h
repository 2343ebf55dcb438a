#pragma once

#include <optional>

#include "text/model/text_model.h"

namespace text::model {

// A paragraph ready to lay out: the caller's own when every number was already valid, else a
// corrected copy.
class SanitizedRun {
  public:
    static SanitizedRun borrowed(const TextRun& original) {
        SanitizedRun r;
        r.original_ = &original;
        return r;
    }
    static SanitizedRun owned(TextRun copy) {
        SanitizedRun r;
        r.copy_ = std::move(copy);
        return r;
    }

    const TextRun& get() const { return copy_ ? *copy_ : *original_; }
    bool copied() const { return copy_.has_value(); }

  private:
    SanitizedRun() = default;
    const TextRun* original_ = nullptr;
    std::optional<TextRun> copy_;
};

// Replaces every number that is not finite by its default and limits it to its range; copies the
// paragraph only when some value changes.
SanitizedRun sanitize_run(const TextRun& run);

}  // namespace text::model
