#include "game/GlobalTimer.h"

GlobalTimer::GlobalTimer(std::uint64_t periodMs, std::uint64_t retryMs, const char* name,
                         std::uint32_t flags, std::uint32_t now)
    : period_(periodMs),
      retry_(retryMs),
      lastLook_(now),
      untilDue_(periodMs),
      name_(name ? name : ""),
      eventName_(name_ + "Event"),
      flags_(flags | countsDisables)
{
}

void GlobalTimer::disable()
{
  if (flags_ & countsDisables) ++disabledCount_;
}

void GlobalTimer::enable()
{
  if (flags_ & countsDisables) --disabledCount_;
}

void GlobalTimer::holdForPress()
{
  if (!(flags_ & holdsWhilePressed)) return;
  ++disabledCount_;
  ++pressHolds_;
}

void GlobalTimer::releaseFromPress()
{
  if (pressHolds_ == 0) return;
  --pressHolds_;
  --disabledCount_;
}

bool GlobalTimer::step(std::uint32_t now)
{
  // The clock may wrap between looks: what counts is the distance it went.
  const std::uint32_t went = now - lastLook_;
  lastLook_ = now;
  if (went < untilDue_) {
    untilDue_ -= went;
    return false;
  }
  if (disabledCount_ > 0) {
    // The next look is a retry after the time it was due.
    const std::uint64_t late = went - untilDue_;
    untilDue_ = retry_ > late ? retry_ - late : 0;
    return false;
  }
  untilDue_ = period_;
  return true;
}
