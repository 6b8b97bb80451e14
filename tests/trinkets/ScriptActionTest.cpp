/*
 * Tests script-built actions: VerbAction and PropertyAction call a method or set a property on an
 * object named by a script variable, and an RQueue's "add" either makes an action by class name or
 * wraps an action held in a variable. Each test starts with a cleared shared event log, a fresh
 * TestApp and a new queue. Puppet and ProbeAction write lines into that log, and the tests compare
 * the log after starting, finishing, pausing or halting. Assigning a variable a second time stops
 * the actions built from it, as several tests check.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/OMLinkToObj.h"
#include "tests/trinkets/ActionTestSupport.h"
#include "trinkets/src/ActionCreateRecord.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/RQueue.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

using Log = std::vector<std::string>;

// A script object with a method that logs its arguments and a property that logs its value.
class Puppet : public OMScriptableObject {
 public:
  Puppet() { registerMembers(); }
  std::unique_ptr<OMScriptableObject> clone() const override { return nullptr; }
  void registerMembers() override
  {
    addMethod("wave", OMLinkToObj<Puppet>(this, &Puppet::wave));
    addProperty("mood", OMLinkToObj<Puppet>(this, &Puppet::setMood, 0),
                OMLinkToObj<Puppet>(this, &Puppet::getMood, 0));
  }
  std::string mood;

 private:
  OMWord wave()
  {
    std::string call = "wave";
    // popScriptArg gives an empty string once the arguments run out, and the loop stops at the
    // first empty one. So the arguments "hi", "there", "", "ignored" log "wave hi there", and
    // "ignored" is never read.
    for (const char* argument = popScriptArg(); *argument; argument = popScriptArg())
      call += std::string(" ") + argument;
    eventLog().push_back(call);
    return 1;
  }
  OMWord setMood(OMWord text)
  {
    // The setter receives the text as an OMWord holding a character pointer, so it is cast back
    // before it is copied into mood.
    mood = reinterpret_cast<const char*>(text);
    eventLog().push_back("mood " + mood);
    return 1;
  }
  OMWord getMood(OMWord) { return 1; }
};

class ScriptActionTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // The log is shared across tests, so it is cleared first and each test compares only its own
    // lines.
    eventLog().clear();
    app_ = std::make_unique<omtest::TestApp>(3, 0);
    // The queue is made through the trinket registry by class name with no arguments. The factory
    // returns the base type, hence the cast.
    queueObject_ = createTrinketByName("RQueue", "", scriptArgTerminator);
    queue = static_cast<RQueue*>(queueObject_.get());
  }
  void TearDown() override { app_.reset(); }

  std::unique_ptr<omtest::TestApp> app_;

  std::unique_ptr<Action> make(const char* name, std::vector<const char*> words,
                               int interruptible = 1)
  {
    return makeAction(name, words, interruptible);
  }

  // Held actions live in script variables, which outlive the containers that use them.
  ProbeAction& keep(const char* name)
  {
    // The fixture owns held probes, so they stay alive even after a test destroys the queue that
    // was driving them.
    heldProbes_.push_back(std::make_unique<ProbeAction>(name));
    return *heldProbes_.back();
  }

  FakeVariables variables;
  Puppet puppet;
  std::vector<std::unique_ptr<ProbeAction>> heldProbes_;
  std::unique_ptr<OMScriptableObject> queueObject_;
  RQueue* queue = nullptr;
};

TEST_F(ScriptActionTest, VerbActionCallsTheMethodOnStartAndAgainOnHalt)
{
  variables.assign("pup", &puppet);
  // The words are read as variable name, interruptible flag, method name, then call arguments. The
  // action reports 1 from the word "1" even though make passes 0.
  auto verb = make("VerbAction", {"pup", "1", "wave", "hi", "there", "", "ignored"}, 0);
  ASSERT_NE(verb, nullptr);
  EXPECT_EQ(verb->isInterruptible(), 1);
  verb->start();
  EXPECT_EQ(verb->isActive(), 0);
  EXPECT_EQ(eventLog(), Log{"wave hi there"});
  verb->halt();
  EXPECT_EQ(eventLog(), (Log{"wave hi there", "wave hi there"}));

  // The interruptible flag always comes from the argument, not from the container.
  auto plain = make("VerbAction", {"pup", "", "wave"}, 1);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->isInterruptible(), 0);

  // No object, or no method name: no action.
  EXPECT_EQ(make("VerbAction", {"nobody", "1", "wave"}), nullptr);
  EXPECT_EQ(make("VerbAction", {"pup", "1", ""}), nullptr);
}

TEST_F(ScriptActionTest, ReassignedVariableMakesVerbAndPropertyActionsDoNothing)
{
  variables.assign("pup", &puppet);
  auto verb = make("VerbAction", {"pup", "1", "wave"});
  auto property = make("PropertyAction", {"pup", "mood", "glad"});
  ASSERT_NE(verb, nullptr);
  ASSERT_NE(property, nullptr);
  variables.assign("pup", &puppet);  // assigned again: no longer marked
  verb->start();
  property->start();
  EXPECT_EQ(eventLog(), Log{});
  EXPECT_EQ(verb->isActive() + property->isActive(), 0);
}

TEST_F(ScriptActionTest, PropertyActionSetsOnStartAndAgainOnHalt)
{
  variables.assign("pup", &puppet);
  auto property = make("PropertyAction", {"pup", "mood", "glad"}, 0);
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->isInterruptible(), 0);
  property->start();
  property->halt();
  EXPECT_EQ(eventLog(), (Log{"mood glad", "mood glad"}));
  EXPECT_EQ(make("PropertyAction", {"pup", "mood", "", ""}), nullptr);
  auto flagOnly = make("PropertyAction", {"pup", "mood", "", "1"});
  ASSERT_NE(flagOnly, nullptr);
  flagOnly->start();
  EXPECT_EQ(puppet.mood, "");
  EXPECT_EQ(make("PropertyAction", {"nobody", "mood", "glad"}), nullptr);
}

TEST_F(ScriptActionTest, AddCreatesActionsByNameOrWrapsVariables)
{
  EXPECT_EQ(queue->callMethod("add", "EmptyAction", scriptArgTerminator), 1);
  EXPECT_EQ(queue->callMethod("add", "DelayAction", "100", scriptArgTerminator), 1);
  // An unknown class name still returns 1 but adds no entry, so three adds leave actionCount at 2.
  EXPECT_EQ(queue->callMethod("add", "NoSuchAction", scriptArgTerminator), 1);
  EXPECT_STREQ(queue->getProperty("actionCount"), "2");

  ProbeAction& held = keep("H");
  variables.assign("held", &held);
  EXPECT_EQ(queue->callMethod("add", "held", scriptArgTerminator), 1);
  // A variable holding an object that is not an action gives an entry that finishes at once.
  variables.assign("pup", &puppet);
  EXPECT_EQ(queue->callMethod("add", "pup", scriptArgTerminator), 1);
  EXPECT_STREQ(queue->getProperty("actionCount"), "4");

  queue->callMethod("start", scriptArgTerminator);
  // The queue runs in order: EmptyAction, a 100 ms DelayAction, H, then pup. Nothing is logged at
  // 99, and H starts only once the delay ends at 100.
  passAt(99);
  EXPECT_EQ(eventLog(), Log{});
  passAt(100);
  EXPECT_EQ(eventLog(), Log{"start H"});
  EXPECT_STREQ(queue->getProperty("isActive"), "1");
  held.finish();
  // After H finishes, the pup entry ends at once, so the whole queue becomes inactive.
  EXPECT_STREQ(queue->getProperty("isActive"), "0");
  EXPECT_EQ(eventLog(), (Log{"start H", "finished H"}));
}

TEST_F(ScriptActionTest, SameVariableAddedTwiceForwardsBothEntriesToOneAction)
{
  ProbeAction& held = keep("H");
  variables.assign("held", &held);
  queue->callMethod("add", "held", scriptArgTerminator);
  queue->callMethod("add", "held", scriptArgTerminator);
  queue->callMethod("start", scriptArgTerminator);
  // Both entries point at one probe. Each finish ends one entry in turn, and the queue is inactive
  // only after the second.
  held.finish();
  held.finish();
  EXPECT_EQ(eventLog(), (Log{"start H", "start H", "finished H", "finished H"}));
  EXPECT_EQ(queue->isActive(), 0);
}

TEST_F(ScriptActionTest, VariableReassignedAfterAddFinishesItsEntryAtOnce)
{
  ProbeAction& held = keep("H");
  ProbeAction& later = keep("L");
  variables.assign("held", &held);
  variables.assign("later", &later);
  queue->callMethod("add", "held", scriptArgTerminator);
  queue->callMethod("add", "later", scriptArgTerminator);
  // Reassigning "held" unmarks it, so its entry finishes at start without starting H. Only L then
  // sees start, pause, resume and halt.
  variables.assign("held", &held);
  queue->callMethod("start", scriptArgTerminator);
  EXPECT_EQ(eventLog(), Log{"start L"});
  queue->callMethod("pause", scriptArgTerminator);
  queue->callMethod("resume", scriptArgTerminator);
  queue->callMethod("halt", scriptArgTerminator);
  EXPECT_EQ(eventLog(), (Log{"start L", "pause L", "resume L", "halt L"}));
  EXPECT_EQ(queue->isActive(), 0);
}

// The held action keeps the queue's callback, which reaches nothing once the queue is gone.
TEST_F(ScriptActionTest, AQueueDestroyedBeforeItsHeldActionIsNotCalledBack)
{
  ProbeAction& held = keep("H");
  variables.assign("held", &held);
  queue->callMethod("add", "held", scriptArgTerminator);
  queue->callMethod("start", scriptArgTerminator);
  // Destroying the queue halts its running entry, which logs "halt H". The later finish is still
  // logged by the probe but reaches no queue.
  queueObject_.reset();
  held.finish();
  EXPECT_EQ(eventLog(), (Log{"start H", "halt H", "finished H"}));
}

}  // namespace
