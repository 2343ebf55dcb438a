/*
 * Builds a folder of test fonts with a fontconfig configuration that names it, then loads one font
 * collection for all tests of the program. test_context calls test_font_folder first, so
 * FONTCONFIG_FILE is set before the collection is loaded. Both keep their result in a
 * function-local static: the output path of the first call decides where everything goes, and
 * later arguments have no effect. A missing system font or a failed command ends the process
 * instead of failing one test.
 */
#include "text/fonts/test_fonts.h"

#include "platform/test_tools/tool_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace text::fonts::testing {
namespace {

namespace fs = std::filesystem;

// Never returns, so code after a check can rely on the checked condition, and callers need no
// error path.
[[noreturn]] void stop(const std::string& why) {
    std::fprintf(stderr, "test fixture: %s\n", why.c_str());
    std::exit(2);
}

// Each of these must be installed, whichever tests run. Only the file name is kept for the link,
// so two entries with the same name in different folders would leave just the first one linked.
constexpr const char* kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansMath-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf",
    "/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf",
};

// The system's alias rules only: the rest of its configuration may add the user's own font
// folders.
constexpr const char* kAliasFiles =
    "  <include ignore_missing=\"yes\">/etc/fonts/conf.d/30-metric-aliases.conf</include>\n"
    "  <include ignore_missing=\"yes\">/etc/fonts/conf.d/45-generic.conf</include>\n"
    "  <include ignore_missing=\"yes\">/etc/fonts/conf.d/45-latin.conf</include>\n"
    "  <include ignore_missing=\"yes\">/etc/fonts/conf.d/49-sansserif.conf</include>\n"
    "  <include ignore_missing=\"yes\">/etc/fonts/conf.d/60-generic.conf</include>\n"
    "  <include ignore_missing=\"yes\">/etc/fonts/conf.d/60-latin.conf</include>\n";

}  // namespace

// The command goes through the shell, so callers quote their paths. Only standard output is
// captured; error text still goes to the program's own stderr.
std::string run_command(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        stop("could not run " + command);
    std::string out;
    char buffer[4096];
    size_t n;
    // Appending by length keeps zero bytes. Reading to the end before closing also lets the
    // command finish writing, where an early close could kill it with SIGPIPE.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // pclose waits for the command and gives its wait status, so anything but a plain exit with 0
    // counts as failure.
    if (pclose(pipe) != 0)
        stop("command failed: " + command);
    return out;
}

const std::string& test_font_folder(const std::string& output) {
    static const std::string folder = [&] {
        fs::path root = fs::path(output) / "fonts";
        fs::path fonts = root / "files";
        fs::create_directories(fonts);
        for (const char* file : kSystemFonts) {
            if (!fs::exists(file))
                stop(std::string("missing system font ") + file + " (run scripts/install-deps)");
            fs::path link = fonts / fs::path(file).filename();
            // A link left by an earlier run is kept, since create_symlink would throw on an
            // existing name.
            if (!fs::exists(link))
                fs::create_symlink(file, link);
        }
        fs::path made = root / "made";
        fs::create_directories(made);
        run_command("/usr/bin/python3 " + platform::test_tools::shell_quote(TEXT_FONTS_TESTDATA "/make_fonts.py") + " " +
                    platform::test_tools::shell_quote(made.string()));
        // Only the faces fontconfig can scan belong in the collection; the others are opened
        // directly by the metric tests.
        for (const char* listed : {"typo-zero.ttf", "hhea-gap.ttf", "win-only.ttf", "twin-small.ttf",
                                   "twin-large.ttf", "gone-small.ttf", "gone-large.ttf", "lost.ttf"})
            fs::copy_file(made / listed, fonts / listed, fs::copy_options::overwrite_existing);
        std::ofstream conf(root / "fonts.conf");
        conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                "\"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
             << "  <dir>" << fonts.string() << "</dir>\n"
             << "  <cachedir>" << (root / "cache").string() << "</cachedir>\n"
             << kAliasFiles << "</fontconfig>\n";
        // Closed here so the buffered text is in the file before the variable leads fontconfig to
        // it.
        conf.close();
        // The 1 replaces a value inherited from the environment. Fontconfig reads the variable
        // when it loads its configuration, so this must come before its first use in the process.
        setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
        return root.string();
    }();
    return folder;
}

FontContext& test_context(const std::string& output) {
    test_font_folder(output);
    static std::unique_ptr<FontContext> context = load_system_font_collection();
    return *context;
}

}  // namespace text::fonts::testing
