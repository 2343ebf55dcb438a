/*
 * Runs JSON text through the track and transition readers and compares what the writers give back,
 * or the message of a refusal. The js helper takes JSON with single quotes and text returns it in
 * the same manner, so the cases stay legible inside C++ strings. Comparing whole written texts
 * also fixes the order of the keys and the form of the numbers, so a changed default or a moved
 * key fails here.
 */
#include "document/track_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "document/json_test_util.h"

namespace document {
namespace {

using testing::js;
using testing::text;
using time::Rational;

// Only id, kind and clips are given; the other eight keys are filled from defaults on reading and
// still written out, so the written text does not depend on which keys the input left away.
TEST(TrackJson, MinimalTrackIsWrittenWithAllElevenKeys) {
    auto track = read_track(js("{'id': 1, 'kind': 'audio', 'clips': []}"));
    ASSERT_TRUE(track.has_value()) << track.error().message;
    EXPECT_EQ(track->kind, TrackKind::audio);
    EXPECT_EQ(track->role, TrackRole::none);
    EXPECT_FALSE(track->locked || track->muted || track->solo);
    EXPECT_EQ(text(write_track_json(*track)),
              "{'id':1,'kind':'audio','name':'','clips':[],'transitions':[],'locked':false,'muted':false,"
              "'solo':false,'volume_db':0.0,'pan':0.0,'role':'none'}");
}

// Known keys come out in the writer's fixed order, wherever they stood in the input. Here b, color
// and a are scattered among them and end up behind role, in the order they had among themselves.
TEST(TrackJson, UnknownKeysAreKeptAfterRoleInTheirOrder) {
    auto track =
        read_track(js("{'b': 1, 'id': 1, 'color': 'red', 'kind': 'video', 'clips': [], 'a': {'x': [1.0]},"
                      " 'volume_db': -6, 'role': {'music': null}}"));
    ASSERT_TRUE(track.has_value()) << track.error().message;
    EXPECT_EQ(track->volume_db, -6.0);
    // The level was given as the integer -6 and is written as -6.0 because it passes through a
    // double, while the kept b stays 1 and the kept 1.0 stays 1.0. The role given as {'music':
    // null} comes back in its plain text form.
    EXPECT_EQ(text(write_track_json(*track)),
              "{'id':1,'kind':'video','name':'','clips':[],'transitions':[],'locked':false,'muted':false,"
              "'solo':false,'volume_db':-6.0,'pan':0.0,'role':'music','b':1,'color':'red','a':{'x':[1.0]}}");
}

TEST(TrackJson, Refusals) {
    struct Case {
        const char* json;
        const char* message_part;
    };
    // The first row lacks clips as well as id, and the message names id. An id written 3.0 is
    // refused for its type, but -1 for its value. A null does not stand for a default: role,
    // locked, volume_db and transitions may be absent but not null. Clips and tracks have no array
    // form here, unlike transitions.
    const Case cases[] = {
        {"{'kind': 'video'}", "missing field \"id\""},
        {"{'id': 1, 'clips': []}", "missing field \"kind\""},
        {"{'id': 1, 'kind': 'video'}", "missing field \"clips\""},
        {"{'id': 3.0, 'kind': 'video', 'clips': []}", "invalid type: float 3.0"},
        {"{'id': -1, 'kind': 'video', 'clips': []}", "invalid value: negative integer -1"},
        {"{'id': 1, 'kind': 'Video', 'clips': []}",
         "unknown variant \"Video\", expected one of \"video\", \"audio\""},
        {"{'id': 1, 'kind': 'video', 'clips': [], 'role': 'Music'}",
         "expected one of \"none\", \"dialogue\", \"music\", \"effects\", \"ambience\""},
        {"{'id': 1, 'kind': 'video', 'clips': [], 'role': null}", "invalid type: null"},
        {"{'id': 1, 'kind': 'video', 'clips': [], 'locked': null}", "expected a boolean"},
        {"{'id': 1, 'kind': 'video', 'clips': [], 'volume_db': null}", "expected a number"},
        {"{'id': 1, 'kind': 'video', 'clips': [3]}", "expected Clip"},
        {"{'id': 1, 'kind': 'video', 'clips': [[1, {'kind': 'adjustment'}, '0', '1']]}", "expected Clip"},
        {"{'id': 1, 'kind': 'video', 'clips': {}}", "expected a sequence"},
        {"{'id': 1, 'kind': 'video', 'clips': [], 'transitions': null}", "expected a sequence"},
        {"[1, 'video', []]", "expected Track"},
    };
    for (const Case& c : cases) {
        auto track = read_track(js(c.json));
        // This has to stop the test when a value was read, since the next check looks at the
        // error, which is there only after a refusal.
        ASSERT_FALSE(track.has_value()) << c.json;
        EXPECT_NE(track.error().message.find(c.message_part), std::string::npos)
            << c.json << " -> " << track.error().message;
    }
}

// The array form needs its first four elements; a missing alignment becomes center and missing
// params an empty object, both of which are written out. Writing gives the object form whichever
// form was read.
TEST(TransitionJson, ArrayAndObjectForms) {
    auto tr = read_transition_json(js("[7, 'wipe', '1', '1/2']"));
    ASSERT_TRUE(tr.has_value()) << tr.error().message;
    EXPECT_EQ(tr->id, 7u);
    EXPECT_EQ(tr->kind, TransitionKind::of(TransitionKind::Code::wipe));
    EXPECT_EQ(tr->at, Rational::integer(1));
    EXPECT_EQ(tr->duration, Rational::make(1, 2));
    EXPECT_EQ(tr->alignment, TransitionAlignment::center);
    EXPECT_EQ(text(write_transition_json(*tr)),
              "{'id':7,'kind':'wipe','at':'1','duration':'1/2','alignment':'center','params':{}}");

    // Lengths 3 and 7 lie just outside the accepted 4 to 6 on either side.
    EXPECT_EQ(read_transition_json(js("[7, 'wipe', '1']")).error().message,
              "invalid length 3, expected an array of 4 to 6 elements (Transition)");
    EXPECT_FALSE(read_transition_json(js("[7, 'wipe', '1', '1', 'center', {}, 1]")).has_value());

    // The keys stand in mixed order to show that only their names count. A duration of zero is
    // accepted, and lost is absent from the written text, whereas a track would have kept it. The
    // parameter value 1 comes back as 1.0.
    auto object =
        read_transition_json(js("{'duration': '0', 'at': '2', 'kind': {'other': 'x'}, 'id': 1, "
                                "'alignment': 'end_at_cut', 'lost': 1, 'params': {'s': {'value': 1}}}"));
    ASSERT_TRUE(object.has_value()) << object.error().message;
    EXPECT_EQ(object->kind, TransitionKind::other("x"));
    EXPECT_EQ(text(write_transition_json(*object)),
              "{'id':1,'kind':{'other':'x'},'at':'2','duration':'0','alignment':'end_at_cut',"
              "'params':{'s':{'value':1.0}}}");
}

TEST(TransitionJson, Kinds) {
    struct Case {
        const char* kind;
        bool ok;
        const char* written;
    };
    // A named kind may be a text or an object with that one key and null. The kind other needs a
    // text of its own, so the bare name, a number and null are refused there. Names are matched
    // with their case, and an object with two keys is ambiguous and refused.
    const Case cases[] = {
        {"{'wipe': null}", true, "'wipe'"},
        {"'cross_fade'", true, "'cross_fade'"},
        {"'other'", false, ""},
        {"{'other': 3}", false, ""},
        {"{'other': null}", false, ""},
        {"{'wipe': 1}", false, ""},
        {"'Wipe'", false, ""},
        {"{'wipe': null, 'iris': null}", false, ""},
        {"null", false, ""},
    };
    for (const Case& c : cases) {
        auto tr = read_transition_json(
            js(std::string("{'id': 1, 'at': '0', 'duration': '1', 'kind': ") + c.kind + "}"));
        ASSERT_EQ(tr.has_value(), c.ok) << c.kind;
        if (c.ok) {
            // Searching for the key together with its value ties the match to the kind field;
            // {'wipe': null} has to come out as the short 'wipe'.
            EXPECT_NE(text(write_transition_json(*tr)).find(std::string("'kind':") + c.written),
                      std::string::npos);
        }
    }
    auto missing = read_transition_json(js("{'id': 1, 'duration': '1', 'kind': 'iris'}"));
    EXPECT_EQ(missing.error().message, "missing field \"at\"");
    // An unknown name does not turn into the kind other by itself. The message lists the accepted
    // names in a fixed order, so adding or moving a kind changes this text.
    auto unknown = read_transition_json(js("{'id': 1, 'at': '0', 'duration': '1', 'kind': 'fade'}"));
    EXPECT_EQ(
        unknown.error().message,
        "unknown variant \"fade\", expected one of \"cross_dissolve\", \"dip_to_black\", \"dip_to_white\", "
        "\"wipe\", \"slide\", \"push\", \"iris\", \"zoom\", \"cross_fade\", \"other\"");
}

// JSON has no infinity, so the level is written as null, and null is refused as a level on
// reading. Such a track can be written but not read back.
TEST(TrackJson, NonFiniteLevelIsWrittenAsNull) {
    Track track;
    track.volume_db = std::numeric_limits<double>::infinity();
    const std::string written = text(write_track_json(track));
    EXPECT_NE(written.find("'volume_db':null"), std::string::npos);
    EXPECT_FALSE(read_track(json::parse(json::to_text(write_track_json(track))).value()).has_value());
}

}  // namespace
}  // namespace document
