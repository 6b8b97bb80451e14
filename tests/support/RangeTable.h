#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>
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

// Texts past the ends of 32 bits, each with the end it passed.
inline const std::vector<std::pair<std::string, std::string>>& pastTheEnds()
{
  static const std::vector<std::pair<std::string, std::string>> pairs = {
      {"2147483648", "2147483647"},   {"4294967296", "2147483647"},
      {"99999999999", "2147483647"},  {"-2147483649", "-2147483648"},
      {"-4294967296", "-2147483648"}, {"-99999999999", "-2147483648"}};
  return pairs;
}

// Every property of one object of each form, set with the end of 32 bits and read back, then
// set with a text past that end and read back: a number reads the same both times, however it
// is held, and a property that keeps the text it is given holds no number. The lines to run,
// and what each pair of reads stands for.
struct SetterReads {
  std::vector<std::string> lines;
  std::vector<std::string> what;
};

inline SetterReads setterReads(const std::vector<factoryextremes::Form>& forms,
                               const std::set<std::string>& leftOut)
{
  SetterReads reads;
  std::set<std::string> classesSeen;
  for (const factoryextremes::Line& line : factoryextremes::lines(forms)) {
    OMScriptableObject* made = scriptVariables.getObjectByName(line.variable.c_str(), false);
    if (!made || !classesSeen.insert(line.call.substr(0, line.call.find(' '))).second) continue;
    std::set<std::string> seen;
    auto& members = const_cast<OMList<OMScriptableObjectProperty>&>(made->members());
    members.forEach([&](OMScriptableObjectProperty* member) {
      const std::string name = member->name();
      if (member->kind() != OMScriptableObjectProperty::dataProperty || leftOut.count(name) ||
          !seen.insert(name).second) {
        return;
      }
      const std::string subject = line.variable + " " + name;
      for (const auto& [past, end] : pastTheEnds()) {
        const std::string k = std::to_string(reads.what.size());
        reads.lines.push_back("set " + subject + " " + end + "\rget " + subject + " rangeEnd" +
                              k + "\rset " + subject + " " + past + "\rget " + subject +
                              " rangePast" + k);
        reads.what.push_back(line.call.substr(0, line.call.find(' ')) + " " + name + " " + past);
      }
    });
  }
  return reads;
}

// The properties whose reads differ, each with what it read past the end and at it.
inline std::vector<std::string> numbersReadOtherwise(const SetterReads& reads)
{
  std::vector<std::string> differing;
  for (std::size_t k = 0; k < reads.what.size(); ++k) {
    const std::string endName = "rangeEnd" + std::to_string(k);
    const std::string pastName = "rangePast" + std::to_string(k);
    const std::string atEnd = scriptVariables.getTextByName(endName.c_str());
    const std::string past = scriptVariables.getTextByName(pastName.c_str());
    const std::string given = reads.what[k].substr(reads.what[k].rfind(' ') + 1);
    // Nothing read (no getter), or the text kept as given.
    if ((atEnd == endName && past == pastName) || past == given || past == atEnd) continue;
    differing.push_back(reads.what[k] + " reads " + past + ", the end " + atEnd);
  }
  return differing;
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
