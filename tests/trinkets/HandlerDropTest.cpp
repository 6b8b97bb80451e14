// The objects of which there is one at a time (the open dialog, the event source, the current
// movie), dropped by a procedure of their own event: the drop gives up the role at once, so
// that the same procedure makes the next one, and that one works.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/trinkets/MovieTestSupport.h"
#include "tests/trinkets/ScriptedStageTest.h"
#include "trinkets/lib/OMTrinketDialog.h"
#include "trinkets/lib/REvent.h"
#include "trinkets/lib/RSmackerMovie.h"

namespace {

class HandlerDropTest : public ScriptedStageTest {};

TEST_F(HandlerDropTest, TheNextOfAClassMadeWhereTheLastWasDroppedTakesItsPlace)
{
  struct Row {
    const char* name;
    std::string lines;
    std::string procedures;
    // Brings the event whose procedure drops the object, then uses the one made there.
    std::function<void()> drive;
    std::vector<std::string> said;
  };
  const std::string newDialog =
      "  e=OMTrinketDialog 300 100 500 300 0\n  set e dismissed onSecond\n"
      "  play e addButton 310 250 390 280 \"&No\" 9\n  play e show\n  say made\n";
  const std::string second = "procedure onSecond\n[\n  say second RESULT\n]\n";
  const std::string dialog =
      "d=OMTrinketDialog 100 100 280 300 0\nset d dismissed onFirst\n"
      "play d addButton 110 250 190 280 \"&Yes\" 7\nplay d show";
  const auto clickBoth = [this] {
    stage.click(150, 265);
    ASSERT_NE(OMTrinketDialog::currentDialog(), nullptr) << "no second dialog";
    EXPECT_EQ(OMTrinketDialog::currentDialog(), object("e"));
    EXPECT_TRUE(OMTrinketDialog::currentDialog()->isVisible());
    stage.click(350, 265);
  };
  const Row rows[] = {
      {"a dialog dropped",
       dialog,
       "procedure onFirst\n[\n  drop d\n" + newDialog + "]\n" + second,
       clickBoth,
       {"made", "second 9"}},
      {"a dialog's variable set to 0",
       dialog,
       "procedure onFirst\n[\n  d=0\n" + newDialog + "]\n" + second,
       clickBoth,
       {"made", "second 9"}},
      {"an event source dropped",
       "e=REvent\nset e keyPressed onKey",
       "procedure onKey\n[\n  drop e\n  f=REvent\n  set f keyPressed onNext\n  say dropped\n]\n"
       "procedure onNext\n[\n  get f key k\n  say heard k\n]\n",
       [this] {
         stage.host().typeKey('X');
         stage.settle();
         EXPECT_EQ(REvent::existing(), object("f"));
         stage.host().typeKey('Y');
         stage.settle();
       },
       {"dropped", "heard y"}},
      {"the current movie dropped",
       "b=RSmackerMovie \"movie.smk\" 100 0\nset b collecting 1\nset b finished onEnd\n"
       "a=RSmackerMovie \"movie.smk\" 0 0\nset a signal onSignal\nplay a addSignals 2\nplay a",
       "procedure onSignal\n[\n  drop a\n  set b collecting 0\n  get b collecting c\n"
       "  say collecting c\n  play b\n]\n"
       "procedure onEnd\n[\n  say \"b ended\"\n]\n",
       [this] {
         stage.passes(20, 10);
         EXPECT_EQ(RSmackerMovie::currentMovie(), object("b"));
         stage.passes(60, 10);
       },
       {"collecting 0", "b ended"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    movietest::write(stage, "movie.smk", movietest::movie(6));
    runScript(row.lines, row.procedures);
    newLines();
    row.drive();
    EXPECT_EQ(newLines(), row.said);
    TearDown();
    stage.passes(2);
    EXPECT_EQ(OMTrinketDialog::currentDialog(), nullptr);
    EXPECT_EQ(REvent::existing(), nullptr);
    EXPECT_EQ(RSmackerMovie::openMovieCount(), 0);
  }
}

}  // namespace
