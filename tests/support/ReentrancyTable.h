#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/OMApp.h"
#include "framework/OMBackgroundJob.h"
#include "framework/OMEdition.h"
#include "platform/host/headless/HeadlessHost.h"
#include "tests/support/CopyTable.h"
#include "tests/support/FactoryExtremes.h"
#include "trinkets/src/OMScriptableObject.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMTrinket.h"
#include "trinkets/src/rthread/YThread.h"
#include "trinkets/src/rvar/YVariableTable.h"

// Every class's object "o", made inside the owners that take it as the copy table makes it,
// with a handler on each event of it and of its owners that makes one of five moves: it drops
// the object, drops its owners, drops what it drives (the actors the actions name, the
// container the puzzle holds beside it), assigns over its variable, or copies it and drops the
// original. Threads that wait for the completion of each of its methods make the same move when
// the wait ends, and one makes it while the object's work runs. The object is clicked, pressed,
// dragged and let go, keys are typed, its methods are played and the clock runs so that its
// timers, animations, sounds, movies and loads end; the methods that stop or take back come
// last. Each handler says a line before its move and one after it: the script goes on after
// every move. Whichever event comes first takes the move; the next row leaves it unconnected,
// until rows in which none comes, so that every event that the drive brings takes every move.
// Run under the sanitizers, code that touches what a handler dropped ends the run.
// After each move the handler makes an object of the same class again and uses it, so that
// what the drop gave up (the open dialog, the event source, the current movie) is there for the
// new one. Beside the rows of each class, the steps of an action container make each verb of
// their container and of the queue that holds it, and an object given to two owners is dropped
// while both run.
namespace reentrancytable {

using factoryextremes::Form;

// What the program gives every row.
struct Setting {
  // Made again for each row, since a row may drop them: the actors the action forms name
  // ("mover", "who"), and owners of the program's own.
  std::string prelude;
  // The owners the prelude makes, beside those the copy table gives the object.
  std::vector<std::string> ownOwners;
  // What each row's end runs first, so that the next row starts as this one did.
  std::string cleanup;
  // The words after a method's name: each method is played with each set.
  std::vector<std::string> argumentSets;
  // Passes of the clock after the pointer's work, for the object's own work to end.
  int drivePasses = 40;
};

enum class Move { dropObject, dropOwners, dropTargets, assignOver, copyAndDrop };

inline const char* nameOf(Move move)
{
  static const char* const names[] = {"drops the object", "drops its owners",
                                      "drops what it drives", "assigns over its variable",
                                      "copies it and drops the original"};
  return names[static_cast<int>(move)];
}

inline std::vector<std::string> ownersOf(const Setting& setting)
{
  std::vector<std::string> owners;
  std::istringstream names(copytable::owners);
  for (std::string name; names >> name;)
    owners.push_back(name);
  owners.insert(owners.end(), setting.ownOwners.begin(), setting.ownOwners.end());
  return owners;
}

inline std::string dropped(const std::vector<std::string>& variables)
{
  std::string lines;
  for (const std::string& variable : variables)
    lines += "drop " + variable + "\r";
  return lines;
}

inline std::string linesOf(Move move, const Setting& setting)
{
  switch (move) {
    case Move::dropObject:
      return "drop o\r";
    case Move::dropOwners:
      return dropped(ownersOf(setting));
    case Move::dropTargets:
      return "drop mover\rdrop who\rdrop c\r";
    case Move::assignOver:
      return "o=0\r";
    case Move::copyAndDrop:
      // A copy keeps the handlers: its own events copy again, from the emptied variable.
      return "k=o\rdrop o\r";
  }
  return "";
}

// The number for a form's extremes: a made object somewhere on the stage, an action short
// enough to end within the drive.
inline std::string numberFor(const Form& form)
{
  return form.action ? "1" : "60";
}

// Everything a row made, for its end.
inline std::string droppingAll(const Setting& setting)
{
  std::vector<std::string> all = ownersOf(setting);
  for (const char* variable : {"o", "k", "mover", "who", "again"})
    all.emplace_back(variable);
  return "yield off\r" + setting.cleanup + dropped(all);
}

// Methods that stop, take back or never end what the others start: played after the drive.
inline bool undoes(const std::string& method)
{
  static const char* const starts[] = {"halt",    "hide",    "pause",   "stop",   "shutOff",
                                       "suspend", "disable", "clear",   "clean",  "deactivate",
                                       "delete",  "remove",  "uncache", "reset",  "unstamp",
                                       "cancel",  "release", "stamp",   "forever"};
  return std::any_of(std::begin(starts), std::end(starts),
                     [&](const char* start) { return method.rfind(start, 0) == 0; });
}

// Properties that let more events come, set to 1 where the object has them.
inline bool bringsEvents(const std::string& property)
{
  return property == "frameNotification" || property == "movable" ||
         property == "processFlyovers" || property == "touchy" || property == "tracking";
}

// An event of the object or of one of its owners: "o mouseDown", "q finished".
struct Event {
  std::string variable;
  std::string name;
  std::string said() const { return variable + " " + name; }
};

// What the rows connect, set and play.
struct Members {
  std::vector<Event> events;
  std::vector<std::string> switches;
  std::vector<std::string> starting;
  std::vector<std::string> ending;
};

inline void addMembers(const OMScriptableObject& object, const std::string& variable,
                       Members& members)
{
  std::set<std::string> seen;
  // The walk keeps a saved cursor in the list, which is all it changes.
  auto& list = const_cast<OMList<OMScriptableObjectProperty>&>(object.members());
  list.forEach([&](OMScriptableObjectProperty* member) {
    const std::string name = member->name();
    if (!seen.insert(name).second || copytable::endsTheProgram(name)) return;
    if (member->kind() == OMScriptableObjectProperty::event)
      members.events.push_back({variable, name});
    if (variable != "o") return;
    if (member->kind() == OMScriptableObjectProperty::dataProperty && bringsEvents(name))
      members.switches.push_back(name);
    if (member->kind() == OMScriptableObjectProperty::method)
      (undoes(name) ? members.ending : members.starting).push_back(name);
  });
}

// The move made by a thread of its own while the object's work runs.
inline const std::string midway = "the middle of the drive";

inline std::string completionOf(const std::string& method)
{
  return "the completion of " + method;
}

// The object's class made again where the move was made, and used through its default method;
// an action in a queue of its own. Not where the pointer's passing is answered: the new object
// may move what is under the pointer, and so bring the same event again.
inline std::string madeAgain(const Form& form, const std::string& what)
{
  for (const char* passing : {" flyOn", " flyOff", " collision"})
    if (what.size() > std::strlen(passing) &&
        what.compare(what.size() - std::strlen(passing), std::string::npos, passing) == 0)
      return "";
  const std::string call = copytable::call(form, numberFor(form));
  if (form.action) return "again=RQueue\rplay again add " + call + "\rplay again start\r";
  return "again=" + call + "\rplay again\r";
}

// A handler's lines around its move; `what` names the event or completion.
inline std::string moveSaid(const std::string& what, Move move, const Setting& setting,
                            const Form& form)
{
  return "say \"before " + what + "\"\r" + linesOf(move, setting) + madeAgain(form, what) +
         "say \"after " + what + "\"\r";
}

// The lines of the current folder's "debug.txt".
inline std::vector<std::string> saidLines()
{
  std::vector<std::string> lines;
  std::ifstream file("debug.txt", std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A thread on the text, from a file of that name in the current folder.
inline std::unique_ptr<YThread> started(const std::string& text, const std::string& name)
{
  std::ofstream(name, std::ios::binary) << text;
  auto thread = std::make_unique<YThread>(name.c_str(), nullptr);
  thread->start();
  return thread;
}

// The lines since a row began.
struct Said {
  std::vector<std::string> lines;

  // The event or completion whose handler began first; empty when none did.
  std::string first() const
  {
    for (const std::string& line : lines)
      if (line.rfind("before ", 0) == 0) return line.substr(7);
    return "";
  }
  // Every move that began ended, but for an event's handler that a later one abandoned: on the
  // row's thread a message that comes while another runs takes its place. The waits and the
  // move midway run on threads of their own.
  void expectEachEnded() const
  {
    std::map<std::string, std::string> open;
    const auto threadOf = [](const std::string& what) {
      return what == midway || what.rfind(completionOf(""), 0) == 0 ? what : "";
    };
    for (const std::string& line : lines) {
      if (line.rfind("before ", 0) == 0) open[threadOf(line.substr(7))] = line.substr(7);
      if (line.rfind("after ", 0) == 0) {
        std::string& began = open[threadOf(line.substr(6))];
        EXPECT_EQ(line.substr(6), began) << "a move ended that had not begun";
        began.clear();
      }
    }
    for (const auto& [thread, what] : open)
      EXPECT_EQ(what, "") << "the script did not go on after the move";
  }
};

// Two clicks on the trinket, the second soon after the first, then the copy table's press, drag
// and release.
template <typename Passes>
void point(const OMTrinket& trinket, Passes&& passes)
{
  omhost::HeadlessHost* host = omhost::headlessHost();
  const OMRect r = trinket.rect();
  const int x = std::clamp((r.left() + r.right()) / 2, 0, 639);
  const int y = std::clamp((r.top() + r.bottom()) / 2, 0, 479);
  host->moveMouse(x, y);
  passes(1);
  for (int click = 0; click < 2; ++click) {
    host->pressButton(x, y);
    passes(1);
    host->releaseButton(x, y);
    passes(1);
  }
  // The clicks' handlers may have dropped it.
  if (auto* still = dynamic_cast<OMTrinket*>(scriptVariables.getObjectByName("o", false)))
    copytable::handle(*still, passes);
}

// The pointer's work on the object when it is a trinket and still there, then keys for
// whatever takes them.
template <typename Passes>
void handleObject(Passes&& passes)
{
  omhost::HeadlessHost* host = omhost::headlessHost();
  ASSERT_NE(host, nullptr);
  if (auto* trinket = dynamic_cast<OMTrinket*>(scriptVariables.getObjectByName("o", false)))
    point(*trinket, passes);
  host->typeText("ab");
  passes(2);
  for (const int key : {VK_DOWN, VK_TAB, VK_BACK, VK_RETURN}) {
    host->typeKey(key);
    passes(2);
  }
}

// One row: the object made in its owners, every event and completion not yet covered given
// the move, then driven, stopped and dropped with all that was made for it.
template <typename Passes>
Said row(const Form& form, const Members& members, Move move, copytable::Carriers carriers,
         const std::set<std::string>& covered, const Setting& setting, Passes&& passes)
{
  const std::size_t before = saidLines().size();
  std::vector<std::unique_ptr<YThread>> threads;
  std::string main =
      "yield off\r" + setting.prelude + copytable::making(form, carriers, numberFor(form));
  std::string handlers;
  for (std::size_t i = 0; i < members.events.size(); ++i) {
    const Event& event = members.events[i];
    if (covered.count(event.said())) continue;
    const std::string label = "on" + std::to_string(i);
    main += "set " + event.variable + " " + event.name + " " + label + "\r";
    handlers +=
        "procedure " + label + "\r[\r" + moveSaid(event.said(), move, setting, form) + "]\r";
  }
  for (const std::string& property : members.switches)
    main += "set o " + property + " 1\r";
  threads.push_back(started(main + handlers, "reentry.mps"));
  passes(3);
  handleObject(passes);
  // Each method with each set of words; where its completion is not yet covered, a thread of
  // its own waits for it and then moves.
  std::string plays = "yield off\r";
  for (const std::string& method : members.starting) {
    for (std::size_t a = 0; a < setting.argumentSets.size(); ++a) {
      const std::string play = "play o " + method + setting.argumentSets[a];
      if (a == 0 && !covered.count(completionOf(method))) {
        threads.push_back(started(
            "yield off\r" + play + " }\r" + moveSaid(completionOf(method), move, setting, form),
            "reentrywait" + std::to_string(threads.size()) + ".mps"));
      } else {
        plays += play + "\r";
      }
    }
  }
  threads.push_back(started(plays, "reentryplays.mps"));
  passes(3);
  handleObject(passes);
  passes(setting.drivePasses * 3 / 4);
  if (!covered.count(midway))
    threads.push_back(
        started("yield off\r" + moveSaid(midway, move, setting, form), "reentrymidway.mps"));
  passes(setting.drivePasses / 4);
  // Background loads end in their own threads' time.
  for (int waited = 0; backgroundJobCount() > 0 && waited < 2000; ++waited) {
    passes(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string ending = "yield off\r";
  for (const std::string& method : members.ending)
    for (const std::string& arguments : setting.argumentSets)
      ending += "play o " + method + arguments + "\r";
  threads.push_back(started(ending, "reentryends.mps"));
  passes(6);
  threads.push_back(started(droppingAll(setting), "reentrydrop.mps"));
  passes(2);
  threads.clear();
  passes(1);
  const std::vector<std::string> all = saidLines();
  return Said{std::vector<std::string>(
      all.begin() + static_cast<long>(std::min(before, all.size())), all.end())};
}

// What the rows connect, set and play, from the object and its owners made as a row makes
// them.
template <typename Passes>
Members probe(const Form& form, const Setting& setting, Passes&& passes)
{
  Members members;
  {
    const std::unique_ptr<YThread> making =
        started("yield off\r" + setting.prelude +
                    copytable::making(form, copytable::inBoth, numberFor(form)) + "wait\r",
                "reentryprobe.mps");
    passes(3);
    if (const OMScriptableObject* object = scriptVariables.getObjectByName("o", false)) {
      addMembers(*object, "o", members);
    } else {
      ADD_FAILURE() << "no object made";
    }
    for (const std::string& owner : ownersOf(setting))
      if (const OMScriptableObject* object = scriptVariables.getObjectByName(owner.c_str(), false))
        addMembers(*object, owner, members);
    const std::unique_ptr<YThread> drop = started(droppingAll(setting), "reentrydrop.mps");
    passes(2);
  }
  passes(1);
  return members;
}

// The tasks of the main loop: what a row leaves running.
inline int tasksRunning()
{
  OMApp* app = OMApp::instance();
  return app ? app->taskList().count() : -1;
}

// One row of the rows below: what it makes, then what it runs and when, then how its owners are
// used afterwards; the row ends with everything it made dropped. Each "before" said is followed
// by its "after", "used" is said, and the stage and the main loop hold what they held before.
template <typename Passes>
void ownersRow(const Setting& setting, const std::string& making, const std::string& moving,
               const std::string& using_, const std::vector<std::string>& made, Passes&& passes)
{
  const int trinkets = copytable::trinketsOnStage();
  const int tasks = tasksRunning();
  const std::size_t before = saidLines().size();
  std::vector<std::unique_ptr<YThread>> threads;
  threads.push_back(started("yield off\r" + setting.prelude + making, "reentryowners.mps"));
  passes(3);
  if (!moving.empty()) threads.push_back(started("yield off\r" + moving, "reentrymove.mps"));
  passes(setting.drivePasses / 2);
  threads.push_back(started("yield off\r" + using_ + "say used\r", "reentryuse.mps"));
  passes(setting.drivePasses / 2);
  std::vector<std::string> all = made;
  for (const char* variable : {"mover", "who"})
    all.emplace_back(variable);
  threads.push_back(started("yield off\r" + dropped(all), "reentrydrop.mps"));
  passes(2);
  threads.clear();
  passes(2);
  const std::vector<std::string> lines = saidLines();
  const Said said{std::vector<std::string>(
      lines.begin() + static_cast<long>(std::min(before, lines.size())), lines.end())};
  said.expectEachEnded();
  EXPECT_EQ(std::count(said.lines.begin(), said.lines.end(), "used"), 1);
  EXPECT_EQ(copytable::trinketsOnStage(), trinkets);
  EXPECT_EQ(tasksRunning(), tasks);
}

// A step of an action container makes a verb of its container, or of the queue that holds the
// container, while the container runs: a verb step calls it as it starts, a queue held as a step
// makes it from the procedure of its own end, first in the container or after a wait. The
// container and the queue are started again afterwards.
template <typename Passes>
void containerSteps(const Setting& setting, Passes&& passes)
{
  std::vector<const char*> containers = {"RQueue", "RCompositeAction"};
  if (!OMEdition::isAssessment()) containers.push_back("RRandomAction");
  for (const std::string container : containers) {
    // A random action runs one child of its choice: there it is the step alone.
    const bool random = container == "RRandomAction";
    for (const bool afterWait : {false, true}) {
      if (random && afterWait) continue;
      for (const char* who : {"o", "w"}) {
        for (const std::string verb : {"clear", "halt", "pause", "resume", "start", "drop"}) {
          // Only a queue can be cleared; the queue that holds the container is one.
          if (verb == "clear" && *who == 'o' && container != "RQueue") continue;
          for (const bool fromItsEnd : {false, true}) {
            if (!fromItsEnd && verb == "drop") continue;
            SCOPED_TRACE(container + (afterWait ? ", after a wait, " : ", first, ") +
                         (fromItsEnd ? "the end of a step " : "a verb step ") + verb + "s " +
                         (*who == 'o' ? "its container" : "the queue that holds it"));
            const std::string what = verb == "drop"
                                         ? "drop " + std::string(who) + "\r"
                                         : "play " + std::string(who) + " " + verb + "\r";
            std::string making = "w=RQueue\ro=" + container + "\r";
            if (afterWait) making += "play o add DelayAction 10\r";
            if (fromItsEnd) {
              making +=
                  "s=RQueue\rplay s add DelayAction 10\rset s finished onStep\rplay o add \"s\"\r";
            } else {
              making += "play o add VerbAction \"" + std::string(who) + "\" 1 " + verb + "\r";
            }
            if (!random) making += "play o add DelayAction 10\r";
            making += "play w add \"o\"\rplay w start\r";
            making += "procedure onStep\r[\rsay \"before the step\"\r" + what +
                      "say \"after the step\"\r]\r";
            ownersRow(
                setting, making, "",
                "get o actionCount n\rplay o add DelayAction 10\rplay o start\rplay w start\r",
                {"w", "o", "s"}, passes);
          }
        }
      }
    }
  }
}

// One object given to two owners, dropped while both run: from a thread of its own, or from the
// procedure of a timer, inside a call of the main loop. The owners are used afterwards.
template <typename Passes>
void sharedByTwoOwners(const Setting& setting, Passes&& passes)
{
  struct Row {
    const char* name;
    std::string making;
    std::string object;
    std::string using_;
    std::vector<std::string> made;
  };
  const Row rows[] = {
      {"an answer of two puzzles, placed in a container of each",
       "a=RGraphicAnswer 20 20 1 0 \"x\" 1\rc1=RAttributeContainer 300 300 100 100 1 \"x\"\r"
       "c2=RAttributeContainer 100 300 100 100 1 \"x\"\rp1=RPuzzle\rp2=RPuzzle\r"
       "play p1 addAnswer \"a\"\rplay p1 addContainer \"c1\"\rplay p2 addAnswer \"a\"\r"
       "play p2 addContainer \"c2\"\rplay p1 addAnswerToContainer \"a\" \"c1\"\r"
       "play p2 addAnswerToContainer \"a\" \"c2\"\r",
       "a",
       "get c1 answerCount n\rget c2 answerCount n\rplay c2 removeAnswer\rplay p1 reset\r"
       "play p2 reset\rplay p1 shiftAnswers 1 1\rplay p2 anchorAnswers\r"
       "play p2 removeAnswer \"a\"\r",
       {"a", "c1", "c2", "p1", "p2"}},
      {"a trinket in two multi-piece trinkets",
       "m1=OMMultiTrinket\rm2=OMMultiTrinket\rplay m1 addTrinket \"mover\"\r"
       "play m2 addTrinket \"mover\"\rplay mover\r",
       "mover",
       "play m1 place 50 50\rplay m2 removeTrinkets\rplay m1 removeTrinkets\r"
       "play m2 addTrinket \"who\"\r",
       {"m1", "m2"}},
      {"a queue held as a step of two running queues",
       "s=RQueue\rplay s add DelayAction 30\rq1=RQueue -1\rq2=RQueue -1\rplay q1 add \"s\"\r"
       "play q2 add \"s\"\rplay q1 start\rplay q2 start\r",
       "s",
       "play q1 halt\rplay q2 start\rplay q1 start\rplay q1 clear\rplay q2 clear\r",
       {"s", "q1", "q2"}},
  };
  for (const Row& row : rows) {
    for (const bool fromAProcedure : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (fromAProcedure ? ", dropped by a timer's procedure"
                                                           : ", dropped by a thread of its own"));
      const std::string drop =
          "say \"before the drop\"\rdrop " + row.object + "\rsay \"after the drop\"\r";
      std::vector<std::string> made = row.made;
      std::string making = row.making;
      std::string moving = drop;
      if (fromAProcedure) {
        making +=
            "tm=RTimer 10\rset tm execute onTick\rplay tm start\r"
            "procedure onTick\r[\rplay tm pause\r" +
            drop + "]\r";
        moving.clear();
        made.emplace_back("tm");
      }
      ownersRow(setting, making, moving, row.using_, made, passes);
    }
  }
}

// For each event or completion that the table reached, the moves that it took.
using Reached = std::map<std::string, std::set<std::string>>;

// The whole table. `passes(n)` runs n passes of the program on its manual clock.
template <typename Passes>
Reached run(const std::vector<Form>& forms, const Setting& setting, Passes&& passes)
{
  // It holds the variables: they go with the last thread.
  const std::unique_ptr<YThread> holder = started("yield off\rwait\r", "reentryholder.mps");
  passes(2);
  const int before = copytable::trinketsOnStage();
  const std::set<std::filesystem::path> filesBefore = copytable::filesHere();
  Reached reached;
  for (const Form& form : forms) {
    if (!form.makes) continue;
    SCOPED_TRACE(copytable::call(form, numberFor(form)));
    const Members members = probe(form, setting, passes);
    for (const Move move : {Move::dropObject, Move::dropOwners, Move::dropTargets, Move::assignOver,
                            Move::copyAndDrop}) {
      std::set<std::string> covered;
      // The object stands alone, in a multi-piece trinket or in a dialog, by turns; the rows
      // end when none of the three brings an event.
      for (int turn = 0, quiet = 0; quiet < 3; ++turn) {
        static constexpr copytable::Carriers carriers[] = {
            copytable::alone, copytable::inMultiPiece, copytable::inDialog};
        SCOPED_TRACE(std::string("the handler ") + nameOf(move) + ", turn " + std::to_string(turn));
        const Said said = row(form, members, move, carriers[turn % 3], covered, setting, passes);
        said.expectEachEnded();
        // Nothing is left behind: the stage holds what it held before.
        EXPECT_EQ(copytable::trinketsOnStage(), before);
        copytable::removeFilesSince(filesBefore);
        const std::string first = said.first();
        if (first.empty() || !covered.insert(first).second) {
          ++quiet;
          continue;
        }
        quiet = 0;
        reached[first].insert(nameOf(move));
      }
    }
  }
  containerSteps(setting, passes);
  sharedByTwoOwners(setting, passes);
  return reached;
}

}  // namespace reentrancytable
