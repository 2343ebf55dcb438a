/*
 * Turns a model id into the title, description and download question shown in the interface
 * language, and a byte count into a size text. Ids of the form translate-X-Y are tried first,
 * through translation_title; what it declines is looked up in a fixed table. Plain texts are
 * passed on as views from l10n::text, while filled ones go into one shared list under a mutex,
 * which keeps the returned views valid.
 */
#include "shell/ml/names.h"

#include <fmt/format.h>

#include <cmath>
#include <deque>
#include <mutex>

#include "l10n/catalogue.h"
#include "l10n/language.h"

namespace shell::ml {
namespace {

using l10n::ModelsText;

struct Row {
    std::string_view id;
    ModelsText title;
    ModelsText description;
    ModelsText question;
};

constexpr Row kRows[] = {
    {"speech-base", ModelsText::SpeechBaseTitle, ModelsText::SpeechBaseDescription, ModelsText::SpeechBaseQuestion},
    {"speech-small", ModelsText::SpeechSmallTitle, ModelsText::SpeechSmallDescription,
     ModelsText::SpeechSmallQuestion},
    {"speech-best", ModelsText::SpeechBestTitle, ModelsText::SpeechBestDescription, ModelsText::SpeechBestQuestion},
    {"subject", ModelsText::SubjectTitle, ModelsText::SubjectDescription, ModelsText::SubjectQuestion},
    {"people", ModelsText::PeopleTitle, ModelsText::PeopleDescription, ModelsText::PeopleQuestion},
    {"assistant", ModelsText::AssistantTitle, ModelsText::AssistantDescription, ModelsText::AssistantQuestion},
};
// Stands outside kRows, so no id is compared with it; row_of returns it when the table has no
// match.
constexpr Row kRuntimeRow = {"", ModelsText::RuntimeTitle, ModelsText::RuntimeDescription,
                             ModelsText::RuntimeQuestion};

// Compares whole ids with case, so "peoples" and "People" both end at the runtime row.
const Row& row_of(std::string_view id) {
    for (const Row& row : kRows) {
        if (row.id == id) {
            return row;
        }
    }
    return kRuntimeRow;
}

// Filled texts are handed out as views, so each distinct one is kept for the whole run.
struct Filled {
    std::mutex lock;
    // A deque leaves its elements in place when it grows at the end. In a vector, short strings
    // would move with their characters and leave earlier views dangling.
    std::deque<std::string> texts;
};

Filled& filled() {
    static Filled all;
    return all;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement that contains the placeholder
    // is not filled again. The placeholder must not be empty, as an empty one matches at every
    // position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

std::string_view language_name(std::string_view code) {
    constexpr std::pair<std::string_view, ModelsText> kNames[] = {
        {"hu", ModelsText::LanguageHungarian}, {"ro", ModelsText::LanguageRomanian},
        {"de", ModelsText::LanguageGerman},    {"fr", ModelsText::LanguageFrench},
        {"es", ModelsText::LanguageSpanish},
    };
    for (const auto& [known, text] : kNames) {
        if (code == known) {
            return l10n::text(text);
        }
    }
    // Reached by "en" as well as by unknown codes such as "pt".
    return l10n::text(ModelsText::LanguageEnglish);
}

std::optional<std::string_view> translation_title(std::string_view id, std::string_view template_text) {
    constexpr std::string_view kPrefix = "translate-";
    if (id.size() <= 9 || !id.starts_with(kPrefix)) {
        return std::nullopt;
    }
    std::string_view rest = id.substr(kPrefix.size());
    // Only the first dash splits: "de-fr-x" gives "de" and "fr-x", and the latter reads as
    // English. Without a dash, as in "translate-hu", the id counts as no translation.
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    std::string text = replace_all(std::string(template_text), "{from}", language_name(rest.substr(0, dash)));
    text = replace_all(std::move(text), "{to}", language_name(rest.substr(dash + 1)));
    auto& kept = filled();
    // Held over both search and append, so two threads with the same text cannot store it twice.
    // The view outlives the lock because stored texts are never changed or removed.
    std::lock_guard guard(kept.lock);
    for (const std::string& existing : kept.texts) {
        if (existing == text) {
            return existing;
        }
    }
    return kept.texts.emplace_back(std::move(text));
}

ModelTitle model_title(std::string_view id) {
    if (auto title = translation_title(id, l10n::text(ModelsText::TranslationTitle))) {
        return {*title, l10n::text(ModelsText::TranslationDescription)};
    }
    const Row& row = row_of(id);
    return {l10n::text(row.title), l10n::text(row.description)};
}

std::string_view model_summary(std::string_view id) {
    if (auto question = translation_title(id, l10n::text(ModelsText::TranslationQuestion))) {
        return *question;
    }
    return l10n::text(row_of(id).question);
}

std::string format_model_size(uint64_t bytes) {
    // The unit follows the bytes, not the rounded number: 999'999'999 gives 1000 MB, not 1.0 GB.
    // Halves round up, so 2'500'000 gives 3, and sizes that would round to 0 show as 1.
    if (bytes < 1'000'000'000) {
        double n = std::max(1.0, std::round(static_cast<double>(bytes) / 1'000'000.0));
        return replace_all(std::string(l10n::text(ModelsText::SizeMegabytes)), "{n}",
                           fmt::format("{}", static_cast<uint64_t>(n)));
    }
    // {:.1f} rounds the exact binary value, an exact half to even.
    std::string number = fmt::format("{:.1f}", static_cast<double>(bytes) / 1'000'000'000.0);
    return replace_all(std::string(l10n::text(ModelsText::SizeGigabytes)), "{n}",
                       l10n::with_decimal_separator(std::move(number)));
}

}  // namespace shell::ml
