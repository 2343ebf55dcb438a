#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "document/audio_effect.h"
#include "document/json_read.h"
#include "document/kept_keys.h"

namespace document {

// The key of a track's kept JSON members that holds its audio effect rack, a JSON array.
inline constexpr std::string_view kAudioEffectsKey = "effects";

// {"effect": name, then every setting in its fixed order}. A number is the 64-bit float equal to
// the 32-bit setting (0.7 is 0.699999988079071), null when it is not finite. Never fails.
json::Value write_audio_effect_json(const AudioEffect& effect);

// An effect from its object form ({"effect": "gain", "db": -6}, members in any order, unknown
// members ignored) or its array form (["gain", -6], settings in their fixed order). A missing
// setting takes its default, and so does a number setting that is not finite: null, which is how
// a non-finite number is written, or a number beyond the 32-bit range. Values are taken as read;
// no range is checked. Any other wrong kind, type or length is refused.
ReadResult<AudioEffect> read_audio_effect_json(json::Value&& value);

// The whole rack of a track's kept members, in array order; no "effects" is the empty rack. A
// value that is not an array, or any element that does not read, fails: the rack is not known.
ReadResult<std::vector<AudioEffect>> read_audio_effect_rack(const json::Object& track_extra);

// Reads the rack, lets `edit` change it and writes it back, every effect through
// write_audio_effect_json, as the one array under "effects"; an emptied rack removes the key. A
// rack that does not read whole fails and is left exactly as it was, since writing back only the
// effects that read would delete the others. The track's other kept keys keep their order.
ReadResult<void> edit_audio_effect_rack(KeptKeys& track_extra,
                                        const std::function<void(std::vector<AudioEffect>&)>& edit);

}  // namespace document
