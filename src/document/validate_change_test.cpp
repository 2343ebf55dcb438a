// The check of an edit's changes against the full check, over random documents and random edits
// that change records the way edits do (copying only what lies on their path), many of them
// breaking a rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "document/validate.h"

namespace document {
namespace {

using time::Rational;

// Every choice in the test draws from this one engine, so a run is repeated by its seed and the
// order of the draws. An added or removed draw changes all documents and edits after it.
struct Random {
    std::mt19937 engine;
    // A number from 0 to n - 1. For n == 0 it answers 0 without drawing, since the distribution
    // needs a lower bound no greater than its upper one; the 0 is then no valid index, so callers
    // check for empty lists first.
    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(engine); }
    // True about once in n calls; one_in(1) is always true.
    bool one_in(size_t n) { return below(n) == 0; }
};

// 1-3 sequences, each of 1-4 tracks with up to 8 clips of media or of a later sequence; valid.
Document random_document(Random& rnd) {
    // Media, tracks and clips take their ids from this one counter, starting at 101, while
    // sequences use 1 to 3, so the two ranges cannot collide.
    uint64_t next = 100;
    std::vector<MediaItem> media;
    for (size_t m = 0, n = 1 + rnd.below(3); m < n; ++m) {
        MediaItem item;
        item.id = ++next;
        item.name = "m.mov";
        media.push_back(item);
    }
    const size_t sequence_count = 1 + rnd.below(3);
    std::vector<Sequence> sequences;
    // All sequences exist, with ids 1 to sequence_count, before any clip is made, so a clip can
    // name a later one.
    for (size_t i = 0; i < sequence_count; ++i)
        sequences.push_back(Sequence::make(1 + i, "S", VideoFormat{640, 360, {30, 1}, false, {1, 1}}));
    for (size_t i = 0; i < sequence_count; ++i) {
        std::vector<Track> video, audio;
        // Kinds alternate from video, so there is always a video track, while a sequence with a
        // single track has an empty audio list.
        for (size_t t = 0, n = 1 + rnd.below(4); t < n; ++t) {
            Track track;
            track.id = ++next;
            track.kind = t % 2 == 0 ? TrackKind::video : TrackKind::audio;
            std::vector<Clip> clips;
            int64_t at = 0;
            for (size_t c = 0, k = rnd.below(9); c < k; ++c) {
                // A gap of 0 to 2 after the clip before, so clips may touch but not overlap: after
                // one that ends at 3, the next starts at 3, 4 or 5.
                at += static_cast<int64_t>(rnd.below(3));
                const bool nested = i + 1 < sequence_count && rnd.one_in(4);
                // The sequence at index i has id i + 1, so this picks from i + 2 up to
                // sequence_count: of three sequences, the first may hold 2 or 3. Pointing only
                // forward keeps any sequence from containing itself, and the last one holds media
                // only.
                ClipSource source = nested ? ClipSource::sequence(i + 2 + rnd.below(sequence_count - i - 1))
                                           : ClipSource::media(media[rnd.below(media.size())].id);
                const int64_t length = 1 + static_cast<int64_t>(rnd.below(3));
                clips.push_back(Clip::make(++next, source, Rational::integer(at), Rational::integer(length)));
                at += length;
            }
            track.clips = make_shared_list(std::move(clips));
            (track.kind == TrackKind::video ? video : audio).push_back(std::move(track));
        }
        sequences[i].video_tracks = make_shared_list(std::move(video));
        sequences[i].audio_tracks = make_shared_list(std::move(audio));
    }
    Document d;
    d.timeline.media = make_shared_list(std::move(media));
    d.timeline.sequences = make_shared_list(std::move(sequences));
    // The last id handed out, not a free one: edits increment it before use.
    d.timeline.next_id = next;
    d.active = 1;
    return d;
}

// The writable track at a random place, or null for a sequence without tracks.
std::vector<Shared<Track>>* some_tracks(Document& d, Random& rnd) {
    // Each level on the way down is made writable before it is touched, because the edited
    // document shares its records with the checked one, which must keep its values. Records beside
    // the path stay shared.
    auto& sequences = d.timeline.sequences.make_writable();
    Sequence& s = sequences[rnd.below(sequences.size())].make_writable();
    auto& list = rnd.one_in(2) ? s.video_tracks : s.audio_tracks;
    return list->empty() ? nullptr : &list.make_writable();
}

// Like some_tracks, answers null when the list it picks is empty. The pointer leads into the
// document's own lists, so it should be used before another edit reaches them.
Track* some_track(Document& d, Random& rnd) {
    auto* tracks = some_tracks(d, rnd);
    return tracks == nullptr ? nullptr : &(*tracks)[rnd.below(tracks->size())].make_writable();
}

// Null also when the track has no clips, so an edit may end up changing nothing.
Clip* some_clip(Document& d, Random& rnd) {
    Track* t = some_track(d, rnd);
    if (t == nullptr || t->clips->empty())
        return nullptr;
    return &t->clips.make_writable()[rnd.below(t->clips->size())].make_writable();
}

void random_edit(Document& d, Random& rnd) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    const uint64_t sequences = d.timeline.sequences->size();
    // The bound must match the number of cases. Some edits always leave a broken value, others
    // only for some draws, so both answers of the check come up.
    switch (rnd.below(22)) {
        case 0:
            // Moves the clip by -1, -1/2, 0, 1/2 or 1. The cast comes before the subtraction
            // because an unsigned 0 - 2 would wrap.
            if (Clip* c = some_clip(d, rnd))
                c->start = c->start + Rational::make(static_cast<int64_t>(rnd.below(5)) - 2, 2);
            break;
        case 1:
            // A length of -1, 0 or 1, so two draws in three leave the clip without a length.
            if (Clip* c = some_clip(d, rnd))
                c->duration = Rational::integer(static_cast<int64_t>(rnd.below(3)) - 1);
            break;
        case 2:
            // Ids 100 to 105. No record has id 100, and the others may belong to a media item, a
            // track or a clip, so the reference may or may not resolve.
            if (Clip* c = some_clip(d, rnd))
                c->source = ClipSource::media(100 + rnd.below(6));
            break;
        case 3:
            // Ids from 1 to one past the count, so the clip may name its own sequence, an earlier
            // one that leads back to it, or one that does not exist.
            if (Clip* c = some_clip(d, rnd))
                c->source = ClipSource::sequence(1 + rnd.below(sequences + 1));
            break;
        case 4:
            if (Clip* c = some_clip(d, rnd))
                c->transform.make_writable().opacity.value = ParamValue(kNan);
            break;
        case 5:
            if (Clip* c = some_clip(d, rnd))
                c->name = rnd.one_in(2) ? std::string("\xff") : std::string(1001, 'n');
            break;
        case 6:
            if (Clip* c = some_clip(d, rnd))
                c->extra.insert("kept", rnd.one_in(2) ? json::Value(kNan) : json::Value(1.0));
            break;
        case 7:
            if (Track* t = some_track(d, rnd)) {
                // Starts 1 before the track's end, at it, or 1 after: with an end of 5 that is 4,
                // 5 or 6, and 4 overlaps the last clip.
                const Rational start = t->end() + Rational::integer(static_cast<int64_t>(rnd.below(3)) - 1);
                t->clips.make_writable().push_back(
                    Clip::make(++d.timeline.next_id, ClipSource::media(101), start, Rational::integer(1)));
            }
            break;
        case 8:
            if (Track* t = some_track(d, rnd); t != nullptr && !t->clips->empty()) {
                auto& clips = t->clips.make_writable();
                clips.erase(clips.begin() + static_cast<ptrdiff_t>(rnd.below(clips.size())));
            }
            break;
        case 9: {
            // A clip record moved as it is, to the end of another track.
            Track* from = some_track(d, rnd);
            if (from == nullptr || from->clips->empty())
                break;
            Shared<Clip> moved = from->clips->back();
            from->clips.make_writable().pop_back();
            // The clip keeps its start, so a record that was fine in its old track may overlap
            // here. The draw may pick the same track, which puts the clip back, or an empty list,
            // which drops it.
            if (Track* to = some_track(d, rnd))
                to->clips.make_writable().push_back(moved);
            break;
        }
        case 10: {
            // A track record moved as it is, into another sequence.
            auto* from = some_tracks(d, rnd);
            if (from == nullptr)
                break;
            Shared<Track> moved = from->back();
            from->pop_back();
            auto& list = d.timeline.sequences.make_writable();
            // The track's clips are unchanged, yet their new home can close a loop: a track
            // holding a clip of sequence 2, moved from sequence 1 into sequence 2, makes 2 contain
            // itself.
            list[rnd.below(list.size())].make_writable().video_tracks.make_writable().push_back(moved);
            break;
        }
        case 11:
            if (rnd.one_in(2)) {
                MediaItem item;
                item.id = ++d.timeline.next_id;
                item.width = rnd.one_in(2) ? 20'000 : 10;
                d.timeline.media.make_writable().push_back(item);
            } else if (!d.timeline.media->empty()) {
                // Clips that still name the removed item are not touched, so records shared with
                // the checked document can lose what they refer to.
                d.timeline.media.make_writable().pop_back();
            }
            break;
        case 12: {
            auto& list = d.timeline.sequences.make_writable();
            Sequence& s = list[rnd.below(list.size())].make_writable();
            s.captions.make_writable().push_back(
                Caption{Rational::integer(2), Rational::integer(static_cast<int64_t>(rnd.below(4))), "c", {}});
            break;
        }
        case 13: {
            auto& list = d.timeline.sequences.make_writable();
            Sequence& s = list[rnd.below(list.size())].make_writable();
            Marker m;
            m.name = rnd.one_in(2) ? "\xc3" : "m";
            s.markers.make_writable().push_back(m);
            break;
        }
        case 14:
            if (Track* t = some_track(d, rnd))
                t->volume_db = rnd.one_in(2) ? kNan : 3.0;
            break;
        case 15:
            if (Track* t = some_track(d, rnd)) {
                Transition transition;
                transition.duration = Rational::integer(static_cast<int64_t>(rnd.below(3)) - 1);
                t->transitions.make_writable().push_back(transition);
            }
            break;
        case 16:
            // The highest value is one past the count and may name no sequence.
            d.active = 1 + rnd.below(sequences + 1);
            break;
        case 17: {
            auto& list = d.timeline.sequences.make_writable();
            if (rnd.one_in(2)) {
                // The new id may repeat another sequence's or leave clips elsewhere naming an id
                // that is gone. With two sequences, changing 2 to 3 strands the clips that name 2.
                list[rnd.below(list.size())].make_writable().id = 1 + rnd.below(sequences + 1);
            } else if (list.size() > 1) {
                // No record changes, only the order, which decides which sequence an id finds when
                // two share it.
                std::swap(list.front(), list.back());
            } else {
                list.push_back(Sequence::make(sequences + 1, "T", VideoFormat{640, 360, {30, 1}, false, {1, 1}}));
            }
            break;
        }
        case 18:
            // A new clip between others, as a split or a paste leaves one, that may meet either
            // neighbour.
            if (Track* t = some_track(d, rnd); t != nullptr && !t->clips->empty()) {
                auto& clips = t->clips.make_writable();
                const size_t at = rnd.below(clips.size() + 1);
                // With the clip before ending at 3 and the next starting at 4, lengths 1/2 and 1
                // fit, while 3/2 and 2 run into the next.
                const Rational start = at == 0 ? Rational{} : clips[at - 1]->end();
                const Rational length = Rational::make(1 + static_cast<int64_t>(rnd.below(4)), 2);
                clips.insert(clips.begin() + static_cast<ptrdiff_t>(at),
                             Clip::make(++d.timeline.next_id, ClipSource::media(101), start, length));
            }
            break;
        case 19:
            // Two clip records of one track trade places as they are.
            if (Track* t = some_track(d, rnd); t != nullptr && t->clips->size() > 1) {
                auto& clips = t->clips.make_writable();
                // Both draws may give the same place, which changes nothing.
                std::swap(clips[rnd.below(clips.size())], clips[rnd.below(clips.size())]);
            }
            break;
        case 20:
        case 21:
            // The clips from a place on moved along their track, as a ripple moves them: each a new
            // record that shares its settings with the one it came from, which may meet the clip
            // before. One of them may also get a setting, a name or a time that breaks a rule.
            if (Track* t = some_track(d, rnd); t != nullptr && !t->clips->empty()) {
                auto& clips = t->clips.make_writable();
                const size_t from = rnd.below(clips.size());
                const Rational delta = Rational::make(static_cast<int64_t>(rnd.below(5)) - 2, 2);
                // The moved clips keep their distances from each other. A negative delta can push
                // the first of them into the clip before, or below zero when the move starts at
                // the head of the track.
                for (size_t i = from; i < clips.size(); ++i) {
                    Clip& c = clips[i].make_writable();
                    c.start = c.start + delta;
                }
                // Half the time the move stands alone, so the new records differ from the old ones
                // in nothing but their start.
                if (rnd.one_in(2))
                    break;
                // Picks among the moved clips only: of five with from at 3, index 3 or 4.
                Clip& c = clips[from + rnd.below(clips.size() - from)].make_writable();
                switch (rnd.below(12)) {
                    case 0: c.transform.make_writable().crop[1] = kNan; break;
                    case 1:
                        // The keys are at times 1 and then 0, out of order.
                        c.audio.make_writable().pan.keys = {Keyframe{Rational::integer(1), ParamValue::number(0)},
                                                            Keyframe{Rational{}, ParamValue::number(0)}};
                        break;
                    case 2: {
                        Effect effect;
                        effect.kind = "glow";
                        effect.params["amount"] = Param::constant(ParamValue::number(kNan));
                        c.effects.make_writable().push_back(effect);
                        break;
                    }
                    case 3: c.name = std::string(1001, 'n'); break;
                    case 4: c.transform.make_writable().opacity = Param::constant(ParamValue::text("\xff")); break;
                    case 5: {
                        json::Object fields;
                        fields.insert("text", std::string(rnd.one_in(2) ? 2001 : 20, 't'));
                        c.source = ClipSource::title(std::move(fields));
                        break;
                    }
                    case 6: c.source = ClipSource::media(100 + rnd.below(6)); break;
                    case 7: c.duration = Rational{}; break;
                    case 8: c.source_in = Rational::integer(-1); break;
                    case 9: c.speed.ratio = kNan; break;
                    case 10: c.time_remap = Param::constant(ParamValue::number(kNan)); break;
                    case 11: c.extra.insert("kept", json::Value(kNan)); break;
                }
            }
            break;
    }
}

TEST(ValidateDocumentChange, RefusesExactlyWhatTheFullCheckRefuses) {
    Random rnd{std::mt19937(20261227)};
    size_t refused = 0, passed = 0;
    for (int run = 0; run < 300; ++run) {
        // The change check may only be asked about a document that passed the full check; the
        // assertion below holds the generator to that.
        Document checked = random_document(rnd);
        ASSERT_TRUE(validate_document(checked)) << "run " << run;
        for (int step = 0; step < 25; ++step) {
            // The copy shares its records with `checked` until an edit makes them writable, and
            // this sharing is what the change check goes by.
            Document edited = checked;
            for (size_t n = 1 + rnd.below(3); n > 0; --n)
                random_edit(edited, rnd);
            const auto full = validate_document(edited);
            const auto change = validate_document_change(edited, checked);
            // The message is built only on a mismatch, when exactly one of the two holds an error,
            // so the error read is always the one that exists.
            ASSERT_EQ(full.has_value(), change.has_value())
                << "run " << run << " step " << step << ": "
                << (full ? to_string(change.error()) : to_string(full.error()));
            if (!full) {
                // Only the kind is compared, so the two checks may word an error differently or
                // name another place.
                EXPECT_EQ(full.error().kind, change.error().kind) << "run " << run << " step " << step;
                ++refused;
                // A refused edit is dropped, and the next step starts again from the last document
                // that passed.
                continue;
            }
            ++passed;
            // The next edit starts from this one, as recorded steps follow each other.
            checked = std::move(edited);
        }
    }
    // Both outcomes are common, or the comparison would prove little.
    EXPECT_GT(refused, 1000u);
    // The 300 runs of 25 steps give 7500 comparisons. A change to the mix of edits shifts both
    // counts.
    EXPECT_GT(passed, 1000u);
}

}  // namespace
}  // namespace document
