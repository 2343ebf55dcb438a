/*
 * Runs exports and imports through real files in a scratch folder and checks what lands on disk,
 * what the document gains and which exact error text comes back. Most tests start from
 * fixture_document, write or place a file, import it and look at the last sequence of the
 * document. Imports add to the document they are given, so tests that compare counts either work
 * on a fresh copy or add up the successful imports so far.
 */
#include "tavel_app/interchange/timeline_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tavel_app/interchange/timeline/test_fixture.h"

namespace tavel_app::interchange {
namespace {

namespace fs = std::filesystem;
using namespace interchange::testing;

// A file that cannot be opened gives an empty string, so a missing export shows up as a failed
// search in the calling test.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TimelineFiles : public ::testing::Test {
  protected:
    // The folder is emptied before each test, because one test counts the files in it and
    // leftovers of an earlier run would change that count.
    void SetUp() override {
        dir_ = fs::path(ZVP_TEST_OUTPUT) / "timeline_files";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path put(const std::string& name, const std::string& content) {
        fs::path p = dir_ / name;
        // The stream is a temporary that ends with this statement, so the content is flushed and
        // closed before the path is handed to a reader.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    fs::path dir_;
};

TEST_F(TimelineFiles, ExportWritesTheFormatAndReadsBack) {
    const document::Document doc = fixture_document();
    // The upper-case extensions check that the format is found whatever the case. The EDL marker
    // holds a bare ampersand, which shows that the title is not escaped as it would be in XML.
    const std::pair<const char*, const char*> cases[] = {
        {"cut.fcpxml", "<fcpxml version=\"1.10\">"}, {"cut.XML", "<xmeml version=\"5\">"},
        {"cut.EDL", "TITLE: Cut & Co"},               {"cut.otio", "\"OTIO_SCHEMA\": \"Timeline.1\""},
    };
    for (const auto& [name, marker] : cases) {
        fs::path target = dir_ / name;
        auto notes = export_timeline(doc, export_format(target), target);
        ASSERT_TRUE(notes) << name << ": " << notes.error();
        EXPECT_NE(slurp(target).find(marker), std::string::npos) << name;

        // A new copy for each format keeps the counts from adding up over the loop: one sequence
        // from the fixture and one imported make two.
        document::Document copy = doc;
        auto imported = import_timeline(copy, target);
        ASSERT_TRUE(imported) << name << ": " << imported.error();
        EXPECT_EQ(copy.timeline.sequences->size(), 2u) << name;
        EXPECT_EQ(copy.active, copy.timeline.sequences->back()->id) << name;
        EXPECT_EQ(copy.timeline.media->size(), 2u) << name;
    }
    // Four exports must leave exactly four entries, so a temporary file that stayed behind would
    // fail here.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
    EXPECT_EQ(export_format("cut.txt"), TimelineFormat::Fcpxml);
    EXPECT_EQ(export_format("cut"), TimelineFormat::Fcpxml);

    auto folder = export_timeline(doc, TimelineFormat::Edl, dir_);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "the target is a folder");
    document::Document no_active = doc;
    // No sequence has the id 999. The writer refuses before any file is opened, which is why x.edl
    // must not exist afterwards.
    no_active.active = 999;
    auto missing = export_timeline(no_active, TimelineFormat::Edl, dir_ / "x.edl");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "invalid request: no such sequence");
    EXPECT_FALSE(fs::exists(dir_ / "x.edl"));
}

// No format turns a clip's sound off: muted sound goes out playing, and every export says so.
TEST_F(TimelineFiles, MutedSoundIsNamed) {
    document::Document doc = fixture_document();
    Sequence& s = doc.timeline.sequences.make_writable().front().make_writable();
    // One muted clip on the last audio track is enough to bring the note.
    s.audio_tracks.make_writable().back().make_writable().clips.make_writable().front().make_writable().audio.make_writable().mute = true;
    for (const char* name : {"m.fcpxml", "m.xml", "m.edl", "m.otio"}) {
        auto notes = export_timeline(doc, export_format(name), dir_ / name);
        ASSERT_TRUE(notes) << name << ": " << notes.error();
        // The note is searched for rather than compared with the whole list, because the writers
        // may add notes of their own.
        EXPECT_NE(std::find(notes->begin(), notes->end(),
                            "Muted sound was written as playing; these files cannot turn a clip's sound off."),
                  notes->end())
            << name;
    }
}

// No format holds a time before the sequence's start: such a clip is left out and named, and no
// writer puts a negative time in its file (an xmeml marker's out of -1 means it has none).
TEST_F(TimelineFiles, ClipsBeforeTheStartAreNamedNotWrittenNegative) {
    document::Document doc = fixture_document();
    Sequence& s = doc.timeline.sequences.make_writable().front().make_writable();
    Track& v2 = s.video_tracks.make_writable().back().make_writable();
    // Moves the first clip of the last video track to three seconds before the sequence's start;
    // this is the clip that the expected note calls Insert.
    v2.clips.make_writable().front().make_writable().start = sec(-3);
    const std::pair<TimelineFormat, const char*> formats[] = {
        {TimelineFormat::Fcpxml, "early.fcpxml"}, {TimelineFormat::Xmeml, "early.xml"},
        {TimelineFormat::Otio, "early.otio"}, {TimelineFormat::Edl, "early.edl"}};
    for (const auto& [format, name] : formats) {
        auto notes = export_timeline(doc, format, dir_ / name);
        ASSERT_TRUE(notes) << name << ": " << notes.error();
        if (format != TimelineFormat::Edl) {  // the EDL keeps video track 1 only
            EXPECT_NE(std::find(notes->begin(), notes->end(), "Insert lies before the sequence's start; it was left out."),
                      notes->end())
                << name;
        }
        std::ifstream in(dir_ / name);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The patterns cover the ways the formats spell a time: attributes, elements, a JSON value
        // and a number after a space. All of them are tried on each file. "<out>-" is not among
        // them, since an out of -1 is legitimate in a marker.
        for (const char* negative : {"offset=\"-", "start=\"-", "<start>-", "<end>-", "<in>-", "value\": -", " -0"})
            EXPECT_EQ(text.find(negative), std::string::npos)
                << name << " holds " << negative << ": " << text.substr(text.find(negative) - std::min<size_t>(text.find(negative), 120), 200);
    }
}

TEST_F(TimelineFiles, BundlesAreFoldersBothWays) {
    const document::Document doc = fixture_document();
    fs::path bundle = dir_ / "Project.fcpxmld";
    ASSERT_TRUE(export_timeline(doc, TimelineFormat::Fcpxml, bundle));
    EXPECT_TRUE(fs::is_directory(bundle));
    std::ofstream(bundle / "Other.txt") << "kept";
    // The second export finds the folder already there and must accept it, replacing the document
    // inside while Other.txt stays.
    ASSERT_TRUE(export_timeline(doc, TimelineFormat::Fcpxml, bundle));
    EXPECT_EQ(slurp(bundle / "Other.txt"), "kept");
    EXPECT_NE(slurp(bundle / "Info.fcpxml").find("<fcpxml"), std::string::npos);

    document::Document copy = doc;
    ASSERT_TRUE(import_timeline(copy, bundle));
    EXPECT_EQ(copy.timeline.sequences->size(), 2u);
    // A plain file of that name is read as it is.
    fs::path flat = put("flat.fcpxmld", slurp(bundle / "Info.fcpxml"));
    // Here the .fcpxmld path is a plain file, so the import must not append Info.fcpxml to it.
    EXPECT_TRUE(import_timeline(copy, flat));
    // A folder named like a format other than FCPXML is not looked into.
    fs::create_directory(dir_ / "folder.otio");
    auto not_read = import_timeline(copy, dir_ / "folder.otio");
    ASSERT_FALSE(not_read);
    EXPECT_EQ(not_read.error(), "file error: Is a directory (os error 21)");
}

TEST_F(TimelineFiles, ImportRecognisesAndRefuses) {
    document::Document doc = fixture_document();
    // None of these files exists, so the refusal can only come from the name. std::filesystem sees
    // no extension in "otio" or ".otio", and only a lone dot in "cut.".
    for (const char* name : {"notes.txt", "otio", ".otio", "cut."}) {
        auto refused = import_timeline(doc, dir_ / name);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "This kind of file cannot be opened here.");
    }
    // The caller's own wording must come back unchanged, non-ASCII letters included.
    EXPECT_EQ(import_timeline(doc, dir_ / "a.txt", "Diese Art Datei lässt sich hier nicht öffnen.").error(),
              "Diese Art Datei lässt sich hier nicht öffnen.");

    // The first 4,096 characters decide between the two XML readers.
    std::string padding(4'090, ' ');
    auto xmeml_in_xml = import_timeline(doc, put("a.xml", "<xmeml><sequence/></xmeml>"));
    EXPECT_TRUE(xmeml_in_xml) << xmeml_in_xml.error();
    auto xmeml_in_fcpxml = import_timeline(doc, put("b.fcpxml", "<xmeml><sequence/></xmeml>"));
    EXPECT_TRUE(xmeml_in_fcpxml) << xmeml_in_fcpxml.error();
    // "<x>" and the padding fill 3 + 4,090 = 4,093 characters, so only "<xm" of the tag falls
    // within the first 4,096 and the file is not taken for xmeml.
    auto late = import_timeline(doc, put("c.xml", "<x>" + padding + "<xmeml/></x>"));
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), "could not parse: the file holds no timeline");
    // An .xml file of neither kind, such as an effect saved on its own, holds no timeline.
    EXPECT_EQ(import_timeline(doc, put("f.xml", "<filter><effect/></filter>")).error(), "could not parse: the file holds no timeline");
    // The extension .fcpxml sends the text to the FCPXML reader even without a "<fcpxml" in it,
    // and that reader compares the root's name with regard to case.
    EXPECT_EQ(import_timeline(doc, put("d.fcpxml", "<FCPXML/>")).error(), "could not parse: not an FCPXML document");
    // The rest of the message is the XML parser's own, so only the 17 characters of the prefix are
    // compared.
    EXPECT_EQ(import_timeline(doc, put("e.fcpxml", "<fcpxml>")).error().substr(0, 17), "could not parse: ");

    // Builds a chain of the given number of elements, root included, so the deepest one lies
    // levels - 1 below the root.
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += i == 0 ? "<fcpxml>" : "<e>";
        for (int i = levels - 1; i >= 0; --i)
            text += i == 0 ? "</fcpxml>" : "</e>";
        return text;
    };
    // With 65 elements the deepest lies 64 levels below the root, which is still allowed, so the
    // import gets as far as missing a project. One more element makes 65 levels and is refused for
    // its depth.
    EXPECT_EQ(import_timeline(doc, put("f.fcpxml", nested(65))).error(), "could not parse: the file has no project");
    EXPECT_EQ(import_timeline(doc, put("g.fcpxml", nested(66))).error(), "over a limit: the XML nests too deeply");
}

TEST_F(TimelineFiles, ActiveFormatFeedsEdlAndOtio) {
    // An empty document has no active sequence, so the list must be read with the fallback of 1920
    // wide at 25 frames a second.
    document::Document doc;
    const fs::path edl = put("a.edl", "001  AX V C 00:00:00:00 00:00:01:00 00:00:00:00 00:00:01:00\n");
    ASSERT_TRUE(import_timeline(doc, edl));
    const Sequence& s = *doc.timeline.sequences->back();
    EXPECT_EQ(s.video.rate, (FrameRate{25, 1}));
    EXPECT_EQ(s.video.width, 1920u);
    EXPECT_EQ(doc.active, s.id);

    // The id 500 is set by hand so that the test can make this sequence active again: each import
    // moves the active id to the sequence it added.
    Sequence active = Sequence::make(500, "A", {1280, 720, FrameRate{30000, 1001}, false, {1, 1}});
    doc.timeline.sequences.make_writable().emplace_back(active);
    doc.active = 500;
    ASSERT_TRUE(import_timeline(doc, edl));
    EXPECT_EQ(doc.timeline.sequences->back()->video.rate, (FrameRate{30000, 1001}));
    // Without this the sequence just imported from the EDL would be active, and the OTIO import
    // would take its size from that one.
    doc.active = 500;
    ASSERT_TRUE(import_timeline(doc, put("b.otio", R"({"OTIO_SCHEMA": "Timeline.1", "tracks": {"children": []}})")));
    EXPECT_EQ(doc.timeline.sequences->back()->video.width, 1280u);
    // Media paths of a list are taken from its folder, not from the working directory.
    EXPECT_EQ(doc.timeline.media->front()->path, dir_ / "AX");
}

TEST_F(TimelineFiles, HostileInput) {
    document::Document doc = fixture_document();
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE fcpxml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<fcpxml><library><project name=\"&d;\"><sequence/></project></library></fcpxml>";
    // Expanded in full, d would be ten times c, c ten times b and b ten times a, which is 10,000
    // letters. The name must stay the four-character source text's reference as written, with
    // nothing expanded.
    ASSERT_TRUE(import_timeline(doc, put("laughs.fcpxml", laughs)));
    EXPECT_EQ(doc.timeline.sequences->back()->name, "&d;");

    // A readable file with known content: had the external entity been loaded, its words would
    // stand in the sequence's name.
    const fs::path secret = put("secret.txt", "do not read");
    const std::string external = "<!DOCTYPE xmeml [<!ENTITY s SYSTEM \"file://" + secret.string() +
                                 "\">]><xmeml><sequence><name>&s;</name></sequence></xmeml>";
    ASSERT_TRUE(import_timeline(doc, put("external.xml", external)));
    EXPECT_EQ(doc.timeline.sequences->back()->name, "&s;");

    // The timeline limits: room for this program's own export of max_clips clips, and no more.
    std::string nodes = "<fcpxml>";
    // Ten million children and the root make 10,000,001 elements, just past the limit.
    for (int i = 0; i < 10'000'000; ++i)
        nodes += "<a/>";
    nodes += "</fcpxml>";
    EXPECT_EQ(import_timeline(doc, put("nodes.fcpxml", nodes)).error(), "could not parse: the XML has more than 10000000 nodes");

    const fs::path big = dir_ / "big.otio";
    std::ofstream(big).put('{');
    // Makes the file one byte larger than 512 MiB (536,870,912 bytes) without writing that much
    // from the test. It is removed after the check so that it does not stay in the output folder.
    fs::resize_file(big, 536'870'913);
    EXPECT_EQ(import_timeline(doc, big).error(), "over a limit: 536870913 bytes is more than 536870912");
    fs::remove(big);

    const fs::path fifo = dir_ / "pipe.edl";
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a reader
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(import_timeline(doc, fifo).error().substr(0, 12), "file error: ");
    // The link has an accepted extension but leads to a device that never reaches an end, so a
    // loop that reads until end of file would not finish.
    fs::create_symlink("/dev/zero", dir_ / "zero.xml");
    EXPECT_EQ(import_timeline(doc, dir_ / "zero.xml").error().substr(0, 12), "file error: ");
    // The fixture's sequence and the two successful imports make three; the refused files must
    // have added none.
    EXPECT_EQ(doc.timeline.sequences->size(), 3u);
}

}  // namespace
}  // namespace tavel_app::interchange
