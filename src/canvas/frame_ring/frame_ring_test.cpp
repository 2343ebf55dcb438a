#include "canvas/frame_ring/frame_ring.h"

#include <thread>

#include <gtest/gtest.h>

namespace canvas::frame_ring {
namespace {

using Ring = FrameRing<int>;

Ring ring_of(size_t n) {
    Ring ring;
    ring.slots.resize(n);
    for (size_t i = 0; i < n; ++i) ring.slots[i].payload = int(i);
    return ring;
}

std::vector<SlotState> states(const Ring& ring) {
    std::vector<SlotState> out;
    for (const auto& s : ring.slots) out.push_back(s.state);
    return out;
}

using S = SlotState;

TEST(FrameRing, EmptyRingOnlyCounts) {
    Ring ring;
    EXPECT_FALSE(ring.select());
    EXPECT_EQ(ring.generation, 1u);
}

TEST(FrameRing, NewestFinishedIsShownAndReplacedSlotsWaitOneSelection) {
    Ring ring = ring_of(3);
    ring.next_sequence = 4;
    auto done0 = ring.fill(ring.slots[0], 50);  // sequence 5
    ring.next_sequence = 6;
    auto done1 = ring.fill(ring.slots[1], 70);  // sequence 7
    auto done2 = ring.fill(ring.slots[2], 80);  // sequence 8, never finishes here

    // Nothing finished: nothing shown, the unfinished slots keep their state.
    EXPECT_FALSE(ring.select());
    EXPECT_EQ(states(ring), (std::vector{S::InFlight, S::InFlight, S::InFlight}));

    done0(true);
    done1(true);
    auto shown = ring.select();
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown->payload, 1);
    EXPECT_EQ(shown->tag, 70u);
    EXPECT_EQ(states(ring), (std::vector{S::Retired, S::Current, S::InFlight}));

    // No newer frame: the same one again, and the slot retired last time is free now.
    shown = ring.select();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->tag, 70u);
    EXPECT_EQ(states(ring), (std::vector{S::Free, S::Current, S::InFlight}));

    // The refilled slot 0 finishes (the newest), slot 2 still has not: the replaced Current is
    // kept one more selection.
    auto again = ring.fill(*ring.free_slot(), 90);
    again(true);
    shown = ring.select();
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown->payload, 0);
    EXPECT_EQ(states(ring), (std::vector{S::Current, S::Retired, S::InFlight}));
    ring.select();
    EXPECT_EQ(states(ring), (std::vector{S::Current, S::Free, S::InFlight}));

    // Only in-flight slots are compared: slot 2 finishing late is shown in place of slot 0.
    done2(true);
    shown = ring.select();
    EXPECT_EQ(*shown->payload, 2);
    EXPECT_EQ(states(ring), (std::vector{S::Retired, S::Free, S::Current}));
}

TEST(FrameRing, EqualSequencesTakeTheLastSlot) {
    Ring ring = ring_of(2);
    ring.fill(ring.slots[0], 1)(true);
    ring.next_sequence = 0;
    ring.fill(ring.slots[1], 2)(true);
    EXPECT_EQ(ring.select()->tag, 2u);
    EXPECT_EQ(states(ring), (std::vector{S::Retired, S::Current}));
}

TEST(FrameRing, DeviceCompletionShowsTheFrame) {
    const auto& result = ::gpu::device::GpuDevice::shared();
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<::gpu::device::GpuDevice>>(result));
    const auto& device = *std::get<std::shared_ptr<::gpu::device::GpuDevice>>(result);
    Ring ring = ring_of(3);
    auto done = ring.fill(ring.slots[0], 7);
    ASSERT_TRUE(device.submit({}, {}, done));
    std::optional<Ring::Shown> shown;
    for (int i = 0; i < 1000 && !shown; ++i) {
        shown = ring.latest_finished(device);
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->tag, 7u);
}

}  // namespace
}  // namespace canvas::frame_ring
