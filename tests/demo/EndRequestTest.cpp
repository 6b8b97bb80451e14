// Every request to end (the close box, Esc, SIGTERM, a second SIGTERM, SIGINT) against every
// state either program can be in, each row a run of the program itself, headless on the
// stepping clock, in a fresh copy of its demo's folders. The input script brings the program
// into the state, snaps "state", makes the request there, and snaps "late" well after:
// a request that ends the program ends it before that.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/demo/DemoProgram.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace omdemo;
namespace fs = std::filesystem;

enum class Request { closeBox, esc, term, termTwice, interrupt };
constexpr std::array<Request, 5> requests = {Request::closeBox, Request::esc, Request::term,
                                             Request::termTwice, Request::interrupt};

const char* nameOf(Request request)
{
  switch (request) {
    case Request::closeBox:
      return "the close box";
    case Request::esc:
      return "Esc";
    case Request::term:
      return "SIGTERM";
    case Request::termTwice:
      return "a second SIGTERM";
    default:
      return "SIGINT";
  }
}

// The input lines of a request, 100 ms apart.
std::vector<std::string> linesOf(Request request)
{
  switch (request) {
    case Request::closeBox:
      return {"close"};
    case Request::esc:
      return {"key Esc"};
    case Request::term:
      return {"signal TERM"};
    case Request::termTwice:
      return {"signal TERM", "signal TERM"};
    default:
      return {"signal INT"};
  }
}

// How the program answers a request in a state.
enum class Answer {
  asked,           // it asks (the scripts, or the exit dialog), is told yes and ends with 0
  askedAfterWork,  // the same, once the work in hand has ended
  ended,           // it asks and is told no; the second signal ends it with 128 + 15
  endedInWork,     // the second signal ends it with 128 + 15 before the work in hand ends
  goesOn,          // the request is not one to end the program here: it goes on
  movieEnds,       // the exit movie ends, and the program with 0
};

// The game's scripts answer a close request with "asked", and agree unless "agree" is 0. The
// player's record is what the game saves.
const std::string gameStart =
    "scene=RScenePort\rset scene appClose closeAsked\rworld=RWorldPort\r"
    "play world activatePlayer Road\r"
    "procedure closeAsked\r[\r  say asked\r  if agree=1\r    play scene exitSelected 1\r]\r";
// The assessment program's scripts run as the sign-in, where Esc asks as the close box does,
// and keep one value in a data file, which it saves.
const std::string assessmentStart =
    "d=RDatFile 200 \"users\\session.dat\"\rset d var \"visits\" 7\r";

// Work that starts itself again from its own end, and work that takes a while.
const std::string delayAgain =
    "q=RQueue 1\rplay q add DelayAction 0\rset q finished again\rplay q start\rwait\r"
    "procedure again\r[\r  play q start\r]\r";
const std::string timerAgain =
    "t=RTimer -1\rset t execute again\rplay t start\rwait\r"
    "procedure again\r[\r  drop t\r  t=RTimer -1\r  set t execute again\r  play t start\r]\r";
const std::string movieAgain =
    "m=RSmackerMovie \"MVAdExit.smk\" 0 0\rset m finished again\rplay m start\rwait\r"
    "procedure again\r[\r  play m start\r]\r";
const std::string pluginLoad = "p=TPlugAsker 3\rget p answers a\rsay a\rwait\r";
std::string button(int image)
{
  return "yield off\rgo=RPButton 240 400 " + std::to_string(image) + "\rset go hit goHit\rwait\r";
}
const std::string pauseWork = "procedure goHit\r[\r  say hit\r  pause 3\r  say done\r]\r";
// Its pauses let the stepping clock, and so the input, go on while it works.
const std::string loopWork =
    "procedure goHit\r[\r  say hit\r  for i 1 20\r  [\r    for j 1 2000\r      n=n+1\r"
    "    pause 0.1\r  ]\r  say done\r]\r";

struct State {
  const char* name;
  bool assessment;
  std::string script;  // none: the demo's own scripts
  std::string lead;    // the input that brings the program there
  std::uint32_t at;    // when it is there
  std::array<Answer, 5> answers;
};

using A = Answer;
const std::array<Answer, 5> askedEach = {A::asked, A::asked, A::asked, A::ended, A::asked};

std::string demoRunInput()
{
  std::istringstream text(omtest::readHostFile(ASSESSMENT_INPUT));
  std::string input;
  for (std::string line; std::getline(text, line);)
    if (!line.empty() && line[0] != '#') input += line + "\n";
  return input;
}

std::vector<State> states()
{
  const std::string gameClick = "at 500 click 320 424\n",
                    assessmentClick = "at 500 click 317 419\n";
  const std::array<Answer, 5> atWorkEnd = {A::askedAfterWork, A::askedAfterWork, A::askedAfterWork,
                                           A::ended, A::askedAfterWork};
  const std::array<Answer, 5> inLoop = {A::askedAfterWork, A::askedAfterWork, A::askedAfterWork,
                                        A::endedInWork, A::askedAfterWork};
  // Esc answers a box up as its Cancel does.
  const std::array<Answer, 5> escElsewhere = {A::asked, A::goesOn, A::asked, A::ended, A::asked};
  const std::array<Answer, 5> movieEnds = {A::movieEnds, A::movieEnds, A::movieEnds, A::movieEnds,
                                           A::movieEnds};
  return {
      {"an alert", false, "a=RGraphicAnswer 100 100 1 200\rset a flip 1\rset a rotate 1\rwait\r",
       "", 1000, escElsewhere},
      {"a movie", false, movieAgain, "", 1000, askedEach},
      {"a transition", false,
       "set scene effectFinished shown\rStartTransition\rScene 101\rplay scene dissolve 3000 0\r"
       "wait\rprocedure shown\r[\r  EndTransition 1\r]\r",
       "", 1000, askedEach},
      {"a pause in a procedure", false, button(200) + pauseWork, gameClick, 1000, atWorkEnd},
      {"a procedure in a loop", false, button(200) + loopWork, gameClick, 1000, inLoop},
      {"a delay restarted from its own end", false, delayAgain, "", 1000, askedEach},
      {"a timer made again by its own execute", false, timerAgain, "", 1000, askedEach},
      {"a plug-in that asks about modules while it loads", false, pluginLoad, "", 1000, askedEach},
      {"the exit movie", false, "wait\r", "at 600 close\n", 1000, movieEnds},
      {"the alert of a failed launch", true, "exec \"FALSE\"\rwait\r", "", 1000, escElsewhere},
      {"the alert after Keep on the confirmation", true, "", demoRunInput(), 101000, escElsewhere},
      {"a movie", true, movieAgain, "", 1000, askedEach},
      {"a pause in a procedure", true, button(1000) + pauseWork, assessmentClick, 1000, atWorkEnd},
      {"a procedure in a loop", true, button(1000) + loopWork, assessmentClick, 1000, inLoop},
      {"a delay restarted from its own end", true, delayAgain, "", 1000, askedEach},
      {"a timer made again by its own execute", true, timerAgain, "", 1000, askedEach},
      {"a plug-in that asks about modules while it loads", true, pluginLoad, "", 1000, askedEach},
  };
}

// One run: a fresh copy of its program's demo folders with the state's scripts, the plug-ins
// in the work folder, and the input that brings the state, makes the request and ends late
// with two signals.
class Row {
 public:
  Row(const std::string& folder, const State& state, Request request)
      : folder_(folder), state_(state), request_(request)
  {
    fs::create_directories(work());
    if (state.assessment)
      layOutAssessment();
    else
      layOutGame();
    for (const char* plugin : {PLUGIN_PATH, ASKER_PLUGIN_PATH})
      fs::copy_file(plugin, work() + "/" + fs::path(plugin).filename().string());
    std::string input = state.lead + "at " + std::to_string(state.at) + " snap state\n";
    std::uint32_t at = state.at;
    for (const std::string& line : linesOf(request))
      input += "at " + std::to_string(at += 100) + " " + line + "\n";
    const std::uint32_t late = state.at + 29000;
    input += "at " + std::to_string(late) + " snap late\nat " + std::to_string(late + 100) +
             " signal TERM\nat " + std::to_string(late + 200) + " signal TERM\n";
    std::ofstream(folder_ + "/input.txt", std::ios::binary) << input;
  }

  void start()
  {
    program_ = std::make_unique<DemoProgram>(state_.assessment ? MARLOVIND_PATH : KORVANIX_PATH,
                                             work(), settings());
  }

  void check(int seconds)
  {
    SCOPED_TRACE(std::string(state_.assessment ? "marlovind, " : "korvanix, ") + state_.name +
                 ", " + nameOf(request_));
    const int status = program_->wait(seconds);
    const std::string out = program_->output(), errors = program_->errors();
    ASSERT_NE(out.find("snap state"), std::string::npos) << "never there\n" << errors;
    const Answer answer = state_.answers[std::size_t(request_)];
    const bool late = out.find("snap late") != std::string::npos;
    EXPECT_EQ(late, answer == Answer::goesOn) << errors;
    const std::vector<std::string> said = debugLines();
    const auto where = [&said](const char* line) {
      return std::find(said.begin(), said.end(), line) - said.begin();
    };
    const bool asked = state_.assessment ? errors.find("[dialog] Exit:") != std::string::npos
                                         : where("asked") < std::ptrdiff_t(said.size());
    const bool workDone = where("done") < std::ptrdiff_t(said.size());
    switch (answer) {
      case Answer::asked:
      case Answer::askedAfterWork:
        EXPECT_EQ(status, 0) << errors;
        EXPECT_TRUE(asked);
        if (answer == Answer::askedAfterWork) {
          EXPECT_TRUE(workDone);
          if (!state_.assessment) {
            EXPECT_LT(where("done"), where("asked"));
          }
        }
        break;
      case Answer::ended:
      case Answer::endedInWork:
        EXPECT_EQ(status, 128 + SIGTERM) << errors;
        if (answer == Answer::endedInWork) {
          EXPECT_FALSE(workDone);
        }
        break;
      case Answer::movieEnds:
        EXPECT_EQ(status, 0) << errors;
        break;
      case Answer::goesOn:
        EXPECT_GE(status, 0) << "killed";
        break;
    }
    EXPECT_TRUE(saved()) << "nothing saved";
  }

 private:
  std::string work() const { return folder_ + "/work"; }

  void layOutGame()
  {
    fs::copy_file(std::string(DEMO_FOLDER) + "/work/korvanix.INI", work() + "/korvanix.INI");
    fs::copy(std::string(DEMO_FOLDER) + "/cd", folder_ + "/cd", fs::copy_options::recursive);
    // The exit movie's state needs scripts that agree, whatever the request.
    const bool agree = request_ != Request::termTwice || state_.answers[0] == Answer::movieEnds;
    std::ofstream(folder_ + "/cd/scripts/Startup.mps", std::ios::binary)
        << "agree=" << (agree ? 1 : 0) << "\r" << gameStart << state_.script;
  }

  void layOutAssessment()
  {
    const std::string laidOut = ASSESSMENT_DEMO_FOLDER;
    fs::copy(laidOut + "/work", work(), fs::copy_options::recursive);
    fs::copy(laidOut + "/install", folder_ + "/install", fs::copy_options::recursive);
    fs::create_directories(work() + "/rsc");
    fs::copy_file(std::string(DEMO_FOLDER) + "/cd/RSC/MVAdExit.smk", work() + "/rsc/MVAdExit.smk");
    // The main program the registry names is not there: its launch fails.
    writeAssessmentRegistry(folder_ + "/registry.txt", folder_ + "/install",
                            folder_ + "/nowhere/main.exe");
    if (state_.script.empty()) return;
    const std::string scripts = folder_ + "/install/PScripts/";
    std::ofstream(scripts + "mthRacer.mps", std::ios::binary)
        << "next=\"signin.mps\"\rrelay next\r";
    std::ofstream(scripts + "signin.mps", std::ios::binary) << assessmentStart << state_.script;
  }

  std::map<std::string, std::string> settings() const
  {
    std::map<std::string, std::string> all = {{"OM_HOST", "headless"},
                                              {"OM_CLOCK", "step:10"},
                                              {"OM_INPUT_SCRIPT", folder_ + "/input.txt"},
                                              {"OM_WINDOWS_DIR", folder_ + "/windows"},
                                              {"XDG_RUNTIME_DIR", folder_}};
    if (!state_.assessment) {
      all["OM_DRIVE_D"] = folder_ + "/cd";
      return all;
    }
    all["OM_SCREEN"] = "640x480x8";
    all["OM_REGISTRY"] = folder_ + "/registry.txt";
    all["TZ"] = "UTC";
    // The exit dialog says yes, or no where a second signal is to end the program.
    all["OM_DIALOG_ANSWER"] = request_ == Request::termTwice ? "11" : "10";
    return all;
  }

  std::vector<std::string> debugLines() const
  {
    std::vector<std::string> lines;
    std::istringstream text(omtest::readHostFile(work() + "/debug.txt"));
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  bool saved() const
  {
    if (!state_.assessment)
      return omtest::readHostFile(work() + "/KORVANIX.DAT").find("playerName\nRoad\n") !=
             std::string::npos;
    return omtest::readHostFile(work() + "/users/SESSION.DAT").find("visits") != std::string::npos;
  }

  std::string folder_;
  const State& state_;
  Request request_;
  std::unique_ptr<DemoProgram> program_;
};

// Each request is answered as README says: the close box, Esc (where it asks: the game, the
// assessment program's sign-in), SIGTERM and SIGINT ask the program to close, once the work
// in hand has ended; a second signal saves and ends it at once, with 128 + its number. A box
// up takes Esc as its own and a close request as its close box, and the program hears the
// request then. Rows run a few at a time; each has a bound that holds on a loaded machine.
TEST(EndRequests, EveryRequestInEveryStateIsAnswered)
{
  TempFolder temp;
  const std::vector<State> all = states();
  std::vector<std::unique_ptr<Row>> rows;
  for (const State& state : all)
    for (const Request request : requests)
      rows.push_back(
          std::make_unique<Row>(temp.path() + "/" + std::to_string(rows.size()), state, request));
  constexpr std::size_t together = 4;
  for (std::size_t first = 0; first < rows.size(); first += together) {
    const std::size_t end = std::min(rows.size(), first + together);
    for (std::size_t i = first; i < end; ++i)
      rows[i]->start();
    for (std::size_t i = first; i < end; ++i)
      rows[i]->check(120);
  }
}

}  // namespace
