/*
 * Tests reading, writing and upgrading document.json values, from a stored fixture and from short
 * JSON texts built in place. document_with wraps clips, media and further top-level members into a
 * small valid document, and read_text runs it through the reader, so a test states little more
 * than what it varies. Most tests fix exact output, messages and limits. The last two feed the
 * reader altered fixtures and ask only that it answers with an error or with a document that can
 * be saved.
 */
#include "document/document_json.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "document/json_test_util.h"

namespace document {
namespace {

using testing::js;
using testing::text;

// Read in binary mode, so that line ends reach the byte-for-byte comparison unchanged. A file that
// cannot be opened gives an empty text.
std::string read_fixture(const std::string& name) {
    std::ifstream in(std::string(ZVP_TESTDATA) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// value() throws when the fixture does not parse, so a broken fixture stops the test here instead
// of giving a misleading result later.
json::Value parse_fixture(const std::string& name) {
    return json::parse(read_fixture(name)).value();
}

// A valid document with one sequence of one video track, with the given clips (JSON array text).
std::string document_with(std::string_view members, std::string_view clips = "[]",
                          std::string_view media = "[]") {
    // The sequence takes id 1 and the track id 2, so clips, media and bins passed in should start
    // at 3.
    std::string t = std::string("{'timeline': {'media': ") + std::string(media) +
                    ", 'sequences': [{'id': 1, 'name': 'S', 'video': [1920, 1080, '25'], "
                    "'video_tracks': [{'id': 2, 'kind': 'video', 'clips': " +
                    std::string(clips) + "}], 'audio_tracks': []}]}";
    // The comma is added only with members to follow; after a lone timeline it would leave the
    // text malformed.
    if (!members.empty()) {
        t += ", ";
        t += members;
    }
    t += "}";
    return t;
}

std::expected<Document, DocumentError> read_text(std::string_view t) {
    return read_document_json(js(t));
}

// The fixture must be stored exactly as the writer prints it: same key order, same number forms,
// pretty style and one newline at the end. A change to the writer's output therefore needs a
// matching change to the fixture.
TEST(DocumentJson, FullFixtureWritesBackByteForByteAndReadsToTheSameValue) {
    const std::string fixture = read_fixture("full_document.json");
    const json::Value parsed = json::parse(fixture).value();
    auto doc = read_document_json(parsed);
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());

    auto written = write_document_json(*doc);
    ASSERT_TRUE(written.has_value());
    // The compact form is compared first, so a difference in content shows apart from one in
    // layout.
    EXPECT_EQ(json::to_text(*written), json::to_text(parsed));
    EXPECT_EQ(json::to_text(*written, json::Style::Pretty) + "\n", fixture);

    // Reading the written value again shows that the two directions agree, not only that the text
    // looks right.
    auto again = read_document_json(*written);
    ASSERT_TRUE(again.has_value()) << to_string(again.error());
    EXPECT_EQ(*again, *doc);
    EXPECT_EQ(json::to_text(write_document_json(*again).value()), json::to_text(parsed));

    // Every record kind came through.
    const Sequence& main = *(*doc->timeline.sequences)[0];
    // The counts pin the fixture itself: the comparisons above would hold just as well for one
    // without effects, transitions or bins.
    EXPECT_EQ(main.video_tracks->size(), 2u);
    EXPECT_EQ((*main.video_tracks)[0]->transitions->size(), 2u);
    EXPECT_EQ((*(*main.video_tracks)[0]->clips)[0]->effects->size(), 2u);
    EXPECT_EQ(doc->extra.size(), 2u);
    EXPECT_EQ(doc->bins.size(), 2u);
}

// The const overload has to work on its own copy, because reading moves keys and members out of
// the value.
TEST(DocumentJson, ReaderLeavesTheCallersValueAlone) {
    const json::Value parsed = parse_fixture("full_document.json");
    const json::Value before = parsed;
    ASSERT_TRUE(read_document_json(parsed).has_value());
    EXPECT_EQ(parsed, before);
}

TEST(DocumentJson, TopLevelRefusals) {
    struct Case {
        std::string json;
        DocumentError::Kind kind;
        std::string message_start;
    };
    // The cases go from the outside in: the value itself, the timeline, the sequence list, then
    // the bins and their fields. A timeline in array form is refused, while a bin may be an array
    // of two or three elements, so one and four are the lengths that fail.
    const Case cases[] = {
        {"[]", DocumentError::Kind::Damaged, "the document is not an object"},
        {"'text'", DocumentError::Kind::Damaged, "the document is not an object"},
        {"null", DocumentError::Kind::Damaged, "the document is not an object"},
        {"{}", DocumentError::Kind::Damaged, "no timeline"},
        {"{'timeline': null}", DocumentError::Kind::Damaged,
         "the timeline: invalid type: null, expected Project"},
        {"{'timeline': [[], []]}", DocumentError::Kind::Damaged,
         "the timeline: invalid type: array, expected Project"},
        {"{'timeline': {'media': [], 'sequences': []}, 'active': 1}", DocumentError::Kind::Damaged,
         "no sequence"},
        {document_with("'bins': null"), DocumentError::Kind::Damaged,
         "the bins: invalid type: null, expected a sequence"},
        {document_with("'bins': [[5]]"), DocumentError::Kind::Damaged, "the bins: invalid length 1"},
        {document_with("'bins': [[5, 'Clips', [], 1]]"), DocumentError::Kind::Damaged,
         "the bins: invalid length 4"},
        {document_with("'bins': [5]"), DocumentError::Kind::Damaged,
         "the bins: invalid type: unsigned integer 5, expected Bin"},
        {document_with("'bins': [{'id': 5}]"), DocumentError::Kind::Damaged,
         "the bins: missing field \"name\""},
        {document_with("'bins': [{'id': -5, 'name': 'x'}]"), DocumentError::Kind::Damaged,
         "the bins: invalid value"},
        {document_with("'bins': [[5, 'x', [1.5]]]"), DocumentError::Kind::Damaged,
         "the bins: invalid type: float 1.5"},
    };
    for (const Case& c : cases) {
        auto doc = read_text(c.json);
        ASSERT_FALSE(doc.has_value()) << c.json;
        EXPECT_EQ(doc.error().kind, c.kind) << c.json;
        // Only the start is compared, which leaves the rest of the reader's wording free to
        // change.
        EXPECT_EQ(doc.error().message.substr(0, c.message_start.size()), c.message_start)
            << c.json << " -> " << doc.error().message;
    }
}

// The limit is inclusive: 500 bins open and 501 do not. It is reported as a limit, not as damage.
TEST(DocumentJson, BinLimit) {
    auto bins = [](int n) {
        std::string t = "'bins': [";
        // Ids count up from 100, well clear of the sequence and track ids 1 and 2, so only the
        // number of bins can decide the result.
        for (int i = 0; i < n; ++i)
            t += (i ? ", " : "") + std::string("[") + std::to_string(100 + i) + ", 'b']";
        return t + "]";
    };
    EXPECT_TRUE(read_text(document_with(bins(500))).has_value());
    auto over = read_text(document_with(bins(501)));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), DocumentError::limit("too many bins"));
    EXPECT_EQ(to_string(over.error()), "over a limit: too many bins");
}

TEST(DocumentJson, ActiveFallsBackToTheFirstSequence) {
    // The first sequence has the larger id, 7 before 2, so a fallback to the smallest id instead
    // of the first place would fail the cases below.
    const std::string two_sequences =
        "{'timeline': {'media': [], 'sequences': ["
        "{'id': 7, 'name': 'A', 'video': [1, 1, '25'], 'video_tracks': [], 'audio_tracks': []},"
        "{'id': 2, 'name': 'B', 'video': [1, 1, '25'], 'video_tracks': [], 'audio_tracks': []}]}";
    struct Case {
        const char* active;
        uint64_t want;
    };
    // Only the unsigned number 2 selects the second sequence. The text "2", the float 2.0 and the
    // array [2] have the wrong type, 99 names no sequence, and the empty entry leaves the key out;
    // each ends at 7 without an error.
    const Case cases[] = {{"", 7},
                          {", 'active': 2", 2},
                          {", 'active': '2'", 7},
                          {", 'active': 2.0", 7},
                          {", 'active': -1", 7},
                          {", 'active': 99", 7},
                          {", 'active': null", 7},
                          {", 'active': [2]", 7}};
    for (const Case& c : cases) {
        auto doc = read_text(two_sequences + c.active + "}");
        ASSERT_TRUE(doc.has_value()) << c.active << ": " << to_string(doc.error());
        EXPECT_EQ(doc->active, c.want) << c.active;
    }
}

TEST(DocumentJson, BinsAreCleaned) {
    // The known media ids are 3 and 7. The id 9 in the lists below belongs to a bin, which does
    // not make it a media id.
    const std::string media =
        "[{'id': 3, 'name': 'a', 'path': 'a', 'kind': 'video'}, {'id': 7, 'name': 'b', 'path': 'b', 'kind': "
        "'audio'}]";
    // 1001 letters of two bytes each, 2002 bytes in all, one letter over the name limit.
    std::string long_name;
    for (int i = 0; i < 1001; ++i)
        long_name += "\xC3\xA9";
    auto doc =
        read_text(document_with("'bins': [{'id': 5, 'name': 'Clips', 'colour': 1, 'media': [3, 3, 9, 7, 3]}, "
                                "[6, 'x'], [8, '" +
                                    long_name + "', [9, 9]], [9, 'y', [3, 7, 3]]]",
                                "[]", media));
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    ASSERT_EQ(doc->bins.size(), 4u);
    // [3, 3, 9, 7, 3] loses the unknown 9 and then the doubled 3, giving [3, 7, 3]. The last 3
    // stays because it has no equal neighbour.
    EXPECT_EQ(doc->bins[0].media, (std::vector<uint64_t>{3, 7, 3}));
    EXPECT_TRUE(doc->bins[1].media.empty());
    EXPECT_TRUE(doc->bins[2].media.empty());
    // 2000 bytes are 1000 whole letters: the cut counts characters and splits none.
    EXPECT_EQ(doc->bins[2].name, long_name.substr(0, 2000));
    EXPECT_EQ(doc->bins[3].media, (std::vector<uint64_t>{3, 7, 3}));
    const std::string written = text(write_document_json(*doc).value());
    // The unknown "colour" key of the first bin is gone, and the second, read from [6, "x"], is
    // written as an object with an empty media list.
    EXPECT_NE(written.find("'bins':[{'id':5,'name':'Clips','media':[3,7,3]},{'id':6,'name':'x','media':[]},"),
              std::string::npos)
        << written;

    // Without media in the project, each id in a bin is unknown and the list ends empty.
    auto no_media = read_text(document_with("'bins': [[5, 'x', [3, 7]]]"));
    ASSERT_TRUE(no_media.has_value());
    EXPECT_TRUE(no_media->bins[0].media.empty());
}

TEST(DocumentJson, IdRangeAndTheCounter) {
    // The percent sign marks the place where with_clip_id puts the id, as text, so that ids near
    // the end of the range appear just as a file would hold them.
    const std::string clip = "[{'id': %, 'source': {'kind': 'adjustment'}, 'start': '0', 'duration': '1'}]";
    auto with_clip_id = [&](std::string id, std::string members) {
        std::string c = clip;
        c.replace(c.find('%'), 1, id);
        return read_text(document_with(members, c));
    };
    // 9223372036854775806 is the largest id allowed, and the counter is raised to exactly that
    // value.
    auto largest = with_clip_id("9223372036854775806", "");
    ASSERT_TRUE(largest.has_value()) << to_string(largest.error());
    EXPECT_EQ(largest->timeline.next_id, 9223372036854775806u);

    // One more is refused, before the counter is touched or the document validated, so the message
    // is the one about ids.
    auto over = with_clip_id("9223372036854775807", "");
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), DocumentError::damaged("ids near the end of the range"));

    // The stored counter says 2 but a clip has id 40, so the counter is raised to 40.
    auto raised = read_text(
        "{'timeline': {'next_id': 2, 'media': [], 'sequences': [{'id': 1, 'name': 'S', 'video': [1, 1, "
        "'25'], "
        "'video_tracks': [{'id': 2, 'kind': 'video', 'clips': [{'id': 40, 'source': {'kind': 'adjustment'}, "
        "'start': '0', 'duration': '1'}]}], 'audio_tracks': []}]}}");
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->timeline.next_id, 40u);

    // The text up to the project's opening brace is 14 characters long, so position 13 is that
    // brace. Replacing it slips a counter of 900 into the project, and 900 stays because the ids
    // in use are lower.
    auto kept = read_text(
        document_with("", "[]").replace(std::string("{'timeline': {").size() - 1, 1, "{'next_id': 900, "));
    ASSERT_TRUE(kept.has_value()) << to_string(kept.error());
    EXPECT_EQ(kept->timeline.next_id, 900u);

    // Links, effects, markers, transitions and bins count too.
    auto link = read_text(document_with("",
                                        "[{'id': 3, 'link': 9223372036854775807, 'source': {'kind': "
                                        "'adjustment'}, 'start': '0', 'duration': '1'}]"));
    ASSERT_FALSE(link.has_value());
    // The bin's own id is over the limit here; its media list is absent and plays no part.
    auto bin = read_text(document_with("'bins': [[9223372036854775807, 'x']]"));
    ASSERT_FALSE(bin.has_value());
    EXPECT_EQ(bin.error().message, "ids near the end of the range");
}

// Settings that are present keep their places, the unknown "glow" among them, and the missing ones
// are added behind them with their defaults. The size of 2000 is clamped to 1000.
TEST(DocumentJson, TitlesAreBroughtUpToDateKeepingUnknownKeysInPlace) {
    auto doc = read_text(document_with(
        "",
        "[{'id': 3, 'source': {'kind': 'title', 'fields': {'glow': 3, 'text': 'Hi', 'size': 2000}}, "
        "'start': '0', 'duration': '1'}]"));
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    const Clip& clip = *(*(*(*doc->timeline.sequences)[0]->video_tracks)[0]->clips)[0];
    // The long 0.6000000238418579 is 0.6 held as a 32-bit float and printed as a double.
    EXPECT_EQ(
        text(clip.source.as_title()->fields),
        "{'glow':3,'text':'Hi','size':1000.0,'font':'Helvetica Neue','bold':true,'italic':false,"
        "'color':[1.0,1.0,1.0,1.0],'align':'center','tracking':0.0,'x':0.5,'y':0.5,'shadow':true,"
        "'outline':0.0,'outline_color':[0.0,0.0,0.0,1.0],'boxed':false,"
        "'box_color':[0.0,0.0,0.0,0.6000000238418579],'enter':'fade','exit':'fade','motion_seconds':0.5,"
        "'roll':false}");
}

// Taking out "timeline" moves "y", the last key, into its place; taking out "active" moves "x" up;
// "bins" is then last and leaves nothing to move. So x, y becomes y, x.
TEST(DocumentJson, KeptTopLevelKeysFollowTheSwapOrderAndThenStay) {
    std::string t = document_with("'active': 1, 'bins': [], 'x': 1, 'y': 2");
    auto doc = read_text(t);
    ASSERT_TRUE(doc.has_value());
    json::Value written = write_document_json(*doc).value();
    const std::string first = text(written);
    EXPECT_EQ(first.substr(0, 22), "{'y':2,'x':1,'timeline");
    // In the written text the kept keys stand first, so the swaps of a second read only move the
    // known keys and the order y, x holds from then on.
    auto again = read_document_json(written);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(text(write_document_json(*again).value()), first);
}

TEST(DocumentJson, ValidationDecidesLast) {
    // Clip 3 covers 0 to 2 and clip 4 starts at 1. Each clip reads well alone, so only the
    // validation at the end can refuse the pair.
    auto overlap = read_text(
        document_with("",
                      "[{'id': 3, 'source': {'kind': 'adjustment'}, 'start': '0', 'duration': '2'},"
                      " {'id': 4, 'source': {'kind': 'adjustment'}, 'start': '1', 'duration': '2'}]"));
    ASSERT_FALSE(overlap.has_value());
    EXPECT_EQ(overlap.error(),
              DocumentError::damaged("damaged media data: clip 4 overlaps the clip before it"));

    // The source names media 8 while the project has no media.
    auto missing_media = read_text(document_with(
        "", "[{'id': 3, 'source': {'kind': 'media', 'media': 8}, 'start': '0', 'duration': '2'}]"));
    ASSERT_FALSE(missing_media.has_value());
    EXPECT_EQ(missing_media.error().kind, DocumentError::Kind::Damaged);

    // A pixel aspect with a zero part reads, but the document does not open.
    std::string zero_aspect = document_with("");
    // The 18 characters replaced are the whole video array; the longer one put in their place ends
    // with the pixel aspect [1, 0].
    zero_aspect.replace(zero_aspect.find("[1920, 1080, '25']"), 18, "[1920, 1080, '25', false, [1, 0]]");
    auto zero = read_text(zero_aspect);
    ASSERT_FALSE(zero.has_value());
    EXPECT_EQ(zero.error().kind, DocumentError::Kind::Damaged);
}

// A colour beyond the 32-bit range reads as infinite, which no save could write: the document is
// refused when it opens instead of opening and refusing every save after.
TEST(DocumentJson, WhatCouldNotBeSavedDoesNotOpen) {
    auto colour = [](std::string_view rgba) {
        return read_text(document_with("", std::string("[{'id': 3, 'source': {'kind': 'color', 'color': ") +
                                               std::string(rgba) + "}, 'start': '0', 'duration': '2'}]"));
    };
    // 1e300 is far above the largest 32-bit float, about 3.4028e38.
    auto far = colour("[1e300, 0, 0, 1]");
    ASSERT_FALSE(far.has_value());
    EXPECT_EQ(far.error(), DocumentError::damaged("damaged media data: clip 3 has a colour that is not a number"));
    // 3.4e38 lies just below that largest value, so it stays finite, and the document both opens
    // and saves.
    auto fine = colour("[3.4e38, 0, 0, 1]");
    ASSERT_TRUE(fine.has_value()) << to_string(fine.error());
    EXPECT_TRUE(write_document_json(*fine).has_value());
}

TEST(MigrateV1Document, LiteralFormatOneDocument) {
    // A format-1 document.json as it was stored: the project at the top level.
    const char* v1 = R"({
  "media": [{"id": 4, "name": "a.mov", "path": "/a.mov", "kind": "video"}],
  "sequences": [{"id": 1, "name": "Main", "video": {"width": 1920, "height": 1080, "rate": "25"},
                 "video_tracks": [], "audio_tracks": []}],
  "next_id": 5,
  "legacy": {"x": 1}
})";
    json::Value value = json::parse(v1).value();
    // Kept for the comparison, because the upgrade takes the value itself apart.
    const json::Value old = value;
    ASSERT_TRUE(migrate_v1_document(value).has_value());
    // The whole old project moves under "timeline" unchanged, unknown keys included.
    EXPECT_EQ(text(value), "{'timeline':" + text(old) + ",'active':1,'bins':[]}");
    auto doc = read_document_json(value);
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    EXPECT_EQ(doc->active, 1u);
    // "legacy" stood beside the media and sequences, so it is kept with the project's extra keys
    // and not with the document's.
    EXPECT_EQ(text(json::Value(doc->timeline.extra.get())), "{'legacy':{'x':1}}");
}

TEST(MigrateV1Document, TheFullFixtureThroughFormatOne) {
    const json::Value current = parse_fixture("full_document.json");
    // The fixture's timeline alone has the shape of a format-1 document. It is copied out, since
    // current is read again below.
    json::Value v1 = *current.find("timeline");
    ASSERT_TRUE(migrate_v1_document(v1).has_value());
    auto doc = read_document_json(v1);
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    Document want = read_document_json(current).value();
    // A format-1 document has no bins and no top-level extras, so these are cleared before
    // comparing. The test also relies on the fixture: its active sequence must be the first one,
    // and no bin id may be what raises the id counter.
    want.extra = {};
    want.bins = {};
    EXPECT_EQ(*doc, want);
}

// The upgrade only moves JSON around; whether an id is usable is left to the reader.
TEST(MigrateV1Document, ActiveIsCopiedWhateverItsType) {
    json::Value value = js("{'sequences': [{'id': 'one'}]}");
    ASSERT_TRUE(migrate_v1_document(value).has_value());
    EXPECT_EQ(text(value), "{'timeline':{'sequences':[{'id':'one'}]},'active':'one','bins':[]}");
}

TEST(MigrateV1Document, WithoutAFirstSequenceIdFails) {
    // The values fail at different steps: an empty or missing list, a list of the wrong type, a
    // first element without an "id", and a top level that is no object.
    for (const char* bad : {"{'sequences': []}", "{'media': []}", "{'sequences': {}}", "{'sequences': [3]}",
                            "{'sequences': [{'name': 'x'}]}", "[]", "null"}) {
        json::Value value = js(bad);
        auto migrated = migrate_v1_document(value);
        ASSERT_FALSE(migrated.has_value()) << bad;
        EXPECT_EQ(migrated.error(), "the project has no sequence");
        // The value was moved out before the checks, so a failed upgrade leaves null and not the
        // old document.
        EXPECT_TRUE(value.is_null());
    }
}

TEST(DocumentError, Display) {
    EXPECT_EQ(to_string(DocumentError::limit("too many bins")), "over a limit: too many bins");
    EXPECT_EQ(to_string(DocumentError::damaged("no timeline")), "damaged: no timeline");
}

// Every field of the fixture, one at a time, replaced by each of a few values of other types: the
// reader answers a document or an error, and never fails in another way. A field that stands in
// several records (every clip's "transform", say) is tried at its first place only.
TEST(DocumentJson, EveryFieldReplacedByAnotherType) {
    // Not const, because the places below point into it and are swapped in turn.
    json::Value fixture = parse_fixture("full_document.json");
    const json::Value replacements[] = {json::Value(),
                                        json::Value(-1),
                                        json::Value(1.5),
                                        json::Value("x"),
                                        json::Value(json::Array{}),
                                        json::Value(json::Object{})};
    struct Place {
        json::Value* value;
        std::string shape;  // the keys on the way, with "[]" for an array element
    };
    std::vector<Place> places;
    std::set<std::string> shapes;
    // The walk starts at the root with an empty shape, so the document as a whole is replaced too.
    std::vector<Place> todo{{&fixture, ""}};
    while (!todo.empty()) {
        Place p = todo.back();
        todo.pop_back();
        // Array elements share one shape, so only one per array is entered. The stack returns the
        // last one pushed, which makes it the last element.
        if (!shapes.insert(p.shape).second)
            continue;
        places.push_back(p);
        if (json::Array* a = p.value->if_array()) {
            for (json::Value& e : *a)
                todo.push_back({&e, p.shape + "[]"});
        } else if (json::Object* o = p.value->if_object()) {
            for (size_t i = 0; i < o->size(); ++i)
                todo.push_back({&o->value_at(i), p.shape + "." + o->member(i).key});
        }
    }
    size_t opened = 0;
    size_t refused = 0;
    for (const Place& place : places) {
        for (const json::Value& r : replacements) {
            json::Value original = r;
            // The swap puts the replacement in and keeps the real value in original. The second
            // swap must run before the next read, or changes would pile up and the stored pointers
            // would no longer lead to the real fields.
            place.value->swap(original);
            // fixture is an lvalue, so this is the copying overload; the moving one would take the
            // tree apart under the stored pointers.
            auto doc = read_document_json(fixture);
            place.value->swap(original);
            if (doc) {
                ++opened;
                // A document that opens must also be one that can be saved.
                ASSERT_TRUE(write_document_json(*doc).has_value());
            } else {
                ++refused;
                EXPECT_FALSE(doc.error().message.empty());
            }
        }
    }
    // Both outcomes must occur, or the loop would prove nothing about one of them.
    EXPECT_GT(opened, 0u);
    EXPECT_GT(refused, 0u);
    // Compared with a fresh copy to show that each swap was undone.
    EXPECT_EQ(json::to_text(fixture), json::to_text(parse_fixture("full_document.json")));
}

// Damaged bytes of the fixture text: parsing or reading fails cleanly or opens a document.
TEST(DocumentJson, DamagedText) {
    const std::string fixture = read_fixture("full_document.json");
    // The fixed seed gives the same 500 texts on each run, so a failure can be repeated. Taking
    // remainders keeps this true across standard libraries, whose distributions may differ.
    std::mt19937 random(1234);
    for (int round = 0; round < 500; ++round) {
        std::string t = fixture;
        // One to four edits keep most of the text intact, so that some rounds get past the parser
        // and reach the reader.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % t.size();
            switch (random() % 3) {
                case 0:
                    t[at] = static_cast<char>(random() % 256);
                    break;
                case 1:
                    // Removes up to 8 bytes; erase stops at the end of the text when fewer are
                    // left.
                    t.erase(at, 1 + random() % 8);
                    break;
                default:
                    // Inserts one of 12 characters that carry meaning in JSON: brackets, a quote,
                    // separators, parts of numbers or a backslash.
                    t.insert(at, 1, "{}[]\",:0-.e\\"[random() % 12]);
                    break;
            }
        }
        // About one round in eight also cuts the text short, like a file that was not written to
        // its end.
        if (random() % 8 == 0)
            t.resize(random() % t.size());
        auto parsed = json::parse(t);
        // Text that no longer parses is an accepted outcome.
        if (!parsed)
            continue;
        auto doc = read_document_json(*parsed);
        if (doc) {
            ASSERT_TRUE(write_document_json(*doc).has_value());
        }
    }
}

}  // namespace
}  // namespace document
