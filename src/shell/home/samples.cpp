/*
 * Lists the built-in samples and copies a chosen one to disk. sample_catalogue joins texts in the
 * current language with views of the carried bytes; copy_out_sample writes an entry as one
 * numbered file or, when it has companions, as a numbered folder. Both ways go through staged,
 * which fills a temporary file in the target folder, then rename_new, which puts it in place
 * without replacing, and then keep(), called once the rename has succeeded. Errors come back as
 * text.
 */
#include "shell/home/samples.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>

#include <fmt/format.h>

#include "json/parse.h"
#include "l10n/catalogue.h"
#include "platform/files/file_replacement.h"
#include "shell/home/sample_media.h"

namespace shell::home {
namespace {

namespace fs = std::filesystem;
using l10n::HomeText;

std::string say(HomeText id) { return std::string(l10n::text(id)); }

struct Parts {
    std::string stem;
    std::string extension;  // without the dot; empty for none
};

// Splits at the last dot so that a number can go between the parts. A name that starts with its
// only dot, such as ".notes", is all stem.
Parts split_name(const std::string& name) {
    const size_t dot = name.rfind('.');
    Parts parts;
    if (dot == std::string::npos || dot == 0) {
        parts.stem = name;
    } else {
        parts.stem = name.substr(0, dot);
        parts.extension = name.substr(dot + 1);
    }
    // Parts that are not valid UTF-8 are replaced: the stem by a plain word, the extension by
    // none.
    if (!json::is_valid_utf8(parts.stem)) parts.stem = "Sample";
    if (!json::is_valid_utf8(parts.extension)) parts.extension.clear();
    return parts;
}

// Number 1 is the plain name: "Coast.mp4", then "Coast 2.mp4" for 2.
std::string candidate(const Parts& parts, int number) {
    std::string name = number == 1 ? parts.stem : fmt::format("{} {}", parts.stem, number);
    if (!parts.extension.empty()) name += "." + parts.extension;
    return name;
}

std::string error_text(int code) { return std::error_code(code, std::generic_category()).message(); }

// The bytes as a temporary file in the folder, closed, ready to be renamed.
std::expected<platform::files::TemporaryFile, std::string> staged(const fs::path& folder,
                                                                   std::span<const std::uint8_t> bytes, bool fail) {
    // Made in the target folder itself, because a rename cannot cross from one file system to
    // another.
    auto temp = platform::files::create_temporary_file(folder);
    if (!temp) return std::unexpected(common::to_string(temp.error()));
    // The injected fault strikes once the temporary file exists, so a test goes through the same
    // clean-up as a real write error.
    if (fail) return std::unexpected(std::string("failed to write whole buffer"));
    if (auto ok = temp->file().write_all(bytes); !ok) return std::unexpected(common::to_string(ok.error()));
    // Closing can report a late write error, so it must succeed before the file gets its final
    // name.
    if (auto ok = temp->file().close(); !ok) return std::unexpected(common::to_string(ok.error()));
    return std::move(*temp);
}

// Renames without replacing: EEXIST when the name is taken.
int rename_new(const fs::path& from, const fs::path& to) {
    // The kernel checks and renames in one step. A separate test for existence would leave a gap
    // in which another program could take the name.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
}

std::string last_component(const std::string& name) { return fs::path(name).filename().string(); }

}  // namespace

Sample Sample::make(std::string key, std::string title, std::string summary, std::string detail, std::string file_name,
                    std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> poster) {
    // The values follow the member order of Sample, so reordering the struct means reordering this
    // list. Companions start empty and portrait false; the catalogue sets them afterwards where
    // needed.
    return {std::move(key), std::move(title), std::move(summary), std::move(detail), std::move(file_name),
            bytes, poster, {}, false};
}

std::vector<Sample> sample_catalogue() {
    std::vector<Sample> list;
    Sample trip = Sample::make("trip", say(HomeText::SampleTripTitle), say(HomeText::SampleTripSummary),
                               say(HomeText::SampleTripDetail), "A day outdoors.ztav", sample_media::trip(),
                               sample_media::trip_poster());
    // These names must match the ones make_project writes into the project, which finds its media
    // by bare file name beside it. The spans point at the carried bytes; nothing is copied here.
    trip.companions = {{"Coast.mp4", sample_media::coast()},       {"Waterfall.mp4", sample_media::waterfall()},
                       {"Wildlife.mp4", sample_media::wildlife()}, {"Valley.mp4", sample_media::valley()},
                       {"Earth.mp4", sample_media::earth()},       {"Music.mp3", sample_media::music()}};
    list.push_back(std::move(trip));
    Sample vertical = Sample::make("short", say(HomeText::SampleShortTitle), say(HomeText::SampleShortSummary),
                                   say(HomeText::SampleShortDetail), "Vertical short.ztav", sample_media::vertical_short(),
                                   sample_media::short_poster());
    vertical.companions = {{"Vertical.mp4", sample_media::vertical()},
                           {"Coast.mp4", sample_media::coast()},
                           {"Music.mp3", sample_media::music()}};
    vertical.portrait = true;
    list.push_back(std::move(vertical));
    list.push_back(Sample::make("talk", say(HomeText::SampleTalkTitle), say(HomeText::SampleTalkSummary),
                                say(HomeText::SampleTalkDetail), "Short interview.mp4", sample_media::talk(),
                                sample_media::talk_poster()));
    list.push_back(Sample::make("coast", say(HomeText::SampleCoastTitle), say(HomeText::SampleCoastSummary),
                                say(HomeText::SampleCoastDetail), "Coast.mp4", sample_media::coast(),
                                sample_media::coast_poster()));
    list.push_back(Sample::make("waterfall", say(HomeText::SampleWaterfallTitle), say(HomeText::SampleWaterfallSummary),
                                say(HomeText::SampleWaterfallDetail), "Waterfall.mp4", sample_media::waterfall(),
                                sample_media::waterfall_poster()));
    list.push_back(Sample::make("earth", say(HomeText::SampleEarthTitle), say(HomeText::SampleEarthSummary),
                                say(HomeText::SampleEarthDetail), "Earth from orbit.mp4", sample_media::earth(),
                                sample_media::earth_poster()));
    return list;
}

std::expected<fs::path, std::string> copy_out_sample(const Sample& sample, const fs::path& folder,
                                                     const WriteFault& fault) {
    std::error_code ec;
    // Makes missing parents too, and a folder that already exists is no error.
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(ec.message());
    // Drops any directories in the name, so "../Coast.mp4" still lands inside the folder.
    const std::string name = last_component(sample.file_name);
    if (name.empty()) return std::unexpected(std::string("a sample needs a file name"));
    const Parts parts = split_name(name);
    // An empty WriteFault means no fault; calling it unchecked would throw.
    auto faulty = [&](size_t n) { return fault && fault(n); };

    if (sample.companions.empty()) {
        // Written once, before the search for a name; the tries below just repeat the rename.
        auto temp = staged(folder, sample.bytes, faulty(0));
        if (!temp) return std::unexpected(temp.error());
        for (int n = 1; n <= 999; ++n) {
            const fs::path target = folder / candidate(parts, n);
            const int err = rename_new(temp->path(), target);
            if (err == 0) {
                temp->keep();
                return target;
            }
            // Only a taken name leads to the next number. Any other error would come back for each
            // name, so it ends the copy.
            if (err != EEXIST) return std::unexpected(error_text(err));
        }
        return std::unexpected(std::string("no free name for the sample"));
    }

    fs::path project_folder;
    for (int n = 1; n <= 999 && project_folder.empty(); ++n) {
        const fs::path candidate_folder = folder / (n == 1 ? parts.stem : fmt::format("{} {}", parts.stem, n));
        // Answers false for a folder that is already there, so an existing folder is never
        // adopted. That matters for fail below, which deletes the whole folder: it must be one
        // this call made.
        if (fs::create_directory(candidate_folder, ec) && !ec) project_folder = candidate_folder;
    }
    if (project_folder.empty()) return std::unexpected(std::string("no free name for the sample"));
    auto fail = [&](std::string why) -> std::expected<fs::path, std::string> {
        fs::remove_all(project_folder, ec);
        return std::unexpected(std::move(why));
    };
    // Counts the files handed to staged, so a repeated companion that is skipped does not use up a
    // number for the WriteFault.
    size_t written = 0;
    auto put = [&](const std::string& file_name, std::span<const std::uint8_t> bytes) -> std::optional<std::string> {
        auto temp = staged(project_folder, bytes, faulty(written++));
        if (!temp) return temp.error();
        if (const int err = rename_new(temp->path(), project_folder / file_name); err != 0) return error_text(err);
        temp->keep();
        return std::nullopt;
    };
    for (const Companion& c : sample.companions) {
        // Companions go first and the project last, so the project file does not appear under its
        // name until its media are in place.
        const std::string file = last_component(c.file_name);
        if (file.empty()) return fail("a companion needs a file name");
        // A name repeated in the list is the same media: written once.
        if (fs::exists(project_folder / file)) continue;
        if (auto why = put(file, c.bytes)) return fail(*why);
    }
    // Just the folder carries a number; the project inside keeps its name, as in "A day outdoors
    // 2/A day outdoors.ztav". A companion with the same name would make this rename fail and undo
    // the copy.
    if (auto why = put(name, sample.bytes)) return fail(*why);
    return project_folder / name;
}

}  // namespace shell::home
