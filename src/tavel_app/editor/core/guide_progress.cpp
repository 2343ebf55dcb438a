/*
 * Keeps the checklist of the one guide in progress and supplies the texts for it. A template index
 * leads to a key through guide_key and to title, size, rate and steps through guide_template;
 * GuideProgress::start takes such a key and steps and drops whatever guide was there. Later
 * reports are matched against that key, and each real change ends in changed(), which calls the
 * observers one after another on the calling thread.
 */
#include "tavel_app/editor/core/guide_progress.h"

#include "l10n/catalogue.h"

namespace tavel_app::editor::core {

std::optional<std::string> guide_key(uint8_t template_index) {
    // Index 6 gives "tavel-slideshow"; 7 and above, 255 among them, give none.
    if (template_index >= kGuideTemplates.size()) return std::nullopt;
    return "tavel-" + std::string(kGuideTemplates[template_index]);
}

std::optional<GuideTemplate> guide_template(uint8_t template_index) {
    using l10n::EditorText;
    using l10n::HomeText;
    // Holds the catalogue entry and not its text: the table below is built once, while l10n::text
    // is asked again on each call of guide_template.
    struct Step {
        std::string_view name;
        EditorText label;
    };
    static constexpr Step kImport{"import", EditorText::GuideStepImport}, kPlace{"place", EditorText::GuideStepPlace},
        kSplit{"split", EditorText::GuideStepSplit}, kDelete{"delete", EditorText::GuideStepDelete},
        kPlay{"play", EditorText::GuideStepPlay}, kTitle{"title", EditorText::GuideStepTitle},
        kArrange{"arrange", EditorText::GuideStepArrange}, kTransition{"transition", EditorText::GuideStepTransition},
        kMusic{"music", EditorText::GuideStepMusic}, kColour{"colour", EditorText::GuideStepColour},
        kExport{"export", EditorText::GuideStepExport};
    struct Template {
        HomeText title;
        uint32_t width, height, rate;
        std::vector<Step> steps;
    };
    // Rows are matched to kGuideTemplates by position alone, so index 4, "music-titles", must stay
    // the TaskMusicTitle row. Reordering one list without the other pairs a key with the wrong
    // steps. The step name "captions" occurs under two labels, so a report uses the same name for
    // both guides.
    static const std::array<Template, kGuideTemplates.size()> kTemplates = {{
        {HomeText::TaskShortTitle, 1080, 1920, 30,
         {kImport, kPlace, kSplit, kTitle, {"captions", EditorText::GuideStepAddCaptions}, kExport}},
        {HomeText::TaskTrimTitle, 1920, 1080, 25, {kImport, kSplit, kDelete, kPlay, kExport}},
        {HomeText::TaskHolidayTitle, 1920, 1080, 25, {kImport, kPlace, kArrange, kTransition, kMusic, kExport}},
        {HomeText::TaskSubtitlesTitle, 1920, 1080, 25,
         {kImport, kPlace, {"captions", EditorText::GuideStepCaptionsImport}, kExport}},
        {HomeText::TaskMusicTitle, 1920, 1080, 25, {kImport, kPlace, kMusic, kTitle, kExport}},
        {HomeText::TaskYoutubeTitle, 1920, 1080, 25, {kImport, kPlace, kColour, kExport}},
        {HomeText::TaskSlideshowTitle, 1920, 1080, 25, {kImport, kPlace, kTransition, kMusic, kExport}},
    }};
    if (template_index >= kTemplates.size()) return std::nullopt;
    const Template& t = kTemplates[template_index];
    GuideTemplate out{std::string(l10n::text(t.title)), t.width, t.height, t.rate, {}};
    for (const Step& step : t.steps) out.steps.push_back({std::string(step.name), std::string(l10n::text(step.label))});
    return out;
}

GuideProgress& GuideProgress::instance() {
    static GuideProgress progress;
    return progress;
}

void GuideProgress::start(std::string key, std::string title, std::vector<GuideStep> steps) {
    // The empty last member clears the ticks, also when the same key is started again.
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
    // Tokens count up from 1 and are not handed out again, so an old token cannot remove a later
    // observer.
    const size_t token = next_token_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void GuideProgress::forget(size_t token) { observers_.erase(token); }

void GuideProgress::changed() {
    // An observer may forget itself or another while it hears the change.
    std::vector<size_t> tokens;
    // Observers added during the round are not in this list and first hear the next change; those
    // forgotten before their turn are no longer found and are skipped.
    for (const auto& [token, observer] : observers_) tokens.push_back(token);
    for (size_t token : tokens)
        if (auto it = observers_.find(token); it != observers_.end()) it->second();
}

}  // namespace tavel_app::editor::core
