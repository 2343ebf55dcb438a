#pragma once

#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "shell/selftest/fixture.h"
#include "document/time/rational.h"

namespace shell::selftest {

using CheckResult = std::expected<void, std::string>;

// The operations the checks drive (operations.h). Only declared here: the program's entry includes
// this header beside Qt's, whose `emit` macro breaks the package writer's header behind them.
struct CheckOperations;

struct Check {
    std::string_view name;
    std::string_view folder_word;
    std::function<CheckResult(const CheckOperations&)> run;
};

// The seven checks in their fixed order.
const std::vector<Check>& check_table();

// Runs every check on the operations, timing each: the whole report and whether all passed.
struct SelfTestRun {
    std::string report;
    bool all_passed = false;
};
SelfTestRun run_checks(const CheckOperations& operations);

// Writes the report to `out` and, when a path is given, into that file (replacing it); a file
// that cannot be written is said on `err`. 0 when every check passed and the file was written.
int deliver_report(const SelfTestRun& run, const std::optional<std::string>& report_path, std::FILE* out,
                   std::FILE* err);

// The self-test of the command line: the real operations, standard output and error.
int run_selftest(const std::optional<std::string>& report_path);

// The report of the given results: heading, one PASS/FAIL line per check, the summary.
struct CheckOutcome {
    std::string_view name;
    std::uint64_t milliseconds = 0;
    std::optional<std::string> failure;
};
std::string report_text(const std::vector<CheckOutcome>& outcomes);

struct CheckFixture {
    std::filesystem::path folder;
    document::Document document;
    FixtureTracks tracks;
};
// A fresh fixture from the operations' builder in "tavel-selftest-{word}-{pid}" under the
// temporary folder, with its four tracks found.
std::expected<CheckFixture, std::string> make_check_fixture(std::string_view word, const CheckOperations& operations);


struct ClipSpan {
    document::time::Rational start, end;
};
std::vector<ClipSpan> track_clip_spans(const document::Document& document, std::uint64_t sequence_id,
                                       std::uint64_t track_id);
document::time::Rational sequence_length(std::uint64_t track_id, const document::Document& document,
                                                    std::uint64_t sequence_id);

void remove_check_folder(const std::filesystem::path& folder);

// A time's debug form: "Time { num: 19, den: 2 }".
std::string time_debug(document::time::Rational t);
// The shortest decimal form that reads back as the same number ("1", "0.25").
std::string shortest(double value);
// Numbers as a list, each with a fractional part ("[12.5, 130.25, 90.0]").
std::string number_list(std::initializer_list<double> values);

}  // namespace shell::selftest
