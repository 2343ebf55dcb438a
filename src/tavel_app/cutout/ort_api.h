#pragma once

// The part of ONNX Runtime's C interface that the cut-out uses, written from its published
// description. The runtime is loaded at run time, so nothing here links against it: the library
// exports one function that hands out a table of function pointers. The table only ever grows
// and its slots never move, so a slot is addressed by its number.

#include <cstddef>
#include <cstdint>

namespace tavel_app::cutout::ort {

struct OrtStatus;
struct OrtEnv;
struct OrtSessionOptions;
struct OrtSession;
struct OrtAllocator;
struct OrtMemoryInfo;
struct OrtValue;
struct OrtRunOptions;
struct OrtTensorTypeAndShapeInfo;

// Plain C enums in the runtime; passed as int in the calls below.
inline constexpr int kTensorFloat = 1;            // ONNXTensorElementDataType
inline constexpr int kTypeTensor = 1;             // ONNXType
inline constexpr int kLoggingWarning = 2;         // OrtLoggingLevel
inline constexpr int kDeviceAllocator = 0;        // OrtAllocatorType
inline constexpr int kMemTypeDefault = 0;         // OrtMemType
inline constexpr int kDeviceTypeCpu = 0;          // OrtMemoryInfoDeviceType
inline constexpr int kDeviceMemoryDefault = 0;    // OrtDeviceMemoryType
inline constexpr int kDeviceMemoryHostAccessible = 5;
inline constexpr int kPolicyPreferCpu = 1;        // OrtExecutionProviderDevicePolicy
inline constexpr int kPolicyMaxEfficiency = 5;

struct OrtApi;

struct OrtApiBase {
    const OrtApi* (*GetApi)(uint32_t version);
    const char* (*GetVersionString)();
};

using GetApiBaseFn = const OrtApiBase* (*)();
inline constexpr const char* kGetApiBaseSymbol = "OrtGetApiBase";
// The oldest table this program reads: the one of 1.24.
inline constexpr uint32_t kApiVersion = 24;

// The slots used, by number, with their signatures.
namespace slot {
template <std::size_t N, typename Fn>
struct Slot {
    static constexpr std::size_t index = N;
    using type = Fn;
};

using GetErrorCode = Slot<1, int (*)(const OrtStatus*)>;
using GetErrorMessage = Slot<2, const char* (*)(const OrtStatus*)>;
using CreateEnv = Slot<3, OrtStatus* (*)(int level, const char* name, OrtEnv** out)>;
using DisableTelemetryEvents = Slot<6, OrtStatus* (*)(const OrtEnv*)>;
using CreateSession =
    Slot<7, OrtStatus* (*)(const OrtEnv*, const char* path, const OrtSessionOptions*, OrtSession** out)>;
using Run = Slot<9, OrtStatus* (*)(OrtSession*, const OrtRunOptions*, const char* const* input_names,
                                   const OrtValue* const* inputs, std::size_t input_count,
                                   const char* const* output_names, std::size_t output_count, OrtValue** outputs)>;
using CreateSessionOptions = Slot<10, OrtStatus* (*)(OrtSessionOptions** out)>;
using SetIntraOpNumThreads = Slot<24, OrtStatus* (*)(OrtSessionOptions*, int threads)>;
using SessionGetInputCount = Slot<30, OrtStatus* (*)(const OrtSession*, std::size_t* out)>;
using SessionGetOutputCount = Slot<31, OrtStatus* (*)(const OrtSession*, std::size_t* out)>;
using SessionGetInputName = Slot<36, OrtStatus* (*)(const OrtSession*, std::size_t index, OrtAllocator*, char** out)>;
using SessionGetOutputName = Slot<37, OrtStatus* (*)(const OrtSession*, std::size_t index, OrtAllocator*, char** out)>;
using CreateTensorWithDataAsOrtValue =
    Slot<49, OrtStatus* (*)(const OrtMemoryInfo*, void* data, std::size_t bytes, const int64_t* shape,
                            std::size_t rank, int element_type, OrtValue** out)>;
using GetTensorMutableData = Slot<51, OrtStatus* (*)(OrtValue*, void** out)>;
using GetTensorElementType = Slot<60, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, int* out)>;
using GetDimensionsCount = Slot<61, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, std::size_t* out)>;
using GetDimensions = Slot<62, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, int64_t* dims, std::size_t count)>;
using GetTensorTypeAndShape = Slot<65, OrtStatus* (*)(const OrtValue*, OrtTensorTypeAndShapeInfo** out)>;
using GetValueType = Slot<67, OrtStatus* (*)(const OrtValue*, int* out)>;
using CreateMemoryInfo = Slot<68, OrtStatus* (*)(const char* name, int allocator_type, int id, int mem_type,
                                                 OrtMemoryInfo** out)>;
using AllocatorFree = Slot<76, OrtStatus* (*)(OrtAllocator*, void*)>;
using GetAllocatorWithDefaultOptions = Slot<78, OrtStatus* (*)(OrtAllocator** out)>;
using ReleaseStatus = Slot<93, void (*)(OrtStatus*)>;
using ReleaseMemoryInfo = Slot<94, void (*)(OrtMemoryInfo*)>;
using ReleaseSession = Slot<95, void (*)(OrtSession*)>;
using ReleaseValue = Slot<96, void (*)(OrtValue*)>;
using ReleaseTensorTypeAndShapeInfo = Slot<99, void (*)(OrtTensorTypeAndShapeInfo*)>;
using ReleaseSessionOptions = Slot<100, void (*)(OrtSessionOptions*)>;
using GetTensorMemoryInfo = Slot<194, OrtStatus* (*)(const OrtValue*, const OrtMemoryInfo** out)>;
using MemoryInfoGetDeviceType = Slot<225, void (*)(const OrtMemoryInfo*, int* out)>;
using SessionOptionsSetEpSelectionPolicy = Slot<305, OrtStatus* (*)(OrtSessionOptions*, int policy)>;
using MemoryInfoGetDeviceMemType = Slot<321, int (*)(const OrtMemoryInfo*)>;
}  // namespace slot

// The function in a slot of the table.
template <typename S>
typename S::type get(const OrtApi* api) {
    auto table = reinterpret_cast<void* const*>(api);
    return reinterpret_cast<typename S::type>(table[S::index]);
}

}  // namespace tavel_app::cutout::ort
