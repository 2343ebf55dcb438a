#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include <pugixml.hpp>

#include "document/project.h"
#include "tavel_app/interchange/text/limits.h"
#include "tavel_app/interchange/timeline/timeline_format.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::fcpxml {

// The transition kind an FCPXML transition name stands for ("Cross Dissolve", "Dip to Color").
document::TransitionKind fcpxml_transition_kind(std::string_view name);

// One new sequence of the project from a parsed FCPXML document whose root is "fcpxml" and whose
// elements nest at most max_depth levels: clips, titles, transitions and markers, with sorted
// notes on what it could not carry over. Media paths relative to the file are taken from `folder`.
std::expected<timeline::TimelineImport, common::media_error::MediaError> read_fcpxml(document::Project& project,
                                                                              pugi::xml_node root,
                                                                              const text::Limits& limits,
                                                                              const std::filesystem::path& folder = {});

// The whole way from text: the size check, the XML tree, the root's name (Parse "not an FCPXML
// document") and the nesting check, then read_fcpxml.
std::expected<timeline::TimelineImport, common::media_error::MediaError> read_fcpxml_text(
    document::Project& project, std::string_view text, const text::Limits& limits,
    const std::filesystem::path& folder = {});

}  // namespace tavel_app::interchange::fcpxml
