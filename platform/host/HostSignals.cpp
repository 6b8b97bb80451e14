/*
 * Signal handlers only bump atomic counters, and the main thread compares them with what
 * exitRequestPassed last recorded. One new signal asks for a close, while a second signal or a
 * lost display asks for the session to end, and that is reported once. requestsMade counts each
 * signal and the first display loss, for callers that poll om_exitRequestCount.
 */
#include "platform/host/HostSignals.h"

#include <signal.h>

#include <atomic>
#include <cstdio>

namespace omhost {
namespace {

std::atomic<int> signalsReceived{0};
std::atomic<int> lastSignal{0};
std::atomic<bool> displayGone{false};
std::atomic<unsigned> requestsMade{0};

// Main-thread bookkeeping of what the message queue has passed on.
struct Passed {
  int signals = 0;
  bool endSession = false;
};

Passed& passed()
{
  // Touched only by the main thread, so it needs no atomics.
  static Passed state;
  return state;
}

extern "C" void onExitSignal(int number)
{
  lastSignal.store(number);
  signalsReceived.fetch_add(1);
  requestsMade.fetch_add(1);
}

}  // namespace

void catchExitSignals()
{
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = &onExitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGTERM, SIGINT, SIGHUP})
    sigaction(number, &action, nullptr);
}

ExitRequest pendingExitRequest()
{
  const Passed& state = passed();
  if (state.endSession) return ExitRequest::none;
  const int received = signalsReceived.load();
  // A second signal escalates even when the first close has not been passed yet: received 2 with
  // state.signals 0 gives endSession, not close.
  if (displayGone.load() || received >= 2) return ExitRequest::endSession;
  return received > state.signals ? ExitRequest::close : ExitRequest::none;
}

void exitRequestPassed(ExitRequest request)
{
  Passed& state = passed();
  state.signals = signalsReceived.load();
  if (request == ExitRequest::endSession) state.endSession = true;
}

void reportDisplayLost()
{
  // exchange lets only the first report count a request and print the message.
  if (displayGone.exchange(true)) return;
  requestsMade.fetch_add(1);
  std::fputs("om: the display has gone away; the program ends\n", stderr);
}

bool displayLost()
{
  return displayGone.load();
}

}  // namespace omhost

void om_catchExitSignals()
{
  omhost::catchExitSignals();
}

const std::atomic<unsigned>& om_exitRequestCount()
{
  return omhost::requestsMade;
}

int om_exitSignal()
{
  // A lost display reads as a hangup and takes precedence over any signal received.
  if (omhost::displayLost()) return SIGHUP;
  return omhost::signalsReceived.load() > 0 ? omhost::lastSignal.load() : 0;
}
