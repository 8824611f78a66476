// SIGTERM and SIGINT ask the game to end: the first raises the flag the loops quit on, with progress
// saved; a second one, for a game that has not ended yet, ends it at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "app/program/Termination.h"

namespace {

// Runs in the death test's child: survives the first signal with the flag up, dies of the second.
void askTwice(int sig) {
    app::installTerminationHandler();
    if (app::terminationRequested()) _exit(3);
    raise(sig);
    if (!app::terminationRequested()) _exit(4);
    raise(sig);
    _exit(5);
}

TEST(Termination, TheFirstSignalAsksAndTheSecondEnds) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        EXPECT_EXIT(askTwice(sig), ::testing::KilledBySignal(sig), "");
    }
}

}  // namespace
