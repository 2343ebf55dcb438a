/*
 * Holds two process-wide slots, a maker function and the installed session; making a session only
 * returns it, and the caller must install it.
 */
#include "shell/run/assistant_session.h"

namespace shell::run {
namespace {

AssistantSessionMaker& maker() {
    static AssistantSessionMaker m;
    return m;
}

std::unique_ptr<AssistantSession>& installed() {
    static std::unique_ptr<AssistantSession> session;
    return session;
}

}  // namespace

void set_assistant_session_maker(AssistantSessionMaker m) { maker() = std::move(m); }

// Null while no maker is set.
std::unique_ptr<AssistantSession> make_assistant_session() { return maker() ? maker()() : nullptr; }

AssistantSession* assistant_session() { return installed().get(); }

// Destroys the session installed before, so pointers from assistant_session to it end here.
void install_assistant_session(std::unique_ptr<AssistantSession> session) { installed() = std::move(session); }

}  // namespace shell::run
