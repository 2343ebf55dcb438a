#pragma once

// For GPU tests: the process's device, or a recorded failure and null when there is none.

#include <memory>
#include <variant>

#include <gtest/gtest.h>

#include "gpu/device/device.h"

namespace gpu::device {

inline std::shared_ptr<GpuDevice> test_device() {
    const auto& result = GpuDevice::shared();
    if (auto* error = std::get_if<GpuError>(&result)) {
        ADD_FAILURE() << error->message();
        return nullptr;
    }
    return std::get<std::shared_ptr<GpuDevice>>(result);
}

}  // namespace gpu::device
