#pragma once

// A folder of this run's own for media a benchmark makes with outside tools, removed when the run
// ends; and the one way those tools are run, stopping the run when one fails so that no figure is
// taken over media that was never made.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace bench {

inline std::filesystem::path scratch_folder(std::string_view name) {
    return std::filesystem::temp_directory_path() / fmt::format("{}-{}", name, ::getpid());
}

inline void run_or_stop(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        fmt::print(stderr, "could not run: {}\n", command);
        std::exit(1);
    }
}

// Runs the benchmarks, then removes `folder`.
inline int run_benchmarks_then_remove(int argc, char** argv, const std::filesystem::path& folder) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}

}  // namespace bench
