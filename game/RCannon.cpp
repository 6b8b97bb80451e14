/*
 * Script-made cannon whose frame follows the pointer. Its constructor adds it to a list of live
 * cannons and makes its hook the stage's input listener, keeping a copy of the listener it
 * replaced; mouseEvent passes each record on to that copy and then aims. aim uses frameToward to
 * choose one of frames 1-5 by the angle around a fixed pivot. release, run once from either the
 * drop or the destructor, takes the cannon off the list and splices its kept listener back into
 * the chain.
 */
#include "game/RCannon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "framework/OMIStream.h"
#include "framework/OMLinkToObj.h"
#include "game/WorldField.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

TrinketRecord cannonRecord("RCannon", &RCannon::create, TrinketRecord::gameEditionOnly);

constexpr double pi = 3.1415926535;

// Live cannons, oldest first; release searches this list for a later cannon that kept this
// cannon's hook.
std::vector<OMRef<RCannon>>& liveCannons()
{
  static std::vector<OMRef<RCannon>> cannons;
  return cannons;
}

int numberOf(OMWord text)
{
  return decimalValueOf(reinterpret_cast<const char*>(text));
}

}  // namespace

RCannon::RCannon(std::unique_ptr<OMIStream> stream, OMTrinketWindow* host)
    : OMAnimation(std::move(stream), noPosition, noPosition, host)
{
  liveCannons().emplace_back(this);
  if (host) {
    keptListener_ = cloneLink(host->inputListener());
    const OMLinkToObj<RCannon> hook(this, &RCannon::mouseEvent, 0);
    host->setInputListener(&hook);
  }
  setTouchy(0);
  // The frame turns toward the pointer at once, before any mouse event.
  aimAtPointer();
}

RCannon::~RCannon()
{
  release();
}

void RCannon::dropWhileHeld()
{
  OMAnimation::dropWhileHeld();
  release();
}

// The listener found goes back where this cannon's hook sits: on the stage, or kept by a
// cannon made later.
void RCannon::release()
{
  if (released_) return;
  released_ = true;
  auto& cannons = liveCannons();
  // Leaving the list first keeps the search below from finding this cannon itself.
  std::erase_if(cannons, [this](const OMRef<RCannon>& each) { return each.address() == this; });
  OMTrinketWindow* host = window();
  OMLink* listener = host ? host->inputListener() : nullptr;
  if (listener && listener->target() == this) {
    host->setInputListener(keptListener_.get());
    return;
  }
  // When a later cannon is on the stage, this hook sits inside the later cannon's kept chain. If A
  // and then B are made, the stage holds B, B keeps A, and A keeps the first listener; dropping A
  // hands A's kept listener to B, leaving stage, then B, then the first listener.
  for (const OMRef<RCannon>& each : cannons) {
    RCannon* later = each.get();
    if (later && later->keptListener_ && later->keptListener_->target() == this) {
      later->keptListener_ = std::move(keptListener_);
      return;
    }
  }
}

std::unique_ptr<OMScriptableObject> RCannon::create()
{
  const auto id = static_cast<std::uint16_t>(decimalValueOf(popScriptArg()));
  std::unique_ptr<OMIStream> stream = animationResolver ? animationResolver(id) : nullptr;
  // An id that does not resolve to a stream makes no cannon: null.
  if (!stream) return nullptr;
  return std::make_unique<RCannon>(std::move(stream), OMTrinketWindow::mainHost());
}

std::unique_ptr<OMScriptableObject> RCannon::clone() const
{
  return nullptr;
}

void RCannon::stateText(char* buffer, std::size_t size) const
{
  std::snprintf(buffer, size, "%d %d", rect().left(), rect().right());
}

void RCannon::registerMembers()
{
  OMAnimation::registerMembers();
  using Own = OMLinkToObj<RCannon>;
  addProperty("active", Own(this, &RCannon::setActive, 0), Own(this, &RCannon::getActive, 0));
  addProperty("visible", Own(this, &RCannon::setVisibleMember, 0),
              Own(this, &RCannon::getVisibleMember, 0));
  // frame is read-only.
  addProperty("frame", nullptr, Own(this, &RCannon::getFrame, 0));
}

int RCannon::frameToward(const OMPoint& point) const
{
  // dy grows upward from the pivot. A point on the cannon gives 3, a point straight above or below
  // the pivot keeps the current frame, and a point below the pivot's level gives that side's end
  // frame. Otherwise the angle decides: (420, 260) has dx 100 and dy 100, so 45 degrees and frame
  // 4; (170, 300) lies at about 158 degrees, so frame 1.
  const int dx = point.x - pivotX;
  const int dy = pivotY - point.y;
  if (rect().containsPoint(point)) return 3;
  if (dx == 0) return 0;
  if (dy < 0) return dx < 0 ? 1 : 5;
  const double angle = std::atan2(dy, dx) * 180 / pi;
  if (dx > 0) return angle <= 30 ? 5 : angle <= 60 ? 4 : 3;
  return angle <= 120 ? 3 : angle <= 150 ? 2 : 1;
}

void RCannon::aim(const OMPoint& point)
{
  if (!active_) return;
  if (const int frame = frameToward(point)) goToFrame(frame, 0);
}

void RCannon::aimAtPointer()
{
  if (window()) aim(window()->getMousePoint(nullptr));
}

// The listener found hears every record first; key records carry no point to aim at.
OMWord RCannon::mouseEvent(OMWord record)
{
  if (keptListener_) keptListener_->call(record);
  const auto* event = reinterpret_cast<const OMTrinketWindow::EventRecord*>(record);
  if (event && event->kind != 0) aim(event->point);
  return 0;
}

OMWord RCannon::getActive(OMWord buffer)
{
  // Reading active also turns the cannon toward the pointer while it is active.
  if (active_) aimAtPointer();
  return writeNumber(buffer, active_);
}

OMWord RCannon::setActive(OMWord text)
{
  // With 0, aim no longer turns the frame, and the frame shown stays.
  active_ = numberOf(text);
  return 1;
}

OMWord RCannon::getVisibleMember(OMWord buffer)
{
  return writeNumber(buffer, isVisible());
}

OMWord RCannon::setVisibleMember(OMWord text)
{
  setVisible(numberOf(text));
  return 1;
}

OMWord RCannon::getFrame(OMWord buffer)
{
  return writeNumber(buffer, frameNumber());
}
