// SIGTERM and SIGINT as a request to quit: the system's way (a shutdown, a service manager, Ctrl-C) of
// asking the game to end. The handler only raises a flag; the headless and desktop loops look at it
// between frames and quit the ordinary way, progress saved first. A second signal of the same kind
// ends the process at once.
#pragma once

namespace app {

// Installs the handlers (once, before the window opens: SDL keeps a handler it finds in place).
void installTerminationHandler();
bool terminationRequested();

}  // namespace app
