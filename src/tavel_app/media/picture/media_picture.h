#pragma once

#include "raster-core/convert/content_hash.h"

namespace tavel_app::media::picture {

// The media layer's answer to a picture request: shared linear-light, premultiplied pixels with
// four channels, and their content id. Copies share the pixels.
using MediaPicture = raster_core::convert::HashedFrame;

}  // namespace tavel_app::media::picture
