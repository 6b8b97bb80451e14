/*
 * A script-driven animation. It keeps its own clock in 1/60 s ticks from timeGetTime, and tick
 * takes one step every stepDelay_ ticks. startToon and stopToon set the range, direction and
 * plays. step shows current_, moves it toward to_, and at the end rewinds, counts a play or goes
 * idle and raises "finished". Showing a frame can drop the toon, so the steps after it check
 * isDropped. Script members read and set frames, rate, visibility, cursor and touch behaviour.
 */
#include "assessment/src/RToon.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "assessment/src/ProgramFiles.h"
#include "framework/OMLinkToObj.h"
#include "framework/OMSystem.h"
#include "trinkets/lib/ScriptCoordinate.h"
#include "trinkets/src/OMDrawLayer.h"
#include "trinkets/src/OMFrameEntry.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {

TrinketRecord record("RToon", &RToon::create, TrinketRecord::assessmentEditionOnly);

using Link = OMLinkToObj<RToon>;

constexpr int ticksPerSecond = 60;

long ticks()
{
  // Milliseconds become ticks in 64 bits, so the product with 60 does not overflow: 1000 ms gives
  // 60 ticks.
  return static_cast<long>(static_cast<unsigned long long>(timeGetTime()) * ticksPerSecond / 1000);
}

int numberOf(OMWord text)
{
  return readDecimalInteger(reinterpret_cast<const char*>(text));
}

}  // namespace

RToon::RToon(std::unique_ptr<OMIStream> stream, int x, int y, int id, int visible, int firstFrame,
             int live, OMTrinketWindow* host)
    : OMAnimation(std::move(stream), x, y, host), id_(id), live_(live)
{
  // The animation is paused and placed before its first frame is shown. The frame count is cached,
  // the resource's rate is taken, and a live toon also starts the animation's own playback.
  pause();
  setPosition(x, y);
  showFrame(firstFrame);
  setVisible(visible);
  frameCount_ = frameCount();
  setRate(frameRate());
  if (live_) OMAnimation::start();
  nextStep_ = ticks() + stepDelay_;
}

RToon::~RToon() = default;

std::unique_ptr<OMScriptableObject> RToon::create()
{
  // The animation is placed before the cartoon moves it, so the place is held at once.
  const int x = coordinateOf(popScriptArg());
  const int y = coordinateOf(popScriptArg());
  int n[4];
  for (int& value : n)
    value = readDecimalInteger(popScriptArg());
  std::unique_ptr<OMIStream> stream = resourceById(n[0], "ASEQ");
  if (!stream) return nullptr;
  auto toon = std::make_unique<RToon>(std::move(stream), x, y, n[0], n[1], n[2], n[3],
                                      OMTrinketWindow::mainHost());
  // A missing resource, or one with no sequences, makes no toon.
  if (toon->sequenceCount() == 0) return nullptr;
  return toon;
}

void RToon::registerMembers()
{
  for (const char* event : {"finished", "hit", "rectHit", "dblClick"})
    addEvent(event);
  addMethod("startToon", Link(this, &RToon::startToonMember));
  addMethod("stopToon", Link(this, &RToon::stopToonMember));
  addMethod("stamp", Link(this, &RToon::stampMember));
  addProperty("visible", Link(this, &RToon::setVisibleMember, 0),
              Link(this, &RToon::getVisible, 0));
  addProperty("rate", Link(this, &RToon::setRateMember, 0), Link(this, &RToon::getRate, 0));
  addProperty("frame", Link(this, &RToon::setFrameMember, 0), Link(this, &RToon::getFrame, 0));
  addProperty("status", Link(this, &RToon::ignore, 0), Link(this, &RToon::getStatus, 0));
  // These four properties have a setter only, with a null getter.
  const Link movable(this, &RToon::setMovableMember, 0), offsetBy(this, &RToon::setOffsetMember, 0),
      hot(this, &RToon::setHot, 0), touchy(this, &RToon::setTouchyMember, 0);
  addProperty("movable", &movable, nullptr);
  addProperty("offset", &offsetBy, nullptr);
  addProperty("frames", Link(this, &RToon::ignore, 0), Link(this, &RToon::getFrames, 0));
  addProperty("width", Link(this, &RToon::ignore, 0), Link(this, &RToon::getWidth, 0));
  addProperty("height", Link(this, &RToon::ignore, 0), Link(this, &RToon::getHeight, 0));
  addProperty("hot", &hot, nullptr);
  addProperty("touchy", &touchy, nullptr);
}

void RToon::showFrame(int frame)
{
  // A frame already shown, or one outside 0..frameCount-1, is skipped.
  if (frame == shown_ || frame < 0 || frame >= frameCount()) return;
  shown_ = frame;
  setFrameIndex(frame, 1);
  if (!isDropped()) invalidate();
}

void RToon::setRate(int rate)
{
  // A rate below 1, from a script or a resource, counts as 1.
  rate_ = std::max(rate, 1);
  // Integer division: rate 15 gives 4 ticks and rate 60 gives 1. Above 60 the delay is 0, so every
  // tick steps.
  stepDelay_ = ticksPerSecond / rate_;
}

void RToon::startToon(int from, int to, int plays, int delay)
{
  from_ = current_ = from;
  to_ = to;
  // A play count of 0 plays once, and -1 plays for ever. A delay of 0 waits one step delay before
  // the second frame; the first frame shows at once.
  playsLeft_ = plays == 0 ? 1 : plays;
  status_ = from < to ? forward : from > to ? backward : showOne;
  nextStep_ = ticks() + (delay ? delay : stepDelay_);
  showFrame(from);
  if (!isDropped()) show();
}

void RToon::stopToon(int frame)
{
  // The next step shows this frame and goes idle.
  current_ = frame;
  status_ = showOne;
  nextStep_ = ticks() + stepDelay_;
  show();
}

void RToon::tick()
{
  const long now = ticks();
  if (now < nextStep_) return;
  nextStep_ = now + stepDelay_;
  step();
}

void RToon::step()
{
  if (status_ == showOne) {
    showFrame(current_);
    status_ = idle;
    return;
  }
  if (status_ != forward && status_ != backward) return;
  // From 2 to 4 with 2 plays, the steps show 2, 3 and 4 and rewind with one play left. They then
  // show 2, 3 and 4 again and go idle with "finished".
  showFrame(current_);
  if (isDropped()) return;
  // A live toon restarts the animation's playback on every step.
  if (live_) OMAnimation::start();
  if (current_ != to_) {
    current_ += status_ == forward ? 1 : -1;
    return;
  }
  current_ = from_;
  if (playsLeft_ == -1) return;
  // A count below 1 (other than for ever) is spent by this run, as 0 is.
  if (playsLeft_ > 1) {
    --playsLeft_;
    return;
  }
  playsLeft_ = 0;
  status_ = idle;
  raise("finished");
}

bool RToon::containsPoint(const OMPoint& point) const
{
  // Only the rectangle is tested here, so presses beside the drawn pixels still arrive.
  return rect().containsPoint(point);
}

bool RToon::onDrawnPixel() const
{
  return OMAnimation::containsPoint(currentEventMousePoint());
}

void RToon::onMouseDown()
{
  OMAnimation::onMouseDown();
  // "hit" is raised on a drawn pixel and "rectHit" elsewhere in the rectangle.
  raise(onDrawnPixel() ? "hit" : "rectHit");
}

// The stage raises "dblClick" on the trinket it hit, within the rectangle: off the drawn
// pixels the press ends here, so that nothing is raised.
void RToon::onDoubleClick()
{
  OMAnimation::onDoubleClick();
  if (!onDrawnPixel()) grabInput(0, 0);
}

void RToon::onFlyOn()
{
  OMAnimation::onFlyOn();
  // A hot toon shows the hover cursor and any other shows the default one.
  if (hot_)
    showHoverCursor();
  else
    showDefaultCursor();
}

OMWord RToon::startToonMember()
{
  // The four arguments are popped in the order from, to, plays, delay.
  const int from = readDecimalInteger(popScriptArg());
  const int to = readDecimalInteger(popScriptArg());
  const int plays = readDecimalInteger(popScriptArg());
  const int delay = readDecimalInteger(popScriptArg());
  startToon(from, to, plays, delay);
  return 1;
}

OMWord RToon::stopToonMember()
{
  stopToon(readDecimalInteger(popScriptArg()));
  return 1;
}

OMWord RToon::stampMember()
{
  OMTrinketWindow* stage = window();
  // With no stage, background layer or canvas, nothing is drawn.
  OMDrawLayer* layer = stage ? stage->background() : nullptr;
  OMCanvas* canvas = layer ? layer->canvas() : nullptr;
  if (!canvas) return 1;
  // Frame entry -1 is drawn at the toon's position onto the background.
  const OMFrameEntry* entry = frameEntry(-1);
  if (entry && entry->isDisplayable()) drawImage(entry->image, x(), y(), canvas, nullptr);
  invalidate();
  return 1;
}

OMWord RToon::getVisible(OMWord buffer)
{
  return writeNumber(buffer, isVisible());
}

OMWord RToon::setVisibleMember(OMWord text)
{
  // Any nonzero number counts as visible.
  setVisible(numberOf(text) ? 1 : 0);
  return 1;
}

OMWord RToon::getRate(OMWord buffer)
{
  return writeNumber(buffer, rate_);
}

OMWord RToon::setRateMember(OMWord text)
{
  setRate(numberOf(text));
  return 1;
}

OMWord RToon::getFrame(OMWord buffer)
{
  return writeNumber(buffer, shown_);
}

OMWord RToon::setFrameMember(OMWord text)
{
  const int frame = numberOf(text);
  // The range collapses to one frame. shown_ is then set to the number asked for, so "frame" reads
  // that number back even when showFrame skipped it.
  from_ = to_ = current_ = frame;
  showFrame(frame);
  shown_ = frame;
  return 1;
}

OMWord RToon::getStatus(OMWord buffer)
{
  return writeNumber(buffer, status_);
}

OMWord RToon::setMovableMember(OMWord text)
{
  setMovable(numberOf(text) ? 1 : 0);
  return 1;
}

OMWord RToon::setOffsetMember(OMWord text)
{
  int dx = numberOf(text);
  int dy = readDecimalInteger(popScriptArg());
  offset(dx, dy);
  return 1;
}

OMWord RToon::getFrames(OMWord buffer)
{
  // Gives the count cached at construction.
  return writeNumber(buffer, frameCount_);
}

OMWord RToon::getWidth(OMWord buffer)
{
  return writeNumber(buffer, rect().width());
}

OMWord RToon::getHeight(OMWord buffer)
{
  return writeNumber(buffer, rect().height());
}

OMWord RToon::setHot(OMWord text)
{
  // A hot toon is also made touchy, and onFlyOn reads hot_ to choose the cursor.
  hot_ = numberOf(text);
  setTouchy(hot_ ? 1 : 0);
  return 1;
}

OMWord RToon::setTouchyMember(OMWord text)
{
  setTouchy(numberOf(text) ? 1 : 0);
  return 1;
}

OMWord RToon::ignore(OMWord)
{
  return 1;
}
