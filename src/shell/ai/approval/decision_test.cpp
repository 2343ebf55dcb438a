/*
 * Exercises the decision channel through its public ends, counting how often the receiver's
 * handler runs and with what value. All ends of one channel share a state, so a test can send
 * through one end and see the effect at another. Scopes and `reset()` stand in for owners going
 * away.
 */
#include "shell/ai/approval/decision.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace shell::ai::approval {
namespace {

using D = ApprovalDecision;

TEST(DecisionChannel, TheFirstSentValueDecidesOnce) {
    std::vector<D> seen;
    DecisionReceiver receiver([&](D d) { seen.push_back(d); });
    const DecisionSender view = receiver.sender();
    const DecisionSender timeout = receiver.sender();
    EXPECT_TRUE(timeout.send(D::TimedOut));
    EXPECT_FALSE(view.send(D::AllowOnce));
    EXPECT_FALSE(timeout.send(D::Deny));
    EXPECT_EQ(seen, std::vector<D>{D::TimedOut});
    EXPECT_EQ(receiver.decision(), D::TimedOut);
}

TEST(DecisionChannel, EverySenderGoneWithoutAValueIsDeny) {
    std::vector<D> seen;
    DecisionReceiver receiver([&](D d) { seen.push_back(d); });
    {
        // The count goes a = 1, b = 2, stays 2 when c takes over b's hold, then falls to 1 at
        // `a.reset()`. Only c's end brings it to 0 and causes the Deny.
        std::optional<DecisionSender> a = receiver.sender();
        DecisionSender b = *a;
        DecisionSender c = std::move(b);
        a.reset();
        EXPECT_TRUE(seen.empty());  // c still holds the channel
    }
    EXPECT_EQ(seen, std::vector<D>{D::Deny});

    // A decided channel stays decided when its senders go.
    std::vector<D> later;
    // The temporary sender is the only one, so its end also tries Deny, which finds the channel
    // decided and changes nothing.
    DecisionReceiver decided([&](D d) { later.push_back(d); });
    { EXPECT_TRUE(decided.sender().send(D::AllowForSession)); }
    EXPECT_EQ(later, std::vector<D>{D::AllowForSession});
}

TEST(DecisionChannel, NothingIsDeliveredOnceTheReceiverStopsWaiting) {
    int calls = 0;
    std::optional<DecisionReceiver> receiver(std::in_place, [&](D) { ++calls; });
    const DecisionSender sender = receiver->sender();
    receiver.reset();
    EXPECT_FALSE(sender.send(D::AllowOnce));
    DecisionReceiver moved_from([&](D) { ++calls; });
    DecisionReceiver taker = std::move(moved_from);
    EXPECT_FALSE(moved_from.sender().send(D::AllowOnce));  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(calls, 0);
}

TEST(DecisionChannel, AHandlerMayDropTheChannelItIsCalledFrom) {
    std::optional<DecisionReceiver> receiver;
    std::optional<DecisionSender> sender;
    int calls = 0;
    // Dropping the last sender here tries Deny from inside the running send; `waiting` is already
    // false, so the handler is not entered again.
    receiver.emplace([&](D) {
        ++calls;
        sender.reset();
        receiver.reset();
    });
    sender = receiver->sender();
    EXPECT_TRUE(sender->send(D::AllowOnce));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(receiver);
}

}  // namespace
}  // namespace shell::ai::approval
