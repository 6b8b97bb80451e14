// Work that a pass of the main loop adds while it runs: scripts that start their work again
// from its own end, as content does to repeat something for ever.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestStage.h"
#include "trinkets/src/rthread/YThread.h"
#include "trinkets/src/rthread/eventRecord.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

// Each script says "round" each time its work ends and starts it again, up to a bound that
// only a pass without end would reach; the procedures run to their end inside the work's
// own end, as in the game.
TEST(PassTest, WorkStartedAgainFromItsOwnEndRunsOnceAPass)
{
  const struct {
    const char* road;
    std::string script;
  } roads[] = {
      {"a queue of a zero delay started again from its own finished",
       "q=RQueue 1\rplay q add DelayAction 0\rset q finished again\rplay q start\rwait\r"
       "procedure again\r[\r  say round\r  n=n+1\r  if n<500\r    play q start\r]\r"},
      {"a timer of -1 that its own execute drops, makes again and starts",
       "t=RTimer -1\rset t execute again\rplay t start\rwait\r"
       "procedure again\r[\r  say round\r  n=n+1\r  if n<500\r    call remake\r]\r"
       "procedure remake\r[\r  drop t\r  t=RTimer -1\r  set t execute again\r"
       "  play t start\r]\r"},
  };
  for (const auto& each : roads) {
    SCOPED_TRACE(each.road);
    omtest::TestStage stage{8};
    std::ofstream("again.mps", std::ios::binary) << "yield off\rdebug\rn=0\r" << each.script;
    auto thread = std::make_unique<YThread>("again.mps", nullptr);
    thread->start();
    const auto rounds = [&] {
      const std::vector<std::string> lines = stage.debugLines();
      return std::count(lines.begin(), lines.end(), "round");
    };
    // The clock stands still: only the passes count.
    stage.passes(3);
    const auto before = rounds();
    EXPECT_GE(before, 1);
    EXPECT_LE(before, 3);
    for (int pass = 1; pass <= 3; ++pass) {
      stage.passes(1);
      EXPECT_EQ(rounds(), before + pass);
    }
    thread.reset();
    scriptVariables.clear();
    clearEventRecords();
  }
}

}  // namespace
