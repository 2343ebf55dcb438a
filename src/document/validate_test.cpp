/*
 * Checks validate_document by changing one small valid document and comparing the result with the
 * expected error, or with a pass. base() builds that document, and seq, video, clip and media
 * reach into its shared lists so that a case can change one part. Most tests hand a table of cases
 * to run(), which gives each case a fresh base, applies its change and names the case in a
 * failure. Limits are tested in pairs, with the largest accepted value next to the first refused
 * one. The expected texts contain the ids that base() assigns, so the ids and the texts must
 * change together.
 */
#include "document/validate.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace document {
namespace {

using time::Rational;

// Times are exact fractions of a second: r(1'999'999, 1'000'000) is one microsecond short of r(2),
// with no rounding that could hide an overlap.
Rational r(int64_t n, int64_t d = 1) {
    return Rational::make(n, d);
}

// Expected messages such as "media 10 has impossible properties" spell this id out, so a new value
// here breaks them.
constexpr uint64_t kMedia = 10;
// chain() relies on this being 1: the sequences it adds start at id 2, so the sequence at index i
// has id i + 1.
constexpr uint64_t kSequence = 1;

// The source is the one media item of base(), so a clip made here never trips the missing media
// rule by itself.
Clip media_clip(uint64_t id, Rational start, Rational duration) {
    return Clip::make(id, ClipSource::media(kMedia), start, duration);
}

// Easing keeps its default values; a case about easing sets ease_in or ease_out on the returned
// key.
Keyframe key(Rational time, ParamValue value) {
    Keyframe k;
    k.time = time;
    k.value = std::move(value);
    return k;
}

// The format lies well inside the limits, so added sequences do not fail on their own and a case
// sees just the error it is after.
Sequence sequence(uint64_t id) {
    return Sequence::make(id, "Main", VideoFormat{1920, 1080, {30, 1}, false, {1, 1}});
}

// One media item and one sequence whose video track holds two touching clips 3 and 4.
Document base() {
    MediaItem item;
    item.id = kMedia;
    item.name = "a.mov";
    item.width = 1920;
    item.height = 1080;
    Sequence s = sequence(kSequence);
    Track video;
    video.id = 2;
    // Clip 3 covers 0 to 2 s and clip 4 covers 2 to 4 s. Touching is allowed, so moving clip 4
    // earlier by a single microsecond is enough to make an overlap.
    video.clips = make_shared_list(std::vector<Clip>{media_clip(3, r(0), r(2)), media_clip(4, r(2), r(2))});
    // An empty second track gives the cases an audio list to fill. It counts towards the track
    // limit, together with the video track.
    Track audio;
    audio.id = 5;
    audio.kind = TrackKind::audio;
    s.video_tracks = make_shared_list(std::vector<Track>{video});
    s.audio_tracks = make_shared_list(std::vector<Track>{audio});
    Document d;
    d.timeline.media = make_shared_list(std::vector<MediaItem>{item});
    d.timeline.sequences = make_shared_list(std::vector<Sequence>{s});
    d.timeline.next_id = 10;
    // This must name a sequence that exists, or validation ends with "the sequence in view is
    // missing".
    d.active = kSequence;
    return d;
}

// The list and its elements are shared separately, so write access is asked for at both levels.
// The index is a position in the list, not a sequence id, and must be within the list.
Sequence& seq(Document& d, size_t i = 0) {
    return d.timeline.sequences.make_writable()[i].make_writable();
}
Track& video(Document& d) {
    return seq(d).video_tracks.make_writable()[0].make_writable();
}
// Index 0 is clip 3 and index 1 is clip 4, which is why a change to clip(d) is expected to report
// "clip 3".
Clip& clip(Document& d, size_t i = 0) {
    return video(d).clips.make_writable()[i].make_writable();
}
MediaItem& media(Document& d) {
    return d.timeline.media.make_writable()[0].make_writable();
}

// Ids run upwards from first_id without a check against those already present. Callers pick a free
// range, except the case that passes kSequence to get two sequences with one id.
void add_sequences(Document& d, size_t count, uint64_t first_id) {
    auto& list = d.timeline.sequences.make_writable();
    for (size_t i = 0; i < count; ++i)
        list.emplace_back(sequence(first_id + i));
}

// The result has n characters but 2n bytes. A name of chars(1000) is 2000 bytes long and still
// passes, which shows that the name limits count characters and not bytes.
std::string chars(size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += "\xc3\xa9";  // two bytes, one character
    return out;
}

// One row of a table: a change to make to a valid document and the outcome it must lead to.
struct Case {
    std::string name;
    std::function<void(Document&)> change;
    std::optional<DocumentError> want;  // none: the document passes
};

// The prefix is part of the error text, so an error made here differs from DocumentError::damaged
// with the same words. Errors such as "no sequence" come without it.
DocumentError damaged_media(std::string text) {
    return DocumentError::damaged("damaged media data: " + text);
}

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // A new document for each case keeps one change from leaking into the next.
        Document d = base();
        c.change(d);
        auto got = validate_document(d);
        if (!c.want) {
            // The macro evaluates the streamed text only when the check fails, so error() is read
            // only when there is an error.
            EXPECT_TRUE(got) << c.name << ": " << to_string(got.error());
        } else {
            // An unexpected pass has to be caught first, because the comparison below reads
            // error(), which a passing result does not have. The failure is not fatal, so the
            // remaining cases still run.
            if (got) {
                ADD_FAILURE() << c.name << ": passes";
                continue;
            }
            // The whole error is compared, so a limit error with the right words does not stand in
            // for a damaged one.
            EXPECT_EQ(got.error(), *c.want) << c.name << ": " << to_string(got.error());
        }
    }
}

// The tables depend on this: if the base failed by itself, their expected errors would say nothing
// about the change made.
TEST(ValidateDocument, BaseDocumentPasses) {
    EXPECT_TRUE(validate_document(base()));
}

TEST(ValidateDocument, ProjectAndMediaLimits) {
    // The inner function captures n by value because it runs after the outer call has returned. It
    // fills the list up to n in total, counting the item from base().
    auto media_items = [](size_t n) {
        return [n](Document& d) {
            auto& list = d.timeline.media.make_writable();
            while (list.size() < n) {
                MediaItem item;
                // The first added item gets id 1001, since the list already holds one, so no id
                // meets kMedia.
                item.id = 1000 + list.size();
                list.emplace_back(std::move(item));
            }
        };
    };
    // Media items and sequences have separate limits, 200,000 and 256, but share this message.
    const auto too_many = DocumentError::limit("too many media items or sequences");
    run({
        {"200000 media items", media_items(200'000), std::nullopt},
        {"200001 media items", media_items(200'001), too_many},
        {"256 sequences", [](Document& d) { add_sequences(d, 255, 100); }, std::nullopt},
        {"257 sequences", [](Document& d) { add_sequences(d, 256, 100); }, too_many},
        // The count comes before every other rule.
        {"257 sequences and a clip without length",
         [](Document& d) {
             // Alone, this change gives "clip 3 has no length". With 256 sequences added to the
             // one in the base there are 257, and the limit error must win.
             clip(d).duration = r(0);
             add_sequences(d, 256, 100);
         },
         too_many},
        {"media name of 65536 bytes", [](Document& d) { media(d).name = std::string(65'536, 'm'); },
         std::nullopt},
        {"media name of 65537 bytes", [](Document& d) { media(d).name = std::string(65'537, 'm'); },
         DocumentError::limit("a media name is too long")},
        {"media 16384 wide and high", [](Document& d) { media(d).width = media(d).height = 16'384; },
         std::nullopt},
        {"media 16385 wide", [](Document& d) { media(d).width = 16'385; },
         damaged_media("media 10 has impossible properties")},
        {"media 16385 high", [](Document& d) { media(d).height = 16'385; },
         damaged_media("media 10 has impossible properties")},
        {"media of negative duration", [](Document& d) { media(d).duration = r(-1, 1000); },
         damaged_media("media 10 has impossible properties")},
    });
}

TEST(ValidateDocument, SequenceFormats) {
    // Two rules meet here. 16384 x 8544 is 139,984,896 pixels and passes, while one more row makes
    // 140,001,280 and breaks the pixel count. 16385 x 100 has a small area, so only the limit on a
    // side can refuse it.
    auto size = [](uint32_t w, uint32_t h) {
        return [w, h](Document& d) {
            seq(d).video.width = w;
            seq(d).video.height = h;
        };
    };
    // Accepted values run from 1 to 768,000 Hz and from 1 to 32 channels. Each refused case breaks
    // one bound and keeps the other number ordinary, so the cause is clear.
    auto audio = [](uint32_t rate, uint32_t channels) {
        return [rate, channels](Document& d) { seq(d).audio = AudioFormat{rate, channels}; };
    };
    // A zero on either side of the ratio is refused; 0:0 checks that two zeros do not cancel out.
    auto aspect = [](uint32_t n, uint32_t den) {
        return [n, den](Document& d) { seq(d).video.pixel_aspect = PixelAspect{n, den}; };
    };
    const auto impossible_audio = damaged_media("the sequence audio format is impossible");
    const auto impossible_aspect = damaged_media("the sequence pixel aspect is impossible");
    run({
        {"256 tracks",
         [](Document& d) {
             // The video track counts as well, so 255 audio tracks make 256 in total. The added
             // tracks are identical defaults and the document passes, so tracks need not differ in
             // id.
             auto& list = seq(d).audio_tracks.make_writable();
             while (list.size() < 255)
                 list.emplace_back(Track{});
         },
         std::nullopt},
        {"257 tracks",
         [](Document& d) {
             auto& list = seq(d).audio_tracks.make_writable();
             // With the one video track this makes 257, one past the limit.
             while (list.size() < 256)
                 list.emplace_back(Track{});
         },
         DocumentError::limit("too many tracks")},
        {"16384 x 8544", size(16'384, 8'544), std::nullopt},
        {"16384 x 8545", size(16'384, 8'545), DocumentError::limit("16384 x 8545 has too many pixels")},
        {"16385 x 100", size(16'385, 100), DocumentError::limit("16385 x 100 is larger than 16384 px")},
        {"0 wide", size(0, 1080), damaged_media("a frame has no size")},
        {"0 high", size(1920, 0), damaged_media("a frame has no size")},
        {"pixel aspect 10:11", aspect(10, 11), std::nullopt},
        {"pixel aspect 0:1", aspect(0, 1), impossible_aspect},
        {"pixel aspect 1:0", aspect(1, 0), impossible_aspect},
        {"pixel aspect 0:0", aspect(0, 0), impossible_aspect},
        {"1 Hz mono", audio(1, 1), std::nullopt},
        {"768000 Hz, 32 channels", audio(768'000, 32), std::nullopt},
        {"0 Hz", audio(0, 2), impossible_audio},
        {"768001 Hz", audio(768'001, 2), impossible_audio},
        {"0 channels", audio(48'000, 0), impossible_audio},
        {"33 channels", audio(48'000, 33), impossible_audio},
        {"100000 captions and markers",
         [](Document& d) {
             // Both lists are at their maximum in the same document, which shows that captions and
             // markers are counted separately and not added together.
             seq(d).captions.make_writable().resize(100'000);
             seq(d).markers.make_writable().resize(100'000);
         },
         std::nullopt},
        {"100001 captions", [](Document& d) { seq(d).captions.make_writable().resize(100'001); },
         DocumentError::limit("too many captions or markers")},
        {"100001 markers", [](Document& d) { seq(d).markers.make_writable().resize(100'001); },
         DocumentError::limit("too many captions or markers")},
    });
}

// Fills the video track with colour clips of one second each, from 10 s on.
void fill_track(Track& track, size_t count, uint64_t first_id) {
    // Clip i starts at 10 + i and lasts one second, so it ends exactly where the next one starts
    // and the overlap rule holds for any count.
    auto& list = track.clips.make_writable();
    for (size_t i = 0; i < count; ++i) {
        // Colour clips refer to no media or sequence, so the count is the one thing these tracks
        // put to the test.
        list.emplace_back(
            Clip::make(first_id + i, ClipSource::color({0, 0, 0, 1}), r(10 + static_cast<int64_t>(i)), r(1)));
    }
}

TEST(ValidateDocument, ClipCountOverTheWholeDocument) {
    // Tracks may repeat one shared track value; the count is of list elements all the same.
    auto filled = [](size_t count) {
        Track t;
        fill_track(t, count, 100);
        // Wrapping the track lets the lists below repeat it by sharing, so a document of 200,000
        // clips is made from about two thousand real ones.
        return Shared<Track>(std::move(t));
    };
    const Shared<Track> thousand = filled(1000);
    // 998 fills the gap left by the two base clips: 2 + 998 + 99 x 1000 = 100,000 in the first
    // sequence.
    const Shared<Track> rest = filled(998);
    const Shared<Track> one = filled(1);
    // Two clips in the base sequence, 99,998 more beside them and 100,000 in a second sequence.
    auto spread = [&](bool one_more) {
        // The shared tracks are captured by value, which copies handles and not clips.
        return [=](Document& d) {
            auto& audio = seq(d).audio_tracks.make_writable();
            audio.push_back(rest);
            // The audio list now has 101 tracks, the empty one from the base included, so the
            // limit of 256 tracks stays out of the way.
            audio.insert(audio.end(), 99, thousand);
            Sequence other = sequence(2);
            auto& tracks = other.video_tracks.make_writable();
            tracks.insert(tracks.end(), 100, thousand);
            // A track with a single clip takes the total from 200,000 to 200,001.
            if (one_more)
                tracks.push_back(one);
            d.timeline.sequences.make_writable().emplace_back(std::move(other));
        };
    };
    run({
        {"200000 clips", spread(false), std::nullopt},
        {"200001 clips", spread(true), DocumentError::limit("too many clips")},
    });
}

TEST(ValidateDocument, TracksAndClips) {
    // A speed must be above 0 and at most 1000. The smallest positive double passes and -0.0
    // fails, so the lower bound is exact, without a tolerance. NaN needs its own case because
    // ordinary comparisons with it are false.
    auto ratio = [](double v) { return [v](Document& d) { clip(d).speed.ratio = v; }; };
    const auto impossible_speed = damaged_media("clip 3 has an impossible speed");
    constexpr double inf = std::numeric_limits<double>::infinity();
    run({
        {"track level NaN", [](Document& d) { video(d).volume_db = std::nan(""); },
         damaged_media("a track level is not a number")},
        {"track pan infinite", [](Document& d) { video(d).pan = -inf; },
         damaged_media("a track level is not a number")},
        {"clip of duration 0", [](Document& d) { clip(d).duration = r(0); },
         damaged_media("clip 3 has no length")},
        {"clip of negative duration", [](Document& d) { clip(d).duration = r(-1); },
         damaged_media("clip 3 has no length")},
        {"negative source_in", [](Document& d) { clip(d).source_in = r(-1, 1'000'000); },
         damaged_media("clip 3 has no length")},
        {"second clip one microsecond early", [](Document& d) { clip(d, 1).start = r(1'999'999, 1'000'000); },
         damaged_media("clip 4 overlaps the clip before it")},
        {"clips in reverse order",
         [](Document& d) {
             // The clips now cover 5 to 7 s and 0 to 2 s, so they do not overlap in time. They are
             // refused because a track must list its clips in order of start, and clip 4 starts
             // before clip 3 ends.
             clip(d, 0).start = r(5);
             clip(d, 1).start = r(0);
         },
         damaged_media("clip 4 overlaps the clip before it")},
        {"a gap between clips", [](Document& d) { clip(d, 1).start = r(7); }, std::nullopt},
        {"speed 1000", ratio(1000), std::nullopt},
        {"smallest positive speed", ratio(std::numeric_limits<double>::denorm_min()), std::nullopt},
        {"speed 0", ratio(0), impossible_speed},
        {"speed -0", ratio(-0.0), impossible_speed},
        {"speed -1", ratio(-1), impossible_speed},
        {"speed 1000.5", ratio(1000.5), impossible_speed},
        {"speed NaN", ratio(std::nan("")), impossible_speed},
        {"speed infinite", ratio(inf), impossible_speed},
        {"missing media", [](Document& d) { clip(d).source = ClipSource::media(99); },
         damaged_media("clip 3 uses media that is not in the project")},
        {"missing sequence", [](Document& d) { clip(d).source = ClipSource::sequence(99); },
         damaged_media("clip 3 uses a sequence that is not in the project")},
        {"crop NaN", [](Document& d) { clip(d).transform.make_writable().crop[2] = std::nan(""); },
         damaged_media("a crop is not a number")},
        {"transition of length 0",
         [](Document& d) { video(d).transitions = make_shared_list(std::vector<Transition>{Transition{}}); },
         std::nullopt},
        {"transition of length -1/30",
         [](Document& d) {
             Transition t;
             // Length 0 passes in the case before, so the rule refuses only lengths below zero.
             t.duration = r(-1, 30);
             video(d).transitions = make_shared_list(std::vector<Transition>{t});
         },
         damaged_media("a transition has a negative length")},
    });
}

TEST(ValidateDocument, AnimatedSettings) {
    // Each key has its own time, 0, 1, 2 and so on, so the time order rule is met and only the
    // number of keys can cause an error.
    auto keys = [](size_t n) {
        return [n](Document& d) {
            auto& p = clip(d).transform.make_writable().rotation;
            p.keys.reserve(n);
            for (size_t i = 0; i < n; ++i)
                p.keys.push_back(key(r(static_cast<int64_t>(i)), ParamValue::number(0)));
        };
    };
    // The flag chooses which side of the key gets the values, so the table reaches both ease_in
    // and ease_out. Influence must lie in 0 to 1 and speed in -10,000 to 10,000, ends included.
    auto ease = [](double influence, double speed, bool in) {
        return [=](Document& d) {
            Keyframe k = key(r(0), ParamValue::number(1));
            (in ? k.ease_in : k.ease_out) = Ease{influence, speed};
            clip(d).audio.make_writable().pan.keys = {k};
        };
    };
    const auto out_of_range = damaged_media("a keyframe's easing is out of range");
    const auto not_a_number = damaged_media("a setting is not a number");
    // Colour channels are floats, so their NaN is made as a float.
    const float nanf = std::nanf("");
    run({
        {"100000 keyframes", keys(100'000), std::nullopt},
        {"100001 keyframes", keys(100'001), damaged_media("100001 keyframes on one setting")},
        {"NaN value", [](Document& d) { clip(d).transform.make_writable().scale.value = ParamValue::number(std::nan("")); },
         not_a_number},
        {"infinite point in a key",
         [](Document& d) {
             // The bad number is the second coordinate of a key, not the setting's constant value,
             // so this passes only if keys are looked into as well.
             clip(d).transform.make_writable().position.keys = {
                 key(r(0), ParamValue::point(0, std::numeric_limits<double>::infinity()))};
         },
         not_a_number},
        {"NaN colour in an effect",
         [=](Document& d) {
             Effect e;
             e.kind = "tint";
             // Effect settings live in a map apart from the transform, and the same rule has to
             // reach them.
             e.params["color"] = Param::constant(ParamValue::color({0, nanf, 0, 1}));
             clip(d).effects = make_shared_list(std::vector<Effect>{e});
         },
         not_a_number},
        {"NaN in the time remap",
         [](Document& d) { clip(d).time_remap = Param::constant(ParamValue::number(std::nan(""))); },
         not_a_number},
        {"text and bool settings",
         [](Document& d) { clip(d).transform.make_writable().scale.keys = {key(r(0), ParamValue::text("x"))}; },
         std::nullopt},
        {"equal key times",
         [](Document& d) {
             // 1/2 and 2/4 are the same time written in two ways. Key times must strictly increase
             // by value, so this is refused although the fractions look different.
             clip(d).transform.make_writable().opacity.keys = {key(r(1, 2), ParamValue::number(0)),
                                               key(r(2, 4), ParamValue::number(1))};
         },
         damaged_media("keyframes are not in time order")},
        {"decreasing key times",
         [](Document& d) {
             clip(d).transform.make_writable().opacity.keys = {key(r(1), ParamValue::number(0)),
                                               key(r(0), ParamValue::number(1))};
         },
         damaged_media("keyframes are not in time order")},
        {"influence 0 and speed -10000", ease(0, -10'000, true), std::nullopt},
        {"influence 1 and speed 10000", ease(1, 10'000, false), std::nullopt},
        {"influence 1.5", ease(1.5, 1, true), out_of_range},
        {"influence -0.1", ease(-0.1, 1, false), out_of_range},
        {"speed 10001", ease(0.5, 10'001, false), out_of_range},
        {"speed NaN", ease(0.5, std::nan(""), true), out_of_range},
    });
}

// Sequence 1 uses sequence 2, which uses 3, ... up to `length` sequences.
void chain(Document& d, size_t length) {
    // New ids run from 2 to length, which puts id i + 1 at index i. The length must be at least 1,
    // or the subtraction wraps round.
    add_sequences(d, length - 1, 2);
    // The last sequence gets no nested clip. For a length of 3, index 0 uses id 2, index 1 uses id
    // 3, and index 2 ends the chain.
    for (size_t i = 0; i + 1 < length; ++i) {
        Track t;
        t.clips = make_shared_list(
            std::vector<Clip>{Clip::make(1000 + i, ClipSource::sequence(i + 2), r(0), r(1))});
        // This replaces the audio tracks and leaves the video tracks alone, so the base clips in
        // sequence 1 stay valid.
        seq(d, i).audio_tracks = make_shared_list(std::vector<Track>{t});
    }
}

TEST(ValidateDocument, Nesting) {
    // The two arguments differ in kind: from is an index in the sequence list, used is a sequence
    // id. uses(2, 1) makes the third sequence play sequence 1.
    auto uses = [](size_t from, uint64_t used) {
        return [=](Document& d) {
            Track t;
            t.clips = make_shared_list(
                std::vector<Clip>{Clip::make(900 + from, ClipSource::sequence(used), r(0), r(1))});
            // Adding a track instead of replacing one keeps the links that chain() made, so a case
            // can close a loop or extend a path.
            seq(d, from).video_tracks.make_writable().emplace_back(std::move(t));
        };
    };
    run({
        {"a chain of 33", [](Document& d) { chain(d, 33); }, std::nullopt},
        {"a chain of 34", [](Document& d) { chain(d, 34); },
         DocumentError::limit("sequences are nested too deeply")},
        {"a sequence using itself", uses(0, kSequence), damaged_media("a sequence contains itself")},
        {"a loop through three",
         [=](Document& d) {
             // The chain is 1 -> 2 -> 3, and the next line lets index 2, which is id 3, use
             // sequence 1 again.
             chain(d, 3);
             uses(2, kSequence)(d);
         },
         damaged_media("a sequence contains itself")},
        // A sequence reached again through the table of known heights still counts its depth.
        {"a known deep sequence below a long path",
         [=](Document& d) {
             chain(d, 33);
             // The chain fills indexes 0 to 32, so sequence 500 lands at index 33.
             add_sequences(d, 1, 500);
             uses(33, 2)(d);  // 500 -> 2 -> ... -> 33 is a chain of 33
         },
         std::nullopt},
        {"a known deep sequence one level too deep",
         [=](Document& d) {
             chain(d, 33);
             // Ids 500 and 501 land at indexes 33 and 34. One step more than in the case before
             // makes 34 levels, although no single chain was built that long.
             add_sequences(d, 2, 500);
             uses(33, 501)(d);
             uses(34, 2)(d);  // 500 -> 501 -> 2 -> ... -> 33 is a chain of 34
         },
         DocumentError::limit("sequences are nested too deeply")},
        {"many clips of one nested sequence",
         [](Document& d) {
             add_sequences(d, 1, 2);
             Track t;
             // Using one sequence 50 times side by side is neither a loop nor extra depth. The
             // clips start one second apart and last one second, so they do not overlap.
             for (int i = 0; i < 50; ++i) {
                 t.clips.make_writable().emplace_back(
                     Clip::make(700 + i, ClipSource::sequence(2), r(i), r(1)));
             }
             seq(d).audio_tracks = make_shared_list(std::vector<Track>{t});
         },
         std::nullopt},
    });
}

TEST(ValidateDocument, DocumentAndSequenceRules) {
    // Words are counted only when the transcript is an object with a list under "words". An object
    // in place of that list passes, and so does a transcript that is itself a list of 200,001
    // entries.
    auto transcript = [](size_t words) {
        return [words](Document& d) {
            json::Array list(words, json::Value(json::Array{1, 2, "w"}));
            json::Object t;
            t.insert("words", std::move(list));
            seq(d).extra.insert("transcript", std::move(t));
        };
    };
    auto bins = [](size_t n) { return [n](Document& d) { d.bins.resize(n); }; };
    // A caption may start and end at the same time; only an end before the start is refused.
    auto caption = [](Rational start, Rational end) {
        return [=](Document& d) {
            seq(d).captions = make_shared_list(std::vector<Caption>{Caption{start, end, "x", {}}});
        };
    };
    run({
        {"no sequence", [](Document& d) { d.timeline.sequences = SharedList<Sequence>(); },
         DocumentError::damaged("no sequence")},
        {"active names no sequence", [](Document& d) { d.active = 99; },
         DocumentError::damaged("the sequence in view is missing")},
        {"500 bins", bins(500), std::nullopt},
        {"501 bins", bins(501), DocumentError::limit("too many bins")},
        {"bin name of 1000 characters",
         [](Document& d) {
             d.bins = {Bin{7, chars(1000), {}}};
         },
         std::nullopt},
        {"bin name of 1001 characters",
         [](Document& d) {
             d.bins = {Bin{7, chars(1001), {}}};
         },
         DocumentError::limit("a bin name is too long")},
        {"two sequences with one id", [](Document& d) { add_sequences(d, 1, kSequence); },
         DocumentError::damaged("two sequences share an id")},
        // Clips resolve to the first of two sequences that share an id, so step A passes.
        {"a clip using a shared id",
         [](Document& d) {
             // The list holds ids 1, 2 and 3 until the next line renames the third to 2. The
             // clip's source is then found, so the error must be the shared id and not a missing
             // sequence.
             add_sequences(d, 2, 2);
             seq(d, 2).id = 2;
             clip(d).source = ClipSource::sequence(2);
         },
         DocumentError::damaged("two sequences share an id")},
        {"sequence name of 1000 characters", [](Document& d) { seq(d).name = chars(1000); }, std::nullopt},
        {"sequence name of 1001 characters", [](Document& d) { seq(d).name = chars(1001); },
         DocumentError::limit("a sequence name is too long")},
        {"200000 transcript words", transcript(200'000), std::nullopt},
        {"200001 transcript words", transcript(200'001), DocumentError::limit("the transcript is too long")},
        {"transcript words that are no list",
         [](Document& d) { seq(d).extra.insert("transcript", json::parse(R"({"words": {}})").value()); },
         std::nullopt},
        {"transcript that is a list",
         [](Document& d) { seq(d).extra.insert("transcript", json::Array(200'001)); }, std::nullopt},
        {"caption of length 0", caption(r(2), r(2)), std::nullopt},
        {"caption ending before it starts", caption(r(2), r(1)),
         DocumentError::damaged("a caption ends before it starts")},
    });
}

TEST(ValidateDocument, ClipSettingRules) {
    auto effects = [](size_t n) {
        return [n](Document& d) {
            clip(d).effects = make_shared_list(std::vector<Effect>(n, Effect{1, "glow", true, {}}));
        };
    };
    // Builds one effect with a chosen kind and number of settings, so the limits of 64 bytes for
    // the kind and 64 settings can be tested apart. Breaking either gives the same message.
    auto effect = [](std::string kind, size_t params) {
        return [=](Document& d) {
            Effect e{1, kind, true, {}};
            // Numbered names keep the map keys distinct; equal names would merge and leave fewer
            // settings than asked for.
            for (size_t i = 0; i < params; ++i)
                e.params[fmt::format("p{:03}", i)] = Param{};
            clip(d).effects = make_shared_list(std::vector<Effect>{e});
        };
    };
    // The text is split between the constant value and a key, so neither half is near the limit.
    // For 2,097,153 bytes the halves are 1,048,576 and 1,048,577, and the refusal shows that the
    // lengths are added up. The second key holds a number and adds no text.
    auto effect_text = [](size_t bytes) {
        return [=](Document& d) {
            Effect e{1, "caption", true, {}};
            Param& p = e.params["text"];
            p.value = ParamValue::text(std::string(bytes / 2, 't'));
            p.keys = {key(r(0), ParamValue::text(std::string(bytes - bytes / 2, 'k'))),
                      key(r(1), ParamValue::number(1))};
            clip(d).effects = make_shared_list(std::vector<Effect>{e});
        };
    };
    // chars() makes the title twice as long in bytes as in characters, so 2000 characters passing
    // means the limit is counted in characters.
    auto title_text = [](size_t n) {
        return [=](Document& d) {
            json::Object fields;
            fields.insert("text", chars(n));
            clip(d).source = ClipSource::title(std::move(fields));
        };
    };
    // {"pad":"..."} is 10 bytes around its text.
    auto title_bytes = [](size_t total) {
        return [=](Document& d) {
            json::Object fields;
            // A total of 65,536 needs 65,526 letters. The letter p is written to JSON without
            // escaping, so each adds exactly one byte. The total must be at least 10.
            fields.insert("pad", std::string(total - 10, 'p'));
            clip(d).source = ClipSource::title(std::move(fields));
        };
    };
    const auto too_many_settings = DocumentError::limit("an effect has too many settings");
    run({
        {"32 effects", effects(32), std::nullopt},
        {"33 effects", effects(33), DocumentError::limit("too many effects on a clip")},
        {"clip name of 1000 characters", [](Document& d) { clip(d).name = chars(1000); }, std::nullopt},
        {"clip name of 1001 characters", [](Document& d) { clip(d).name = chars(1001); },
         DocumentError::limit("a clip name is too long")},
        {"effect kind of 64 bytes and 64 settings", effect(std::string(64, 'k'), 64), std::nullopt},
        {"effect kind of 65 bytes", effect(std::string(65, 'k'), 0), too_many_settings},
        {"65 settings", effect("glow", 65), too_many_settings},
        {"effect texts of 2097152 bytes", effect_text(2'097'152), std::nullopt},
        {"effect texts of 2097153 bytes", effect_text(2'097'153),
         DocumentError::limit("an effect setting is too long")},
        {"title of 2000 characters", title_text(2000), std::nullopt},
        {"title of 2001 characters", title_text(2001), DocumentError::limit("a title is too long")},
        {"title settings of 65536 bytes", title_bytes(65'536), std::nullopt},
        {"title settings of 65537 bytes", title_bytes(65'537),
         DocumentError::limit("a title has too many settings")},
    });
}

// Whatever the writer refuses is refused here, so no edit can leave a project that cannot be
// saved: numbers that are not finite and texts that are not UTF-8, in the records and in what they
// keep.
TEST(ValidateDocument, WhatCannotBeSavedIsRefused) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The byte 0xff never occurs in UTF-8, so one of them makes the whole text invalid.
    const std::string bad = "a\xff";
    // The wording tells where a bad value was found: this one is for texts in the records' own
    // fields, the two below for JSON values in extra or in a title.
    const DocumentError not_text = DocumentError::damaged("a text is not valid UTF-8");
    const DocumentError kept_number = DocumentError::damaged("not writable as JSON: a number is not finite");
    const DocumentError kept_text = DocumentError::damaged("not writable as JSON: a text is not valid UTF-8");
    // The transition sits at 2 s, where clips 3 and 4 meet, and its length keeps the default, so
    // its setting is the one thing at fault.
    auto transition_with = [](Param p) {
        return [p](Document& d) {
            Transition t;
            t.at = r(2);
            t.params.emplace("softness", p);
            video(d).transitions = make_shared_list(std::vector<Transition>{t});
        };
    };
    // The constant and the key value are both finite and only the easing speed is NaN, so the
    // easing itself must be checked. In a transition this reports "a setting is not a number", not
    // the range message that a clip's setting gives.
    Param eased = Param::constant(ParamValue::number(1));
    eased.keys = {key(r(0), ParamValue::number(1))};
    eased.keys[0].ease_out.speed = std::nan("");
    run({
        {"colour clip of finite channels",
         [](Document& d) { clip(d).source = ClipSource::color({1, 0.5f, 0, 1}); }, std::nullopt},
        {"colour clip read as infinite",
         [&](Document& d) { clip(d).source = ClipSource::color({kInf, 0, 0, 1}); },
         damaged_media("clip 3 has a colour that is not a number")},
        {"colour clip NaN", [](Document& d) { clip(d, 1).source = ClipSource::color({0, 0, 0, NAN}); },
         damaged_media("clip 4 has a colour that is not a number")},
        {"transition setting infinite", transition_with(Param::constant(ParamValue::color({0, kInf, 0, 1}))),
         damaged_media("a setting is not a number")},
        {"transition easing NaN", transition_with(eased), damaged_media("a setting is not a number")},
        {"media path not UTF-8", [&](Document& d) { media(d).path = "/media/" + bad + ".mov"; },
         DocumentError::damaged("the path of media 10 is not valid UTF-8")},
        {"proxy path not UTF-8", [&](Document& d) { media(d).proxy = std::filesystem::path(bad); },
         DocumentError::damaged("the path of media 10 is not valid UTF-8")},
        {"media name", [&](Document& d) { media(d).name = bad; }, not_text},
        {"clip name", [&](Document& d) { clip(d).name = bad; }, not_text},
        {"track name", [&](Document& d) { video(d).name = bad; }, not_text},
        {"sequence name", [&](Document& d) { seq(d).name = bad; }, not_text},
        {"bin name", [&](Document& d) { d.bins.push_back(Bin{11, bad, {}}); }, not_text},
        {"marker note",
         [&](Document& d) {
             Marker m;
             m.note = bad;
             seq(d).markers = make_shared_list(std::vector<Marker>{m});
         },
         not_text},
        {"caption speaker",
         [&](Document& d) {
             // The bad text is in the last field and the caption's own text is fine, so the
             // speaker is checked in its own right.
             seq(d).captions = make_shared_list(std::vector<Caption>{Caption{r(0), r(1), "hi", bad}});
         },
         not_text},
        {"clip setting text",
         [&](Document& d) { clip(d).transform.make_writable().opacity = Param::constant(ParamValue::text(bad)); }, not_text},
        {"effect setting text",
         [&](Document& d) {
             Effect e;
             e.kind = "text";
             e.params.emplace("font", Param::constant(ParamValue::text(bad)));
             clip(d).effects = make_shared_list(std::vector<Effect>{e});
         },
         not_text},
        {"effect setting name",
         [&](Document& d) {
             Effect e;
             e.kind = "blur";
             // Here the map key is the bad text and the value is an ordinary number, so names must
             // be checked as well as values.
             e.params.emplace(bad, Param::constant(ParamValue::number(1)));
             clip(d).effects = make_shared_list(std::vector<Effect>{e});
         },
         not_text},
        {"kept number of a clip",
         [](Document& d) { clip(d).extra.insert("gain", std::numeric_limits<double>::infinity()); }, kept_number},
        {"kept text of a sequence", [&](Document& d) { seq(d).extra.insert("note", bad); }, kept_text},
        {"kept key of the document", [&](Document& d) { d.extra.insert(bad, 1); }, kept_text},
        {"title settings", [&](Document& d) { clip(d).source = ClipSource::title(json::Object{}); }, std::nullopt},
        {"title text not UTF-8",
         [&](Document& d) {
             json::Object fields;
             // Title fields are kept as JSON, so this gives the error for kept text and not the
             // one for clip names.
             fields.insert("text", bad);
             clip(d).source = ClipSource::title(std::move(fields));
         },
         kept_text},
        {"kept values that can be written", [](Document& d) { seq(d).extra.insert("note", "fine"); }, std::nullopt},
    });

    // A kept object found writable is not walked again, but a changed copy of it is.
    Document d = base();
    // The first validation finds this object writable, which sets up the question of whether a
    // later copy wrongly inherits that result.
    seq(d).extra.insert("note", "fine");
    ASSERT_TRUE(validate_document(d));
    Document edited = d;
    // Write access separates the copy's sequence from the original, so the NaN goes into the copy
    // alone. It must be found even though the original has already passed.
    seq(edited).extra.insert("gain", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(validate_document(edited).error(), kept_number);
    // The original must still pass, which shows that neither the edit nor its refusal reached the
    // document it was copied from.
    EXPECT_TRUE(validate_document(d));
}

TEST(ValidateDocument, StepAComesBeforeStepB) {
    Document d = base();
    // 501 bins alone give "too many bins", a step B error. With the empty clip added, the step A
    // error must be the one returned.
    d.bins.resize(501);
    clip(d).duration = r(0);
    auto got = validate_document(d);
    // The test must stop here if validation passes, because the lines below read the error.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), damaged_media("clip 3 has no length"));
    // to_string puts the kind of error before the text, and the text already has the prefix from
    // damaged_media, so "damaged" appears twice.
    EXPECT_EQ(to_string(got.error()), "damaged: damaged media data: clip 3 has no length");
}

TEST(ValidateDocument, ChecksOnlyReads) {
    Document d = base();
    // The copy has to be made before validation, so that both documents start out sharing one
    // sequence list.
    Document copy = d;
    ASSERT_TRUE(validate_document(d));
    // Asking for write access to a shared list would give d a list of its own. If the two still
    // share it, validation has not detached it.
    EXPECT_TRUE(d.timeline.sequences.shares_with(copy.timeline.sequences));
}

}  // namespace
}  // namespace document
