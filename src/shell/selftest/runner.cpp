/*
 * Runs the self-test from start to exit code and holds the helpers its checks share. run_selftest
 * passes the real operations to run_checks, which goes through check_table in order, times each
 * check and builds the report; deliver_report then prints it, writes it to a file if asked and
 * returns the exit code. Each check starts with make_check_fixture, which gives it a private
 * folder, a new demo document and the track ids. The other helpers measure clips on a track,
 * remove the folder and format numbers for failure texts.
 */
#include "shell/selftest/runner.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>

#include "common/fatal.h"
#include "common/io_error.h"
#include "json/write.h"
#include "platform/folders/folders.h"
#include "shell/app/app_info.h"
#include "shell/selftest/checks.h"
#include "shell/selftest/fixture.h"
#include "tavel_app/editor/commands/edited.h"

namespace shell::selftest {

using document::time::Rational;

const std::vector<Check>& check_table() {
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // order here is the order of the run and of the report.
    static const std::vector<Check> table = {
        {"Cut and ripple delete", "razor", check_cut_and_ripple_delete},
        {"Insert, overwrite, lift and extract", "insert", check_insert_overwrite_lift_extract},
        {"Double speed", "speed", check_double_speed},
        {"Colour matte and cross dissolve", "matte", check_matte_and_dissolve},
        {"Blur", "blur", check_blur},
        {"Frame as PNG, save and open, SRT and FCPXML", "files", check_files},
        {"Export a second of video", "export", check_export},
    };
    return table;
}

std::string report_text(const std::vector<CheckOutcome>& outcomes) {
    std::string report = fmt::format("{} {} self-test on linux x86_64\n", app().product_name, app().version);
    int passed = 0;
    for (const auto& o : outcomes) {
        if (o.failure) {
            report += fmt::format("FAIL  {} ({} ms): {}\n", o.name, o.milliseconds, *o.failure);
        } else {
            report += fmt::format("PASS  {} ({} ms)\n", o.name, o.milliseconds);
            ++passed;
        }
    }
    report += fmt::format("{} of {} checks passed\n", passed, outcomes.size());
    return report;
}

SelfTestRun run_checks(const CheckOperations& operations) {
    std::vector<CheckOutcome> outcomes;
    bool failed = false;
    // A failed check does not stop the loop; the remaining ones still run and appear in the
    // report.
    for (const auto& check : check_table()) {
        // The steady clock does not jump when the system time is set, so the measured time stays
        // meaningful.
        const auto start = std::chrono::steady_clock::now();
        CheckResult result = check.run(operations);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const auto ms = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        outcomes.push_back({check.name, static_cast<std::uint64_t>(ms),
                            result ? std::nullopt : std::optional<std::string>(result.error())});
        failed |= !result;
    }
    return {report_text(outcomes), !failed};
}

namespace {

// Creates or truncates the file and writes every byte, retrying short and interrupted writes.
std::expected<void, common::IoError> write_report_file(const std::string& path, std::string_view report) {
    // The mode is narrowed by the process's umask, and a file that already exists keeps its own
    // mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(common::IoError::from_errno(errno));
    std::size_t done = 0;
    while (done < report.size()) {
        const ssize_t n = ::write(fd, report.data() + done, report.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The code is saved before close, which may overwrite errno. A write that returns 0
            // sets no errno, so EIO stands in for it, and returning here avoids an endless loop.
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            return std::unexpected(common::IoError::from_errno(code));
        }
        // After 60 of 100 bytes, the next write starts at offset 60 and asks for 40.
        done += static_cast<std::size_t>(n);
    }
    // Close can report a write error that was delayed until now. EINTR is accepted and not
    // retried, because Linux has released the descriptor by then and its number may already belong
    // to another file.
    if (::close(fd) != 0 && errno != EINTR)
        return std::unexpected(common::IoError::from_errno(errno));
    return {};
}

}  // namespace

int deliver_report(const SelfTestRun& run, const std::optional<std::string>& report_path, std::FILE* out,
                   std::FILE* err) {
    // Printed before the file is tried, so the report is still shown when the file cannot be
    // written. That failure gives exit code 1 even if all checks passed.
    std::fwrite(run.report.data(), 1, run.report.size(), out);
    std::fflush(out);
    if (report_path) {
        if (auto written = write_report_file(*report_path, run.report); !written) {
            const std::string line = fmt::format("the report could not be written to {}: {}\n", *report_path,
                                                 common::to_string(written.error()));
            std::fwrite(line.data(), 1, line.size(), err);
            std::fflush(err);
            return 1;
        }
    }
    return run.all_passed ? 0 : 1;
}

int run_selftest(const std::optional<std::string>& report_path) {
    return deliver_report(run_checks(CheckOperations{}), report_path, stdout, stderr);
}

std::expected<CheckFixture, std::string> make_check_fixture(std::string_view word, const CheckOperations& operations) {
    // The word keeps the checks of one run apart, and the process id keeps runs at the same time
    // apart.
    const auto folder = platform::folders::temporary() / fmt::format("tavel-selftest-{}-{}", word, ::getpid());
    // The name is easy to guess in a shared folder: an earlier run's folder goes only when it is a
    // real folder of ours, and the new one is made private by a mkdir that refuses any entry there.
    struct stat info {};
    // lstat looks at the entry itself, so a link to a folder counts as a link and is refused
    // below.
    if (::lstat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
            return std::unexpected(fmt::format("{} is not a folder of ours", folder.string()));
        std::error_code error;
        // The error is not looked at here: if anything remains, the mkdir below finds the name
        // taken and returns that failure.
        std::filesystem::remove_all(folder, error);  // links inside are removed, never followed
    }
    if (::mkdir(folder.c_str(), 0700) != 0)
        return std::unexpected(common::to_string(common::IoError::from_errno(errno)));
    auto document = operations.fixture(folder);
    if (!document)
        return std::unexpected(document.error());
    auto tracks = fixture_tracks(*document);
    if (!tracks)
        return std::unexpected(tracks.error());
    // The tracks were read from the document before it is moved; they are plain ids and do not
    // point into it.
    return CheckFixture{folder, std::move(*document), *tracks};
}


// An unknown sequence ends the program through fatal, while an unknown track gives an empty list,
// the same as a track without clips. Video tracks are searched before sound tracks, and the first
// one with the id is used.
std::vector<ClipSpan> track_clip_spans(const document::Document& document, std::uint64_t sequence_id,
                                       std::uint64_t track_id) {
    const document::Sequence* sequence = nullptr;
    for (const auto& s : *document.timeline.sequences)
        if (s->id == sequence_id)
            sequence = &*s;
    if (!sequence)
        common::fatal("a sequence");
    std::vector<ClipSpan> spans;
    for (const auto* tracks : {&sequence->video_tracks, &sequence->audio_tracks})
        for (const auto& track : **tracks)
            if (track->id == track_id) {
                for (const auto& clip : *track->clips)
                    spans.push_back({clip->start, Rational::add_approx(clip->start, clip->duration)});
                return spans;
            }
    return spans;
}

// Gives the latest clip end on one track, not the length of the whole sequence: clips at 0–4 and
// 6–9 give 9, and an empty track gives 0. The ids come in the opposite order from
// track_clip_spans, and as both are plain integers the compiler does not notice a swap.
Rational sequence_length(std::uint64_t track_id, const document::Document& document, std::uint64_t sequence_id) {
    Rational longest = Rational::integer(0);
    for (const auto& span : track_clip_spans(document, sequence_id, track_id))
        if (longest < span.end)
            longest = span.end;
    return longest;
}

void remove_check_folder(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder that cannot be removed does not change the check's result.
    std::filesystem::remove_all(folder, error);
}

std::string time_debug(Rational t) { return fmt::format("Time {{ num: {}, den: {} }}", t.numerator, t.denominator); }

std::string shortest(double value) {
    char buffer[64];
    // Without a format or precision, to_chars writes the fewest digits that read back as the same
    // value, such as 0.5 or 1. That takes at most 24 characters, so 64 are enough.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string number_list(std::initializer_list<double> values) {
    std::string list = "[";
    for (double v : values) {
        // The list starts as the bracket alone, so a length above 1 means a number is already
        // there and a comma is due. No values give "[]".
        if (list.size() > 1)
            list += ", ";
        json::write_double(v, list);
    }
    return list + "]";
}

}  // namespace shell::selftest
