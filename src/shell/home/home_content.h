#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/home/samples.h"
#include "shell/home/search.h"
#include "shell/learn/guide.h"

namespace shell::home {

// Everything of the editor that the start screen uses: it knows no documents itself.
class HomeContent {
  public:
    virtual ~HomeContent() = default;
    virtual std::uint16_t badge_icon() const = 0;
    // The colour of icon tiles as hue, saturation, lightness and alpha.
    virtual std::array<float, 4> accent() const = 0;
    virtual std::string craft() const = 0;
    virtual std::vector<TaskCard> tasks() const = 0;
    virtual std::vector<TaskCard> new_project_sizes() const = 0;
    virtual std::function<void()> custom_size() const = 0;
    virtual std::optional<std::string> custom_size_detail() const = 0;
    virtual std::vector<TaskCard> templates() const { return {}; }
    virtual std::vector<Sample> samples() const { return {}; }
    virtual std::size_t guide_count() const { return 0; }
    // The learn panel's guides, built anew in the current language at every call.
    virtual std::vector<learn::Guide> guides() const { return {}; }
    virtual std::vector<RecentEntry> recent_files() const = 0;
    virtual void remove_recent(const std::string& path) = 0;
    virtual void clear_recent() = 0;
    virtual bool has_recent() const = 0;
    // Opened after the current round of UI updates, in order; nothing once the window is gone.
    virtual void open_paths(std::vector<RecentEntry> entries) = 0;
    virtual std::optional<std::vector<std::uint8_t>> read_thumbnail(const std::string& path) const = 0;
    virtual bool can_open(const std::string& path) const = 0;
    virtual bool welcome_enabled() const { return true; }
    virtual void open_settings() = 0;
};

}  // namespace shell::home
