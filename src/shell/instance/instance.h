#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/file_lock/file_lock.h"
#include "shell/instance/channel.h"

namespace shell::instance {

using Paths = std::vector<std::string>;
using InboxChannel = Channel<Paths>;

// Limits on what a hand-off file may hold: anyone of ours may write there, so a file is read
// only when it is small and its list short.
inline constexpr std::uint64_t kMaxHandOffBytes = 1 << 20;
inline constexpr std::size_t kMaxHandOffPaths = 1000;

// This process holds the instance lock: it is the editor every later start hands its paths to.
struct HoldsLock {
    platform::file_lock::HeldLock lock;
    std::filesystem::path inbox;
};
// The paths went to the running editor; this process ends with status 0.
struct HandedOver {};
// Go on as an editor without the lock and without the inbox watcher.
struct WithoutLock {};
using InstanceOutcome = std::variant<HoldsLock, HandedOver, WithoutLock>;

struct HandOffTiming {
    std::chrono::milliseconds wait = std::chrono::seconds(3);
    std::chrono::milliseconds step = std::chrono::milliseconds(40);
};

// The single-instance check with the hand-off of `paths` to a running editor.
InstanceOutcome check_single_instance(const std::optional<std::filesystem::path>& data_folder, const Paths& paths,
                                      HandOffTiming timing = {});

// The compact JSON array of the paths.
std::string encode_paths(const Paths& paths);
// A JSON array of strings (white space around it allowed), or none.
std::optional<Paths> decode_paths(std::string_view text);

struct WatchTiming {
    std::chrono::milliseconds pause = std::chrono::milliseconds(300);
};

// The inbox watcher: every pause, takes the finished hand-off files oldest first, deletes each
// before decoding it, and sends each list on the channel. Ends (releasing the lock) once a send
// fails because the channel is closed.
void watch_inbox(const std::filesystem::path& inbox, platform::file_lock::HeldLock lock,
                 std::shared_ptr<InboxChannel> channel, WatchTiming timing = {});

// The paths of the file URLs the desktop asks the program to open; other URLs are dropped.
Paths paths_from_file_urls(const std::vector<std::string>& urls);

}  // namespace shell::instance
