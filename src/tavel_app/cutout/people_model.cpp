// The people model on ONNX Runtime, which is loaded at run time from the catalogue's verified file.

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "tavel_app/cutout/cutout.h"
#include "tavel_app/cutout/ort_api.h"

namespace tavel_app::cutout {

using namespace ort;
using Kind = CutoutError::Kind;

namespace {

// start_runtime fills library, api and env in that order while holding lock. env comes last, so a
// non-null env implies that the other two are set as well.
struct Runtime {
    std::mutex lock;
    void* library = nullptr;
    const OrtApi* api = nullptr;
    OrtEnv* env = nullptr;
};

// Kept for the life of the process: sessions may be released at exit after anything else.
Runtime& runtime() {
    static Runtime* state = new Runtime;
    return *state;
}

// Holding a shared_ptr here keeps a model loaded after its last user has dropped it. Paths are
// compared as written, without a look at the disk, so "m.onnx" and "./m.onnx" make two entries.
struct Registry {
    std::mutex lock;
    std::vector<std::pair<std::filesystem::path, std::shared_ptr<PeopleModel>>> models;
};

Registry& registry() {
    static Registry* models = new Registry;
    return *models;
}

// Takes no lock, so it can be called while start_runtime holds the runtime's lock, as failure()
// does there. It is null until load_library has succeeded, so a caller must have got that far
// first.
const OrtApi* api() {
    return runtime().api;
}

// The status's message, or nothing for success; the status is released.
std::optional<std::string> failure(OrtStatus* status) {
    if (!status) {
        return std::nullopt;
    }
    // The text belongs to the status, so it is copied before the status is released.
    const char* text = get<slot::GetErrorMessage>(api())(status);
    std::string message = text ? text : "unknown failure";
    get<slot::ReleaseStatus>(api())(status);
    return message;
}

// A relative library path is resolved against the program's own folder, not the working directory.
// readlink writes no terminating zero, so the string is built from the returned length. On failure
// the result is an empty path, and joining to it leaves the other path unchanged.
std::filesystem::path program_folder() {
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    return std::filesystem::path(std::string(buffer, static_cast<size_t>(length))).parent_path();
}

// Device and inode tell which file it is; size and times tell whether it was written since. The
// change time is compared too because a program can set the modification time back, but doing so
// moves the change time.
bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// "1.31.1" is at least 1.24.
bool recent_enough(const char* version) {
    unsigned major = 0;
    unsigned minor = 0;
    // Both numbers must parse. "1.20.0" gives 1 and 20 and is refused, "2.0" passes on its major
    // number, and "1" or a null version is refused.
    if (!version || std::sscanf(version, "%u.%u", &major, &minor) != 2) {
        return false;
    }
    return major > 1 || (major == 1 && minor >= 24);
}

std::unexpected<CutoutError> not_loaded(std::string why) {
    return std::unexpected(
        CutoutError::of(Kind::Unavailable, fmt::format("the ONNX Runtime library could not be loaded: {}", why)));
}

// Opens the file once, checks it is the one that was verified, and hands the loader that very
// file through its descriptor, so a file swapped in at the path afterwards is never loaded.
std::expected<void, CutoutError> load_library(Runtime& state, const RuntimeFile& file) {
    std::filesystem::path path = file.path;
    if (path.is_relative()) {
        path = program_folder() / path;
    }
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link; links in the
    // folders before it are still followed.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return not_loaded(fmt::format("{}: {}", path.string(), std::strerror(errno)));
    }
    struct stat info {};
    // The question goes to the descriptor, not the path, so this and the next check speak of the
    // very file that is loaded below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return not_loaded(fmt::format("{} is not a regular file", path.string()));
    }
    // With no recorded state to compare against, this step is skipped.
    if (file.verified && !same_file(info, *file.verified)) {
        ::close(fd);
        return not_loaded(fmt::format("{} changed after it was checked", path.string()));
    }
    const std::string through = fmt::format("/proc/self/fd/{}", fd);
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols from being used to resolve those of others. The descriptor can
    // be closed straight afterwards, since the loader's mappings do not depend on it.
    void* library = ::dlopen(through.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
    if (!library) {
        const char* why = ::dlerror();
        std::string message = why ? why : "unknown failure";
        // The loader names the descriptor's link; the user knows the file by its path.
        if (message.starts_with(through)) {
            // With descriptor 7, a message starting "/proc/self/fd/7: " then starts with the
            // library's path instead.
            message.replace(0, through.size(), path.string());
        }
        return not_loaded(std::move(message));
    }
    auto base_of = reinterpret_cast<GetApiBaseFn>(::dlsym(library, kGetApiBaseSymbol));
    const OrtApiBase* base = base_of ? base_of() : nullptr;
    // A null base covers both a missing symbol and an entry point that returned nothing.
    if (!base) {
        ::dlclose(library);
        return not_loaded(fmt::format("{} has no {}", path.string(), kGetApiBaseSymbol));
    }
    const char* version = base->GetVersionString ? base->GetVersionString() : nullptr;
    const OrtApi* table = base->GetApi ? base->GetApi(kApiVersion) : nullptr;
    if (!table || !recent_enough(version)) {
        // The version string lives inside the library, so the message is built before dlclose
        // unmaps it.
        std::string text = fmt::format("ONNX Runtime: version {} is older than 1.24", version ? version : "?");
        ::dlclose(library);
        return std::unexpected(CutoutError::of(Kind::Unavailable, std::move(text)));
    }
    // The state is written once all checks have passed. A failed load leaves both fields null, and
    // a later start tries again.
    state.library = library;
    state.api = table;
    return {};
}

// Once env is set, further calls succeed at once without looking at their file. If the library
// loaded but the environment failed, the next call keeps the library and retries from CreateEnv.
std::expected<void, CutoutError> start_runtime(const RuntimeFile& file) {
    Runtime& state = runtime();
    std::lock_guard guard(state.lock);
    if (state.env) {
        return {};
    }
    if (!state.library) {
        if (auto loaded = load_library(state, file); !loaded) {
            return loaded;
        }
    }
    OrtEnv* env = nullptr;
    if (auto failed = failure(get<slot::CreateEnv>(state.api)(kLoggingWarning, "plexa", &env))) {
        return std::unexpected(CutoutError::of(Kind::Unavailable, fmt::format("ONNX Runtime: {}", *failed)));
    }
    if (auto failed = failure(get<slot::DisableTelemetryEvents>(state.api)(env))) {
        return std::unexpected(CutoutError::of(Kind::Unavailable, fmt::format("ONNX Runtime: {}", *failed)));
    }
    // Published after telemetry is switched off, so environment() cannot hand out one for which
    // that step failed.
    state.env = env;
    return {};
}

// Takes the runtime's lock, which is not recursive, so it must not be called from code that
// already holds it.
OrtEnv* environment() {
    std::lock_guard guard(runtime().lock);
    return runtime().env;
}

// Counts the processors the calling thread may run on, not those in the machine. One gives 2
// threads, 6 give 6, 32 give 8, and a failed query gives 4.
int thread_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int count = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    if (count == 0) {
        return 4;
    }
    if (count == 1) {
        return 2;
    }
    return std::min(count, 8);
}

std::unexpected<CutoutError> model_error(std::string text) {
    return std::unexpected(CutoutError::of(Kind::Model, std::move(text)));
}

// Releases what the runtime handed out, in any way a run ends.
struct RunObjects {
    OrtMemoryInfo* memory = nullptr;
    OrtValue* input = nullptr;
    std::vector<OrtValue*> outputs;
    OrtTensorTypeAndShapeInfo* shape = nullptr;

    // Null members are skipped, so run() can return after any step and just what was obtained by
    // then is released.
    ~RunObjects() {
        if (shape) {
            get<slot::ReleaseTensorTypeAndShapeInfo>(api())(shape);
        }
        for (OrtValue* value : outputs) {
            if (value) {
                get<slot::ReleaseValue>(api())(value);
            }
        }
        if (input) {
            get<slot::ReleaseValue>(api())(input);
        }
        if (memory) {
            get<slot::ReleaseMemoryInfo>(api())(memory);
        }
    }
};

// The runtime allocates the name with the given allocator, so it is copied into a string and
// handed back through that same allocator.
std::expected<std::string, CutoutError> session_name(OrtSession* session, size_t index, bool input) {
    OrtAllocator* allocator = nullptr;
    if (auto failed = failure(get<slot::GetAllocatorWithDefaultOptions>(api())(&allocator))) {
        return model_error(*failed);
    }
    char* name = nullptr;
    OrtStatus* status = input ? get<slot::SessionGetInputName>(api())(session, index, allocator, &name)
                              : get<slot::SessionGetOutputName>(api())(session, index, allocator, &name);
    if (auto failed = failure(status)) {
        return model_error(*failed);
    }
    std::string copy = name ? name : "";
    if (name) {
        // A failed free does not spoil the name already copied; going through failure() still
        // releases the status.
        failure(get<slot::AllocatorFree>(api())(allocator, name));
    }
    return copy;
}

}  // namespace

// Clearing session_ makes a second call do nothing, so the destructor may follow an explicit
// release. A model whose session was not created never reaches api().
void release_people_model(PeopleModel& model) {
    if (model.session_) {
        get<slot::ReleaseSession>(api())(model.session_);
        model.session_ = nullptr;
    }
    model.input_name_.clear();
}

PeopleModel::~PeopleModel() {
    release_people_model(*this);
}

std::expected<std::shared_ptr<PeopleModel>, CutoutError> PeopleModel::open(const std::filesystem::path& path,
                                                                           const std::optional<RuntimeFile>& runtime_file,
                                                                           const CutoutConfig& config) {
    Registry& models = registry();
    // Held until the return, so two threads asking for the same path do not load it twice: the
    // second waits and finds the first one's model. The runtime's lock is taken inside this one;
    // taking them in the reverse order elsewhere could deadlock.
    std::lock_guard guard(models.lock);
    for (const auto& [known, model] : models.models) {
        // The path alone decides. On a match the caller's config and runtime file are not used,
        // and the model keeps the config it was first opened with.
        if (known == path) {
            return model;
        }
    }
    // Without a runtime file, an environment started by an earlier call is used; if there is none,
    // the error below is returned.
    if (runtime_file) {
        if (auto started = start_runtime(*runtime_file); !started) {
            return std::unexpected(started.error());
        }
    }
    OrtEnv* env = environment();
    if (!env) {
        return std::unexpected(CutoutError::of(Kind::Unavailable, "the ONNX Runtime library is not loaded"));
    }

    OrtSessionOptions* options = nullptr;
    if (auto failed = failure(get<slot::CreateSessionOptions>(api())(&options))) {
        return model_error(*failed);
    }
    // Releases the options on each return below, the successful one included, as they are not
    // needed once the session exists.
    struct OptionsGuard {
        OrtSessionOptions* options;
        ~OptionsGuard() { get<slot::ReleaseSessionOptions>(api())(options); }
    } options_guard{options};
    auto policy = get<slot::SessionOptionsSetEpSelectionPolicy>(api());
    for (OrtStatus* status : {policy(options, kPolicyMaxEfficiency),
                              get<slot::SetIntraOpNumThreads>(api())(options, thread_count()),
                              policy(options, kPolicyPreferCpu)}) {
        if (auto failed = failure(status)) {
            return model_error(*failed);
        }
    }

    std::error_code ignored;
    // The error_code overload does not throw, and a lookup that fails counts as a missing file.
    if (!std::filesystem::exists(path, ignored)) {
        return model_error(fmt::format("File at `{}` does not exist", path.string()));
    }
    // From here on an early return drops the model, and its destructor releases the session if one
    // was made.
    std::shared_ptr<PeopleModel> model(new PeopleModel);
    model->config_ = config;
    if (auto failed = failure(get<slot::CreateSession>(api())(env, path.c_str(), options, &model->session_))) {
        return model_error(*failed);
    }
    size_t inputs = 0;
    size_t outputs = 0;
    if (auto failed = failure(get<slot::SessionGetInputCount>(api())(model->session_, &inputs))) {
        return model_error(*failed);
    }
    if (auto failed = failure(get<slot::SessionGetOutputCount>(api())(model->session_, &outputs))) {
        return model_error(*failed);
    }
    if (inputs == 0) {
        return model_error("the model has no input");
    }
    // Input 0 is the one that run() feeds.
    auto first = session_name(model->session_, 0, true);
    if (!first) {
        return std::unexpected(first.error());
    }
    model->input_name_ = std::move(*first);
    // All output names are collected because run() requests them all, though it reads just the
    // last.
    for (size_t i = 0; i < outputs; ++i) {
        auto name = session_name(model->session_, i, false);
        if (!name) {
            return std::unexpected(name.error());
        }
        model->output_names_.push_back(std::move(*name));
    }
    // Registered last, so a failed open leaves no entry and the same path can be tried again.
    models.models.emplace_back(path, model);
    return model;
}

std::expected<CutoutMask, CutoutError> PeopleModel::run(std::span<float> input, InputSize size, const TakeAnswer& take) {
    // Declared before the lock guard and so destroyed after it: the tensors are released once take
    // has returned and the lock is free.
    RunObjects objects;
    if (auto failed = failure(get<slot::CreateMemoryInfo>(api())("Cpu", kDeviceAllocator, 0, kMemTypeDefault,
                                                                  &objects.memory))) {
        return model_error(*failed);
    }
    // The order is batch, channels, height, width: a size 640 wide and 384 high gives {1, 3, 384,
    // 640}, or 737280 floats. The tensor wraps the caller's buffer without copying it, so the
    // buffer must stay valid until the run is over.
    const int64_t shape[4] = {1, 3, size.height, size.width};
    if (auto failed = failure(get<slot::CreateTensorWithDataAsOrtValue>(api())(
            objects.memory, input.data(), input.size_bytes(), shape, 4, kTensorFloat, &objects.input))) {
        return model_error(*failed);
    }
    // One run at a time per model, and the lock stays held while take works on the answer.
    std::lock_guard guard(lock_);
    // Without this check, back() below would be called on an empty vector.
    if (output_names_.empty()) {
        return model_error("no output");
    }
    std::vector<const char*> names;
    for (const std::string& name : output_names_) {
        names.push_back(name.c_str());
    }
    const char* input_name = input_name_.c_str();
    const OrtValue* inputs[1] = {objects.input};
    // Null entries ask the runtime to allocate the outputs itself. Any still null after a failure
    // are skipped on release.
    objects.outputs.assign(names.size(), nullptr);
    if (auto failed = failure(get<slot::Run>(api())(session_, nullptr, &input_name, inputs, 1, names.data(),
                                                     names.size(), objects.outputs.data()))) {
        return model_error(*failed);
    }
    OrtValue* last = objects.outputs.back();
    int type = 0;
    if (auto failed = failure(get<slot::GetValueType>(api())(last, &type))) {
        return model_error(*failed);
    }
    if (type != kTypeTensor) {
        return model_error("the answer is not a tensor");
    }
    if (auto failed = failure(get<slot::GetTensorTypeAndShape>(api())(last, &objects.shape))) {
        return model_error(*failed);
    }
    int element = 0;
    size_t rank = 0;
    if (auto failed = failure(get<slot::GetTensorElementType>(api())(objects.shape, &element))) {
        return model_error(*failed);
    }
    if (element != kTensorFloat) {
        return model_error(fmt::format("the answer holds elements of type {}, not 32-bit floats", element));
    }
    // This description belongs to the output value, so it is not added to objects for release.
    const OrtMemoryInfo* memory = nullptr;
    if (auto failed = failure(get<slot::GetTensorMemoryInfo>(api())(last, &memory))) {
        return model_error(*failed);
    }
    int device = -1;
    get<slot::MemoryInfoGetDeviceType>(api())(memory, &device);
    const int memory_type = get<slot::MemoryInfoGetDeviceMemType>(api())(memory);
    // Either condition is enough to go on: a CPU tensor, or device memory marked as host
    // accessible. It is tested before the data pointer is fetched because take reads through that
    // pointer directly.
    if (device != kDeviceTypeCpu && memory_type != kDeviceMemoryHostAccessible) {
        return model_error("the answer lies in memory the processor cannot read");
    }
    if (auto failed = failure(get<slot::GetDimensionsCount>(api())(objects.shape, &rank))) {
        return model_error(*failed);
    }
    std::vector<int64_t> dims(rank);
    if (auto failed = failure(get<slot::GetDimensions>(api())(objects.shape, dims.data(), rank))) {
        return model_error(*failed);
    }
    uint64_t count = 1;
    for (int64_t d : dims) {
        // The division tests for overflow before the multiplication happens. {1, 1, 384, 640}
        // gives 245760, a zero dimension gives 0 and passes, rank 0 gives 1, and a negative
        // dimension is refused.
        if (d < 0 || (d > 0 && count > std::numeric_limits<uint64_t>::max() / static_cast<uint64_t>(d))) {
            return model_error(fmt::format("unexpected output shape {}", shape_text(dims)));
        }
        count *= static_cast<uint64_t>(d);
    }
    void* data = nullptr;
    if (count > 0) {
        if (auto failed = failure(get<slot::GetTensorMutableData>(api())(last, &data))) {
            return model_error(*failed);
        }
    }
    // With no elements the span is empty, but take still gets the dimensions. The values point
    // into the output tensor, which is released when this method returns, so take must copy
    // whatever it wants to keep.
    std::span<const float> values(static_cast<const float*>(data), data ? count : 0);
    return take(values, dims);
}

}  // namespace tavel_app::cutout
