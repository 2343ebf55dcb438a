/*
 * Reads sequences and video formats from short JSON texts, checks the structs, and writes some
 * back to compare the text. Inputs and expected texts use single quotes and pass through js and
 * text, which keeps the literals free of escapes. Most inputs are a minimal valid sequence from
 * sequence_with plus the members under test; the refusal tests run tables of bad inputs and look
 * for a part of each error message.
 */
#include "document/sequence_json.h"

#include <gtest/gtest.h>

#include "document/json_test_util.h"

namespace document {
namespace {

using testing::js;
using testing::text;
using time::Rational;

// A bare member without outer braces, to be spliced into an object. It leaves out drop_frame and
// pixel_aspect so that their defaults come into play.
constexpr const char* kVideo = "'video': {'width': 1920, 'height': 1080, 'rate': '25'}";

// Builds the smallest sequence the reader accepts and appends the given members. Since the
// required keys are already there, a test for a missing one has to write its whole object itself.
json::Value sequence_with(std::string_view members) {
    std::string t =
        std::string("{'id': 1, 'name': 'Main', ") + kVideo + ", 'video_tracks': [], 'audio_tracks': []";
    // The comma is added only when something follows it, as JSON allows no trailing comma.
    if (!members.empty()) {
        t += ", ";
        t += members;
    }
    t += "}";
    return js(t);
}

// Absent keys leave the struct initialisers in place. The whole text is compared, so this also
// fixes the order of the keys and shows that defaults are written out while an unset in_out is
// not.
TEST(SequenceJson, MinimalSequenceTakesTheDefaultsAndWritesThemBack) {
    auto s = read_sequence_json(sequence_with(""));
    ASSERT_TRUE(s.has_value()) << s.error().message;
    EXPECT_EQ(s->audio, (AudioFormat{48000, 2}));
    EXPECT_EQ(s->start_frame, 0);
    EXPECT_EQ(s->video.rate, (time::FrameRate{25, 1}));
    EXPECT_EQ(s->video.pixel_aspect, (PixelAspect{1, 1}));
    EXPECT_FALSE(s->in_out.has_value());
    EXPECT_EQ(text(write_sequence_json(*s)),
              "{'id':1,'name':'Main','video':{'width':1920,'height':1080,'rate':'25/1','drop_frame':false,"
              "'pixel_aspect':[1,1]},'audio':{'sample_rate':48000,'channels':2},'start_frame':0,"
              "'video_tracks':[],'audio_tracks':[],'markers':[],'captions':[]}");
}

// Unknown keys appear at three levels: 'lost' in a marker and 'x' in the range are dropped, while
// 'transcript' and 'caption_style' on the sequence are kept. Objects and arrays are mixed in one
// list, since each element is read on its own.
TEST(SequenceJson, MarkersCaptionsInOutAndKeptKeys) {
    auto s =
        read_sequence_json(sequence_with("'transcript': {'words': []}, 'markers': [{'id': 4, 'time': '1', "
                                         "'lost': 1}, {'id': 5, 'time': '2', 'color': null},"
                                         " [6, '3', '1/2', 'n', 'note', 'red']], 'captions': [{'start': '0', "
                                         "'end': '1', 'text': 'Hi', 'speaker': null},"
                                         " ['1', '2', 'Yo', 'Ann']], 'in_out': {'start': '1', 'duration': "
                                         "'5', 'x': 0}, 'caption_style': [5]"));
    ASSERT_TRUE(s.has_value()) << s.error().message;
    ASSERT_EQ(s->markers->size(), 3u);
    // The array form is matched by position: 6 is the id, '3' the time, '1/2' the duration, then
    // name, note and color.
    EXPECT_EQ(*(*s->markers)[2], (Marker{6, Rational::integer(3), Rational::make(1, 2), "n", "note", "red"}));
    EXPECT_FALSE((*s->markers)[1]->color.has_value());
    ASSERT_EQ(s->captions->size(), 2u);
    EXPECT_FALSE((*s->captions)[0]->speaker.has_value());
    EXPECT_EQ((*s->captions)[1]->speaker, "Ann");
    EXPECT_EQ(s->in_out, (time::TimeRange{Rational::integer(1), Rational::integer(5)}));
    // Only 'transcript' and 'caption_style' count here.
    EXPECT_EQ(s->extra.size(), 2u);
    const std::string written = text(write_sequence_json(*s));
    // The expected part runs up to the closing brace, so it also shows that the kept keys come
    // last, although 'transcript' stood first in the input.
    EXPECT_NE(
        written.find("'markers':[{'id':4,'time':'1','duration':'0','name':'','note':''},"
                     "{'id':5,'time':'2','duration':'0','name':'','note':''},"
                     "{'id':6,'time':'3','duration':'1/2','name':'n','note':'note','color':'red'}],"
                     "'captions':[{'start':'0','end':'1','text':'Hi'},{'start':'1','end':'2','text':'Yo',"
                     "'speaker':'Ann'}],'in_out':{'start':'1','duration':'5'},"
                     "'transcript':{'words':[]},'caption_style':[5]}"),
        std::string::npos)
        << written;

    // A null means different things by key: for in_out it is no range and is not written, while
    // for the unknown 'z' it is a value to keep.
    auto no_range = read_sequence_json(sequence_with("'in_out': null, 'z': null"));
    ASSERT_TRUE(no_range.has_value());
    EXPECT_NE(text(write_sequence_json(*no_range)).find("'captions':[],'z':null}"), std::string::npos);
}

TEST(SequenceJson, FormatsFromArraysAndEdgeValues) {
    auto s =
        read_sequence_json(js("{'id': 1, 'name': '', 'video': [640, 480, '29.97'], 'start_frame': -10,"
                              " 'audio': [44100, 1], 'video_tracks': [], 'audio_tracks': []}"));
    ASSERT_TRUE(s.has_value()) << s.error().message;
    // '29.97' is read as the exact 30000/1001, not as 2997/100.
    EXPECT_EQ(s->video, (VideoFormat{640, 480, {30000, 1001}, false, {1, 1}}));
    EXPECT_EQ(s->start_frame, -10);
    EXPECT_EQ(s->audio, (AudioFormat{44100, 1}));
    EXPECT_NE(text(write_sequence_json(*s)).find("'video':{'width':640,'height':480,'rate':'30000/1001'"),
              std::string::npos);

    // A zero pixel aspect is kept as read; the load-time checks are what refuse it.
    auto zero =
        read_sequence_json(js("{'id': 1, 'name': '', 'video': {'width': 1, 'height': 1, 'rate': '30/1', "
                              "'pixel_aspect': [0, 0], 'drop_frame': true}, 'video_tracks': [], "
                              "'audio_tracks': []}"));
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(zero->video.pixel_aspect, (PixelAspect{0, 0}));
    // The flag is stored as read next to a rate of 30/1; the reader does not weigh one field
    // against another.
    EXPECT_TRUE(zero->video.drop_frame);
    EXPECT_NE(text(write_sequence_json(*zero)).find("'pixel_aspect':[0,0]"), std::string::npos);
}

// The first table holds complete inputs, the second holds members added to a sequence that is
// otherwise valid, so only the added member can cause the refusal.
TEST(SequenceJson, Refusals) {
    struct Case {
        const char* json;
        const char* message_part;
    };
    // With several fields missing, the first in the table's order is reported: {'name': 'x'} also
    // lacks a video, yet the message names "id". A sequence has no array form, so [1, 'x'] is
    // refused as a whole.
    const Case cases[] = {
        {"{'name': 'x'}", "missing field \"id\""},
        {"{'id': 1, 'video_tracks': [], 'audio_tracks': []}", "missing field \"name\""},
        {"{'id': 1, 'name': 'x', 'video_tracks': [], 'audio_tracks': []}", "missing field \"video\""},
        {"{'id': 1, 'name': 'x', 'video': [1, 1, '25'], 'audio_tracks': []}",
         "missing field \"video_tracks\""},
        {"[1, 'x']", "expected Sequence"},
    };
    for (const Case& c : cases) {
        auto s = read_sequence_json(js(c.json));
        ASSERT_FALSE(s.has_value()) << c.json;
        EXPECT_NE(s.error().message.find(c.message_part), std::string::npos)
            << c.json << " -> " << s.error().message;
    }
    // 9223372036854775808 is 2^63, one more than an int64_t holds. The 'video_tracks' cases repeat
    // a key that sequence_with has already written as [], so they depend on the later value being
    // the one read.
    const Case members[] = {
        {"'in_out': {'start': '1'}", "missing field \"duration\""},
        {"'markers': [{'id': 1}]", "missing field \"time\""},
        {"'markers': [[1]]", "invalid length 1, expected an array of 2 to 6 elements (Marker)"},
        {"'markers': {}", "expected a sequence"},
        {"'captions': [{'start': '0', 'end': '1'}]", "missing field \"text\""},
        {"'captions': [['0', '1']]", "invalid length 2"},
        {"'audio': {'sample_rate': 48000}", "missing field \"channels\""},
        {"'audio': [1, 2, 3]", "invalid length 3"},
        {"'start_frame': 1.5", "invalid type: float 1.5"},
        {"'start_frame': 9223372036854775808", "invalid value"},
        {"'video_tracks': [3]", "expected Track"},
        {"'video_tracks': ['x']", "expected Track"},
        {"'video_tracks': {}", "expected a sequence"},
    };
    for (const Case& c : members) {
        auto s = read_sequence_json(sequence_with(c.json));
        ASSERT_FALSE(s.has_value()) << c.json;
        EXPECT_NE(s.error().message.find(c.message_part), std::string::npos)
            << c.json << " -> " << s.error().message;
    }
}

// Calls the format reader directly, so no sequence is needed around the value.
TEST(VideoFormatJson, Refusals) {
    struct Case {
        const char* json;
        const char* message_part;
    };
    // 4294967296 is 2^32, one past the largest uint32_t. 1920.0 is refused although it is whole,
    // because the number's type counts. An array needs at least the 3 required fields and has at
    // most 5, so lengths 2 and 6 fail. A null drop_frame is an error, unlike a marker's null
    // color.
    const Case cases[] = {
        {"{'width': 4294967296, 'height': 1, 'rate': '25'}", "invalid value: unsigned integer 4294967296"},
        {"{'width': -1, 'height': 1, 'rate': '25'}", "invalid value: negative integer -1"},
        {"{'width': 1920.0, 'height': 1, 'rate': '25'}", "invalid type: float 1920.0"},
        {"{'width': 1, 'height': 1, 'rate': 30}", "invalid type: unsigned integer 30, expected a string"},
        {"{'width': 1, 'height': 1, 'rate': '30/0'}", "\"30/0\" is not a frame rate"},
        {"{'width': 1, 'height': 1, 'rate': '25', 'pixel_aspect': [1]}", "invalid length 1"},
        {"{'width': 1, 'height': 1, 'rate': '25', 'pixel_aspect': [1, 1, 1]}", "invalid length 3"},
        {"{'width': 1, 'height': 1, 'rate': '25', 'pixel_aspect': [1, -1]}", "invalid value"},
        {"{'width': 1, 'height': 1, 'rate': '25', 'drop_frame': null}", "expected a boolean"},
        {"[1, 1]", "invalid length 2"},
        {"[1, 1, '25', false, [1, 1], 0]", "invalid length 6"},
        {"'1920x1080'", "expected VideoFormat"},
    };
    for (const Case& c : cases) {
        auto f = read_video_format_json(js(c.json));
        ASSERT_FALSE(f.has_value()) << c.json;
        EXPECT_NE(f.error().message.find(c.message_part), std::string::npos)
            << c.json << " -> " << f.error().message;
    }
}

}  // namespace
}  // namespace document
