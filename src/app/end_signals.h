#pragma once

namespace tavrin {

// SIGTERM (what a desktop session sends at logout), SIGINT (Ctrl+C in a terminal) and SIGHUP
// (the terminal closed) end the game through EndRequest: the main loop saves and closes instead
// of the process dying with unsaved data. A second such signal ends the process at once, for
// a game that no longer responds.
void InstallEndSignals();

// The signal's name for people ("SIGTERM").
const char* EndSignalName(int signal);

}  // namespace tavrin
