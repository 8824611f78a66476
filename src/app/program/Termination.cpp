#include "app/program/Termination.h"

#include <atomic>
#include <csignal>

namespace app {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void onTerminationSignal(int) { requested.store(true, std::memory_order_relaxed); }

}  // namespace

void installTerminationHandler() {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    // Once only: a game that does not end on the first request (stuck somewhere) ends on the second,
    // as Ctrl-C pressed twice expects, by the system's default action.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool terminationRequested() { return requested.load(std::memory_order_relaxed); }

}  // namespace app
