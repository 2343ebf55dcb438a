/*
 * Pins down what the assistant sees of the tools and checks the helper that looks for unknown clip
 * ids. The table tests fix the row order, the kinds, the lookup and the exact schema text, then
 * give the schemas to a Python validator through a file in the test output folder. The clip id
 * test builds small track lists with tracks_with and asks whether an id is absent from both.
 */
#include "tavel_app/ai/tool_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>

#include "json/write.h"
#include "platform/test_tools/tool_run.h"
#include "tavel_app/ai/missing_clip_id.h"
#include "tavel_app/ai/tool_args.h"
#include "document/clip.h"

namespace tavel_app::ai {
namespace {

TEST(ToolTable, RowsKindsAndLookup) {
    const auto table = tool_table();
    ASSERT_EQ(table.size(), 14u);
    EXPECT_EQ(table.front().name, "app_status");
    EXPECT_EQ(table.back().name, "export_video");
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The expected kind follows from the position: rows 0 to 3 read, row 13 exports and the
        // rest edit. A row inserted in the middle shifts these bounds and the index used in the
        // lookup below.
        const ToolKind want = i < 4 ? ToolKind::ReadOnly : i == 13 ? ToolKind::Export : ToolKind::Edit;
        EXPECT_EQ(table[i].kind, want) << table[i].name;
    }
    // Compares addresses: the lookup must return the table's own row, not an equal copy.
    EXPECT_EQ(find_tool(table, "add_marker"), &table[4]);
    // A wrong case, a trailing space, an empty name and a mere prefix must each fail to match.
    for (auto name : {"Add_marker", "add_marker ", "", "add_marke"})
        EXPECT_EQ(find_tool(table, name), nullptr) << name;
}

TEST(ToolTable, SchemaDocuments) {
    // The schemas are compared as whole texts, so the order of the keys counts as well as their
    // values.
    EXPECT_EQ(json::to_text(NoArgs::json_schema()), R"({"type":"object","additionalProperties":false})");
    EXPECT_EQ(json::to_text(SplitArgs::json_schema()),
              R"({"type":"object","additionalProperties":false,"properties":{"at":{"type":"number","format":"double",)"
              R"("description":"Where to cut, in seconds from the start of the sequence."},"clip":{"type":["integer",)"
              R"("null"],"format":"uint64","minimum":0,"description":"The clip id from list_clips; leave out to cut )"
              R"(every unlocked track at that time.","default":null}},"required":["at"]})");
    EXPECT_EQ(json::to_text(DeleteArgs::json_schema()),
              R"({"type":"object","additionalProperties":false,"properties":{"clips":{"type":"array","items":)"
              R"({"type":"integer","format":"uint64","minimum":0},"description":"Clip ids from list_clips (linked )"
              R"(clips are deleted too)."},"close_gap":{"type":["boolean","null"],"description":"Close the gap they )"
              R"(leave. Default true.","default":null}},"required":["clips"]})");
    const auto exp = ExportArgs::json_schema();
    // Each export argument may be left out, so the schema must have no "required" key at all, not
    // an empty list.
    EXPECT_EQ(exp.find("required"), nullptr);
    EXPECT_EQ(json::to_text(*exp.find("properties")->find("captions")),
              R"({"type":"boolean","description":"Burn the captions into the picture. Default false.","default":false})");
    EXPECT_EQ(json::to_text(*MoveArgs::json_schema().find("properties")->find("tracks")),
              R"({"type":"integer","format":"int32","description":"Tracks up (positive) or down (negative) among )"
              R"(tracks of the same kind. Default 0.","default":0})");
    // The doubled backslash makes the expected text hold a backslash and the letter n, not a line
    // break.
    EXPECT_EQ(TitleArgs::json_schema().find("properties")->find("text")->find("description")->as_string(),
              "The text; line breaks as \\n. At most 500 characters.");
}

// Every schema must be a valid draft 2020-12 document by an independent checker, and a valid
// draft 7 one too, which some clients still check against.
TEST(ToolTable, SchemasAreValidDraft202012AndDraft7) {
    const auto dir = std::filesystem::path(ZVP_TEST_OUTPUT);
    std::filesystem::create_directories(dir);
    const auto file = dir / "schemas.json";
    json::Array all;
    for (const ToolSpec& row : tool_table())
        all.push_back(row.schema());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the validator opens the file.
    std::ofstream(file) << json::to_text(all);
    const std::string script =
        "import json,sys\n"
        "from jsonschema import Draft202012Validator as V, Draft7Validator as V7\n"
        "for s in json.load(open(sys.argv[1])): V.check_schema(s); V7.check_schema(s)\n";
    // Tried on its own first, so a machine without the Python package gets this message and not a
    // failure that looks like a bad schema.
    ASSERT_TRUE(platform::test_tools::run_tool({ZVP_PYTHON, "-c", "import jsonschema"}).ok())
        << "python3-jsonschema is missing: run scripts/install-deps";
    const platform::test_tools::ToolRun check = platform::test_tools::run_tool({ZVP_PYTHON, "-c", script, file.string()});
    EXPECT_TRUE(check.ok()) << check;
}

// Builds a list of one track whose clips carry the given ids in the given order; everything else
// keeps its default.
document::SharedList<document::Track> tracks_with(std::vector<std::uint64_t> ids) {
    document::Track track;
    std::vector<document::Clip> clips;
    for (auto id : ids) {
        document::Clip c;
        c.id = id;
        clips.push_back(c);
    }
    track.clips = document::make_shared_list(std::move(clips));
    return document::make_shared_list(std::vector<document::Track>{track});
}

TEST(MissingClipId, LooksAtVideoThenAudio) {
    const auto video = tracks_with({1, 2});
    const auto audio = tracks_with({9});
    const std::uint64_t none[] = {0};
    EXPECT_FALSE(missing_clip_id(std::span<const std::uint64_t>(), video, audio));
    EXPECT_FALSE(missing_clip_id(std::vector<std::uint64_t>{9}, video, audio));
    EXPECT_FALSE(missing_clip_id(std::vector<std::uint64_t>{2, 1, 9}, video, audio));
    // One absent id is enough: 1 and 9 exist, 5 does not.
    EXPECT_TRUE(missing_clip_id(std::vector<std::uint64_t>{1, 5, 9}, video, audio));
    EXPECT_TRUE(missing_clip_id(none, video, audio));
}

}  // namespace
}  // namespace tavel_app::ai
