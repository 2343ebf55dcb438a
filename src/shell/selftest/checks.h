#pragma once

#include "shell/selftest/operations.h"
#include "shell/selftest/runner.h"

#include <memory>

#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/media/cache/media_cache.h"

namespace shell::selftest {

// A failure carrying the refusal's display text in the current language.
std::unexpected<std::string> refused(tavel_app::editor::commands::EditError e);

// The first clip of the fixture's track in the active sequence; `missing` names it when the track
// has none.
std::expected<const document::Clip*, std::string> first_clip_on(const document::Document& document,
                                                                          std::uint64_t track_id, std::string_view missing);

// A frame cache holding the document's media locations, as the drawing and export checks use.
std::shared_ptr<tavel_app::media::cache::MediaCache> check_media_cache(const document::Document& document);

CheckResult check_cut_and_ripple_delete(const CheckOperations& ops);
CheckResult check_insert_overwrite_lift_extract(const CheckOperations& ops);
CheckResult check_double_speed(const CheckOperations& ops);
CheckResult check_matte_and_dissolve(const CheckOperations& ops);
CheckResult check_blur(const CheckOperations& ops);
CheckResult check_files(const CheckOperations& ops);
CheckResult check_export(const CheckOperations& ops);

}  // namespace shell::selftest
