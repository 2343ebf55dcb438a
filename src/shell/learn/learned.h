#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace shell::learn {

// The keys in a learned-guides text, or none when it is anything but an array of strings.
std::optional<std::set<std::string>> parse_learned(std::string_view text);
// The keys sorted, one a line, pretty, without a final line break.
std::string learned_to_json(const std::set<std::string>& keys);

// The guides the user has read: read from learned.json on first use, written back whenever a key
// is new. Problems reading give an empty set; a file that is there but could not be read is never
// saved over; problems writing are logged and the key is kept.
class LearnedGuides {
  public:
    using Folder = std::function<std::optional<std::filesystem::path>()>;
    explicit LearnedGuides(Folder folder);

    const std::set<std::string>& keys();
    bool contains(const std::string& key) { return keys().contains(key); }
    // True when the key was new (and a save was made).
    bool add(const std::string& key);

  private:
    void save();

    Folder folder_;
    std::optional<std::set<std::string>> keys_;
    bool writable_ = true;
    // Saves go through a link at the file's name only when the link led to our guides at start.
    bool through_link_ = false;
};

}  // namespace shell::learn
