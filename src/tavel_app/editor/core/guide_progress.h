#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The guide in progress of the whole program: a document made from a guided template ticks off the
// guide's steps as the user carries them out, and every window's checklist shows them.
namespace tavel_app::editor::core {

// The guided templates by their index (a tab's guide_template).
inline constexpr std::array<std::string_view, 7> kGuideTemplates = {"short",        "trim",    "holiday",  "subtitles",
                                                                    "music-titles", "youtube", "slideshow"};

// "tavel-{name}" of the template; none for an index outside the list (255 is no template).
std::optional<std::string> guide_key(uint8_t template_index);

struct GuideStep {
    std::string name;
    std::string label;
};

// The steps of the guided template in its language, in guide order, and its title; none for an
// index outside the list.
struct GuideTemplate {
    std::string title;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rate = 0;
    std::vector<GuideStep> steps;
};
std::optional<GuideTemplate> guide_template(uint8_t template_index);

struct Guide {
    std::string key;
    std::string title;
    std::vector<GuideStep> steps;
    std::set<std::string, std::less<>> done;
};

// UI thread only. Observers hear every change once, after it is made.
class GuideProgress {
  public:
    static GuideProgress& instance();

    const std::optional<Guide>& guide() const { return guide_; }
    // Starts the guide with no step done, in place of any other.
    void start(std::string key, std::string title, std::vector<GuideStep> steps);
    // No guide in progress; observers hear it only when one was.
    void end();
    // Ticks the step off when the guide in progress has the key and the step is not done yet;
    // true when that changed anything.
    bool report(std::string_view key, std::string_view step);

    size_t observe(std::function<void()> observer);
    void forget(size_t token);

  private:
    void changed();
    std::optional<Guide> guide_;
    std::map<size_t, std::function<void()>> observers_;
    size_t next_token_ = 1;
};

}  // namespace tavel_app::editor::core
