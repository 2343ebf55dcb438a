#include "shell/ai/mcp/server.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <list>
#include <optional>
#include <thread>

#include "json/parse.h"
#include "json/write.h"
#include "tavel_app/ai/tool_args.h"

#include <fmt/format.h>

namespace shell::ai::mcp {
namespace {

using tavel_app::ai::ToolError;
using tavel_app::ai::ToolErrorCode;
using tavel_app::ai::ToolOutput;
using tavel_app::ai::ToolResult;

json::Object obj() { return json::Object{}; }

json::Value error_response(const json::Value& id, int code, std::string_view message) {
    json::Object e;
    e.insert("code", code);
    e.insert("message", message);
    json::Object r;
    r.insert("jsonrpc", "2.0");
    r.insert("id", id);
    r.insert("error", std::move(e));
    return r;
}

json::Value result_response(const json::Value& id, json::Value result) {
    json::Object r;
    r.insert("jsonrpc", "2.0");
    r.insert("id", id);
    r.insert("result", std::move(result));
    return r;
}

// The top-level "id" and "method" of a line that cannot be read whole (too long, nested too
// deep, broken UTF-8), found by a shallow scan that builds no tree and keeps no more than the two
// short values, so that the refusal can carry the id the client waits on.
class TopLevelScan {
  public:
    void feed(std::string_view bytes) {
        for (char c : bytes) {
            if (done_)
                return;
            step(c);
        }
    }
    // The id when one was found that an answer may carry: a string or an integer.
    std::optional<json::Value> id() const {
        auto v = value_of(id_);
        if (v && (v->is_string() || v->is_integer()))
            return v;
        return std::nullopt;
    }
    bool is_tool_call() const {
        auto v = value_of(method_);
        return v && v->if_string() == "tools/call";
    }

  private:
    static constexpr std::size_t kKeyCap = 8;
    static constexpr std::size_t kValueCap = 1024;
    enum class Slot : std::uint8_t { None, Id, Method };

    static std::optional<json::Value> value_of(const std::optional<std::string>& raw) {
        if (!raw)
            return std::nullopt;
        auto v = json::parse(*raw);
        if (!v)
            return std::nullopt;
        return std::move(*v);
    }
    void end_literal() {
        if (literal_ != Slot::None)
            store(literal_);
        literal_ = Slot::None;
    }
    void store(Slot slot) {
        auto& target = slot == Slot::Id ? id_ : method_;
        if (over_)
            target.reset();  // too long for an id or a method name: none
        else
            target = raw_;
    }
    Slot slot_of_key() const {
        if (key_over_)
            return Slot::None;
        return key_ == "id" ? Slot::Id : key_ == "method" ? Slot::Method : Slot::None;
    }
    void keep(char c) {
        if (raw_.size() < kValueCap)
            raw_ += c;
        else
            over_ = true;
    }
    void step(char c) {
        if (in_string_) {
            if (escape_) {
                escape_ = false;
            } else if (c == '\\') {
                escape_ = true;
            } else if (c == '"') {
                in_string_ = false;
                if (string_is_key_) {
                    after_key_ = true;
                } else if (string_slot_ != Slot::None) {
                    keep(c);
                    store(string_slot_);
                }
                return;
            }
            if (string_is_key_) {
                if (key_.size() < kKeyCap)
                    key_ += c;
                else
                    key_over_ = true;
            } else if (string_slot_ != Slot::None) {
                keep(c);
            }
            return;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (depth_ == 1)
                end_literal();
            return;
        }
        if (depth_ == 0) {
            // Only an object has members; anything else is left unread.
            if (c == '{')
                depth_ = 1, expect_key_ = true;
            else
                done_ = true;
            return;
        }
        if (depth_ == 1 && literal_ != Slot::None && c != ',' && c != '}') {
            keep(c);
            return;
        }
        switch (c) {
            case '"':
                in_string_ = true;
                string_is_key_ = depth_ == 1 && expect_key_;
                string_slot_ = Slot::None;
                if (string_is_key_) {
                    expect_key_ = false;
                    key_.clear();
                    key_over_ = false;
                } else if (depth_ == 1 && expect_value_) {
                    expect_value_ = false;
                    string_slot_ = slot_of_key();
                    raw_ = "\"";
                    over_ = false;
                }
                return;
            case ':':
                if (depth_ == 1 && after_key_)
                    after_key_ = false, expect_value_ = true;
                return;
            case ',':
                if (depth_ == 1) {
                    end_literal();
                    expect_key_ = true;
                    expect_value_ = false;
                }
                return;
            case '{':
            case '[':
                if (depth_ == 1)
                    expect_value_ = false;
                ++depth_;
                return;
            case '}':
            case ']':
                if (depth_ == 1)
                    end_literal();
                if (--depth_ == 0)
                    done_ = true;
                return;
            default:
                if (depth_ == 1 && expect_value_) {
                    expect_value_ = false;
                    literal_ = slot_of_key();
                    raw_.clear();
                    over_ = false;
                    if (literal_ != Slot::None)
                        keep(c);
                }
                return;
        }
    }

    std::size_t depth_ = 0;
    bool done_ = false;
    bool in_string_ = false;
    bool escape_ = false;
    bool string_is_key_ = false;
    Slot string_slot_ = Slot::None;
    Slot literal_ = Slot::None;
    bool expect_key_ = false;
    bool after_key_ = false;
    bool expect_value_ = false;
    std::string key_;
    bool key_over_ = false;
    std::string raw_;
    bool over_ = false;
    std::optional<std::string> id_;
    std::optional<std::string> method_;
};

// Reads lines from a descriptor; over-long lines are skipped whole and reported.
class LineReader {
  public:
    explicit LineReader(int fd) : fd_(fd) {}
    // The next line (trailing CR dropped), an over-long marker, or none at the end.
    struct Line {
        std::string text;
        bool too_long = false;
        // Of an over-long line: what a shallow scan found of its top level.
        TopLevelScan scan;
    };
    std::optional<Line> next() {
        Line line;
        for (;;) {
            const auto nl = buffer_.find('\n', scanned_);
            if (nl != std::string::npos) {
                if (nl > kMaxLineBytes && !skipping_) {
                    skipping_ = true;
                    skipped_ = {};
                }
                if (!skipping_) {
                    line.text = buffer_.substr(0, nl);
                    if (!line.text.empty() && line.text.back() == '\r')
                        line.text.pop_back();
                } else {
                    skipped_.feed(std::string_view(buffer_).substr(0, nl));
                    line.scan = std::move(skipped_);
                }
                line.too_long = skipping_;
                buffer_.erase(0, nl + 1);
                scanned_ = 0;
                skipping_ = false;
                return line;
            }
            scanned_ = buffer_.size();
            if (buffer_.size() > kMaxLineBytes) {
                // The line is dropped as it comes; only its top level's id and method are kept.
                if (!skipping_)
                    skipped_ = {};
                skipping_ = true;
                skipped_.feed(buffer_);
                buffer_.clear();
                scanned_ = 0;
            }
            char chunk[65536];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (skipping_) {
                    skipping_ = false;
                    skipped_.feed(buffer_);
                    buffer_.clear();
                    Line last{{}, true, std::move(skipped_)};
                    return last;
                }
                if (buffer_.empty())
                    return std::nullopt;
                line.text = std::move(buffer_);
                buffer_.clear();
                if (!line.text.empty() && line.text.back() == '\r')
                    line.text.pop_back();
                return line;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

  private:
    int fd_;
    std::string buffer_;
    std::size_t scanned_ = 0;
    bool skipping_ = false;
    TopLevelScan skipped_;
};

const ToolError kFailedInside{ToolErrorCode::Failed, "The request failed inside the bridge."};
const ToolError kArgumentsTooLarge{ToolErrorCode::TooLarge, "The arguments are too large."};
const ToolError kTooManyWaiting{ToolErrorCode::RateLimited,
                                "Too many requests in a short time. Wait a moment and try again."};
const ToolError kTooLate{ToolErrorCode::Expired, "The app did not answer in time. Ask the user to check the app."};

using Answer = std::function<void(std::optional<json::Value>)>;

// One tools/call from its arrival to its one answer: the relay's, the deadline's, a withdrawal's,
// or silence when the assistant cancelled it. Whichever comes first answers; the rest are dropped.
struct PendingCall {
    json::Value id;
    const tavel_app::ai::ToolSpec* spec = nullptr;
    std::string client;
    json::Value arguments;
    Clock::time_point arrived;
    Clock::time_point deadline;
    Answer answer;
    CallTicket ticket;
    // The host's token for progress notifications, when it asked for them.
    std::optional<json::Value> progress_token;
    Clock::time_point next_progress;
    std::uint64_t progress_sent = 0;

    // Writes a progress notification unless the call has its answer: none ever follows one.
    void progress(const std::function<void(const json::Value&)>& write) {
        std::lock_guard lock(mutex);
        if (answered)
            return;
        json::Object params;
        params.insert("progressToken", *progress_token);
        params.insert("progress", ++progress_sent);
        params.insert("message", "Waiting for the app.");
        json::Object note;
        note.insert("jsonrpc", "2.0");
        note.insert("method", "notifications/progress");
        note.insert("params", std::move(params));
        write(note);
    }

    bool finish(std::optional<json::Value> reply) {
        {
            std::lock_guard lock(mutex);
            if (answered)
                return false;
            answered = true;
        }
        answer(std::move(reply));
        return true;
    }
    bool finish_with(const ToolResult& outcome) { return finish(result_response(id, make_tool_result(outcome))); }
    bool done() const {
        std::lock_guard lock(mutex);
        return answered;
    }

  private:
    mutable std::mutex mutex;
    bool answered = false;
};

// The calls in the order they came, carried to the editor one at a time by one worker thread,
// with one timer thread for every call's deadline: a burst of calls costs no thread of its own.
// Deadlines count from arrival and calls arrive in order, so the earliest deadline is always the
// call on the connection or the first in line.
class Relay {
  public:
    Relay(std::shared_ptr<BridgeState> state, std::chrono::milliseconds timeout, McpPacing pacing,
          std::function<void(const json::Value&)> notify)
        : state_(std::move(state)), timeout_(timeout), pacing_(pacing), notify_(std::move(notify)) {}

    ~Relay() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        timer_wake_.notify_all();
        if (worker_)
            worker_->join();
        if (timer_)
            timer_->join();
    }

    // Called by the one reading thread only, which keeps the deadlines in arrival order.
    void enqueue(std::shared_ptr<PendingCall> call) {
        call->arrived = Clock::now();
        call->deadline = call->arrived + timeout_;
        call->next_progress = call->arrived + pacing_.progress_every;
        bool wake_timer = false;
        bool full = false;
        {
            std::lock_guard lock(mutex_);
            start_threads();
            full = queue_.size() >= kMaxWaitingCalls;
            if (worker_ && timer_ && !full) {
                // The timer may be waiting for a later moment than this call's first progress.
                wake_timer = timer_idle_ || call->progress_token.has_value();
                queue_.push_back(call);
                call.reset();
            }
        }
        if (call) {  // a full line, or the system gave no thread: this call fails, the server goes on
            call->finish_with(full ? kTooManyWaiting : kFailedInside);
            return;
        }
        work_.notify_one();
        if (wake_timer)
            timer_wake_.notify_one();
    }

    // The assistant cancelled a call: no answer, and it is not sent if it has not been.
    void cancel(const json::Value& id) {
        std::vector<std::shared_ptr<PendingCall>> hit;
        {
            std::lock_guard lock(mutex_);
            for (auto& c : queue_)
                if (c->id == id)
                    hit.push_back(c);
            std::erase_if(queue_, [&](const auto& c) { return c->id == id; });
            if (current_ && current_->id == id)
                hit.push_back(current_);
        }
        for (auto& c : hit) {
            c->finish(std::nullopt);
            c->ticket.withdraw();
        }
    }

    // The input ended: the assistant is gone, so nothing of it is sent any more, and the call on
    // the connection is withdrawn too, so that the editor does not ask the user (or make a
    // change) for nobody, and this process ends instead of waiting for an answer nobody reads.
    void input_ended() {
        std::deque<std::shared_ptr<PendingCall>> unsent;
        std::shared_ptr<PendingCall> current;
        {
            std::lock_guard lock(mutex_);
            unsent.swap(queue_);
            current = current_;
            stopping_ = true;
        }
        for (auto& c : unsent) {
            c->ticket.withdraw();
            c->finish_with(withdrawn_call());
        }
        if (current)
            current->ticket.withdraw();
        work_.notify_all();
        timer_wake_.notify_all();
    }

  private:
    void start_threads() {
        if (stopping_)
            return;
        if (!timer_)
            timer_ = state_->env.start_thread([this] { run_timer(); });
        if (!worker_)
            worker_ = state_->env.start_thread([this] { run_worker(); });
    }

    void run_worker() {
        for (;;) {
            std::shared_ptr<PendingCall> call;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (queue_.empty())
                    break;
                call = queue_.front();
                queue_.pop_front();
                current_ = call;
            }
            if (!call->done()) {
                ToolResult result;
                try {
                    std::optional<Clock::time_point> answer_by;
                    if (!call->progress_token)
                        answer_by = call->arrived + pacing_.answer_without_progress;
                    result = bridge_client_task(*state_, *call->spec, call->client, call->arguments, call->ticket,
                                                answer_by);
                } catch (...) {
                    result = kFailedInside;
                }
                call->finish_with(result);
                if (state_->waited_in_vain) {
                    // The calls that queued while this one waited for the editor share its answer.
                    std::deque<std::shared_ptr<PendingCall>> same;
                    {
                        std::lock_guard lock(mutex_);
                        same.swap(queue_);
                    }
                    for (auto& c : same)
                        c->finish_with(result);
                }
            }
            std::lock_guard lock(mutex_);
            current_.reset();
        }
        timer_wake_.notify_all();  // nothing is left to watch
    }

    // The calls waiting for progress notifications: the one on the connection and those in line.
    template <class F>
    void for_each_waiting(F&& f) {
        if (current_ && !current_->done())
            f(current_);
        for (auto& c : queue_)
            if (!c->done())
                f(c);
    }

    void run_timer() {
        std::unique_lock lock(mutex_);
        for (;;) {
            while (!queue_.empty() && queue_.front()->done())
                queue_.pop_front();
            std::optional<Clock::time_point> next;
            if (current_ && !current_->done())
                next = current_->deadline;
            else if (!queue_.empty())
                next = queue_.front()->deadline;
            for_each_waiting([&](const std::shared_ptr<PendingCall>& c) {
                if (c->progress_token && (!next || c->next_progress < *next))
                    next = c->next_progress;
            });
            if (!next) {
                if (stopping_ && !current_)
                    return;
                timer_idle_ = true;
                timer_wake_.wait(lock);
                timer_idle_ = false;
                continue;
            }
            if (Clock::now() < *next) {
                timer_wake_.wait_until(lock, *next);
                continue;
            }
            const auto now = Clock::now();
            std::vector<std::shared_ptr<PendingCall>> expired;
            if (current_ && current_->deadline <= now && !current_->done())
                expired.push_back(current_);
            while (!queue_.empty() && queue_.front()->deadline <= now) {
                expired.push_back(queue_.front());
                queue_.pop_front();
            }
            std::vector<std::shared_ptr<PendingCall>> progressed;
            for_each_waiting([&](const std::shared_ptr<PendingCall>& c) {
                if (c->progress_token && c->next_progress <= now) {
                    progressed.push_back(c);
                    c->next_progress = now + pacing_.progress_every;
                }
            });
            lock.unlock();
            for (auto& c : expired) {
                // A call still in line is withdrawn unsent; the one on the connection has its
                // own exchange ended, which the worker then gives up as a failed exchange.
                if (c->finish_with(kTooLate))
                    c->ticket.withdraw();
            }
            for (auto& c : progressed)
                c->progress(notify_);
            lock.lock();
        }
    }

    std::shared_ptr<BridgeState> state_;
    std::chrono::milliseconds timeout_;
    McpPacing pacing_;
    std::function<void(const json::Value&)> notify_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable timer_wake_;
    bool timer_idle_ = false;
    std::deque<std::shared_ptr<PendingCall>> queue_;
    std::shared_ptr<PendingCall> current_;
    bool stopping_ = false;
    std::optional<std::thread> worker_;
    std::optional<std::thread> timer_;
};

class Server {
  public:
    Server(int out_fd, std::shared_ptr<BridgeState> state, std::chrono::milliseconds timeout, McpPacing pacing)
        : out_fd_(out_fd), state_(state),
          relay_(std::move(state), timeout, pacing, [this](const json::Value& note) { write(note); }) {
        for (const auto& row : state_->tools)
            largest_args_ = std::max(largest_args_, row.args_limit);
    }

    bool initialized() const { return initialized_; }

    void input_ended() { relay_.input_ended(); }

    void handle_line(const LineReader::Line& line) {
        // A line refused unread still carries its id where a shallow scan finds one, or the
        // client would wait for an answer to an id it never gets.
        if (line.too_long) {
            if (auto id = line.scan.id()) {
                if (line.scan.is_tool_call())
                    write(result_response(*id, make_tool_result(kArgumentsTooLarge)));
                else
                    write(error_response(*id, -32600, "Invalid Request: the line is too long"));
                return;
            }
            write(error_response(nullptr, -32700, "Parse error: the line is too long"));
            return;
        }
        // A client's JSON encoder may cut a string inside a surrogate pair; that is read as U+FFFD
        // rather than refused, for the same reason.
        auto parsed = json::parse(line.text, {json::DuplicateKeys::LaterWins, json::LoneSurrogates::Replace});
        if (!parsed) {
            const auto kind = parsed.error().kind;
            if (kind == json::ParseError::Kind::NestingLimit || kind == json::ParseError::Kind::InvalidUtf8) {
                TopLevelScan scan;
                scan.feed(line.text);
                if (auto id = scan.id()) {
                    write(error_response(*id, -32600, "Invalid Request: " + json::to_string(parsed.error())));
                    return;
                }
            }
            write(error_response(nullptr, -32700, "Parse error: " + json::to_string(parsed.error())));
            return;
        }
        if (const json::Array* batch = parsed->if_array()) {
            if (batch->empty()) {
                write(error_response(nullptr, -32600, "Invalid Request: an empty batch"));
                return;
            }
            auto answers = std::make_shared<BatchAnswers>(batch->size());
            for (std::size_t i = 0; i < batch->size(); ++i)
                handle_message((*batch)[i], [this, answers, i](std::optional<json::Value> answer) {
                    answers->put(i, std::move(answer), *this);
                });
            return;
        }
        handle_message(*parsed, [this](std::optional<json::Value> answer) {
            if (answer)
                write(*answer);
        });
    }

  private:
    // Collects the answers of a batch and writes them as one array once all are in.
    struct BatchAnswers {
        explicit BatchAnswers(std::size_t n) : slots(n), left(n) {}
        void put(std::size_t i, std::optional<json::Value> answer, Server& server) {
            std::unique_lock lock(mutex);
            slots[i] = std::move(answer);
            if (--left != 0)
                return;
            json::Array out;
            for (auto& s : slots)
                if (s)
                    out.push_back(std::move(*s));
            lock.unlock();
            if (!out.empty())
                server.write(json::Value(std::move(out)));
        }
        std::mutex mutex;
        std::vector<std::optional<json::Value>> slots;
        std::size_t left;
    };

    void write(const json::Value& message) {
        std::string text = json::to_text(message);
        text += '\n';
        std::lock_guard lock(out_mutex_);
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(out_fd_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;  // the assistant went away; nothing else can be told
            done += static_cast<std::size_t>(n);
        }
    }

    void handle_message(const json::Value& message, const Answer& answer) {
        const json::Object* o = message.if_object();
        const json::Value* id = o ? o->find("id") : nullptr;
        const json::Value* method = o ? o->find("method") : nullptr;
        const json::Value* version = o ? o->find("jsonrpc") : nullptr;
        const bool id_ok = id && (id->is_string() || id->is_integer());
        if (!o || !version || version->if_string() != "2.0" || (id && !id_ok)) {
            answer(error_response(id_ok ? *id : json::Value(), -32600, "Invalid Request"));
            return;
        }
        if (!method) {
            // A response from the client carries a result or an error (we send no requests, so
            // it is dropped); anything else with an id is a request missing its method.
            if (id && !o->find("result") && !o->find("error"))
                answer(error_response(*id, -32600, "Invalid Request"));
            else
                answer(std::nullopt);
            return;
        }
        if (!method->is_string()) {
            answer(error_response(id ? *id : json::Value(), -32600, "Invalid Request"));
            return;
        }
        const std::string_view name = method->as_string();
        const json::Value empty_params = json::Object{};
        const json::Value* params = o->find("params");
        if (!params)
            params = &empty_params;
        if (!id) {  // a notification: never answered
            if (name == "notifications/cancelled")
                if (const json::Value* request = params->find("requestId"))
                    relay_.cancel(*request);
            answer(std::nullopt);
            return;
        }
        if (!params->is_object() && !params->is_array()) {
            answer(error_response(*id, -32602, "Invalid params"));
            return;
        }
        const bool known = name == "initialize" || name == "ping" || name == "tools/list" || name == "tools/call";
        if (!known) {
            answer(error_response(*id, -32601, "Method not found"));
            return;
        }
        if (name == "ping") {
            answer(result_response(*id, obj()));
            return;
        }
        if (name == "initialize") {
            initialize(*params);
            const json::Value* v = params->find("protocolVersion");
            answer(result_response(*id, server_info(state_->identity, v && v->is_string() ? v->as_string() : "")));
            initialized_ = true;
            return;
        }
        if (!initialized_) {
            answer(error_response(*id, -32600, "Invalid Request: initialize first"));
            return;
        }
        if (name == "tools/list") {
            answer(result_response(*id, list_tools(state_->tools)));
            return;
        }
        call_tool(*id, *params, answer);
    }

    void initialize(const json::Value& params) {
        client_ = "AI";
        if (const json::Value* info = params.find("clientInfo")) {
            const json::Value* title = info->find("title");
            const json::Value* name = info->find("name");
            if (title && title->is_string())
                client_ = std::string(title->as_string());
            else if (name && name->is_string())
                client_ = std::string(name->as_string());
        }
    }

    void call_tool(const json::Value& id, const json::Value& params, const Answer& answer) {
        const json::Value* name = params.find("name");
        const json::Value* args = params.find("arguments");
        if (!name || !name->is_string() || (args && !args->is_object() && !args->is_null())) {
            answer(error_response(id, -32602, "Invalid params: tools/call takes a name and an arguments object"));
            return;
        }
        const tavel_app::ai::ToolSpec* spec = tavel_app::ai::find_tool(state_->tools, name->as_string());
        if (!spec) {
            answer(result_response(id, make_tool_result(tavel_app::ai::unknown_tool_error())));
            return;
        }
        // Arguments no tool takes are refused on arrival rather than held in line for the editor
        // to refuse: a burst of large calls behind an open question would fill the memory.
        if (args && !tavel_app::ai::compact_size_within(*args, largest_args_)) {
            answer(result_response(id, make_tool_result(kArgumentsTooLarge)));
            return;
        }
        auto call = std::make_shared<PendingCall>();
        call->id = id;
        call->spec = spec;
        call->client = client_;
        call->arguments = args && args->is_object() ? *args : json::Value(json::Object{});
        call->answer = answer;
        if (const json::Value* meta = params.find("_meta"))
            if (const json::Value* token = meta->find("progressToken"); token && (token->is_string() || token->is_integer()))
                call->progress_token = *token;
        relay_.enqueue(std::move(call));
    }

    int out_fd_;
    std::shared_ptr<BridgeState> state_;
    std::mutex out_mutex_;
    std::atomic<bool> initialized_{false};
    std::string client_ = "AI";  // read and written on the reading thread only
    std::size_t largest_args_ = 0;
    Relay relay_;  // last: its threads end before the rest of the server goes
};

}  // namespace

json::Value server_info(const AppIdentity& identity, std::string_view requested_version) {
    std::string_view version = kProtocolVersions[0];
    for (auto v : kProtocolVersions)
        if (v == requested_version)
            version = v;
    json::Object capabilities;
    capabilities.insert("tools", obj());
    json::Object info;
    info.insert("name", identity.identifier);
    info.insert("title", identity.product_name);
    info.insert("version", identity.version);
    json::Object r;
    r.insert("protocolVersion", version);
    r.insert("capabilities", std::move(capabilities));
    r.insert("serverInfo", std::move(info));
    r.insert("instructions", fmt::format("Tools that work in {0}, which must be running with VO Duzuduv turned on. "
                                         "The user approves every change in {0}, and every change can be undone there.",
                                         identity.product_name));
    return r;
}

json::Value list_tools(std::span<const tavel_app::ai::ToolSpec> tools) {
    json::Array list;
    for (const auto& row : tools) {
        json::Object annotations;
        annotations.insert("title", row.title);
        annotations.insert("readOnlyHint", row.kind == tavel_app::ai::ToolKind::ReadOnly);
        json::Object t;
        t.insert("name", row.name);
        t.insert("title", row.title);
        t.insert("description", row.description);
        t.insert("inputSchema", row.schema());
        t.insert("annotations", std::move(annotations));
        list.push_back(std::move(t));
    }
    json::Object r;
    r.insert("tools", std::move(list));
    return r;
}

json::Value make_tool_result(const ToolResult& outcome) {
    json::Array content;
    json::Object r;
    auto text_item = [](std::string_view text) {
        json::Object item;
        item.insert("type", "text");
        item.insert("text", text);
        return item;
    };
    if (const auto* out = std::get_if<ToolOutput>(&outcome)) {
        content.push_back(text_item(out->text));
        if (out->image) {
            json::Object image;
            image.insert("type", "image");
            image.insert("data", out->image->data);
            image.insert("mimeType", out->image->mime);
            content.push_back(std::move(image));
        }
        r.insert("content", std::move(content));
        // Only an object may stand as structured content.
        if (out->data && out->data->is_object())
            r.insert("structuredContent", *out->data);
        r.insert("isError", false);
    } else {
        content.push_back(text_item(std::get<ToolError>(outcome).message));
        r.insert("content", std::move(content));
        r.insert("isError", true);
    }
    return r;
}

int serve_mcp(int in_fd, int out_fd, std::shared_ptr<BridgeState> state, std::chrono::milliseconds call_timeout,
              McpPacing pacing) {
    bool initialized = false;
    {
        Server server(out_fd, std::move(state), call_timeout, pacing);
        LineReader reader(in_fd);
        while (auto line = reader.next()) {
            if (line->text.empty() && !line->too_long)
                continue;
            server.handle_line(*line);
        }
        server.input_ended();
        initialized = server.initialized();
    }  // waits for the call on the connection, if any
    return initialized ? 0 : 1;
}

int run_mcp_server(AppIdentity identity, McpPacing pacing) {
    auto paths = locate_ai_connect(identity.app_id);
    if (!paths)
        return 1;
    auto allowed = allowed_peer();
    if (!allowed)
        return 1;
    ::signal(SIGPIPE, SIG_IGN);
    auto state = std::make_shared<BridgeState>();
    state->identity = std::move(identity);
    state->paths = std::move(*paths);
    state->allowed = std::move(*allowed);
    state->tools = tavel_app::ai::tool_table();
    if (can_open_windows([](const char* name) { return std::getenv(name); }))
        state->env.start_editor = start_editor_detached;
    state->env.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    return serve_mcp(STDIN_FILENO, STDOUT_FILENO, std::move(state), std::chrono::seconds(900), pacing);
}

}  // namespace shell::ai::mcp
