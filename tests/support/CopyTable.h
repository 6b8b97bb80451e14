#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/headless/HeadlessHost.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/FactoryExtremes.h"
#include "trinkets/src/OMScriptableObject.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/OMTrinket.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/rthread/YThread.h"
#include "trinkets/src/rvar/YVariableTable.h"

// Every class's object copied by assignment, as scripts copy ("b=a", "last=RECEIVER"): the
// object is made and given to every kind of owner that takes it (a dialog, a multi-piece
// trinket, a puzzle, a queue), then copied. Either the original or the copy is dropped, with
// or without the owners; what is left is pressed, dragged and let go, and every one of its
// members is played, set and read from a script, before it is dropped too. Run under the
// sanitizers, a copy that still reaches what went with its original ends the run.
namespace copytable {

using factoryextremes::Form;

// What goes before the survivor is used: the original or the copy, and whether its owners go
// along.
struct Parting {
  bool originalGoes;
  bool ownersGo;
};

// What carries a trinket: nothing but the stage, a multi-piece trinket, a dialog, or the dialog
// first and then a multi-piece trinket, which must not take the dialog's member.
enum Carriers { alone = 0, inMultiPiece = 1, inDialog = 2, inBoth = 3 };

// Each parting, with each way of carrying the trinket.
inline std::vector<std::pair<Parting, Carriers>> partingsAndCarriers()
{
  std::vector<std::pair<Parting, Carriers>> all;
  for (const Carriers carriers : {inMultiPiece, inDialog, inBoth})
    for (const Parting& how :
         {Parting{true, true}, Parting{true, false}, Parting{false, true}, Parting{false, false}})
      all.emplace_back(how, carriers);
  return all;
}

inline const char* const owners = "d m p q c";

// The form with a plain number for its extremes: a made object somewhere on the stage.
inline std::string call(const Form& form, const std::string& number = "60")
{
  return form.className + " " + factoryextremes::replaced(form.arguments, number);
}

// Makes "o", puts it into every owner that takes it, and copies it into "k".
inline std::string making(const Form& form, Carriers carriers, const std::string& number = "60")
{
  std::string text = "yield off\r";
  if (form.action) {
    text += "o=RQueue\rplay o add " + call(form, number) + "\rplay o start\r";
  } else {
    text += "o=" + call(form, number) + "\r";
  }
  if (carriers & inDialog) text += "d=OMTrinketDialog 0 0 640 480 0\rplay d addTrinket \"o\"\r";
  if (carriers & inMultiPiece) text += "m=OMMultiTrinket\rplay m addTrinket \"o\"\r";
  return text +
         "c=RAttributeContainer 300 300 100 100 1 \"far\"\r"
         "p=RPuzzle\rplay p addAnswer \"o\"\rplay p addContainer \"o\"\rplay p addContainer \"c\"\r"
         "q=RQueue\rplay q add VerbAction \"o\" start\rplay q start\r"
         "k=o\r";
}

inline std::string parting(const Parting& how)
{
  std::string text = std::string("yield off\rdrop ") + (how.originalGoes ? "o" : "k") + "\r";
  if (how.ownersGo) {
    std::istringstream names(owners);
    for (std::string name; names >> name;)
      text += "drop " + name + "\r";
  }
  return text;
}

// Methods that would end the program.
inline bool endsTheProgram(const std::string& name)
{
  return name == "exitSelected";
}

// Every member of the survivor "s" played with no, numeric and name arguments, every property
// set and read.
inline std::string using_(OMScriptableObject& survivor, const std::string& s)
{
  std::string text = "yield off\r";
  std::vector<std::string> argumentSets = {"",           " 1 1 1 1 1 1", " \"o\" 1 1",
                                           " \"k\" 1 1", " \"m\" 1 1",   " \"c\" 1 1"};
  // Numbers at and past the ends of 32 bits, which positions and sizes are held against.
  for (const std::string& number : factoryextremes::extremes())
    argumentSets.push_back(factoryextremes::replaced(" # # # # # #", number));
  std::set<std::string> seen;
  // The walk keeps a saved cursor in the list, which is all it changes.
  auto& members = const_cast<OMList<OMScriptableObjectProperty>&>(survivor.members());
  members.forEach([&](OMScriptableObjectProperty* member) {
    const std::string name = member->name();
    if (!seen.insert(name).second || endsTheProgram(name)) return;
    if (member->kind() == OMScriptableObjectProperty::method) {
      for (const std::string& arguments : argumentSets)
        text += "play " + s + " " + name + arguments + "\r";
    } else if (member->kind() == OMScriptableObjectProperty::dataProperty) {
      text += "set " + s + " " + name + " 1\rget " + s + " " + name + " v\r";
    }
  });
  return text + "play " + s + "\r";
}

// Runs the script on a thread of its own, from a file of that name in the current folder.
template <typename Passes>
std::unique_ptr<YThread> runScript(const std::string& text, Passes&& passes,
                                   const char* name = "copytable.mps")
{
  std::ofstream(name, std::ios::binary) << text;
  auto thread = std::make_unique<YThread>(name, nullptr);
  thread->start();
  passes(3);
  return thread;
}

// A press on the trinket, a drag in steps over the owners' container, and a release; then the
// same from a point past it.
template <typename Passes>
void handle(const OMTrinket& trinket, Passes&& passes)
{
  omhost::HeadlessHost* host = omhost::headlessHost();
  ASSERT_NE(host, nullptr);
  const OMRect r = trinket.rect();
  const int x = std::clamp((r.left() + r.right()) / 2, 0, 639);
  const int y = std::clamp((r.top() + r.bottom()) / 2, 0, 479);
  for (const auto& [toX, toY] : {std::pair{350, 350}, std::pair{600, 20}}) {
    host->moveMouse(x, y);
    host->pressButton(x, y);
    passes(2);
    for (int step = 1; step <= 3; ++step) {
      host->moveMouse(x + (toX - x) * step / 3, y + (toY - y) * step / 3);
      passes(1);
    }
    host->releaseButton(toX, toY);
    passes(2);
  }
}

// The files of the current folder, by name.
inline std::set<std::filesystem::path> filesHere()
{
  std::set<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    files.insert(entry.path().filename());
  return files;
}

// Each row starts from the folder the table found: a data file that one row filled to its
// bounds (an array of every index) would otherwise be read and written by every later row.
inline void removeFilesSince(const std::set<std::filesystem::path>& kept)
{
  for (const std::filesystem::path& file : filesHere())
    if (!kept.count(file)) std::filesystem::remove_all(file);
}

inline int trinketsOnStage()
{
  OMTrinketWindow* stage = OMTrinketWindow::mainHost();
  return stage ? stage->trinkets().count() : -1;
}

// The whole table, after the prelude that makes what the action forms name. `passes(n)` runs
// n passes of the program on its manual clock.
template <typename Passes>
void run(const std::vector<Form>& forms, const std::string& prelude, Passes&& passes)
{
  // It holds the variables: they go with the last thread.
  const std::unique_ptr<YThread> holder =
      runScript("yield off\r" + prelude + "wait\r", passes, "copyholder.mps");
  const int before = trinketsOnStage();
  const std::set<std::filesystem::path> filesBefore = filesHere();
  for (const Form& form : forms) {
    if (!form.makes) continue;
    for (const auto& [how, carriers] : partingsAndCarriers()) {
      static const char* const carried[] = {"", " in a multi-piece trinket", " in a dialog",
                                            " in a dialog, then a multi-piece trinket"};
      SCOPED_TRACE(call(form) + carried[carriers] +
                   (how.originalGoes ? ", the original goes" : ", the copy goes") +
                   (how.ownersGo ? " with its owners" : ""));
      runScript(making(form, carriers), passes);
      OMScriptableObject* original = scriptVariables.getObjectByName("o", false);
      ASSERT_NE(original, nullptr);
      // A class that makes no copies leaves the copy's variable empty.
      if (OMScriptableObject* copy = scriptVariables.getObjectByName("k", false)) {
        EXPECT_NE(copy, original);
        EXPECT_EQ(typeid(*copy), typeid(*original));
        EXPECT_STREQ(copy->className(), original->className());
      }
      runScript(parting(how), passes);
      const std::string s = how.originalGoes ? "k" : "o";
      if (OMScriptableObject* survivor = scriptVariables.getObjectByName(s.c_str(), false)) {
        if (auto* trinket = dynamic_cast<OMTrinket*>(survivor)) handle(*trinket, passes);
        if ((survivor = scriptVariables.getObjectByName(s.c_str(), false))) {
          runScript(using_(*survivor, s), passes);
        }
      }
      runScript(parting({!how.originalGoes, true}) + "drop v\r", passes);
      passes(2);
      // Nothing is left behind: the stage holds what it held before.
      EXPECT_EQ(trinketsOnStage(), before);
      removeFilesSince(filesBefore);
    }
  }
}

}  // namespace copytable
