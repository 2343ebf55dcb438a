/*
 * Exercises the cut-out from loading ONNX Runtime up to the multiplied picture. The tests that
 * need the runtime feed small generated models and compare the masks with an independent
 * double-precision calculation. The others call the mask, size and cache functions directly, or
 * put a fake source and runner behind cut_out, so they need no library. Order matters for the
 * runtime tests: the chosen library and the opened models are shared by the whole process, so the
 * loading test comes first, and a test that needs a model of its own copies the file to a new
 * path.
 */
#include "tavel_app/cutout/cutout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

#include "logging/log.h"

namespace tavel_app::cutout {
namespace {

namespace fs = std::filesystem;
using raster_core::frame::LinearFrame;
using ::testing::HasSubstr;

const fs::path kOrt = ZVP_ORT_LIBRARY;

// The small models, made once per run by Debian's onnx library.
const fs::path& models() {
    // The static runs the script on the first call and keeps the result. A failure is kept too:
    // the empty path makes NEED_RUNTIME fail in each later test without starting the script again.
    static const fs::path folder = [] {
        fs::path out = fs::path(ZVP_TEST_OUTPUT) / "cutout-models";
        // Starting from an empty folder makes repeated runs possible: creating the symbolic link
        // in the loading test would throw if the link of an earlier run were still there.
        fs::remove_all(out);
        std::string command = "/usr/bin/python3 '" + std::string(ZVP_TESTDATA) + "/make_models.py' '" + out.string() + "'";
        if (std::system(command.c_str()) != 0 || !fs::exists(out / "plane.onnx")) {
            ADD_FAILURE() << "the test models could not be made (is python3-onnx installed?): " << command;
            return fs::path();
        }
        return out;
    }();
    return folder;
}

// This has to be a macro, because GTEST_SKIP and ASSERT_FALSE return from the function they stand
// in, which must be the test body itself. An absent library skips the test, while models that
// could not be made fail it.
#define NEED_RUNTIME()                                                                                       \
    do {                                                                                                     \
        if (!fs::exists(kOrt)) {                                                                             \
            GTEST_SKIP() << "no ONNX Runtime library at " << kOrt << " (scripts/install-deps fetches it)"; \
        }                                                                                                    \
        ASSERT_FALSE(models().empty());                                                                      \
    } while (false)

// Takes the file's identity at the moment of the call, so it matches what the open sees as long as
// the library file is not touched in between.
RuntimeFile verified_runtime() {
    struct stat info {};
    EXPECT_EQ(::stat(kOrt.c_str(), &info), 0);
    return RuntimeFile{kOrt, info};
}

// Success becomes the text "opened", so a test that expects an error shows a readable mismatch
// instead of reading the error of an expected that holds a value.
std::string error_of(const std::expected<std::shared_ptr<PeopleModel>, CutoutError>& opened) {
    return opened ? std::string("opened") : to_string(opened.error());
}

// Runs before any other test of the runtime: a failed load leaves no library chosen.
TEST(RuntimeLoading, RefusesWhatIsNotARecentVerifiedLibraryAndThenLoadsTheRealOne) {
    NEED_RUNTIME();
    const fs::path plane = models() / "plane.onnx";
    // Holds only while no library has been chosen in this process, so this test cannot follow
    // another one that opened a model, for example when gtest shuffles the order.
    EXPECT_EQ(error_of(PeopleModel::open(plane, std::nullopt, {})),
              "not available here: the ONNX Runtime library is not loaded");

    const fs::path text = models() / "not_a_library.so";
    std::ofstream(text) << "plain text";
    EXPECT_THAT(error_of(PeopleModel::open(plane, RuntimeFile{text, std::nullopt}, {})),
                HasSubstr("not available here: the ONNX Runtime library could not be loaded: "));
    // This file does load and is turned down for its version alone. The later success with the
    // real library shows that a refused library does not become the chosen one.
    EXPECT_EQ(error_of(PeopleModel::open(plane, RuntimeFile{ZVP_OLD_RUNTIME, std::nullopt}, {})),
              "not available here: ONNX Runtime: version 1.20.0 is older than 1.24");

    // A relative path names a file beside the program, never one in the working folder.
    const fs::path here = fs::current_path();
    // The working folder now holds a file of exactly the given name, so a lookup there would find
    // the real library and the open would succeed.
    fs::current_path(kOrt.parent_path());
    auto relative = PeopleModel::open(plane, RuntimeFile{kOrt.filename(), std::nullopt}, {});
    // The working folder belongs to the whole process, so it is put back before the result is
    // examined.
    fs::current_path(here);
    EXPECT_THAT(error_of(relative), HasSubstr("could not be loaded"));

    RuntimeFile changed = verified_runtime();
    // Flipping the lowest bit changes the time by one nanosecond and keeps it within the valid
    // range. Everything else still matches, so the modification time alone must cause the refusal.
    changed.verified->st_mtim.tv_nsec ^= 1;
    EXPECT_THAT(error_of(PeopleModel::open(plane, changed, {})), HasSubstr("changed after it was checked"));

    const fs::path link = models() / "linked_runtime.so";
    // The link leads to the very library that loads a few lines below, so the refusal comes from
    // the link and not from the contents.
    fs::create_symlink(kOrt, link);
    EXPECT_THAT(error_of(PeopleModel::open(plane, RuntimeFile{link, std::nullopt}, {})),
                HasSubstr("could not be loaded"));

    auto opened = PeopleModel::open(plane, verified_runtime(), {});
    ASSERT_TRUE(opened) << error_of(opened);
    EXPECT_EQ((*opened)->input_name(), "image");
    // Once chosen, the library stays; another path given later changes nothing.
    auto again = PeopleModel::open(models() / "int64.onnx", RuntimeFile{ZVP_OLD_RUNTIME, std::nullopt}, {});
    // The model path is a new one, so the open cannot be answered with the model already held. It
    // also shows that an output of the wrong element type is no obstacle to opening; that is found
    // when the model runs.
    EXPECT_TRUE(again) << error_of(again);
    // The same path gives back the same object, and no runtime has to be named for it.
    EXPECT_EQ(PeopleModel::open(plane, std::nullopt, {}).value(), *opened);
}

// The B, G, R, A bytes of a picture with red, green and blue unlike each other.
std::vector<uint8_t> test_bytes(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = bytes.data() + (static_cast<size_t>(y) * width + x) * 4;
            // The three colours follow different formulas, so a swapped channel order changes the
            // mask far beyond rounding.
            p[0] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
            p[1] = static_cast<uint8_t>((x * 5 + 90) % 256);
            p[2] = static_cast<uint8_t>((x * 3 + y * 11 + 40) % 256);
            p[3] = 255;
        }
    }
    return bytes;
}

// Bilinear resampling as the cut-out describes it, in double precision.
double resample(const std::vector<double>& source, uint32_t sw, uint32_t sh, uint32_t x, uint32_t y, uint32_t w,
                uint32_t h) {
    // Maps an output index to its two source neighbours and the weight of the second, with pixel
    // centres at half steps. Going from 2 samples to 4, index 2 gives 2.5 × 2 ÷ 4 − 0.5 = 0.75, so
    // neighbours 0 and 1 with weight 0.75. Index 0 gives −0.25, which the clamp turns into 0, and
    // the limit on b keeps the last sample from reading past the end.
    auto at = [](uint32_t i, uint32_t count, uint32_t side, uint32_t& a, uint32_t& b, double& f) {
        double s = std::clamp((i + 0.5) * side / count - 0.5, 0.0, side - 1.0);
        a = static_cast<uint32_t>(std::floor(s));
        b = std::min(a + 1, side - 1);
        f = s - a;
    };
    uint32_t x0, x1, y0, y1;
    double fx, fy;
    at(x, w, sw, x0, x1, fx);
    at(y, h, sh, y0, y1, fy);
    auto v = [&](uint32_t xx, uint32_t yy) { return source[static_cast<size_t>(yy) * sw + xx]; };
    return (v(x0, y0) * (1 - fx) + v(x1, y0) * fx) * (1 - fy) + (v(x0, y1) * (1 - fx) + v(x1, y1) * fx) * fy;
}

// The mask the plane model must give: one channel of the bytes, down to the input size and back.
std::vector<uint8_t> expected_mask(const std::vector<uint8_t>& bytes, int channel, uint32_t w, uint32_t h,
                                   InputSize in) {
    std::vector<double> source(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < source.size(); ++i) {
        source[i] = bytes[i * 4 + channel];
    }
    // The answer stays in double precision between the two resamplings; rounding to bytes happens
    // once, at the end.
    std::vector<double> answer(static_cast<size_t>(in.width) * in.height);
    for (uint32_t y = 0; y < in.height; ++y) {
        for (uint32_t x = 0; x < in.width; ++x) {
            // The two halves are the default mean and deviation of CutoutConfig, which take 0 to
            // −1 and 255 to 1. The next line turns that range back into 0 to 1, so a config with
            // other values would need another formula here.
            double input = (resample(source, w, h, x, y, in.width, in.height) / 255 - 0.5) / 0.5;
            answer[static_cast<size_t>(y) * in.width + x] = std::clamp((input + 1) / 2, 0.0, 1.0);
        }
    }
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // Adding 0.5 before the cast cuts off the fraction rounds to the nearest byte: 0.25 ×
            // 255 + 0.5 = 64.25 gives 64.
            double m = resample(answer, in.width, in.height, x, y, w, h) * 255 + 0.5;
            mask[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::clamp(m, 0.0, 255.0));
        }
    }
    return mask;
}

int largest_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int most = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    }
    // Two bytes differ by 255 at most, so 1000 marks unequal sizes and exceeds every tolerance a
    // test allows.
    return a.size() == b.size() ? most : 1000;
}

// A failed open is recorded here and returned as null, so the caller has to assert on the pointer
// before using it. The config counts only for the first open of a path that is still held.
std::shared_ptr<PeopleModel> open_model(const std::string& name, const CutoutConfig& config = {}) {
    auto opened = PeopleModel::open(models() / name, verified_runtime(), config);
    EXPECT_TRUE(opened) << error_of(opened);
    return opened ? *opened : nullptr;
}

TEST(PeopleModel, FeedsRedGreenBlueAtTheScaledSizeAndResamplesTheAnswerBack) {
    NEED_RUNTIME();
    auto model = open_model("plane.onnx");
    ASSERT_TRUE(model);
    // The long side becomes 512 and the other is rounded up to a multiple of 32. 960 x 540 gives
    // 540 × 512 ÷ 960 = 288, already a multiple; 100 x 100 is enlarged; 10 x 1000 gives a width of
    // 5.12, which becomes 32.
    struct Case {
        uint32_t width, height;
        InputSize input;
    } cases[] = {{960, 540, {512, 288}}, {100, 100, {512, 512}}, {10, 1000, {32, 512}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(model_input_size(model->config(), c.width, c.height), c.input);
        const std::vector<uint8_t> bytes = test_bytes(c.width, c.height);
        auto mask = compute_mask(*model, bytes, c.width, c.height);
        ASSERT_TRUE(mask) << to_string(mask.error());
        EXPECT_EQ(mask->width, c.width);
        EXPECT_EQ(mask->height, c.height);
        // A difference of 1 leaves room for single against double precision near a rounding
        // border. The comparison with channel 2, red, must match, and the one with channel 0,
        // blue, must clearly fail, which proves the order of the planes.
        EXPECT_LE(largest_difference(mask->values, expected_mask(bytes, 2, c.width, c.height, c.input)), 1);
        EXPECT_GT(largest_difference(mask->values, expected_mask(bytes, 0, c.width, c.height, c.input)), 20);
    }
}

TEST(PeopleModel, TakesTheLastOutputAndAppliesTheLogisticFunctionWhenAsked) {
    NEED_RUNTIME();
    CutoutConfig sigmoid;
    sigmoid.sigmoid = 1;
    // Opened models are shared by path, so opening the same file with a second config would give
    // back the first model and its config. The copy provides a second path.
    fs::copy_file(models() / "two.onnx", models() / "two_raw.onnx", fs::copy_options::overwrite_existing);
    auto squashed = open_model("two.onnx", sigmoid);
    auto raw = open_model("two_raw.onnx");
    ASSERT_TRUE(squashed && raw);
    // Red 191 gives 2 × 191 ÷ 255 − 1 ≈ 0.498. Unsquashed that is 127.5 after rounding is added,
    // so 127; the logistic function makes it about 0.622, so 159. Red 0 gives −1, which is clamped
    // to 0 when raw but becomes about 0.269, so 69, when squashed.
    struct Case {
        uint8_t red;
        uint8_t raw, squashed;  // the answer is 2 × red ÷ 255 − 1
    } cases[] = {{0, 0, 69}, {255, 255, 186}, {191, 127, 159}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(4 * 4 * 4, 0);
        for (size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i + 2] = c.red;
        }
        auto a = compute_mask(*raw, bytes, 4, 4);
        auto b = compute_mask(*squashed, bytes, 4, 4);
        ASSERT_TRUE(a && b);
        // The picture is one flat colour, so resampling changes nothing and a single pixel, here
        // the second of the second row, stands for the whole mask.
        EXPECT_EQ(a->values[5], c.raw) << int(c.red);
        EXPECT_EQ(b->values[5], c.squashed) << int(c.red);
    }
}

TEST(PeopleModel, ReportsModelsItCannotUse) {
    NEED_RUNTIME();
    // A 64 x 64 frame is enlarged to a 512 x 512 input, which is where the 262144 values and the
    // side of 512 in the expected shapes come from.
    const std::vector<uint8_t> bytes = test_bytes(64, 64);
    struct Case {
        const char* model;
        std::string error;
    } runs[] = {
        {"int64.onnx", "the model could not run: the answer holds elements of type 7, not 32-bit floats"},
        {"flat.onnx", "the model could not run: unexpected output shape [262144]"},
        {"empty_lead.onnx", "the model could not run: the model answered with too little"},
        {"empty_last.onnx", "the model could not run: unexpected output shape [1, 1, 512, 0]"},
    };
    for (const Case& c : runs) {
        // These models open without complaint; what is wrong with their answers shows only once
        // they have run.
        auto model = open_model(c.model);
        ASSERT_TRUE(model) << c.model;
        auto mask = compute_mask(*model, bytes, 64, 64);
        ASSERT_FALSE(mask) << c.model;
        EXPECT_EQ(to_string(mask.error()), c.error);
    }
    EXPECT_EQ(error_of(PeopleModel::open(models() / "no_input.onnx", verified_runtime(), {})),
              "the model could not run: the model has no input");
    const fs::path missing = models() / "missing.onnx";
    EXPECT_EQ(error_of(PeopleModel::open(missing, verified_runtime(), {})),
              "the model could not run: File at `" + missing.string() + "` does not exist");
    auto garbage = PeopleModel::open(models() / "garbage.onnx", verified_runtime(), {});
    ASSERT_FALSE(garbage);
    // The wording for a damaged file is left open, so only the kind and the presence of a text are
    // checked.
    EXPECT_EQ(garbage.error().kind, CutoutError::Kind::Model);
    EXPECT_FALSE(garbage.error().text.empty());
    // Nothing that failed is kept: the next open tries again.
    EXPECT_FALSE(PeopleModel::open(missing, verified_runtime(), {}));
}

TEST(OutputToMask, CountsBadAnswersAsNothingAndClampsTheRest) {
    // Without the logistic function an infinite value counts as nothing, even a positive one. With
    // it, positive infinity becomes 1 and so 255, which means the test for finite values applies
    // to the result of the function; NaN stays NaN through it and gives 0.
    struct Case {
        float value;
        bool sigmoid;
        uint8_t mask;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), false, 0},
        {std::numeric_limits<float>::infinity(), false, 0},
        {-std::numeric_limits<float>::infinity(), false, 0},
        {1.5f, false, 255},
        {-0.2f, false, 0},
        {0.5f, false, 128},
        {0.0f, true, 128},
        {std::numeric_limits<float>::infinity(), true, 255},
        {std::numeric_limits<float>::quiet_NaN(), true, 0},
    };
    for (const Case& c : cases) {
        const float values[1] = {c.value};
        // One value spread over 3 x 2 pixels must give six equal bytes, which also covers a source
        // without a second neighbour.
        auto mask = output_to_mask(c.sigmoid, values, 1, 1, 3, 2);
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->values, std::vector<uint8_t>(6, c.mask)) << c.value << " " << c.sigmoid;
    }
    // The four pixels sample the ramp at −0.25, 0.25, 0.75 and 1.25, clamped to 0 and 1. The
    // middle ones give 64.25 and 191.75, cut to 64 and 191.
    const float ramp[2] = {0.0f, 1.0f};
    EXPECT_EQ(output_to_mask(false, ramp, 2, 1, 4, 1)->values, (std::vector<uint8_t>{0, 64, 191, 255}));
    // A 2 x 2 answer needs four values and the ramp has two, so it is refused before anything is
    // read past its end.
    EXPECT_EQ(to_string(output_to_mask(false, ramp, 2, 2, 4, 4).error()),
              "the model could not run: the model answered with too little");
}

TEST(CheckFrame, RefusesSidesAndAreasBeyondTheLimits) {
    // 20,000 x 20,000 is exactly the 400,000,000 pixels allowed, while 19,801 x 20,201 is one
    // pixel more with both sides within their limit. A width of 2 to the power of 32 would turn
    // into 0 if it were narrowed to 32 bits, and the message would then show the wrong number.
    struct Case {
        uint64_t width, height;
        bool fits;
    } cases[] = {{30'000, 1, true},      {30'001, 1, false},     {1, 30'001, false}, {0, 10, false},
                 {20'000, 20'000, true}, {19'801, 20'201, false}, {1ull << 32, 1, false}};
    for (const Case& c : cases) {
        auto checked = check_frame(c.width, c.height);
        EXPECT_EQ(checked.has_value(), c.fits) << c.width << " x " << c.height;
        if (!checked) {
            EXPECT_EQ(to_string(checked.error()), fmt::format("the input is not usable: {} x {} pixels", c.width, c.height));
        }
    }
}

std::shared_ptr<const CutoutMask> mask_of(uint32_t width, uint32_t height) {
    auto mask = std::make_shared<CutoutMask>();
    mask->width = width;
    mask->height = height;
    mask->values.assign(static_cast<size_t>(width) * height, 1);
    return mask;
}

TEST(CutoutMaskCache, EvictsTheLeastRecentlyUsedAndKeepsItsTotalTrue) {
    // Each 10 x 4 mask counts 40 bytes, so two fit into 100 and the third would make 120. One
    // eviction brings the total back to 80.
    CutoutMaskCache cache(100);
    const MaskKey a{1, 0, 10, 4}, b{1, 1, 10, 4}, c{1, 2, 10, 4};
    cache.store(a, mask_of(10, 4));
    cache.store(b, mask_of(10, 4));
    EXPECT_TRUE(cache.find(a));  // b is now the older
    cache.store(c, mask_of(10, 4));
    // contains is a const method and leaves the order of use alone, unlike find, so these checks
    // do not influence later evictions.
    EXPECT_TRUE(cache.contains(a));
    EXPECT_FALSE(cache.contains(b));
    EXPECT_EQ(cache.total(), 80u);

    // The size comes from the mask and not from the key, which still says 10 x 4: 40 for a and 20
    // for the new c make 60.
    cache.store(c, mask_of(5, 4));  // the same key again replaces the entry and its size
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.total(), 60u);

    const MaskKey huge{2, 0, 20, 20};
    cache.store(huge, mask_of(20, 20));  // beyond the whole budget: stored once the cache is empty
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.contains(huge));
    EXPECT_EQ(cache.total(), 400u);
    EXPECT_FALSE(cache.find(MaskKey{2, 0, 20, 21}));  // another decode size is another key
}

// Answers a fixed mask value everywhere and counts its runs and how many overlapped.
class FixedRunner : public ModelRunner {
  public:
    explicit FixedRunner(float value) : value_(value) {}
    const CutoutConfig& config() const override { return config_; }
    std::expected<CutoutMask, CutoutError> run(std::span<float>, InputSize size, const TakeAnswer& take) override {
        ++runs;
        // The answer is a local that ends with this call, so take has to build its mask from the
        // spans before it returns.
        std::vector<float> answer(static_cast<size_t>(size.width) * size.height, value_);
        const int64_t shape[4] = {1, 1, size.height, size.width};
        return take(answer, shape);
    }
    std::atomic<int> runs = 0;

  private:
    float value_;
    CutoutConfig config_;
};

struct FakeSource : PeopleFilesSource {
    bool present = true;
    // The model path is just a placeholder for the opener, which ignores it and returns the
    // prepared runner.
    std::expected<std::optional<PeopleFiles>, std::string> files = std::optional<PeopleFiles>(PeopleFiles{"m.onnx", {}});
    bool installed() override { return present; }
    std::expected<std::optional<PeopleFiles>, std::string> locate() override { return files; }
};

struct Lines : logging::RecordSink {
    std::mutex lock;
    std::vector<std::string> lines;
    void write(logging::Level, std::string_view, std::string_view line) override {
        std::lock_guard guard(lock);
        lines.emplace_back(line);
    }
};

class CutOut : public ::testing::Test {
  protected:
    void SetUp() override {
        // One of the expected lines is logged at Info, so that level has to be let through.
        logging::set_max_level(logging::Level::Info);
        logging::set_record_sink(lines);
    }
    // Detaches the sink so that tests running later do not log into this fixture's list.
    void TearDown() override { logging::set_record_sink(nullptr); }

    OpenModel opener() {
        // The lambda reads open_error and runner when it is called, so a test can change them
        // between cuts. The count goes up before the error is looked at, so failed opens count as
        // well.
        return [this](const PeopleFiles&) -> std::expected<std::shared_ptr<ModelRunner>, CutoutError> {
            ++opens;
            if (open_error) {
                return std::unexpected(*open_error);
            }
            return runner;
        };
    }
    static LinearFrame picture(uint64_t width, uint64_t height, float value) {
        LinearFrame frame = LinearFrame::zeroed(width, height, 4);
        std::fill(frame.pixels.begin(), frame.pixels.end(), value);
        return frame;
    }

    std::shared_ptr<Lines> lines = std::make_shared<Lines>();
    std::shared_ptr<FixedRunner> runner = std::make_shared<FixedRunner>(0.6f);  // a mask of 153
    std::optional<CutoutError> open_error;
    FakeSource source;
    CutoutMaskCache cache;
    int opens = 0;
};

TEST_F(CutOut, AppliesEachStrengthWithOneRunAndCachesEvenAtStrengthZero) {
    // The runner answers 0.6, which is stored as 0.6 × 255 + 0.5 cut to 153. The picture is
    // multiplied by the stored byte ÷ 255.
    const float m = 153.0f / 255.0f;
    // A strength s multiplies by 1 − s + s × m, one strength after the other. With m = 0.6,
    // strengths 1 and 0.5 give 0.6 × 0.8 = 0.48, so 0.8 becomes 0.384. Strengths outside 0 to 1
    // act like the nearer end.
    struct Case {
        std::vector<float> strengths;
        float factor;
    } cases[] = {{{1.0f, 0.5f}, m * (0.5f * m + 0.5f)}, {{0.0f}, 1.0f}, {{1.5f}, m}, {{-1.0f}, 1.0f}};
    int64_t frame = 0;
    for (const Case& c : cases) {
        runner->runs = 0;
        LinearFrame p = picture(6, 4, 0.8f);
        cut_out(&source, opener(), cache, 7, frame, c.strengths, p);
        EXPECT_EQ(runner->runs, 1);
        EXPECT_TRUE(cache.contains(MaskKey{7, frame, 6, 4}));
        for (float v : p.pixels) {
            ASSERT_NEAR(v, 0.8f * c.factor, 1e-6f);
        }
        // A new source frame for each case keeps the mask of the case before from answering, so
        // each one needs exactly one run.
        ++frame;
    }
    // Scrubbing back runs nothing; the same frame at another size runs again.
    runner->runs = 0;
    LinearFrame again = picture(6, 4, 1.0f);
    cut_out(&source, opener(), cache, 7, 0, std::vector<float>{1.0f}, again);
    EXPECT_EQ(runner->runs, 0);
    EXPECT_NEAR(again.pixels[0], m, 1e-6f);
    LinearFrame larger = picture(12, 8, 1.0f);
    cut_out(&source, opener(), cache, 7, 0, std::vector<float>{1.0f}, larger);
    EXPECT_EQ(runner->runs, 1);
    EXPECT_TRUE(lines->lines.empty());
}

TEST_F(CutOut, LeavesThePictureAsItIsAndLogsWhenTheModelCannotServe) {
    const std::vector<float> full{1.0f};
    LinearFrame p = picture(4, 4, 0.5f);
    const LinearFrame before = p;

    // A model that is not installed, no source at all and a source without files are ordinary
    // states: the picture stays, nothing is opened and nothing is logged.
    source.present = false;
    cut_out(&source, opener(), cache, 1, 0, full, p);
    cut_out(nullptr, opener(), cache, 1, 0, full, p);
    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(lines->lines.empty());

    source.present = true;
    source.files = std::optional<PeopleFiles>();
    cut_out(&source, opener(), cache, 1, 0, full, p);
    EXPECT_EQ(opens, 0);

    // The source's error is already a display text, so it appears in the log line as given, with
    // no second prefix.
    source.files = std::unexpected(std::string("not available here: no data folder"));
    cut_out(&source, opener(), cache, 1, 0, full, p);
    source.files = std::optional<PeopleFiles>(PeopleFiles{"m.onnx", {}});
    open_error = CutoutError::of(CutoutError::Kind::Unavailable, "the ONNX Runtime library is not loaded");
    cut_out(&source, opener(), cache, 1, 0, full, p);
    open_error.reset();
    LinearFrame short_data = p;
    // A 4 x 4 picture with four channels needs 64 values. With 20 the cut fails only after the
    // model was opened, which makes this the second open counted below.
    short_data.pixels.resize(20);
    cut_out(&source, opener(), cache, 1, 0, full, short_data);
    EXPECT_EQ(short_data.pixels, std::vector<float>(20, 0.5f));
    EXPECT_EQ(p, before);
    // No failure may leave an entry behind, or later cuts of the same frame would find it instead
    // of trying again.
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_THAT(lines->lines,
                ::testing::ElementsAre(
                    "[INFO tavel_app::cutout] the people model is not usable: not available here: no data folder",
                    "[WARN tavel_app::cutout] the people model could not open: not available here: the ONNX Runtime "
                    "library is not loaded",
                    "[WARN tavel_app::cutout] the people model failed on a frame: the input is not usable: the "
                    "picture data is shorter than its size"));

    // Pictures without four channels or without pixels are not touched at all.
    LinearFrame grey = LinearFrame::zeroed(4, 4, 1);
    cut_out(&source, opener(), cache, 1, 0, full, grey);
    // Still the two opens from before, the refused one and the one for the short data: the
    // single-channel picture is turned away before the opener is called.
    EXPECT_EQ(opens, 2);
}

// Counts runs of a model at once while they hand their answer over.
class CountingRunner : public ModelRunner {
  public:
    explicit CountingRunner(std::shared_ptr<ModelRunner> model) : model_(std::move(model)) {}
    const CutoutConfig& config() const override { return model_->config(); }
    std::expected<CutoutMask, CutoutError> run(std::span<float> input, InputSize size, const TakeAnswer& take) override {
        // The counting wraps take and not the whole run, because threads waiting for their turn
        // inside run are no overlap. What must not overlap is the time in which an answer is
        // handed over.
        return model_->run(input, size, [&](std::span<const float> values, std::span<const int64_t> shape) {
            int now = ++inside;
            int seen = most.load();
            // Raises the maximum without a lock. A failed exchange loads the current value into
            // seen, so the loop ends once the maximum is at least now.
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Holding the answer a little longer gives a second run time to enter, so a lack of
            // exclusion would show in the maximum.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            auto mask = take(values, shape);
            --inside;
            ++runs;
            return mask;
        });
    }
    std::atomic<int> inside = 0, most = 0, runs = 0;

  private:
    std::shared_ptr<ModelRunner> model_;
};

TEST(PeopleModelThreads, EightThreadsShareOneModelWhoseRunsNeverOverlap) {
    NEED_RUNTIME();
    // A path that no other test opens makes the eight threads race for the first open instead of
    // finding a model already held.
    const fs::path path = models() / "threads.onnx";
    fs::copy_file(models() / "plane.onnx", path, fs::copy_options::overwrite_existing);
    std::vector<std::shared_ptr<PeopleModel>> opened(8);
    {
        // The threads join at the end of this block, so the slots are read only after they were
        // written. Each thread writes its own slot and the vector is not resized meanwhile.
        std::vector<std::jthread> threads;
        for (auto& slot : opened) {
            threads.emplace_back([&] { slot = PeopleModel::open(path, verified_runtime(), {}).value_or(nullptr); });
        }
    }
    ASSERT_TRUE(opened[0]);
    for (const auto& model : opened) {
        EXPECT_EQ(model, opened[0]);
    }

    auto counting = std::make_shared<CountingRunner>(opened[0]);
    FakeSource source;
    auto open = [&](const PeopleFiles&) -> std::expected<std::shared_ptr<ModelRunner>, CutoutError> { return counting; };
    LinearFrame frame = LinearFrame::zeroed(96, 64, 4);
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
        frame.pixels[i] = static_cast<float>((i * 37) % 101) / 100.0f;
    }
    const std::vector<float> strengths{1.0f, 0.5f};
    LinearFrame alone = frame;
    // The reference result uses a cache of its own, so the shared one is still empty when the
    // threads start.
    CutoutMaskCache own;
    cut_out(&source, open, own, 3, 0, strengths, alone);

    CutoutMaskCache shared;
    std::vector<LinearFrame> results(8, frame);
    {
        std::vector<std::jthread> threads;
        for (auto& result : results) {
            threads.emplace_back([&] { cut_out(&source, open, shared, 3, 0, strengths, result); });
        }
    }
    EXPECT_EQ(counting->most, 1);
    // One run for the reference and at least one for the threads. The exact number is open, since
    // several threads can miss the mask before the first one has stored it.
    EXPECT_GE(counting->runs, 2);
    for (const LinearFrame& result : results) {
        EXPECT_EQ(result, alone);
    }
    // A failed cut leaves the picture unchanged, so eight failures would agree with a failed
    // reference; this makes sure the mask really changed something.
    EXPECT_NE(alone, frame);
}

}  // namespace
}  // namespace tavel_app::cutout
