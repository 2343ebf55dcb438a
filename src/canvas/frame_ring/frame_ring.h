#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "gpu/device/device.h"

namespace canvas::frame_ring {

enum class SlotState : uint8_t { Free, InFlight, Current, Retired };

template <typename Payload>
struct FrameSlot {
    SlotState state = SlotState::Free;
    uint64_t retired_at = 0;  // the selection that retired it, while Retired
    Payload payload{};
    ::gpu::device::MapDone done;  // not 0 once the slot's work has finished
    uint64_t sequence = 0;
    uint64_t tag = 0;  // the fence value signalled after the slot's work
};

// The bookkeeping of frames in flight: each paint selects the newest finished slot to show and
// frees slots replaced at an earlier paint, so a slot still on screen is never refilled.
template <typename Payload>
class FrameRing {
  public:
    std::vector<FrameSlot<Payload>> slots;
    uint64_t generation = 0;
    uint64_t next_sequence = 0;

    struct Shown {
        Payload* payload;
        uint64_t tag;
    };

    // Marks a Free slot filled; answers the completion callback to hand to the device.
    std::function<void(bool)> fill(FrameSlot<Payload>& slot, uint64_t tag) {
        slot.sequence = ++next_sequence;
        slot.done = ::gpu::device::MapDone();
        slot.tag = tag;
        slot.state = SlotState::InFlight;
        return slot.done.callback();
    }

    // The first Free slot, if any.
    FrameSlot<Payload>* free_slot() {
        for (auto& s : slots) {
            if (s.state == SlotState::Free) return &s;
        }
        return nullptr;
    }

    std::optional<Shown> latest_finished(const ::gpu::device::GpuDevice& device) {
        ::gpu::device::poll_device(device);
        return select();
    }

    // The selection without the poll.
    std::optional<Shown> select() {
        const uint64_t g = ++generation;
        FrameSlot<Payload>* chosen = nullptr;
        for (auto& s : slots) {
            if (s.state == SlotState::InFlight && s.done.value() != 0 &&
                (chosen == nullptr || s.sequence >= chosen->sequence)) {
                chosen = &s;
            }
        }
        if (chosen != nullptr) {
            for (auto& s : slots) {
                if (&s == chosen) continue;
                if (s.state == SlotState::Current || (s.state == SlotState::InFlight && s.done.value() != 0)) {
                    s.state = SlotState::Retired;
                    s.retired_at = g;
                }
            }
            chosen->state = SlotState::Current;
        }
        for (auto& s : slots) {
            if (s.state == SlotState::Retired && s.retired_at < g) s.state = SlotState::Free;
        }
        for (auto& s : slots) {
            if (s.state == SlotState::Current) return Shown{&s.payload, s.tag};
        }
        return std::nullopt;
    }
};

}  // namespace canvas::frame_ring
