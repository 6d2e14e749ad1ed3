/*
 * Routes SIGTERM, SIGINT and SIGHUP into EndRequest so the main loop can end the game, and names
 * those signals in messages.
 */
#include "app/end_signals.h"

#include <csignal>

#include "platform/platform.h"

namespace tavrin {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnEndSignal(int signal) {
    EndRequest::Raise(signal);
}

}  // namespace

void InstallEndSignals() {
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // Once: the next one takes the default action and ends the process.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int signal : kEndSignals) sigaction(signal, &action, nullptr);
}

const char* EndSignalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            // Any other number, including the display-lost reason, gets a generic phrase.
            return "a signal";
    }
}

}  // namespace tavrin
