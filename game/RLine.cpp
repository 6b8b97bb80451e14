/*
 * Moves a group of trinkets along a straight line from a start point to an end point over a set
 * time, then raises "finished". A script builds the line from five numbers, adds members by
 * variable name with an offset and a Z, and calls start. After that, tick moves each member from
 * the start by velocity times elapsed clock, until the end time passes; then the members are
 * hidden and the line pauses. Members are stored as variable indices and resolved to trinkets on
 * each use, so a variable that no longer holds a trinket is passed over. Moving or showing a
 * trinket can run script code that drops the line, so the loops check isDropped before going on.
 */
#include "game/RLine.h"

#include "framework/OMLinkToObj.h"
#include "game/ArcadeMotion.h"
#include "game/WorldField.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

// Registers the class under the script name "RLine", with create as its factory and the record's
// gameEditionOnly flag.
TrinketRecord lineRecord("RLine", &RLine::create, TrinketRecord::gameEditionOnly);

// Template indices for getNumber and setNumber; numberField maps pausedField, and any unknown
// value, to paused_.
enum Field { pausedField, startXField, endXField, startYField, endYField, timeField };

int numberArgument()
{
  return decimalValueOf(popScriptArg());
}

}  // namespace

RLine::RLine(int startX, int startY, int endX, int endY, int time, OMTrinketWindow* host)
    : OMTrinket(host, 1), startX_(startX), startY_(startY), endX_(endX), endY_(endY), time_(time)
{
  // Hidden because only its members are meant to be seen. Velocity is worked out at once, so tick
  // can use it as soon as start runs.
  setVisible(0);
  recomputeVelocity();
}

RLine::~RLine() = default;

// Pops start X, start Y, end X, end Y and time, in that order, so the script must pass them in
// that order.
std::unique_ptr<OMScriptableObject> RLine::create()
{
  const int startX = numberArgument();
  const int startY = numberArgument();
  const int endX = numberArgument();
  const int endY = numberArgument();
  const int time = numberArgument();
  return std::make_unique<RLine>(startX, startY, endX, endY, time, OMTrinketWindow::mainHost());
}

std::unique_ptr<OMScriptableObject> RLine::clone() const
{
  return nullptr;
}

void RLine::registerMembers()
{
  OMTrinket::registerMembers();
  using Own = OMLinkToObj<RLine>;
  addProperty("paused", Own(this, &RLine::setNumber<pausedField>, 0),
              Own(this, &RLine::getNumber<pausedField>, 0));
  addProperty("startX", Own(this, &RLine::setNumber<startXField>, 0),
              Own(this, &RLine::getNumber<startXField>, 0));
  addProperty("endX", Own(this, &RLine::setNumber<endXField>, 0),
              Own(this, &RLine::getNumber<endXField>, 0));
  addProperty("startY", Own(this, &RLine::setNumber<startYField>, 0),
              Own(this, &RLine::getNumber<startYField>, 0));
  addProperty("endY", Own(this, &RLine::setNumber<endYField>, 0),
              Own(this, &RLine::getNumber<endYField>, 0));
  addProperty("time", Own(this, &RLine::setNumber<timeField>, 0),
              Own(this, &RLine::getNumber<timeField>, 0));
  addEvent("finished");
  addMethod("addTrinket", Own(this, &RLine::addTrinketMember, 0));
  addMethod("start", Own(this, &RLine::startMember, 0));
  addMethod("clean", Own(this, &RLine::cleanMember, 0));
}

int& RLine::numberField(int which)
{
  switch (which) {
    case startXField:
      return startX_;
    case endXField:
      return endX_;
    case startYField:
      return startY_;
    case endYField:
      return endY_;
    case timeField:
      return time_;
    default:
      return paused_;
  }
}

template <int Which>
OMWord RLine::getNumber(OMWord buffer)
{
  return writeNumber(buffer, numberField(Which));
}

template <int Which>
OMWord RLine::setNumber(OMWord text)
{
  numberField(Which) = decimalValueOf(reinterpret_cast<const char*>(text));
  // For example, startTime_ 1000 and a new time of 500 give endTime_ 1500. A running line
  // therefore stops at the new length, counted from its last start.
  if (Which == timeField) endTime_ = startTime_ + static_cast<std::uint32_t>(time_);
  if (Which != pausedField) recomputeVelocity();
  return 1;
}

void RLine::recomputeVelocity()
{
  velocityX_ = velocityOver(startX_, endX_, time_);
  velocityY_ = velocityOver(startY_, endY_, time_);
}

OMTrinket* RLine::trinketOf(const Member& member)
{
  return dynamic_cast<OMTrinket*>(scriptVariables.getObject(member.variable));
}

OMTrinket* RLine::placeAtStart(Member& member)
{
  // Worked in 64 bits, so start plus offset cannot overflow before boundedCoordinate takes it.
  // currentX and currentY are recorded even without a trinket, since later moves are measured from
  // them.
  member.currentX = boundedCoordinate(std::int64_t(startX_) + member.offsetX);
  member.currentY = boundedCoordinate(std::int64_t(startY_) + member.offsetY);
  OMTrinket* trinket = trinketOf(member);
  if (trinket) trinket->setPosition(member.currentX, member.currentY);
  return trinket;
}

OMWord RLine::addTrinketMember(OMWord)
{
  const char* name = popScriptArg();
  // The name is resolved to a variable index once, and the trinket is looked up again at each use.
  // The current position starts at 0 until placeAtStart sets it.
  Member member{scriptVariables.resolve(name), 0, 0, 0, 0};
  member.offsetX = numberArgument();
  member.offsetY = numberArgument();
  const int z = numberArgument();
  members_.push_back(member);
  // Placed through back() right after push_back, so the stored copy gets the position. A trinket
  // found stays hidden until start and is made not movable and not touchy.
  if (OMTrinket* trinket = placeAtStart(members_.back())) {
    trinket->setZ(z);
    trinket->setVisible(0);
    trinket->setMovable(0);
    trinket->setTouchy(0);
  }
  return 1;
}

OMWord RLine::startMember(OMWord)
{
  // By index, here and below: placing, showing or moving a member may run a hover handler that
  // drops the line, cleans it or adds to it.
  for (std::size_t i = 0; i < members_.size(); ++i) {
    placeAtStart(members_[i]);
    if (isDropped()) return 1;
  }
  // Members are shown only after all of them are placed, so none appears at an old position.
  showMembers(1);
  if (isDropped()) return 1;
  // The clock is read after the handlers above have run, so the run is timed from here. Clearing
  // paused_ last is what lets tick begin moving.
  startTime_ = windowClock();
  endTime_ = startTime_ + static_cast<std::uint32_t>(time_);
  paused_ = 0;
  return 1;
}

OMWord RLine::cleanMember(OMWord)
{
  // Forgets the members only; their trinkets keep their position, visibility and flags.
  members_.clear();
  return 1;
}

void RLine::showMembers(int visible)
{
  for (std::size_t i = 0; i < members_.size() && !isDropped(); ++i) {
    if (OMTrinket* trinket = trinketOf(members_[i])) trinket->setVisible(visible);
  }
}

bool RLine::moveMembers(std::uint32_t elapsed)
{
  const ScopedConfineDrags unconfined(0);
  // Point on the line for the elapsed time, which tick gives as now minus startTime_; each member
  // lands at this point plus its offset.
  const std::int64_t x = std::int64_t(startX_) + flownDistance(velocityX_, elapsed);
  const std::int64_t y = std::int64_t(startY_) + flownDistance(velocityY_, elapsed);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    Member& member = members_[i];
    OMTrinket* trinket = trinketOf(member);
    if (!trinket) continue;
    const int newX = boundedCoordinate(x + member.offsetX);
    const int newY = boundedCoordinate(y + member.offsetY);
    // Moves by the difference from where this line last put the member, so a shift a script made
    // in between is kept.
    const int dx = newX - member.currentX, dy = newY - member.currentY;
    // Noted before the move: nothing of the list is touched after it.
    member.currentX = newX;
    member.currentY = newY;
    trinket->offsetBy(dx, dy);
    if (isDropped()) return false;
  }
  return true;
}

void RLine::tick()
{
  if (paused_) return;
  const std::uint32_t now = windowClock();
  // A signed difference keeps the test right across the wrap of the 32-bit clock: now 0xFFFFFFF0
  // and endTime_ 0x10 give -32, so the line is still running.
  if (static_cast<std::int32_t>(now - endTime_) < 0) {
    if (moveMembers(now - startTime_)) lastStep_ = now;
    return;
  }
  // Members are hidden and the line paused before the event, so a handler that calls start again
  // begins a fresh run.
  showMembers(0);
  paused_ = 1;
  // The handler may drop the line: nothing is touched after it.
  raise("finished");
}
