#pragma once

#include <cstdint>
#include <string>

// One of the scene's global timers: it expires every period while enabled and, while
// disabled, looks again after the retry delay. Times are milliseconds of the multimedia clock;
// periods are kept in 64 bits and counted down by the clock's steps, so that one longer than
// half the clock's round is far off rather than due at once.
class GlobalTimer {
 public:
  enum Flags : std::uint32_t {
    // "disableGlobalTimer" and "enableGlobalTimer" count; always set.
    countsDisables = 0x1,
    // Disabled while a mouse button is held on the stage.
    holdsWhilePressed = 0x2,
  };

  GlobalTimer(std::uint64_t periodMs, std::uint64_t retryMs, const char* name, std::uint32_t flags,
              std::uint32_t now);

  const std::string& name() const { return name_; }
  // The event scripts connect to: the name + "Event".
  const std::string& eventName() const { return eventName_; }
  std::uint32_t flags() const { return flags_; }
  int disabledCount() const { return disabledCount_; }

  void disable();
  void enable();
  // A press on the stage holds a timer with holdsWhilePressed; its release lets go only of
  // what a press held.
  void holdForPress();
  void releaseFromPress();

  // True when the timer expires now; the next expiry is then a period away.
  bool step(std::uint32_t now);

 private:
  std::uint64_t period_;
  std::uint64_t retry_;
  int disabledCount_ = 0;
  // The clock at the last look, and how long from then until the timer is due.
  std::uint32_t lastLook_;
  std::uint64_t untilDue_;
  std::string name_;
  std::string eventName_;
  std::uint32_t flags_;
  int pressHolds_ = 0;
};
