#pragma once

#include <expected>
#include <string>

namespace muxling {

// Notes the parent as seen at start, so the sandbox can tell if it has already gone.
void remember_parent();

// Locks the process in for good: every descriptor above standard error closed, SIGPIPE ignored,
// death with the parent, no new privileges, a 4 GiB address-space cap, no core files, no file
// opened by name (Landlock where the kernel has it, else no opening at all), and a system-call
// allowlist that leaves reading, writing, memory and clocks. Fails with the system's text.
std::expected<void, std::string> apply_job_sandbox();

// The same, with the one file at `readable` opened for reading just before the confinement: its
// descriptor, or -1 when it could not be opened.
std::expected<int, std::string> apply_job_sandbox_reading(const char* readable);

// The self-test mode: the sandbox, then the three probes; 0 held, 1 broke out, 3 not applied.
int sandbox_self_test(const char* must_read, const char* must_not_read);

}  // namespace muxling
