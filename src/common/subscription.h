#pragma once

#include <memory>

namespace common {

// Keeps a registered callback alive: the registry holds it weakly, so dropping the handle stops
// the calls.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<void> callback) : callback_(std::move(callback)) {}

private:
    std::shared_ptr<void> callback_;
};

}  // namespace common
