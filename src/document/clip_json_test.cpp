/*
 * Pins down the JSON form of clips and of their sources: what is accepted, what is refused with
 * which message, and the exact text written back. Most clip cases start from one minimal clip and
 * add members to it, then either inspect the Clip, look for a piece of the written text, or look
 * for a piece of the error. The source tests work on whole values and compare whole texts and
 * messages. Since the expected strings contain key order, number format and error wording, a
 * change to any of these in the readers or writers shows up here.
 */
#include "document/clip_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "document/clip_source_json.h"
#include "document/json_test_util.h"

namespace document {
namespace {

using testing::js;
using testing::text;
using time::Rational;

// Holds just the four required keys, so everything else in the clip that is read comes from
// defaults. JSON in these tests is written with single quotes; js() reads that form and text()
// produces it.
constexpr const char* kMinimal =
    "{'id': 5, 'source': {'kind': 'media', 'media': 1}, 'start': '2', 'duration': '3/2'}";

// The minimal clip as written back, with ${...} for the parts a test changes.
constexpr const char* kMinimalWritten =
    "{'id':5,'name':'','source':{'kind':'media','media':1},'start':'2','duration':'3/2','source_in':'0',"
    "'speed':{'ratio':1.0,'reverse':false,'keep_pitch':true},'conform':'time','enabled':true,"
    "'transform':{'position':{'value':[0.0,0.0]},'scale':{'value':100.0},'rotation':{'value':0.0},"
    "'anchor':{'value':[0.0,0.0]},'opacity':{'value':100.0},'flip_h':false,'flip_v':false,"
    "'crop':[0.0,0.0,0.0,0.0]},'blend':'normal','audio':{'volume_db':{'value':0.0},'pan':{'value':0.0},"
    "'mute':false,'fade_in':'0','fade_out':'0'},'effects':[]}";

// The minimal clip with more members put in.
json::Value minimal_with(std::string_view members) {
    // Drops the closing brace, appends the members and closes the object again. A member that
    // kMinimal already has, such as 'id' or 'source', then stands in the text twice, and the cases
    // that repeat one rely on the later value being the one that is read.
    std::string t = kMinimal;
    t.pop_back();
    t += ", ";
    t += members;
    t += "}";
    return js(t);
}

TEST(ClipJson, MinimalClipTakesTheDefaultsAndWritesEveryKey) {
    auto clip = read_clip_json(js(kMinimal));
    ASSERT_TRUE(clip.has_value()) << clip.error().message;
    Clip want;
    want.id = 5;
    want.source = ClipSource::media(1);
    // '2' and '3/2' are whole and fractional forms of the same time string, and both must come
    // back exactly as written.
    want.start = Rational::integer(2);
    want.duration = Rational::make(3, 2);
    // Equal apart from the effect lists, which are two separate empty lists.
    want.effects = clip->effects;
    EXPECT_EQ(*clip, want);
    EXPECT_TRUE(clip->extra.empty());
    EXPECT_EQ(text(write_clip_json(*clip)), kMinimalWritten);
}

// Several keys may be missing at once, but the error names only the first in the order of the
// reader's table. The second case lacks both start and duration and reports start; the third lacks
// id and source and reports id.
TEST(ClipJson, FirstMissingRequiredKeyInDeclarationOrder) {
    struct Case {
        const char* json;
        const char* missing;
    };
    const Case cases[] = {
        {"{'id': 5, 'source': {'kind': 'adjustment'}, 'start': '2'}", "duration"},
        {"{'id': 5, 'source': {'kind': 'adjustment'}}", "start"},
        {"{'start': '2', 'duration': '1'}", "id"},
        {"{'id': 1, 'start': '2', 'duration': '1'}", "source"},
    };
    for (const Case& c : cases) {
        auto clip = read_clip_json(js(c.json));
        ASSERT_FALSE(clip.has_value()) << c.json;
        EXPECT_EQ(clip.error().message, std::string("missing field \"") + c.missing + "\"");
    }
}

TEST(ClipJson, OptionalKeysAndTheirWrittenPlace) {
    // The members are given out of their written order on purpose, and 'start' uses the form with
    // a trailing s, which must be read as well.
    auto clip = read_clip_json(
        minimal_with("'time_remap': {'value': 1}, 'link': 9, 'b': 1, 'a': [2], 'start': '2s'"));
    ASSERT_TRUE(clip.has_value()) << clip.error().message;
    EXPECT_EQ(clip->link, 9u);
    ASSERT_TRUE(clip->time_remap.has_value());
    const std::string written = text(write_clip_json(*clip));
    // The link was given after time_remap but is written in its own place, between enabled and
    // transform.
    EXPECT_NE(written.find("'enabled':true,'link':9,'transform':"), std::string::npos) << written;
    // The unknown keys keep the order of the input, b before a, and are not sorted. The remap
    // value 1 is written as 1.0 because it is held as a double.
    EXPECT_NE(written.find("'effects':[],'time_remap':{'value':1.0},'b':1,'a':[2]}"), std::string::npos)
        << written;

    // A null counts as not set, so the written text is the same as for a clip that never had these
    // keys.
    auto nulls = read_clip_json(minimal_with("'link': null, 'time_remap': null"));
    ASSERT_TRUE(nulls.has_value());
    EXPECT_FALSE(nulls->link.has_value());
    EXPECT_FALSE(nulls->time_remap.has_value());
    EXPECT_EQ(text(write_clip_json(*nulls)), kMinimalWritten);
}

// Mixes both forms of the sub-records. An array may stop early once the required fields are
// covered: the speed has one value of three, the transform six of eight, and the rest keep their
// defaults. An enum name may also come as an object with a null value, as in {'frames': null}.
TEST(ClipJson, SubRecordsFromObjectsAndArrays) {
    auto clip = read_clip_json(
        minimal_with("'speed': [2], 'conform': {'frames': null}, 'blend': 'soft_light', "
                     "'transform': [{'value': [1, 2]}, {'value': 50}, {'value': 0}, {'value': [0, 0]}, "
                     "{'value': 100}, true], "
                     "'audio': {'volume_db': {'value': -6}, 'pan': {'value': 0}, 'fade_in': '1/2', 'x': 1}, "
                     "'effects': [{'id': 3, 'kind': 'glow'}, [4, 'blur', false, {'b': {'value': 1}, 'a': "
                     "{'value': 2}}]]"));
    ASSERT_TRUE(clip.has_value()) << clip.error().message;
    EXPECT_EQ(clip->speed, (Speed{2.0, false, true}));
    EXPECT_EQ(clip->conform, ConformMode::frames);
    EXPECT_EQ(clip->blend, ClipBlend::soft_light);
    EXPECT_EQ(clip->transform->scale, Param::constant(ParamValue::number(50)));
    // The sixth value of the transform array is flip_h; the array ends there, so flip_v stays
    // false.
    EXPECT_TRUE(clip->transform->flip_h);
    EXPECT_FALSE(clip->transform->flip_v);
    EXPECT_EQ(clip->audio->fade_in, Rational::make(1, 2));
    ASSERT_EQ(clip->effects->size(), 2u);
    // The first effect does not mention enabled and gets true; the second sets it to false as the
    // third value of its array.
    EXPECT_TRUE((*clip->effects)[0]->enabled);
    EXPECT_FALSE((*clip->effects)[1]->enabled);

    const std::string written = text(write_clip_json(*clip));
    EXPECT_NE(written.find("'conform':'frames'"), std::string::npos);
    // Effect params are written sorted by name, a before b, although the input had b first. This
    // differs from the kept keys of a clip, which stay in input order.
    EXPECT_NE(written.find(
                  "'effects':[{'id':3,'kind':'glow','enabled':true,'params':{}},"
                  "{'id':4,'kind':'blur','enabled':false,'params':{'a':{'value':2.0},'b':{'value':1.0}}}]"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("'fade_in':'1/2'"), std::string::npos);
    // Only the clip itself keeps unknown keys. The 'x' inside the audio object is lost when the
    // clip is written.
    EXPECT_EQ(written.find("'x'"), std::string::npos);
}

// Each case adds one bad member to a clip that would otherwise read, so the error can only come
// from that member. The same gap is reported differently by form: a transform object without
// opacity has a missing field, while an array of four values has an invalid length.
TEST(ClipJson, Refusals) {
    struct Case {
        const char* members;
        const char* message_part;
    };
    // An integer must be written as one: 5.0 and 5e0 are both refused as floats for 'id', though
    // their value is whole. Names match exactly, so 'Frames' and 'soft-light' are unknown. An
    // empty object is refused for speed because ratio is required.
    const Case cases[] = {
        {"'start': 2", "expected a string"},
        {"'link': -1", "invalid value: negative integer -1"},
        {"'link': 9.5", "invalid type: float 9.5"},
        {"'id': 5.0", "invalid type: float 5.0"},
        {"'id': 5e0", "invalid type: float 5.0"},
        {"'speed': []", "invalid length 0"},
        {"'speed': [1, false, true, 0]", "invalid length 4"},
        {"'speed': {}", "missing field \"ratio\""},
        {"'speed': 'fast'", "expected Speed"},
        {"'transform': {'position': {'value': [0, 0]}, 'scale': {'value': 1}, 'rotation': {'value': 0}, "
         "'anchor': {'value': [0, 0]}}",
         "missing field \"opacity\""},
        {"'transform': [{'value': 1}, {'value': 1}, {'value': 1}, {'value': 1}]", "invalid length 4"},
        {"'conform': 'Frames'", "unknown variant \"Frames\""},
        {"'blend': 'soft-light'",
         "expected one of \"normal\", \"multiply\", \"screen\", \"overlay\", \"add\", \"lighten\", "
         "\"darken\", "
         "\"difference\", \"soft_light\", \"hard_light\", \"color\", \"luminosity\""},
        {"'enabled': null", "expected a boolean"},
        {"'enabled': 1", "expected a boolean"},
        {"'name': null", "expected a string"},
        {"'effects': {}", "expected a sequence"},
        {"'effects': [{'id': 3}]", "missing field \"kind\""},
        {"'effects': [[3]]", "invalid length 1"},
        {"'effects': [{'id': 3, 'kind': 'glow', 'params': []}]", "expected a map"},
        {"'audio': {'volume_db': {'value': 0}}", "missing field \"pan\""},
        {"'audio': {'volume_db': {'value': 0}, 'pan': {'value': 0}, 'fade_out': 1}", "expected a string"},
        {"'source': null", "expected a tagged source"},
        {"'time_remap': 1", "expected Param"},
    };
    for (const Case& c : cases) {
        auto clip = read_clip_json(minimal_with(c.members));
        ASSERT_FALSE(clip.has_value()) << c.members;
        // Looks for a part of the message only, so a case can hold just the words that tell its
        // error apart.
        EXPECT_NE(clip.error().message.find(c.message_part), std::string::npos)
            << c.members << " -> " << clip.error().message;
    }
}

// A good crop is read from the object form. The bad ones go through the array form, where both
// flips must be spelled out because crop is the eighth value: too short, too long, a string among
// the numbers, and null.
TEST(ClipJson, Crop) {
    auto clip = read_clip_json(minimal_with(
        "'transform': {'position': {'value': [0, 0]}, 'scale': {'value': 1}, 'rotation': {'value': 0}, "
        "'anchor': {'value': [0, 0]}, 'opacity': {'value': 1}, 'crop': [10, 0, 10, 0]}"));
    ASSERT_TRUE(clip.has_value()) << clip.error().message;
    EXPECT_EQ(clip->transform->crop, (std::array<double, 4>{10, 0, 10, 0}));
    for (const char* crop : {"[1, 2, 3]", "[1, 2, 3, 4, 5]", "[0, 0, 0, '1']", "null"}) {
        std::string members = std::string("'transform': [{'value': [0, 0]}, {'value': 1}, {'value': 0}, ") +
                              "{'value': [0, 0]}, {'value': 1}, false, false, " + crop + "]";
        EXPECT_FALSE(read_clip_json(minimal_with(members)).has_value()) << crop;
    }
}

TEST(ClipJson, NonFiniteRatioAndCropAreWrittenAsNull) {
    auto clip = read_clip_json(js(kMinimal));
    ASSERT_TRUE(clip.has_value());
    clip->speed.ratio = std::numeric_limits<double>::quiet_NaN();
    // The minimal clip has no transform of its own and holds the shared default record, so the
    // change has to go through make_writable() to stay with this clip.
    clip->transform.make_writable().crop[2] = std::numeric_limits<double>::infinity();
    const std::string written = text(write_clip_json(*clip));
    EXPECT_NE(written.find("'ratio':null"), std::string::npos);
    EXPECT_NE(written.find("'crop':[0.0,0.0,null,0.0]"), std::string::npos);
    // JSON has no NaN or infinity, so null takes their place in the text. Reading that text back
    // fails, because neither ratio nor a crop element accepts null.
    EXPECT_FALSE(read_clip_json(json::parse(json::to_text(write_clip_json(*clip))).value()).has_value());
}

// The kind is written first whatever its place in the input, and keys that do not belong to the
// kind are dropped: 'note' on a media source, 'color' on an adjustment.
TEST(ClipSourceJson, VariantsAndTheirWrittenForm) {
    struct Case {
        const char* json;
        const char* written;
    };
    // 18446744073709551615 is the largest uint64_t and must survive digit for digit, which a
    // detour through double would not allow. Colour parts are held as float, so 0.1 comes back as
    // 0.10000000149011612 while 0.5 and 0.25 are exact. Title fields keep their input order at
    // every level, z before text before a.
    const Case cases[] = {
        {"{'media': 3, 'kind': 'media', 'note': 1}", "{'kind':'media','media':3}"},
        {"{'kind': 'sequence', 'sequence': 18446744073709551615}",
         "{'kind':'sequence','sequence':18446744073709551615}"},
        {"{'kind': 'color', 'color': [1, 0, 0, 1]}", "{'kind':'color','color':[1.0,0.0,0.0,1.0]}"},
        {"{'kind': 'color', 'color': [0.1, 0.5, 0.25, 1]}",
         "{'kind':'color','color':[0.10000000149011612,0.5,0.25,1.0]}"},
        {"{'kind': 'adjustment', 'color': [1, 0, 0, 1]}", "{'kind':'adjustment'}"},
        {"{'kind': 'title', 'fields': {'z': 1, 'text': 'Hi', 'a': {'b': [1.5]}}}",
         "{'kind':'title','fields':{'z':1,'text':'Hi','a':{'b':[1.5]}}}"},
        {"['media', 7]", "{'kind':'media','media':7}"},
        {"['adjustment']", "{'kind':'adjustment'}"},
    };
    for (const Case& c : cases) {
        auto source = read_clip_source_json(js(c.json));
        ASSERT_TRUE(source.has_value()) << c.json << ": " << source.error().message;
        EXPECT_EQ(text(write_clip_source_json(*source)), c.written) << c.json;
    }
}

TEST(ClipSourceJson, Refusals) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Number checks come in two kinds: -1 is an integer out of range, an invalid value, while 1.0
    // is a float and so an invalid type. For the array form, a short one is described by the key
    // it lacks, so [] misses kind and ['media'] misses media; only a surplus value is a length
    // error.
    const Case cases[] = {
        {"{'media': 3}", "missing field \"kind\""},
        {"{'kind': 'Media', 'media': 3}",
         "unknown variant \"Media\", expected one of \"media\", \"sequence\", \"color\", \"title\", "
         "\"adjustment\""},
        {"{'kind': 'media'}", "missing field \"media\""},
        {"{'kind': 'title'}", "missing field \"fields\""},
        {"{'kind': 'sequence', 'sequence': -1}",
         "invalid value: negative integer -1, expected an integer from 0 to 18446744073709551615"},
        {"{'kind': 'sequence', 'sequence': 1.0}",
         "invalid type: float 1.0, expected an integer from 0 to 18446744073709551615"},
        {"{'kind': 'color', 'color': [1, 0, 0]}", "invalid length 3, expected an array of 4 numbers"},
        {"{'kind': 'color', 'color': [1, 0, 0, 1, 1]}", "invalid length 5, expected an array of 4 numbers"},
        {"{'kind': 'color', 'color': [1, 0, 0, '1']}", "invalid type: string, expected a number"},
        {"{'kind': 'title', 'fields': []}", "invalid type: array, expected an object of title settings"},
        {"{'kind': 3}", "invalid type: unsigned integer 3, expected a string"},
        {"null", "invalid type: null, expected a tagged source (an object with \"kind\")"},
        {"3", "invalid type: unsigned integer 3, expected a tagged source (an object with \"kind\")"},
        {"'media'", "invalid type: string, expected a tagged source (an object with \"kind\")"},
        {"[]", "missing field \"kind\""},
        {"['media']", "missing field \"media\""},
        {"['media', 1, 2]", "invalid length 3, expected an array of a kind and its value"},
    };
    for (const Case& c : cases) {
        auto source = read_clip_source_json(js(c.json));
        ASSERT_FALSE(source.has_value()) << c.json;
        // Compares the whole message, unlike the clip refusals above, so any change in its wording
        // must be made here too.
        EXPECT_EQ(source.error().message, c.message) << c.json;
    }
}

}  // namespace
}  // namespace document
