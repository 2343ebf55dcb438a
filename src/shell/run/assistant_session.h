#pragma once

#include <functional>
#include <memory>

namespace shell::run {

// The assistant connection of this run as the shell's start, menus and actions see it: off until
// the user turns it on.
class AssistantSession {
public:
    virtual ~AssistantSession() = default;
    virtual bool is_on() const = 0;
    virtual void turn_on() = 0;
    virtual void turn_off() = 0;
    // Runs after every change of is_on.
    std::function<void()> on_change;
};

// What makes the session at start; none where the assistant connection is not built in.
using AssistantSessionMaker = std::function<std::unique_ptr<AssistantSession>()>;
void set_assistant_session_maker(AssistantSessionMaker maker);
std::unique_ptr<AssistantSession> make_assistant_session();

// The application-wide record of the session, installed once by the first window.
AssistantSession* assistant_session();
void install_assistant_session(std::unique_ptr<AssistantSession> session);

}  // namespace shell::run
