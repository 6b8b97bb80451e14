// The racing quiz end to end: a script makes the game, starts a race and logs its events;
// the test honks with the keyboard at chosen signs, on the manual clock.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "assessment/src/QvKFuel.h"
#include "assessment/src/QvKGame.h"
#include "assessment/src/QvKHorn.h"
#include "assessment/src/QvKText.h"
#include "assessment/src/QvKTiming.h"
#include "assessment/src/QvKill.h"
#include "assessment/src/RDitty.h"
#include "framework/OMLinkToFct.h"
#include "tests/assessment/AssessmentProgram.h"
#include "tests/support/AnimationBuilder.h"
#include "tests/support/CanvasPixels.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

// The ids repeat the descriptor's Scenery, Horn and Corners lines; finishId picks out the one
// sequence that is built taller than the rest.
constexpr int sceneryId = 13400, hornId = 13100, cornerId = 13101, finishId = 13141;

// Every picture the race shows: 32 frames of a small picture, enough for any of its
// sequences; letters are 10 x 12. The finish flag is 10 x 60: it reaches below the road.
NEResourceWriter::Bytes pictures(int w, int h)
{
  // Frame i of the strip is a picture of colour 10 + i, so the frames run from colour 10 to colour
  // 41 and no two look alike.
  omtest::AnimationBuilder builder;
  std::vector<OMFrameEntry> entries;
  for (int i = 0; i < 32; ++i)
    entries.push_back(OMFrameEntry{
        0, 0, static_cast<std::int16_t>(builder.addImage(w, h, static_cast<std::uint8_t>(10 + i))),
        0});
  // All 32 frames go into a single sequence, so each resource made here holds one sequence.
  builder.addSequence(entries);
  return builder.build();
}

// A link target that takes any event and answers 0; the scene the test builds for itself has both
// of its links pointed here.
OMWord ignoreEvent(OMWord)
{
  return 0;
}

// countTyped is a free function given by address, so it can report only through this global; the
// typing check sets it back to 0 before use.
int typedCount = 0;
OMWord countTyped(OMWord)
{
  ++typedCount;
  return 0;
}

// The effect waves: the constructor gives entry i a tone of 300 + 40 i Hz, e.g. 13198 at 300,
// 13199 at 340, 13267 (the nineteenth) at 1020. The player names checked in the first race are
// these ids.
const std::vector<int> effectIds = {13198, 13199, 13200, 13201, 13202, 13203, 13238,
                                    13239, 13240, 13205, 13218, 13206, 13230, 13242,
                                    13257, 13229, 13215, 13216, 13267};

// The constructor writes the descriptor and the three resource files before any test runs;
// startRace then writes the script and starts the program, and the helpers below poll it on the
// manual clock.
class RaceTest : public ::testing::Test, public AssessmentProgram {
 protected:
  RaceTest()
  {
    // Every descriptor line ends in CRLF; Corners names the same sequence four times, and
    // startLines follows the fixed lines.
    work.write("PLSDescriptor.txt",
               "WinExeNamePath Tovik\r\nAODLL ao.rsc\r\nWaveDLL wave.rsc\r\nScenery 13400\r\n"
               "Corners 13101 13101 13101 13101\r\nHorn 13100\r\n" +
                   startLines);
    NEResourceWriter ao, scenery, waves;
    const NEResourceWriter::Bytes small = pictures(10, 12);
    // Every sequence the race loads from ao.rsc, with the two id ranges added below: 26 ids from
    // 6580 and 10 from 6550.
    std::vector<int> ids = {13288, 13315, 13137, hornId, cornerId, 13257, 13142,
                            13350, 13228, 13143, 13141,  6704,     6707};
    for (int id = 6580; id <= 6605; ++id)
      ids.push_back(id);
    for (int id = 6550; id <= 6559; ++id)
      ids.push_back(id);
    // All of them get the 10 x 12 strip except the finish flag, which is 10 x 60.
    for (int id : ids)
      ao.add("ASEQ", std::to_string(id), id == finishId ? pictures(10, 60) : small);
    writeResourceFile("ao.rsc", ao);
    // The scenery is one large 530 x 272 strip in a file of its own.
    scenery.add("ASEQ", std::to_string(sceneryId), pictures(530, 272));
    writeResourceFile("mthracer.rsc", scenery);
    // Each effect a tone of its own, 100 ms.
    for (std::size_t i = 0; i < effectIds.size(); ++i)
      waves.add("WAVE", std::to_string(effectIds[i]),
                tone(300 + 40.0 * static_cast<double>(i), 100));
    writeResourceFile("wave.rsc", waves);
  }

  // The script makes a QvKill, sets speed 1 and difficulty 2, runs the extra lines, then points
  // each event at a procedure that says its own name. count() reads those lines back, and the
  // procedures drive the race onward.
  void startRace(const std::string& extra = "")
  {
    writeScript(
        "mthRacer.mps",
        "race=QvKill 5\r\nset race speed 1\r\nset race diffLevel 2\r\n" + extra +
            "set race stateProblem onState\r\nset race reStateProblem onRestate\r\n"
            "set race rightAnswer onRight\r\nset race wrongAnswer onWrong\r\n"
            "set race sayNextProblem onNext\r\nset race gameOver onOver\r\n"
            "set race rewardPrizeTicket onPrize\r\nplay race showRoad\r\n"
            "play race startGame\r\nwait\r\n"
            "procedure onState\r\n[\r\n  say \"stateProblem\"\r\n  play race startProblem\r\n]\r\n"
            "procedure onRestate\r\n[\r\n  say \"reStateProblem\"\r\n]\r\n"
            "procedure onRight\r\n[\r\n  say \"rightAnswer\"\r\n  play race "
            "nextProblemSign\r\n]\r\n"
            "procedure onWrong\r\n[\r\n  say \"wrongAnswer\"\r\n  play race showAnswer\r\n]\r\n"
            "procedure onNext\r\n[\r\n  say \"sayNextProblem\"\r\n  play race "
            "nextProblemSign\r\n]\r\n"
            "procedure onOver\r\n[\r\n  say \"gameOver\"\r\n]\r\n"
            "procedure onPrize\r\n[\r\n  say \"rewardPrizeTicket\"\r\n]\r\n");
    // A fatal assertion here returns only from startRace, leaving race null; the test body still
    // runs after it.
    ASSERT_TRUE(start());
    passes(5);
    // dynamic_cast yields null when the variable is missing or is not a QvKill, which the next
    // check catches.
    race = dynamic_cast<QvKill*>(scriptVariables.getObjectByName("race"));
    ASSERT_NE(race, nullptr);
  }
  // Passes of 20 ms until the condition holds or the time runs out; whether it held.
  bool runUntil(const std::function<bool()>& condition, int seconds = 120)
  {
    // 50 passes of 20 ms make one second, so the default waits up to 6000 passes; the condition is
    // tested before each pass and once more after the last.
    for (int pass = 0; pass < seconds * 50; ++pass) {
      if (condition()) return true;
      passes(1, 20);
    }
    return condition();
  }
  // scene() is null once the race is shut off, so it is tested before canAnswer.
  bool signAnswerable() { return race->scene() && race->scene()->canAnswer(); }
  bool atRightSign()
  {
    // The right sign is the answerable slot that the problem set names as its right slot;
    // atWrongSign is the same test with the slots unequal.
    return signAnswerable() && race->currentSlot() == race->problems().rightSlot();
  }
  bool atWrongSign()
  {
    return signAnswerable() && race->currentSlot() != race->problems().rightSlot();
  }
  void honk(int key = VK_SPACE)
  {
    // The key goes through the headless host, and three 20 ms passes follow so the race has taken
    // it before the caller reads subState.
    omhost::HeadlessHost* host = omhost::headlessHost();
    host->typeKey(key);
    passes(3, 20);
  }
  int count(const std::string& line)
  {
    // Only whole lines said by the script that match exactly are counted.
    const std::vector<std::string> lines = said();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  // Set by startRace; null until it succeeds.
  QvKill* race = nullptr;
};

TEST_F(RaceTest, FiveRightHonksLightTheIconsAndWinThePrizeTicket)
{
  startRace();
  // The payoff phases: the start, then the engine with the music, then the first problem.
  std::vector<std::string> heard;
  // Polls until the first stateProblem, noting each new player:lastName pair on players 1 and 3
  // while that player's status holds, in the order first seen.
  ASSERT_TRUE(runUntil([&] {
    for (int player : {1, 3}) {
      const std::string name = std::to_string(player) + ":" + race->player(player)->lastName();
      if (race->player(player)->status() &&
          std::find(heard.begin(), heard.end(), name) == heard.end())
        heard.push_back(name);
    }
    return count("stateProblem") == 1;
  }));
  EXPECT_EQ(heard, (std::vector<std::string>{"1:13198", "1:13201", "3:13206"}));
  // Even rounds honk with Return and odd ones with Space, so both horn keys are exercised.
  for (int right = 0; right < 5; ++right) {
    SCOPED_TRACE(right);
    const bool reached = runUntil([&] { return atRightSign(); });
    ASSERT_TRUE(reached);
    EXPECT_FALSE(race->iconLit(right));
    honk(right % 2 ? VK_SPACE : VK_RETURN);
    EXPECT_EQ(race->subState(), QvKill::rightGiven);
    // Only the first four icons are checked lit, since the fifth right answer reaches the goal.
    if (right < 4) {
      EXPECT_TRUE(race->iconLit(right));
    }
    // Waiting for the count to rise keeps the next round from honking at the same sign again.
    ASSERT_TRUE(runUntil([&] { return race->rightCount() == right + 1; }));
  }
  ASSERT_TRUE(runUntil([&] { return count("rewardPrizeTicket") == 1; }));
  // Four rightAnswer lines for five right honks: the fifth is reported as the prize ticket
  // instead.
  EXPECT_EQ(count("rightAnswer"), 4);
  EXPECT_EQ(count("stateProblem"), 5);
  EXPECT_EQ(race->mode(), QvKill::race);
}

// The goal lowered or the count raised: the next counted right answer ends the race, and a
// honk while the last one is still going, or while no sign approaches, does nothing.
TEST_F(RaceTest, CheatAndPayoffEndTheRaceAtTheNextRightAnswer)
{
  startRace();
  struct Case {
    const char* method;
  };
  // Each case starts a fresh game and then calls its method, all in the same running program.
  for (const Case& c : {Case{"cheatOn"}, Case{"playPayoff"}}) {
    SCOPED_TRACE(c.method);
    // The log runs on across both cases, so the prize count is taken before each one.
    const int prizes = count("rewardPrizeTicket");
    race->callMethod("startGame", scriptArgTerminator);
    race->callMethod(c.method, scriptArgTerminator);
    // First a sign comes or moves off, then the wait runs until none is answerable, so the first
    // honk lands with no sign approaching.
    ASSERT_TRUE(runUntil(
        [&] { return signAnswerable() || race->scene()->state() == QvKGame::signMovingOff; }));
    ASSERT_TRUE(runUntil([&] { return !signAnswerable(); }));
    honk();
    EXPECT_EQ(race->subState(), QvKill::waiting) << "no sign approaches";
    ASSERT_TRUE(runUntil([&] { return atRightSign(); }));
    // Return comes while the first right answer is still going, and subState stays rightGiven.
    honk();
    honk(VK_RETURN);
    EXPECT_EQ(race->subState(), QvKill::rightGiven);
    ASSERT_TRUE(runUntil([&] { return count("rewardPrizeTicket") == prizes + 1; }));
    // Each lit icon adds 1 as bool converts to int.
    int lit = 0;
    for (int i = 0; i < QvKill::iconCount; ++i)
      lit += race->iconLit(i);
    EXPECT_EQ(lit, 0) << "hidden at the goal";
    // Across both cases no rightAnswer is said: the ending right answer goes straight to the
    // prize.
    EXPECT_EQ(count("rightAnswer"), 0);
  }
}

TEST_F(RaceTest, WrongHonksCostFuelUntilTheCarStalls)
{
  startRace();
  // Each wrong honk takes one unit of fuel, so the levels run 4, 3, 2, 1, 0.
  for (int wrong = 0; wrong < 5; ++wrong) {
    SCOPED_TRACE(wrong);
    ASSERT_TRUE(runUntil([&] { return atWrongSign(); }));
    honk();
    EXPECT_EQ(race->subState(), QvKill::wrongGiven);
    ASSERT_TRUE(runUntil([&] { return count("wrongAnswer") == wrong + 1; }));
    EXPECT_EQ(race->fuel()->level(), 4 - wrong);
  }
  ASSERT_TRUE(runUntil([&] { return race->horn()->isStalling(); }));
  ASSERT_TRUE(runUntil([&] { return count("gameOver") == 1; }));
  EXPECT_EQ(race->mode(), QvKill::off);
  // sayNextProblem comes after four of the five wrong answers; the fifth empties the tank and
  // leads to gameOver.
  EXPECT_EQ(count("sayNextProblem"), 4);
}

TEST_F(RaceTest, TenSignsWithoutAHonkRestateTheProblemOnce)
{
  startRace();
  // Ten signs go by before the restatement, so the limit is raised to 200 seconds.
  ASSERT_TRUE(runUntil([&] { return count("reStateProblem") == 1; }, 200));
  EXPECT_EQ(count("stateProblem"), 1);
  // A honk on a key that is not the horn's does nothing.
  ASSERT_TRUE(runUntil([&] { return signAnswerable(); }));
  // 'A' is not a horn key.
  honk('A');
  EXPECT_EQ(race->subState(), QvKill::waiting);
  // Paused twice: back where it was.
  race->callMethod("pause", scriptArgTerminator);
  EXPECT_EQ(race->mode(), QvKill::paused);
  race->callMethod("pause", scriptArgTerminator);
  EXPECT_EQ(race->mode(), QvKill::race);
  EXPECT_EQ(race->subState(), QvKill::waiting);
}

// The road, its signs and the finish flag stay inside the scene's rectangle: the stage
// outside it, where no other trinket stands, looks the same after a right answer's finish.
TEST_F(RaceTest, TheFinishLeavesNothingOutsideTheScene)
{
  startRace();
  OMTrinketWindow* stage = assessmentStage();
  ASSERT_NE(stage, nullptr);
  // Pixels outside the scene and outside every trinket standing now.
  const auto outside = [&] {
    std::vector<OMRect> covered = {race->scene()->rect()};
    stage->trinkets().forEach([&](OMTrinket* t) { covered.push_back(t->rect()); });
    std::vector<std::uint32_t> pixels;
    OMMemCanvas& canvas = *stage->offscreen();
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const bool under = std::any_of(covered.begin(), covered.end(),
                                       [&](const OMRect& r) { return r.containsPoint({x, y}); });
        pixels.push_back(under ? 0 : omtest::canvasPixel(canvas, x, y));
      }
    }
    return pixels;
  };
  const std::vector<std::uint32_t> before = outside();
  ASSERT_TRUE(runUntil([&] { return atRightSign(); }));
  honk();
  // The finish must begin and then end; five more passes let the last drawing land.
  ASSERT_TRUE(runUntil([&] { return race->scene()->state() == QvKGame::finishIn; }));
  ASSERT_TRUE(runUntil([&] {
    const int state = race->scene()->state();
    return state != QvKGame::finishIn && state != QvKGame::finishOut;
  }));
  passes(5, 20);
  // Both vectors cover the whole canvas, so they have the same length.
  EXPECT_TRUE(outside() == before);
}

// The scene's parts: timing rows, glyphs, the sweep, the sign's marks and layout, debris,
// the speed ramp, and the fuel gauge's clicks.
TEST_F(RaceTest, SceneUnitsKeepTheirTablesAndRules)
{
  struct Delay {
    int speed;
    bool digit;
    int frame, ticks;
  };
  // Rows of speed, digit sign, frame and ticks; e.g. speed 1 holds frame 1 for 60 ticks and speed
  // 5 for 11, and speed 0 gets the same 60 as speed 1.
  const Delay delays[] = {{1, false, 1, 60},  {4, false, 1, 22},  {2, false, 1, 47},
                          {3, false, 1, 35},  {5, false, 1, 11},  {5, false, 11, 1},
                          {1, true, 17, 10},  {1, true, 22, 10},  {4, true, 21, 8},
                          {1, true, 23, 120}, {9, false, 18, 60}, {0, false, 1, 60}};
  for (const Delay& d : delays)
    EXPECT_EQ(qvk::signFrameDelay(d.speed, d.digit, d.frame), d.ticks) << d.speed << " " << d.frame;
  EXPECT_EQ(qvk::roadSpeedOf(0), 15);
  EXPECT_EQ(qvk::roadSpeedOf(9), 120);
  EXPECT_EQ(qvk::fallOf(9), 1);
  EXPECT_EQ(qvk::fallOf(10), 2);
  EXPECT_EQ(qvk::fallOf(24), 16);
  // Letters map to 0-25, digits to 26-35, '+' to 36 and '-' to 37.
  for (const auto& [c, glyph] : std::vector<std::pair<char, int>>{
           {'a', 0}, {'z', 25}, {'0', 26}, {'9', 35}, {'+', 36}, {'-', 37}})
    EXPECT_EQ(QvKGame::glyphOf(c), glyph) << c;
  struct Sweep {
    int frame, x, y, sweptX;
  };
  // The sweep moves only x: frame 1 takes (500,270) to 462 but leaves (500,200) and (400,270)
  // where they are.
  const Sweep sweeps[] = {{1, 500, 270, 462}, {1, 500, 200, 500}, {1, 400, 270, 400},
                          {8, 300, 100, 273}, {8, 300, 2, 256},   {8, 257, 300, 257}};
  for (const Sweep& w : sweeps) {
    const OMPoint swept = QvKGame::sweep(w.frame, OMPoint(w.x, w.y));
    EXPECT_EQ(swept.x, w.sweptX) << w.frame << " " << w.x << "," << w.y;
    EXPECT_EQ(swept.y, w.y);
  }

  startRace();
  // With the race's scene gone, the scene built next stands alone on the stage.
  race->callMethod("shutOff", scriptArgTerminator);
  ASSERT_EQ(race->scene(), nullptr);
  const OMLinkToFct none(&ignoreEvent);
  QvKGame own(assessmentStage(), &none, &none);
  struct Sign {
    const char* text;
    std::array<int, 3> marks;
  };
  // Each sign's three frame marks depend on its text: "seven" gives 14, 17, 18 and "10" gives 19,
  // 22, 23.
  for (const Sign& sign : {Sign{"seven", {14, 17, 18}}, Sign{"10", {19, 22, 23}}}) {
    own.putSign(sign.text, true);
    EXPECT_EQ(own.frameMarks(), sign.marks) << sign.text;
  }
  // The upper-case S gets glyph 18, the same as 's'; the letters stand 10 apart from x 280 at y
  // 134.
  own.putSign("Se+n", true);
  ASSERT_TRUE(runUntil([&] { return own.state() == QvKGame::signApproaching; }));
  const std::vector<QvKGame::Letter>& letters = own.letters();
  ASSERT_EQ(letters.size(), 4u);
  EXPECT_EQ(letters[0].glyph, 18);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(letters[i].x, 280 + 10 * static_cast<int>(i));
    EXPECT_EQ(letters[i].y, 134);
  }
  own.putSign("seven", true);
  ASSERT_TRUE(runUntil([&] { return own.state() == QvKGame::signApproaching; }));
  // A fixed seed makes rand repeat, so the two pieces of debris land at known points.
  std::srand(5);
  own.throwDebris();
  ASSERT_EQ(own.debris().size(), 2u);
  EXPECT_EQ(own.debris()[0].x, 290);
  EXPECT_EQ(own.debris()[0].y, 183);
  EXPECT_EQ(own.debris()[0].frame, 1);
  EXPECT_EQ(own.debris()[1].x, 314);
  EXPECT_EQ(own.debris()[1].y, 156);
  EXPECT_EQ(own.debris()[1].frame, 0);

  // The ramp: from 6 up by one on odd road frames only, to the table's 20 for speed 2.
  own.reset(5, 2, false);
  own.startCar();
  std::vector<std::pair<int, int>> ramp;
  ASSERT_TRUE(runUntil([&] {
    if (ramp.empty() || ramp.back().first != own.roadFrame())
      ramp.emplace_back(own.roadFrame(), own.roadSpeed());
    return own.roadSpeed() == 20 && own.state() == QvKGame::accelerating;
  }));
  ASSERT_GE(ramp.size(), 20u);
  for (std::size_t i = 2; i < ramp.size(); ++i) {
    const int rise = ramp[i].second - ramp[i - 1].second;
    EXPECT_EQ(rise, ramp[i].first % 2 == 1 ? 1 : 0) << i;
  }
  // While the car accelerates, a new speed does not change the road speed.
  own.setSpeed(4);
  EXPECT_EQ(own.roadSpeed(), 20) << "no jump while accelerating";

  // The gauge (10 x 12 at (125,304)): clicks above its middle add, below take, within 1-5.
  QvKFuel& fuel = *race->fuel();
  // Clicks land at x 130, inside the gauge, and y is measured from the window's top: 306 at level
  // 5 stays 5, 310 changes nothing, 315 takes one down to the floor of 1, and 304 adds one.
  fuel.setLevel(5);
  RECT window;
  GetWindowRect(assessmentStage()->handle(), &window);
  const auto click = [&](int y) {
    omhost::headlessHost()->click(window.left + 130, window.top + y);
    passes(50, 20);  // apart, so that no two make a double click
    return fuel.level();
  };
  const std::vector<int> levels = {click(306), click(310), click(315), click(315),
                                   click(315), click(315), click(315), click(304)};
  EXPECT_EQ(levels, (std::vector<int>{5, 5, 4, 3, 2, 1, 1, 2}));
  EXPECT_EQ(fuel.shownFrame(), 4);
  // loseOne takes the level from 1 to 0, below the floor that clicks keep.
  fuel.setLevel(1);
  fuel.loseOne();
  EXPECT_EQ(fuel.level(), 0);

  // Typing: a character a tick, then the problem link; paused, it waits.
  typedCount = 0;
  const OMLinkToFct typed(&countTyped);
  QvKText text(assessmentStage(), &typed);
  // Paused on the second and third passes, the text holds at "7"; the link fires once, when "7+2"
  // is complete.
  text.typeText("7+2");
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    if (i == 1) text.setPaused(true);
    if (i == 3) text.setPaused(false);
    passes(1, 20);
    shown.push_back(text.shown());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"7", "7", "7", "7+", "7+2"}));
  EXPECT_EQ(typedCount, 1);
}
}  // namespace
