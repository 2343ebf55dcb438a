/*
 * Checks with real threads how a channel closes from either end and that a bounded queue delivers
 * every item in order.
 */
#include "compositor/export_worker/channel.h"

#include <thread>

#include <gtest/gtest.h>

namespace compositor::export_worker {
namespace {

TEST(Channel, ClosesForTheReceiverOnlyWhenEverySenderIsGoneAndDrained) {
    auto [tx, rx] = Channel<int>::make(4);
    Channel<int>::Sender second = tx;
    EXPECT_TRUE(tx.send(1));
    tx.drop();
    EXPECT_TRUE(second.send(2));
    std::thread later([s = std::move(second)]() mutable { s.drop(); });
    EXPECT_EQ(rx.receive(), 1);
    EXPECT_EQ(rx.receive(), 2);
    EXPECT_EQ(rx.receive(), std::nullopt);  // woken by the last sender's drop
    later.join();
}

TEST(Channel, AFullChannelWaitsAndAGoneReceiverReleasesTheSender) {
    auto [tx, rx] = Channel<int>::make(1);
    EXPECT_TRUE(tx.send(1));
    bool second_sent = true;
    // Item 1 fills the channel, so this send fails whether the receiver goes before it starts or
    // while it waits.
    std::thread blocked([&, s = tx]() mutable { second_sent = s.send(2); });
    rx.drop();  // wakes the waiting sender, which then gives up
    blocked.join();
    EXPECT_FALSE(second_sent);
    EXPECT_FALSE(tx.send(3));
}

TEST(Channel, CapacityIsKept) {
    auto [tx, rx] = Channel<int>::make(2);
    // The sender is moved, not copied: a copy left in tx would keep the channel open, and the
    // receiving loop would never end.
    std::thread producer([s = std::move(tx)]() mutable {
        for (int i = 0; i < 100; ++i) s.send(i);
    });
    int expected = 0;
    while (auto v = rx.receive()) EXPECT_EQ(*v, expected++);
    EXPECT_EQ(expected, 100);
    producer.join();
}

}  // namespace
}  // namespace compositor::export_worker
