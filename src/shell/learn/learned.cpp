/*
 * Keeps the set of read guides in memory and mirrors it to learned.json. The first call of keys()
 * loads the file and settles whether and how later saves may write; add() goes through keys()
 * first, then saves the whole set when the key was new.
 */
#include "shell/learn/learned.h"

#include "json/parse.h"
#include "json/value.h"
#include "json/write.h"
#include "logging/log.h"
#include "shell/prefs/settings.h"
#include "shell/prefs/settings_writer.h"

namespace shell::learn {

std::optional<std::set<std::string>> parse_learned(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed || !parsed->is_array())
        return std::nullopt;
    std::set<std::string> keys;
    for (const auto& element : parsed->as_array()) {
        // One element of another type rejects the whole text: ["a", 1] gives none, not {"a"}.
        if (!element.is_string())
            return std::nullopt;
        keys.emplace(element.as_string());
    }
    return keys;
}

std::string learned_to_json(const std::set<std::string>& keys) {
    std::string out;
    json::Writer w(out, json::Style::Pretty);
    w.begin_array();
    for (const auto& key : keys)
        w.string(key);
    w.end_array();
    return out;
}

LearnedGuides::LearnedGuides(Folder folder) : folder_(std::move(folder)) {}

const std::set<std::string>& LearnedGuides::keys() {
    if (!keys_) {
        // Set before the file is touched, so any failure below leaves an empty set and the file is
        // not read again.
        keys_.emplace();
        if (const auto folder = folder_ ? folder_() : std::nullopt) {
            const auto path = *folder / "learned.json";
            const auto file = prefs::read_settings_file_checked(path);
            // symlink_status looks at the link itself, so a link whose target is missing still
            // counts as a file that is there.
            std::error_code error;
            if (file.standing == prefs::FileStanding::Read) {
                if (auto parsed = parse_learned(file.text)) {
                    keys_ = std::move(*parsed);
                    through_link_ = true;
                }
            } else if (file.standing == prefs::FileStanding::Unread &&
                       std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
                // What it holds is unknown: saving over it would lose the guides already learned.
                writable_ = false;
                logging::log(logging::Level::Warn, "shell::learn", "learned guides: {} not read ({}); not saved this run",
                             path.string(), file.reason);
            }
        }
    }
    return *keys_;
}

bool LearnedGuides::add(const std::string& key) {
    // Loads the set; without this call keys_ may be empty when it is dereferenced below.
    keys();
    if (!keys_->insert(key).second)
        return false;
    save();
    return true;
}

void LearnedGuides::save() {
    const auto folder = folder_ ? folder_() : std::nullopt;
    // Without a folder, or after an unread file, the key lives in memory for this run only.
    if (!folder || !writable_)
        return;
    const auto written = prefs::write_settings_file(*folder / "learned.json", learned_to_json(*keys_),
                                                     through_link_ ? prefs::ThroughLink::Yes : prefs::ThroughLink::No);
    if (!written)
        logging::log(logging::Level::Warn, "shell::learn", "learned guides: {}", common::to_string(written.error()));
}

}  // namespace shell::learn
