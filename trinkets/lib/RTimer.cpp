/*
 * A timer that the application's main loop polls through a task. Each constructor makes the task
 * and adds it to the app, and the destructor and a drop remove it. On each pass, `tick` fires only
 * while the timer is running and once more than `interval_` milliseconds have passed since
 * `last_`. Firing raises "execute", or, once "colorCycling" has set `actionLink_`, calls that
 * link, which rotates a range of the main host's palette. A fired "execute" may drop the timer, so
 * `tick` checks for that before it touches `last_`.
 */
#include "trinkets/lib/RTimer.h"

#include <cstdint>
#include <cstdlib>

#include <windows.h>

#include "framework/OMApp.h"
#include "framework/OMCanvas.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMMemCanvas.h"
#include "framework/OMRGBColor.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

TrinketRecord record("RTimer", &RTimer::create);

}  // namespace

RTimer::RTimer(int interval) : interval_(interval), last_(timeGetTime())
{
  makeTask();
}

// A copy restarts its clock now. `running_` keeps its default of 0 and `actionLink_` stays empty,
// so a copy starts paused and raises "execute" when it fires.
RTimer::RTimer(const RTimer& other)
    : OMScriptableObject(other), interval_(other.interval_), last_(timeGetTime())
{
  makeTask();
}

RTimer::~RTimer()
{
  stopTicking();
}

void RTimer::dropWhileHeld()
{
  // A dropped timer fires no more.
  stopTicking();
  OMScriptableObject::dropWhileHeld();
}

void RTimer::stopTicking()
{
  // The link is cleared, so a task that is still called after this raises "execute" instead of
  // cycling colours.
  actionLink_.reset();
  if (OMApp* app = OMApp::instance()) app->removeTask(task_.get());
}

void RTimer::makeTask()
{
  const OMLinkToObj<RTimer> link(this, &RTimer::tick);
  task_ = std::make_unique<OMTask>(&link, 0);
  if (OMApp* app = OMApp::instance()) app->addTask(task_.get());
}

std::unique_ptr<OMScriptableObject> RTimer::create()
{
  // The interval, in milliseconds, is the one script argument.
  return std::make_unique<RTimer>(readDecimalInteger(popScriptArg()));
}

std::unique_ptr<OMScriptableObject> RTimer::clone() const
{
  auto copy = std::make_unique<RTimer>(*this);
  copyMembers(copy.get());
  return copy;
}

void RTimer::registerMembers()
{
  const OMLinkToObj<RTimer> setter(this, &RTimer::setInterval, 0);
  addProperty("frameCount", &setter, nullptr);
  addMethod("colorCycling", OMLinkToObj<RTimer>(this, &RTimer::colorCyclingMember));
  addMethod("start", OMLinkToObj<RTimer>(this, &RTimer::startMember));
  addMethod("pause", OMLinkToObj<RTimer>(this, &RTimer::pauseMember));
  addEvent("execute");
}

OMWord RTimer::tick()
{
  if (!running_) return 0;
  // A negative interval fires on every pass, even one in which the clock stood still.
  if (interval_ >= 0 && timeGetTime() - last_ <= static_cast<std::uint32_t>(interval_)) return 0;
  if (actionLink_) {
    // A copy is called, so the call does not depend on `actionLink_` staying the same while it
    // runs.
    std::unique_ptr<OMLink> link = actionLink_->clone();
    link->call();
  } else {
    raise("execute");
  }
  // The "execute" procedure may have dropped the timer.
  if (isDropped()) return 0;
  last_ = timeGetTime();
  return 0;
}

OMWord RTimer::cycleColors()
{
  OMTrinketWindow* host = OMTrinketWindow::mainHost();
  OMMemCanvas* canvas = host ? host->offscreen() : nullptr;
  if (!canvas) return 0;
  OMRGBColor colors[OMCanvas::paletteSize];
  canvas->getPalette(colors);
  // With `first_` 10, `groups_` 3 and `groupSize_` 2, `last` is 14. Entries 14 and 15 are kept,
  // 10..13 move up to 12..15, and the kept pair goes to 10..11. The range 10..15 thus rotates by
  // one group.
  const int last = first_ + (groups_ - 1) * groupSize_;
  OMRGBColor kept[OMCanvas::paletteSize];
  for (int i = 0; i < groupSize_; ++i)
    kept[i] = colors[last + i];
  for (int i = last - 1; i >= first_; --i)
    colors[i + groupSize_] = colors[i];
  for (int i = 0; i < groupSize_; ++i)
    colors[first_ + i] = kept[i];
  host->setPalette(colors, 0);
  host->repaintWindow();
  return 0;
}

OMWord RTimer::setInterval(OMWord text)
{
  interval_ = readDecimalInteger(reinterpret_cast<const char*>(text));
  return 1;
}

OMWord RTimer::startMember()
{
  running_ = 1;
  // Starting resets the clock, so the first firing comes a full interval later.
  last_ = timeGetTime();
  return 1;
}

OMWord RTimer::pauseMember()
{
  running_ = 0;
  return 1;
}

OMWord RTimer::colorCyclingMember()
{
  const int f = readDecimalInteger(popScriptArg());
  const int c = readDecimalInteger(popScriptArg());
  const int n = readDecimalInteger(popScriptArg());
  // Ranges that leave the 256-entry table are refused; the timer keeps raising "execute".
  if (f < 0 || c < 1 || n < 1 || std::int64_t(f) + std::int64_t(c) * n > OMCanvas::paletteSize)
    return 0;
  first_ = f;
  groups_ = c;
  groupSize_ = n;
  const OMLinkToObj<RTimer> step(this, &RTimer::cycleColors);
  actionLink_ = step.clone();
  return 1;
}
