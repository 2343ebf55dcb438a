#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "raster-core/frame/linear_frame.h"
#include "tavel_app/cutout/ort_api.h"

namespace tavel_app::cutout {

// The model errors of the cut-out; displayed as the catalogue's model errors are.
struct CutoutError {
    enum class Kind : uint8_t { Unavailable, Model, Input };
    Kind kind = Kind::Model;
    std::string text;

    static CutoutError of(Kind kind, std::string text) { return {kind, std::move(text)}; }
    bool operator==(const CutoutError&) const = default;
};

// "not available here: {}", "the model could not run: {}", "the input is not usable: {}".
std::string to_string(const CutoutError& error);

// A model's picture conventions. The default is the people model's.
struct CutoutConfig {
    uint32_t fixed_size = 0;  // 1: the input has exactly fixed_width × fixed_height
    uint32_t fixed_width = 0;
    uint32_t fixed_height = 0;
    uint32_t long_side = 512;
    uint32_t side_multiple = 32;
    float mean[3] = {0.5f, 0.5f, 0.5f};
    float deviation[3] = {0.5f, 0.5f, 0.5f};
    uint8_t sigmoid = 0;
};

// One byte per frame pixel, rows from the top; 255 is all person.
struct CutoutMask {
    std::vector<uint8_t> values;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct InputSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const InputSize&) const = default;
};

// The model's answer resampled bilinearly to the frame's size.
std::expected<CutoutMask, CutoutError> output_to_mask(bool sigmoid, std::span<const float> values, uint32_t out_width,
                                                      uint32_t out_height, uint32_t width, uint32_t height);

// Input "{w} x {h} pixels" for a side outside 1 to 30,000 or more than 400,000,000 pixels.
std::expected<void, CutoutError> check_frame(uint64_t width, uint64_t height);

// The model input's size for a frame: scaled to the long side and rounded up to the multiple.
InputSize model_input_size(const CutoutConfig& config, uint32_t width, uint32_t height);

// Three planes of input width × height, red, green, blue, resampled bilinearly from the B, G, R,
// A bytes and normalised by the config.
std::vector<float> build_input(const CutoutConfig& config, std::span<const uint8_t> bgra, uint32_t width,
                               uint32_t height, InputSize size);

// "[1, 1, 288, 512]"
std::string shape_text(std::span<const int64_t> shape);

// A model that answers one input tensor. `take` receives the last output's values and shape while
// the model is still held, so no two runs of one model overlap up to the mask.
using TakeAnswer =
    std::function<std::expected<CutoutMask, CutoutError>(std::span<const float> values, std::span<const int64_t> shape)>;
class ModelRunner {
  public:
    virtual ~ModelRunner() = default;
    virtual const CutoutConfig& config() const = 0;
    virtual std::expected<CutoutMask, CutoutError> run(std::span<float> input, InputSize size,
                                                       const TakeAnswer& take) = 0;
};

// The mask of a frame of B, G, R, A bytes: the input built, the model run, its last output checked
// and resampled.
std::expected<CutoutMask, CutoutError> compute_mask(ModelRunner& model, std::span<const uint8_t> bgra,
                                                    uint32_t width, uint32_t height);

struct MaskKey {
    uint64_t media = 0;
    int64_t frame = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    bool operator==(const MaskKey&) const = default;
};

// Masks by media item, source frame and frame size, least recently used evicted past the budget.
class CutoutMaskCache {
  public:
    static constexpr uint64_t kBudget = 268'435'456;
    explicit CutoutMaskCache(uint64_t budget = kBudget) : budget_(budget) {}

    std::shared_ptr<const CutoutMask> find(const MaskKey& key);
    // Evicts until the mask fits (or the cache is empty), then stores it in place of any entry
    // with the same key.
    void store(const MaskKey& key, std::shared_ptr<const CutoutMask> mask);
    uint64_t total() const;
    bool contains(const MaskKey& key) const;
    size_t size() const;

  private:
    struct Entry {
        MaskKey key;
        std::shared_ptr<const CutoutMask> mask;
        uint64_t bytes = 0;
        uint64_t last_use = 0;
    };
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
    uint64_t clock_ = 0;
    uint64_t total_ = 0;
    uint64_t budget_;
};

// The process's cache.
CutoutMaskCache& mask_cache();

// A runtime library file and, when it was verified, the identity it had then.
struct RuntimeFile {
    std::filesystem::path path;
    std::optional<struct stat> verified;
};

// An opened model, one per model path for the whole process.
class PeopleModel final : public ModelRunner {
  public:
    static std::expected<std::shared_ptr<PeopleModel>, CutoutError> open(const std::filesystem::path& model,
                                                                         const std::optional<RuntimeFile>& runtime,
                                                                         const CutoutConfig& config);
    ~PeopleModel() override;
    PeopleModel(const PeopleModel&) = delete;
    PeopleModel& operator=(const PeopleModel&) = delete;

    const CutoutConfig& config() const override { return config_; }
    const std::string& input_name() const { return input_name_; }
    std::expected<CutoutMask, CutoutError> run(std::span<float> input, InputSize size, const TakeAnswer& take) override;

  private:
    PeopleModel() = default;
    friend void release_people_model(PeopleModel& model);

    std::string input_name_;
    std::vector<std::string> output_names_;
    CutoutConfig config_;
    std::mutex lock_;
    ort::OrtSession* session_ = nullptr;
};

// Where the people model's files come from: the model catalogue, set by the program at start.
struct PeopleFiles {
    std::filesystem::path model;
    std::optional<RuntimeFile> runtime;
};
class PeopleFilesSource {
  public:
    virtual ~PeopleFilesSource() = default;
    virtual bool installed() = 0;
    // Nothing when the model has no files; the error is the catalogue's display text.
    virtual std::expected<std::optional<PeopleFiles>, std::string> locate() = 0;
};
void set_people_files_source(std::shared_ptr<PeopleFilesSource> source);

using OpenModel = std::function<std::expected<std::shared_ptr<ModelRunner>, CutoutError>(const PeopleFiles&)>;

// The cut-out of one picture by each strength, with the source, opener and cache given. Failures
// are logged and leave the picture as it is.
void cut_out(PeopleFilesSource* source, const OpenModel& open, CutoutMaskCache& cache, uint64_t media,
             int64_t source_frame, std::span<const float> strengths, raster_core::frame::LinearFrame& picture);

// The same with the program's source, the people model and the process's cache.
void apply_people_cutout(uint64_t media, int64_t source_frame, std::span<const float> strengths,
                         raster_core::frame::LinearFrame& picture);

}  // namespace tavel_app::cutout
