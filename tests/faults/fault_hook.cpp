// The fault seam of the test build: counts the writes, flushes, syncs, closes
// and renames of files and the creations of keyed saves' temporary files, and
// makes the chosen ones fail.
//
// The programs built with it (71040_faults) take the choice from the
// environment, read at the first operation:
//   VARN_FAULT_AT=n      the n-th operation fails;
//   VARN_FAULT_FROM=1    and every one after it too;
//   VARN_FAULT_LOG=path  the name of the file of the first failure is
//                        written there (nothing when none failed);
//   VARN_FAULT_KILL=n    the run kills itself (SIGKILL) just before the n-th
//                        operation, as a kill from outside at that moment.
// Unit tests set it with fault_at.
#include "fault_hook.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/reports/output.h"
#include "engine/run/faults.h"

namespace {

struct FaultPlan {
    bool chosen = false;  // the environment was read, or fault_at called
    unsigned long at = 0;
    bool from_then_on = false;
    unsigned long kill_at = 0;
    const char* log = nullptr;
    unsigned long passed = 0;
    bool logged = false;
};

FaultPlan plan;

void read_environment() {
    plan.chosen = true;
    if (const char* at = std::getenv("VARN_FAULT_AT")) plan.at = std::strtoul(at, nullptr, 10);
    if (const char* from = std::getenv("VARN_FAULT_FROM")) plan.from_then_on = std::strcmp(from, "1") == 0;
    if (const char* kill = std::getenv("VARN_FAULT_KILL")) plan.kill_at = std::strtoul(kill, nullptr, 10);
    plan.log = std::getenv("VARN_FAULT_LOG");
}

void log_failure(std::string_view name) {
    plan.logged = true;
    if (plan.log == nullptr) return;
    const int fd = open(plan.log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::string line = std::string(name) + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        // The test then finds no name and fails.
    }
    close(fd);
}

}  // namespace

void fault_at(unsigned long n, bool from_then_on) {
    plan = FaultPlan{};
    plan.chosen = true;
    plan.at = n;
    plan.from_then_on = from_then_on;
}

unsigned long fault_points_passed() { return plan.passed; }

int fault_injected(const OutStream& stream) {
    if (!plan.chosen) read_environment();
    ++plan.passed;
    if (plan.kill_at != 0 && plan.passed == plan.kill_at) std::raise(SIGKILL);
    if (plan.at == 0) return 0;
    const bool fail = plan.from_then_on ? plan.passed >= plan.at : plan.passed == plan.at;
    if (fail && !plan.logged) log_failure(stream.name);
    return fail;
}
