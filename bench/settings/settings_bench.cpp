// The settings' Qt-free paths, each beside its floor: one preference change stored through the
// change path until the renamed preferences.json is on disk, beside a plain write, fsync and
// rename of the same text; and judging a signed 64 KiB feed answer, beside verifying its
// signature alone with libsodium. Figures are milliseconds; x_plain and x_verify are the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>

#include "../side_by_side.h"
#include "shell/prefs/holder.h"
#include "shell/prefs/settings_writer.h"
#include "shell/update/feed.h"

namespace {

namespace fs = std::filesystem;

// With each override empty, the timed change carries no cost for applying appearance, switching
// language or redrawing.
struct NoEffects final : shell::prefs::PreferenceEffects {
    std::uint8_t system_language() override { return 0; }
    void set_language(std::uint8_t) override {}
    void apply_appearance(shell::prefs::Appearance) override {}
    void set_advanced(bool) override {}
    void recompute_reduced_motion(bool) override {}
    void redraw_all() override {}
};

// The temporary file is a sibling of the target (plain.json goes through plain.json.tmp), so the
// rename stays inside one file system and replaces the old file in one step. The fsync comes
// before it, so the final name is not given to text still waiting to be flushed.
void plain_write_and_rename(const fs::path& target, const std::string& text) {
    const fs::path temporary = fs::path(target).replace_extension("json.tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The tests run left to right: open, write, fsync. A short write counts as a failure too,
    // because a floor that stored less than the whole text would make the ratio meaningless.
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        std::abort();
}

void BM_PreferenceChange(benchmark::State& state) {
    const fs::path dir = fs::path(BENCH_HOME) / "prefs";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "preferences.json";
    const fs::path plain = dir / "plain.json";
    // Declared before the holder, whose callback keeps a reference to it; destruction runs in
    // reverse, so the holder goes first.
    shell::prefs::SettingsWriter writer;
    shell::prefs::PreferencesHolder holder(
        [&](const shell::prefs::Preferences& p) { writer.submit(target, shell::prefs::write_preferences(p)); });
    holder.install({});
    NoEffects effects;
    bench::SideBySide timing;
    bool guides = true;
    for (auto _ : state) {
        // Each pass asks for the opposite of the last value: false first, then true, and so on.
        guides = !guides;
        timing.time(0, [&] {
            shell::prefs::set_show_guides(guides, holder, effects);
            // Waiting belongs to the timed part: submit only hands the text over, and the figure
            // has to reach as far as the finished file.
            writer.wait_idle();
        });
        // Turned into text outside both timed blocks, so the floor pays for disk work alone, on
        // the content the holder has now.
        const std::string text = shell::prefs::write_preferences(holder.current());
        timing.time(1, [&] { plain_write_and_rename(plain, text); });
    }
    state.counters["ms"] = timing.mean_ms(0, state);
    state.counters["plain_ms"] = timing.mean_ms(1, state);
    state.counters["x_plain"] = timing.mean_ms(0, state) / timing.mean_ms(1, state);
}
BENCHMARK(BM_PreferenceChange)->Unit(benchmark::kMillisecond)->Iterations(200);

// The encoded length counts a closing NUL, which pop_back drops: a 64-byte signature needs 89
// bytes here and comes back as 88 characters.
std::string base64(const unsigned char* bytes, std::size_t size) {
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

void BM_JudgeFeed(benchmark::State& state) {
    if (sodium_init() < 0)
        std::abort();
    std::array<std::uint8_t, 32> public_key{};
    std::array<std::uint8_t, 64> secret_key{};
    crypto_sign_keypair(public_key.data(), secret_key.data());
    std::array<std::uint8_t, shell::update::kContextPrefixBytes> prefix{};
    // Long release notes fill the answer to just under the cap.
    const std::string manifest = fmt::format(
        R"({{"format": 1, "product": "zorvik-tavel", "version": "1.3.0", "notes": "{}", "files": {{"linux-x64": {{"url": "https://dl.example/z.tar.xz", "sha256": "{}", "size": 123456789}}}}}})",
        std::string(48'800, 'n'), std::string(64, 'a'));
    // The signature covers the prefix followed by the manifest, but the answer carries the
    // manifest alone. The judge is given the same prefix separately, and the two must agree for
    // the signature to hold.
    std::string message(prefix.begin(), prefix.end());
    message += manifest;
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_key.data());
    // Base64 turns 3 bytes into 4 characters, so the 48,800 bytes of notes alone take up about
    // 65,000 characters of the body.
    const std::string body = fmt::format(R"({{"manifest": "{}", "key": "k", "signature": "{}"}})",
                                         base64(reinterpret_cast<const unsigned char*>(manifest.data()), manifest.size()),
                                         base64(signature, sizeof signature));
    // Changing the manifest's text can push the body past the cap or leave it well short; either
    // stops the run before a figure is taken.
    if (body.size() > shell::update::kMaxAnswerBytes || body.size() < 64'000)
        std::abort();
    // The id "k" has to match the "key" field of the body above.
    std::vector<shell::update::KnownKey> keys = {{"k", public_key}};
    const shell::update::Judge judge{keys, prefix, "zorvik-tavel", false};
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.time(0, [&] {
            auto judged = shell::update::judge_answer(body, judge);
            // Both the outer result and the value inside it must be present, so a refused answer
            // is never timed as a judged one.
            if (!judged || !*judged)
                std::abort();
        });
        timing.time(1, [&] {
            // The floor checks the raw message and signature built above, with no base64 or JSON
            // to undo.
            if (crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.data()),
                                            message.size(), public_key.data()) != 0)
                std::abort();
        });
    }
    state.counters["ms"] = timing.mean_ms(0, state);
    state.counters["verify_ms"] = timing.mean_ms(1, state);
    state.counters["x_verify"] = timing.mean_ms(0, state) / timing.mean_ms(1, state);
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_JudgeFeed)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
