#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/OMLifetime.h"
#include "framework/OMLinkToBoundFct.h"
#include "framework/OMLinkToFct.h"
#include "framework/OMLinkToObj.h"

namespace {

struct Counter : OMLifetime {
  virtual ~Counter() = default;
  virtual OMWord bump()
  {
    ++calls;
    return 10;
  }
  OMWord add(OMWord amount)
  {
    total += amount;
    return total;
  }
  int calls = 0;
  OMWord total = 0;
};

struct LoudCounter : Counter {
  OMWord bump() override
  {
    calls += 100;
    return 20;
  }
};

OMWord lastPlainArgument = 0;
OMWord remember(OMWord argument)
{
  lastPlainArgument = argument;
  return argument + 1;
}

}  // namespace

TEST(OMLinkTest, MemberLinkWithoutArgumentDropsTheCallersArgument)
{
  Counter counter;
  OMLinkToObj<Counter> link(&counter, &Counter::bump);
  EXPECT_EQ(link.call(77), 10u);
  EXPECT_EQ(link.call(), 10u);
  EXPECT_EQ(counter.calls, 2);
  EXPECT_EQ(link.target(), &counter);
}

TEST(OMLinkTest, MemberLinkWithArgumentPassesBoundOrGivenWord)
{
  Counter counter;
  OMLinkToObj<Counter> link(&counter, &Counter::add, 5);
  EXPECT_EQ(link.call(), 5u);
  EXPECT_EQ(link.call(2), 7u);
  EXPECT_EQ(link.boundArgument(), 5u);
}

TEST(OMLinkTest, PointerSizedWordsTravelWhole)
{
  Counter counter;
  int object = 0;
  const OMWord pointerWord = reinterpret_cast<OMWord>(&object);
  OMLinkToObj<Counter> link(&counter, &Counter::add, pointerWord);
  EXPECT_EQ(link.call(), pointerWord);
  OMLinkToFct plain(remember, pointerWord);
  plain.call();
  EXPECT_EQ(lastPlainArgument, pointerWord);
}

TEST(OMLinkTest, VirtualMemberRunsTheTargetsOverride)
{
  LoudCounter loud;
  OMLinkToObj<Counter> link(&loud, &Counter::bump);
  EXPECT_EQ(link.call(), 20u);
  EXPECT_EQ(loud.calls, 100);
}

TEST(OMLinkTest, NullTargetCallsNothing)
{
  Counter counter;
  OMLinkToObj<Counter> link(&counter, &Counter::bump);
  link.setTarget(nullptr);
  link.call();
  link.call(1);
  EXPECT_EQ(counter.calls, 0);
  EXPECT_EQ(link.target(), nullptr);

  Counter other;
  link.setTarget(&other);
  link.call();
  EXPECT_EQ(other.calls, 1);
}

TEST(OMLinkTest, CloneOutlivesItsOriginal)
{
  Counter counter;
  std::unique_ptr<OMLink> clone;
  {
    OMLinkToObj<Counter> original(&counter, &Counter::add, 3);
    clone = original.clone();
  }
  EXPECT_EQ(clone->call(), 3u);
  EXPECT_EQ(clone->target(), &counter);

  std::unique_ptr<OMLink> plainClone;
  {
    OMLinkToFct original(remember, 41);
    plainClone = cloneLink(&original);
  }
  EXPECT_EQ(plainClone->call(), 42u);
  EXPECT_EQ(cloneLink(nullptr), nullptr);
}

TEST(OMLinkTest, FunctionLinkPassesBoundOrGivenWordAndHasNoTarget)
{
  OMLinkToFct link(remember, 8);
  EXPECT_EQ(link.call(), 9u);
  EXPECT_EQ(lastPlainArgument, 8u);
  EXPECT_EQ(link.call(1), 2u);
  EXPECT_EQ(lastPlainArgument, 1u);
  int ignored = 0;
  link.setTarget(&ignored);
  EXPECT_EQ(link.target(), nullptr);

  OMLinkToFct unbound(nullptr, 4);
  EXPECT_EQ(unbound.call(), 0u);
}

TEST(OMLinkTest, BoundFunctionLinkKeepsItsWordWhateverTheCallerPasses)
{
  const OMLinkToBoundFct original(remember, 8);
  std::unique_ptr<OMLink> clone = cloneLink(&original);
  const OMWord callerWords[] = {0, 1, 0x12345678};
  for (OMWord word : callerWords) {
    lastPlainArgument = 0;
    EXPECT_EQ(clone->call(word), 9u);
    EXPECT_EQ(lastPlainArgument, 8u);
  }
  EXPECT_EQ(clone->call(), 9u);
  EXPECT_EQ(OMLinkToBoundFct(nullptr, 3).call(5), 0u);
}

namespace {

// An object that records what happens to it in a log that outlives it, and whose member,
// called through a link, runs whatever the test gives it.
struct Logged : OMLifetime {
  explicit Logged(std::vector<std::string>& log) : log(log) {}
  ~Logged() override
  {
    log.push_back("destroyed");
    // A destructor that reaches itself through a link calls nothing.
    OMLinkToObj<Logged>(this, &Logged::run).call();
  }
  OMWord run()
  {
    log.push_back("run");
    if (during) during(*this);
    log.push_back(isDropped() ? "ran on, dropped" : "ran on");
    return 1;
  }
  void dropWhileHeld() override { log.push_back("left"); }

  std::vector<std::string>& log;
  std::function<void(Logged&)> during;
};

// Drops the object the way its owners do, with a delete. Not inlined: the compiler, seeing
// the delete and the caller's later use together, takes the held object for a freed one.
[[gnu::noinline]] void drop(Logged& object)
{
  delete &object;
}

}  // namespace

// A link whose target is gone calls nothing; a drop during the target's own call does what a
// drop shows at once, and frees the object only when the call has returned.
TEST(OMLifetimeTest, LinksReachNothingGoneAndDropsWaitForTheCallsOnTheirObject)
{
  using Log = std::vector<std::string>;
  const struct {
    const char* name;
    std::function<void(Logged&)> during;
    Log log;
  } rows[] = {
      {"nothing happens", nullptr, {"run", "ran on", "destroyed"}},
      {"dropped", [](Logged& self) { drop(self); },
       {"run", "left", "ran on, dropped", "destroyed"}},
      {"dropped twice",
       [](Logged& self) {
         drop(self);
         drop(self);
       },
       {"run", "left", "ran on, dropped", "destroyed"}},
      {"dropped from a call through a second link",
       [](Logged& self) {
         self.during = [](Logged& inner) { drop(inner); };
         OMLinkToObj<Logged>(&self, &Logged::run).call();
       },
       {"run", "run", "left", "ran on, dropped", "ran on, dropped", "destroyed"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Log log;
    auto* object = new Logged(log);
    object->during = row.during;
    OMLinkToObj<Logged> link(object, &Logged::run);
    const std::unique_ptr<OMLink> clone = link.clone();
    const OMRef<Logged> ref(object);
    EXPECT_EQ(link.call(), 1u);
    if (log.back() != "destroyed") {
      EXPECT_EQ(ref.get(), object);
      drop(*object);
    }
    EXPECT_EQ(log, row.log);
    // Gone: no link, clone or reference reaches it any more.
    EXPECT_EQ(link.call(), 0u);
    EXPECT_EQ(clone->call(7), 0u);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(log, row.log);
  }
}

// An object whose last hold ends in the destructor of another dropped one goes with the same
// dispatch, not with some later one (or never, at exit).
TEST(OMLifetimeTest, AHoldEndedByAnotherDropsDestructorFreesWithTheSameDispatch)
{
  struct Holder : OMLifetime {
    std::unique_ptr<OMKeepAlive> hold;
  };
  std::vector<std::string> log;
  auto* held = new Logged(log);
  auto* holder = new Holder;
  holder->hold = std::make_unique<OMKeepAlive>(held);
  {
    const OMDispatchScope pass;
    drop(*held);
    delete holder;
    EXPECT_EQ(log, std::vector<std::string>{"left"});
  }
  EXPECT_EQ(log, (std::vector<std::string>{"left", "destroyed"}));
}
