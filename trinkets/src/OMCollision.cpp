/*
 * Keeps collision bookkeeping in four lists of OMCollisionWatch records: tag-pair watches,
 * touching trinket pairs, and collision and partition notices waiting to be told. A watch that
 * fires becomes a collision notice. fireCollisionNotices calls and deletes each notice, setting
 * collisionPair and collisionDistance first so that a link can register that pair with
 * addTouchingPair. When a trinket goes, its untold collision notices return to the watches, and
 * its touching records become partition notices with its slot zeroed.
 */
#include "trinkets/src/OMCollision.h"

// Written by fireCollisionNotices before each link call and read by addTouchingPair, so that call
// registers a meaningful pair only from inside a notice's link.
OMWord collisionPair[2] = {0, 0};
std::int32_t collisionDistance = 0;

namespace {

// Notices are kept by descending value; among equal values the newest comes first.
int byDescendingValue(OMCollisionWatch* existing, OMCollisionWatch* added)
{
  return existing->value > added->value;
}

struct CollisionLists {
  OMList<OMCollisionWatch> watches;
  OMList<OMCollisionWatch> touching;
  OMList<OMCollisionWatch> collisions;
  OMList<OMCollisionWatch> partitions;

  // Only the two notice lists are ordered, so notices are told highest value first.
  CollisionLists()
  {
    collisions.setOrdering(byDescendingValue);
    partitions.setOrdering(byDescendingValue);
  }
  ~CollisionLists()
  {
    watches.deleteAll(1);
    touching.deleteAll(1);
    collisions.deleteAll(1);
    partitions.deleteAll(1);
  }
};

CollisionLists lists;

OMCollisionWatch* find(OMList<OMCollisionWatch>& list, OMWord a, OMWord b)
{
  return list.firstThat([&](OMCollisionWatch* record) { return record->matches(a, b); });
}

// A pair already present in either order is reused, so registering it again replaces the link,
// distance and value instead of adding a duplicate.
OMCollisionWatch* put(OMList<OMCollisionWatch>& list, OMWord a, OMWord b, const OMLink* link,
                      std::int32_t distance, std::int32_t value)
{
  OMCollisionWatch* record = find(list, a, b);
  if (!record) {
    record = new OMCollisionWatch;
    record->first = a;
    record->second = b;
    list.add(record);
  }
  record->link = cloneLink(link);
  record->distance = distance;
  record->value = value;
  return record;
}

void drop(OMList<OMCollisionWatch>& list, OMWord a, OMWord b)
{
  if (OMCollisionWatch* record = find(list, a, b)) delete list.remove(record);
}

OMCollisionWatch* firstNaming(OMList<OMCollisionWatch>& list, OMWord trinket)
{
  return list.firstThat(
      [&](OMCollisionWatch* r) { return r->first == trinket || r->second == trinket; });
}

void forgetMember(OMCollisionWatch* record, OMWord trinket)
{
  if (record->first == trinket) record->first = 0;
  if (record->second == trinket) record->second = 0;
}

// A notice not told yet watches again, unless its tags were registered anew meanwhile.
void rearmNotices(OMWord trinket)
{
  // Each notice leaves the list before it is tested, so firstNaming cannot return it again, and
  // the loop ends once no notice names the trinket.
  while (OMCollisionWatch* notice = firstNaming(lists.collisions, trinket)) {
    lists.collisions.remove(notice);
    if (find(lists.watches, tagWord(notice->tag1), tagWord(notice->tag2))) {
      delete notice;
      continue;
    }
    notice->first = tagWord(notice->tag1);
    notice->second = tagWord(notice->tag2);
    lists.watches.add(notice);
  }
}

void partTouchingPairs(OMWord trinket)
{
  while (OMCollisionWatch* record = firstNaming(lists.touching, trinket)) {
    lists.touching.remove(record);
    forgetMember(record, trinket);
    lists.partitions.add(record);
  }
  // Partition notices already waiting may still name the trinket; zeroing it there too keeps their
  // links from receiving a trinket that has gone.
  lists.partitions.forEach([trinket](OMCollisionWatch* notice) { forgetMember(notice, trinket); });
}

void dropLinksTo(OMList<OMCollisionWatch>& list, const void* target)
{
  while (OMCollisionWatch* record = list.firstThat(
             [&](OMCollisionWatch* r) { return r->link && r->link->target() == target; }))
    delete list.remove(record);
}

}  // namespace

OMList<OMCollisionWatch>& collisionWatches()
{
  return lists.watches;
}

OMList<OMCollisionWatch>& touchingPairs()
{
  return lists.touching;
}

OMList<OMCollisionWatch>& collisionNotices()
{
  return lists.collisions;
}

OMList<OMCollisionWatch>& partitionNotices()
{
  return lists.partitions;
}

void addCollisionWatch(std::int32_t tag1, std::int32_t tag2, const OMLink* link,
                       std::int32_t distance, std::int32_t value)
{
  // The tags are kept beside the pair so that rearmNotices can restore them after first and second
  // have been overwritten with trinkets.
  OMCollisionWatch* watch = put(lists.watches, tagWord(tag1), tagWord(tag2), link, distance, value);
  watch->tag1 = tag1;
  watch->tag2 = tag2;
}

void removeCollisionWatch(std::int32_t tag1, std::int32_t tag2)
{
  drop(lists.watches, tagWord(tag1), tagWord(tag2));
}

OMLink* collisionWatchLink(std::int32_t tag1, std::int32_t tag2)
{
  OMCollisionWatch* watch = find(lists.watches, tagWord(tag1), tagWord(tag2));
  return watch ? watch->link.get() : nullptr;
}

void addTouchingPair(const OMLink* link, std::int32_t value)
{
  put(lists.touching, collisionPair[0], collisionPair[1], link, collisionDistance, value);
}

void removeTouchingPair(OMWord trinket1, OMWord trinket2)
{
  drop(lists.touching, trinket1, trinket2);
}

OMLink* touchingPairLink(OMWord trinket1, OMWord trinket2)
{
  OMCollisionWatch* record = find(lists.touching, trinket1, trinket2);
  return record ? record->link.get() : nullptr;
}

void purgeCollisionTrinket(OMWord trinket)
{
  rearmNotices(trinket);
  partTouchingPairs(trinket);
}

void removeCollisionLinksTo(const void* target)
{
  // A null target returns at once, so records whose link target is null are never removed here.
  if (!target) return;
  dropLinksTo(lists.watches, target);
  dropLinksTo(lists.collisions, target);
  dropLinksTo(lists.touching, target);
  dropLinksTo(lists.partitions, target);
}

void fireCollisionNotices(OMList<OMCollisionWatch>& notices)
{
  // A link may register the pair again (addTouchingPair), so each notice leaves the list
  // before its link runs.
  while (OMCollisionWatch* notice = notices.first()) {
    notices.remove(notice);
    // The notice is deleted at the end of each pass, including one skipped for having no link.
    std::unique_ptr<OMCollisionWatch> owned(notice);
    if (!notice->link) continue;
    collisionPair[0] = notice->first;
    collisionPair[1] = notice->second;
    collisionDistance = notice->distance;
    notice->link->call(reinterpret_cast<OMWord>(collisionPair));
  }
}

std::int64_t squaredCentreDistance(const OMRect& a, const OMRect& b)
{
  // Width halves truncate, and the squares are taken in 64 bits. Example: left 0 with width 10 and
  // left 8 with width 4 give centres 5 and 10, so dx is -5; with equal tops the result is 25.
  const std::int64_t dx = std::int64_t(a.left() + a.width() / 2) - (b.left() + b.width() / 2);
  const std::int64_t dy = std::int64_t(a.top() + a.height() / 2) - (b.top() + b.height() / 2);
  return dx * dx + dy * dy;
}
