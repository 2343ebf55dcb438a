/*
 * Makes the short texts under a recent file: its date in words, its folder and its extension. A
 * file time goes through local_stamp into a LocalStamp, which recent_date_text compares with the
 * stamp of the present by calendar day, not by hours passed. The wording comes from the caller's
 * DateTexts, so no language is fixed here.
 */
#include "shell/home/recent_text.h"

#include <ctime>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "l10n/placeholders.h"

namespace shell::home {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t day_number(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    // Division rounds toward zero, so negative years are shifted first to get the floor.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146,097 days; the last number moves the origin so that 1970-01-01 gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::string month_name(std::string_view list, int month) {
    int at = 1;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        // Months count from 1: in "Jan,Feb,Mar" month 3 takes the rest of the list. A month the
        // list does not reach gives an empty name.
        if (at == month) return std::string(list.substr(start, comma == std::string_view::npos ? list.size() - start : comma - start));
        if (comma == std::string_view::npos) return {};
        start = comma + 1;
        ++at;
    }
}

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochGap = 11'644'473'600;

}  // namespace

std::int64_t days_between(const LocalStamp& from, const LocalStamp& to) {
    return day_number(to.year, static_cast<unsigned>(to.month), static_cast<unsigned>(to.day)) -
           day_number(from.year, static_cast<unsigned>(from.month), static_cast<unsigned>(from.day));
}

std::string recent_date_text(const LocalStamp& file, const LocalStamp& now, const DateTexts& texts) {
    // Measured from now to the file, so the past is negative: 23:59 last night is -1 even at
    // 00:01. A file dated tomorrow gives 1 and falls through to the day and month.
    const std::int64_t d = days_between(now, file);
    const std::string time = fmt::format("{:02}:{:02}", file.hour, file.minute);
    if (d == 0) return l10n::fill_placeholders(texts.today, {{"time", time}});
    if (d == -1) return l10n::fill_placeholders(texts.yesterday, {{"time", time}});
    const std::string day = fmt::format("{}", file.day);
    const std::string month = month_name(texts.months, file.month);
    if (file.year == now.year) return l10n::fill_placeholders(texts.day_month, {{"day", day}, {"month", month}});
    return l10n::fill_placeholders(texts.day_month_year,
                                   {{"day", day}, {"month", month}, {"year", fmt::format("{}", file.year)}});
}

std::optional<LocalStamp> local_stamp(std::uint64_t file_time) {
    // Whole seconds, the fraction dropped; 116,444,736,000,000,000 units give 0, the start of
    // 1970.
    const std::int64_t seconds = static_cast<std::int64_t>(file_time / 10'000'000) - kEpochGap;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return std::nullopt;
    // The C library counts years from 1900 and months from 0.
    return LocalStamp{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

std::optional<LocalStamp> local_now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return std::nullopt;
    return LocalStamp{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

std::string placeholder_extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    // "clip.tar.gz" gives "GZ", while ".profile" and a name without a dot give nothing.
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string ext(name.substr(dot + 1));
    // Changes ASCII letters alone, so the bytes of other UTF-8 characters stay whole.
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext;
}

std::string folder_name_of(std::string_view path) {
    return std::filesystem::path(std::string(path)).parent_path().filename().string();
}

std::string recent_meta_line(std::string_view folder, std::string_view date) {
    if (!folder.empty() && !date.empty()) return fmt::format("{}, {}", folder, date);
    return std::string(folder.empty() ? date : folder);
}

}  // namespace shell::home
