#include <cmath>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "common/utf8.h"
#include "l10n/catalogue.h"
#include "tavel_app/ai/tools/tools.h"

namespace tavel_app::ai::tools {

using l10n::AssistantText;

std::expected<Rational, ToolError> check_seconds(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 172'800.0)
        return std::unexpected(ToolError{ToolErrorCode::InvalidArguments, "Times are seconds from 0."});
    const auto ms = static_cast<int64_t>(std::round(seconds * 1000.0));
    return Rational::make(ms, 1000);
}

std::string format_tool_time(Rational time) {
    double seconds = time.to_seconds();
    if (!(seconds > 0))
        seconds = 0;
    const auto s = static_cast<uint64_t>(std::floor(std::min(seconds, 1e15)));
    if (s < 3600)
        return fmt::format(FMT_COMPILE("{}:{:02}"), s / 60, s % 60);
    return fmt::format(FMT_COMPILE("{}:{:02}:{:02}"), s / 3600, (s / 60) % 60, s % 60);
}

std::expected<document::TransitionKind, ToolError> parse_transition_kind(std::string_view text) {
    using Code = document::TransitionKind::Code;
    struct Row {
        std::string_view text;
        Code code;
    };
    static constexpr Row kRows[] = {
        {"cross_dissolve", Code::cross_dissolve}, {"dissolve", Code::cross_dissolve},
        {"dip_to_black", Code::dip_to_black},     {"dip_to_white", Code::dip_to_white},
        {"wipe", Code::wipe},                     {"slide", Code::slide},
        {"push", Code::push},                     {"iris", Code::iris},
        {"zoom", Code::zoom},                     {"crossfade", Code::cross_fade},
    };
    for (const Row& row : kRows)
        if (row.text == text)
            return document::TransitionKind::of(row.code);
    return std::unexpected(ToolError{
        ToolErrorCode::InvalidArguments,
        "kind is cross_dissolve, dip_to_black, dip_to_white, wipe, slide, push, iris, zoom or crossfade."});
}

std::string transition_display_name(const document::TransitionKind& kind) {
    using Code = document::TransitionKind::Code;
    switch (kind.code) {
        case Code::cross_dissolve:
            return std::string(l10n::text(AssistantText::CrossDissolve));
        case Code::dip_to_black:
            return std::string(l10n::text(AssistantText::DipToBlack));
        case Code::dip_to_white:
            return std::string(l10n::text(AssistantText::DipToWhite));
        case Code::wipe:
            return std::string(l10n::text(AssistantText::Wipe));
        case Code::slide:
            return std::string(l10n::text(AssistantText::Slide));
        case Code::push:
            return std::string(l10n::text(AssistantText::Push));
        case Code::iris:
            return std::string(l10n::text(AssistantText::Iris));
        case Code::zoom:
            return std::string(l10n::text(AssistantText::Zoom));
        case Code::cross_fade:
            return std::string(l10n::text(AssistantText::Crossfade));
        default:
            return kind.other_name;
    }
}

document::TitleSpec title_preset(std::string_view style) {
    document::TitleSpec spec;
    spec.template_ = std::string(style);
    if (style == "lower_third") {
        spec.size = 48;
        spec.align = document::TitleAlign::left;
        spec.x = 0.08;
        spec.y = 0.82;
        spec.boxed = true;
        spec.enter = document::TitleMotion::from_left;
        spec.exit = document::TitleMotion::fade;
    } else if (style == "credits") {
        spec.size = 44;
        spec.bold = false;
        spec.roll = true;
        spec.enter = document::TitleMotion::none;
        spec.exit = document::TitleMotion::none;
    } else if (style == "subscribe") {
        spec.size = 64;
        spec.y = 0.85;
        spec.boxed = true;
        spec.box_color = {0.85f, 0.1f, 0.1f, 0.9f};
        spec.enter = document::TitleMotion::rise;
    } else {
        spec.size = 120;
        spec.enter = document::TitleMotion::rise;
    }
    return spec;
}

}  // namespace tavel_app::ai::tools
