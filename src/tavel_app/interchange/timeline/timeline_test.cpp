/*
 * Checks the helpers beneath the timeline formats one by one: file kinds, XML escaping, file URLs,
 * number text, the import builder and the XML tree. The text helpers run through tables or short
 * lists of input and wanted output. The builder tests feed a fresh Project and then compare track
 * names, clip counts and ids. The XML tests parse small literals or generated text under
 * text::Limits. Where a rule has a limit, the tests take a value that just passes and one that
 * just fails, so a shift by one shows up.
 */
#include <gtest/gtest.h>

#include "tavel_app/interchange/timeline/import_builder.h"
#include "tavel_app/interchange/timeline/number_text.h"
#include "tavel_app/interchange/timeline/timeline_format.h"
#include "tavel_app/interchange/timeline/xml_tree.h"
#include "tavel_app/interchange/timeline/xml_text.h"

namespace tavel_app::interchange::timeline {
namespace {

TEST(TimelineFileKind, ByExtension) {
    // "a.b/" ends in a separator, so its filename() is empty and the dot in the folder's name does
    // not count. "p/Project.fcpxmld" shows that a leading folder changes nothing.
    const std::pair<const char*, std::optional<TimelineFormat>> cases[] = {
        {"Cut.FCPXML", TimelineFormat::Fcpxml}, {"p/Project.fcpxmld", TimelineFormat::Fcpxml},
        {"cut.Xml", TimelineFormat::Xmeml},     {"CUT.EDL", TimelineFormat::Edl},
        {"a.OTIO", TimelineFormat::Otio},       {"notes.txt", {}},
        {"otio", {}},                           {".otio", {}},
        {"cut.", {}},                           {"..", {}},
        {"a.b/", {}},
    };
    for (const auto& [path, want] : cases)
        EXPECT_EQ(timeline_file_kind(path), want) << path;
}

TEST(EscapeXmlText, MarkupAndControls) {
    EXPECT_EQ(escape_xml_text("Rock & Roll's <cut> \"x\""), "Rock &amp; Roll&apos;s &lt;cut&gt; &quot;x&quot;");
    // The length 11 is given because a plain literal would end at the \0. The carriage return goes
    // and the line feed stays, so "\r\n" comes out as "\n"; \x7F lies above the dropped range and
    // passes.
    EXPECT_EQ(escape_xml_text(std::string("a\r\nb\tc\0d\x0B\x1B\x7F", 11)), "a\nb\tcd\x7F");
    // Bytes from 0x80 up must come through whole, U+0085 included, although it is a control
    // character too.
    EXPECT_EQ(escape_xml_text("\xC3\xA9\xC5\x91 \xE6\x97\xA5\xE6\x9C\xAC \xC2\x85"), "\xC3\xA9\xC5\x91 \xE6\x97\xA5\xE6\x9C\xAC \xC2\x85");
    EXPECT_EQ(escape_xml_text(""), "");
}

TEST(PathToFileUrl, EncodesBytes) {
    // The literal is split after \xA9 because the "d" of "dia" would otherwise be read as a
    // further hex digit. A share path already starts with two slashes, so four follow "file:". The
    // lone \xFF turns into U+FFFD before encoding, hence %EF%BF%BD, and dot segments are left
    // unresolved.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Media\\My Clip #1.mov", "file:///C:/Media/My%20Clip%20%231.mov"},
        {"C:\\M\xC3\xA9" "dia\\a.mov", "file:///C:/M%C3%A9dia/a.mov"},
        {"\\\\server\\share\\a.mov", "file:////server/share/a.mov"},
        {"", "file:///"},
        {"a.mov", "file:///a.mov"},
        {"/home/u/a|b.mov", "file:///home/u/a%7Cb.mov"},
        {"/x/\xFF.mov", "file:///x/%EF%BF%BD.mov"},
        {"/a/./../b%(+,;=@[]!'&).mov", "file:///a/./../b%25%28%2B%2C%3B%3D%40%5B%5D%21%27%26%29.mov"},
    };
    for (const auto& [path, url] : cases)
        EXPECT_EQ(path_to_file_url(path), url) << path;
}

TEST(PathFromFileUrl, DecodesReferences) {
    const std::pair<const char*, const char*> cases[] = {
        {"file://localhost/C:/My%20Clips/a%2Emov", "C:/My Clips/a.mov"},
        {"file:///C:/x.mov", "C:/x.mov"},
        {"file:///home/x.mov", "/home/x.mov"},
        {"file://server/share/a.mov", "server/share/a.mov"},
        {"file://localhost", ""},
        {"file://", ""},
        {"FILE://C:/x.mov", "FILE://C:/x.mov"},
        {"file:/C:/x.mov", "file:/C:/x.mov"},
        {"file:///a%zz%4", "/a%zz%4"},
        {"file:///a%", "/a%"},
        {"file:///%41%42", "/AB"},
        {"file:///a%FF", "/a\xEF\xBF\xBD"},
        {"C:\\Media\\a.mov", "C:\\Media\\a.mov"},
    };
    // native() compares the exact text, where comparing paths would go component by component and
    // let doubled slashes pass.
    for (const auto& [url, path] : cases)
        EXPECT_EQ(path_from_file_url(url).native(), path) << url;
}

// Only the last dot counts, a leading dot is part of the name, and ".." gives nothing because it
// names a folder.
TEST(FileStemText, NamesWithoutExtension) {
    EXPECT_EQ(file_stem_text("C:/a/b.c.mov"), "b.c");
    EXPECT_EQ(file_stem_text("C:/a/.profile"), ".profile");
    EXPECT_EQ(file_stem_text("C:/a/noext"), "noext");
    EXPECT_EQ(file_stem_text("C:/a/.."), "");
    EXPECT_EQ(file_stem_text(""), "");
    EXPECT_EQ(file_stem_text("/"), "");
}

// "../a.mov" from "/p/cuts" shows that the joined path is also normalised. The two Windows forms
// are not absolute on a POSIX system, so they need their own exception to stay as written. An
// empty path stays empty and does not turn into the folder.
TEST(ResolveImportedPath, RelativePathsFollowTheImportedFile) {
    EXPECT_EQ(resolve_imported_path("media/a.mov", "/p/cuts"), "/p/cuts/media/a.mov");
    EXPECT_EQ(resolve_imported_path("server/share/a.mov", "/p"), "/p/server/share/a.mov");
    EXPECT_EQ(resolve_imported_path("../a.mov", "/p/cuts"), "/p/a.mov");
    EXPECT_EQ(resolve_imported_path("/abs/a.mov", "/p"), "/abs/a.mov");
    EXPECT_EQ(resolve_imported_path("C:/Media/a.mov", "/p"), "C:/Media/a.mov");
    EXPECT_EQ(resolve_imported_path("Media\\a.mov", "/p"), "Media\\a.mov");
    EXPECT_EQ(resolve_imported_path("", "/p"), "");
}

// 1e-7 and 1e20 are values that shortest formatting would usually write with an exponent; 1.0 / 3
// needs 16 digits to read back as the same double.
TEST(PlainDecimal, ShortestWithoutExponent) {
    const std::pair<double, const char*> cases[] = {
        {1, "1"}, {0.5, "0.5"}, {-6, "-6"}, {1.0 / 3, "0.3333333333333333"}, {1e-7, "0.0000001"},
        {1e20, "100000000000000000000"}, {0.501187233627272, "0.501187233627272"}, {44.1, "44.1"}, {0, "0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(plain_decimal(value), text) << value;
}

using document::ClipSource;
using document::time::Rational;

Clip clip_at(int64_t start, int64_t duration) {
    return Clip::make(0, ClipSource::media(1), Rational::integer(start), Rational::integer(duration));
}

// Gives "name:clip count" for each track, bottom track first, so one comparison covers names,
// order and how the clips were spread.
std::vector<std::string> names(const document::SharedList<Track>& tracks) {
    std::vector<std::string> out;
    for (const auto& t : *tracks)
        out.push_back(t->name + ":" + std::to_string(t->clips->size()));
    return out;
}

TEST(ImportBuilderTest, ClipsStackUpwardsAndTracksAreMadeOnDemand) {
    Project project;
    ImportBuilder builder(project, Sequence::make(1, "s", {}));
    // The three clips cover the same 0 to 10 on track 0, so each one moves up to the first track
    // with room: 0, 1, then 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(builder.place_clip(TrackKind::video, 0, clip_at(0, 10)), static_cast<size_t>(i));
    EXPECT_EQ(builder.place_clip(TrackKind::video, 0, clip_at(10, 5)), 0u);  // touching the end fits
    EXPECT_EQ(names(builder.sequence().video_tracks), (std::vector<std::string>{"V1:2", "V2:1", "V3:1"}));
    // Index 3 asks for the fourth track, so the three below it are made as well, without clips.
    ASSERT_TRUE(builder.ensure_track(TrackKind::audio, 3));
    EXPECT_EQ(names(builder.sequence().audio_tracks), (std::vector<std::string>{"A1:0", "A2:0", "A3:0", "A4:0"}));
    EXPECT_EQ(project.next_id, 7u);  // one id per track
}

// Index 512 is accepted and 513 refused, which allows 513 tracks of a kind. The loop places
// kMaxTrackIndex + 1 clips over the same second, one to a track, and the clip after them finds no
// room even though it asks for track 0.
TEST(ImportBuilderTest, TrackIndicesPast512AreRefused) {
    Project project;
    ImportBuilder builder(project, Sequence::make(1, "s", {}));
    auto far = builder.place_clip(TrackKind::audio, 513, clip_at(0, 1));
    ASSERT_FALSE(far);
    EXPECT_EQ(to_string(far.error()), "over a limit: too many tracks");
    EXPECT_FALSE(builder.ensure_track(TrackKind::video, 513));
    EXPECT_TRUE(builder.push_transition(TrackKind::video, 512, Transition{}));
    for (size_t i = 0; i <= kMaxTrackIndex; ++i)
        ASSERT_TRUE(builder.place_clip(TrackKind::video, 0, clip_at(0, 1)));
    auto full = builder.place_clip(TrackKind::video, 0, clip_at(0, 1));
    ASSERT_FALSE(full);
    EXPECT_EQ(to_string(full.error()), "over a limit: too many tracks");
}

TEST(ImportBuilderTest, MediaItemsAreFoundByPath) {
    Project project;
    // Two items share one path, so the lookups below also settle that the first in the list wins:
    // 5, not 6.
    for (uint64_t id : {5, 6}) {
        document::MediaItem item;
        item.id = id;
        item.path = "/m/a.mov";
        project.media.make_writable().emplace_back(item);
    }
    project.next_id = 10;
    ImportBuilder builder(project, Sequence::make(11, "s", {}), "/cuts");
    EXPECT_EQ(builder.media_for_path("/m//a.mov", "a", MediaKind::video), 5u);
    EXPECT_EQ(builder.media_for_path("\\m\\a.mov", "a", MediaKind::video), 5u);
    // A relative path is looked up and stored under the builder's folder, "/cuts". The second
    // request finds the same item although name and kind differ, since only the path decides, and
    // the item keeps the audio kind it was made with.
    uint64_t made = builder.media_for_path("b.mov", "b", MediaKind::audio);
    EXPECT_EQ(made, 11u);
    EXPECT_EQ(builder.media_for_path("/cuts/b.mov", "other", MediaKind::video), made);
    EXPECT_EQ(project.media->back()->path, "/cuts/b.mov");
    EXPECT_EQ(project.media->back()->kind, MediaKind::audio);
    // Positions count from 0 in the media list, so the item added after the two existing ones is
    // at 2.
    EXPECT_EQ(builder.media_position(made), 2u);
    // finish returns the sequence's id and is the step after which the project holds the sequence.
    EXPECT_EQ(builder.finish(), 11u);
    EXPECT_EQ(project.sequences->size(), 1u);
}

const text::Limits kLimits = text::Limits::standard();

TEST(ParseXml, DeclarationsAreSkippedNeverExpanded) {
    // Expanded, &lol3; would be three times four, so 12 copies of "lol". The wanted text is the
    // reference itself, which shows that the DOCTYPE's definitions are not used.
    const char* laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;\">]><lolz>&lol3;</lolz>";
    auto bomb = parse_xml(laughs, kLimits);
    ASSERT_TRUE(bomb) << to_string(bomb.error());
    EXPECT_EQ(xml_own_text(bomb->root()), "&lol3;");

    auto external = parse_xml("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;&amp;&#65;</x>", kLimits);
    ASSERT_TRUE(external);
    // Built-in and numeric references are still decoded, &amp; to "&" and &#65; to "A", while the
    // declared name e stays as written.
    EXPECT_EQ(xml_own_text(external->root()), "&e;&A");

    auto broken = parse_xml("<a><b></a>", kLimits);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind(), MediaError::Kind::Parse);
}

TEST(ParseXml, NodeLimit) {
    text::Limits limits = kLimits;
    limits.max_xml_nodes = 4;
    // a, b, c and the text x make exactly 4 nodes, which the limit still allows.
    EXPECT_TRUE(parse_xml("<a><b/><c/>x</a>", limits));
    // Five starts of markup: refused before a tree is built.
    auto counted = parse_xml("<a><b/><c/><d/><e/></a>", limits);
    ASSERT_FALSE(counted);
    EXPECT_EQ(to_string(counted.error()), "could not parse: the XML has more than 4 nodes");
    // Four starts, but text between them makes six nodes.
    EXPECT_FALSE(parse_xml("<a>x<b/>y<c/>z</a>", limits));
    // Indentation is no content: an indented document counts what a flat one does.
    EXPECT_TRUE(parse_xml("<a>\n  <b/>\n\t<c/>\r\n  x</a>", limits));
    EXPECT_TRUE(parse_xml("<a>\n  <b/>\n  <c/>\n  <d/>\n</a>\n", limits));
    // The standard limit at 2,000,001 elements.
    std::string big = "<r>";
    // The root is the one element on top of the loop's two million.
    for (int i = 0; i < 2'000'000; ++i)
        big += "<a/>";
    big += "</r>";
    EXPECT_FALSE(parse_xml(big, kLimits));
}

// The root has depth 0, so 65 nested elements end at depth 64, which is allowed, and the 66th
// stands at 65.
TEST(CheckXmlDepth, SixtyFiveLevelsPassSixtySixFail) {
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<e>";
        for (int i = 0; i < levels; ++i)
            text += "</e>";
        return text;
    };
    auto ok = parse_xml(nested(65), kLimits);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(check_xml_depth(ok->root(), 64));
    auto deep = parse_xml(nested(66), kLimits);
    ASSERT_TRUE(deep);
    auto refused = check_xml_depth(deep->root(), 64);
    ASSERT_FALSE(refused);
    EXPECT_EQ(to_string(refused.error()), "over a limit: the XML nests too deeply");
    // Half a million levels must be parsed and refused without using up the call stack.
    auto very = parse_xml(nested(500'000), kLimits);
    ASSERT_TRUE(very);
    EXPECT_FALSE(check_xml_depth(very->root(), 64));
}

// Prefixes are ignored on elements and attributes alike. The comment is the first child of x:a, so
// the "t" behind it is not taken as that element's text, while b starts with its text and gives
// it.
TEST(XmlNames, LocalNamesAndTexts) {
    auto tree = parse_xml("<x:root xmlns:x=\"u\"><x:a x:id=\"1\"><!--c-->t</x:a><b>t</b></x:root>", kLimits);
    ASSERT_TRUE(tree);
    EXPECT_EQ(local_name(tree->root()), "root");
    EXPECT_EQ(xml_attr(xml_child(tree->root(), "a"), "id"), "1");
    EXPECT_FALSE(xml_child_text(tree->root(), "a"));
    EXPECT_EQ(xml_child_text(tree->root(), "b"), "t");
}

}  // namespace
}  // namespace tavel_app::interchange::timeline
