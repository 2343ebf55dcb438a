// A long assistant session against the real editor: 1,000 changes allowed for the session
// (set_clip_volume, -3 and -6 dB in turn) through the program's own --mcp, each assistant process
// making 18 calls (within the editor's rate limit) before the next takes over and is asked once.
// Prints the median time of the first and of the last hundred calls, and the editor's resident
// memory before and after; a session that costs the same per call shows them equal within noise.
// Usage: bench_assistant_calls [CALLS] [reads] — "reads" times list_clips instead.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "json/parse.h"
#include "json/write.h"
#include "muxling/test_client.h"

// Keeps one editor process running for the whole measurement while short-lived assistant processes
// take turns calling it. main first fills a fresh work folder with a movie, the path list and the
// prepared answers, and points the environment at it; this must come before the spawn, because the
// child processes inherit it. After the ready file appears, a first Assistant finds the clip id
// that the timed calls then use. Each timed call adds one sample to ms, in call order, and a
// failed check ends the program through stop().
extern char** environ;

namespace {

namespace fs = std::filesystem;
using muxling::testing::Child;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kCallsPerAssistant = 18;

[[noreturn]] void stop(const std::string& why) {
    fmt::print(stderr, "bench_assistant_calls: {}\n", why);
    std::exit(1);
}

// Skips the six characters of the label; atol then passes over the blanks and stops at the unit,
// so "VmRSS:   20480 kB" gives 20480. A process that is gone, or has no such line, gives -1.
long resident_kib(pid_t pid) {
    std::ifstream in(fmt::format("/proc/{}/status", pid));
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmRSS:"))
            return std::atol(line.c_str() + 6);
    return -1;
}

// One assistant: the program's --mcp on pipes, spoken to a line at a time.
class Assistant {
  public:
    Assistant() : child_(ZVP_PROGRAM, {"--mcp"}) {
        if (child_.pid() < 0)
            stop("the --mcp process could not be started");
        // Id 0 is free for this request because call() increments id_ before using it, so tool
        // calls start at 1.
        ask(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
            R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})");
        // A notification gets no reply, so it is written directly; ask() would wait for a line
        // that never comes.
        child_.write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n");
    }
    ~Assistant() {
        // Closing the input comes first: it is what tells the child that no more requests follow,
        // and the wait depends on that.
        child_.close_input();
        (void)child_.wait(30000);
    }
    json::Value call(std::string_view tool, const json::Value& args) {
        json::Object params;
        params.insert("name", tool);
        params.insert("arguments", args);
        json::Object request;
        request.insert("jsonrpc", "2.0");
        request.insert("id", ++id_);
        request.insert("method", "tools/call");
        request.insert("params", std::move(params));
        json::Value answer = ask(json::to_text(request));
        const json::Value* result = answer.find("result");
        // A protocol error arrives without "result" and stops the run here. A tool that fails
        // still has a result, marked isError, which main checks.
        if (!result)
            stop("no result: " + json::to_text(answer));
        return *result;
    }

  private:
    // Takes the next line as the answer without comparing ids, so only one request may be
    // outstanding at a time.
    json::Value ask(const std::string& line) {
        if (!child_.write(line + "\n"))
            stop("the --mcp process stopped reading");
        std::string reply;
        for (;;) {
            // Reading one byte at a time never takes anything past the newline, so no leftover has
            // to be kept between calls.
            std::string c = child_.read_output(1, 600000);
            if (c.empty())
                stop("the --mcp process said nothing more");
            if (c == "\n")
                break;
            reply += c;
        }
        auto v = json::parse(reply);
        if (!v)
            stop("not JSON: " + reply);
        return std::move(*v);
    }
    Child child_;
    int id_ = 0;
};

// Gives the first content entry's text, or an empty string when any part of that path is missing
// or of another type.
std::string text_of(const json::Value& result) {
    const json::Value* content = result.find("content");
    if (!content || !content->is_array() || content->as_array().empty())
        return {};
    const json::Value* text = content->as_array()[0].find("text");
    return text && text->is_string() ? std::string(text->as_string()) : std::string();
}

// Takes a copy, so sorting leaves the caller's call order alone. For an even count it picks the
// upper middle: 100 samples give index 50, the 51st smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // At least 200 calls keep the first and last hundred from overlapping; an argument of 50, or
    // one that is not a number, becomes 200.
    const int calls = argc > 1 ? std::max(200, std::atoi(argv[1])) : 1000;
    const bool reads = argc > 2 && std::string_view(argv[2]) == "reads";
    const fs::path work = fs::path(BENCH_HOME) / "assistant-calls";
    // A "ready" file left from an earlier run would end the wait for the editor too soon.
    fs::remove_all(work);
    fs::create_directories(work / "editor");
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all);
    const fs::path movie = work / "clip.mp4";
    const std::string make = fmt::format(
        "ffmpeg -v error -f lavfi -i testsrc=duration=2:size=320x240:rate=25 -c:v libx264 -pix_fmt yuv420p '{}'",
        movie.string());
    if (std::system(make.c_str()) != 0 || !fs::exists(movie))
        stop("ffmpeg could not make the test movie");
    // The temporary stream closes at the end of this statement, so the path is on disk before the
    // editor starts.
    std::ofstream(work / "editor" / "paths.txt") << movie.string() << "\n";
    {
        std::ofstream answers(work / "editor" / "answers.txt");
        // One answer per assistant with some to spare: 1000 / 18 + 10 gives 65 lines, for 56 timed
        // assistants and the one that looks for the clip.
        for (int i = 0; i < calls / kCallsPerAssistant + 10; ++i)
            answers << "allow_session\n";
    }
    ::setenv("HOME", work.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TAVEL_NO_AUDIO", "1", 1);
    ::unsetenv("QUILLET_LOG");

    // The editor with its standard streams on the null device: nobody reads them here.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // posix_spawn wants writable char pointers, so the arguments live in named strings that
    // outlast the call.
    std::string program = ZVP_PROGRAM, mode = "--test-editor", dir = (work / "editor").string();
    char* args[] = {program.data(), mode.data(), dir.data(), nullptr};
    pid_t editor = 0;
    if (posix_spawn(&editor, program.c_str(), &actions, nullptr, args, environ) != 0)
        stop("the editor could not be started");
    posix_spawn_file_actions_destroy(&actions);
    // Up to 30000 waits of 10 ms, about five minutes. The loop also ends when time runs out, hence
    // the second check below.
    for (int i = 0; i < 30000 && !fs::exists(work / "editor" / "ready"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(work / "editor" / "ready"))
        stop("the editor never turned the assistant on");

    // Kept as the JSON value the editor sent, so it goes back unchanged whatever its type.
    std::optional<json::Value> clip;
    {
        // The scope ends this assistant before the first memory reading is taken.
        Assistant first;
        for (int i = 0; i < 100 && !clip; ++i) {
            const json::Value listed = first.call("list_clips", json::Object{});
            const json::Value* data = listed.find("structuredContent");
            const json::Value* list = data ? data->find("clips") : nullptr;
            if (list && list->is_array() && !list->as_array().empty())
                if (const json::Value* id = list->as_array()[0].find("id"))
                    clip = *id;
            if (!clip)
                std::this_thread::sleep_for(std::chrono::milliseconds(600));  // within the rate limit
        }
    }
    if (!clip)
        stop("the movie was never placed on the timeline");

    const long before = resident_kib(editor);
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(calls));
    while (static_cast<int>(ms.size()) < calls) {
        // Started outside the timed span, so process start and handshake are not in the samples.
        // 1000 calls take 55 full assistants and a last one making 10.
        Assistant assistant;
        for (int i = 0; i < kCallsPerAssistant && static_cast<int>(ms.size()) < calls; ++i) {
            json::Object args;
            if (!reads) {
                args.insert("clip", *clip);
                // The parity comes from the total count, not from i, so the levels keep
                // alternating when a new assistant takes over.
                args.insert("db", ms.size() % 2 ? -6 : -3);
            }
            // The span covers building the request, the trip through both processes, and reading
            // and parsing the reply.
            const auto start = std::chrono::steady_clock::now();
            const json::Value result = assistant.call(reads ? "list_clips" : "set_clip_volume", json::Value(args));
            ms.push_back(Ms(std::chrono::steady_clock::now() - start).count());
            if (const json::Value* failed = result.find("isError"); failed && failed->as_bool())
                stop("call " + std::to_string(ms.size()) + " failed: " + text_of(result));
        }
    }
    // Must be read before the kill, while the process still has its status entry.
    const long after = resident_kib(editor);
    ::kill(editor, SIGKILL);
    ::waitpid(editor, nullptr, 0);

    // ms holds exactly `calls` samples, at least 200, so both ranges are valid.
    const std::vector<double> first(ms.begin(), ms.begin() + 100), last(ms.end() - 100, ms.end());
    fmt::print("{} calls of {}\n", calls, reads ? "list_clips" : "set_clip_volume, allowed for the session");
    fmt::print("median of the first 100: {:.2f} ms, of the last 100: {:.2f} ms\n", median(first), median(last));
    fmt::print("editor resident memory: {:.1f} MB before, {:.1f} MB after\n", before / 1024.0, after / 1024.0);
    return 0;
}
