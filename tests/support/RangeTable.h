#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/FactoryExtremes.h"
#include "trinkets/src/OMScriptableObject.h"
#include "trinkets/src/OMScriptableObjectProperty.h"
#include "trinkets/src/rthread/YNativeFunction.h"
#include "trinkets/src/rthread/YThread.h"
#include "trinkets/src/rvar/YVariableTable.h"

// Every global function of a program, and every method and property of every object that its
// factories made with numbers at and past the ends of 32 bits, called with such numbers in each
// place of their arguments. Run under the sanitizers, a number that overflows ends the run.
namespace rangetable {

// The argument words of one call: each extreme in all six places, and each alone after zeros
// in each place, so that the forms a function chooses by its empty trailing arguments are all
// reached.
inline std::vector<std::string> argumentSets()
{
  std::vector<std::string> sets;
  for (const std::string& number : factoryextremes::extremes()) {
    sets.push_back(factoryextremes::replaced(" # # # # # #", number));
    std::string zeros;
    for (int place = 0; place < 6; ++place) {
      sets.push_back(zeros + " " + number);
      zeros += " 0";
    }
  }
  return sets;
}

// Every registered global function but those left out (they end the program or hand it to
// another), called with each argument set.
inline std::vector<std::string> globalCalls(const std::set<std::string>& leftOut)
{
  std::vector<std::string> lines;
  for (const char* name = firstScriptFunction(); name; name = nextScriptFunction()) {
    if (leftOut.count(name)) continue;
    for (const std::string& arguments : argumentSets())
      lines.push_back(name + arguments);
  }
  return lines;
}

// Every method of each object that the forms' lines made, played with each argument set, and
// every property read and set with each (a set's last word is its value); members left out end
// the program.
inline std::vector<std::string> memberCalls(const std::vector<factoryextremes::Form>& forms,
                                            const std::set<std::string>& leftOut)
{
  std::vector<std::string> lines;
  for (const factoryextremes::Line& line : factoryextremes::lines(forms)) {
    OMScriptableObject* made = scriptVariables.getObjectByName(line.variable.c_str(), false);
    if (!made) continue;
    std::set<std::string> seen;
    // The walk keeps a saved cursor in the list, which is all it changes.
    auto& members = const_cast<OMList<OMScriptableObjectProperty>&>(made->members());
    members.forEach([&](OMScriptableObjectProperty* member) {
      const std::string name = member->name();
      if (!seen.insert(name).second || leftOut.count(name)) return;
      const std::string subject = line.variable + " " + name;
      for (const std::string& arguments : argumentSets()) {
        if (member->kind() == OMScriptableObjectProperty::method) {
          lines.push_back("play " + subject + arguments);
        } else if (member->kind() == OMScriptableObjectProperty::dataProperty) {
          // "get" takes its destination after the arguments.
          lines.push_back("get " + subject + arguments + " rangeValue");
          lines.push_back("set " + subject + arguments);
        }
      }
    });
  }
  return lines;
}

// Runs the lines in order as scripts of their own, each within the size a script may have, on
// a thread that goes when its script has run to its end. `passes(n)` runs n passes of the
// program.
template <typename Passes>
void run(const std::vector<std::string>& lines, Passes&& passes)
{
  constexpr std::size_t scriptSize = 24000;
  std::size_t next = 0;
  for (int part = 1; next < lines.size(); ++part) {
    const std::string first = lines[next];
    std::string text = "yield off\r";
    while (next < lines.size() && text.size() + lines[next].size() < scriptSize)
      text += lines[next++] + "\r";
    const std::string end = std::to_string(part);
    text += "rangeEnd=" + end + "\r";
    std::ofstream("range.mps", std::ios::binary) << text;
    YThread thread("range.mps", nullptr);
    thread.start();
    for (int pass = 0; pass < 50 && scriptVariables.getTextByName("rangeEnd") != end; ++pass)
      passes(1);
    EXPECT_EQ(scriptVariables.getTextByName("rangeEnd"), end)
        << "the script from \"" << first << "\" on did not run to its end";
  }
}

}  // namespace rangetable
