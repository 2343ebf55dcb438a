#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell::home {

// A local calendar date and time.
struct LocalStamp {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
};

// The texts a date is made of, in the current language.
struct DateTexts {
    std::string_view today;      // "Today, {time}"
    std::string_view yesterday;  // "Yesterday, {time}"
    std::string_view months;     // twelve names, comma separated
    std::string_view day_month;
    std::string_view day_month_year;
};

// Days from one calendar date to another, negative into the past.
std::int64_t days_between(const LocalStamp& from, const LocalStamp& to);
// "Today, 09:05", "Yesterday, 23:59", "3 Mar", "3 Mar 2021" (a date ahead reads with its day).
std::string recent_date_text(const LocalStamp& file, const LocalStamp& now, const DateTexts& texts);
// Last-write time in 100 ns units since 1601 as local time in the system's zone; none when it
// does not convert.
std::optional<LocalStamp> local_stamp(std::uint64_t file_time);
std::optional<LocalStamp> local_now();

// The placeholder's extension in capitals: after the last dot, unless that dot starts the name.
std::string placeholder_extension(std::string_view file_name);
// The folder's own name (the last component of the parent), "" for the root.
std::string folder_name_of(std::string_view path);
// "folder, date", or whichever of the two there is.
std::string recent_meta_line(std::string_view folder, std::string_view date);

}  // namespace shell::home
