#include "tavel_app/ai/tools/tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/parse.h"
#include "json/write.h"
#include "l10n/language.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/timeline_fixture.h"
#include "tavel_app/editor/tab/recording.h"

namespace tavel_app::ai::tools {
namespace {

namespace fx = editor::commands::timeline_fixture;
using document::Document;
using fx::r;

// V1 (2): "Interview" 3 [10, 20) linked to the sound 7 [10, 20) on A1 (5), then 4 [20, 30).
// V2 (6) is empty; A2 (8) is locked and holds 9 [0, 5).
Document sample() {
    // The helper takes the id, the start and the length, so this clip runs from 10 to 20 s. Link
    // group 1, shared with sound 7, is what makes a deletion or a move of clip 3 reach clip 7 as
    // well.
    document::Clip interview = fx::linked(fx::media_clip(3, r(10), r(10)), 1);
    interview.name = "Interview";
    document::Clip next = fx::media_clip(4, r(20), r(10));
    next.name = "Next";
    document::Clip sound = fx::linked(fx::media_clip(7, r(10), r(10), fx::kSound), 1);
    Document d = fx::timeline_document(
        {fx::video(2, {interview, next}), fx::video(6, {})},
        {fx::audio(5, {sound}), fx::audio(8, {fx::media_clip(9, r(0), r(5), fx::kSound)}, true)});
    return d;
}

// A window over a real editor, with its toasts kept.
struct Window {
    // The callbacks below capture this object's address, so a Window has to stay where it was
    // built for as long as its environment may be used. The environment also points at this editor
    // without owning it.
    editor::tab::Editor editor;
    std::shared_ptr<ToolEnvironment> env = std::make_shared<ToolEnvironment>();
    std::vector<std::string> toasts;
    bool dialog = false;
    std::vector<ExportAsk> exports;
    std::vector<std::shared_ptr<ToolCall>> export_calls;

    Window() {
        env->editor = &editor;
        env->toast = [this](std::string t) { toasts.push_back(std::move(t)); };
        env->dialog_open = [this] { return dialog; };
        // Stands in for the save dialog and the export queue: it records what was asked and keeps
        // the call alive, unanswered, until the test lets go of it.
        env->export_video = [this](ExportAsk ask, std::shared_ptr<ToolCall> call) {
            exports.push_back(std::move(ask));
            export_calls.push_back(std::move(call));
        };
    }
    editor::tab::DocumentTab& open(Document d = sample(), std::string name = "Trip") {
        return editor.open_project_tab(std::move(d), std::move(name), editor::tab::kNoGuideTemplate);
    }
    // Arguments that do not parse fail the test but still go on as a null value, so the dispatcher
    // runs either way. A tool is looked up by name in the real table, so its argument schema and
    // its checks are exercised together.
    ToolOutcome call(std::string_view tool, std::string_view args) {
        auto parsed = json::parse(args);
        EXPECT_TRUE(parsed) << args;
        return tool_dispatch(ToolRequest{parsed ? *parsed : json::Value(), "Claude", find_tool(tool_table(), tool)},
                             env);
    }
};

// A call whose answer the test reads.
struct Answered {
    // The channel is shared with the call, so the answer can still be read after the call itself
    // is gone.
    std::shared_ptr<OutcomeChannel> channel = std::make_shared<OutcomeChannel>();
    std::shared_ptr<ToolCall> call = std::make_shared<ToolCall>("Claude", "t", json::Value(), 1, 1, channel);
    // The answer once the call is released.
    std::optional<ToolResult> result() {
        // Gives up this reference before waiting, so that a call nobody answered ends as cancelled
        // and the wait returns nothing. Other holders have to let go first, which is why the
        // export test clears its kept calls before asking for the result.
        call.reset();
        return channel->wait();
    }
};

std::string text_of(const ToolResult& result) {
    if (const auto* out = std::get_if<ToolOutput>(&result))
        return out->text;
    return std::get<ToolError>(result).message;
}

// Gives a fixed text when there is no proposal, so a table row that was wrongly refused shows up
// as a plain mismatch instead of an exception.
std::string headline(const ToolOutcome& outcome) {
    const auto* proposed = std::get_if<ToolOutcomeProposed>(&outcome);
    return proposed ? proposed->proposal.preview.headline : std::string("(not proposed)");
}

// Joins the code and the message as "code: message", so one string comparison checks both.
std::string refusal(const ToolOutcome& outcome) {
    const auto* r = std::get_if<ToolOutcomeRefused>(&outcome);
    return r ? std::string(code_text(r->error.code)) + ": " + r->error.message : std::string("(not refused)");
}

// Runs the proposal and answers what the assistant heard.
std::string apply(ToolOutcome outcome) {
    // The outcome is taken by value, so a test can hold a proposal, change something else, and run
    // it later by moving it in here. A refusal comes back as text with its reason, which makes a
    // failed expectation explain itself.
    auto* proposed = std::get_if<ToolOutcomeProposed>(&outcome);
    if (!proposed)
        return "(not proposed) " + refusal(outcome);
    Answered answered;
    proposed->proposal.apply(answered.call);
    auto result = answered.result();
    return result ? text_of(*result) : std::string("(unanswered)");
}

TEST(ToolChecks, SecondsAndHeadlineTimes) {
    // The first two values lie one millisecond outside the range on either side; NaN and infinity
    // have to be refused explicitly or through a comparison that fails for them.
    for (double bad : {-0.001, 172800.001, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(check_seconds(bad).error().message, "Times are seconds from 0.") << bad;
    EXPECT_EQ(*check_seconds(-0.0), r(0));
    EXPECT_EQ(*check_seconds(172800), r(172800));
    // Rounding is to the nearest millisecond with the half going up: 1.0004 s becomes 1.000 s and
    // 1.0005 s becomes 1.001 s.
    EXPECT_EQ(*check_seconds(1.0004), r(1));
    EXPECT_EQ(*check_seconds(1.0005), r(1001, 1000));
    // Headline times drop the fraction and do not round: 65.9 s reads 1:05. The hours part appears
    // from 3600 s on, and the minutes then take two digits.
    EXPECT_EQ(format_tool_time(r(659, 10)), "1:05");
    EXPECT_EQ(format_tool_time(r(3600)), "1:00:00");
    EXPECT_EQ(format_tool_time(r(3725)), "1:02:05");
    EXPECT_EQ(format_tool_time(r(-5)), "0:00");
}

// Every refusal with its code and text; only the first failing check is reported.
TEST(ToolDispatch, RefusalsInOrder) {
    Window w;
    w.open();
    struct Case {
        const char* tool;
        const char* args;
        const char* want;
    };
    // One character over the limit of 60,000; the text is not valid SRT either, so the expected
    // message also shows that the length is checked before the parsing.
    const std::string too_long_srt = "{\"srt\":\"" + std::string(60'001, 'a') + "\"}";
    // The times follow from the sample timeline. Clip 3 covers 10 to 20 s, so a split at either
    // end would leave an empty piece and is refused. The nearest cut to 50 s is far beyond the 2
    // seconds searched. Names of kinds, styles and presets match by case, so "Wipe", "Headline"
    // and "YouTube_1080p" are all unknown.
    const Case cases[] = {
        {"add_marker", R"({"name":"   "})", "invalid_arguments: Give the marker a name."},
        {"add_marker", R"({"name":"x","at":-1})", "invalid_arguments: Times are seconds from 0."},
        {"split_clip", R"({"at":10,"clip":3})", "invalid_arguments: The time is not inside that clip."},
        {"split_clip", R"({"at":20,"clip":3})", "invalid_arguments: The time is not inside that clip."},
        {"split_clip", R"({"at":15,"clip":99})", "invalid_arguments: No clip has that id; call list_clips."},
        // The clip is looked up before the times are checked.
        {"trim_clip", R"({"clip":99,"start":-1})", "invalid_arguments: No clip has that id; call list_clips."},
        {"trim_clip", R"({"clip":3,"end":-1})", "invalid_arguments: Times are seconds from 0."},
        {"trim_clip", R"({"clip":3,"ripple":true})", "invalid_arguments: Give a new start, a new end, or both."},
        {"trim_clip", R"({"clip":3,"start":5,"end":5})", "invalid_arguments: end must come after start."},
        {"move_clip", R"({"clip":3,"start":1,"tracks":65})",
         "invalid_arguments: tracks is a small number of tracks up or down."},
        {"move_clip", R"({"clip":3,"start":1,"tracks":-65})",
         "invalid_arguments: tracks is a small number of tracks up or down."},
        {"delete_clips", R"({"clips":[]})", "invalid_arguments: Give between 1 and 5000 clip ids."},
        {"delete_clips", R"({"clips":[3,99]})", "invalid_arguments: A clip id is not in the sequence; call list_clips."},
        {"add_transition", R"({"at":20,"kind":"Wipe"})",
         "invalid_arguments: kind is cross_dissolve, dip_to_black, dip_to_white, wipe, slide, push, iris, zoom or "
         "crossfade."},
        {"add_transition", R"({"at":20,"duration":0.09})", "invalid_arguments: duration is 0.1 to 5 seconds."},
        {"add_transition", R"({"at":20,"duration":5.01})", "invalid_arguments: duration is 0.1 to 5 seconds."},
        {"add_transition", R"({"at":50})",
         "invalid_arguments: There is no cut within 2 seconds of that time on an unlocked track."},
        // The only sound cut near 5 s is on the locked track.
        {"add_transition", R"({"at":5,"kind":"crossfade"})",
         "invalid_arguments: There is no cut within 2 seconds of that time on an unlocked track."},
        {"set_clip_volume", R"({"clip":7,"db":-60.5})", "invalid_arguments: db is -60 to 12."},
        {"set_clip_volume", R"({"clip":7,"db":12.5})", "invalid_arguments: db is -60 to 12."},
        {"add_title", "{\"text\":\"\\n\"}", "invalid_arguments: Give the title some text."},
        {"add_title", R"({"text":"Hi","duration":0.4})", "invalid_arguments: duration is 0.5 to 60 seconds."},
        {"add_title", R"({"text":"Hi","style":"Headline"})",
         "invalid_arguments: style is headline, lower_third, credits or subscribe."},
        {"add_captions_from_srt", too_long_srt.c_str(),
         "invalid_arguments: The SRT text is longer than 60 000 characters."},
        {"export_video", R"({"preset":"YouTube_1080p"})",
         "invalid_arguments: Unknown preset; see the list in the tool's description."},
    };
    // Taken before the table runs and compared after it, so a check that altered the project or
    // added a step for any row would be noticed.
    const Document before = w.editor.active_tab()->current_project();
    const size_t steps = w.editor.active_tab()->history.steps().size();
    for (const Case& c : cases)
        EXPECT_EQ(refusal(w.call(c.tool, c.args)), c.want) << c.tool << " " << c.args;
    // 60,000 characters of two bytes each pass the length check; what they hold is read next.
    std::string wide = "{\"srt\":\"";
    for (int i = 0; i < 60'000; ++i)
        wide += "é";
    wide += "\"}";
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the parser's own explanation free to vary.
    EXPECT_EQ(refusal(w.call("add_captions_from_srt", wide)).rfind("invalid_arguments: The SRT text could not be read: ", 0), 0u);
    // Checks never touch the document, the history or the selection.
    EXPECT_EQ(w.editor.active_tab()->current_project(), before);
    EXPECT_EQ(w.editor.active_tab()->history.steps().size(), steps);
    EXPECT_TRUE(w.editor.active_tab()->selection.clips.empty());
}

TEST(ToolDispatch, NoWindowNoDocumentAndArguments) {
    // Without an environment the dispatcher has no editor to ask, so it answers "failed" and not
    // "no_document", which is kept for an open window with no project.
    EXPECT_EQ(refusal(tool_dispatch(ToolRequest{json::Value(), "c", find_tool(tool_table(), "add_marker")}, nullptr)),
              "failed: The app's window is not open.");
    Window w;
    // Bad arguments are refused for themselves even with nothing open.
    EXPECT_EQ(refusal(w.call("list_tracks", R"({"x":1})")).rfind("invalid_arguments: Invalid arguments: ", 0), 0u);
    EXPECT_EQ(refusal(w.call("list_tracks", "{}")),
              "no_document: Nothing is open. Ask the user to open or start a video project.");
    EXPECT_EQ(refusal(w.call("add_marker", R"({"name":"x"})")),
              "no_document: Nothing is open. Ask the user to open or start a video project.");
    // A tool specification that is not in the table. Nothing is open here, yet the answer is
    // "unknown_tool", so an unknown tool is reported ahead of the missing document.
    static const ToolSpec stranger{"stranger", "", "", nullptr, ToolKind::ReadOnly, 100};
    EXPECT_EQ(refusal(tool_dispatch(ToolRequest{json::Value(), "c", &stranger}, w.env)),
              "unknown_tool: This app has no such tool.");
}

TEST(ToolDispatch, AcceptedLimitsAndHeadlines) {
    Window w;
    w.open();
    // Gives the calls that leave out the time a recognisable default: their headlines read 0:07.
    w.editor.set_playhead(r(7));
    std::string many = "{\"clips\":[";
    // Names clip 3 five thousand times, the largest list accepted. Duplicates collapse to one clip
    // and its linked sound joins it, hence a headline of 2 clips.
    for (int i = 0; i < 5000; ++i)
        many += i ? ",3" : "3";
    many += "]}";
    const std::string long_name = "{\"name\":\"" + std::string(250, 'm') + "\"}";
    struct Case {
        std::string tool;
        std::string args;
        std::string want;
    };
    // Rows sit just inside the limits the refusal test sits just outside. Splits at 10.001 and
    // 19.999 s are one millisecond within clip 3, and the second still reads 0:19 because the
    // fraction is dropped. Transitions asked for at 19.5 and 21 s both name the cut at 20 s. The
    // marker name is trimmed and cut from 250 characters to 200, a title shows its first line, and
    // clip 7 has no name, so its quotes are empty.
    const Case cases[] = {
        {"add_marker", long_name, "Add the marker “" + std::string(200, 'm') + "” at 0:07"},
        {"add_marker", R"({"name":" \tHere\n"})", "Add the marker “Here” at 0:07"},
        // A name holding a placeholder is filled in turn, as every catalogue text is.
        {"add_marker", R"({"name":"{at}","at":5})", "Add the marker “0:05” at 0:05"},
        {"add_marker", R"({"name":"{x}}"})", "Add the marker “{x}}” at 0:07"},
        {"split_clip", R"({"at":10.001,"clip":3})", "Split at 0:10"},
        {"split_clip", R"({"at":19.999,"clip":3})", "Split at 0:19"},
        {"move_clip", R"({"clip":3,"start":65,"tracks":64})", "Move “Interview” to 1:05"},
        {"move_clip", R"({"clip":3,"start":1,"tracks":-64})", "Move “Interview” to 0:01"},
        {"trim_clip", R"({"clip":3,"end":18})", "Trim “Interview” to 0:10 to 0:18"},
        {"delete_clips", R"({"clips":[3]})", "Delete 2 clips and close the gaps"},
        {"delete_clips", R"({"clips":[4],"close_gap":false})", "Delete 1 clip"},
        // Repeated ids count once.
        {"delete_clips", many, "Delete 2 clips and close the gaps"},
        {"add_transition", R"({"at":19.5,"kind":"dissolve","duration":0.1})", "Add “Cross dissolve” at the cut at 0:20"},
        {"add_transition", R"({"at":21,"duration":5})", "Add “Cross dissolve” at the cut at 0:20"},
        {"set_clip_volume", R"({"clip":7,"db":3})", "Set the volume of “” to +3.0 dB"},
        {"set_clip_volume", R"({"clip":7,"db":-60})", "Set the volume of “” to -60.0 dB"},
        {"add_title", "{\"text\":\"Hello\\r\\nWorld\"}", "Add the title “Hello” at 0:07"},
        {"add_captions_from_srt", "{\"srt\":\"1\\n00:00:01,000 --> 00:00:02,000\\nHi\\n\"}", "Add 1 caption"},
        {"export_video", "{}", "Export as YouTube"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headline(w.call(c.tool, c.args)), c.want) << c.tool << " " << c.args;
    auto outcome = w.call("add_marker", R"({"name":"x"})");
    EXPECT_EQ(std::get<ToolOutcomeProposed>(outcome).proposal.preview.document, "Trip");
    EXPECT_TRUE(std::get<ToolOutcomeProposed>(outcome).proposal.preview.undoable);
    // 5001 ids are refused before they are looked up.
    std::string too_many = many;
    // Two from the end is just before the closing "]}", so the insertion keeps the JSON valid and
    // makes 5001 ids.
    too_many.insert(too_many.size() - 2, ",3");
    EXPECT_EQ(refusal(w.call("delete_clips", too_many)), "invalid_arguments: Give between 1 and 5000 clip ids.");
}

TEST(ToolDispatch, PluralHeadlinesFollowTheLanguage) {
    Window w;
    w.open();
    // The language is set outside the window and would outlast this test, while the other tests
    // compare English texts. The checks up to the reset are EXPECT and not ASSERT, so a mismatch
    // does not skip it.
    l10n::set_language(l10n::Language::Slovencina);
    EXPECT_EQ(headline(w.call("delete_clips", R"({"clips":[4],"close_gap":false})")), "Odstrániť 1 klip");
    // Clip 3 brings its linked sound, giving two clips and with them another Slovak plural form,
    // "klipy" instead of "klip".
    EXPECT_EQ(headline(w.call("delete_clips", R"({"clips":[3],"close_gap":false})")), "Odstrániť 2 klipy");
    EXPECT_EQ(headline(w.call("add_marker", R"({"name":"x"})")), "Pridať značku „x“ v čase 0:00");
    l10n::set_language(l10n::Language::English);
    EXPECT_EQ(headline(w.call("add_marker", R"({"name":"x"})")), "Add the marker “x” at 0:00");
}

TEST(ReadTools, StatusTracksClipsMarkers) {
    Window w;
    // Joins the sentence and the written JSON, so one comparison covers the text, the values and
    // the order of the members.
    auto status = [&] {
        auto outcome = w.call("app_status", "{}");
        const auto& out = std::get<ToolOutcomeDone>(outcome).output;
        return out.text + " " + json::to_text(*out.data);
    };
    EXPECT_EQ(status(), R"(0 projects open. {"projects":[],"current":null})");
    Document d = sample();
    auto& main = d.timeline.sequences.make_writable()[0].make_writable();
    // A fractional frame rate shows that the quotient is not cut to a whole number: 30000/1001 is
    // written as 29.97002997002997. The playhead at one third of a second is likewise written as
    // 0.333.
    main.video.rate = {30000, 1001};

    editor::tab::DocumentTab& tab = w.open(d);
    tab.playhead = r(1, 3);
    EXPECT_EQ(status(),
              R"(1 projects open. {"projects":[{"name":"Trip","unsaved":false}],"current":{"project":"Trip",)"
              R"("sequence":"Main","width":1920,"height":1080,"fps":29.97002997002997,"seconds":30.0,)"
              R"("video_tracks":2,"audio_tracks":2,"clips":4,"markers":0,"captions":0,"playhead":0.333,)"
              R"("missing_media":0}})");
    // The media upkeep's count of the active tab's missing files.
    tab.missing_media = {1, 2};
    EXPECT_NE(status().find(R"("playhead":0.333,"missing_media":2}})"), std::string::npos);
    tab.missing_media.clear();
    ASSERT_EQ(apply(w.call("add_marker", R"({"name":"Cut","at":0.6666})")), "Marker added.");
    EXPECT_NE(status().find(R"("unsaved":true)"), std::string::npos);
    // Takes the marker back. The history then stands at its saved step again, so the project no
    // longer counts as unsaved although it was edited.
    w.editor.undo_redo(true);
    EXPECT_NE(status().find(R"("unsaved":false)"), std::string::npos);

    auto data = [&](std::string_view tool) {
        auto outcome = w.call(tool, "{}");
        const auto& out = std::get<ToolOutcomeDone>(outcome).output;
        return out.text + " " + json::to_text(*out.data);
    };
    const std::string tracks = data("list_tracks");
    EXPECT_EQ(tracks.substr(0, 10), "4 tracks. ");
    // Position in the text stands for order of the rows: video from the top track down, then audio
    // from A1 on.
    EXPECT_LT(tracks.find(R"("label":"V2")"), tracks.find(R"("label":"V1")"));
    EXPECT_LT(tracks.find(R"("label":"V1")"), tracks.find(R"("label":"A1")"));
    EXPECT_NE(tracks.find(R"({"id":8,"label":"A2","kind":"audio","name":"A","locked":true,"hidden_or_muted":false,)"
                          R"("solo":false,"volume_db":0.0,"carries":"none","clips":1})"),
              std::string::npos);
    const std::string clips = data("list_clips");
    EXPECT_NE(clips.find(R"("id":3,"track":"V1")"), std::string::npos);
    EXPECT_NE(clips.find(R"("id":3,)"), std::string::npos);
    // The link is reported from both sides: clip 3 lists 7 and clip 7 lists 3, while an unlinked
    // clip gives an empty array and not null.
    EXPECT_NE(clips.find(R"("linked":[7])"), std::string::npos);
    EXPECT_NE(clips.find(R"("linked":[3])"), std::string::npos);
    EXPECT_NE(clips.find(R"("linked":[])"), std::string::npos);
    ASSERT_EQ(apply(w.call("add_marker", R"({"name":"Cut","at":0.6666})")), "Marker added.");
    // The marker was asked for at 0.6666 s. Rounded to whole milliseconds it is stored and listed
    // as 0.667.
    EXPECT_EQ(data("list_markers"), R"(1 markers. {"markers":[{"name":"Cut","at":0.667}]})");
}

TEST(ReadTools, NotFiniteIsNull) {
    Document d = sample();
    // Index 1 of the audio tracks is A2. Its volume becomes NaN, which JSON cannot hold, so null
    // is expected in the output.
    d.timeline.sequences.make_writable()[0].make_writable().audio_tracks.make_writable()[1].make_writable().volume_db =
        std::nan("");
    Window w;
    w.open(d);
    auto outcome = w.call("list_tracks", "{}");
    const std::string text = json::to_text(*std::get<ToolOutcomeDone>(outcome).output.data);
    EXPECT_NE(text.find(R"("label":"A2","kind":"audio","name":"A","locked":true,"hidden_or_muted":false,)"
                        R"("solo":false,"volume_db":null)"),
              std::string::npos)
        << text;
}

TEST(ReadTools, ListsAtMostFiveThousandClips) {
    std::vector<document::Clip> clips;
    // Lays 6000 one-second clips end to end, so none overlap, with ids from 10 upward to stay
    // clear of the track's id 2. The expected 5000 is the number listed, not the number in the
    // sequence.
    for (uint64_t i = 0; i < 6000; ++i)
        clips.push_back(fx::media_clip(10 + i, r(static_cast<int64_t>(i)), r(1)));
    Window w;
    w.open(fx::timeline_document({fx::video(2, std::move(clips))}, {}));
    auto outcome = w.call("list_clips", "{}");
    EXPECT_EQ(std::get<ToolOutcomeDone>(outcome).output.text, "5000 clips.");
}

TEST(ToolBodies, OneUndoStepEachNeverMerged) {
    Window w;
    editor::tab::DocumentTab& tab = w.open();
    // The size before the edit is also the index the next step will get, which is how the last
    // check finds the marker's step once another has been pushed on top.
    const size_t steps = tab.history.steps().size();
    EXPECT_EQ(apply(w.call("add_marker", R"({"name":"Here","at":3})")), "Marker added.");
    EXPECT_EQ(tab.history.steps().size(), steps + 1);
    EXPECT_EQ(tab.history.steps().back().label, "Marker (AI)");
    // An interactive edit right after is a step of its own.
    auto pushed = editor::tab::history_push_step(tab, "Drag", fx::timeline_document({}, {}),
                                                 editor::history::Clock::now());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(tab.history.steps().size(), steps + 2);
    EXPECT_EQ(tab.history.steps()[steps].label, "Marker (AI)");
}

TEST(ToolBodies, StaleSessionChangesNothing) {
    Window w;
    w.open();
    // The proposal remembers the session of the tab that was active now. Opening a second project
    // makes that one active, so running the proposal has to stop with an answer, leaving the new
    // tab's history alone and showing no toast.
    auto outcome = w.call("add_marker", R"({"name":"x"})");
    w.open(sample(), "Other");
    const auto before = w.editor.active_tab()->history.steps().size();
    EXPECT_EQ(apply(std::move(outcome)),
              "The project named in the question is no longer the one in view; nothing was changed.");
    EXPECT_EQ(w.editor.active_tab()->history.steps().size(), before);
    EXPECT_TRUE(w.toasts.empty());
}

TEST(ToolBodies, EditsAndNothingTexts) {
    Window w;
    editor::tab::DocumentTab& tab = w.open();
    // Returns the clip by value and looks it up anew on each use, so a check sees the project as
    // it stands after the latest edit.
    auto clip = [&](uint64_t id) { return *editor::commands::find_clip(fx::active_of(tab.current_project()), id); };

    // The clip no longer spans the time once the change runs.
    auto split = w.call("split_clip", R"({"at":25,"clip":4})");
    EXPECT_EQ(apply(w.call("trim_clip", R"({"clip":4,"end":22})")),
              "Trimmed as far as the media and the neighbours allow.");
    EXPECT_EQ(apply(std::move(split)), "Nothing was cut: no clip is there.");
    EXPECT_EQ(w.toasts.back(), "The playhead is not inside the clip.");
    // With no clip named there is none to compare the time with, so the call is proposed even at
    // 45 s, past the end of the timeline, and finds nothing when it runs.
    EXPECT_EQ(apply(w.call("split_clip", R"({"at":45})")), "Nothing was cut: no clip is there.");
    EXPECT_EQ(w.toasts.back(), "There is no clip at the playhead.");

    // Setting the volume it has: nothing, and no toast.
    const size_t toasts = w.toasts.size();
    EXPECT_EQ(apply(w.call("set_clip_volume", R"({"clip":7,"db":0})")), "Nothing changed.");
    EXPECT_EQ(w.toasts.size(), toasts);
    EXPECT_EQ(apply(w.call("set_clip_volume", R"({"clip":7,"db":-6.5})")), "Volume set.");
    EXPECT_EQ(clip(7).audio->volume_db.number_at(r(0)), -6.5);

    // A locked track refuses the whole deletion.
    EXPECT_EQ(apply(w.call("delete_clips", R"({"clips":[9,4]})")), "Nothing changed: a clip may be on a locked track.");
    EXPECT_EQ(w.toasts.back(), "That track is locked. Unlock it first.");
    EXPECT_EQ(tab.history.steps().back().label, "Clip setting (AI)");

    // A transition on a cut that has one already replaces it and is selected.
    ASSERT_EQ(apply(w.call("add_transition", R"({"at":20,"kind":"wipe"})")), "Transition added.");
    ASSERT_EQ(apply(w.call("add_transition", R"({"at":20,"kind":"push"})")), "Transition added.");
    const auto& transitions = *(*fx::active_of(tab.current_project()).video_tracks)[0]->transitions;
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(transitions[0]->kind.code, document::TransitionKind::Code::push);
    EXPECT_EQ(tab.selection.transition, transitions[0]->id);
}

TEST(ToolBodies, RippleTrimKeepsTheStartAndShowsTheAskedMedia) {
    Window w;
    // Timeline and media times coincide for this clip: it starts at 10 s on both. Trimming to 12
    // and 18 s keeps 6 s of media. With ripple the clip stays at 10 s and so ends at 16 s, while
    // its media starts at 12 s.
    document::Clip c = fx::media_clip(3, r(10), r(10));
    c.source_in = r(10);
    editor::tab::DocumentTab& tab = w.open(fx::timeline_document({fx::video(2, {c})}, {}));
    EXPECT_EQ(apply(w.call("trim_clip", R"({"clip":3,"start":12,"end":18,"ripple":true})")),
              "Trimmed as far as the media and the neighbours allow.");
    const auto& after = *editor::commands::find_clip(fx::active_of(tab.current_project()), 3);
    EXPECT_EQ(after.start, r(10));
    EXPECT_EQ(after.end(), r(16));
    EXPECT_EQ(after.source_in, r(12));
}

TEST(ToolBodies, MoveTakesLinkedClipsAlongInTimeOnly) {
    Window w;
    editor::tab::DocumentTab& tab = w.open();
    // Two tracks up from V1 is past the last one, so clip 3 lands on V2, id 6. The linked sound
    // shifts by the same 30 s, from 10 to 40 s, but stays on A1, id 5, and both end up selected.
    EXPECT_EQ(apply(w.call("move_clip", R"({"clip":3,"start":40,"tracks":2})")), "Moved.");
    const auto& s = fx::active_of(tab.current_project());
    auto place = editor::commands::find_clip_place(s.video_tracks, s.audio_tracks, 3);
    // Beyond the top track it lands on the top track.
    EXPECT_EQ(place->track->id, 6u);
    auto sound = editor::commands::find_clip_place(s.video_tracks, s.audio_tracks, 7);
    EXPECT_EQ(sound->track->id, 5u);
    EXPECT_EQ(sound->clip->start, r(40));
    EXPECT_EQ(tab.selection.clips, (std::vector<uint64_t>{3, 7}));
}

TEST(ToolBodies, TitleTrackRulesAndDurations) {
    Window w;
    // One video track: a track "V" is added above it.
    editor::tab::DocumentTab& one = w.open(fx::timeline_document({fx::video(2, {})}, {}));
    EXPECT_EQ(apply(w.call("add_title", R"({"text":"Hi","at":1,"duration":2.0004,"style":"credits"})")),
              "Title added.");
    const auto& s = fx::active_of(one.current_project());
    ASSERT_EQ(s.video_tracks->size(), 2u);
    EXPECT_EQ((*s.video_tracks)[1]->name, "V");
    const document::Clip& title = *(*(*s.video_tracks)[1]->clips)[0];
    EXPECT_EQ(title.duration, r(2));
    EXPECT_EQ(one.selection.clips, std::vector<uint64_t>{title.id});

    // V2 free: the title goes there; then V2 busy at that time: a new track on top.
    editor::tab::DocumentTab& two = w.open();
    // Lasts from 0 to 1.501 s after rounding 1.5005 up. The next title starts at 1 s and would
    // overlap it on V2, which is why a third video track is expected.
    EXPECT_EQ(apply(w.call("add_title", R"({"text":"A","at":0,"duration":1.5005})")), "Title added.");
    const auto& s2 = fx::active_of(two.current_project());
    ASSERT_EQ(s2.video_tracks->size(), 2u);
    EXPECT_EQ((*(*s2.video_tracks)[1]->clips)[0]->duration, r(1501, 1000));
    EXPECT_EQ(apply(w.call("add_title", R"({"text":"B","at":1})")), "Title added.");
    EXPECT_EQ(fx::active_of(two.current_project()).video_tracks->size(), 3u);
}

TEST(ToolBodies, CaptionsMergeInOrder) {
    Window w;
    Document d = sample();
    auto& seq = d.timeline.sequences.make_writable()[0].make_writable();
    // The existing caption at 5 s falls between the two imported ones, and the file lists the
    // later one first. The result has to be sorted by start time, 1, 5 and 8 s, so neither
    // appending nor keeping the file's order would pass.
    seq.captions = document::make_shared_list(std::vector<document::Caption>{{r(5), r(6), "old", std::nullopt}});
    editor::tab::DocumentTab& tab = w.open(d);
    const char* srt = "{\"srt\":\"1\\n00:00:08,000 --> 00:00:09,000\\nlate\\n\\n2\\n00:00:01,000 --> "
                      "00:00:02,000\\nearly\\n\"}";
    EXPECT_EQ(apply(w.call("add_captions_from_srt", srt)), "2 captions added.");
    const auto& captions = *fx::active_of(tab.current_project()).captions;
    ASSERT_EQ(captions.size(), 3u);
    EXPECT_EQ(captions[0]->text, "early");
    EXPECT_EQ(captions[1]->text, "old");
    EXPECT_EQ(captions[2]->text, "late");
    EXPECT_EQ(tab.history.steps().back().label, "Import captions (AI)");
}

TEST(ToolBodies, ExportSuggestsWhereAndHandsTheCallOn) {
    Window w;
    // A folder differing from the project's own, so the expectations can tell which of the two was
    // suggested. A saved project offers the folder it lies in, here /films; this one is the
    // fallback for a project without a path.
    w.env->videos_folder = [] { return std::filesystem::path("/home/u/Videos"); };
    editor::tab::DocumentTab& tab = w.open(sample(), "Trip.ztav");
    tab.path = "/films/Trip.ztav";
    auto first = w.call("export_video", "{}");
    auto* proposed = std::get_if<ToolOutcomeProposed>(&first);
    ASSERT_NE(proposed, nullptr);
    Answered answered;
    // Running the proposal answers nothing yet: the call moves on to the export callback, which
    // keeps it until the export ends or is dropped.
    proposed->proposal.apply(answered.call);
    ASSERT_EQ(w.exports.size(), 1u);
    EXPECT_EQ(w.exports[0].folder, "/films");
    EXPECT_EQ(w.exports[0].file_name, "Trip.mp4");
    EXPECT_EQ(with_extension("/films/trip.mp4", "mov"), "/films/trip.mov");
    // Dropped without a path: cancelled.
    w.export_calls.clear();
    EXPECT_FALSE(answered.result());

    editor::tab::DocumentTab& unsaved = w.open(sample(), "Untitled");
    (void)unsaved;
    auto outcome = w.call("export_video", "{}");
    // The call outlives the temporary it came from because the callback keeps its own shared
    // pointer. Its answer is not read; this part looks at the suggested folder and name.
    std::get<ToolOutcomeProposed>(outcome).proposal.apply(Answered().call);
    EXPECT_EQ(w.exports.back().folder, "/home/u/Videos");
    EXPECT_EQ(w.exports.back().file_name, "Untitled.mp4");
}

TEST(ToolBodies, ProposalOutlivingTheWindowRunsNothing) {
    Window w;
    w.open();
    auto outcome = w.call("add_marker", R"({"name":"x"})");
    // The environment goes while the editor stays alive, so the history can still be inspected.
    // The proposal holds the environment weakly, finds it gone and does nothing: the call ends
    // without an answer and the history keeps its single opening step.
    w.env.reset();
    auto result = apply(std::move(outcome));
    EXPECT_EQ(result, "(unanswered)");
    EXPECT_EQ(w.editor.active_tab()->history.steps().size(), 1u);
}

TEST(ToolHostBusy, FollowsTheWindowsDialog) {
    Window w;
    std::shared_ptr<ToolEnvironment> current;
    // The host is given a way to find the window, not the window itself, and looks it up on each
    // query. It therefore reports not busy while there is none, and follows a window and a dialog
    // that appear later.
    EditorToolHost host([&] { return current; });
    EXPECT_FALSE(host.window_busy());
    current = w.env;
    EXPECT_FALSE(host.window_busy());
    w.dialog = true;
    EXPECT_TRUE(host.window_busy());
    w.dialog = false;
    EXPECT_FALSE(host.window_busy());
}

}  // namespace
}  // namespace tavel_app::ai::tools
