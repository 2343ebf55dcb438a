#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::home {

// One guided task, template or new-project size as the editor side hands it out.
struct TaskCard {
    std::string key;
    std::string title;
    std::string line;
    std::string keywords;  // space separated, never shown
    std::function<void()> action;
    std::uint16_t icon = 0;
};

// A recent document: its path and the editor's one-byte tag, carried along unread.
struct RecentEntry {
    std::string path;
    std::uint8_t tag = 0;
    bool operator==(const RecentEntry&) const = default;
};

// None when some query word is found nowhere (or the query has no words); otherwise 3 for a word
// that starts a title word, 2 for one inside the title, 1 for one in the further text, summed,
// plus 2 when the title starts with the whole trimmed query. Case-blind by Unicode lower case.
std::optional<std::uint32_t> match_score(std::string_view query, std::string_view title, std::string_view further);

enum class HitKind : std::uint8_t { Task = 0, Template = 1, File = 2 };

struct SearchHit {
    HitKind kind = HitKind::Task;
    std::size_t position = 0;
    std::uint32_t score = 0;
    std::string title;
    std::string detail;
    std::uint16_t icon = 0;
    std::optional<RecentEntry> entry;
};

// Higher score first; equal scores keep their source order.
void sort_hits(std::vector<SearchHit>& hits);

// The results for a query: the task hits, then the template hits (sizes before templates), then
// the file hits, each kind in its own order.
std::vector<SearchHit> search_hits(std::string_view query, const std::vector<TaskCard>& tasks,
                                   const std::vector<TaskCard>& templates, const std::vector<RecentEntry>& files);

// True when the query has something besides white space.
bool is_searching(std::string_view query);

// The file name of a path ("" for none) and the display form of its folder.
std::string file_name_of(std::string_view path);
std::string folder_of(std::string_view path);

}  // namespace shell::home
