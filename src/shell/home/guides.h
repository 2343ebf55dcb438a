#pragma once

#include <cstddef>
#include <vector>

#include "shell/learn/guide.h"

namespace shell::home {

// The built-in guides in catalogue order, built anew at every call in the current language: the
// first four without a group, then "Titles and captions", "Picture and colour" and "Sound". The
// keys, keywords, sample keys, preparations and anchors are the same in every language. The steps
// describe the keys as they work in the mode the guide is read in (simple or advanced).
std::vector<learn::Guide> guide_catalogue(bool advanced = false);
inline constexpr std::size_t kGuideCount = 13;

}  // namespace shell::home
