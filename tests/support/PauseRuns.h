#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace omtest {

// A start script that says "started", pauses and says "resumed" before it leaves the
// program, and the clock it runs on. With yielding off the pause holds the script's run, in
// its main code or in an event's procedure: the run must sleep to the deadline, on the
// stepping clock too (where only the sleep moves the clock there), and use next to no
// processor time on the real one: measured against the same run without its pause, as the
// program's start alone takes most of a second under the sanitizers on a busy machine.
struct PauseRun {
  const char* name;
  std::string script;
  const char* clock;          // an OM_CLOCK setting; null: the real clock
  long processorLimit;        // milliseconds the pause may add to the run; 0: not measured
  std::string unpaused = {};  // the script without its pause, where it is measured
  std::string input = {};     // the input script's lines, if any
};

// The runs, each script ending with the program's own way out; a click on the whole stage
// raises the event named.
inline std::vector<PauseRun> pauseRuns(const std::string& leave, const std::string& clickEvent)
{
  const std::string main = "yield off\rsay started\r";
  // Procedures that pause between the seconds of the main code's pause leave that pause its
  // own: the main code goes on when it has lasted.
  const std::string idling = main + "idle 0.1 tick\rpause 2\rsay resumed\r" + leave +
                             "procedure tick\r[\r  drop idle\r  pause 0.1\r]\r";
  const std::string clicked = main + "h=RHotSpot 0 0 640 480 200\rset h " + clickEvent +
                              " onClick\rpause 10\rsay resumed\r" + leave +
                              "procedure onClick\r[\r  pause 1\r]\r";
  const auto timed = [&](const std::string& pause) {
    return main +
           "t=RTimer 10\rset t execute onTick\rplay t start\rprocedure onTick\r[\r"
           "  set t execute\r" +
           pause + "  say resumed\r  " + leave + "]\r";
  };
  return {
      {"yielding", "say started\rpause 1\rsay resumed\r" + leave, nullptr, 0},
      // Half of the pause's 1800 ms: a run that watched the clock would use all of them.
      {"yielding off", main + "pause 2\rsay resumed\r" + leave, nullptr, 900,
       main + "say resumed\r" + leave},
      {"yielding off, stepping", main + "pause 1\rsay resumed\r" + leave, "step:10", 0},
      // Ten days' pause: the stepping clock goes there at once, with nothing else waiting.
      {"event procedure, stepping", timed("  pause 1000000\r"), "step:10", 1000, timed("")},
      {"idle procedure within the main code's pause", idling, nullptr, 0},
      {"idle procedure within the main code's pause, stepping", idling, "step:10", 0},
      {"click within the main code's pause, stepping",
       clicked,
       "step:10",
       0,
       {},
       "at 3000 click 320 240\n"},
  };
}

// A run's settings while it lasts: its clock, and its input script, written into the folder.
class PauseRunSettings {
 public:
  PauseRunSettings(const PauseRun& run, const TempFolder& folder)
  {
    if (run.clock) clock_.emplace("OM_CLOCK", run.clock);
    if (!run.input.empty())
      input_.emplace("OM_INPUT_SCRIPT", folder.write("pause.input", run.input));
  }

 private:
  std::optional<ScopedEnv> clock_, input_;
};

}  // namespace omtest
