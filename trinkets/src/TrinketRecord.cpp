/*
 * Keeps a registry of class records, filled by static records' constructors, through which scripts
 * create objects by a case-blind class name. A lookup goes through byName and may load a plug-in
 * library that registers the missing class. It leaves the found record as current, and
 * createTrinket then calls that record's factory. The factory pops its arguments from the script
 * argument stack that createTrinketByName or createTrinketFromCommand filled.
 */
#include "trinkets/src/TrinketRecord.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/OMEdition.h"
#include "trinkets/src/OMPluginLibrary.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMScriptableObject.h"

namespace {

char lowerCaseOf(char character)
{
  // Only ASCII capitals change; every other byte, including those above 127, is kept.
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : character;
}

// Class names compare as the C library's case-blind comparison does: ASCII letters only.
bool equalsIgnoringCase(const char* left, const char* right)
{
  for (; *left && *right; ++left, ++right) {
    if (lowerCaseOf(*left) != lowerCaseOf(*right)) return false;
  }
  // Equal only when both names end together, so a prefix never matches.
  return *left == *right;
}

// Hashes and compares names as equalsIgnoringCase does, so that a script's word finds its class
// without a walk over every record.
struct CaseBlindHash {
  using is_transparent = void;
  std::size_t operator()(const char* name) const
  {
    std::size_t hash = 14695981039346656037u;
    // Each character is lowered before it is mixed in, so names that differ only in ASCII case
    // hash alike, as CaseBlindEqual requires.
    for (; *name; ++name)
      hash = (hash ^ static_cast<unsigned char>(lowerCaseOf(*name))) * 1099511628211u;
    return hash;
  }
  std::size_t operator()(const std::string& name) const { return (*this)(name.c_str()); }
};
struct CaseBlindEqual {
  using is_transparent = void;
  bool operator()(const char* left, const std::string& right) const
  {
    return equalsIgnoringCase(left, right.c_str());
  }
  bool operator()(const std::string& left, const char* right) const
  {
    return equalsIgnoringCase(left.c_str(), right);
  }
  bool operator()(const std::string& left, const std::string& right) const
  {
    return equalsIgnoringCase(left.c_str(), right.c_str());
  }
};

struct TrinketRegistry {
  OMList<TrinketRecord> records;
  // The same records by name; a name's records in the order they registered.
  std::unordered_map<std::string, std::vector<TrinketRecord*>, CaseBlindHash, CaseBlindEqual>
      byName;
  // The record of the last lookup, which createTrinket and setClassLink act on.
  TrinketRecord* current = nullptr;
  int pluginLoading = 1;
};

// Created by the first record and freed with the last. Records register from static
// initialisers in any order, so this is a plain pointer that is null before anything runs.
TrinketRegistry* registry = nullptr;

constexpr std::size_t argumentLineLimit = 1023;
const char pluginExtension[] = ".qzl";
const char pluginPattern[] = "*.qzl";

void indexByName(TrinketRecord* record)
{
  // A record without a name stays in records, but no lookup by name finds it.
  if (record->className()) registry->byName[record->className()].push_back(record);
}

// The name goes with its last record.
void forgetName(TrinketRecord* record)
{
  if (!record->className()) return;
  const auto named = registry->byName.find(record->className());
  if (named == registry->byName.end()) return;
  std::erase(named->second, record);
  if (named->second.empty()) registry->byName.erase(named);
}

TrinketRecord* findRecord(const char* name)
{
  if (!registry || !name) return nullptr;
  const auto named = registry->byName.find(name);
  if (named == registry->byName.end()) return nullptr;
  // The first registered record of the name that the running edition sees wins. If a name is
  // registered game-only first and for all editions second, the assessment edition gets the
  // second.
  const auto found =
      std::find_if(named->second.begin(), named->second.end(),
                   [](TrinketRecord* record) { return record->isInCurrentEdition(); });
  return found == named->second.end() ? nullptr : *found;
}

bool isPlainNameCharacter(char character)
{
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
         (character >= '0' && character <= '9') || character == '_' || character == '-';
}

// A plug-in name comes from script text: a plain name with at most one extension, never a
// path.
bool isPlainPluginName(const char* name)
{
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > static_cast<std::size_t>(trinketNameLimit)) return false;
  int dots = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (name[i] == '.') {
      // Names such as "Foo" and "Foo.qzl" pass; ".qzl", "Foo.", "a.b.c" and any name with a slash
      // or a blank are refused.
      if (i == 0 || i + 1 == length || ++dots > 1) return false;
    } else if (!isPlainNameCharacter(name[i])) {
      return false;
    }
  }
  return true;
}

void loadOnePlugin(const char* name)
{
  if (!registry || !isPlainPluginName(name)) return;
  const char* dot = std::strchr(name, '.');
  // "Foo" gives class Foo and file Foo.qzl; "Foo.ext" gives class Foo and file Foo.ext.
  const std::string className = dot ? std::string(name, dot) : std::string(name);
  std::string fileName = name;
  if (!dot) fileName += pluginExtension;
  // Checked again after the extension is added: a 125-character name grows to 129 and is refused.
  if (fileName.size() > static_cast<std::size_t>(trinketNameLimit)) return;
  if (findRecord(className.c_str())) return;
  // A missing library is tried again at the next lookup: a content folder may gain the file.
  // Its initialisers may make objects through the argument stack, which holds the arguments of
  // the object being made.
  const std::vector<std::string> arguments = keptScriptArgs();
  HMODULE module = loadPluginLibrary(fileName.c_str());
  restoreScriptArgs(arguments);
  if (!module) return;
  // A library that registered no class of that name stays loaded, and no record keeps it.
  if (TrinketRecord* record = findRecord(className.c_str())) record->setModule(module);
}

void loadEveryPlugin()
{
  for (const std::string& name : listPluginLibraries(pluginPattern)) {
    loadOnePlugin(name.c_str());
  }
}

void pushArguments(const char* first, va_list further)
{
  clearScriptArgs();
  for (const char* argument = first; argument && argument[0] != scriptArgTerminator[0];
       argument = va_arg(further, const char*)) {
    pushScriptArg(argument);
  }
}

std::unique_ptr<OMScriptableObject> createFromStack(const char* className)
{
  if (!findTrinketClass(className)) return nullptr;
  // Read before the factory runs, so the name set below belongs to the record whose factory made
  // the object, even if the current record changes meanwhile. It is the registered spelling, not
  // the caller's.
  TrinketRecord* record = currentTrinketRecord();
  std::unique_ptr<OMScriptableObject> object = createTrinket();
  if (!object) return nullptr;
  object->setClassName(record->className());
  object->registerMembers();
  return object;
}

// Every blank ends a word; a word that begins with a double quote runs to the closing quote.
void pushWordsOfLine(std::string line)
{
  std::size_t position = 0;
  while (true) {
    // Tracing a "b c" d gives a, b c and d. Two blanks in a row give an empty word, and an empty
    // line gives one empty word.
    if (position < line.size() && line[position] == '"') {
      const std::size_t closing = line.find('"', position + 1);
      // An unclosed quote pushes the text up to the next blank and drops the rest of the line.
      if (closing == std::string::npos) {
        const std::size_t blank = line.find(' ', position + 1);
        pushScriptArg(line.substr(position + 1, blank == std::string::npos ? std::string::npos
                                                                           : blank - position - 1)
                          .c_str());
        return;
      }
      pushScriptArg(line.substr(position + 1, closing - position - 1).c_str());
      // Text glued after a closing quote, up to the next blank, is dropped.
      const std::size_t blank = line.find(' ', closing + 1);
      if (blank == std::string::npos) return;
      position = blank + 1;
      continue;
    }
    const std::size_t blank = line.find(' ', position);
    if (blank == std::string::npos) {
      pushScriptArg(line.substr(position).c_str());
      return;
    }
    pushScriptArg(line.substr(position, blank - position).c_str());
    position = blank + 1;
  }
}

}  // namespace

TrinketRecord::TrinketRecord(const char* className, TrinketFactory factory, Editions editions)
    : className_(className), factory_(factory), editions_(editions)
{
  if (!registry) {
    registry = new TrinketRegistry;
    // Whichever record's static initialiser runs first makes the registry and the argument stack.
    createScriptArgs();
  }
  registry->records.add(this);
  indexByName(this);
}

TrinketRecord::~TrinketRecord()
{
  if (registry) {
    registry->records.remove(this);
    forgetName(this);
    // A stale current record is cleared so that createTrinket cannot call through a destroyed
    // record.
    if (registry->current == this) registry->current = nullptr;
    if (registry->records.isEmpty()) {
      destroyScriptArgs();
      delete registry;
      registry = nullptr;
    }
  }
}

bool TrinketRecord::isInCurrentEdition() const
{
  switch (editions_) {
    case gameEditionOnly:
      return OMEdition::isGame();
    case assessmentEditionOnly:
      return OMEdition::isAssessment();
    default:
      return true;
  }
}

void TrinketRecord::setClassLink(const OMLink* link)
{
  // Cloned before the old link is released, so passing the link the record already holds still
  // works.
  std::unique_ptr<OMLink> replacement = cloneLink(link);
  classLink_ = std::move(replacement);
}

int findTrinketClass(const char* name)
{
  if (!registry) return 0;
  if (!name) {
    registry->current = nullptr;
    return 0;
  }
  TrinketRecord* record = findRecord(name);
  // On a miss with loading on, the plug-in named after the class is tried once and the lookup
  // repeated.
  if (!record && registry->pluginLoading) {
    loadOnePlugin(name);
    record = findRecord(name);
  }
  // Set on a miss too, so no current record lingers from an earlier lookup.
  registry->current = record;
  return record ? 1 : 0;
}

int isTrinketClass(const char* name)
{
  return findTrinketClass(name);
}

TrinketRecord* currentTrinketRecord()
{
  return registry ? registry->current : nullptr;
}

int setClassLink(const char* className, const OMLink* link)
{
  const int found = findTrinketClass(className);
  // Acts on the current record that the lookup just set.
  if (found) registry->current->setClassLink(link);
  return found;
}

std::unique_ptr<OMScriptableObject> createTrinket()
{
  TrinketRecord* record = currentTrinketRecord();
  if (!record || !record->factory()) return nullptr;
  // Rewound so that the factory pops from the first argument pushed.
  rewindScriptArgs();
  return record->factory()();
}

std::unique_ptr<OMScriptableObject> createTrinketByName(const char* className, const char* first,
                                                        ...)
{
  if (!className) return nullptr;
  // A null first argument clears the stack and pushes nothing; a first argument starting with the
  // terminator's character leaves the stack as the caller prepared it.
  if (!first || first[0] != scriptArgTerminator[0]) {
    va_list further;
    va_start(further, first);
    pushArguments(first, further);
    va_end(further);
  }
  return createFromStack(className);
}

std::unique_ptr<OMScriptableObject> createTrinketFromCommand(const char* className,
                                                             const char* argumentLine)
{
  if (!className || !argumentLine) return nullptr;
  // The line is refused rather than cut: a cut line would create with wrong arguments.
  if (std::strlen(argumentLine) > argumentLineLimit) return nullptr;
  clearScriptArgs();
  pushWordsOfLine(argumentLine);
  return createFromStack(className);
}

void setPluginLoading(int flag)
{
  if (registry) registry->pluginLoading = flag;
}

int isPluginLoading()
{
  return registry ? registry->pluginLoading : 0;
}

void loadTrinketPlugin(const char* name)
{
  if (name)
    loadOnePlugin(name);
  else
    loadEveryPlugin();
}

void unloadTrinketPlugin(const char* className)
{
  if (!registry) return;
  if (className) {
    if (TrinketRecord* record = findRecord(className)) freePluginLibrary(record->module());
    return;
  }
  registry->records.forEach([](TrinketRecord* record) { freePluginLibrary(record->module()); });
}

const OMList<TrinketRecord>* trinketRecords()
{
  return registry ? &registry->records : nullptr;
}

std::vector<const char*> trinketClassNames()
{
  std::vector<const char*> names;
  if (!registry) return names;
  registry->records.forEach([&names](TrinketRecord* record) {
    // Records of other editions are left out, as lookups pass over them.
    if (record->isInCurrentEdition()) names.push_back(record->className());
  });
  return names;
}
