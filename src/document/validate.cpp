#include "document/validate.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "common/utf8.h"
#include "document/project_files.h"
#include "document/text_chars.h"
#include "document/time/storable_time.h"
#include "common/media_error/media_limits.h"

namespace document {
namespace {

using common::media_error::MediaError;
using time::Rational;

constexpr size_t kMaxMediaItems = 200'000;
constexpr size_t kMaxSequences = 256;
constexpr size_t kMaxMediaNameBytes = 65'536;
constexpr uint32_t kMaxMediaSide = 16'384;
constexpr size_t kMaxTracks = 256;
constexpr uint32_t kMaxSampleRate = 768'000;
constexpr uint32_t kMaxChannels = 32;
constexpr size_t kMaxCaptions = 100'000;
constexpr size_t kMaxMarkers = 100'000;
constexpr size_t kMaxClips = 200'000;
constexpr double kMaxSpeed = 1000.0;
constexpr size_t kMaxKeyframes = 100'000;
constexpr double kMaxEaseSpeed = 10'000.0;
constexpr size_t kMaxChain = 33;

constexpr size_t kMaxBins = 500;
constexpr size_t kMaxNameChars = 1000;
constexpr size_t kMaxTranscriptWords = 200'000;
constexpr size_t kMaxEffects = 32;
constexpr size_t kMaxEffectKindBytes = 64;
constexpr size_t kMaxEffectParams = 64;
constexpr size_t kMaxEffectTextBytes = 2'097'152;
constexpr size_t kMaxTitleChars = 2000;
constexpr size_t kMaxTitleJsonBytes = 65'536;

using StepA = std::expected<void, MediaError>;
using StepB = std::expected<void, DocumentError>;

std::unexpected<MediaError> damaged(std::string text) {
    return std::unexpected(MediaError::damaged(std::move(text)));
}
std::unexpected<MediaError> limit(std::string text) {
    return std::unexpected(MediaError::limit(std::move(text)));
}

// A time whose text the document reader would refuse: the one rule both hold to.
bool too_fine(Rational t) { return !time::is_storable_time(t); }
std::unexpected<MediaError> too_fine_time() { return damaged("a time is too fine to be saved"); }

bool is_finite(const ParamValue& value) {
    switch (value.kind()) {
        case ParamValue::Kind::Number:
            return std::isfinite(std::get<double>(value.value));
        case ParamValue::Kind::Point: {
            const auto& p = std::get<ParamValue::Point>(value.value);
            return std::isfinite(p.x) && std::isfinite(p.y);
        }
        case ParamValue::Kind::Color:
            for (float c : std::get<ParamValue::Color>(value.value)) {
                if (!std::isfinite(c))
                    return false;
            }
            return true;
        case ParamValue::Kind::Bool:
        case ParamValue::Kind::Text:
            return true;
    }
    return true;
}

// Every number of the value, of each keyframe's value and of each easing.
bool is_finite(const Param& param) {
    if (!is_finite(param.value))
        return false;
    for (const Keyframe& key : param.keys) {
        if (!is_finite(key.value) || !std::isfinite(key.ease_in.influence) || !std::isfinite(key.ease_in.speed) ||
            !std::isfinite(key.ease_out.influence) || !std::isfinite(key.ease_out.speed)) {
            return false;
        }
    }
    return true;
}

bool ease_in_range(const Ease& ease) {
    return ease.influence >= 0.0 && ease.influence <= 1.0 && ease.speed >= -kMaxEaseSpeed &&
           ease.speed <= kMaxEaseSpeed;
}

StepA check_param(const Param& param) {
    if (param.keys.size() > kMaxKeyframes)
        return damaged(fmt::format("{} keyframes on one setting", param.keys.size()));
    if (!is_finite(param.value))
        return damaged("a setting is not a number");
    for (const Keyframe& key : param.keys) {
        if (!is_finite(key.value))
            return damaged("a setting is not a number");
    }
    for (size_t i = 1; i < param.keys.size(); ++i) {
        if (!(param.keys[i - 1].time < param.keys[i].time))
            return damaged("keyframes are not in time order");
    }
    for (const Keyframe& key : param.keys) {
        if (too_fine(key.time))
            return too_fine_time();
    }
    for (const Keyframe& key : param.keys) {
        if (!ease_in_range(key.ease_in) || !ease_in_range(key.ease_out)) {
            return damaged("a keyframe's easing is out of range");
        }
    }
    return {};
}

using MediaIds = std::unordered_set<uint64_t>;

// What a changed clip holds in common with a record of the checked document, which passed every
// rule: settings records shared with it (the record itself is new when the clip only moved), an
// equal name and an equal source need no second look. The rules passed over read nothing outside
// the clip but the media and sequence ids, which the change check only meets unchanged.
struct Settled {
    bool transform = false;
    bool audio = false;
    bool effects = false;
    bool name = false;
    bool source = false;

    static Settled with(const Clip& c, const Clip* origin) {
        if (origin == nullptr)
            return {};
        return {c.transform.shares_with(origin->transform), c.audio.shares_with(origin->audio),
                c.effects.shares_with(origin->effects), c.name == origin->name, c.source == origin->source};
    }
};

// A clip that is its origin moved along the track: every other field is the origin's own, which
// passed every rule there, and only its place among its neighbours is left to check.
bool only_moved(const Clip& c, const Clip& origin, const Settled& settled) {
    const auto same = [](Rational a, Rational b) {
        return a.numerator == b.numerator && a.denominator == b.denominator;
    };
    return settled.transform && settled.audio && settled.effects && settled.name && settled.source &&
           same(c.duration, origin.duration) && same(c.source_in, origin.source_in) && c.speed == origin.speed &&
           c.conform == origin.conform && c.enabled == origin.enabled && c.link == origin.link &&
           c.blend == origin.blend && c.time_remap == origin.time_remap &&
           c.extra.identity() == origin.extra.identity();
}

const std::vector<Shared<Effect>> kNoEffects;

// The keyframed settings of the transform and the sound still to be checked; none for settled ones.
std::array<const Param*, 7> settings(const Clip& c, const Settled& settled) {
    const Transform& t = *c.transform;
    const ClipAudio& a = *c.audio;
    if (settled.transform)
        return {nullptr, nullptr, nullptr, nullptr, nullptr, settled.audio ? nullptr : &a.volume_db,
                settled.audio ? nullptr : &a.pan};
    return {&t.position, &t.scale, &t.rotation, &t.anchor, &t.opacity, settled.audio ? nullptr : &a.volume_db,
            settled.audio ? nullptr : &a.pan};
}

MediaIds media_id_set(const Project& project) {
    MediaIds ids;
    ids.reserve(project.media->size());
    for (const Shared<MediaItem>& item : *project.media)
        ids.insert(item->id);
    return ids;
}

// The clips of a track of the checked document, met in start order: a clip of the edited track
// that is the very record found there passed every rule but its place among its neighbours.
// Tracks out of order only make it miss, and a missed clip is checked in full.
struct KnownClips {
    const std::vector<Shared<Clip>>* list = nullptr;
    size_t next = 0;

    bool contains(const Shared<Clip>& c) { return place(c).has_value(); }

    // The clip's position in the checked track, or none.
    std::optional<size_t> place(const Shared<Clip>& c) {
        if (list == nullptr)
            return std::nullopt;
        // Most clips of an edited track are the very records of the checked one, in their order.
        if (next < list->size() && (*list)[next].shares_with(c))
            return next++;
        while (next < list->size() && (*list)[next]->start < c->start)
            ++next;
        if (next < list->size() && (*list)[next].shares_with(c))
            return next++;
        return std::nullopt;
    }
};

struct StepAWalk {
    const MediaIds* media_ids;
    const SequenceById& sequences;
    size_t clip_total = 0;
    // Set when a checked clip uses a sequence: only then can the nesting have changed.
    bool uses_sequence = false;
    // Built on the first clip that needs it when the walk starts without.
    std::optional<MediaIds> own_media_ids;
    const Project* project = nullptr;

    const MediaIds& lazy_media_ids() {
        if (!own_media_ids)
            own_media_ids = media_id_set(*project);
        return *own_media_ids;
    }

    // `before` is the clip before on the track, none for the first. A clip `known` to have passed
    // in the checked document is only checked against its new neighbour; settings it shares with
    // `settled` passed there too.
    StepA clip(const Clip& c, const Clip* before, bool known = false, const Settled& settled = {}) {
        if (!known && (!(c.duration > Rational{}) || c.source_in.is_negative())) {
            return damaged(fmt::format("clip {} has no length", c.id));
        }
        if (before != nullptr &&
            Rational::less_than_sum(c.start, before->start, before->duration)) {
            return damaged(fmt::format("clip {} overlaps the clip before it", c.id));
        }
        // A clip moved along its track counts as known, but its new start is its own.
        if (too_fine(c.start))
            return damaged(fmt::format("clip {} has a time too fine to be saved", c.id));
        if (known)
            return {};
        if (too_fine(c.duration) || too_fine(c.source_in) ||
            (!settled.audio && (too_fine(c.audio->fade_in) || too_fine(c.audio->fade_out)))) {
            return damaged(fmt::format("clip {} has a time too fine to be saved", c.id));
        }
        const double ratio = c.speed.ratio;
        if (!(ratio > 0.0 && std::isfinite(ratio) && ratio <= kMaxSpeed)) {
            return damaged(fmt::format("clip {} has an impossible speed", c.id));
        }
        if (const auto* m = c.source.as_media(); m != nullptr && !settled.source) {
            if (media_ids == nullptr)
                media_ids = &lazy_media_ids();
            if (!media_ids->contains(m->media))
                return damaged(fmt::format("clip {} uses media that is not in the project", c.id));
        }
        if (const auto* s = c.source.as_sequence()) {
            if (!settled.source && !sequences.contains(s->sequence))
                return damaged(fmt::format("clip {} uses a sequence that is not in the project", c.id));
            uses_sequence = true;
        }
        if (!settled.transform) {
            for (double v : c.transform->crop) {
                if (!std::isfinite(v))
                    return damaged("a crop is not a number");
            }
        }
        // A colour channel read beyond the 32-bit range is infinite, and the writer refuses it.
        if (const auto* color = c.source.as_color()) {
            for (float v : color->color) {
                if (!std::isfinite(v))
                    return damaged(fmt::format("clip {} has a colour that is not a number", c.id));
            }
        }
        for (const Param* p : settings(c, settled)) {
            if (p != nullptr) {
                if (auto ok = check_param(*p); !ok)
                    return ok;
            }
        }
        for (const Shared<Effect>& effect : settled.effects ? kNoEffects : *c.effects) {
            for (const auto& [name, p] : effect->params) {
                if (auto ok = check_param(p); !ok)
                    return ok;
            }
        }
        if (c.time_remap) {
            if (auto ok = check_param(*c.time_remap); !ok)
                return ok;
        }
        return {};
    }

    // The rules of the sequence record itself, without its tracks; lists shared with `checked`
    // passed them there.
    StepA sequence_own(const Sequence& s, const Sequence* checked = nullptr) {
        if (s.video_tracks->size() + s.audio_tracks->size() > kMaxTracks)
            return limit("too many tracks");
        static const common::media_error::MediaLimits kLimits{};
        if (auto ok = kLimits.check_frame_size(s.video.width, s.video.height); !ok)
            return ok;
        // A zero part would divide by zero wherever the picture is drawn.
        if (s.video.pixel_aspect.numerator == 0 || s.video.pixel_aspect.denominator == 0) {
            return damaged("the sequence pixel aspect is impossible");
        }
        if (s.audio.sample_rate < 1 || s.audio.sample_rate > kMaxSampleRate || s.audio.channels < 1 ||
            s.audio.channels > kMaxChannels) {
            return damaged("the sequence audio format is impossible");
        }
        if (s.captions->size() > kMaxCaptions || s.markers->size() > kMaxMarkers) {
            return limit("too many captions or markers");
        }
        if (s.in_out && (too_fine(s.in_out->start) || too_fine(s.in_out->duration)))
            return too_fine_time();
        if (checked == nullptr || !s.markers.shares_with(checked->markers)) {
            for (const Shared<Marker>& m : *s.markers) {
                if (too_fine(m->time) || too_fine(m->duration))
                    return too_fine_time();
            }
        }
        if (checked == nullptr || !s.captions.shares_with(checked->captions)) {
            for (const Shared<Caption>& c : *s.captions) {
                if (too_fine(c->start) || too_fine(c->end))
                    return too_fine_time();
            }
        }
        return {};
    }
};

SequenceById sequence_ids(const Project& project) {
    SequenceById by_id;
    by_id.reserve(project.sequences->size());
    for (const Shared<Sequence>& s : *project.sequences)
        by_id.try_emplace(s->id, &*s);
    return by_id;
}

std::unexpected<DocumentError> refuse(DocumentError::Kind kind, std::string message) {
    return std::unexpected(DocumentError{kind, std::move(message)});
}

// The byte length of the compact JSON text of an object, written member by member (no copy of
// the object into a value).
size_t compact_json_bytes(const json::Object& object) {
    std::string text;
    json::Writer writer(text);
    writer.begin_object();
    for (const auto& member : object) {
        writer.key(member.key);
        writer.value(member.value);
    }
    writer.end_object();
    return text.size();
}

size_t text_bytes(const ParamValue& value) {
    const std::string* text = std::get_if<std::string>(&value.value);
    return text == nullptr ? 0 : text->size();
}

StepB check_clip_b(const Clip& c, const Settled& settled) {
    using K = DocumentError::Kind;
    if (c.effects->size() > kMaxEffects)
        return refuse(K::Limit, "too many effects on a clip");
    if (!settled.name && count_chars(c.name) > kMaxNameChars)
        return refuse(K::Limit, "a clip name is too long");
    for (const Shared<Effect>& effect : settled.effects ? kNoEffects : *c.effects) {
        if (effect->kind.size() > kMaxEffectKindBytes || effect->params.size() > kMaxEffectParams) {
            return refuse(K::Limit, "an effect has too many settings");
        }
        for (const auto& [name, p] : effect->params) {
            size_t bytes = text_bytes(p.value);
            for (const Keyframe& key : p.keys)
                bytes += text_bytes(key.value);
            if (bytes > kMaxEffectTextBytes)
                return refuse(K::Limit, "an effect setting is too long");
        }
    }
    if (const auto* title = settled.source ? nullptr : c.source.as_title()) {
        if (const json::Value* text = title->fields.find("text")) {
            if (auto s = text->if_string(); s && count_chars(*s) > kMaxTitleChars) {
                return refuse(K::Limit, "a title is too long");
            }
        }
        if (compact_json_bytes(title->fields) > kMaxTitleJsonBytes)
            return refuse(K::Limit, "a title has too many settings");
    }
    return {};
}

// The rules of the document itself, outside its sequences' records.
StepB step_b_top(const Document& document) {
    using K = DocumentError::Kind;
    const auto& sequences = *document.timeline.sequences;
    if (sequences.empty())
        return refuse(K::Damaged, "no sequence");
    bool active_found = false;
    for (const Shared<Sequence>& s : sequences)
        active_found = active_found || s->id == document.active;
    if (!active_found)
        return refuse(K::Damaged, "the sequence in view is missing");
    if (document.bins.size() > kMaxBins)
        return refuse(K::Limit, "too many bins");
    for (const Bin& bin : document.bins) {
        if (count_chars(bin.name) > kMaxNameChars)
            return refuse(K::Limit, "a bin name is too long");
    }
    return {};
}

// The sequence record's own rules; captions shared with `checked` passed them there.
StepB step_b_sequence(const Sequence& s, const Sequence* checked) {
    using K = DocumentError::Kind;
    if (count_chars(s.name) > kMaxNameChars)
        return refuse(K::Limit, "a sequence name is too long");
    if (const json::Value* transcript = s.extra.find("transcript")) {
        if (const json::Value* words = transcript->find("words")) {
            if (const json::Array* list = words->if_array(); list && list->size() > kMaxTranscriptWords) {
                return refuse(K::Limit, "the transcript is too long");
            }
        }
    }
    if (checked != nullptr && s.captions.shares_with(checked->captions))
        return {};
    for (const Shared<Caption>& caption : *s.captions) {
        if (caption->end < caption->start)
            return refuse(K::Damaged, "a caption ends before it starts");
    }
    return {};
}

// Texts and kept values the writer would refuse, so that no edit and no opened file can leave a
// project that cannot be saved. Kept objects shared with earlier documents were checked there.
struct TextWalk {
    std::unexpected<DocumentError> not_text() const {
        return refuse(DocumentError::Kind::Damaged, "a text is not valid UTF-8");
    }

    StepB kept(const KeptKeys& keys) const {
        if (keys.known_writable())
            return {};
        if (auto ok = object(keys.get()); !ok)
            return ok;
        keys.mark_writable();
        return {};
    }

    StepB object(const json::Object& o) const {
        auto ok = check_writable_json(o);
        if (ok)
            return {};
        const auto* d = std::get_if<OpenError::Damaged>(&ok.error().value);
        return refuse(DocumentError::Kind::Damaged, d != nullptr ? d->text : to_string(ok.error()));
    }

    StepB texts(std::initializer_list<std::string_view> texts) const {
        for (std::string_view t : texts) {
            if (!common::is_valid_utf8(t))
                return not_text();
        }
        return {};
    }

    StepB param(const Param& p) const {
        const std::string* text = std::get_if<std::string>(&p.value.value);
        if (text != nullptr && !common::is_valid_utf8(*text))
            return not_text();
        for (const Keyframe& key : p.keys) {
            text = std::get_if<std::string>(&key.value.value);
            if (text != nullptr && !common::is_valid_utf8(*text))
                return not_text();
        }
        return {};
    }

    StepB params(const ParamMap& params) const {
        for (const auto& [name, p] : params) {
            if (!common::is_valid_utf8(name))
                return not_text();
            if (auto ok = param(p); !ok)
                return ok;
        }
        return {};
    }

    StepB clip(const Clip& c, const Settled& settled) const {
        if (!settled.name) {
            if (auto ok = texts({c.name}); !ok)
                return ok;
        }
        for (const Param* p : settings(c, settled)) {
            if (p != nullptr) {
                if (auto ok = param(*p); !ok)
                    return ok;
            }
        }
        if (c.time_remap) {
            if (auto ok = param(*c.time_remap); !ok)
                return ok;
        }
        for (const Shared<Effect>& effect : settled.effects ? kNoEffects : *c.effects) {
            if (auto ok = texts({effect->kind}); !ok)
                return ok;
            if (auto ok = params(effect->params); !ok)
                return ok;
        }
        if (const auto* title = settled.source ? nullptr : c.source.as_title()) {
            if (auto ok = object(title->fields); !ok)
                return ok;
        }
        return kept(c.extra);
    }

    // The sequence's texts outside its tracks; lists shared with `checked` passed there.
    StepB sequence_own(const Sequence& s, const Sequence* checked) const {
        if (auto ok = texts({s.name}); !ok)
            return ok;
        if (checked == nullptr || !s.markers.shares_with(checked->markers)) {
            for (const Shared<Marker>& m : *s.markers) {
                if (auto ok = texts({m->name, m->note, m->color.value_or(std::string())}); !ok)
                    return ok;
            }
        }
        if (checked == nullptr || !s.captions.shares_with(checked->captions)) {
            for (const Shared<Caption>& c : *s.captions) {
                if (auto ok = texts({c->text, c->speaker.value_or(std::string())}); !ok)
                    return ok;
            }
        }
        return {};
    }

    StepB media(const MediaItem& item) const {
        const bool paths_are_text = common::is_valid_utf8(item.path.native()) &&
                                    (!item.relative || common::is_valid_utf8(item.relative->native())) &&
                                    (!item.proxy || common::is_valid_utf8(item.proxy->native()));
        if (!paths_are_text) {
            return refuse(DocumentError::Kind::Damaged,
                          fmt::format("the path of media {} is not valid UTF-8", item.id));
        }
        if (auto ok = texts({item.name}); !ok)
            return ok;
        return kept(item.extra);
    }
};

StepB step_c_top(const Document& document) {
    const TextWalk walk;
    for (const Bin& bin : document.bins) {
        if (auto ok = walk.texts({bin.name}); !ok)
            return ok;
    }
    if (auto ok = walk.kept(document.timeline.extra); !ok)
        return ok;
    return walk.kept(document.extra);
}

struct Nesting {
    const SequenceById& by_id;
    std::vector<uint64_t> path;
    std::unordered_map<uint64_t, size_t> heights;

    std::expected<size_t, MediaError> nested_height(const Sequence& sequence) {
        path.push_back(sequence.id);
        size_t height = 1;
        for (const SharedList<Track>* list : {&sequence.video_tracks, &sequence.audio_tracks}) {
            for (const Shared<Track>& t : **list) {
                for (const Shared<Clip>& c : *t->clips) {
                    const auto* source = c->source.as_sequence();
                    if (source == nullptr)
                        continue;
                    const uint64_t used = source->sequence;
                    size_t m = 0;
                    if (auto known = heights.find(used); known != heights.end()) {
                        m = known->second;
                        if (m + path.size() > kMaxChain)
                            return limit("sequences are nested too deeply");
                    } else if (std::find(path.begin(), path.end(), used) != path.end()) {
                        return damaged("a sequence contains itself");
                    } else if (path.size() > kMaxChain - 1) {
                        return limit("sequences are nested too deeply");
                    } else {
                        auto target = by_id.find(used);
                        // Every used sequence exists once the references have been checked.
                        if (target == by_id.end())
                            continue;
                        auto h = nested_height(*target->second);
                        if (!h)
                            return h;
                        m = *h;
                        heights[used] = m;
                    }
                    height = std::max(height, m + 1);
                }
            }
        }
        path.pop_back();
        return height;
    }
};

}  // namespace

std::expected<void, MediaError> check_sequence_nesting(const SharedList<Sequence>& sequences,
                                                       const SequenceById& by_id) {
    Nesting nesting{by_id, {}, {}};
    for (const Shared<Sequence>& s : *sequences) {
        if (auto known = nesting.heights.find(s->id); known != nesting.heights.end()) {
            auto first = by_id.find(s->id);
            if (first != by_id.end() && first->second == &*s)
                continue;
        }
        nesting.path.clear();
        if (auto h = nesting.nested_height(*s); !h)
            return std::unexpected(std::move(h.error()));
    }
    return {};
}

namespace {

std::unexpected<DocumentError> as_document_error(const MediaError& e) {
    if (e.kind() == MediaError::Kind::Limit)
        return std::unexpected(DocumentError::limit(e.text()));
    return std::unexpected(DocumentError::damaged(common::media_error::to_string(e)));
}

bool same_sequence_ids(const Project& a, const Project& b) {
    return std::ranges::equal(*a.sequences, *b.sequences,
                              [](const Shared<Sequence>& x, const Shared<Sequence>& y) { return x->id == y->id; });
}

// The tracks of a sequence of the checked document by id, so that an edited track meets the track
// it was edited from.
class CheckedTracks {
  public:
    explicit CheckedTracks(const Sequence& sequence) {
        for (const SharedList<Track>* list : {&sequence.video_tracks, &sequence.audio_tracks}) {
            for (const Shared<Track>& t : **list)
                by_id_.try_emplace(t->id, &t);
        }
    }
    // Null for a track that is the very record checked; otherwise the track it came from, if any.
    // `same` tells the two apart from a new track.
    const Track* origin(const Shared<Track>& t, bool& same) const {
        auto found = by_id_.find(t->id);
        same = found != by_id_.end() && found->second->shares_with(t);
        return found == by_id_.end() ? nullptr : &found->second->get();
    }

  private:
    std::unordered_map<uint64_t, const Shared<Track>*> by_id_;
};

// Calls `each(track, origin)` for every track of `s` that is not a record of `checked`.
template <class Each>
std::invoke_result_t<Each, const Track&, const Track*> for_changed_tracks(const Sequence& s, const CheckedTracks& checked,
                                                                        Each&& each) {
    for (const SharedList<Track>* list : {&s.video_tracks, &s.audio_tracks}) {
        for (const Shared<Track>& t : **list) {
            bool same = false;
            const Track* origin = checked.origin(t, same);
            if (same)
                continue;
            if (auto ok = each(*t, origin); !ok)
                return ok;
        }
    }
    return {};
}

void read_ahead(const Clip& clip) {
    const char* bytes = reinterpret_cast<const char*>(&clip);
    for (size_t offset = 0; offset < sizeof(Clip); offset += 64)
        __builtin_prefetch(bytes + offset);
}

// The three sets of rules in one walk, so that each new clip is read once while it is in the
// cache rather than once a set. The first set answers before the other two, and each of those
// keeps its first refusal in its own order: the answer is the one the sets give one after another.
struct RuleWalk {
    StepAWalk a;
    // The first refusal of the document's own rules, then of its texts.
    StepB b;
    StepB c;
    TextWalk texts;

    template <class Check>
    static void first(StepB& found, Check&& check) {
        if (found)
            found = check();
    }

    // The record of the checked track a changed clip at position i was made from: edits keep the
    // clips' order, so it lies at or beside the position `moved` away, where the last one was.
    static const Clip* origin(const std::vector<Shared<Clip>>& old, size_t i, uint64_t id, std::ptrdiff_t& moved) {
        for (std::ptrdiff_t step : {0, 1, -1}) {
            const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + moved + step;
            if (j >= 0 && j < static_cast<std::ptrdiff_t>(old.size()) && old[static_cast<size_t>(j)]->id == id) {
                moved += step;
                return &*old[static_cast<size_t>(j)];
            }
        }
        return nullptr;
    }

    // The record at position j of the checked track when it is another record of the clip's id.
    static const Clip* copy_in_place(const std::vector<Shared<Clip>>& old, const Shared<Clip>& clip,
                                     std::ptrdiff_t j) {
        if (j < 0 || j >= static_cast<std::ptrdiff_t>(old.size()))
            return nullptr;
        const Shared<Clip>& there = old[static_cast<size_t>(j)];
        return !there.shares_with(clip) && there->id == clip->id ? &*there : nullptr;
    }

    // `checked` is the track of the checked document this one was edited from, if any.
    StepA track(const Track& t, const Track* checked) {
        if (!std::isfinite(t.volume_db) || !std::isfinite(t.pan))
            return damaged("a track level is not a number");
        first(c, [&] { return texts.texts({t.name}); });
        KnownClips known{checked != nullptr ? &checked->clips.get() : nullptr};
        const Clip* before = nullptr;
        std::optional<size_t> before_place;
        const std::vector<Shared<Clip>>& clips = *t.clips;
        // An edit touches a few clips of a track; the runs before and after them are the checked
        // track's own records in their own order, which passed every rule together. Only the clips
        // between, and the one on each side that meets them, are walked.
        size_t from = 0, to = clips.size();
        const MovedRun::Run* run = nullptr;
        // How far the checked track's positions lie from this one's where the walk is.
        std::ptrdiff_t moved = 0;
        if (checked != nullptr) {
            const std::vector<Shared<Clip>>& old = *checked->clips;
            const size_t most = std::min(clips.size(), old.size());
            size_t head = 0;
            while (head < most && clips[head].shares_with(old[head]))
                ++head;
            size_t tail = 0;
            while (tail < most - head && clips[clips.size() - 1 - tail].shares_with(old[old.size() - 1 - tail]))
                ++tail;
            from = head > 0 ? head - 1 : 0;
            to = tail > 0 ? clips.size() - tail + 1 : clips.size();
            // A run the edit moved along the track ends the list: the clips before it are walked,
            // and of the run only its first clip, beside its new neighbour.
            run = t.moved_run.matching(t.clips, checked->clips);
            if (run != nullptr && (run->records.empty() || head > clips.size() - run->records.size()))
                run = nullptr;
            if (run != nullptr)
                to = clips.size() - run->records.size();
            known.next = from;
            if (from < to && head > 0) {
                // The first clip walked is the last of the run before: known, at its own place.
                before = &*clips[from];
                before_place = known.place(clips[from]);
                ++from;
            }
        }
        for (size_t i = from; i < to; ++i) {
            const Shared<Clip>& shared = clips[i];
            // The walk waits on memory more than it computes: the clip after next is read ahead.
            if (i + 2 < to)
                read_ahead(*clips[i + 2]);
            // A clip a ripple moved is a new record of the same id where the walk expects its
            // origin: it is compared with that one at once, and never looked for as a known record.
            const Clip* from_clip = checked != nullptr ? copy_in_place(*checked->clips, shared, i + moved) : nullptr;
            if (from_clip != nullptr)
                known.next = std::max(known.next, static_cast<size_t>(static_cast<std::ptrdiff_t>(i) + moved) + 1);
            const std::optional<size_t> place = from_clip != nullptr ? std::nullopt : known.place(shared);
            // Two known clips that were neighbours already passed the overlap rule together.
            const bool known_pair = place && before_place && *before_place + 1 == *place;
            Settled settled;
            bool shifted = false;
            if (place) {
                moved = static_cast<std::ptrdiff_t>(*place) - static_cast<std::ptrdiff_t>(i);
            } else if (checked != nullptr) {
                if (from_clip == nullptr)
                    from_clip = origin(*checked->clips, i, shared->id, moved);
                settled = Settled::with(*shared, from_clip);
                shifted = from_clip != nullptr && only_moved(*shared, *from_clip, settled);
            }
            if (auto ok = a.clip(*shared, known_pair ? nullptr : before, place || shifted, settled); !ok)
                return ok;
            if (shifted && shared->source.as_sequence() != nullptr)
                a.uses_sequence = true;
            if (!place && !shifted) {
                first(b, [&] { return check_clip_b(*shared, settled); });
                first(c, [&] { return texts.clip(*shared, settled); });
            }
            before = &*shared;
            before_place = place;
        }
        if (run != nullptr) {
            // Its other clips keep the gaps and the order they had there, where they passed.
            if (auto ok = a.clip(*clips[to], before, true); !ok)
                return ok;
            if (run->uses_sequence)
                a.uses_sequence = true;
        }
        if (checked == nullptr || !t.transitions.shares_with(checked->transitions)) {
            for (const Shared<Transition>& transition : *t.transitions) {
                if (transition->duration.is_negative())
                    return damaged("a transition has a negative length");
                if (too_fine(transition->at) || too_fine(transition->duration))
                    return too_fine_time();
                // Only what the writer refuses: a transition's keys are not held to the clip rules.
                for (const auto& [name, p] : transition->params) {
                    if (!is_finite(p))
                        return damaged("a setting is not a number");
                    for (const Keyframe& key : p.keys) {
                        if (too_fine(key.time))
                            return too_fine_time();
                    }
                }
            }
            first(c, [&]() -> StepB {
                for (const Shared<Transition>& transition : *t.transitions) {
                    if (auto ok = texts.texts({transition->kind.other_name}); !ok)
                        return ok;
                    if (auto ok = texts.params(transition->params); !ok)
                        return ok;
                }
                return {};
            });
        }
        first(c, [&] { return texts.kept(t.extra); });
        return {};
    }

    StepA document(const Document& document, const SequenceById& by_id) {
        const Project& project = document.timeline;
        for (const Shared<MediaItem>& item : *project.media) {
            if (item->name.size() > kMaxMediaNameBytes)
                return limit("a media name is too long");
            if (item->width > kMaxMediaSide || item->height > kMaxMediaSide || item->duration.is_negative() ||
                too_fine(item->duration)) {
                return damaged(fmt::format("media {} has impossible properties", item->id));
            }
            first(c, [&] { return texts.media(*item); });
        }
        std::unordered_set<uint64_t> seen;
        seen.reserve(project.sequences->size());
        for (const Shared<Sequence>& shared : *project.sequences) {
            const Sequence& s = *shared;
            if (auto ok = a.sequence_own(s); !ok)
                return ok;
            first(b, [&]() -> StepB {
                if (!seen.insert(s.id).second)
                    return refuse(DocumentError::Kind::Damaged, "two sequences share an id");
                return step_b_sequence(s, nullptr);
            });
            first(c, [&] { return texts.sequence_own(s, nullptr); });
            for (const SharedList<Track>* list : {&s.video_tracks, &s.audio_tracks}) {
                for (const Shared<Track>& t : **list) {
                    a.clip_total += t->clips->size();
                    if (a.clip_total > kMaxClips)
                        return limit("too many clips");
                    if (auto ok = track(*t, nullptr); !ok)
                        return ok;
                }
            }
            first(c, [&] { return texts.kept(s.extra); });
        }
        // Every clip was checked: without a sequence clip there is no nesting to follow.
        if (!a.uses_sequence)
            return {};
        return check_sequence_nesting(project.sequences, by_id);
    }

    // The answer once the first set has passed.
    StepB later(const Document& document) const {
        if (!b)
            return b;
        if (!c)
            return c;
        return step_c_top(document);
    }
};

}  // namespace

std::expected<void, DocumentError> validate_document(const Document& document) {
    const Project& project = document.timeline;
    if (project.media->size() > kMaxMediaItems || project.sequences->size() > kMaxSequences) {
        return as_document_error(MediaError::limit("too many media items or sequences"));
    }
    const MediaIds media_ids = media_id_set(project);
    const SequenceById by_id = sequence_ids(project);
    RuleWalk walk{StepAWalk{&media_ids, by_id, 0, false, std::nullopt, &project}, step_b_top(document), {}, {}};
    if (auto a = walk.document(document, by_id); !a)
        return as_document_error(a.error());
    return walk.later(document);
}

std::expected<void, DocumentError> validate_document_change(const Document& edited, const Document& checked) {
    const Project& project = edited.timeline;
    const Project& before = checked.timeline;
    // Every clip refers to media and sequences by id: when either set may have changed, nothing
    // checked before can be relied on.
    if (!project.media.shares_with(before.media) || !same_sequence_ids(project, before))
        return validate_document(edited);

    const auto& sequences = *project.sequences;
    const auto& checked_sequences = *before.sequences;
    std::vector<std::optional<CheckedTracks>> origins(sequences.size());
    for (size_t i = 0; i < sequences.size(); ++i) {
        if (!sequences[i].shares_with(checked_sequences[i]))
            origins[i].emplace(*checked_sequences[i]);
    }

    const SequenceById by_id = sequence_ids(project);
    size_t clips = 0;
    for (const Shared<Sequence>& s : sequences) {
        for (const SharedList<Track>* list : {&s->video_tracks, &s->audio_tracks}) {
            for (const Shared<Track>& t : **list)
                clips += t->clips->size();
        }
    }
    if (clips > kMaxClips)
        return as_document_error(MediaError::limit("too many clips"));
    RuleWalk walk{StepAWalk{nullptr, by_id, 0, false, std::nullopt, &project}, step_b_top(edited), {}, {}};
    for (size_t i = 0; i < sequences.size(); ++i) {
        if (!origins[i])
            continue;
        const Sequence& s = *sequences[i];
        if (auto ok = walk.a.sequence_own(s, &*checked_sequences[i]); !ok)
            return as_document_error(ok.error());
        RuleWalk::first(walk.b, [&] { return step_b_sequence(s, &*checked_sequences[i]); });
        RuleWalk::first(walk.c, [&] { return walk.texts.sequence_own(s, &*checked_sequences[i]); });
        auto ok = for_changed_tracks(s, *origins[i], [&](const Track& t, const Track* origin) { return walk.track(t, origin); });
        if (!ok)
            return as_document_error(ok.error());
        RuleWalk::first(walk.c, [&] { return walk.texts.kept(s.extra); });
    }
    if (walk.a.uses_sequence) {
        if (auto ok = check_sequence_nesting(project.sequences, by_id); !ok)
            return as_document_error(ok.error());
    }
    return walk.later(edited);
}

}  // namespace document
