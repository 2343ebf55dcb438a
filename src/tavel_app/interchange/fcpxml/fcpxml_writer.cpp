/*
 * Turns one sequence of a document into FCPXML text, along with notes on what the format could not
 * hold. The media its clips use become assets and shared formats first; then the first video track
 * is laid out as a storyline of clips and gaps. Clips of the other tracks, markers and captions
 * are rendered next and stored on the storyline item that lies under their start, in that item's
 * own time. Only then are the items written in order, with transitions between them. The layout
 * must settle which clips turn into gaps before any local time is computed, since both steps read
 * that flag.
 */
#include "tavel_app/interchange/fcpxml/fcpxml_writer.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "common/truncate.h"
#include "document/time/storable_time.h"
#include "tavel_app/interchange/timeline/lookup.h"

#include "tavel_app/interchange/timeline/number_text.h"
#include "tavel_app/interchange/timeline/xml_text.h"

namespace tavel_app::interchange::fcpxml {
namespace {

using document::ClipSource;
using document::MediaItem;
using document::MediaKind;
using document::Sequence;
using document::Track;
using document::TransitionKind;
using timeline::escape_xml_text;
using timeline::plain_decimal;

// Ends inside the open resources element, so formats and assets can be appended straight after it;
// write_fcpxml closes that element itself.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.10\">\n  <resources>\n";
// Closes what write_fcpxml opens after the resources, from the spine outwards. A new wrapping
// element there needs its end tag here.
constexpr std::string_view kTail =
    "          </spine>\n        </sequence>\n      </project>\n    </event>\n  </library>\n</fcpxml>\n";
// Formats are numbered from r1 and assets from r33, in one shared id space. Thirty-two formats
// fill r1 to r32; raising this limit without moving the first asset number would give two
// resources the same id.
constexpr size_t kMaxFormats = 32;

// Sums of two of the document's times (a connected clip's place in its parent's own time) may be
// finer than any reader of the format takes, ours included: such a time is written as the
// nearest one that reads back.
std::string time_text(Rational t) { return document::time::storable_time(t).to_text() + "s"; }

std::string pad(int indent) { return std::string(static_cast<size_t>(indent), ' '); }

// Attributes and children go in as they stand, so callers must have escaped the text already and
// indented the children. With no children the element closes itself.
void element(std::string& out, int indent, std::string_view name, std::string_view attributes,
             std::string_view children) {
    if (children.empty()) {
        out += fmt::format("{}<{} {}/>\n", pad(indent), name, attributes);
    } else {
        out += fmt::format("{}<{} {}>\n", pad(indent), name, attributes);
        out += children;
        out += fmt::format("{}</{}>\n", pad(indent), name);
    }
}

// Two media share a format when size and rate are equal field by field. Rates are not reduced
// first, so 30/1 and 60/2 would make two formats.
struct FormatKey {
    uint32_t width, height, numerator, denominator;
    bool operator==(const FormatKey&) const = default;
};

// Rational of a / b with b possibly 0 ("0s" then).
std::string frame_duration_text(uint32_t numerator, uint32_t denominator) {
    // A rate is numerator over denominator in frames per second, so one frame lasts the inverse:
    // 30000/1001 gives 1001/30000 of a second. The zero check keeps that inverse from having a
    // zero denominator.
    if (numerator == 0)
        return "0s";
    return time_text(Rational::make(denominator, numerator));
}

// Title settings match when they hold the same keys with equal values, in any order.
bool same_fields(const json::Object& a, const json::Object& b) {
    // Once the sizes agree, finding each key of a in b is enough as long as keys do not repeat, so
    // there is no second pass from b's side.
    if (a.size() != b.size())
        return false;
    for (const auto& member : a) {
        const json::Value* other = b.find(member.key);
        if (!other || !(*other == member.value))
            return false;
    }
    return true;
}

// Titles go through same_fields so that the order of their settings does not matter; other kinds
// use plain equality. The kind check comes first because b.as_title() is dereferenced on the
// strength of a being a title.
bool same_source(const ClipSource& a, const ClipSource& b) {
    if (a.kind() != b.kind())
        return false;
    if (a.as_title())
        return same_fields(a.as_title()->fields, b.as_title()->fields);
    return a == b;
}

// The result is not escaped, and for the code "other" it is a view into the kind itself, so it
// must be used while that transition is alive.
std::string_view transition_name(const TransitionKind& kind) {
    using C = TransitionKind::Code;
    switch (kind.code) {
        case C::cross_dissolve:
        case C::cross_fade: return "Cross Dissolve";
        case C::dip_to_black: return "Fade To Color";
        case C::dip_to_white: return "Fade To White";
        case C::wipe: return "Wipe";
        case C::slide: return "Slide";
        case C::push: return "Push";
        case C::iris: return "Circle";
        case C::zoom: return "Zoom";
        case C::other: return kind.other_name;
    }
    return {};
}

// Compares the written parts, not the value: 1/2 and 2/4 would count as different. Callers use it
// to ask for an exact match, with no tolerance for rounding.
bool same_parts(Rational a, Rational b) { return a.numerator == b.numerator && a.denominator == b.denominator; }

// Raises current to the furthest point in the media that a clip of this list reads. With a current
// value of 10, a clip starting at source time 8 and reading 5 gives 13.
Rational max_source_end(uint64_t media_id, Rational current, const document::SharedList<Clip>& clips) {
    for (const auto& clip : *clips) {
        const auto* source = clip->source.as_media();
        if (source && source->media == media_id)
            current = document::time::max_time(current, Rational::add_approx(clip->source_in, clip->source_length()));
    }
    return current;
}

}  // namespace

// Maps a sequence time to the clock inside a storyline item. For a written clip at offset 10 with
// source_in 4, time 12 becomes 6. A gap is written with its start equal to its offset, so its
// clock is the sequence's own: with tc_start 3600, time 12 becomes 3612. The written_as_gap flag
// must be final before this is called.
Rational fcpxml_local_time(Rational tc_start, const FcpxmlSpineItem& item, Rational time) {
    if (item.clip && !item.written_as_gap)
        return Rational::add_approx(item.clip->source_in, Rational::sub_approx(time, item.offset));
    return Rational::add_approx(tc_start, time);
}

// Returns attributes and children apart, so the caller can add attached elements before the
// closing tag. Nothing is returned for a source that is not media or for media without an asset.
// An empty src_enable means the clip plays both picture and sound.
std::optional<FcpxmlClipText> write_fcpxml_clip(const document::SharedList<MediaItem>& media, const FcpxmlAssets& assets,
                                                const Clip& clip, Rational offset, bool connected, int64_t lane,
                                                std::optional<std::string_view> src_enable,
                                                std::vector<std::string>& notes, int indent) {
    const auto* source = clip.source.as_media();
    if (!source) {
        notes.emplace_back("Titles, colour clips and nested sequences were written as gaps.");
        return std::nullopt;
    }
    auto asset = assets.find(source->media);
    if (asset == assets.end())
        return std::nullopt;
    std::string name = clip.name;
    // A clip without a name of its own takes the name of its media; if the media is not found
    // either, the name stays empty.
    if (name.empty()) {
        if (const MediaItem* item = timeline::find_media(media, source->media))
            name = item->name;
    }
    FcpxmlClipText text;
    text.attributes = fmt::format("ref=\"{}\"", asset->second.id);
    if (connected)
        text.attributes += fmt::format(" lane=\"{}\"", lane);
    text.attributes += fmt::format(" offset=\"{}\" name=\"{}\" start=\"{}\" duration=\"{}\"", time_text(offset),
                                   escape_xml_text(name), time_text(clip.source_in), time_text(clip.duration));
    // Asking for "video" means switching the file's sound off, which has a point only when the
    // asset has sound. "audio" is written regardless.
    if (src_enable && (asset->second.has_audio || *src_enable == "audio"))
        text.attributes += fmt::format(" srcEnable=\"{}\"", *src_enable);
    if (!clip.enabled)
        text.attributes += " enabled=\"0\"";

    // Reverse needs a map even at speed 1. With source_in 10, duration 4 and a source length of 8,
    // the points are 10 to 10 and 14 to 18; in reverse, 10 to 18 and 14 to 10. Times stay on the
    // clip's clock and only the values swap.
    const double ratio = clip.speed.ratio;
    if (!(ratio == 1.0) || clip.speed.reverse) {
        // The map runs over the clip's own time, which starts at its start attribute, to media time.
        const std::string in = time_text(clip.source_in);
        const std::string out = time_text(Rational::add_approx(clip.source_in, clip.source_length()));
        const std::string first = clip.speed.reverse ? out : in;
        const std::string second = clip.speed.reverse ? in : out;
        text.children += fmt::format("{}<timeMap>\n", pad(indent + 2));
        text.children += fmt::format("{}<timept time=\"{}\" value=\"{}\" interp=\"linear\"/>\n", pad(indent + 4), in, first);
        text.children += fmt::format("{}<timept time=\"{}\" value=\"{}\" interp=\"linear\"/>\n", pad(indent + 4),
                                     time_text(Rational::add_approx(clip.source_in, clip.duration)), second);
        text.children += fmt::format("{}</timeMap>\n", pad(indent + 2));
    }
    // Opacity is held in percent and written as a fraction, so 50 becomes 0.5. An animated one is
    // written even when it starts at 100, using its value at time zero.
    const document::Param& opacity = clip.transform->opacity;
    const double o = opacity.number_at(Rational{});
    if (!(o == 100.0) || !opacity.keys.empty()) {
        if (!opacity.keys.empty())
            notes.emplace_back("Animated opacity was written as its starting value.");
        text.children += fmt::format("{}<adjust-blend amount=\"{}\"/>\n", pad(indent + 2), plain_decimal(o / 100.0));
    }
    const document::Param& volume = clip.audio->volume_db;
    const double v = volume.number_at(Rational{});
    if (!(v == 0.0)) {
        if (!volume.keys.empty())
            notes.emplace_back("Animated volume was written as its starting value.");
        text.children += fmt::format("{}<adjust-volume amount=\"{}dB\"/>\n", pad(indent + 2), plain_decimal(v));
    }
    if (!clip.effects->empty())
        notes.emplace_back("Effects were left out; FCPXML cannot carry them.");
    return text;
}

// Fails when the sequence cannot be had or when it needs too many formats. Other losses do not
// stop the export; they are reported as notes beside the text.
std::expected<timeline::TimelineExport, MediaError> write_fcpxml(const document::SharedList<MediaItem>& media,
                                                                 const document::SharedList<Sequence>& sequences,
                                                                 uint64_t sequence_id) {
    auto found = timeline::sequence_to_write(sequences, sequence_id, false);
    if (!found)
        return std::unexpected(found.error());
    const Sequence& seq = **found;
    const auto rate = seq.video.rate;
    // The storyline's clock starts here, not at zero: tc_start is added to each storyline offset
    // and to times inside gaps.
    const Rational tc_start = document::time::frame_to_time(rate, seq.start_frame);

    // The sequence's own format must stay first, because the sequence element names "r1" literally
    // and media without size or rate fall back to it.
    std::vector<FormatKey> formats{{seq.video.width, seq.video.height, rate.numerator, rate.denominator}};
    // Media ids in order of first use, video tracks before audio tracks. The position in this list
    // decides the asset's number.
    std::vector<uint64_t> used;
    for (const auto* list : {&seq.video_tracks, &seq.audio_tracks}) {
        for (const auto& track : **list) {
            for (const auto& clip : *track->clips) {
                const auto* source = clip->source.as_media();
                if (source && std::find(used.begin(), used.end(), source->media) == used.end())
                    used.push_back(source->media);
            }
        }
    }

    FcpxmlAssets assets;
    std::string assets_text;
    for (size_t i = 0; i < used.size(); ++i) {
        const MediaItem* item = timeline::find_media(media, used[i]);
        // Media missing from the document gets no asset, and its clips then find none. Its number
        // is still used up: if the second of three is missing, the ids are r33 and r35.
        if (!item)
            continue;
        const std::string id = fmt::format("r{}", 33 + i);
        size_t format_number = 1;
        if (item->width != 0 && item->height != 0 && item->rate) {
            FormatKey key{item->width, item->height, item->rate->numerator, item->rate->denominator};
            auto at = std::find(formats.begin(), formats.end(), key);
            // Inserting may move the vector's storage, so the iterator is taken again from insert
            // before the index is computed from it.
            if (at == formats.end())
                at = formats.insert(formats.end(), key);
            format_number = static_cast<size_t>(at - formats.begin()) + 1;
        }
        const bool has_video = item->kind != MediaKind::audio;
        // An audio item counts as having sound even if its channel count is 0; the attribute below
        // then states at least one channel.
        const bool has_audio = item->kind == MediaKind::audio || item->audio_channels != 0;
        // The stored length is only a lower bound. It is stretched to cover the furthest read by a
        // clip on any track, so that no clip points past the end of its asset.
        Rational duration = item->duration;
        for (const auto* list : {&seq.video_tracks, &seq.audio_tracks}) {
            for (const auto& track : **list)
                duration = max_source_end(item->id, duration, track->clips);
        }
        std::string audio;
        if (has_audio) {
            audio = fmt::format(" audioSources=\"1\" audioChannels=\"{}\" audioRate=\"{}\"",
                                std::max<uint32_t>(item->audio_channels, 1), seq.audio.sample_rate);
        }
        assets_text += fmt::format(
            "    <asset id=\"{}\" name=\"{}\" start=\"0s\" duration=\"{}\" hasVideo=\"{}\" hasAudio=\"{}\" "
            "format=\"r{}\"{}>\n",
            id, escape_xml_text(item->name), time_text(duration), has_video ? 1 : 0, has_audio ? 1 : 0, format_number,
            audio);
        assets_text += fmt::format("      <media-rep kind=\"original-media\" src=\"{}\"/>\n",
                                   escape_xml_text(timeline::path_to_file_url(item->path)));
        assets_text += "    </asset>\n";
        assets.emplace(item->id, FcpxmlAsset{id, has_audio});
    }

    std::string out(kHead);
    for (size_t n = 0; n < formats.size(); ++n) {
        const FormatKey& f = formats[n];
        out += fmt::format("    <format id=\"r{}\" frameDuration=\"{}\" width=\"{}\" height=\"{}\"/>\n", n + 1,
                           frame_duration_text(f.numerator, f.denominator), f.width, f.height);
    }
    // Thirty-two formats pass; a thirty-third would take r33, the first asset's id. On failure the
    // text built so far is dropped.
    if (formats.size() > kMaxFormats)
        return std::unexpected(MediaError::limit("too many different media formats"));
    out += assets_text;

    // Drop-frame counting is written for 30000/1001 and 60000/1001 when the sequence asks for it.
    // A 24000/1001 sequence fails the remainder test and is written as NDF even with the flag set.
    const bool drop = rate.denominator == 1001 && seq.video.drop_frame && rate.numerator % 30000 == 0;
    const std::string name = escape_xml_text(seq.name);
    const Rational duration = seq.duration();
    out += "  </resources>\n  <library>\n";
    out += fmt::format("    <event name=\"{}\">\n      <project name=\"{}\">\n", name, name);
    out += fmt::format(
        "        <sequence format=\"r1\" duration=\"{}\" tcStart=\"{}\" tcFormat=\"{}\" audioLayout=\"stereo\" "
        "audioRate=\"{}k\">\n          <spine>\n",
        time_text(duration), time_text(tc_start), drop ? "DF" : "NDF", plain_decimal(seq.audio.sample_rate / 1000.0));

    // The cursor marks where the last clip ended, and a gap fills any hole before the next. Clips
    // at 2 for 3 and at 7 for 1, in a sequence of 10, give a gap 0 to 2, a clip to 5, a gap to 7,
    // a clip to 8 and a gap to 10. Items point to the sequence's clips and do not own them.
    std::vector<FcpxmlSpineItem> items;
    const Track* first_video = seq.video_tracks->empty() ? nullptr : &seq.video_tracks->front().get();
    Rational cursor;
    if (first_video) {
        for (const auto& clip : *first_video->clips) {
            if (clip->start.is_negative())
                continue;
            if (cursor < clip->start)
                items.push_back({cursor, Rational::sub_approx(clip->start, cursor), nullptr, false, false, {}});
            items.push_back({clip->start, clip->duration, &clip.get(), false, false, {}});
            cursor = Rational::add_approx(clip->start, clip->duration);
        }
    }
    // Sound that runs past the pictures hangs from a trailing gap.
    if (cursor < duration)
        items.push_back({cursor, Rational::sub_approx(duration, cursor), nullptr, false, false, {}});
    // This test has to match the cases in which write_fcpxml_clip returns nothing. If the two
    // drifted apart, attached elements would be timed on a clip's clock while their parent was
    // written as a gap, or the other way round.
    for (FcpxmlSpineItem& item : items) {
        const auto* source = item.clip ? item.clip->source.as_media() : nullptr;
        item.written_as_gap = item.clip && (!source || !assets.contains(source->media));
    }
    // Ids of audio clips that go out as part of a storyline clip. Only the first audio track is
    // searched for them; several clips may share one link value, hence a list for each.
    std::unordered_set<uint64_t> absorbed;
    if (!seq.audio_tracks->empty() && !items.empty()) {
        // The first audio track's clips by link value, in track order.
        std::unordered_map<uint64_t, std::vector<const Clip*>> by_link;
        for (const auto& a : *seq.audio_tracks->front()->clips) {
            if (a->link)
                by_link[*a->link].push_back(&a.get());
        }
        for (FcpxmlSpineItem& item : items) {
            if (!item.clip || !item.clip->link)
                continue;
            auto candidates = by_link.find(*item.clip->link);
            if (candidates == by_link.end())
                continue;
            for (const Clip* a : candidates->second) {
                // One clip of picture and sound plays both alike: the same part of the file at one speed.
                if (same_source(a->source, item.clip->source) && same_parts(a->start, item.clip->start) &&
                    same_parts(a->duration, item.clip->duration) && same_parts(a->source_in, item.clip->source_in) &&
                    a->speed.ratio == item.clip->speed.ratio && a->speed.reverse == item.clip->speed.reverse) {
                    // Both marks belong together: linked_audio lets the storyline clip play its
                    // own sound, and absorbed keeps connect from writing that sound a second time.
                    // The first match ends the search, so an item takes in at most one audio clip.
                    item.linked_audio = true;
                    absorbed.insert(a->id);
                    break;
                }
            }
        }
    }
    std::vector<std::string> notes;
    for (const auto* list : {&seq.video_tracks, &seq.audio_tracks}) {
        for (const auto& track : **list) {
            for (const auto& clip : *track->clips) {
                if (clip->start.is_negative()) {
                    // The storyline starts at the sequence's start; nothing lies before it.
                    notes.push_back(fmt::format("{} lies before the sequence's start; it was left out.", clip->name));
                    continue;
                }
                // A kept link is recognised from either end: the audio clip is in absorbed, or the
                // picture clip belongs to an item with linked_audio.
                const bool merged = absorbed.contains(clip->id) ||
                                    std::any_of(items.begin(), items.end(), [&](const FcpxmlSpineItem& i) {
                                        return i.clip == &clip.get() && i.linked_audio;
                                    });
                if (clip->link && !merged)
                    notes.emplace_back("Links between picture and sound that are not one clip were not written.");
            }
        }
    }
    // Connected clips, markers and captions need a storyline item to hang from, and owner relies
    // on there being at least one. The references it hands out stay valid because items is not
    // resized from here on.
    if (!items.empty()) {
        // Items follow each other in time, so the one under a time is found by its offset.
        auto owner = [&](Rational t) -> FcpxmlSpineItem& {
            // Finds the first item that starts after t and steps back one. With offsets 0, 2 and
            // 5, time 3 stops at 5 and yields the item at 2. A time exactly on a cut belongs to
            // the later item.
            auto after = std::upper_bound(items.begin(), items.end(), t,
                                          [](Rational time, const FcpxmlSpineItem& item) { return time < item.offset; });
            if (after != items.begin()) {
                FcpxmlSpineItem& item = *std::prev(after);
                if (t < Rational::add_approx(item.offset, item.duration))
                    return item;
            }
            // Reached when the nearest earlier item has already ended by t; a longer item further
            // back may still cover it.
            for (FcpxmlSpineItem& item : items) {
                if (!(t < item.offset) && t < Rational::add_approx(item.offset, item.duration))
                    return item;
            }
            // A time that no item covers, such as a marker past the end, hangs from the last item.
            return items.back();
        };
        auto connect = [&](const Track& track, bool is_audio, int64_t position) {
            for (const auto& clip : *track.clips) {
                if ((is_audio && absorbed.contains(clip->id)) || clip->start.is_negative())
                    continue;
                FcpxmlSpineItem& item = owner(clip->start);
                // Pictures count upwards from the storyline and sound downwards: the second video
                // track is lane 1, the first audio track lane -1 and the second lane -2.
                const int64_t lane = is_audio ? -(position + 1) : position;
                auto text = write_fcpxml_clip(media, assets, *clip, fcpxml_local_time(tc_start, item, clip->start), true,
                                              lane, is_audio ? "audio" : "video", notes, 14);
                if (!text)
                    continue;
                std::string e;
                element(e, 14, "asset-clip", text->attributes, text->children);
                item.attached.push_back(std::move(e));
            }
        };
        // Starts at 1 because track 0 is the storyline itself, while the audio loop below starts
        // at 0 and leaves out only the absorbed clips.
        for (size_t t = 1; t < seq.video_tracks->size(); ++t)
            connect(*seq.video_tracks->at(t), false, static_cast<int64_t>(t));
        for (size_t t = 0; t < seq.audio_tracks->size(); ++t)
            connect(*seq.audio_tracks->at(t), true, static_cast<int64_t>(t));
        // The shortest length a marker is written with, so one stored without length still gets a
        // frame. A rate of zero leaves it at zero instead of dividing by it.
        const Rational one_frame = rate.numerator == 0 ? Rational{} : Rational::make(rate.denominator, rate.numerator);
        for (const auto& marker : *seq.markers) {
            FcpxmlSpineItem& item = owner(marker->time);
            std::string note = marker->note.empty() ? "" : fmt::format(" note=\"{}\"", escape_xml_text(marker->note));
            item.attached.push_back(fmt::format("{}<marker start=\"{}\" duration=\"{}\" value=\"{}\"{}/>\n", pad(14),
                                                time_text(fcpxml_local_time(tc_start, item, marker->time)),
                                                time_text(document::time::max_time(one_frame, marker->duration)),
                                                escape_xml_text(marker->name), note));
        }
        // Captions hang from the storyline on a lane above every connected picture.
        const int64_t caption_lane = std::max<int64_t>(1, static_cast<int64_t>(seq.video_tracks->size()));
        // With three video tracks the connected pictures use lanes 1 and 2 and captions lane 3;
        // without video tracks they use lane 1.
        for (const auto& caption : *seq.captions) {
            if (!(caption->start < caption->end)) {
                notes.emplace_back("Captions without length were left out.");
                continue;
            }
            if (caption->speaker)
                notes.emplace_back("Caption speakers were left out.");
            // The name attribute gets a shortened, single-line copy, while the text element below
            // carries the whole caption with its line breaks.
            std::string shown = common::truncate_chars(caption->text, 100);
            std::replace(shown.begin(), shown.end(), '\n', ' ');
            FcpxmlSpineItem& item = owner(caption->start);
            item.attached.push_back(fmt::format(
                "{0}<caption lane=\"{1}\" offset=\"{2}\" name=\"{3}\" duration=\"{4}\">\n{0}  <text>\n"
                "{0}    <text-style>{5}</text-style>\n{0}  </text>\n{0}</caption>\n",
                pad(14), caption_lane, time_text(fcpxml_local_time(tc_start, item, caption->start)), escape_xml_text(shown),
                time_text(Rational::sub_approx(caption->end, caption->start)), escape_xml_text(caption->text)));
        }
    } else if (!seq.captions->empty()) {
        notes.emplace_back("Captions of a sequence without clips were left out.");
    }
    size_t transitions_written = 0;
    std::vector<std::pair<Rational, Rational>> written_cuts;
    for (size_t index = 0; index < items.size(); ++index) {
        const FcpxmlSpineItem& item = items[index];
        // Storyline offsets are on the sequence's clock, unlike the offsets of attached elements,
        // which are on their parent's.
        const Rational position = Rational::add_approx(tc_start, item.offset);
        std::string attached;
        for (const std::string& a : item.attached)
            attached += a;
        std::optional<FcpxmlClipText> text;
        if (item.clip) {
            // Without absorbed sound the clip is limited to its picture, since any sound of the
            // sequence comes from the audio tracks as elements of their own.
            text = write_fcpxml_clip(media, assets, *item.clip, position, false, 0,
                                     item.linked_audio ? std::nullopt : std::optional<std::string_view>("video"), notes,
                                     12);
        }
        if (text) {
            // The clip's own time map and adjustments come before the attached elements.
            element(out, 12, "asset-clip", text->attributes, text->children + attached);
        } else {
            // Start repeats the offset, which is what fcpxml_local_time assumes for times inside a
            // gap. The gap keeps the clip's length, so later items stay in place.
            element(out, 12, "gap",
                    fmt::format("offset=\"{}\" duration=\"{}\" start=\"{}\"", time_text(position),
                                time_text(item.duration), time_text(position)),
                    attached);
        }
        if (!first_video)
            continue;
        // A transition stands between two clips of the storyline, centred on their cut, as every
        // reader of the format places it.
        const bool clip_here = item.clip && !item.written_as_gap;
        const bool clip_next = index + 1 < items.size() && items[index + 1].clip && !items[index + 1].written_as_gap;
        if (!clip_here || !clip_next)
            continue;
        const Rational end = Rational::add_approx(item.offset, item.duration);
        for (const auto& transition : *first_video->transitions) {
            if (!same_parts(transition->at, end))
                continue;
            if (transition->alignment != document::TransitionAlignment::center)
                notes.emplace_back("Transitions that start or end at their cut were written centred on it.");
            // Doubling the denominator halves exactly, and the test keeps it from overflowing. A
            // transition of 1/2 at a cut at 10 has a half of 1/4 and so starts at 9.75 plus
            // tc_start. Very large denominators halve the numerator instead, which may round.
            const Rational half = transition->duration.denominator <= INT64_MAX / 2
                                      ? Rational::make(transition->duration.numerator, transition->duration.denominator * 2)
                                      : Rational::make(transition->duration.numerator / 2, transition->duration.denominator);
            out += fmt::format("{}<transition name=\"{}\" offset=\"{}\" duration=\"{}\"/>\n", pad(12),
                               escape_xml_text(transition_name(transition->kind)),
                               time_text(Rational::add_approx(tc_start, Rational::sub_approx(transition->at, half))),
                               time_text(transition->duration));
            ++transitions_written;
            // Cut and duration are kept so that audio transitions can be matched against them
            // further down.
            written_cuts.emplace_back(transition->at, transition->duration);
        }
    }
    // The reader makes a cross-fade on the first audio track for each transition; any other
    // transition has no place in the file.
    size_t transitions = 0;
    // Counts all video transitions plus the audio ones that no written cut accounts for. With two
    // on video and one of them written, 2 exceeds 1 and the note is added; a matching cross-fade
    // on the first audio track does not raise the count.
    for (size_t t = 0; t < seq.video_tracks->size(); ++t)
        transitions += seq.video_tracks->at(t)->transitions->size();
    for (size_t t = 0; t < seq.audio_tracks->size(); ++t) {
        for (const auto& transition : *seq.audio_tracks->at(t)->transitions) {
            const bool paired = t == 0 && std::any_of(written_cuts.begin(), written_cuts.end(), [&](const auto& cut) {
                                    return same_parts(cut.first, transition->at) && same_parts(cut.second, transition->duration);
                                });
            if (!paired)
                ++transitions;
        }
    }
    if (transitions > transitions_written)
        notes.emplace_back(
            "Transitions off video track 1, at the sequence's start or end or beside a gap were left out.");
    out += kTail;
    timeline::sort_notes(notes);
    return timeline::TimelineExport{std::move(out), std::move(notes)};
}

}  // namespace tavel_app::interchange::fcpxml
