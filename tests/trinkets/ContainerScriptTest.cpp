// Queues, composites and random actions as scripts drive them: halts that come back to the
// container from inside, and the order in which nested steps end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptHarness.h"
#include "trinkets/src/Action.h"

namespace {

using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

class ContainerScriptTest : public ScriptTest {
 protected:
  struct Row {
    const char* name;
    std::string script;
    Lines said;
    int activeAtTheEnd = 0;  // the container "q"
  };

  void SetUp() override
  {
    ScriptTest::SetUp();
    setScriptStepMode(1);
  }
  // Runs each script to its end, then passes of a tenth of a second each for a second and a
  // half; what it said, and whether "q" still runs.
  void runRows(const std::vector<Row>& rows)
  {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      run(row.script + "say \"ran\"\r");
      ticks(15);
      EXPECT_EQ(debugLines(), row.said);
      const auto* q = dynamic_cast<Action*>(scriptVariables.getObjectByName("q", false));
      EXPECT_EQ(q ? q->isActive() : -1, row.activeAtTheEnd);
      dropThreads();
      std::filesystem::remove("debug.txt");
    }
  }
};

// A step that halts its own container, at its start or at its halt, and a child's "finished"
// procedure that halts or clears its queue: the halt that comes back to a container already
// halting ends there, the container stops without "finished", and the script goes on.
TEST_F(ContainerScriptTest, AHaltThatComesBackToItsContainerEndsThere)
{
  const std::string finished = "set q finished fin\rprocedure fin\r  say \"finished\"\r";
  const std::string child =
      "c=RCompositeAction\rset c finished onC\rplay c add DelayAction 100\r"
      "play q add \"c\"\rplay q add DelayAction 100\r";
  runRows({
      {"a queue's step halts the queue",
       "q=RQueue\rplay q add DelayAction 100\rplay q add VerbAction \"q\" 1 halt\r"
       "play q start\r" +
           finished,
       {"ran"}},
      {"a composite's step halts the composite",
       "q=RCompositeAction\rplay q add DelayAction 1000\rplay q add VerbAction \"q\" 1 halt\r"
       "play q start\r" +
           finished,
       {"ran"}},
      {"a random action's step halts it",
       "q=RRandomAction\rplay q add VerbAction \"q\" 1 halt\rplay q start\r" + finished,
       {"ran"}},
      {"a queue in itself, halted",
       "q=RQueue\rplay q add \"q\"\rplay q start\rplay q halt\r" + finished,
       {"ran"}},
      {"a child's finished procedure halts the queue",
       "q=RQueue\r" + child + "play q start\r" + finished +
           "procedure onC\r[\r  play q halt\r  say \"halted\"\r]\r",
       {"ran", "halted"}},
      {"a child's finished procedure clears the queue",
       "q=RQueue\r" + child + "play q start\r" + finished +
           "procedure onC\r[\r  play q clear\r  get q actionCount n\r  say \"cleared\" n\r]\r",
       {"ran", "cleared 0"}},
  });
}

// A step that clears its own queue, first, after a wait, or between two others: the clear halts
// and removes every step, the step that asked ends with nothing left to touch, and the queue
// stays usable.
TEST_F(ContainerScriptTest, AStepThatClearsItsOwnQueueLeavesItUsable)
{
  const std::string usedAgain =
      "get q actionCount n\rsay \"left\" n\rplay q add EmptyAction\rplay q start\r";
  runRows({
      {"a queue's first step", "q=RQueue\rplay q add VerbAction \"q\" 1 clear\rplay q start\r" + usedAgain,
       {"left 0", "ran"}},
      {"a queue's step after a wait",
       "q=RQueue\rplay q add DelayAction 100\rplay q add VerbAction \"q\" 1 clear\r"
       "play q add DelayAction 100\rplay q start\rw=RQueue\rplay w add DelayAction 300\r"
       "set w finished later\rplay w start\rprocedure later\r[\r" + usedAgain + "]\r",
       {"ran", "left 0"}},
      {"a queue's middle step",
       "q=RQueue\rplay q add EmptyAction\rplay q add VerbAction \"q\" 1 clear\r"
       "play q add DelayAction 100\rplay q start\r" + usedAgain,
       {"left 0", "ran"}},
  });
}

// A container held in itself, paused and resumed: the pause or resume that comes back to the
// container while it walks its children ends there, as a halt does, and the rest go on.
TEST_F(ContainerScriptTest, APauseOrResumeThatComesBackToItsContainerEndsThere)
{
  const std::string pausedAndResumed =
      "play q add DelayAction 300\rplay q start\rplay q pause\rplay q resume\r";
  runRows({
      {"a composite in itself", "q=RCompositeAction\rplay q add \"q\"\r" + pausedAndResumed,
       {"ran"}, 1},
      {"a queue in itself", "q=RQueue\rplay q add \"q\"\r" + pausedAndResumed, {"ran"}, 1},
      {"a random action only in itself",
       "q=RRandomAction\rplay q add \"q\"\rplay q start\rplay q pause\rplay q resume\r",
       {"ran"}, 1},
      {"a composite in a queue in the composite",
       "q=RCompositeAction\ri=RQueue\rplay i add \"q\"\rplay q add \"i\"\r" + pausedAndResumed,
       {"ran"}, 1},
  });
}

// A queue that ends goes through its steps as each one's end starts the next, inside that end:
// one of steps that end at once ends inside its own start, and the "finished" of the steps
// come innermost first, the queue's own before those of the steps that led to it. Only what
// would never end so is left to later passes: rounds without end of steps that end at once,
// and steps nested deeper than the queues allow.
TEST_F(ContainerScriptTest, AQueueThatEndsNestsItsSteps)
{
  const std::string procedures =
      "procedure p1\r  say \"p1\"\rprocedure p2\r  say \"p2\"\r"
      "procedure pq\r  say \"pq\"\r";
  const std::string composites =
      "c1=RCompositeAction\rc2=RCompositeAction\rset c1 finished p1\r"
      "set c2 finished p2\rset q finished pq\r";
  runRows({
      {"steps that end at once",
       "q=RQueue 3\rplay q add EmptyAction\rplay q start\rget q isActive a\rsay a\r",
       {"0", "ran"},
       0},
      {"composites after a delay",
       "q=RQueue\r" + composites +
           "play q add DelayAction 100\rplay q add \"c1\"\rplay q add \"c2\"\rplay q start\r" +
           procedures,
       {"ran", "pq", "p2", "p1"},
       0},
      {"two rounds of a delay and a composite",
       "q=RQueue 2\r" + composites +
           "play q add DelayAction 100\rplay q add \"c1\"\rplay q start\r" + procedures,
       {"ran", "p1", "pq", "p1"},
       0},
      {"rounds without end of steps that end at once",
       "q=RQueue -1\rplay q add EmptyAction\rplay q start\rget q isActive a\rsay a\r",
       {"1", "ran"},
       1},
      {"two queues of delays that end as they begin",
       "q=RQueue -1\rplay q add DelayAction 0\rp=RQueue -1\rplay p add DelayAction 0\r"
       "play q start\rplay p start\r",
       {"ran"},
       1},
      {"more rounds than the queues nest",
       "q=RQueue 300\rplay q add EmptyAction\rplay q start\rget q isActive a\rsay a\r",
       {"1", "ran"},
       0},
  });
}

// One composite added to a queue again and again, after a delay: each entry starts the
// composite from inside the end of the one before, so the walks over its children nest one
// inside another, as deep as the script made them, and every entry ends.
TEST_F(ContainerScriptTest, AContainerAddedAgainAndAgainNestsItsWalks)
{
  runRows({
      {"a composite added four times",
       "c=RCompositeAction\rplay c add EmptyAction\rset c finished pc\rq=RQueue 1\r"
       "set q finished pq\rplay q add DelayAction 100\rplay q add \"c\"\rplay q add \"c\"\r"
       "play q add \"c\"\r"
       "play q add \"c\"\rplay q start\r"
       "procedure pc\r  say \"pc\"\rprocedure pq\r  say \"pq\"\r",
       {"ran", "pq", "pc", "pc", "pc", "pc"},
       0},
  });
}

}  // namespace
