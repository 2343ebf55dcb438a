/*
 * Keeps one folder per program run, where small JSON records stand beside the documents they
 * describe, and uses a file lock to tell running sessions from ended ones. start_recovery_session
 * publishes the folder in g_session; the functions that write or remove this run's files fetch a
 * copy of the path from there and do nothing while it is unset. A later run lists the folders
 * whose lock it can take. An empty listing is what lets such a folder be deleted, so the rules of
 * list_recovery_files also decide what survives.
 */
#include "shell/recovery/recovery.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <mutex>

#include "json/parse.h"
#include "json/write.h"
#include "platform/file_lock/file_lock.h"
#include "shell/app/folders.h"
#include "shell/app/random_name.h"
#include "shell/prefs/settings.h"
#include "shell/prefs/settings_writer.h"

namespace shell::recovery {
namespace {

// The lock lives as long as this object, which is what marks the folder as in use to other runs.
struct Session {
    std::filesystem::path folder;
    platform::file_lock::HeldLock lock;
};

std::mutex g_mutex;
Session* g_session = nullptr;  // set once, kept to the end of the process

// Takes digits with at most one leading plus, so "+7" gives 7 and "00012" gives 12. A lone "+",
// "-12" and "++7" are refused by the digit check, and 4294967296 by from_chars, as it is one more
// than 32 bits hold.
std::optional<std::uint32_t> session_number(std::string_view stem) {
    if (!stem.empty() && stem.front() == '+')
        stem.remove_prefix(1);
    if (stem.empty() || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t n = 0;
    auto [end, ec] = std::from_chars(stem.data(), stem.data() + stem.size(), n);
    if (ec != std::errc() || end != stem.data() + stem.size())
        return std::nullopt;
    return n;
}

// Asks about the entry itself, so a link to a folder does not count; a path that is absent or
// cannot be examined gives false as well.
bool is_real_folder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory;
}

void remove_tree(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

}  // namespace

std::optional<std::string> write_info(const Info& info) {
    if (!json::is_valid_utf8(info.name) || (info.original && !json::is_valid_utf8(*info.original)))
        return std::nullopt;
    std::string out;
    json::Writer w(out, json::Style::Pretty);
    w.begin_object();
    w.key("name");
    w.string(info.name);
    w.key("original");
    if (info.original)
        w.string(*info.original);
    else
        w.null();
    w.key("saved_at");
    w.number(info.saved_at);
    w.end_object();
    return out;
}

// Lenient about unknown members and member order, strict about the known ones: a repeated key, a
// wrong type or an absent name or saved_at refuses the whole record. An absent "original" reads
// the same as null.
std::optional<Info> read_info(std::string_view text) {
    auto parsed = json::parse(text, {.duplicate_keys = json::DuplicateKeys::Refuse});
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const auto& object = parsed->as_object();
    Info info;
    const json::Value* name = object.find("name");
    if (!name || !name->is_string())
        return std::nullopt;
    info.name = std::string(name->as_string());
    if (const json::Value* original = object.find("original"); original && !original->is_null()) {
        if (!original->is_string())
            return std::nullopt;
        info.original = std::string(original->as_string());
    }
    const json::Value* saved = object.find("saved_at");
    if (!saved || !saved->is_integer())
        return std::nullopt;
    // Checked before the cast below, which would otherwise turn 18446744073709551615 into -1.
    if (saved->is_unsigned() && saved->as_unsigned() > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    info.saved_at = saved->is_unsigned() ? static_cast<std::int64_t>(saved->as_unsigned()) : saved->as_signed();
    return info;
}

// Returns a copy made under the mutex, so callers can do their disk work without holding it.
std::optional<std::filesystem::path> recovery_session_folder() {
    std::lock_guard lock(g_mutex);
    if (!g_session)
        return std::nullopt;
    return g_session->folder;
}

// The folder is made and locked before it is published in g_session, so nobody is handed a session
// that is only half set up. Any failure returns false and leaves g_session as it was.
bool start_recovery_session(const std::filesystem::path& data_folder) {
    auto random = random_hex_name();
    if (!random)
        return false;
    const std::string name = *random;
    const auto recovery = data_folder / "recovery";
    if (!ensure_data_folder(data_folder) || !ensure_private_folder(recovery))
        return false;
    const auto folder = recovery / name;
    if (!ensure_private_folder(folder))
        return false;
    auto held = platform::file_lock::try_lock_file(folder / "session.lock");
    if (!held)
        return false;
    std::lock_guard lock(g_mutex);
    if (g_session)
        return true;  // the earlier session stays; this folder's lock closes with `held`
    // Never deleted, so no destructor gives the lock up before the process ends.
    g_session = new Session{folder, std::move(*held)};
    return true;
}

std::vector<RecoveryJournal> collect_dead_sessions(const std::filesystem::path& data_folder) {
    std::vector<RecoveryJournal> found;
    const auto recovery = data_folder / "recovery";
    // Someone else's or a linked recovery folder is not ours to read or clean.
    struct stat info {};
    // lstat does not follow a link at the name, so a linked folder fails the directory test even
    // when its target belongs to this user.
    if (::lstat(recovery.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return found;
    std::error_code error;
    std::filesystem::directory_iterator it(recovery, error);
    if (error)
        return found;
    const auto own = recovery_session_folder();
    for (const auto& entry : it) {
        if (!is_real_folder(entry.path()) || (own && entry.path() == *own))
            continue;
        // `held` stays in scope through the listing and the removal, so another run cannot claim
        // the folder in between; it is let go at the end of each pass.
        auto held = platform::file_lock::try_lock_file(entry.path() / "session.lock");
        if (!held)
            continue;  // a running editor owns it, or it cannot be opened
        auto journals = list_recovery_files(entry.path());
        if (journals.empty())
            remove_tree(entry.path());
        else
            found.insert(found.end(), journals.begin(), journals.end());
    }
    // Larger saved_at first; records with equal times keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(),
                     [](const RecoveryJournal& a, const RecoveryJournal& b) { return a.saved_at > b.saved_at; });
    return found;
}

// Best effort: with no session, text that is not UTF-8 or a failed write, the caller is told
// nothing.
void write_recovery_info(std::uint32_t session_id, const Info& info) {
    auto folder = recovery_session_folder();
    if (!folder)
        return;
    auto text = write_info(info);
    if (!text)
        return;
    (void)prefs::write_settings_file(*folder / (std::to_string(session_id) + ".json"), *text);
}

void remove_recovery_files(std::uint32_t session_id) {
    auto folder = recovery_session_folder();
    if (!folder)
        return;
    const std::string id = std::to_string(session_id);
    std::error_code error;
    // The record goes first: without it the document beside it is no longer listed, even if a
    // later removal fails.
    std::filesystem::remove(*folder / (id + ".json"), error);
    std::filesystem::remove(*folder / (id + ".pdf"), error);
    remove_tree(*folder / (id + ".journal"));
}

// Gathers pairs of document and record by name first, then keeps those whose document exists and
// whose record reads well. Callers delete a folder when this returns nothing, so a stricter rule
// here also means more deletion.
std::vector<RecoveryJournal> list_recovery_files(const std::filesystem::path& folder) {
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> candidates = {
        {folder / "document.pdf", folder / "info.json"}};
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (!error) {
        for (const auto& entry : it) {
            const std::string name = entry.path().filename().string();
            // The last dot splits the name, so "12.backup.json" has the stem "12.backup" and fails
            // the number check, while ".json" has its dot at 0 and is skipped.
            const auto dot = name.rfind('.');
            if (dot == std::string::npos || dot == 0 || name == "..")
                continue;
            if (!json::is_valid_utf8(name) || !session_number(std::string_view(name).substr(0, dot)) ||
                name.substr(dot + 1) != "json")
                continue;
            // The record's own spelling is kept: "00012.json" looks for "00012.journal", not
            // "12.journal". A real folder of that name wins; otherwise the pair is tried with
            // "00012.pdf".
            auto journal = entry.path();
            journal.replace_extension("journal");
            auto document = journal;
            if (!is_real_folder(journal)) {
                document = entry.path();
                document.replace_extension("pdf");
            }
            candidates.emplace_back(document, entry.path());
        }
    }
    std::vector<RecoveryJournal> found;
    for (const auto& [document, record] : candidates) {
        // Numbered .journal documents were already checked to be real folders above, so only the
        // PDF forms need a file check here.
        if (document.extension() != ".journal") {
            std::error_code status_error;
            if (!std::filesystem::is_regular_file(document, status_error))
                continue;
        }
        auto text = prefs::read_settings_file(record);
        if (!text)
            continue;
        auto info = read_info(*text);
        if (!info)
            continue;
        found.push_back({folder, document, record, info->name,
                         info->original ? std::optional<std::filesystem::path>(*info->original) : std::nullopt,
                         info->saved_at});
    }
    return found;
}

// Removes the record before the document, then lists the folder again; when nothing is listed, the
// folder goes with its lock file and whatever the listing skipped.
void RecoveryJournal::discard() const {
    std::error_code error;
    std::filesystem::remove(record, error);
    if (is_real_folder(document))
        remove_tree(document);
    else
        std::filesystem::remove(document, error);
    if (list_recovery_files(folder).empty())
        remove_tree(folder);
}

// Only the files on disk go: g_session stays set, so a later start_recovery_session does not put
// another session in its place.
void delete_this_session() {
    auto folder = recovery_session_folder();
    if (folder)
        remove_tree(*folder);
}

}  // namespace shell::recovery
