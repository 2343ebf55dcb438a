/*
 * Builds the program's application record and keeps the one installed for the process. A caller
 * passes a record to set_app first, and app then hands it out by reference. The support address is
 * unscrambled anew at each call of its function.
 */
#include "shell/app/app_info.h"

#include <atomic>
#include <mutex>

#include "common/fatal.h"
#include "shell/app/app_icon.h"
#include "shell/app/unscramble.h"

namespace shell {
namespace {

std::once_flag g_installed;
std::atomic<const AppInfo*> g_app{nullptr};

// Stored scrambled so they do not stand in the binary as plain text; this hides, it protects
// nothing.
constexpr unsigned char kSupportAddress[] = {0xbb, 0x61, 0x63, 0xfd, 0x9a, 0xf4, 0x05, 0x4d, 0x3d,
                                             0x47, 0xed, 0xad, 0x35, 0x40, 0xe4, 0x43, 0x61, 0x28};
constexpr std::uint64_t kSupportSeed = 0x5a0e'77c1'd2b3'4f19ull;

}  // namespace

const AppInfo& zorvik_app_info() {
    static const AppInfo info{
        .code_name = "tavel",
        .product_name = "Zorvik Video Pro",
        .app_id = "com.zorvik.tavel",
        .website = "https://zorvik.com",
        .product_id = "zorvik-tavel",
        .update_product_id = "zorvik-tavel",
        .icon_svg = kAppIconSvg,
        .version = ZVP_VERSION,
        .support_address = [] { return unscramble_text(kSupportAddress, sizeof kSupportAddress, kSupportSeed); },
        .update_feed = [] { return std::string(); },
    };
    return info;
}

void set_app(const AppInfo& info) {
    // The copy is not freed, so references from app stay good until the process ends. The release
    // store pairs with the acquire load there: whoever sees the pointer sees a filled record.
    std::call_once(g_installed, [&] { g_app.store(new AppInfo(info), std::memory_order_release); });
}

const AppInfo& app() {
    const AppInfo* info = g_app.load(std::memory_order_acquire);
    if (info == nullptr)
        common::fatal("shell::set_app runs before anything asks for the app");
    return *info;
}

}  // namespace shell
