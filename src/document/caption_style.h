#pragma once

#include <array>

#include "document/sequence.h"

namespace document {

// How a sequence's captions look. Stored in the sequence's kept keys under "caption_style"; an
// absent entry is the default style.
struct CaptionStyle {
    // Red, green, blue, alpha, each 0..1.
    using Color = std::array<float, 4>;

    // Text size in percent of the frame height, 2..12.
    double size = 4.8;
    bool boxed = true;
    Color box_color{0.0f, 0.0f, 0.0f, 0.72f};
    Color color{1.0f, 1.0f, 1.0f, 1.0f};

    // The sequence's style, clamped; an entry that does not read gives the default. Never fails.
    static CaptionStyle from_json(const Sequence& sequence);
    // Writes the style into the sequence's kept keys; the default style removes the entry.
    void store(Sequence& sequence) const;

    bool operator==(const CaptionStyle&) const = default;
};

}  // namespace document
