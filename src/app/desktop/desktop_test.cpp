/*
 * Installs the build's desktop component into a scratch prefix and checks the result with the
 * desktop's own command-line tools and Qt's MIME database. The DesktopInstall fixture installs
 * once for the suite and keeps the status and output in static members, which each of its tests
 * checks before its body runs. The tests then read files under the shared prefix through slurp()
 * and start tools through run(). One test stands apart from the fixture and asks Ninja about the
 * build graph instead.
 */
#include <gtest/gtest.h>

#include <QMimeDatabase>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/package/package_content.h"

namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a search in
// the result fails rather than the read.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The command's status and what it printed, both streams together.
std::pair<int, std::string> run(const std::string& command) {
    std::string output;
    // The shell interprets the command, so callers put paths in single quotes. The pipe carries
    // standard output alone, hence the redirection of the error stream.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, "could not start: " + command};
    char buffer[4096];
    // Reads until fread returns 0, so the command can finish writing before the pipe is closed.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux a command that exits with 3 gives
    // 768, from which WEXITSTATUS takes 3. A command ended by a signal gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The shell's own lookup on PATH; it exits with 0 only when the tool is found.
bool have(const std::string& tool) { return run("command -v " + tool).first == 0; }

class DesktopInstall : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = fs::path(ZVP_TEST_OUTPUT) / "prefix";
        // Files left from an earlier run could satisfy a test that the present install should
        // fail.
        fs::remove_all(prefix_);
        ::unsetenv("DESTDIR");
        // CMake puts DESTDIR in front of the prefix, so it is unset first; otherwise the files
        // would land outside prefix_.
        auto [status, output] =
            run("cmake --install '" + std::string(ZVP_BUILD_DIR) + "' --component desktop --prefix '" + prefix_.string() + "'");
        install_status_ = status;
        install_output_ = output;
    }
    // A fatal failure in SetUp keeps the test body from running, so a failed install shows its own
    // output instead of a series of missing files.
    void SetUp() override { ASSERT_EQ(install_status_, 0) << install_output_; }

    static fs::path share() { return prefix_ / "share"; }

    static inline fs::path prefix_;
    // Stays -1, a failure, until the install has run.
    static inline int install_status_ = -1;
    static inline std::string install_output_;
};

TEST_F(DesktopInstall, TheEntryOpensTheEditorsFilesAndPassesTheValidator) {
    const fs::path entry = share() / "applications" / "com.zorvik.tavel.desktop";
    ASSERT_TRUE(fs::is_regular_file(entry));
    const std::string text = slurp(entry);
    // The newlines on both sides pin the whole line, so a TryExec line or extra arguments would
    // not match. %F lets one launch take several files.
    EXPECT_NE(text.find("\nExec=zorvik-video-pro %F\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=com.zorvik.tavel\n"), std::string::npos);
    EXPECT_NE(text.find("\nStartupWMClass=com.zorvik.tavel\n"), std::string::npos) << "the window's class";
    for (const char* type : {"application/x-plexa-tavel+zip;", "application/x-fcpxml;", "application/x-edl;", "application/x-otio;"})
        EXPECT_NE(text.find(type), std::string::npos) << type;
    ASSERT_TRUE(have("desktop-file-validate")) << "desktop-file-validate is missing: install desktop-file-utils";
    auto [status, output] = run("desktop-file-validate '" + entry.string() + "'");
    EXPECT_EQ(status, 0) << output;
    // A remark the validator prints while still exiting with 0 fails the test too.
    EXPECT_EQ(output, "");
}

// The desktop's own lookup, with this prefix first in its search order and none of the user's
// choices: the editor opens its projects and timelines, and a photo, a song or a film still goes
// to whatever else the desktop has for it (or to nothing), never to the editor by default.
TEST_F(DesktopInstall, TheDesktopOpensProjectsInTheEditorAndLeavesMediaToOthers) {
    ASSERT_TRUE(have("gio")) << "gio is missing: install libglib2.0-bin";
    const fs::path home = fs::path(ZVP_TEST_OUTPUT) / "lookup";
    fs::remove_all(home);
    for (const char* folder : {"bin", "data", "config", "config-dirs"})
        fs::create_directories(home / folder);
    // The entry counts only where its program is found.
    const fs::path program = home / "bin" / "zorvik-video-pro";
    // An empty script will do: the lookup needs an executable of this name and does not start it.
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
    auto default_of = [&](const std::string& type) {
        // The variables are set through env for this one command, so the test process keeps its
        // own environment.
        const std::string env = "env 'PATH=" + (home / "bin").string() + ":/usr/bin:/bin' 'XDG_DATA_DIRS=" +
                                share().string() + ":/usr/share' 'XDG_DATA_HOME=" + (home / "data").string() +
                                "' 'XDG_CONFIG_HOME=" + (home / "config").string() + "' 'XDG_CONFIG_DIRS=" +
                                (home / "config-dirs").string() + "' ";
        auto [status, output] = run(env + "gio mime '" + type + "'");
        // The default is on the first line and the other registered programs come below it.
        // Without the cut, an editor that is merely registered for a type would count as its
        // default.
        return output.substr(0, output.find('\n'));
    };
    for (const char* type : {"application/x-plexa-tavel+zip", "application/x-fcpxml", "application/x-otio"})
        EXPECT_NE(default_of(type).find("com.zorvik.tavel.desktop"), std::string::npos) << type << ": " << default_of(type);
    for (const char* type : {"image/png", "image/jpeg", "video/mp4", "video/quicktime", "audio/x-wav", "audio/mpeg"})
        EXPECT_EQ(default_of(type).find("com.zorvik.tavel"), std::string::npos) << type << ": " << default_of(type);
}

// `make build` builds the program alone, and the install that follows puts the icons in place:
// building the program draws them.
TEST(DesktopBuild, BuildingTheProgramDrawsItsIcons) {
    const fs::path ninja_file = fs::path(ZVP_BUILD_DIR) / "build.ninja";
    if (!fs::exists(ninja_file))
        GTEST_SKIP() << "the build folder is not a Ninja build";
    // The query tool prints the target's inputs and outputs without building anything.
    auto [status, output] = run("ninja -C '" + std::string(ZVP_BUILD_DIR) + "' -t query zorvik-video-pro");
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("src/app/app_icons\n"), std::string::npos) << output.substr(0, 2000);
}

TEST_F(DesktopInstall, TheCatalogueRecordPassesTheValidator) {
    const fs::path record = share() / "metainfo" / "com.zorvik.tavel.metainfo.xml";
    ASSERT_TRUE(fs::is_regular_file(record));
    EXPECT_NE(slurp(record).find("<launchable type=\"desktop-id\">com.zorvik.tavel.desktop</launchable>"),
              std::string::npos);
    ASSERT_TRUE(have("appstreamcli")) << "appstreamcli is missing: install appstream";
    // Without network access the result does not depend on whether outside links answer.
    auto [status, output] = run("appstreamcli validate --no-net --pedantic '" + record.string() + "'");
    EXPECT_EQ(status, 0) << output;
}

TEST_F(DesktopInstall, TheIconIsThereAtEverySize) {
    const fs::path hicolor = share() / "icons" / "hicolor";
    // file_size throws for a missing file, so this line also proves that the drawing was
    // installed.
    EXPECT_GT(fs::file_size(hicolor / "scalable" / "apps" / "com.zorvik.tavel.svg"), 1000u);
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const fs::path png = hicolor / (std::to_string(side) + "x" + std::to_string(side)) / "apps" / "com.zorvik.tavel.png";
        ASSERT_TRUE(fs::is_regular_file(png)) << png;
        // A PNG file begins with the byte 0x89 followed by the letters PNG, so the comparison
        // starts at index 1.
        EXPECT_EQ(slurp(png).substr(1, 3), "PNG") << png;
    }
    EXPECT_FALSE(fs::exists(hicolor / "stamp"));
}

TEST_F(DesktopInstall, AProjectIsKnownByItsNameAndByItsContent) {
    const std::string package = slurp(share() / "mime" / "packages" / "com.zorvik.tavel.xml");
    // The magic is the package's own first entry.
    EXPECT_NE(package.find("<mime-type type=\"" + std::string(document::package::kMediaType) + "\">"), std::string::npos);
    // A ZIP local header is 30 bytes and the name "mimetype" 8 more, so the content of a stored
    // first entry without an extra field starts at 30 + 8 = 38.
    EXPECT_NE(package.find("offset=\"38\" value=\"" + std::string(document::package::kMediaType) + "\""),
              std::string::npos);
    ASSERT_TRUE(fs::exists(share() / "mime" / "mime.cache")) << "the install ran update-mime-database\n" << install_output_;

    // The desktop's view of the files from this folder's database alone (Qt lets a later folder's
    // plain ZIP rule win over an earlier folder's finer one; the desktop's own readers do not).
    ::setenv("XDG_DATA_DIRS", share().string().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (prefix_ / "nobody").c_str(), 1);
    const fs::path files = fs::path(ZVP_TEST_OUTPUT) / "files";
    fs::remove_all(files);
    fs::create_directories(files);
    // The same project twice: without an extension only its content can identify it. The empty
    // file below is the opposite case, with only its name to go by.
    fs::copy_file(ZVP_PROJECT_SAMPLE, files / "renamed");
    fs::copy_file(ZVP_PROJECT_SAMPLE, files / "holiday.ztav");
    std::ofstream(files / "empty.ztav") << "";
    QMimeDatabase types;
    const QString project = QString::fromUtf8(document::package::kMediaType.data(),
                                              static_cast<qsizetype>(document::package::kMediaType.size()));
    EXPECT_EQ(types.mimeTypeForFile(QString::fromStdString((files / "holiday.ztav").string())).name(), project);
    EXPECT_EQ(types.mimeTypeForFile(QString::fromStdString((files / "renamed").string()), QMimeDatabase::MatchContent).name(),
              project);
    EXPECT_EQ(types.mimeTypeForFile(QString::fromStdString((files / "empty.ztav").string()), QMimeDatabase::MatchExtension).name(),
              project);
    // Has the ZIP signature but is just 18 bytes long, so nothing stands at offset 38: a plain ZIP
    // must not pass for a project.
    std::ofstream(files / "other.zip") << "PK\x03\x04 not a project";
    EXPECT_NE(types.mimeTypeForFile(QString::fromStdString((files / "other.zip").string()), QMimeDatabase::MatchContent).name(),
              project);
}

}  // namespace
