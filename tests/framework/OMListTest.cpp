/*
 * Tests OMList, which holds pointers to items it does not own unless deleteAll is told to delete
 * them. It also tests OMListLocator, a cursor that walks, seeks, inserts and removes, and forEach
 * walks that keep their place while the list changes under them. The fixture owns every Item in a
 * vector and adds only raw pointers to the list. This lets item(value) return the very pointer the
 * list holds for remove, contains and seek to compare. values and valuesBackwards read the list
 * through a locator in each direction, and expectConsistent checks that both readings agree with
 * count(). cursorDepth is -1 when no walk is running and counts up from 0 for each nested walk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/OMList.h"

namespace {

struct Item {
  explicit Item(int value) : value(value) {}
  // Counts destructions, so a test can tell deleteAll(1) from deleteAll(0).
  virtual ~Item() { ++destroyed; }
  int isEven() { return value % 2 == 0; }
  int equalsArg(OMWord arg) { return value == static_cast<int>(arg); }
  int value;
  static inline int destroyed = 0;
};

// Reads forward from the first item until current() turns null past the end.
std::vector<int> values(OMList<Item>& list)
{
  std::vector<int> result;
  OMListLocator<Item> locator(list);
  for (; locator.current(); locator.next())
    result.push_back(locator.current()->value);
  return result;
}

std::vector<int> valuesBackwards(OMList<Item>& list)
{
  std::vector<int> result;
  OMListLocator<Item> locator(list);
  // Reads from the last item back until current() turns null before the first.
  locator.toLast();
  for (; locator.current(); locator.previous())
    result.push_back(locator.current()->value);
  return result;
}

// Non-zero means the existing item may stay ahead of the added one, so equal values keep arrival
// order.
int lessOrEqual(Item* existing, Item* added)
{
  return existing->value <= added->value;
}

class ListFixture : public ::testing::Test {
 protected:
  // Each value gets a new owned Item whose raw pointer is appended to the list.
  void fill(std::initializer_list<int> list)
  {
    for (int value : list) {
      items.push_back(std::make_unique<Item>(value));
      this->list.add(items.back().get());
    }
  }
  // Returns the first owned Item with this value, or makes one that is owned but not in the list.
  // For example, after fill({1, 2}), item(2) is the very pointer the list holds.
  Item* item(int value)
  {
    for (auto& owned : items)
      if (owned->value == value) return owned.get();
    items.push_back(std::make_unique<Item>(value));
    return items.back().get();
  }
  std::vector<std::unique_ptr<Item>> items;
  OMList<Item> list;
};

// The links must read the same in both directions and agree with the count.
void expectConsistent(OMList<Item>& list)
{
  std::vector<int> forward = values(list);
  std::vector<int> backward = valuesBackwards(list);
  // Reversed, the backward reading must equal the forward one, or the next and previous links
  // disagree somewhere.
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(static_cast<int>(forward.size()), list.count());
}

}  // namespace

TEST_F(ListFixture, AddWithoutOrderingAppendsAndIgnoresNull)
{
  fill({1, 2, 3});
  // Null is ignored by add and by insert. Without an ordering, insert puts the item at the head.
  list.add(nullptr);
  list.insert(nullptr);
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.first()->value, 1);
  list.insert(item(0));
  EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2, 3}));
  expectConsistent(list);
}

TEST_F(ListFixture, OrderedAddPutsEqualItemsInArrivalOrder)
{
  list.setOrdering(lessOrEqual);
  Item* a = item(5);
  Item* b = new Item(5);
  items.emplace_back(b);
  fill({3, 7, 1});
  // a was made before b and is added before it, so among the two 5s, a comes before b.
  list.add(a);
  list.add(b);
  EXPECT_EQ(values(list), (std::vector<int>{1, 3, 5, 5, 7}));
  OMListLocator<Item> locator(list);
  locator.advance(2);
  EXPECT_EQ(locator.current(), a);
  locator.next();
  EXPECT_EQ(locator.current(), b);
  expectConsistent(list);
}

TEST_F(ListFixture, OrderedInsertGoesBeforeTheFirstItemThatMayNotPrecedeIt)
{
  // From the head, every item for which the ordering answers non-zero is passed over, so
  // with (existing <= new) a new item lands behind the equal ones.
  list.setOrdering(lessOrEqual);
  fill({1, 5, 9});
  Item* second = new Item(5);
  items.emplace_back(second);
  list.insert(second);
  EXPECT_EQ(values(list), (std::vector<int>{1, 5, 5, 9}));
  OMListLocator<Item> locator(list);
  locator.advance(2);
  EXPECT_EQ(locator.current(), second);
  // Smaller than everything goes to the head, larger than everything to the tail.
  list.insert(item(0));
  list.insert(item(10));
  // With an ordering set, add also goes by it, so -1 lands at the head.
  list.add(item(-1));
  EXPECT_EQ(values(list), (std::vector<int>{-1, 0, 1, 5, 5, 9, 10}));
  expectConsistent(list);
}

TEST_F(ListFixture, RemoveAndContains)
{
  fill({1, 2, 3});
  Item stranger(9);
  // An item not in the list comes back as null, and the count stays 3.
  EXPECT_EQ(list.remove(&stranger), nullptr);
  EXPECT_EQ(list.count(), 3);
  EXPECT_TRUE(list.contains(item(2)));
  EXPECT_EQ(list.remove(item(2)), item(2));
  EXPECT_FALSE(list.contains(item(2)));
  EXPECT_EQ(list.remove(item(1)), item(1));
  EXPECT_EQ(list.remove(item(3)), item(3));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.first(), nullptr);
  list.add(item(4));
  EXPECT_EQ(values(list), (std::vector<int>{4}));
}

TEST_F(ListFixture, SameItemMayStandTwiceAndRemoveTakesTheFirst)
{
  fill({1, 2});
  list.add(item(1));
  EXPECT_EQ(list.count(), 3);
  // The same pointer stands at positions 0 and 2. remove takes only the first, which leaves {2,
  // 1}.
  list.remove(item(1));
  EXPECT_EQ(values(list), (std::vector<int>{2, 1}));
}

TEST_F(ListFixture, LocatorInsertionsAtTheEnds)
{
  fill({2, 3});
  OMListLocator<Item> locator(list);
  locator.toLast();
  // Both insertions move the locator onto the new item, so later insertions are made relative to
  // it.
  locator.insertAfter(item(4));
  EXPECT_EQ(locator.current()->value, 4);
  EXPECT_EQ(list.last()->value, 4);
  locator.toFirst();
  locator.insertBefore(item(1));
  EXPECT_EQ(locator.current()->value, 1);
  EXPECT_EQ(list.first()->value, 1);
  locator.next();
  locator.insertAfter(item(25));  // between 2 and 3
  EXPECT_EQ(locator.current()->value, 25);
  locator.insertBefore(item(22));
  EXPECT_EQ(locator.current()->value, 22);
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 22, 25, 3, 4}));
  expectConsistent(list);

  // At the end nothing happens.
  OMListLocator<Item> atEnd(list);
  atEnd.toLast();
  atEnd.next();
  atEnd.insertAfter(item(7));
  atEnd.insertBefore(item(7));
  EXPECT_EQ(atEnd.removeCurrent(), nullptr);
  EXPECT_EQ(list.count(), 6);
}

TEST_F(ListFixture, LocatorSeekRemoveAndPostIncrement)
{
  fill({1, 2, 3});
  OMListLocator<Item> locator(list);
  // The returned copy keeps the old position while the locator moves to 2.
  OMListLocator<Item> before = locator.postIncrement();
  EXPECT_EQ(before.current()->value, 1);
  EXPECT_EQ(locator.current()->value, 2);
  locator.seek(item(3));
  EXPECT_EQ(locator.current()->value, 3);
  EXPECT_EQ(locator.removeCurrent()->value, 3);
  // Removing the last item leaves the locator past the end. Removing the first moves it to the
  // next item.
  EXPECT_EQ(locator.current(), nullptr);
  EXPECT_EQ(list.last()->value, 2);
  locator.seek(item(1));
  EXPECT_EQ(locator.removeCurrent()->value, 1);
  EXPECT_EQ(locator.current()->value, 2);
  EXPECT_EQ(list.first()->value, 2);
  Item missing(42);
  locator.seek(&missing);
  EXPECT_EQ(locator.current(), nullptr);
  expectConsistent(list);
}

TEST_F(ListFixture, WalkRemovingTheVisitedItemVisitsEveryOtherOnce)
{
  fill({1, 2, 3, 4});
  std::vector<int> visited;
  // Removing the item being visited still leaves the walk's cursor able to reach the next item.
  list.forEach([&](Item* it) {
    visited.push_back(it->value);
    list.remove(it);
  });
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.cursorDepth(), -1);
}

TEST_F(ListFixture, WalkRemovingTheNextItemSkipsOnlyThatItem)
{
  fill({1, 2, 3, 4, 5});
  std::vector<int> visited;
  list.forEach([&](Item* it) {
    visited.push_back(it->value);
    // Removing an item ahead of the walk makes the walk skip it: 3 and 5 go, so only 1, 2 and 4
    // are visited.
    if (it->value == 2) list.remove(item(3));
    if (it->value == 4) list.remove(item(5));
  });
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 4}));
  expectConsistent(list);
}

TEST_F(ListFixture, WalkVisitsItemsAppendedDuringIt)
{
  fill({1, 2});
  std::vector<int> visited;
  list.forEach([&](Item* it) {
    visited.push_back(it->value);
    // Items added at the tail while the walk is there are still visited, one after another.
    if (it->value == 2) list.add(item(3));  // appended while at the last item
    if (it->value == 3) list.add(item(4));
  });
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ListFixture, WalkVisitsItemInsertedJustAheadButNotBehind)
{
  fill({1, 3});
  std::vector<int> visited;
  list.forEach([&](Item* it) {
    visited.push_back(it->value);
    if (it->value == 1) {
      OMListLocator<Item> locator(list);
      locator.seek(it);
      // Inserted just after the current item, 2 is visited. 0 goes to the head behind the walk and
      // is not.
      locator.insertAfter(item(2));  // just ahead of the walk
      list.insert(item(0));          // behind it: at the head
    }
  });
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ListFixture, NestedWalksKeepTheirOwnCursors)
{
  fill({1, 2, 3});
  std::vector<std::string> visits;
  list.forEach([&](Item* outer) {
    EXPECT_EQ(list.cursorDepth(), 0);
    list.forEach([&](Item* middle) {
      EXPECT_EQ(list.cursorDepth(), 1);
      list.forEach([&](Item* inner) {
        EXPECT_EQ(list.cursorDepth(), 2);
        // The innermost walk removes the next item of the outer walks.
        if (outer->value == 1 && middle->value == 1 && inner->value == 1) list.remove(item(2));
        visits.push_back(std::to_string(outer->value) + std::to_string(middle->value) +
                         std::to_string(inner->value));
      });
    });
  });
  EXPECT_EQ(list.cursorDepth(), -1);
  EXPECT_EQ(visits,
            (std::vector<std::string>{"111", "113", "131", "133", "311", "313", "331", "333"}));
}

// A script can nest one container's walk in another's as often as it likes: the deeper walks
// keep valid cursors as well, and a removal at the bottom is seen by every walk above it.
TEST_F(ListFixture, WalksNestDeeperThanTheInlineCursors)
{
  fill({1, 2, 3});
  // Six nested levels, each walking the two items left after the removal, give 2^6 = 64 innermost
  // visits.
  constexpr int deepest = 6;
  int innermostVisits = 0;
  std::function<void(int)> walk = [&](int depth) {
    list.forEach([&](Item* visited) {
      EXPECT_EQ(list.cursorDepth(), depth);
      if (depth + 1 < deepest) {
        walk(depth + 1);
        return;
      }
      ++innermostVisits;
      // The first visit at the bottom takes the item every walk above would visit next.
      if (visited->value == 1 && list.contains(item(2))) list.remove(item(2));
    });
  };
  walk(0);
  EXPECT_EQ(list.cursorDepth(), -1);
  // Every walk, the first one at each depth included, passes over the removed item.
  EXPECT_EQ(innermostVisits, 1 << deepest);
  EXPECT_EQ(values(list), (std::vector<int>{1, 3}));
}

TEST_F(ListFixture, EmptyingTheListDuringAWalkEndsTheWalk)
{
  fill({1, 2, 3});
  std::vector<int> visited;
  list.forEach([&](Item* outer) {
    list.forEach([&](Item* inner) {
      visited.push_back(outer->value * 10 + inner->value);
      // removeAll ends the inner and outer walks alike, so only 11 is recorded, and no walk is
      // left running.
      if (inner->value == 1) list.removeAll();
    });
  });
  EXPECT_EQ(visited, (std::vector<int>{11}));
  EXPECT_EQ(list.cursorDepth(), -1);
  EXPECT_TRUE(list.isEmpty());

  // The list works as new afterwards, walks included.
  fill({4, 5});
  visited.clear();
  list.forEach([&](Item* it) { visited.push_back(it->value); });
  EXPECT_EQ(visited, (std::vector<int>{4, 5}));
}

TEST_F(ListFixture, RefillingTheListInsideAWalkDoesNotResumeTheOldWalk)
{
  fill({1, 2});
  std::vector<int> visited;
  list.forEach([&](Item* it) {
    visited.push_back(it->value);
    if (it->value == 1) {
      list.removeAll();
      list.add(item(7));
      // Only the inner walk visits 7. The outer walk ends instead of going on into the refilled
      // list.
      list.forEach([&](Item* again) { visited.push_back(again->value); });
    }
  });
  EXPECT_EQ(visited, (std::vector<int>{1, 7}));
  EXPECT_EQ(list.cursorDepth(), -1);
}

TEST_F(ListFixture, ForEachCallsByKind)
{
  fill({1, 2, 3});
  std::vector<int> seen;
  static std::vector<int>* sink;
  sink = &seen;
  // Kind 2 calls the item-only function. Kind 3 calls the function with the word, giving 100, 200
  // and 300. Kind 7 calls nothing.
  list.forEach(
      2, nullptr, nullptr,
      [](Item* it) {
        sink->push_back(it->value);
        return 0;
      },
      nullptr, 0);
  list.forEach(
      3, nullptr, nullptr, nullptr,
      [](Item* it, OMWord arg) {
        sink->push_back(it->value * static_cast<int>(arg));
        return 0;
      },
      100);
  list.forEach(
      7, nullptr, nullptr,
      [](Item*) {
        sink->push_back(-1);
        return 0;
      },
      nullptr, 0);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 100, 200, 300}));

  OMList<Item> empty;
  empty.forEach(
      2, nullptr, nullptr,
      [](Item*) {
        sink->push_back(-1);
        return 0;
      },
      nullptr, 0);
  // A walk over an empty list calls nothing and leaves no cursor behind.
  EXPECT_EQ(empty.cursorDepth(), -1);
  EXPECT_EQ(seen.size(), 6u);
}

TEST_F(ListFixture, FirstThatAndLastThat)
{
  fill({2, 3, 4, 6});
  // Kind 0 uses the member test, kind 1 the member test with the word, and kind 2 the free
  // function with the word. Kinds 3 and -1 find nothing.
  EXPECT_EQ(list.firstThat(0, &Item::isEven, nullptr, nullptr, 0)->value, 2);
  EXPECT_EQ(list.lastThat(0, &Item::isEven, nullptr, nullptr, 0)->value, 6);
  EXPECT_EQ(list.firstThat(1, nullptr, &Item::equalsArg, nullptr, 4)->value, 4);
  EXPECT_EQ(list.lastThat(1, nullptr, &Item::equalsArg, nullptr, 5), nullptr);
  auto greaterThan = [](Item* it, OMWord arg) { return it->value > static_cast<int>(arg) ? 1 : 0; };
  EXPECT_EQ(list.firstThat(2, nullptr, nullptr, greaterThan, 2)->value, 3);
  EXPECT_EQ(list.lastThat(2, nullptr, nullptr, greaterThan, 2)->value, 6);
  // findFirst works like kind 2: the first value above 3 is 4.
  EXPECT_EQ(list.findFirst(greaterThan, 3)->value, 4);
  EXPECT_EQ(list.firstThat(3, &Item::isEven, &Item::equalsArg, greaterThan, 0), nullptr);
  EXPECT_EQ(list.lastThat(-1, &Item::isEven, &Item::equalsArg, greaterThan, 0), nullptr);
}

TEST_F(ListFixture, DeleteAllDestroysItemsThroughTheirDestructor)
{
  OMList<Item> owning;
  owning.add(new Item(1));
  owning.add(new Item(2));
  Item::destroyed = 0;
  // deleteAll(1) deletes each item through its virtual destructor, while deleteAll(0) only empties
  // the list.
  owning.deleteAll(1);
  EXPECT_EQ(Item::destroyed, 2);
  EXPECT_TRUE(owning.isEmpty());

  fill({1, 2});
  Item::destroyed = 0;
  list.deleteAll(0);  // items kept
  EXPECT_EQ(Item::destroyed, 0);
  EXPECT_TRUE(list.isEmpty());
}

TEST_F(ListFixture, AssignmentCopiesItemsInOrderAndThenTheOrdering)
{
  fill({3, 1, 2});  // unordered: kept as given
  OMList<Item> target;
  target.add(item(9));
  target.setOrdering(lessOrEqual);
  // Assignment replaces target's items and ordering with list's, so target ends unordered with
  // list's order 3, 1, 2.
  target = list;
  EXPECT_EQ(values(target), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(target.ordering(), nullptr);

  list.setOrdering(lessOrEqual);
  OMList<Item> copy(list);
  EXPECT_EQ(values(copy), (std::vector<int>{3, 1, 2}));
  // Copy construction takes the ordering too, but keeps the items as they stood rather than
  // re-sorting them.
  EXPECT_EQ(copy.ordering(), &lessOrEqual);

  OMList<Item>& self = list;
  // Assigning a list to itself leaves its three items in place.
  list = self;
  EXPECT_EQ(list.count(), 3);
}
