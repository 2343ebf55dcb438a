#pragma once

#include <expected>
#include <string>

namespace muxling {

// Notes the parent as seen at start, so the sandbox can tell if it has already gone.
void remember_parent();

// Locks the process in for good: SIGPIPE ignored, death with the parent, no new privileges, a
// 4 GiB address-space cap, no core files, and a system-call allowlist that leaves reading,
// writing, memory and clocks, and read-only opening. Fails with the system's text.
std::expected<void, std::string> apply_job_sandbox();

// The self-test mode: the sandbox, then the three probes; 0 held, 1 broke out, 3 not applied.
int sandbox_self_test(const char* must_read, const char* must_not_read);

}  // namespace muxling
