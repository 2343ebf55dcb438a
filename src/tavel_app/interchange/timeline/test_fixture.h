#pragma once

// A small project for the timeline format tests (header only, used by the test programs).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document/document.h"

namespace tavel_app::interchange::testing {

using document::Clip;
using document::ClipSource;
using document::MediaItem;
using document::MediaKind;
using document::Param;
using document::ParamValue;
using document::Project;
using document::Sequence;
using document::Track;
using document::TrackKind;
using document::Transition;
using document::TransitionAlignment;
using document::TransitionKind;
using document::time::FrameRate;
using document::time::Rational;

inline Rational sec(int64_t n, int64_t d = 1) { return Rational::make(n, d); }

inline MediaItem media_item(uint64_t id, std::string name, std::string path, MediaKind kind, Rational duration,
                            uint32_t channels) {
    MediaItem item;
    item.id = id;
    item.name = std::move(name);
    item.path = std::move(path);
    item.kind = kind;
    item.duration = duration;
    if (kind != MediaKind::audio) {
        item.rate = FrameRate{25, 1};
        item.width = 1920;
        item.height = 1080;
    }
    item.audio_channels = channels;
    return item;
}

inline Clip media_clip(uint64_t id, uint64_t media, Rational start, Rational duration, Rational source_in = {}) {
    Clip clip = Clip::make(id, ClipSource::media(media), start, duration);
    clip.source_in = source_in;
    return clip;
}

inline Track track(uint64_t id, TrackKind kind, std::string name, std::vector<Clip> clips,
                   std::vector<Transition> transitions = {}) {
    Track t;
    t.id = id;
    t.kind = kind;
    t.name = std::move(name);
    t.clips = document::make_shared_list(std::move(clips));
    t.transitions = document::make_shared_list(std::move(transitions));
    return t;
}

inline Transition transition(uint64_t id, TransitionKind::Code code, Rational at, Rational duration,
                             TransitionAlignment alignment = TransitionAlignment::center) {
    Transition t;
    t.id = id;
    t.kind = TransitionKind::of(code);
    t.at = at;
    t.duration = duration;
    t.alignment = alignment;
    return t;
}

inline document::Marker marker(uint64_t id, Rational time, Rational duration, std::string name, std::string note = {}) {
    document::Marker m;
    m.id = id;
    m.time = time;
    m.duration = duration;
    m.name = std::move(name);
    m.note = std::move(note);
    return m;
}

// A cut at 25 frames a second: a linked picture and sound pair, a clip at twice the speed at half
// opacity, a reversed disabled clip, a dissolve, a clip on a second video track, music on a
// second audio track at -6 dB, and two markers.
inline document::Document fixture_document(std::string media_folder = "/media") {
    document::Document doc;
    Project& p = doc.timeline;
    p.media = document::make_shared_list<MediaItem>(
        {media_item(1, "interview.mov", media_folder + "/interview.mov", MediaKind::video, sec(60), 2),
         media_item(2, "music.wav", media_folder + "/music.wav", MediaKind::audio, sec(30), 2)});
    Sequence s = Sequence::make(10, "Cut & Co", {1920, 1080, FrameRate{25, 1}, false, {1, 1}});
    Clip c1 = media_clip(20, 1, sec(0), sec(5), sec(1));
    c1.name = "Intro";
    c1.link = 30;
    Clip c2 = media_clip(21, 1, sec(5), sec(5), sec(20));
    c2.name = "Fast";
    c2.speed.ratio = 2.0;
    c2.transform.make_writable().opacity = Param::constant(ParamValue::number(50));
    Clip c3 = media_clip(22, 1, sec(10), sec(2), sec(40));
    c3.name = "Back";
    c3.speed.reverse = true;
    c3.enabled = false;
    Clip c4 = media_clip(23, 1, sec(2), sec(2), sec(50));
    c4.name = "Insert";
    Clip a1 = media_clip(24, 1, sec(0), sec(5), sec(1));
    a1.name = "Intro";
    a1.link = 30;
    Clip a2 = media_clip(25, 2, sec(3), sec(6), sec(2));
    a2.name = "Music";
    a2.audio.make_writable().volume_db = Param::constant(ParamValue::number(-6));
    s.video_tracks = document::make_shared_list<Track>(
        {track(11, TrackKind::video, "V1", {c1, c2, c3}, {transition(40, TransitionKind::Code::cross_dissolve, sec(5), sec(1))}),
         track(12, TrackKind::video, "V2", {c4})});
    s.audio_tracks = document::make_shared_list<Track>(
        {track(13, TrackKind::audio, "A1", {a1}), track(14, TrackKind::audio, "A2", {a2})});
    s.markers = document::make_shared_list<document::Marker>(
        {marker(50, sec(1), sec(0), "Intro <here>", "first"), marker(51, sec(6), sec(1), "Beat")});
    p.sequences = document::make_shared_list<Sequence>({s});
    p.next_id = 100;
    doc.active = 10;
    return doc;
}

inline std::vector<std::string> describe_one(const Project& project, const Sequence& s, bool full);

// One line per clip, transition and marker, for comparing what a reader built:
// "V1 Intro 0+5 in 1 x2 rev op50 vol-6 off link1 <media name>", "V1 ~ cross_dissolve@5 1 center",
// "M Beat@6+1 note", "C text@1-2". Links are numbered in order of appearance, so ids do not matter.
// In full detail a first line gives the rate and start frame ("rate 25/1 start 90000", "df" for drop
// frame), each clip also its source out-point (in + length played; none for a hold) and its media's
// path after the name ("<name|/path>"), and a line break in a caption reads "\n".
// A clip that shows a nested sequence names it ("<seq Name>"); after the sequence's own lines, each
// nested sequence it uses, and those they use, once each in order of first use: a line "S Name",
// then its lines indented by two spaces.
inline std::vector<std::string> describe(const Project& project, const Sequence& s, bool full = false) {
    std::vector<std::string> out = describe_one(project, s, full);
    std::vector<uint64_t> order;
    auto collect = [&](const Sequence& from) {
        for (const auto* list : {&from.video_tracks, &from.audio_tracks}) {
            for (const auto& t : **list) {
                for (const auto& c : *t->clips) {
                    if (const auto* nested = c->source.as_sequence();
                        nested && nested->sequence != s.id && std::find(order.begin(), order.end(), nested->sequence) == order.end())
                        order.push_back(nested->sequence);
                }
            }
        }
    };
    collect(s);
    for (size_t i = 0; i < order.size(); ++i) {
        for (const auto& seq : *project.sequences) {
            if (seq->id != order[i])
                continue;
            collect(*seq);
            out.push_back("S " + seq->name);
            for (const std::string& line : describe_one(project, *seq, full))
                out.push_back("  " + line);
        }
    }
    return out;
}

inline std::vector<std::string> describe_one(const Project& project, const Sequence& s, bool full) {
    std::vector<std::string> out;
    std::map<uint64_t, int> links;
    if (full)
        out.push_back(fmt::format("rate {}/{}{} start {}", s.video.rate.numerator, s.video.rate.denominator,
                                  s.video.drop_frame ? " df" : "", s.start_frame));
    auto media_name = [&](const Clip& c) -> std::string {
        if (const auto* m = c.source.as_media()) {
            for (const auto& item : *project.media) {
                if (item->id == m->media)
                    return full ? item->name + "|" + item->path.string() : item->name;
            }
            return "?";
        }
        if (const auto* nested = c.source.as_sequence()) {
            for (const auto& seq : *project.sequences) {
                if (seq->id == nested->sequence)
                    return "seq " + seq->name;
            }
            return "seq ?";
        }
        if (c.source.as_title())
            return "<title>";
        if (c.source.as_color())
            return "<colour>";
        return "<other>";
    };
    static constexpr const char* kKinds[] = {"cross_dissolve", "dip_to_black", "dip_to_white", "wipe", "slide",
                                             "push", "iris", "zoom", "cross_fade", "other"};
    static constexpr const char* kAlign[] = {"center", "start", "end"};
    for (const auto* list : {&s.video_tracks, &s.audio_tracks}) {
        for (const auto& t : **list) {
            for (const auto& c : *t->clips) {
                std::string line = fmt::format("{} {} {}+{}", t->name, c->name, c->start.to_text(), c->duration.to_text());
                if (!c->source_in.is_zero())
                    line += " in " + c->source_in.to_text();
                if (full && !c->time_remap)
                    line += " out " + (c->speed.ratio == 1.0 ? c->source_in + c->duration : c->source_in + c->source_length()).to_text();
                if (c->speed.ratio != 1.0)
                    line += fmt::format(" x{}", c->speed.ratio);
                if (c->speed.reverse)
                    line += " rev";
                if (c->time_remap)
                    line += " hold";
                if (c->audio->mute)
                    line += " mute";
                const double op = c->transform->opacity.number_at({});
                if (op != 100)
                    line += fmt::format(" op{}", op);
                const double vol = c->audio->volume_db.number_at({});
                if (vol != 0)
                    line += fmt::format(" vol{:.4g}", vol);
                if (!c->enabled)
                    line += " off";
                if (c->link)
                    line += fmt::format(" link{}", links.try_emplace(*c->link, static_cast<int>(links.size()) + 1).first->second);
                line += " <" + media_name(*c) + ">";
                out.push_back(line);
            }
            for (const auto& tr : *t->transitions) {
                std::string kind = kKinds[static_cast<int>(tr->kind.code)];
                if (tr->kind.code == TransitionKind::Code::other)
                    kind += ":" + tr->kind.other_name;
                out.push_back(fmt::format("{} ~ {}@{} {} {}", t->name, kind, tr->at.to_text(), tr->duration.to_text(),
                                          kAlign[static_cast<int>(tr->alignment)]));
            }
        }
    }
    for (const auto& c : *s.captions) {
        std::string text = c->text;
        for (size_t at = 0; full && (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.replace(at, 1, "\\n");
        out.push_back(fmt::format("C {}@{}-{}", text, c->start.to_text(), c->end.to_text()));
    }
    for (const auto& m : *s.markers) {
        std::string line = fmt::format("M {}@{}", m->name, m->time.to_text());
        if (!m->duration.is_zero())
            line += "+" + m->duration.to_text();
        if (!m->note.empty())
            line += " " + m->note;
        out.push_back(line);
    }
    return out;
}

// A file of the test program's own testdata folder.
inline std::string golden(const char* name) {
    std::ifstream in(std::string(ZVP_TESTDATA) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shared folder of real files from other programs, found from the first folder above this
// module's own that holds "shared/testdata/interchange"; empty when there is none.
inline std::filesystem::path shared_interchange() {
    namespace fs = std::filesystem;
    for (fs::path p = fs::weakly_canonical(fs::path(ZVP_TESTDATA)); !p.empty(); p = p.parent_path()) {
        const fs::path candidate = p / "shared" / "testdata" / "interchange";
        if (fs::is_directory(candidate))
            return candidate;
        if (p == p.parent_path())
            break;
    }
    return {};
}

inline const Sequence& last_sequence(const Project& p) { return *p.sequences->back(); }

}  // namespace tavel_app::interchange::testing
