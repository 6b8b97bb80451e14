// Every wait of both programs, each with what ends it taken away: the thing waited for never
// ends, is dropped, paused, halted or fails. Each row is a first script run by the program
// itself, headless on the stepping clock, on a fresh copy of its demo's folders; the script
// says "ended" and ends the program once the wait is over. The row holds when that happens
// before a bound on the program's clock (passes of 10 ms), after which the program is ended.
//
// The waits, and what ends each:
//   both programs
//   - a script's "pause": its time on the program's clock; while the program is inactive the
//     clock waits with it, and the pause ends once it is active again
//   - "play OBJECT ... }": the object's completion: an animation's end, hold or last repeat,
//     and its stop at the end of a sequence played once; no other object reports one (a
//     sound, a timer, a cartoon, a character's animation, a music player): only resuming all
//     threads ends the wait
//   - a queue's or composite's step: a delay its time (paused time not counted); an animation
//     action its animation or its sound; a sound action its sound; a movie action its movie; a
//     cache action the resource port's report; a step that cannot play ends at once
//   - a sound while a movie object lives (the movie has the audio device): the last movie
//     object's end
//   - background file reads, held while a movie plays: the movie's end, however it ends
//   - a modal dialog or alert: its button; sounds cut off by it end all the same
//   - a transition effect: "effectFinished" at its end
//   - the exit movie: its end, a click, or no movie to play
//   marlovind's race
//   - its start, phase by phase: its players falling silent; a race started again stops
//     them, the engine's loop among them
//   - a pause: "pause" again, "resume", or a new race
//   - the horn's stall: its sequence, then game over; held while the race is paused, ended
//     by a new race
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/demo/DemoProgram.h"
#include "tests/support/AnimationBuilder.h"
#include "tests/support/TempFolder.h"
#include "tools/NEResourceWriter.h"

namespace {

using namespace omdemo;
namespace fs = std::filesystem;

enum class Program { game, assessment };

// A script as the programs' script files hold it: lines ended by CR LF. The text's first line
// end (after the opening of a raw literal) is dropped.
std::string script(std::string text)
{
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  std::string crlf;
  for (const char c : text)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

// Space pressed every 250 ms: a horn with the keyboard focus honks at every sign.
std::string honking()
{
  std::string input;
  for (int at = 1000; at < 290000; at += 250)
    input += "at " + std::to_string(at) + " key Space\n";
  return input;
}

struct Row {
  const char* name;  // the wait, and what becomes of what it waits for
  Program program;
  std::string script;  // its first script; calls "ended" once the wait is over
  int seconds = 20;    // the bound on the program's clock
  std::string input = {};
  std::map<std::string, std::string> settings = {};
  // Changes to the laid-out folders (the program's work folder is "work" in it).
  std::function<void(const std::string& folder)> prepare = {};
};

// The game's own resources of the rows: an animation that cannot be read (4242), one that
// plays four frames once and stops (4243), and a sound that cannot be read (4245).
void addWaitResources(const std::string& rscFolder)
{
  omtest::AnimationBuilder once;
  for (int i = 0; i < 2; ++i)
    once.addImage(20, 20, static_cast<std::uint8_t>(30 + i));
  once.addSequence({OMFrameEntry{0, 0, 0, 0}, OMFrameEntry{0, 0, 1, 0}, OMFrameEntry{0, 0, 0, 0},
                    OMFrameEntry{0, 0, 1, 0}});
  NEResourceWriter writer;
  writer.add("ASEQ", "4242", NEResourceWriter::Bytes{'A', 'S', 'E', 'Q', 0, 9, 9});
  writer.add("ASEQ", "4243", once.build());
  writer.add("WAVE", "4245", NEResourceWriter::Bytes{'R', 'I', 'F', 'F', 1, 2});
  NEResourceWriter::Bytes file;
  ASSERT_TRUE(writer.build(file));
  std::ofstream(rscFolder + "/waits.rsc", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  std::ofstream(rscFolder + "/resource.map", std::ios::binary | std::ios::app)
      << "waits.rsc\r\nASEQ 4242\r\nASEQ 4243\r\nWAVE 4245\r\nENDFILE\r\n";
}

// Lays the row's program out in the folder, its script first; the program's settings.
std::map<std::string, std::string> layOut(const Row& row, const std::string& folder)
{
  std::map<std::string, std::string> settings = {{"OM_HOST", "headless"},
                                                 {"OM_CLOCK", "step:10"},
                                                 {"OM_WINDOWS_DIR", folder + "/windows"},
                                                 {"OM_MSGBOX_ANSWER", "1"},
                                                 {"XDG_RUNTIME_DIR", folder}};
  if (row.program == Program::game) {
    fs::create_directories(folder + "/work");
    fs::copy_file(std::string(DEMO_FOLDER) + "/work/korvanix.INI", folder + "/work/korvanix.INI");
    fs::copy(std::string(DEMO_FOLDER) + "/cd", folder + "/cd", fs::copy_options::recursive);
    addWaitResources(folder + "/cd/RSC");
    std::ofstream(folder + "/cd/scripts/Startup.mps", std::ios::binary) << "scene=RScenePort\r\n"
                                                                        << row.script << script(R"(
procedure ended
[
  say "ended"
  play scene exitSelected 1
]
)");
    settings["OM_DRIVE_D"] = folder + "/cd";
  } else {
    const std::string laidOut = ASSESSMENT_DEMO_FOLDER;
    fs::copy(laidOut + "/work", folder + "/work", fs::copy_options::recursive);
    fs::copy(laidOut + "/install", folder + "/install", fs::copy_options::recursive);
    writeAssessmentRegistry(folder + "/registry.txt", folder + "/install", folder + "/none");
    std::ofstream(folder + "/install/PScripts/mthRacer.mps", std::ios::binary)
        << row.script << script(R"(
procedure ended
[
  say "ended"
  exec "false"
]
)");
    settings["OM_SCREEN"] = "640x480x8";
    settings["OM_REGISTRY"] = folder + "/registry.txt";
    settings["OM_DIALOG_ANSWER"] = "10";
  }
  std::ofstream(folder + "/input.txt", std::ios::binary)
      << row.input << "at " << row.seconds * 1000 << " snap late\n";
  settings["OM_INPUT_SCRIPT"] = folder + "/input.txt";
  for (const auto& [name, value] : row.settings)
    settings[name] = value;
  if (row.prepare) row.prepare(folder);
  return settings;
}

// The rows' race: five signs to win, counting problems at the slowest speed, its signs asked
// for as each problem and answer comes. The row's main code runs once the race has started;
// "stated" (a problem is stated), "lastWrong" (the fifth wrong answer, which empties the
// tank) and "over" are procedures of the row, empty unless it has its own.
std::string raceWith(const std::string& main, std::string procedures)
{
  for (const char* own : {"stated", "lastWrong", "over"}) {
    const std::string head = std::string("procedure ") + own + "\n";
    if (procedures.find(head) == std::string::npos) procedures += head + "[\n]\n";
  }
  return script(R"(
race=QvKill 5
set race speed 1
set race diffLevel 1
set race stateProblem stated
set race wrongAnswer wrong
set race sayNextProblem next
set race rightAnswer next
set race gameOver over
play race showRoad
play race startGame
wrongs=0
restarted=0
)" + main + R"(
wait
procedure wrong
[
  wrongs=wrongs+1
  play race showAnswer
  if wrongs=5
    call lastWrong
]
procedure next
[
  play race nextProblemSign
]
)" + procedures);
}

// A queue of a short delay and the given steps, then the main code given; "ended" when the
// queue has finished. The delay keeps the queue from finishing inside its own start, where no
// event reaches the script.
std::string queueOf(const std::string& steps, const std::string& then = "")
{
  return script("q=RQueue 1\nplay q add DelayAction 10\n" + steps +
                "set q finished done\nplay q start\n" + then +
                "wait\nprocedure done\n[\n  call ended\n]\n");
}

TEST(WaitTable, EveryWaitEndsWhateverBefallsWhatItWaitsFor)
{
  const std::string everSounding = honking();
  const Row rows[] = {
      // ---- both programs (the game's edition) --------------------------------------------
      {"a script's pause, the program made inactive and active again meanwhile", Program::game,
       script(R"(
pause 2
call ended
)"),
       20, "at 500 deactivate\nat 5000 activate\n"},
      {"play } on an animation played once, which stops at its end", Program::game, script(R"(
a=RAnimation 100 100 4243
play a play }
call ended
)")},
      {"a delay paused and resumed", Program::game,
       queueOf("play q add DelayAction 500\n", "play q pause\npause 1\nplay q resume\n")},
      {"an animation action on an animation that cannot be read", Program::game,
       queueOf("play q add AnimAction 4242\n")},
      {"a sound action on a sound that cannot be read, then on one paused and resumed",
       Program::game,
       queueOf("play q add SoundAction 4245\nplay q add SoundAction 401\n",
               "PauseEverything\npause 1\nResumeEverything\n")},
      {"a movie action on a missing movie, then on one paused and resumed", Program::game,
       queueOf("play q add MovieAction \"none.smk\"\nplay q add MovieAction \"MVAdExit.smk\"\n",
               "pause 0.2\nplay q pause\npause 1\nplay q resume\n")},
      {"a resource caching after movies dropped while playing and halted while paused",
       Program::game, script(R"(
port=RResourcePort
set port resourceCached cached
m=RSmackerMovie "MVAdExit.smk" 0 0
play m start
drop m
q=RQueue 1
play q add MovieAction "MVAdExit.smk"
play q start
play q pause
play q halt
play port cacheResources 401 WAVE 0
wait
procedure cached
[
  call ended
]
)")},
      {"cache actions on a resource file and a resource that are not there", Program::game,
       queueOf("play q add CacheDLLAction \"none.rsc\" 1\n"
               "play q add CacheResourceAction 4999 WAVE 1\n")},
      {"an animation with its sound beside a movie, which holds the program's sounds",
       Program::game, script(R"(
c=RCompositeAction 1
play c add AnimAction 4243 100 100 0 1 1 401
play c add MovieAction "MVAdExit.smk"
set c finished done
play c start
wait
procedure done
[
  call ended
]
)")},
      {"an alert inside a timer's event, inside the main loop's walk of its tasks", Program::game,
       script(R"(
t=RTimer 200
set t execute fired
play t start
wait
procedure fired
[
  play t pause
  MessageBox "alert"
  call ended
]
)")},
      {"a dissolve to a background that is not there, everything paused", Program::game, script(R"(
set scene effectFinished done
StartTransition
Scene 4242
PauseEverything
play scene dissolve 30 0
wait
procedure done
[
  call ended
]
)")},
      {"the exit movie cut short",
       Program::game,
       script("call ended\n"),
       20,
       "",
       {},
       [](const std::string& folder) { fs::resize_file(folder + "/cd/RSC/MVAdExit.smk", 3000); }},
      // ---- marlovind's race --------------------------------------------------------------
      {"a race started again while its engine sound loops for ever", Program::assessment,
       raceWith("", R"(
procedure stated
[
  if restarted=1
    call ended
  restarted=1
  play race startGame
]
)"),
       60},
      {"a race paused at its start and resumed by \"resume\"", Program::assessment,
       raceWith("play race pause\nplay race resume\n", R"(
procedure stated
[
  call ended
]
)"),
       60},
      {"a race whose start sound the exit dialog cuts off, answered \"No\"",
       Program::assessment,
       raceWith("exitTovik\n", R"(
procedure stated
[
  call ended
]
)"),
       60,
       "",
       {{"OM_DIALOG_ANSWER", "11"}}},
      {"a race shut off and started again, its signs answered", Program::assessment,
       raceWith("play race shutOff\nplay race startGame\nset race wrongAnswer ended\n"
                "set race rightAnswer ended\n",
                R"(
procedure stated
[
  play race startProblem
]
)"),
       120, everSounding},
      // The fifth wrong answer empties the tank; the horn's stall comes some 15 seconds
      // later and holds its last frame from about 16 to 18 seconds.
      {"a race paused through the horn's stall", Program::assessment, raceWith("", R"(
procedure stated
[
  play race startProblem
]
procedure lastWrong
[
  t=RTimer 17000
  set t execute pauseRace
  play t start
]
procedure pauseRace
[
  play race pause
  set t frameCount 3000
  set t execute resumeRace
]
procedure resumeRace
[
  play t pause
  play race pause
]
procedure over
[
  call ended
]
)"),
       290, everSounding},
      {"a race started again during the horn's stall, its signs answered", Program::assessment,
       raceWith("", R"(
procedure stated
[
  play race startProblem
]
procedure lastWrong
[
  t=RTimer 16500
  set t execute restart
  play t start
]
procedure restart
[
  play t pause
  set race wrongAnswer ended
  set race rightAnswer ended
  play race startGame
]
)"),
       290, everSounding},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    const std::map<std::string, std::string> settings = layOut(row, folder.path());
    DemoProgram program(row.program == Program::game ? KORVANIX_PATH : MARLOVIND_PATH,
                        folder.path() + "/work", settings);
    // The bound is on the program's clock; the wall's is only for a program that hangs.
    const bool late = program.waitForOutput("snap late", 120);
    const int status = program.wait(late ? 0 : 60);
    const std::string said = omtest::readHostFile(folder.path() + "/work/debug.txt");
    EXPECT_FALSE(late) << "the wait did not end within " << row.seconds << " s";
    EXPECT_NE(said.find("ended"), std::string::npos) << program.errors();
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
