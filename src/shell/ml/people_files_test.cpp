// The people cut-out found through a catalogue and a models folder, all the way to a drawn layer.
#include "shell/ml/people_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "document/project.h"
#include "logging/log.h"
#include "platform/media/testing/test_media.h"
#include "shell/ml/model_files.h"
#include "shell/ml/test_support.h"
#include "tavel_app/cutout/cutout.h"
#include "tavel_app/render/setup/compositions.h"

namespace shell::ml {
namespace {

namespace fs = std::filesystem;
using document::Clip;
using document::ClipSource;
using document::time::Rational;
using ::testing::HasSubstr;
using namespace testing;

// The build supplies this path; SetUp skips the test when nothing exists there.
const fs::path kOrt = ZVP_ORT_LIBRARY;
// Ties the clip to its file: the cache's path table and the media item in drawn must use the same
// id.
constexpr uint64_t kPicture = 11;

// A file that cannot be opened gives an empty string, not an error, so the callers assert that the
// result is not empty.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Keeps only the cut-out's own records, because the test counts lines and messages from other
// targets would upset the count. The mutex allows records to arrive from several threads.
struct Lines : logging::RecordSink {
    std::mutex lock;
    std::vector<std::string> lines;
    void write(logging::Level, std::string_view target, std::string_view line) override {
        std::lock_guard guard(lock);
        if (target == "tavel_app::cutout") {
            lines.emplace_back(line);
        }
    }
};

class PeopleFiles : public ::testing::Test {
  protected:
    // Prepares what the cases share: the log sink, the bytes of the plane model, the ramp picture
    // and a cache that knows the picture by id. A skip here leaves out the test body, but TearDown
    // still runs.
    void SetUp() override {
        if (!fs::exists(kOrt)) {
            GTEST_SKIP() << "no ONNX Runtime library at " << kOrt << " (scripts/install-deps fetches it)";
        }
        // Info is the lowest level needed: the damaged model is reported at Info, the other
        // failures at Warn.
        logging::set_max_level(logging::Level::Info);
        logging::set_record_sink(lines_);
        const fs::path made = fresh_folder("made");
        const std::string command = "/usr/bin/python3 '" + std::string(ZVP_CUTOUT_MODEL_MAKER) + "' '" + made.string() + "'";
        // A fatal check, since without the script's output there is no plane.onnx to read.
        ASSERT_EQ(std::system(command.c_str()), 0) << "the test models could not be made: " << command;
        plane_ = contents(made / "plane.onnx");
        ASSERT_FALSE(plane_.empty());
        static const platform::media::testing::TestMedia media(ZVP_TEST_OUTPUT "/media");
        // Red rises from 0 at the left to 252 at the right; the plane model keeps as much of a pixel.
        picture_ = media.make("red_ramp.png", {"-f", "lavfi", "-i", "color=gray:s=64x36:d=1", "-vf",
                                               "format=rgb24,geq=r='4*X':g=128:b=128", "-frames:v", "1"});
        cache_ = tavel_app::media::cache::MediaCache::create(64 << 20);
        cache_->set_paths({{kPicture, picture_}});
    }
    void TearDown() override {
        // The sink and the source are set for the whole process, so both are taken back here;
        // otherwise they would outlast the fixture.
        logging::set_record_sink(nullptr);
        tavel_app::cutout::set_people_files_source(nullptr);
    }

    // A catalogue of "people" with the given model and, when given, its runtime, installed in a
    // fresh models folder.
    fs::path install(const std::string& name, std::string_view model, std::optional<std::string_view> runtime,
                     std::string_view listed_model = {}) {
        const fs::path dir = fresh_folder(name);
        // The catalogue entry is built from listed_model when given, while the file on disk gets
        // the bytes of model. Passing two different contents thus installs a file that does not
        // match its entry.
        Model people = model_of("people", {listed_model.empty() ? model : listed_model});
        people.name = "people-finder";
        people.file[0].name = "people.onnx";
        std::vector<Model> models{people};
        if (runtime) {
            Model library = model_of("picture-runtime", {*runtime});
            library.name = "onnx-runtime";
            library.version = "1.31.1";
            library.file[0].name = "libonnxruntime.so.1";
            library.file[0].platform = "linux-x86_64";
            // Set on the vector's element because models holds a copy of people; a change to
            // people would no longer reach the catalogue. Without a runtime the field is left
            // alone.
            models[0].needs = "picture-runtime";
            models.push_back(library);
            write_bytes(installed_place(dir, library, library.file[0]), *runtime);
        }
        write_bytes(installed_place(dir, people, people.file[0]), model);
        // Registered after the files are written, so a lookup finds the folder complete.
        use_catalogue_for_people(models, dir);
        return dir;
    }

    // The alpha of the leftmost and the rightmost pixel of the picture's layer, cut out at 100.
    std::pair<float, float> drawn() {
        // Builds the smallest project that draws the picture: one media item, one clip with the
        // remove_bg effect, one track and one sequence of the picture's own size. The frame is
        // composed at time 1/2, which falls within the clip.
        document::MediaItem item;
        item.id = kPicture;
        item.kind = document::MediaKind::image;
        item.width = 64;
        item.height = 36;
        Clip clip = Clip::make(1, ClipSource::media(kPicture), Rational{}, Rational::integer(1));
        document::Effect cutout;
        cutout.kind = "remove_bg";
        clip.effects = document::make_shared_list(std::vector<document::Effect>{cutout});
        document::Track track;
        track.clips = document::make_shared_list(std::vector<Clip>{clip});
        document::Sequence sequence = document::Sequence::make(1, "s", document::VideoFormat{64, 36, {30, 1}});
        sequence.video_tracks = document::make_shared_list(std::vector<document::Track>{track});
        auto project = std::make_shared<document::Project>();
        project->media = document::make_shared_list(std::vector<document::MediaItem>{item});
        project->sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
        auto layers = tavel_app::render::setup::build_frame_composition(project, *project->sequences->front(),
                                                                        Rational::make(1, 2), cache_, 1, false)
                          .layers;
        EXPECT_EQ(layers.size(), 1u);
        // EXPECT_EQ does not leave the function, so an empty list must be caught before layers[0].
        // The -1 values are no possible alpha and make the caller's comparison fail.
        if (layers.empty()) {
            return {-1, -1};
        }
        const auto& frame = *std::get<compositor::model::PixelsSource>(layers[0].source).picture;
        // Row 18 is the middle of the 36 rows, and + 3 steps from a pixel's first component to its
        // alpha. The right edge comes from the frame's own width.
        return {frame.pixels[frame.index(0, 18) + 3], frame.pixels[frame.index(frame.width - 1, 18) + 3]};
    }

    std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
    std::string plane_;
    fs::path picture_;
    std::shared_ptr<tavel_app::media::cache::MediaCache> cache_;
};

// One test, in this order: the runtime library, once loaded, stays for the process.
TEST_F(PeopleFiles, FindsTheModelAndItsRuntimeThroughTheCatalogue) {
    const std::string library = contents(kOrt);
    const std::string old_library = contents(ZVP_OLD_RUNTIME);
    ASSERT_FALSE(library.empty());
    ASSERT_FALSE(old_library.empty());
    // Full alpha at both ends is what the uncut picture gives; the failing cases must leave it so.
    const std::pair<float, float> whole{1.0f, 1.0f};

    // Not installed: nothing happens and nothing is said.
    use_catalogue_for_people({}, fresh_folder("empty"));
    EXPECT_EQ(drawn(), whole);
    EXPECT_TRUE(lines_->lines.empty());

    // A row describes one broken installation: runtime is the library's content, or nothing for
    // none at all, and damaged swaps the model's bytes. line is only part of the expected message,
    // as the text after it can vary.
    struct Failure {
        const char* name;
        std::optional<std::string_view> runtime;
        std::string line;
        bool damaged = false;
    } failures[] = {
        {"damaged", library, "[INFO tavel_app::cutout] the people model is not usable: ", true},
        {"text", std::string_view("not a library"),
         "[WARN tavel_app::cutout] the people model could not open: not available here: the ONNX Runtime library "
         "could not be loaded: "},
        {"no-runtime", std::nullopt,
         "[WARN tavel_app::cutout] the people model could not open: not available here: the ONNX Runtime library "
         "is not loaded"},
        {"old", old_library,
         "[WARN tavel_app::cutout] the people model could not open: not available here: ONNX Runtime: version "
         "1.20.0 is older than 1.24"},
    };
    // These run before the working library is loaded, because a good runtime already in the
    // process would hide the failures of a bad one.
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        lines_->lines.clear();
        // As long as the real model, so the size still fits the catalogue and only the content is
        // wrong.
        const std::string other(plane_.size(), 'x');
        const fs::path dir = install(f.name, f.damaged ? other : plane_, f.runtime, f.damaged ? plane_ : std::string_view{});
        EXPECT_EQ(drawn(), whole);
        // Removed before the fatal check below, which would otherwise leave the folder behind when
        // it fails.
        fs::remove_all(dir);
        // Exactly one line per case: the failure must be reported, and not repeated. Fatal because
        // lines[0] is read next.
        ASSERT_EQ(lines_->lines.size(), 1u);
        EXPECT_THAT(lines_->lines[0], HasSubstr(f.line));
    }

    lines_->lines.clear();
    const fs::path dir = install("real", plane_, library);
    const auto [left, right] = drawn();
    // The ramp's red is 0 in the first column and 4 * 63 = 252 in the last, so the expected alphas
    // are 0 and 252 / 255, about 0.99. The limits leave room for small differences in scaling.
    EXPECT_LT(left, 0.02f);
    EXPECT_GT(right, 0.95f);
    // A cut-out that works writes nothing under its log target.
    EXPECT_TRUE(lines_->lines.empty());
    fs::remove_all(dir);  // the library copy is large
}

}  // namespace
}  // namespace shell::ml
