/*
 * Runs the editor's side of the bridge as a process steered by files in one directory. A single
 * loop takes events off the queue, logs each call, waits if told to and replies, so calls are
 * answered one at a time. The control files are read afresh for each call, which lets a test
 * change the reply or the delay between calls.
 */
#include "shell/ai/test_editor_end.h"

#include <signal.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "json/parse.h"
#include "json/write.h"
#include "shell/ai/endpoint.h"
#include "shell/ai/identity.h"

namespace shell::ai {
namespace {

std::atomic<bool> g_stop{false};

// A file that is missing or can't be opened gives an empty string, which the loop reads as no
// delay.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

tavel_app::ai::ToolResult answer_for(const std::filesystem::path& dir, const tavel_app::ai::ToolCall& call,
                                     const json::Value& record) {
    if (std::filesystem::exists(dir / "reply.json")) {
        // The reply file holds a result as the wire carries it; decode it through a reply.
        const std::string body = R"({"type":"reply","id":0,"result":)" + slurp(dir / "reply.json") + "}";
        if (auto m = decode_server_message(body); m && std::holds_alternative<Reply>(*m))
            return std::get<Reply>(*m).result;
        return tavel_app::ai::ToolError{tavel_app::ai::ToolErrorCode::Failed, "The reply file is not a result."};
    }
    return tavel_app::ai::ToolOutput{call.tool(), record, std::nullopt};
}

}  // namespace

int run_test_editor_end(const std::filesystem::path& dir) {
    ::signal(SIGTERM, [](int) { g_stop = true; });
    ::signal(SIGPIPE, SIG_IGN);
    const AppIdentity identity = app_identity();
    auto paths = locate_ai_connect(identity.app_id);
    auto allowed = allowed_peer();
    if (!paths || !allowed)
        return 1;
    auto events = std::make_shared<EventQueue<EndpointEvent>>();
    auto endpoint = AiEndpoint::turn_on(
        {*paths, *allowed, identity.product_name, identity.version, tavel_app::ai::tool_table(), events});
    if (!endpoint)
        return 1;
    std::ofstream(dir / "ready") << "on";
    while (!g_stop && !std::filesystem::exists(dir / "stop")) {
        // Polling rather than blocking lets an idle loop notice the stop flag or the stop file
        // within about 10 ms.
        auto event = events->try_receive();
        if (!event) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        auto* c = std::get_if<CallEvent>(&*event);
        if (!c)
            continue;
        json::Object record;
        record.insert("tool", c->call->tool());
        record.insert("args", c->call->args());
        record.insert("client", c->call->client());
        // Logged before the delay and the reply, so a client that has its answer can already find
        // the call in the file; the temporary stream flushes and closes at the end of the
        // statement.
        std::ofstream(dir / "calls.jsonl", std::ios::app) << json::to_text(record) << "\n";
        if (auto delay = slurp(dir / "delay-ms"); !delay.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(delay)));
        c->call->reply(answer_for(dir, *c->call, record));
    }
    (*endpoint)->shutdown();
    events->close();
    return 0;
}

}  // namespace shell::ai
