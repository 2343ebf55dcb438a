/*
 * Turns a tool call into an answer, a refusal or a proposal for the user. tool_dispatch takes one
 * Snapshot of the active tab and picks the tool by name; reading tools answer at once. For a
 * changing tool, propose reads the arguments, finds the sequence and runs the check overload for
 * that argument type, which yields a headline and an edit with its values worked out. proposed
 * wraps both, with the tab's session, in an ApplyEdit that calls run_pending_edit later. Nothing
 * here alters the project. Headlines are filled through a per-thread cache of cut-up catalogue
 * texts.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "common/truncate.h"
#include "common/utf8.h"
#include "document/sequence.h"
#include "l10n/plural.h"
#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "l10n/placeholders.h"
#include "tavel_app/ai/missing_clip_id.h"
#include "tavel_app/ai/tool_args.h"
#include "tavel_app/ai/tools/pending.h"
#include "tavel_app/ai/tools/read_tools.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/ready_made.h"
#include "tavel_app/editor/commands/transitions.h"
#include "tavel_app/interchange/captions/captions.h"

namespace tavel_app::ai::tools {
namespace {

namespace commands = editor::commands;
using l10n::AssistantText;

ToolError invalid(std::string message) {
    return ToolError{ToolErrorCode::InvalidArguments, std::move(message)};
}

const ToolError kNoWindow{ToolErrorCode::Failed, "The app's window is not open."};
const char* const kNoClip = "No clip has that id; call list_clips.";

bool has_brace(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return c == '{' || c == '}'; });
}

// A headline's catalogue text cut at its placeholders, once per text: catalogue texts stay in
// place, so their address names them. Filling the cuts gives what l10n::fill_placeholders gives
// (pair after pair) when every "{" of the text opens a placeholder of a pair and no key or value
// holds a brace: then no value can meet the text around it to make a placeholder.
struct Pattern {
    struct Cut {
        uint16_t at = 0;  // where "{key}" starts
        uint8_t pair = 0;
    };
    std::string_view text;
    std::array<std::string_view, 4> keys;  // of the pairs it was cut for
    bool cut = false;                      // false: some "{" opens no placeholder of a pair
    uint8_t count = 0;
    std::array<Cut, 4> cuts;
};

// Finds each "{key}" of the text and notes its offset and which pair fills it. For "Add {name} at
// {at}" with the pairs name and at, the cuts are offset 4 with pair 0 and offset 14 with pair 1.
// Leaving early keeps cut false, which sends filled to the general function.
Pattern cut_pattern(std::string_view text, std::span<const l10n::Placeholder> pairs) {
    Pattern p;
    p.text = text;
    // Offsets are stored in 16 bits and there is room for four keys; whatever does not fit is left
    // to the general function.
    if (text.size() > UINT16_MAX || pairs.size() > p.keys.size())
        return p;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (has_brace(pairs[i].key))
            return p;
        p.keys[i] = pairs[i].key;
    }
    for (size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
        const std::string_view rest = text.substr(at + 1);
        size_t pair = 0;
        // The closing brace must stand exactly where the key ends, so the key "at" does not match
        // "{atlas}". The size test comes first and keeps the index inside the text.
        while (pair < pairs.size() &&
               !(rest.size() > pairs[pair].key.size() && rest[pairs[pair].key.size()] == '}' &&
                 rest.starts_with(pairs[pair].key)))
            ++pair;
        // Either this brace opens no known placeholder, or a fifth one has no slot. The keys are
        // already stored, so the next call sees the text as known and does not cut it again.
        if (pair == pairs.size() || p.count == p.cuts.size())
            return p;
        p.cuts[p.count++] = {static_cast<uint16_t>(at), static_cast<uint8_t>(pair)};
    }
    p.cut = true;
    return p;
}

// The catalogue text with its placeholders filled, as l10n::fill_placeholders fills them.
std::string filled(AssistantText id, std::initializer_list<l10n::Placeholder> list) {
    const std::string_view text = l10n::text(id);
    const std::span<const l10n::Placeholder> pairs(list.begin(), list.size());
    // One slot per text id and per thread, so no lock is needed. A slot is made again when the
    // catalogue gives another text for the id, or when the caller passes other keys.
    thread_local std::array<Pattern, l10n::kAssistantTextCount> patterns;
    Pattern& p = patterns.at(static_cast<size_t>(id));
    auto same = [](std::string_view x, std::string_view y) { return x.data() == y.data() && x.size() == y.size(); };
    bool known = same(p.text, text) && pairs.size() <= p.keys.size();
    // Checks unused slots too: they must hold the default empty view, so a call with fewer pairs
    // than last time does not pass as the same. Keys are compared by address, so they should be
    // literals; equal text at another address merely causes a new cut.
    for (size_t i = 0; known && i < p.keys.size(); ++i)
        known = same(p.keys[i], i < pairs.size() ? pairs[i].key : std::string_view());
    if (!known)
        p = cut_pattern(text, pairs);
    bool plain = p.cut;
    size_t size = text.size();
    for (size_t i = 0; plain && i < p.count; ++i) {
        const l10n::Placeholder& pair = pairs[p.cuts[i].pair];
        // A value such as a clip named "{at}" could itself be taken for a placeholder by the
        // pair-after-pair filling. To give the same result as that function, such a call is passed
        // on to it.
        plain = !has_brace(pair.value);
        // Takes off the key and its two braces and adds the value. With "Add {name} at {at}",
        // "Intro" and "0:05" this goes 18 - 6 + 5 = 17, then 17 - 4 + 4 = 17, the exact length of
        // the result.
        size = size - (pair.key.size() + 2) + pair.value.size();
    }
    if (!plain)
        return l10n::fill_placeholders(text, pairs);
    std::string out;
    out.reserve(size);
    size_t done = 0;
    for (size_t i = 0; i < p.count; ++i) {
        const l10n::Placeholder& pair = pairs[p.cuts[i].pair];
        out.append(text.substr(done, p.cuts[i].at - done));
        out.append(pair.value);
        done = p.cuts[i].at + pair.key.size() + 2;
    }
    out.append(text.substr(done));
    return out;
}

// The characters with the Unicode White_Space property. The zero-width space U+200B is not one of
// them, so a text made only of those does not count as blank.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool is_ascii_white_space(char c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20;
}

// Returns a view into the given text, so the text must outlive the result. Bytes that are not
// valid UTF-8 count as content and are never trimmed.
std::string_view trim_white_space(std::string_view text) {
    // Most texts start and end with a character that is plainly not space: an ASCII byte is a
    // character of its own.
    if (!text.empty() && static_cast<unsigned char>(text.front()) < 0x80 &&
        static_cast<unsigned char>(text.back()) < 0x80 && !is_ascii_white_space(text.front()) &&
        !is_ascii_white_space(text.back()))
        return text;
    size_t begin = 0;
    while (begin < text.size()) {
        const common::Utf8Char ch = common::utf8_char_at(text, begin);
        if (!ch.valid || !is_white_space(ch.code_point))
            break;
        begin += ch.length;
    }
    // Goes forward to the end and remembers where the last character that is not space stopped, so
    // characters are decoded only from their first byte. For a text of spaces only, begin is
    // already at the end and the result is empty.
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        const common::Utf8Char ch = common::utf8_char_at(text, i);
        i += ch.length;
        if (!ch.valid || !is_white_space(ch.code_point))
            end = i;
    }
    return text.substr(begin, end - begin);
}

bool only_white_space(std::string_view text) {
    return trim_white_space(text).empty();
}

// What the checks read of the editor, taken once per call.
struct Snapshot {
    // Stays false with a null document when no tab is open. app_status still answers then; the
    // other tools refuse.
    bool has_tab = false;
    uint32_t session = 0;
    // The tab's name, read in place: the tab outlives the call.
    std::string_view name;
    // The current step's snapshot, which stays put for the whole call.
    const document::Document* document = nullptr;
    Rational playhead;
    uint64_t missing_media = 0;
};

// Copies the small values but only points at the name and the document, so a snapshot must not be
// kept beyond the call that took it.
Snapshot take_snapshot(const ToolEnvironment& window) {
    Snapshot s;
    const editor::tab::DocumentTab* tab = window.editor->active_tab();
    if (tab == nullptr)
        return s;
    s.has_tab = true;
    s.session = tab->session_id;
    s.name = tab->name;
    s.document = &tab->current_project();
    s.playhead = tab->playhead;
    // The media upkeep keeps the active tab's list of missing files.
    s.missing_media = tab->missing_media.size();
    return s;
}

// A missing project and a project without an active sequence get the same refusal. The pointer
// leads into the document of the snapshot and is good for this call only.
std::expected<const document::Sequence*, ToolError> sequence_in_view(const document::Document* d) {
    const document::Sequence* sequence = d ? commands::find_active_sequence(*d) : nullptr;
    if (sequence == nullptr)
        return std::unexpected(ToolError{ToolErrorCode::NoDocument,
                                         "Nothing is open. Ask the user to open or start a video project."});
    return sequence;
}

std::expected<const document::Clip*, ToolError> find_clip(const document::Sequence& s, uint64_t id) {
    const document::Clip* clip = commands::clip_by_id(s.video_tracks, s.audio_tracks, id);
    if (clip == nullptr)
        return std::unexpected(invalid(kNoClip));
    return clip;
}

// Keeps "not given" apart from "given but wrong": the first is an empty optional, the second an
// error.
std::expected<std::optional<Rational>, ToolError> optional_seconds(std::optional<double> seconds) {
    if (!seconds)
        return std::nullopt;
    return check_seconds(*seconds);
}

// The fallback is used as it is; only a time the assistant gave goes through check_seconds.
std::expected<Rational, ToolError> time_or(std::optional<double> at, Rational fallback) {
    auto t = optional_seconds(at);
    if (!t)
        return std::unexpected(t.error());
    return t->value_or(fallback);
}

// Made in place in its CheckResult from the tool's own edit, so the variant is not moved there.
struct Checked {
    std::string headline;
    Resolved args;
};
using CheckResult = std::expected<Checked, ToolError>;

// The text trimmed and cut to `most` characters; the given string itself when neither changes it.
std::string trimmed_text(std::string given, size_t most) {
    // Trimming comes before cutting, so leading spaces do not use up the allowed characters.
    const std::string_view trimmed = trim_white_space(given);
    // A character takes at least one byte.
    if (trimmed.size() == given.size() && given.size() <= most)
        return given;
    return common::truncate_chars(trimmed, most);
}

// A marker without a time goes to the playhead as it was when the call came in; moving the
// playhead while the proposal waits does not move the marker. The headline is built before the
// name is moved into the edit.
CheckResult check(MarkerArgs&& a, const Snapshot& snap, const document::Sequence&) {
    std::string name = trimmed_text(std::move(a.name), 200);
    if (name.empty())
        return std::unexpected(invalid("Give the marker a name."));
    auto at = time_or(a.at, snap.playhead);
    if (!at)
        return std::unexpected(at.error());
    std::string headline = filled(AssistantText::HeadlineAddMarker, {{"name", name}, {"at", format_tool_time(*at)}});
    return CheckResult{std::in_place, std::move(headline), MarkerEdit{std::move(name), *at}};
}

// Without a clip id only the time is checked here. Whether there is anything to cut at that time
// is found out when the edit runs.
CheckResult check(const SplitArgs& a, const Snapshot&, const document::Sequence& s) {
    auto at = check_seconds(a.at);
    if (!at)
        return std::unexpected(at.error());
    if (a.clip) {
        auto clip = find_clip(s, *a.clip);
        if (!clip)
            return std::unexpected(clip.error());
        const document::time::TimeRange range{(*clip)->start, (*clip)->duration};
        // A cut at the very start would leave an empty first part, so it is refused although the
        // start belongs to the clip: for a clip that starts at 10, a cut at 10 is refused and one
        // at 10.5 can pass.
        if (!range.contains(*at) || *at == (*clip)->start)
            return std::unexpected(invalid("The time is not inside that clip."));
    }
    return CheckResult{std::in_place, filled(AssistantText::HeadlineSplit, {{"at", format_tool_time(*at)}}),
                       SplitEdit{a.clip, *at}};
}

// Either end may be left out, but not both. How far the media and the neighbours let the clip go
// is not checked here; the trim command settles that when the edit runs.
CheckResult check(const TrimArgs& a, const Snapshot&, const document::Sequence& s) {
    auto clip = find_clip(s, a.clip);
    if (!clip)
        return std::unexpected(clip.error());
    auto checked_start = optional_seconds(a.start);
    if (!checked_start)
        return std::unexpected(checked_start.error());
    auto checked_end = optional_seconds(a.end);
    if (!checked_end)
        return std::unexpected(checked_end.error());
    const std::optional<Rational> start = *checked_start, end = *checked_end;
    if (!start && !end)
        return std::unexpected(invalid("Give a new start, a new end, or both."));
    // Compared only when both are given, and equal times are refused too, since they would leave
    // no clip.
    if (start && end && !(*start < *end))
        return std::unexpected(invalid("end must come after start."));
    // An end that is not being moved is shown at its present time, so the user sees the full
    // range. The clip's present start also goes into the edit, where a ripple trim needs it to
    // shift the new end.
    std::string headline = filled(AssistantText::HeadlineTrim, {{"name", (*clip)->name},
                                                                {"start", format_tool_time(start.value_or((*clip)->start))},
                                                                {"end", format_tool_time(end.value_or((*clip)->end()))}});
    return CheckResult{std::in_place, std::move(headline), TrimEdit{start, end, a.clip, (*clip)->start, a.ripple}};
}

CheckResult check(const MoveArgs& a, const Snapshot&, const document::Sequence& s) {
    auto clip = find_clip(s, a.clip);
    if (!clip)
        return std::unexpected(clip.error());
    auto start = check_seconds(a.start);
    if (!start)
        return std::unexpected(start.error());
    // Keeps the number small before it is negated below, where the lowest value of the type would
    // overflow.
    if (a.tracks > 64 || a.tracks < -64)
        return std::unexpected(invalid("tracks is a small number of tracks up or down."));
    auto place = commands::find_clip_place(s.video_tracks, s.audio_tracks, a.clip);
    const bool audio = place && place->audio;
    // The shift applies to the kind of track the named clip is on, and the other kind gets 0. The
    // sign is turned for audio: 2 tracks up is a video offset of 2, or an audio offset of -2. The
    // clip's present start is stored so that the edit can work out the distance.
    MoveEdit edit{*start, (*clip)->start, a.clip, audio ? 0 : a.tracks, audio ? -a.tracks : 0};
    std::string headline =
        filled(AssistantText::HeadlineMove, {{"name", (*clip)->name}, {"at", format_tool_time(*start)}});
    return CheckResult{std::in_place, std::move(headline), std::move(edit)};
}

// All ids must exist, or the whole call is refused; nothing is dropped silently. The upper limit
// also bounds the list given to the duplicate search below.
CheckResult check(const DeleteArgs& a, const Snapshot&, const document::Sequence& s) {
    if (a.clips.empty() || a.clips.size() > 5000)
        return std::unexpected(invalid("Give between 1 and 5000 clip ids."));
    if (missing_clip_id(a.clips, s.video_tracks, s.audio_tracks))
        return std::unexpected(invalid("A clip id is not in the sequence; call list_clips."));
    // An id given twice is one clip to delete, in the headline and in the edit.
    std::vector<uint64_t> group;
    for (uint64_t id : commands::linked_group(s.video_tracks, s.audio_tracks, a.clips))
        if (std::ranges::find(group, id) == group.end())
            group.push_back(id);
    const bool close_gap = a.close_gap.value_or(true);
    // Counts the linked clips as well, so deleting one clip with a linked sound clip is announced
    // as two.
    std::string headline =
        l10n::plural_text(close_gap ? AssistantText::HeadlineDeleteCloseOne : AssistantText::HeadlineDeleteOne, group.size());
    return CheckResult{std::in_place, std::move(headline), DeleteEdit{std::move(group), close_gap}};
}

// Finds the cut now and stores its track and time, so the user agrees to a definite place and the
// edit does not have to search again.
CheckResult check(const TransitionArgs& a, const Snapshot&, const document::Sequence& s) {
    auto kind = parse_transition_kind(a.kind.value_or("cross_dissolve"));
    if (!kind)
        return std::unexpected(kind.error());
    auto at = check_seconds(a.at);
    if (!at)
        return std::unexpected(at.error());
    const double duration = a.duration.value_or(1.0);
    // Written as a negated range so that NaN, which fails each comparison, is refused too. The
    // title's duration is tested in the same way.
    if (!(duration >= 0.1 && duration <= 5.0))
        return std::unexpected(invalid("duration is 0.1 to 5 seconds."));
    // A crossfade joins sounds and so looks for cuts on audio tracks; the other kinds look on
    // video tracks.
    const auto track_kind =
        kind->code == document::TransitionKind::Code::cross_fade ? document::TrackKind::audio : document::TrackKind::video;
    auto cut = commands::nearest_cut(s, *at, track_kind, {});
    if (!cut)
        return std::unexpected(invalid("There is no cut within 2 seconds of that time on an unlocked track."));
    // Shows the time of the cut and not the one asked for: a request for 12.4 with the nearest cut
    // at 11 reads 0:11.
    std::string headline = filled(AssistantText::HeadlineTransition,
                                  {{"name", commands::assistant_transition_name(*kind)}, {"at", format_tool_time(cut->second)}});
    return CheckResult{std::in_place, std::move(headline), TransitionEdit{*kind, cut->first, cut->second, duration}};
}

// A locked track is not looked for here; the edit refuses it when it runs.
CheckResult check(const VolumeArgs& a, const Snapshot&, const document::Sequence& s) {
    auto clip = find_clip(s, a.clip);
    if (!clip)
        return std::unexpected(clip.error());
    // NaN would pass both comparisons, so it needs the separate test. Both limits are allowed
    // values.
    if (!std::isfinite(a.db) || a.db < -60.0 || a.db > 12.0)
        return std::unexpected(invalid("db is -60 to 12."));
    // The sign is always written, so 3 reads "+3.0" and -6 reads "-6.0", and a raise cannot be
    // mistaken for a cut.
    std::string db = fmt::format("{:+.1f}", a.db);
    std::string headline = filled(AssistantText::HeadlineVolume, {{"name", (*clip)->name}, {"db", db}});
    return CheckResult{std::in_place, std::move(headline), VolumeEdit{a.clip, a.db}};
}

CheckResult check(const TitleArgs& a, const Snapshot& snap, const document::Sequence&) {
    // Cut to length but not trimmed, so leading spaces and line breaks chosen for the layout stay.
    // The blank test looks at the cut text, since only that would be shown.
    std::string text = common::truncate_chars(a.text, 500);
    if (only_white_space(text))
        return std::unexpected(invalid("Give the title some text."));
    auto at = time_or(a.at, snap.playhead);
    if (!at)
        return std::unexpected(at.error());
    const double duration = a.duration.value_or(4.0);
    if (!(duration >= 0.5 && duration <= 60.0))
        return std::unexpected(invalid("duration is 0.5 to 60 seconds."));
    std::string style = a.style.value_or("headline");
    if (style != "headline" && style != "lower_third" && style != "credits" && style != "subscribe")
        return std::unexpected(invalid("style is headline, lower_third, credits or subscribe."));
    // The headline has room for one line, so it quotes the text up to the first line feed, without
    // the carriage return of a Windows line end. This is a view into text, so the headline must be
    // finished before text is moved into the edit.
    std::string_view first = text;
    if (size_t lf = first.find('\n'); lf != std::string_view::npos)
        first = first.substr(0, lf);
    if (!first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    std::string headline = filled(AssistantText::HeadlineTitle, {{"text", first}, {"at", format_tool_time(*at)}});
    return CheckResult{std::in_place, std::move(headline), TitleEdit{std::move(style), std::move(text), duration, *at}};
}

// Counts the characters before parsing, so an overlong text costs no parsing. The parsed cues go
// into the edit, and the SubRip text is not read a second time when the user agrees.
CheckResult check(const CaptionsArgs& a, const Snapshot&, const document::Sequence&) {
    if (common::count_chars(a.srt) > 60'000)
        return std::unexpected(invalid("The SRT text is longer than 60 000 characters."));
    auto captions = interchange::captions::parse_cues(a.srt, interchange::text::Limits{});
    if (!captions)
        return std::unexpected(invalid("The SRT text could not be read: " + common::media_error::to_string(captions.error())));
    if (captions->empty())
        return std::unexpected(invalid("The SRT text holds no captions."));
    return CheckResult{std::in_place, l10n::plural_text(AssistantText::HeadlineCaptionsOne, captions->size()),
                       CaptionsEdit{std::move(*captions)}};
}

// An unknown preset and one this computer cannot encode get different answers, so the assistant
// can tell a wrong id from a missing encoder. The edit keeps the pointer to the choice until the
// export runs, so the choice must stay in place that long.
CheckResult check(const ExportArgs& a, const Snapshot&, const document::Sequence&) {
    const std::string id = a.preset.value_or("youtube_1080p");
    const export_::presets::ExportChoice* choice = export_::presets::export_choice_by_id(id);
    if (choice == nullptr)
        return std::unexpected(invalid("Unknown preset; see the list in the tool's description."));
    if (!export_::presets::is_available(*choice, export_::presets::EncodeCapabilities::current()))
        return std::unexpected(invalid("This computer has no encoder for that preset."));
    std::string headline = filled(AssistantText::HeadlineExport, {{"format", export_::presets::export_choice_label(id)}});
    return CheckResult{std::in_place, std::move(headline), ExportEdit{choice, a.captions}};
}

// A proposal's apply step. Made in its place in the proposal, so the edit is not moved again.
class ApplyEdit {
  public:
    ApplyEdit(const std::shared_ptr<ToolEnvironment>& window, Resolved&& args, std::optional<uint32_t> session)
        : window_(window), pending_{std::move(args), session} {}
    void operator()(std::shared_ptr<ToolCall> call) {
        // A window that has gone runs nothing; the call's release answers the assistant.
        std::shared_ptr<ToolEnvironment> live = window_.lock();
        // The lock is held in live until the run ends, so the window cannot be destroyed in the
        // middle of an edit.
        if (!live || live->editor == nullptr)
            return;
        run_pending_edit(*live, pending_, std::move(call));
    }

  private:
    // Weak, so a proposal that is still waiting does not keep a closed window alive.
    std::weak_ptr<ToolEnvironment> window_;
    PendingEdit pending_;
};

ToolOutcome refused(ToolError error) {
    return ToolOutcomeRefused{std::move(error)};
}

// The proposal of a checked call, made in the outcome it returns: the one return lets the
// outcome be built where the caller keeps it.
ToolOutcome proposed(Checked&& checked, const std::shared_ptr<ToolEnvironment>& window, const Snapshot& snap) {
    ToolOutcome outcome{std::in_place_type<ToolOutcomeProposed>};
    ToolProposal& proposal = std::get<ToolOutcomeProposed>(outcome).proposal;
    proposal.preview.headline = std::move(checked.headline);
    // Copied, because the proposal can outlive both the snapshot and the tab whose name it views.
    proposal.preview.document = std::string(snap.name);
    proposal.preview.undoable = true;
    std::optional<uint32_t> session;
    // Ties the proposal to this tab; run_pending_edit compares the number with the active tab's
    // and refuses a proposal that carries none.
    if (snap.has_tab)
        session = snap.session;
    proposal.apply = std::move_only_function<void(std::shared_ptr<ToolCall>)>(
        std::in_place_type<ApplyEdit>, window, std::move(checked.args), session);
    return outcome;
}

// Reads the record, finds the sequence and runs the tool's checks; the first refusal answers.
template <class Args>
ToolOutcome propose(const ToolRequest& request, const std::shared_ptr<ToolEnvironment>& window, const Snapshot& snap) {
    // Arguments are read before the sequence is looked for, so a malformed call is reported as
    // such even when nothing is open.
    auto args = read_tool_args<Args>(request.args);
    if (!args)
        return refused(args.error());
    auto sequence = sequence_in_view(snap.document);
    if (!sequence)
        return refused(sequence.error());
    CheckResult checked = check(std::move(*args), snap, **sequence);
    if (!checked)
        return refused(checked.error());
    return proposed(std::move(*checked), window, snap);
}

// The common path of the three listing tools: they take no arguments, need an open sequence and
// answer at once without asking the user. read gets the sequence and makes the output.
template <class Read>
ToolOutcome read_tool(const ToolRequest& request, const Snapshot& snap, Read&& read) {
    auto args = read_tool_args<NoArgs>(request.args);
    if (!args)
        return refused(args.error());
    auto sequence = sequence_in_view(snap.document);
    if (!sequence)
        return refused(sequence.error());
    return ToolOutcomeDone{read(**sequence)};
}

}  // namespace

// The name comes from the matched row and not from the call. A request without a row has an empty
// name, matches no branch and falls through to the refusal at the end.
ToolOutcome tool_dispatch(const ToolRequest& request, const std::shared_ptr<ToolEnvironment>& window) {
    if (!window || window->editor == nullptr)
        return refused(kNoWindow);
    const Snapshot snap = take_snapshot(*window);
    const std::string_view name = request.spec ? request.spec->name : std::string_view();
    if (name == "app_status") {
        auto args = read_tool_args<NoArgs>(request.args);
        if (!args)
            return refused(args.error());
        // The only tool that does not need a sequence: with nothing open, current stays empty and
        // the answer still describes the editor.
        const document::Sequence* sequence = snap.document ? commands::find_active_sequence(*snap.document) : nullptr;
        std::optional<json::Value> current;
        if (sequence)
            current = project_summary(snap.name, snap.playhead, snap.missing_media, *sequence);
        return ToolOutcomeDone{app_status(*window->editor, std::move(current))};
    }
    if (name == "list_tracks")
        return read_tool(request, snap, [](const document::Sequence& s) { return list_tracks(s); });
    if (name == "list_clips")
        return read_tool(request, snap, [](const document::Sequence& s) { return list_clips(s); });
    if (name == "list_markers")
        return read_tool(request, snap, [](const document::Sequence& s) { return list_markers(s); });
    if (name == "add_marker")
        return propose<MarkerArgs>(request, window, snap);
    if (name == "split_clip")
        return propose<SplitArgs>(request, window, snap);
    if (name == "trim_clip")
        return propose<TrimArgs>(request, window, snap);
    if (name == "move_clip")
        return propose<MoveArgs>(request, window, snap);
    if (name == "delete_clips")
        return propose<DeleteArgs>(request, window, snap);
    if (name == "add_transition")
        return propose<TransitionArgs>(request, window, snap);
    if (name == "set_clip_volume")
        return propose<VolumeArgs>(request, window, snap);
    if (name == "add_title")
        return propose<TitleArgs>(request, window, snap);
    if (name == "add_captions_from_srt")
        return propose<CaptionsArgs>(request, window, snap);
    if (name == "export_video")
        return propose<ExportArgs>(request, window, snap);
    return refused(ToolError{ToolErrorCode::UnknownTool, "This app has no such tool."});
}

EditorToolHost::EditorToolHost(std::function<std::shared_ptr<ToolEnvironment>()> window)
    : window_(std::move(window)) {}

// False when there is no window, no editor or no way to ask about dialogs, so callers do not wait
// for a dialog that cannot exist.
bool EditorToolHost::window_busy() {
    std::shared_ptr<ToolEnvironment> window = window_ ? window_() : nullptr;
    return window && window->editor && window->dialog_open && window->dialog_open();
}

ToolOutcome EditorToolHost::call(ToolRequest request) {
    // Asked for anew on each call, so a window opened or closed since the last call is noticed.
    // The shared pointer keeps it alive until dispatch is done; proposals hold it only weakly.
    std::shared_ptr<ToolEnvironment> window = window_ ? window_() : nullptr;
    ToolOutcome outcome = tool_dispatch(request, window);
    return outcome;
}

}  // namespace tavel_app::ai::tools
