#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "document/document.h"
#include "document/title_spec.h"
#include "tavel_app/editor/commands/edit_error.h"

namespace tavel_app::editor::commands {

// The longest clip name a title's first line gives, in characters.
inline constexpr size_t kTitleNameChars = 60;

// The name a title text gives its clip: the text up to the first line feed (without it and without
// one carriage return right before it), cut to kTitleNameChars characters. Empty when the first
// line is.
std::string title_clip_name(std::string_view text);

// Stores the title settings, clamped, into the title clip of the active sequence: each setting
// replaces its member of the clip's settings object in place, members the settings do not know
// stay. A non-empty first line of the text becomes the clip's name. A clip whose source is not a
// title is left as it is, and that is success. 8 without an active sequence or when the clip is
// not in it, 2 when its track is locked.
std::expected<document::Document, EditError> set_title_spec(const document::Document& document,
                                                            uint64_t clip_id,
                                                            const document::TitleSpec& spec);

}  // namespace tavel_app::editor::commands
