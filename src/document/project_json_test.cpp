/*
 * Reads small JSON texts into media items and projects, then compares either the text written back
 * or the error message. The tests pin down the order of written keys, the defaults for missing
 * ones, the survival of unknown ones and the limits of the numeric fields. Most refusals are
 * tables of cases built on one valid item, so each case shows a single fault. The last test builds
 * its project in code, because its paths hold bytes that JSON text cannot carry.
 */
#include "document/project_json.h"

#include <gtest/gtest.h>

#include "document/json_test_util.h"

namespace document {
namespace {

using testing::js;
using testing::text;

constexpr const char* kZeros = "0000000000000000000000000000000000000000000000000000000000000000";

// Starts from the four required keys and appends the given members after them. A member that
// repeats a key, such as 'kind', therefore comes second, and the tests expect the later one to
// win.
json::Value item_with(std::string_view members) {
    std::string t = "{'id': 3, 'name': 'a.mov', 'path': '/films/a.mov', 'kind': 'video'";
    if (!members.empty()) {
        t += ", ";
        t += members;
    }
    t += "}";
    return js(t);
}

// The keys absent from the output are relative, rate and proxy, which have no value here; the
// other fields are written even at their defaults.
TEST(MediaItemJson, MinimalItemIsWrittenWithNineKeys) {
    auto item = read_media_item_json(item_with(""));
    ASSERT_TRUE(item.has_value()) << item.error().message;
    EXPECT_EQ(item->fingerprint, Fingerprint{});
    EXPECT_EQ(item->duration, time::Rational{});
    EXPECT_FALSE(item->rate.has_value());
    EXPECT_EQ(
        text(write_media_item_json(*item).value()),
        std::string(
            "{'id':3,'name':'a.mov','path':'/films/a.mov','fingerprint':{'size':0,'modified_ns':0,'hash':'") +
            kZeros + "'},'kind':'video','duration':'0','width':0,'height':0,'audio_channels':0}");
}

TEST(MediaItemJson, OptionalKeysNullsAndKeptKeys) {
    // 64 capital digits make 32 bytes of 0xAA. The writer uses small letters, so the text expected
    // below has 'a' in their place.
    const std::string upper(64, 'A');
    auto item =
        read_media_item_json(item_with("'z': 1, 'relative': 'a.mov', 'proxy': '/p/a.mp4', 'rate': '25', "
                                       "'duration': '10.5', 'width': 4294967295, "
                                       "'kind': {'audio': null}, 'fingerprint': [12, -5, '" +
                                       upper + "'], 'y': [true]"));
    ASSERT_TRUE(item.has_value()) << item.error().message;
    EXPECT_EQ(item->kind, MediaKind::audio);
    EXPECT_EQ(item->fingerprint.modified_ns, -5);
    EXPECT_EQ(item->fingerprint.hash[0], 0xAA);
    EXPECT_EQ(text(write_media_item_json(*item).value()),
              "{'id':3,'name':'a.mov','path':'/films/a.mov','relative':'a.mov','fingerprint':{'size':12,"
              "'modified_ns':-5,'hash':'" +
                  std::string(64, 'a') +
                  "'},'kind':'audio','duration':'21/2',"
                  "'rate':'25/1','width':4294967295,'height':0,'audio_channels':0,'proxy':'/p/"
                  "a.mp4','z':1,'y':[true]}");

    // Null reads as no value, so those keys vanish on writing. The unknown key inside the
    // fingerprint is accepted but not kept, unlike unknown keys of the item itself.
    auto nulls =
        read_media_item_json(item_with("'relative': null, 'proxy': null, 'rate': null, 'fingerprint': "
                                       "{'size': 1, 'modified_ns': 2, 'hash': '" +
                                       std::string(kZeros) + "', 'extra': 1}"));
    ASSERT_TRUE(nulls.has_value()) << nulls.error().message;
    const std::string written = text(write_media_item_json(*nulls).value());
    EXPECT_EQ(written.find("relative"), std::string::npos);
    EXPECT_EQ(written.find("proxy"), std::string::npos);
    EXPECT_EQ(written.find("rate"), std::string::npos);
    EXPECT_EQ(written.find("extra"), std::string::npos);
}

TEST(MediaItemJson, Refusals) {
    struct Case {
        std::string members;
        std::string message_part;
    };
    // Numeric cases sit just past a limit: 4294967296 is 2^32, one above the widest 32 bit width,
    // and 9223372036854775808 is 2^63, one above the largest signed 64 bit time. Hashes of 63 and
    // 65 digits surround the right length, and 62 zeros with a two byte letter have the right
    // number of bytes but not of digits. A leading "+" is refused as a digit, though many number
    // parsers would take it as a sign.
    const Case cases[] = {
        {"'kind': 'Video'", "unknown variant \"Video\", expected one of \"video\", \"audio\", \"image\""},
        {"'width': -1", "invalid value: negative integer -1"},
        {"'width': 4294967296", "invalid value: unsigned integer 4294967296"},
        {"'width': 1920.0", "invalid type: float 1920.0"},
        {"'rate': 30", "expected a string"},
        {"'rate': '0/1'", "\"0/1\" is not a frame rate"},
        {"'duration': 5", "expected a string"},
        {"'duration': 'long'", "could not parse: \"long\" is not a time"},
        {"'relative': 3", "expected a string"},
        {"'fingerprint': 'x'", "expected Fingerprint"},
        {"'fingerprint': {'size': 1, 'hash': '" + std::string(kZeros) + "'}",
         "missing field \"modified_ns\""},
        {"'fingerprint': [1, 2]", "invalid length 2"},
        {"'fingerprint': [1, 2, '" + std::string(kZeros) + "', 4]", "invalid length 4"},
        {"'fingerprint': [1, 9223372036854775808, '" + std::string(kZeros) + "']", "invalid value"},
        {"'fingerprint': [1, 2, '" + std::string(63, '0') + "']", "hash must be 64 hex digits"},
        {"'fingerprint': [1, 2, '" + std::string(65, '0') + "']", "hash must be 64 hex digits"},
        {"'fingerprint': [1, 2, '" + std::string(62, '0') + "\xC3\xA9']", "hash must be 64 hex digits"},
        {"'fingerprint': [1, 2, '" + std::string(63, '0') + "g']", "invalid hex digit \"g\""},
        {"'fingerprint': [1, 2, '+" + std::string(63, '0') + "']", "invalid hex digit \"+\""},
        {"'fingerprint': [1, 2, 3]", "expected a string"},
    };
    for (const Case& c : cases) {
        auto item = read_media_item_json(item_with(c.members));
        ASSERT_FALSE(item.has_value()) << c.members;
        // Only a part of the message is compared, so text around it may change without breaking
        // the case.
        EXPECT_NE(item.error().message.find(c.message_part), std::string::npos)
            << c.members << " -> " << item.error().message;
    }
    // These items are written out in full because item_with always supplies a name and a kind.
    auto no_kind = read_media_item_json(js("{'id': 3, 'name': 'a', 'path': 'p'}"));
    EXPECT_EQ(no_kind.error().message, "missing field \"kind\"");
    // Both name and kind are missing here; the name is reported, as it comes first in the table of
    // fields.
    auto no_name = read_media_item_json(js("{'id': 3, 'path': 'p'}"));
    EXPECT_EQ(no_name.error().message, "missing field \"name\"");
}

TEST(ProjectJson, ListsCounterAndKeptKeys) {
    auto p = read_project_json(js("{'b': 2, 'media': [], 'sequences': [], 'a': 1}"));
    ASSERT_TRUE(p.has_value()) << p.error().message;
    EXPECT_EQ(p->next_id, 0u);
    // The unknown keys surrounded the lists in the input; they now follow next_id, with 'b' still
    // before 'a' because the order is kept and not sorted.
    EXPECT_EQ(text(write_project_json(*p).value()), "{'media':[],'sequences':[],'next_id':0,'b':2,'a':1}");

    struct Case {
        const char* json;
        const char* message_part;
    };
    // Media items and the project must be objects, so their array forms are refused, although a
    // fingerprint accepts one. The counter takes neither a negative number nor 1.0, even though
    // the latter is whole.
    const Case cases[] = {
        {"{'sequences': []}", "missing field \"media\""},
        {"{'media': []}", "missing field \"sequences\""},
        {"{'media': {}, 'sequences': []}", "invalid type: object, expected a sequence"},
        {"{'media': [[3, 'a', 'p', 'video']], 'sequences': []}", "invalid type: array, expected MediaItem"},
        {"{'media': [], 'sequences': [3]}", "expected Sequence"},
        {"{'media': [], 'sequences': [], 'next_id': -1}", "invalid value: negative integer -1"},
        {"{'media': [], 'sequences': [], 'next_id': 1.0}", "invalid type: float 1.0"},
        {"[[], []]", "invalid type: array, expected Project"},
        {"null", "invalid type: null, expected Project"},
    };
    for (const Case& c : cases) {
        auto r = read_project_json(js(c.json));
        ASSERT_FALSE(r.has_value()) << c.json;
        EXPECT_NE(r.error().message.find(c.message_part), std::string::npos)
            << c.json << " -> " << r.error().message;
    }
}

TEST(ProjectJson, APathThatIsNotUnicodeFailsTheWrite) {
    Project project;
    MediaItem item;
    // 0xFF never occurs in UTF-8. The message shows it as \x{ff}, which keeps the error text
    // itself readable.
    item.path = std::filesystem::path(std::string("/films/bad\xFF.mov"));
    project.media = make_shared_list(std::vector<MediaItem>{item});
    auto written = write_project_json(project);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message, "the path \"/films/bad\\x{ff}.mov\" contains invalid characters");

    project.media = make_shared_list(std::vector<MediaItem>{});
    item.path = "/ok";
    // C0 80 is an overlong form of the zero character, which UTF-8 forbids. The main path is now
    // valid, so the failure must come from the check of the proxy.
    item.proxy = std::filesystem::path(std::string("\xC0\x80"));
    project.media = make_shared_list(std::vector<MediaItem>{item});
    EXPECT_FALSE(write_project_json(project).has_value());
}

}  // namespace
}  // namespace document
