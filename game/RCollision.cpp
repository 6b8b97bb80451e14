/*
 * Script-made watch that raises "collision" when two tagged trinkets meet and "partition" when
 * they part. create turns each of two arguments into a tag, either a number or the trinket held by
 * a named variable, and the constructor registers a collision watch. collided keeps both trinkets
 * and registers a touching-pair link to parted, which raises "partition" and sets the collision
 * watch again unless the object was dropped. The name and tag properties read the last pair that
 * met.
 */
#include "game/RCollision.h"

#include <cstdio>

#include "framework/OMLinkToObj.h"
#include "game/WorldField.h"
#include "trinkets/src/OMCollision.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinket.h"
#include "trinkets/src/TrinketRecord.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

TrinketRecord collisionRecord("RCollision", &RCollision::create, TrinketRecord::gameEditionOnly);

// The next own tag to hand out; one counter is shared by every collision object.
std::uint32_t nextOwnTag = RCollision::firstOwnTag;

// A trinket's own tag: the one it got before, else the next free one. Tags stay in the
// positive half of the 32-bit word.
std::int32_t ownTagOf(OMTrinket* trinket)
{
  if (trinket->tag() >= RCollision::firstOwnTag) return trinket->tag();
  const auto tag = static_cast<std::int32_t>(nextOwnTag);
  // Past 0x7FFFFFFF the count starts again at firstOwnTag, so tags stay positive, but after a wrap
  // a tag can be handed out twice.
  nextOwnTag = nextOwnTag == 0x7FFFFFFF ? RCollision::firstOwnTag : nextOwnTag + 1;
  trinket->setTag(tag);
  return tag;
}

// A factory argument as a tag: its number, or the own tag of the trinket that the variable of
// that name holds; 0 when it is neither.
std::int32_t tagArgument(const char* argument)
{
  // A nonzero decimal value is used as the tag itself; any text whose value is 0 is looked up as a
  // variable name instead.
  if (const int number = decimalValueOf(argument)) return number;
  auto* trinket = dynamic_cast<OMTrinket*>(scriptVariables.getObjectByName(argument));
  return trinket ? ownTagOf(trinket) : 0;
}

}  // namespace

RCollision::RCollision(std::int32_t tag1, std::int32_t tag2, std::int32_t distance)
    : tag1_(tag1), tag2_(tag2), distance_(distance)
{
  watch();
}

RCollision::~RCollision()
{
  // Both the destructor and the drop remove this object's collision links, so that no watch calls
  // back into it afterwards.
  removeCollisionLinksTo(this);
}

void RCollision::dropWhileHeld()
{
  OMScriptableObject::dropWhileHeld();
  removeCollisionLinksTo(this);
}

std::unique_ptr<OMScriptableObject> RCollision::create()
{
  const char* first = popScriptArg();
  const char* second = popScriptArg();
  const char* distance = popScriptArg();
  // All three arguments are popped before any check; an empty distance means
  // OMCollisionWatch::overlap.
  const std::int32_t d = *distance ? decimalValueOf(distance) : OMCollisionWatch::overlap;
  const std::int32_t tag1 = tagArgument(first);
  const std::int32_t tag2 = tagArgument(second);
  // If either argument resolves to tag 0, no object is made: null.
  if (!tag1 || !tag2) return nullptr;
  return std::make_unique<RCollision>(tag1, tag2, d);
}

std::unique_ptr<OMScriptableObject> RCollision::clone() const
{
  return nullptr;
}

void RCollision::registerMembers()
{
  using Own = OMLinkToObj<RCollision>;
  addEvent("collision");
  addEvent("partition");
  addProperty("name1", nullptr, Own(this, &RCollision::getName1, 0));
  addProperty("name2", nullptr, Own(this, &RCollision::getName2, 0));
  addProperty("tag1", nullptr, Own(this, &RCollision::getTag1, 0));
  addProperty("tag2", nullptr, Own(this, &RCollision::getTag2, 0));
}

void RCollision::watch()
{
  const OMLinkToObj<RCollision> link(this, &RCollision::collided, 0);
  addCollisionWatch(tag1_, tag2_, &link, distance_, 0);
}

OMWord RCollision::collided(OMWord pair)
{
  const auto* words = reinterpret_cast<const OMWord*>(pair);
  // The pair arrives as two words holding the trinket addresses; these are kept as refs so the
  // name and tag getters can read them later.
  first_ = OMRef<OMTrinket>(reinterpret_cast<OMTrinket*>(words[0]));
  second_ = OMRef<OMTrinket>(reinterpret_cast<OMTrinket*>(words[1]));
  const OMLinkToObj<RCollision> link(this, &RCollision::parted, 0);
  addTouchingPair(&link, 0);
  raise("collision");
  return 0;
}

OMWord RCollision::parted(OMWord)
{
  raise("partition");
  // A dropped object sets no new watch, which ends the cycle of collided and parted.
  if (!isDropped()) watch();
  return 0;
}

OMWord RCollision::writeName(OMWord buffer, const OMTrinket* trinket)
{
  const char* name = trinket ? scriptVariables.nameOfObject(trinket) : nullptr;
  // Writes "empty" when the ref gives no trinket or the trinket has no variable name.
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%s", name ? name : "empty");
  return 1;
}

OMWord RCollision::getName1(OMWord buffer)
{
  return writeName(buffer, first_.get());
}

OMWord RCollision::getName2(OMWord buffer)
{
  return writeName(buffer, second_.get());
}

OMWord RCollision::writeTag(OMWord buffer, const OMTrinket* trinket)
{
  // Tag 0 when the ref gives no trinket.
  std::snprintf(reinterpret_cast<char*>(buffer), resultBufferSize, "%d",
                trinket ? trinket->tag() : 0);
  return 1;
}

OMWord RCollision::getTag1(OMWord buffer)
{
  return writeTag(buffer, first_.get());
}

OMWord RCollision::getTag2(OMWord buffer)
{
  return writeTag(buffer, second_.get());
}
