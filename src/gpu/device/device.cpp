/*
 * Finds a Vulkan device, opens it and runs work on its one queue. create builds the instance,
 * picks a physical device, then makes the logical device and a timeline semaphore; a failing step
 * returns an error and the destructor releases what was already made. submit numbers its work on
 * the timeline, and callbacks tied to a number wait in pending_ until poll or wait sees the
 * counter reach it. queue_mutex_ guards the queue and its counter, callbacks_mutex_ the pending
 * list, and the lost state has a mutex of its own.
 */
#include "gpu/device/device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "logging/log.h"

namespace gpu::device {
namespace {

constexpr std::string_view kTarget = "gpu::device";
constexpr uint64_t kMaxBuffer = 256ull << 20;
constexpr uint64_t kMaxStorageBinding = 128ull << 20;
constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

// A test build fails on any validation message: the message is printed and the process stops, so
// the failing test names the call.
VKAPI_ATTR VkBool32 VKAPI_CALL on_validation_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                     VkDebugUtilsMessageTypeFlagsEXT type,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    // The severity bits rise with severity (verbose, info, warning, error), so a plain comparison
    // drops the first two.
    if (severity < VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
        return VK_FALSE;
    }
    // The loader's own notes (no driver found, a driver skipped) are general messages: a machine
    // without a driver is a case the program handles, not a misuse.
    if (!(type & (VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT))) {
        return VK_FALSE;
    }
    std::fprintf(stderr, "gpu validation: %s\n", data && data->pMessage ? data->pMessage : "(no text)");
    std::fflush(stderr);
    std::abort();
}

bool has_layer(const char* name) {
    uint32_t count = 0;
    // The usual Vulkan pair of calls: the first gives the count, the second fills the array. A
    // failing count query is treated as the layer being absent.
    if (vkEnumerateInstanceLayerProperties(&count, nullptr) != VK_SUCCESS) {
        return false;
    }
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    return std::any_of(layers.begin(), layers.end(),
                       [&](const VkLayerProperties& l) { return std::strcmp(l.layerName, name) == 0; });
}

// The instance extensions on offer, asked once: each query has the loader read the driver and
// layer manifests again.
std::vector<VkExtensionProperties> instance_extensions() {
    uint32_t count = 0;
    if (vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr) != VK_SUCCESS) {
        // An empty list reads as nothing offered, so create goes on without the optional
        // extensions.
        return {};
    }
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
    extensions.resize(count);
    return extensions;
}

bool offers(const std::vector<VkExtensionProperties>& extensions, const char* name) {
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

// The device type travels along so that create can put software renderers last without querying
// again.
struct Candidate {
    VkPhysicalDevice physical;
    uint32_t family;
    VkPhysicalDeviceType type;
};

// Vulkan 1.3 with the three features the drawing relies on, and one queue family that does both
// graphics and compute.
std::optional<Candidate> usable(VkPhysicalDevice physical) {
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(physical, &properties);
    // Has to come before the feature query: the Vulkan 1.3 feature structure chained below means
    // something only to a device of that version.
    if (properties.apiVersion < VK_API_VERSION_1_3) {
        return std::nullopt;
    }
    auto f13 = vk_struct<VkPhysicalDeviceVulkan13Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
    auto f12 = vk_struct<VkPhysicalDeviceVulkan12Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES);
    f12.pNext = &f13;
    auto features = vk_struct<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
    features.pNext = &f12;
    vkGetPhysicalDeviceFeatures2(physical, &features);
    // create switches these same four features on, and vkCreateDevice fails when asked for one the
    // device does not have.
    if (!f12.timelineSemaphore || !f13.synchronization2 || !f13.dynamicRendering || !f13.maintenance4) {
        return std::nullopt;
    }
    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
    // Takes the first family with both bits. A device that has graphics and compute only in
    // separate families is rejected, because everything is submitted to a single queue.
    for (uint32_t i = 0; i < count; ++i) {
        constexpr VkQueueFlags both = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
        if ((families[i].queueFlags & both) == both && families[i].queueCount > 0) {
            return Candidate{physical, i, properties.deviceType};
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view device_kind_name(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Cpu: return "Cpu";
        case DeviceKind::DiscreteGpu: return "DiscreteGpu";
        case DeviceKind::IntegratedGpu: return "IntegratedGpu";
        case DeviceKind::VirtualGpu: return "VirtualGpu";
        case DeviceKind::Other: break;
    }
    return "Other";
}

DeviceKind device_kind_of(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_CPU: return DeviceKind::Cpu;
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return DeviceKind::DiscreteGpu;
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return DeviceKind::IntegratedGpu;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return DeviceKind::VirtualGpu;
        default: return DeviceKind::Other;
    }
}

std::string vk_result_name(VkResult result) {
    switch (result) {
// Makes the text from the constant itself, so a name cannot drift from its case. Codes left out of
// the list come out as a number: VK_EVENT_SET gives "VkResult 3".
#define ZVP_VK_NAME(code) \
    case code: return #code;
        ZVP_VK_NAME(VK_SUCCESS)
        ZVP_VK_NAME(VK_NOT_READY)
        ZVP_VK_NAME(VK_TIMEOUT)
        ZVP_VK_NAME(VK_INCOMPLETE)
        ZVP_VK_NAME(VK_ERROR_OUT_OF_HOST_MEMORY)
        ZVP_VK_NAME(VK_ERROR_OUT_OF_DEVICE_MEMORY)
        ZVP_VK_NAME(VK_ERROR_INITIALIZATION_FAILED)
        ZVP_VK_NAME(VK_ERROR_DEVICE_LOST)
        ZVP_VK_NAME(VK_ERROR_MEMORY_MAP_FAILED)
        ZVP_VK_NAME(VK_ERROR_LAYER_NOT_PRESENT)
        ZVP_VK_NAME(VK_ERROR_EXTENSION_NOT_PRESENT)
        ZVP_VK_NAME(VK_ERROR_FEATURE_NOT_PRESENT)
        ZVP_VK_NAME(VK_ERROR_INCOMPATIBLE_DRIVER)
        ZVP_VK_NAME(VK_ERROR_TOO_MANY_OBJECTS)
        ZVP_VK_NAME(VK_ERROR_FORMAT_NOT_SUPPORTED)
        ZVP_VK_NAME(VK_ERROR_FRAGMENTED_POOL)
        ZVP_VK_NAME(VK_ERROR_OUT_OF_POOL_MEMORY)
        ZVP_VK_NAME(VK_ERROR_SURFACE_LOST_KHR)
        ZVP_VK_NAME(VK_ERROR_NATIVE_WINDOW_IN_USE_KHR)
        ZVP_VK_NAME(VK_SUBOPTIMAL_KHR)
        ZVP_VK_NAME(VK_ERROR_OUT_OF_DATE_KHR)
#undef ZVP_VK_NAME
        default: return fmt::format("VkResult {}", static_cast<int>(result));
    }
}

std::string GpuError::message() const {
    switch (kind) {
        case Kind::Off: return "the GPU is turned off (CANVAS_GPU=off)";
        case Kind::NoAdapter: return fmt::format("no graphics adapter: {}", text);
        case Kind::DeviceFailed: return fmt::format("graphics device failed: {}", text);
    }
    return {};
}

std::string ReadbackError::message() const { return fmt::format("reading the texture back failed: {}", text); }

// The cell is 0 while the work is pending, then 1 for success or 2 for failure.
MapDone::MapDone() : cell_(std::make_shared<std::atomic<uint8_t>>(0)) {}

// Pairs with the release store in callback(): a reader that sees 1 or 2 also sees what the
// callback's thread wrote before it.
uint8_t MapDone::value() const { return cell_->load(std::memory_order_acquire); }

std::function<void(bool)> MapDone::callback() const {
    // Captures the shared cell, not this object, so the callback stays valid after the MapDone is
    // gone.
    return [cell = cell_](bool ok) { cell->store(ok ? 1 : 2, std::memory_order_release); };
}

std::string_view lost_kind_name(LostKind kind) { return kind == LostKind::Destroyed ? "Destroyed" : "Unknown"; }

CanvasGpuSetting canvas_gpu_setting(const char* value) {
    // An unset variable arrives as null. Matching below is exact, so "OFF" or an unknown word
    // means Normal.
    if (value == nullptr) {
        return CanvasGpuSetting::Normal;
    }
    std::string_view text(value);
    if (text == "off") {
        return CanvasGpuSetting::Off;
    }
    if (text == "readback") {
        return CanvasGpuSetting::ReadBack;
    }
    return CanvasGpuSetting::Normal;
}

bool validation_build() {
#ifdef ZVP_GPU_VALIDATION
    return true;
#else
    return false;
#endif
}

// The static is initialised once, with other threads waiting on the first caller. A failed result
// is kept as well: the environment and the drivers are not tried again within the process.
const GpuDevice::Result& GpuDevice::shared() {
    // Never destroyed: draw threads and the window may still hold it while the process exits.
    static const Result* result = [] {
        CreateOptions options;
        options.canvas_gpu = canvas_gpu_setting(std::getenv("CANVAS_GPU"));
        options.validation = validation_build();
        return new Result(create(options));
    }();
    return *result;
}

GpuDevice::Result GpuDevice::create(const CreateOptions& options) {
    if (options.canvas_gpu == CanvasGpuSetting::Off) {
        return GpuError{GpuError::Kind::Off, {}};
    }
    // Created before any Vulkan handle exists, so each early return below destroys it and the
    // destructor frees just the handles that are not null. That is why a failed create call puts
    // its handle back to VK_NULL_HANDLE.
    std::shared_ptr<GpuDevice> gpu(new GpuDevice());

    auto app = vk_struct<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    app.pApplicationName = "Zorvik Video Pro";
    app.apiVersion = VK_API_VERSION_1_3;
    std::vector<const char*> layers;
    std::vector<const char*> extensions;
    const std::vector<VkExtensionProperties> offered = instance_extensions();
    const bool debug_utils = offers(offered, VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    if (options.validation) {
        if (!has_layer(kValidationLayer)) {
            return GpuError{GpuError::Kind::NoAdapter, "the validation layer is not installed"};
        }
        layers.push_back(kValidationLayer);
    }
    // Without validation the extension serves object names and is optional. With validation it is
    // requested even when not in the offered list, because that query does not report what an
    // explicitly enabled layer provides.
    if (debug_utils || options.validation) {
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    }
    // The window surfaces the monitor may present to; without them the device still reads back.
    const bool surfaces = offers(offered, "VK_KHR_surface");
    // The window system extensions build on VK_KHR_surface, so none of them is requested without
    // it.
    if (surfaces) {
        for (const char* name : {"VK_KHR_surface", "VK_KHR_xcb_surface", "VK_KHR_xlib_surface", "VK_KHR_wayland_surface"}) {
            if (offers(offered, name)) {
                extensions.push_back(name);
            }
        }
    }
    auto messenger_info = vk_struct<VkDebugUtilsMessengerCreateInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
    messenger_info.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messenger_info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                 VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                 VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messenger_info.pfnUserCallback = on_validation_message;

    auto instance_info = vk_struct<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    instance_info.pApplicationInfo = &app;
    instance_info.enabledLayerCount = static_cast<uint32_t>(layers.size());
    instance_info.ppEnabledLayerNames = layers.data();
    instance_info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    instance_info.ppEnabledExtensionNames = extensions.data();
    // Chained here, the callback also covers vkCreateInstance and vkDestroyInstance, when the
    // messenger made below does not exist.
    if (options.validation) {
        instance_info.pNext = &messenger_info;
    }
    if (VkResult r = vkCreateInstance(&instance_info, nullptr, &gpu->instance_); r != VK_SUCCESS) {
        gpu->instance_ = VK_NULL_HANDLE;
        return GpuError{GpuError::Kind::NoAdapter, fmt::format("vkCreateInstance: {}", vk_result_name(r))};
    }
    if (options.validation) {
        auto create_messenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(gpu->instance_, "vkCreateDebugUtilsMessengerEXT"));
        if (create_messenger != nullptr) {
            create_messenger(gpu->instance_, &messenger_info, nullptr, &gpu->messenger_);
        }
    }
    // The list may hold surface extensions alone; a null result from the lookup turns set_name
    // into a no-op.
    if (!extensions.empty()) {
        gpu->set_object_name_ = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
            vkGetInstanceProcAddr(gpu->instance_, "vkSetDebugUtilsObjectNameEXT"));
    }

    uint32_t count = 0;
    VkResult r = vkEnumeratePhysicalDevices(gpu->instance_, &count, nullptr);
    std::vector<VkPhysicalDevice> physicals(count);
    // VK_INCOMPLETE means more devices exist than there was room for, for instance when one
    // appeared between the two calls; those that fit are still usable.
    if (r == VK_SUCCESS || r == VK_INCOMPLETE) {
        r = vkEnumeratePhysicalDevices(gpu->instance_, &count, physicals.data());
    }
    if (r != VK_SUCCESS && r != VK_INCOMPLETE) {
        return GpuError{GpuError::Kind::NoAdapter, fmt::format("vkEnumeratePhysicalDevices: {}", vk_result_name(r))};
    }
    physicals.resize(count);
    std::optional<Candidate> chosen;
    // Pass 0 skips software renderers, pass 1 takes them too. For a list of a CPU renderer and
    // then a usable discrete GPU, the GPU is chosen; the CPU renderer wins only when nothing else
    // is usable. Within a pass the order of enumeration decides.
    for (int pass = 0; pass < 2 && !chosen; ++pass) {
        for (VkPhysicalDevice physical : physicals) {
            std::optional<Candidate> c = usable(physical);
            if (c && (pass == 1 || c->type != VK_PHYSICAL_DEVICE_TYPE_CPU)) {
                chosen = c;
                break;
            }
        }
    }
    if (!chosen) {
        return GpuError{GpuError::Kind::NoAdapter,
                        count == 0 ? std::string("no Vulkan device")
                                   : std::string("no Vulkan 1.3 device with a graphics and compute queue")};
    }
    gpu->physical_ = chosen->physical;
    gpu->queue_family_ = chosen->family;

    auto driver = vk_struct<VkPhysicalDeviceDriverProperties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES);
    auto maintenance4 = vk_struct<VkPhysicalDeviceMaintenance4Properties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_4_PROPERTIES);
    driver.pNext = &maintenance4;
    auto properties = vk_struct<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
    properties.pNext = &driver;
    vkGetPhysicalDeviceProperties2(gpu->physical_, &properties);
    const VkPhysicalDeviceLimits& limits = properties.properties.limits;
    gpu->info_.name = properties.properties.deviceName;
    gpu->info_.kind = device_kind_of(properties.properties.deviceType);
    gpu->info_.driver = driver.driverName;
    gpu->info_.driver_info = driver.driverInfo;
    gpu->info_.vendor_id = properties.properties.vendorID;
    gpu->info_.device_id = properties.properties.deviceID;
    gpu->info_.api_version = properties.properties.apiVersion;
    gpu->max_texture_side_ = limits.maxImageDimension2D;
    // Callers see the smaller of the fixed ceiling and the driver's limit: a maxBufferSize of 1
    // GiB is stored as 256 MiB.
    gpu->max_buffer_size_ = std::min<uint64_t>(kMaxBuffer, maintenance4.maxBufferSize);
    gpu->max_storage_binding_ = std::min<uint64_t>(kMaxStorageBinding, limits.maxStorageBufferRange);

    // A set read_back_only_ is both the flag and the reason shown by info_line. A software
    // renderer gets it whatever the setting says, and its reason wins over the setting's.
    if (gpu->info_.kind == DeviceKind::Cpu) {
        gpu->read_back_only_ = fmt::format("{} is a software renderer", gpu->info_.name);
    } else if (options.canvas_gpu == CanvasGpuSetting::ReadBack) {
        gpu->read_back_only_ = "CANVAS_GPU=readback";
    }

    // Support alone does not make a feature usable: each has to be requested at device creation.
    // submit depends on synchronization2 for vkQueueSubmit2 and on timelineSemaphore for its
    // numbering.
    auto f13 = vk_struct<VkPhysicalDeviceVulkan13Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
    f13.synchronization2 = VK_TRUE;
    f13.dynamicRendering = VK_TRUE;
    // Compute kernels compiled for Vulkan 1.3 give their workgroup size by constant id.
    f13.maintenance4 = VK_TRUE;
    auto f12 = vk_struct<VkPhysicalDeviceVulkan12Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES);
    f12.timelineSemaphore = VK_TRUE;
    f12.pNext = &f13;
    const float priority = 1.0f;
    auto queue_info = vk_struct<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
    queue_info.queueFamilyIndex = gpu->queue_family_;
    queue_info.queueCount = 1;
    queue_info.pQueuePriorities = &priority;
    std::vector<const char*> device_extensions;
    // The shared mode presents to a window; a device without swapchains still draws and reads back.
    {
        uint32_t n = 0;
        vkEnumerateDeviceExtensionProperties(gpu->physical_, nullptr, &n, nullptr);
        std::vector<VkExtensionProperties> available(n);
        vkEnumerateDeviceExtensionProperties(gpu->physical_, nullptr, &n, available.data());
        available.resize(n);
        // The swapchain extension needs VK_KHR_surface on the instance, so a device that offers it
        // is not enough by itself.
        if (surfaces && offers(available, VK_KHR_SWAPCHAIN_EXTENSION_NAME)) {
            device_extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
        }
    }
    auto device_info = vk_struct<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
    device_info.pNext = &f12;
    device_info.queueCreateInfoCount = 1;
    device_info.pQueueCreateInfos = &queue_info;
    device_info.enabledExtensionCount = static_cast<uint32_t>(device_extensions.size());
    device_info.ppEnabledExtensionNames = device_extensions.data();
    if (VkResult dr = vkCreateDevice(gpu->physical_, &device_info, nullptr, &gpu->device_); dr != VK_SUCCESS) {
        gpu->device_ = VK_NULL_HANDLE;
        return GpuError{GpuError::Kind::DeviceFailed, fmt::format("vkCreateDevice: {}", vk_result_name(dr))};
    }
    vkGetDeviceQueue(gpu->device_, gpu->queue_family_, 0, &gpu->queue_);
    gpu->set_name(VK_OBJECT_TYPE_DEVICE, reinterpret_cast<uint64_t>(gpu->device_), "canvas");

    auto timeline_type = vk_struct<VkSemaphoreTypeCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO);
    timeline_type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    // Starts at 0, below the values submit signals, so 0 means that nothing has finished.
    timeline_type.initialValue = 0;
    auto semaphore_info = vk_struct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
    semaphore_info.pNext = &timeline_type;
    if (VkResult sr = vkCreateSemaphore(gpu->device_, &semaphore_info, nullptr, &gpu->timeline_); sr != VK_SUCCESS) {
        gpu->timeline_ = VK_NULL_HANDLE;
        return GpuError{GpuError::Kind::DeviceFailed, fmt::format("vkCreateSemaphore: {}", vk_result_name(sr))};
    }
    gpu->set_name(VK_OBJECT_TYPE_SEMAPHORE, reinterpret_cast<uint64_t>(gpu->timeline_), "device timeline");

    if (logging::log_enabled(logging::Level::Info, kTarget)) {
        logging::log_record(logging::Level::Info, kTarget, gpu->info_line());
    }
    return gpu;
}

GpuDevice::~GpuDevice() {
    if (device_ != VK_NULL_HANDLE) {
        // The semaphore may not be destroyed while submitted work still uses it. Callbacks left in
        // pending_ are not called here; a caller that needs them runs wait first.
        vkDeviceWaitIdle(device_);
        if (timeline_ != VK_NULL_HANDLE) {
            vkDestroySemaphore(device_, timeline_, nullptr);
        }
        vkDestroyDevice(device_, nullptr);
    }
    // Children go before parents: the device is already gone, and the messenger must follow while
    // the instance lives, since both its destroy function and the lookup of it need the instance.
    if (instance_ != VK_NULL_HANDLE) {
        if (messenger_ != VK_NULL_HANDLE) {
            auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
                vkGetInstanceProcAddr(instance_, "vkDestroyDebugUtilsMessengerEXT"));
            if (destroy != nullptr) {
                destroy(instance_, messenger_, nullptr);
            }
        }
        vkDestroyInstance(instance_, nullptr);
    }
}

std::string GpuDevice::info_line() const {
    // For a software renderer called X the line ends in ", read back only: X is a software
    // renderer"; the suffix is left out when read_back_only_ holds nothing.
    std::string suffix = read_back_only_ ? fmt::format(", read back only: {}", *read_back_only_) : std::string();
    return fmt::format("gpu: {} ({}, {}, driver {} {}){}", info_.name, info_.backend, device_kind_name(info_.kind),
                       info_.driver, info_.driver_info, suffix);
}

// Bit i of allowed_bits stands for memory type i, as in memoryTypeBits of VkMemoryRequirements. A
// type must have all the wanted flags and may have more; the first match wins. With allowed_bits
// 6, types 1 and 2 are looked at and type 0 is passed over.
std::optional<uint32_t> GpuDevice::memory_type(uint32_t allowed_bits, VkMemoryPropertyFlags wanted) const {
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(physical_, &memory);
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
        if ((allowed_bits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & wanted) == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

void GpuDevice::set_name(VkObjectType type, uint64_t handle, const char* label) const {
    if (set_object_name_ == nullptr || device_ == VK_NULL_HANDLE) {
        return;
    }
    auto name = vk_struct<VkDebugUtilsObjectNameInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT);
    name.objectType = type;
    name.objectHandle = handle;
    name.pObjectName = label;
    set_object_name_(device_, &name);
}

// True for VK_SUCCESS alone: a code such as VK_TIMEOUT is logged as an error and gives false too,
// so a call with several good outcomes has to have its code looked at separately.
bool GpuDevice::check(VkResult result, std::string_view what) const {
    if (result == VK_SUCCESS) {
        return true;
    }
    if (result == VK_ERROR_DEVICE_LOST) {
        // The first loss seen here sets the reason and is logged by on_device_lost; later calls
        // that fail for the same cause neither overwrite it nor repeat that message.
        std::call_once(lost_once_, [&] { on_device_lost(LostKind::Unknown, fmt::format("{}: {}", what, vk_result_name(result))); });
    } else {
        logging::log(logging::Level::Error, kTarget, "gpu: {}: {}", what, vk_result_name(result));
    }
    return false;
}

std::optional<uint64_t> GpuDevice::submit(std::span<const VkCommandBuffer> buffers, std::span<const Wait> waits,
                                          std::function<void(bool)> on_done, std::span<const Wait> extra_signals) const {
    std::vector<VkCommandBufferSubmitInfo> command_infos;
    command_infos.reserve(buffers.size());
    for (VkCommandBuffer buffer : buffers) {
        auto info = vk_struct<VkCommandBufferSubmitInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO);
        info.commandBuffer = buffer;
        command_infos.push_back(info);
    }
    std::vector<VkSemaphoreSubmitInfo> wait_infos;
    for (const Wait& w : waits) {
        auto info = vk_struct<VkSemaphoreSubmitInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO);
        info.semaphore = w.semaphore;
        info.value = w.value;
        info.stageMask = w.stages;
        wait_infos.push_back(info);
    }
    // Slot 0 is kept for the device timeline and filled under the lock; the caller's signals
    // follow from slot 1.
    std::vector<VkSemaphoreSubmitInfo> signal_infos(1 + extra_signals.size(),
                                                    vk_struct<VkSemaphoreSubmitInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO));
    for (size_t i = 0; i < extra_signals.size(); ++i) {
        signal_infos[i + 1].semaphore = extra_signals[i].semaphore;
        signal_infos[i + 1].value = extra_signals[i].value;
        signal_infos[i + 1].stageMask = extra_signals[i].stages;
    }
    uint64_t value = 0;
    {
        // The number is chosen and submitted under one lock. Timeline values must rise in the
        // order of submission, so two threads that took 5 and 6 and then submitted 6 first would
        // break the rule; Vulkan also allows only one thread at a time on a queue.
        std::lock_guard lock(queue_mutex_);
        value = next_value_ + 1;
        VkSemaphoreSubmitInfo& signal = signal_infos[0];
        signal.semaphore = timeline_;
        signal.value = value;
        signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        auto submit = vk_struct<VkSubmitInfo2>(VK_STRUCTURE_TYPE_SUBMIT_INFO_2);
        submit.waitSemaphoreInfoCount = static_cast<uint32_t>(wait_infos.size());
        submit.pWaitSemaphoreInfos = wait_infos.data();
        submit.commandBufferInfoCount = static_cast<uint32_t>(command_infos.size());
        submit.pCommandBufferInfos = command_infos.data();
        submit.signalSemaphoreInfoCount = static_cast<uint32_t>(signal_infos.size());
        submit.pSignalSemaphoreInfos = signal_infos.data();
        if (!check(vkQueueSubmit2(queue_, 1, &submit, VK_NULL_HANDLE), "vkQueueSubmit2")) {
            if (on_done) {
                on_done(false);
            }
            return std::nullopt;
        }
        // Advanced only after success. Had a failed submission raised it, wait would block on a
        // value that is never signalled; this way the next submission uses the same number.
        next_value_ = value;
    }
    if (on_done) {
        // The GPU may have finished before the callback is registered; the next poll still finds
        // its value at or below the counter.
        on_work_done(value, std::move(on_done));
    }
    return value;
}

VkResult GpuDevice::present(const VkPresentInfoKHR& info) const {
    // Presenting uses the same queue as submit, so it takes the same lock. The result is handed
    // back without going through check, which lets the caller tell VK_SUBOPTIMAL_KHR or
    // VK_ERROR_OUT_OF_DATE_KHR from other outcomes.
    std::lock_guard lock(queue_mutex_);
    return vkQueuePresentKHR(queue_, &info);
}

// Only stores the callback, even for a value already reached; it runs in a later poll or wait, on
// the thread that makes that call.
void GpuDevice::on_work_done(uint64_t value, std::function<void(bool)> callback) const {
    std::lock_guard lock(callbacks_mutex_);
    pending_.push_back(Pending{value, std::move(callback)});
}

uint64_t GpuDevice::completed_value() const {
    uint64_t value = 0;
    if (!check(vkGetSemaphoreCounterValue(device_, timeline_, &value), "vkGetSemaphoreCounterValue")) {
        // 0 reports nothing as finished, so a failed query is not taken for completed work.
        return 0;
    }
    return value;
}

uint64_t GpuDevice::last_submitted_value() const {
    std::lock_guard lock(queue_mutex_);
    return next_value_;
}

void GpuDevice::run_due_callbacks(uint64_t reached, bool ok) const {
    std::vector<Pending> due;
    {
        std::lock_guard lock(callbacks_mutex_);
        // Entries that still have to wait stay in front and the due ones move to the back, both in
        // the order they were registered. With values 3, 5, 4 and reached 4, the 5 stays and 3 and
        // 4 run. When ok is false the predicate fails for each entry, so all of them run and are
        // told false.
        auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                           [&](const Pending& p) { return ok && p.value > reached; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
        pending_.erase(split, pending_.end());
    }
    // Callbacks run without the lock, so they may submit or register more work.
    for (Pending& p : due) {
        p.callback(ok);
    }
}

void GpuDevice::poll() const {
    uint64_t value = 0;
    VkResult r = vkGetSemaphoreCounterValue(device_, timeline_, &value);
    // An error other than a lost device passes ok as true with 0 reached, so callbacks for higher
    // values stay pending and a later poll can still run them.
    if (r != VK_SUCCESS) {
        check(r, "vkGetSemaphoreCounterValue");
        logging::log(logging::Level::Warn, kTarget, "gpu poll: {}", vk_result_name(r));
        // Work of a lost device never finishes: its waiters learn it failed.
        run_due_callbacks(0, r != VK_ERROR_DEVICE_LOST);
        return;
    }
    run_due_callbacks(value, true);
}

void GpuDevice::wait() const {
    // A snapshot: work that other threads submit after this line is not waited for.
    const uint64_t target = last_submitted_value();
    auto info = vk_struct<VkSemaphoreWaitInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO);
    info.semaphoreCount = 1;
    info.pSemaphores = &timeline_;
    info.pValues = &target;
    VkResult r = vkWaitSemaphores(device_, &info, std::numeric_limits<uint64_t>::max());
    if (r != VK_SUCCESS) {
        check(r, "vkWaitSemaphores");
        logging::log(logging::Level::Warn, kTarget, "gpu wait: {}", vk_result_name(r));
        run_due_callbacks(0, r != VK_ERROR_DEVICE_LOST);
        return;
    }
    // poll reads the counter again and runs the callbacks on this thread, possibly also for work
    // beyond the target.
    poll();
}

std::optional<std::string> GpuDevice::device_lost_reason() const {
    std::lock_guard lock(lost_->mutex);
    return lost_->reason;
}

void GpuDevice::on_device_lost(LostKind kind, std::string_view message) const {
    logging::log(logging::Level::Error, kTarget, "gpu: device lost ({}): {}", lost_kind_name(kind), message);
    std::lock_guard lock(lost_->mutex);
    // An empty message falls back to the kind's name, so the reason has text. A direct call
    // replaces an earlier reason; check avoids that with its call_once.
    lost_->reason = message.empty() ? std::string(lost_kind_name(kind)) : std::string(message);
}

std::optional<std::string> device_lost_reason(const GpuDevice& device) { return device.device_lost_reason(); }
void poll_device(const GpuDevice& device) { device.poll(); }
void wait_device(const GpuDevice& device) { device.wait(); }

}  // namespace gpu::device
