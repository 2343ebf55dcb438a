#include "tavel_app/editor/core/guide_progress.h"

namespace tavel_app::editor::core {

std::optional<std::string> guide_key(uint8_t template_index) {
    if (template_index >= kGuideTemplates.size()) return std::nullopt;
    return "tavel-" + std::string(kGuideTemplates[template_index]);
}

GuideProgress& GuideProgress::instance() {
    static GuideProgress progress;
    return progress;
}

void GuideProgress::start(std::string key, std::string title, std::vector<GuideStep> steps) {
    guide_ = Guide{std::move(key), std::move(title), std::move(steps), {}};
    changed();
}

void GuideProgress::end() {
    if (!guide_) return;
    guide_.reset();
    changed();
}

bool GuideProgress::report(std::string_view key, std::string_view step) {
    if (!guide_ || guide_->key != key || guide_->done.contains(step)) return false;
    guide_->done.emplace(step);
    changed();
    return true;
}

size_t GuideProgress::observe(std::function<void()> observer) {
    const size_t token = next_token_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void GuideProgress::forget(size_t token) { observers_.erase(token); }

void GuideProgress::changed() {
    // An observer may forget itself or another while it hears the change.
    std::vector<size_t> tokens;
    for (const auto& [token, observer] : observers_) tokens.push_back(token);
    for (size_t token : tokens)
        if (auto it = observers_.find(token); it != observers_.end()) it->second();
}

}  // namespace tavel_app::editor::core
