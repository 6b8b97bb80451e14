// Every store of both programs: what each keeps of a file that holds what it does not know, or
// that was damaged, through a read, a save and a read again; and the copies of damaged files,
// which never stop a store from saving. Files a program only writes (the result file, the
// debug log) are never read back to be saved, so they have no row.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assessment/src/ProgressFile.h"
#include "assessment/src/RDatFile.h"
#include "assessment/src/SoundFlags.h"
#include "assessment/src/UserStore.h"
#include "framework/OMXMLDocument.h"
#include "game/RWorldPort.h"
#include "game/WorldPlayer.h"
#include "tests/files/FileTestSupport.h"
#include "tests/support/ScopedEdition.h"
#include "trinkets/lib/RXMLDatFile.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

using namespace filetest;

const char* currentFolderPath()
{
  return "";
}

std::string littleEndian32(std::int32_t value)
{
  std::string bytes;
  for (int i = 0; i < 4; ++i)
    bytes += static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
  return bytes;
}

// One slot of a variable data file as a save writes it.
std::string dataSlot(const std::string& name, const std::string& value)
{
  std::string bytes(68, '\0');
  bytes.replace(0, name.size(), name);
  bytes.replace(32, value.size(), value);
  return bytes;
}

// What a store reads of its file: each entry under a name of the table's, with its value.
using Entries = std::map<std::string, std::string>;
using Range = std::pair<std::size_t, std::size_t>;
// Where an entry lies in a file: the ranges whose damage may cost it.
using Spans = std::map<std::string, std::vector<Range>>;

Range rangeOf(const std::string& file, const std::string& text, std::size_t from = 0)
{
  const std::size_t at = file.find(text, from);
  return at == std::string::npos ? Range{0, 0} : Range{at, at + text.size()};
}

// The lines of a file, or its records of a size after a header: the units damage hits.
std::vector<Range> linesOf(const std::string& file)
{
  std::vector<Range> lines;
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = std::min(file.find('\n', at), file.size() - 1) + 1;
    lines.emplace_back(at, end);
    at = end;
  }
  return lines;
}

std::vector<Range> recordsOf(const std::string& file, std::size_t header, std::size_t size)
{
  std::vector<Range> records = {{0, std::min(header, file.size())}};
  for (std::size_t at = header; at < file.size(); at += size)
    records.emplace_back(at, std::min(at + size, file.size()));
  return records;
}

struct Store {
  Store(const char* what, OMEdition::Kind edition, const char* file)
      : what(what), edition(edition), file(file)
  {
  }
  const char* what;
  OMEdition::Kind edition;
  const char* file;
  // Writes the store's file through its own writes, with entries it does not know among its
  // own, read and saved once so that they stand where the store keeps them; answers those
  // entries as they stand in the file.
  std::function<std::vector<std::string>(Surroundings&)> make;
  std::function<Entries(Surroundings&)> read;
  std::function<void(Surroundings&)> save;
  std::function<std::vector<Range>(const std::string&)> units;
  std::function<Spans(const std::string&)> spans;
  // A unit lost or doubled moves every entry after it: the layout has no marker to find them by.
  bool fixedLayout = false;
  // Units before this byte are not damaged: the format's own rule decides whether the file is
  // read at all (the player file's version lines).
  std::size_t damagedFrom = 0;
};

struct Damage {
  const char* kind;
  std::string bytes;
  Range hit;  // what of the file before the damage it may cost
};

std::vector<Damage> damagesOf(const std::string& file, const std::vector<Range>& units,
                              const std::vector<Range>& wanted, std::size_t damagedFrom,
                              bool fixedLayout)
{
  std::vector<Damage> damages;
  const std::size_t end = file.size();
  for (std::size_t u = 0; u < units.size(); ++u) {
    // Plain copies: clang 14 cannot capture structured bindings.
    const std::size_t b = units[u].first;
    const std::size_t e = units[u].second;
    const bool near = std::any_of(wanted.begin(), wanted.end(),
                                  [&](const Range& r) { return b < r.second && r.first < e; });
    if (b < damagedFrom || e <= b || (!near && u % 9 != 0)) continue;
    const std::size_t mid = b + (e - b - 1) / 2;
    const Range after{b, end};
    damages.push_back(
        {"a unit lost", file.substr(0, b) + file.substr(e), fixedLayout ? after : Range{b, e}});
    damages.push_back(
        {"a unit doubled", file.substr(0, e) + file.substr(b), fixedLayout ? after : Range{e, e}});
    std::string nul = file;
    nul[mid] = '\0';
    damages.push_back({"a NUL byte", nul, {mid, mid + 1}});
    std::string renamed = file;
    renamed[b] = static_cast<char>(renamed[b] ^ 0x01);
    damages.push_back({"a name changed", renamed, {b, b + 1}});
    damages.push_back({"a cut", file.substr(0, mid), {mid, end}});
  }
  return damages;
}

bool meets(const std::vector<Range>& ranges, const Range& hit)
{
  return std::any_of(ranges.begin(), ranges.end(), [&](const Range& r) {
    return r.first < std::max(hit.second, hit.first + 1) && hit.first < r.second;
  });
}

// ---- the player file ------------------------------------------------------------------------

const char* const players[] = {"Ann", "Bob"};
const char* const playerFields[] = {"seenMap", "currentLocation", "score"};

std::string playerValue(int player, const char* field)
{
  if (std::string(field) == "currentLocation") return std::string("room of ") + players[player];
  return std::to_string((std::string(field) == "score" ? 100 : 10) + player);
}

Entries readPlayerFile()
{
  Entries entries;
  RWorldPort::setDataFilePath("KORVANIX.DAT");
  RWorldPort::createGlobalFields();
  {
    std::unique_ptr<OMScriptableObject> port =
        createTrinketByName("RWorldPort", scriptArgTerminator);
    // The field that this run's scripts add.
    port->callMethod("addIntProperty", "score", scriptArgTerminator);
    char text[WorldField::textSize];
    RWorldPort::globalFields().forEach([&](WorldField* field) {
      text[0] = '\0';
      field->toText(text);
      entries.emplace(std::string("global.") + field->name(), text);
    });
    const int count = RWorldPort::players().count();
    for (int i = 0; i < count; ++i) {
      port->callMethod("activatePlayer", ("#" + std::to_string(i)).c_str(), scriptArgTerminator);
      const std::string name = port->getProperty("playerName");
      entries.emplace(name + ".playerName", name);
      for (const char* field : playerFields) {
        const char* value = port->getProperty(field);
        entries.emplace(name + "." + field, value ? value : "<none>");
      }
    }
  }
  RWorldPort::shutdown();
  return entries;
}

Store playerFile()
{
  Store store{"the player file", OMEdition::game, "KORVANIX.DAT"};
  store.make = [](Surroundings& s) {
    const std::vector<std::string> foreign = {"oldGlobal\nfrom before\n",
                                              "laterField\nsome text\n"};
    RWorldPort::setDataFilePath("KORVANIX.DAT");
    RWorldPort::createGlobalFields();
    {
      std::unique_ptr<OMScriptableObject> port =
          createTrinketByName("RWorldPort", scriptArgTerminator);
      port->callMethod("addIntProperty", "score", scriptArgTerminator);
      RWorldPort::setGlobalFieldText("informColorsWarning", "0");
      for (int i = 0; i < 2; ++i) {
        port->callMethod("activatePlayer", players[i], scriptArgTerminator);
        for (const char* field : playerFields)
          port->setProperty(field, playerValue(i, field).c_str());
      }
    }
    RWorldPort::shutdown();
    std::string file = s.work.read("KORVANIX.DAT");
    file.insert(file.find("GLOBAL_END\n"), foreign[0]);
    file.insert(file.rfind("PLAYER_END\n"), foreign[1]);
    s.work.write("KORVANIX.DAT", file);
    readPlayerFile();
    return foreign;
  };
  store.read = [](Surroundings&) { return readPlayerFile(); };
  store.save = [](Surroundings&) {
    RWorldPort::setDataFilePath("KORVANIX.DAT");
    RWorldPort::createGlobalFields();
    RWorldPort::saveData();
    RWorldPort::shutdown();
  };
  store.units = linesOf;
  store.spans = [](const std::string& file) {
    Spans spans;
    const Range globals = rangeOf(file, "informColorsWarning\n0\n");
    spans["global.informColorsWarning"] = {globals};
    std::size_t from = file.find("GLOBAL_END\n") + 11;
    for (int i = 0; i < 2; ++i) {
      // The record's raw blocks and its name: the player stands or falls with them.
      const Range name = {
          from, rangeOf(file, std::string("playerName\n") + players[i] + "\n", from).second};
      spans[std::string(players[i]) + ".playerName"] = {name};
      for (const char* field : playerFields)
        spans[std::string(players[i]) + "." + field] = {
            name, rangeOf(file, std::string(field) + "\n" + playerValue(i, field) + "\n", from)};
      // The field it does not know stands in Bob's record.
      if (i == 1) spans["foreign 1"] = {name, rangeOf(file, "laterField\nsome text\n", from)};
      from = file.find("PLAYER_END\n", from + 280) + 11;
    }
    return spans;
  };
  store.damagedFrom = std::string("Version\n2\n").size();
  return store;
}

// ---- the variable data files ----------------------------------------------------------------

Entries variablesOf(RDatFile& file)
{
  Entries entries;
  for (int i = 0; i < file.slotCount(); ++i)
    if (!file.slot(i).isFree()) entries.emplace(file.slot(i).name(), file.slot(i).value());
  return entries;
}

// The record of each name: the first whose name field holds it.
Spans recordSpans(const std::string& file, const std::vector<std::string>& names)
{
  Spans spans;
  for (const std::string& name : names) {
    const std::string field = name + std::string(32 - name.size(), '\0');
    for (std::size_t at = 4; at + 68 <= file.size() && !spans.count(name); at += 68)
      if (file.compare(at, 32, field) == 0) spans[name] = {{at, at + 68}};
  }
  return spans;
}

Store signInStore()
{
  Store store{"the sign-in store", OMEdition::assessment, "users/USERS.DAT"};
  store.make = [](Surroundings& s) {
    {
      RDatFile users(1000, "users\\users.dat");
      UserStore store(users);
      for (const char* name : {"Ann", "Bob", "Cy"})
        store.signInUser(name);
      users.set("pet", "Rex");
      users.set("lastGame", "3");
    }
    const std::string file = s.work.read("users/USERS.DAT");
    std::vector<std::string> foreign;
    for (const auto& [name, ranges] : recordSpans(file, {"pet", "lastGame"}))
      foreign.push_back(file.substr(ranges.front().first, 68));
    return foreign;
  };
  store.read = [](Surroundings&) {
    RDatFile users(1000, "users\\users.dat");
    UserStore store(users);
    return variablesOf(users);
  };
  store.save = [](Surroundings&) {
    RDatFile users(1000, "users\\users.dat");
    UserStore store(users);
    users.set("fresh", "1");
  };
  store.units = [](const std::string& file) { return recordsOf(file, 4, 68); };
  // The store's own keys follow the users: only the users and the script's own are held to.
  store.spans = [](const std::string& file) {
    return recordSpans(file, {"user1", "user2", "user3", "pet", "lastGame"});
  };
  return store;
}

Store variableDataFile()
{
  // An object of four variables on a file of six: the two it does not have are kept for the
  // file.
  Store store{"the variable data file", OMEdition::assessment, "users/SESSION.DAT"};
  store.make = [](Surroundings& s) {
    {
      RDatFile file(6, "users\\session.dat");
      for (const char* name : {"visits", "level", "name", "stars", "spare1", "spare2"})
        file.set(name, (std::string(name) + " value").c_str());
    }
    const std::string file = s.work.read("users/SESSION.DAT");
    return std::vector<std::string>{file.substr(4 + 4 * 68, 68), file.substr(4 + 5 * 68, 68)};
  };
  // What the file holds, all of it.
  store.read = [](Surroundings&) {
    RDatFile file(RDatFile::maxSlots, "users\\session.dat");
    return variablesOf(file);
  };
  store.save = [](Surroundings&) { RDatFile(4, "users\\session.dat").save(); };
  store.units = [](const std::string& file) { return recordsOf(file, 4, 68); };
  store.spans = [](const std::string& file) {
    return recordSpans(file, {"visits", "level", "name", "stars", "spare1", "spare2"});
  };
  return store;
}

// ---- the progress file ----------------------------------------------------------------------

Store progressFile()
{
  Store store{"the progress file", OMEdition::assessment, "WINDOWS/tovik.dat"};
  store.make = [](Surroundings& s) {
    const std::vector<std::string> foreign = {"a later version's bytes"};
    ProgressFile& progress = ProgressFile::instance();
    progress.reset();
    for (int r = 0; r < ProgressFile::recordCount; ++r) {
      for (int f = 0; f < ProgressFile::fieldCount; f += 7)
        progress.record(r)[std::size_t(f)] = static_cast<std::int16_t>(r * 100 + f + 1);
      ProgressFile::setName(progress.record(r), ("user " + std::to_string(r)).c_str());
    }
    progress.write();
    s.work.write("WINDOWS/tovik.dat", s.work.read("WINDOWS/tovik.dat") + foreign[0]);
    return foreign;
  };
  store.read = [](Surroundings&) {
    ProgressFile& progress = ProgressFile::instance();
    progress.reset();
    progress.read();
    Entries entries = {{"sfx", std::to_string(soundFlag(SoundFlag::effects))},
                       {"music", std::to_string(soundFlag(SoundFlag::music))},
                       {"voice", std::to_string(soundFlag(SoundFlag::voice))}};
    // The name is a text: what follows its end is no part of it.
    for (int r = 0; r < ProgressFile::recordCount; ++r) {
      for (int f = 0; f < ProgressFile::fieldCount; ++f)
        if (ProgressFile::fieldVariable(f) != "")
          entries[std::to_string(r) + "." + std::to_string(f)] =
              std::to_string(progress.record(r)[std::size_t(f)]);
      entries[std::to_string(r) + ".name"] = ProgressFile::nameOf(progress.record(r));
    }
    return entries;
  };
  store.save = [](Surroundings&) {
    ProgressFile::instance().reset();
    RDatFile file(200, "");
    file.loadMRData();
    file.writeMRData();
  };
  store.units = [](const std::string& file) { return recordsOf(file, 4, 182); };
  store.spans = [](const std::string&) {
    Spans spans = {{"sfx", {{0, 1}}}, {"music", {{1, 2}}}, {"voice", {{2, 3}}}};
    for (std::size_t r = 0; r < ProgressFile::recordCount; ++r) {
      for (std::size_t f = 0; f < ProgressFile::fieldCount; ++f) {
        const std::size_t at = 4 + 182 * r + 2 * f;
        if (ProgressFile::fieldVariable(int(f)) != "")
          spans[std::to_string(r) + "." + std::to_string(f)] = {{at, at + 2}};
      }
      const std::size_t name = 4 + 182 * r + 2 * ProgressFile::nameField;
      spans[std::to_string(r) + ".name"] = {{name, name + ProgressFile::nameSize}};
    }
    return spans;
  };
  store.fixedLayout = true;
  return store;
}

// ---- the XML variable file ------------------------------------------------------------------

Entries readXMLFile()
{
  Entries entries;
  RXMLDatFile::setDataDirectoryLookup(&currentFolderPath);
  {
    RXMLDatFile file("vars.xml", true);
    if (file.document()) {
      file.document()->root()->walk(
          [&](const OMXMLElement& element) {
            std::string attributes;
            element.attributes().firstThat([&](OMXMLAttribute* attribute) {
              attributes += std::string(attribute->name.text() ? attribute->name.text() : "") +
                            "=" + (attribute->value.text() ? attribute->value.text() : "") + " ";
              return false;
            });
            if (element.name().text()) entries.emplace(element.name().text(), attributes);
            return true;
          },
          [](const OMXMLElement&) {});
    }
  }
  RXMLDatFile::setDataDirectoryLookup(nullptr);
  return entries;
}

Store xmlVariableFile()
{
  Store store{"the XML variable file", OMEdition::game, "vars.xml"};
  store.make = [](Surroundings& s) {
    const std::vector<std::string> foreign = {"<OTHER NOTE=\"kept\">\n</OTHER>\n"};
    RXMLDatFile::setDataDirectoryLookup(&currentFolderPath);
    {
      RXMLDatFile file("vars.xml", true);
      for (const char* name : {"stars", "level", "name"})
        file.setVariable("VARIABLES", name, (std::string(name) + " value").c_str());
    }
    std::string file = s.work.read("vars.xml");
    file.insert(file.find("</ZEB_DATA_FILE>"), foreign[0]);
    s.work.write("vars.xml", file);
    RXMLDatFile("vars.xml", true).write();
    RXMLDatFile::setDataDirectoryLookup(nullptr);
    return foreign;
  };
  store.read = [](Surroundings&) { return readXMLFile(); };
  store.save = [](Surroundings&) {
    RXMLDatFile::setDataDirectoryLookup(&currentFolderPath);
    {
      RXMLDatFile file("vars.xml", true);
      file.setVariable("VARIABLES", "fresh", "1");
    }
    RXMLDatFile::setDataDirectoryLookup(nullptr);
  };
  store.units = linesOf;
  store.spans = [](const std::string& file) {
    Spans spans;
    for (const char* name : {"stars", "level", "name"}) {
      const std::string element =
          std::string("<") + name + " VALUE=\"" + name + " value\">\n</" + name + ">\n";
      spans[name] = {rangeOf(file, element)};
    }
    return spans;
  };
  return store;
}

// ---- profile and registry files -------------------------------------------------------------

std::vector<std::string> namesIn(const std::string& list)
{
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.size() && list[at];) {
    names.push_back(list.c_str() + at);
    at += names.back().size() + 1;
  }
  return names;
}

Store profileFile()
{
  Store store{"a profile file", OMEdition::game, "game.ini"};
  store.make = [](Surroundings& s) {
    const std::vector<std::string> foreign = {"; set by hand\r\n", "a line of no key\r\n"};
    const std::string ini = s.windowsPath("game.ini");
    WritePrivateProfileStringA("Game", "Level", "3", ini.c_str());
    WritePrivateProfileStringA("Game", "Name", "Ann", ini.c_str());
    WritePrivateProfileStringA("Sound", "Music", "off", ini.c_str());
    std::string file = s.work.read("game.ini");
    file.insert(file.find("[Sound]"), foreign[0] + foreign[1]);
    s.work.write("game.ini", file);
    return foreign;
  };
  store.read = [](Surroundings& s) {
    Entries entries;
    const std::string ini = s.windowsPath("game.ini");
    char list[4096];
    GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, ini.c_str());
    for (const std::string& section : namesIn(std::string(list, sizeof list))) {
      GetPrivateProfileStringA(section.c_str(), nullptr, "", list, sizeof list, ini.c_str());
      for (const std::string& key : namesIn(std::string(list, sizeof list))) {
        char value[256];
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value,
                                 ini.c_str());
        entries.emplace(section + "." + key, value);
      }
    }
    return entries;
  };
  store.save = [](Surroundings& s) {
    WritePrivateProfileStringA("Fresh", "Key", "1", s.windowsPath("game.ini").c_str());
  };
  store.units = linesOf;
  store.spans = [](const std::string& file) {
    const Range game = rangeOf(file, "[Game]\r\n");
    return Spans{{"Game.Level", {game, rangeOf(file, "Level=3\r\n")}},
                 {"Game.Name", {game, rangeOf(file, "Name=Ann\r\n")}},
                 {"Sound.Music", {rangeOf(file, "[Sound]\r\n"), rangeOf(file, "Music=off\r\n")}}};
  };
  return store;
}

// The registry reads its file again when its path changes: each use gets a copy of its own.
void useRegistryCopy(Surroundings& s, const std::function<void()>& use)
{
  static int serial = 0;
  const std::string copy = s.work / ("registry-" + std::to_string(++serial) + ".txt");
  fs::copy_file(s.work / "registry.txt", copy);
  ScopedEnv registry("OM_REGISTRY", copy);
  use();
  fs::copy_file(copy, s.work / "registry.txt", fs::copy_options::overwrite_existing);
  fs::remove(copy);
}

const char* const registryKeys[][2] = {{"SOFTWARE\\Bramblewick\\Demo", "Path"},
                                       {"SOFTWARE\\Bramblewick\\Demo", "Version"},
                                       {"SOFTWARE\\Bramblewick\\Other", "Path"}};

Store registryFile()
{
  Store store{"the registry file", OMEdition::assessment, "registry.txt"};
  store.make = [](Surroundings& s) {
    const std::vector<std::string> foreign = {"; set by hand\n", "\"Odd\"=dword:zz\n"};
    s.work.write("registry.txt", "");
    useRegistryCopy(s, [] {
      for (const auto& [path, name] : registryKeys) {
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        const std::string value = std::string(name) + " of " + path;
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
      }
    });
    std::string file = s.work.read("registry.txt");
    file.insert(file.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bramblewick\\Other]"), foreign[0]);
    file += foreign[1];
    s.work.write("registry.txt", file);
    return foreign;
  };
  store.read = [](Surroundings& s) {
    Entries entries;
    useRegistryCopy(s, [&entries] {
      for (const auto& [path, name] : registryKeys) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        char value[256] = {};
        DWORD size = sizeof value;
        if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
            ERROR_SUCCESS)
          entries.emplace(std::string(path) + "." + name, value);
        RegCloseKey(key);
      }
    });
    return entries;
  };
  store.save = [](Surroundings& s) {
    useRegistryCopy(s, [] {
      HKEY key = nullptr;
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fresh", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr);
      RegSetValueExA(key, "New", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
      RegCloseKey(key);
    });
  };
  store.units = linesOf;
  store.spans = [](const std::string& file) {
    Spans spans;
    for (const auto& [path, name] : registryKeys) {
      const Range block = rangeOf(file, std::string("[HKEY_LOCAL_MACHINE\\") + path + "]\n");
      const std::string line = "\"" + std::string(name) + "\"=\"" + name + " of " + path + "\"";
      std::string escaped;
      for (char c : line) {
        if (c == '\\') escaped += '\\';
        escaped += c;
      }
      spans[std::string(path) + "." + name] = {block, rangeOf(file, escaped, block.first)};
    }
    return spans;
  };
  return store;
}

// Every store, with a file that holds what it does not know, damaged each way in turn: a unit
// (a line, or a record of a binary file) lost or doubled, a NUL byte, a name changed, the file
// cut. What the first read gives is there after a save and a second read; every entry that the
// damage did not reach is read the first time; what the store does not know is written back
// byte for byte where the damage did not reach it.
TEST(Stores, WhatIsReadOnceIsReadAfterASaveAndDamageCostsOnlyWhatItReached)
{
  ScopedEnv inMemory("TMPDIR", fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
  // The damage reports are many, and not what is looked at here.
  struct QuietStderr {
    QuietStderr() { testing::internal::CaptureStderr(); }
    ~QuietStderr() { testing::internal::GetCapturedStderr(); }
  };
  for (const Store& row : {playerFile(), signInStore(), variableDataFile(), progressFile(),
                           xmlVariableFile(), profileFile(), registryFile()}) {
    SCOPED_TRACE(row.what);
    const ScopedEdition edition(row.edition);
    Surroundings s;
    s.work.makeFolder("users");
    const QuietStderr quiet;
    const std::vector<std::string> foreignTexts = row.make(s);
    const std::string whole = s.work.read(row.file);
    const Entries all = row.read(s);
    const Spans spans = row.spans(whole);
    std::vector<Range> wanted;
    for (const auto& [name, ranges] : spans) {
      ASSERT_TRUE(all.count(name) || name.rfind("foreign ", 0) == 0) << name;
      for (const Range& range : ranges) {
        ASSERT_LT(range.first, range.second) << name;
        wanted.push_back(range);
      }
    }
    // Where each entry the store does not know stands, and what else its fate hangs on.
    std::vector<std::vector<Range>> foreign;
    for (std::size_t f = 0; f < foreignTexts.size(); ++f) {
      const Range at = rangeOf(whole, foreignTexts[f]);
      ASSERT_LT(at.first, at.second) << "not kept: " << foreignTexts[f];
      const auto reach = spans.find("foreign " + std::to_string(f));
      foreign.push_back(reach == spans.end() ? std::vector<Range>{at} : reach->second);
      wanted.push_back(at);
    }
    int failures = 0;
    const std::vector<Damage> damages =
        damagesOf(whole, row.units(whole), wanted, row.damagedFrom, row.fixedLayout);
    for (const Damage& damage : damages) {
      if (failures > 5) break;
      for (const char* copy :
           {"users/USERS.BAD", "users/SESSION.BAD", "KORVANIX.BAD", "vars.xml.bad"})
        fs::remove(s.work / copy);
      filereport::forgetReports();
      s.work.write(row.file, damage.bytes);
      const Entries first = row.read(s);
      row.save(s);
      const Entries second = row.read(s);
      const std::string saved = s.work.read(row.file);
      std::string lost;
      for (const auto& [name, value] : first) {
        const auto found = second.find(name);
        if (found == second.end() || found->second != value)
          lost += " " + name + " lost by the save;";
      }
      for (const auto& [name, ranges] : spans) {
        if (name.rfind("foreign ", 0) == 0) continue;
        const auto found = first.find(name);
        if (!meets(ranges, damage.hit) && (found == first.end() || found->second != all.at(name)))
          lost += " " + name + " not read;";
      }
      for (std::size_t f = 0; f < foreign.size(); ++f)
        if (!meets(foreign[f], damage.hit) && saved.find(foreignTexts[f]) == std::string::npos)
          lost += " " + foreignTexts[f] + " not kept;";
      if (!lost.empty()) {
        ++failures;
        ADD_FAILURE() << damage.kind << " at " << damage.hit.first << ":" << lost;
      }
    }
  }
}

// A store whose files are damaged again and again, each time differently.
struct DamagedStore {
  const char* what;
  OMEdition::Kind edition;
  const char* file;
  const char* firstCopy;  // the first copy's name; later ones are numbered before ".BAD"
  std::function<std::string(int)> damaged;
  // Reads the file and saves what it holds; true when the save was made.
  std::function<bool()> readAndSave;
};

std::string numbered(const std::string& first, int n)
{
  if (n == 0) return first;
  const std::size_t dot = first.rfind('.');
  return first.substr(0, dot) + "." + std::to_string(n) + first.substr(dot);
}

// When every numbered copy is taken, the first copy and the nine newest are kept, the store
// saves all the same, and standard error says which copy made room.
TEST(Stores, DamagedCopiesThatRunOutKeepTheFirstAndTheNewest)
{
  const DamagedStore stores[] = {
      {"the player file", OMEdition::game, "KORVANIX.DAT", "KORVANIX.BAD",
       [](int n) {
         return "Version\n2\nGLOBAL_END\n" + std::string(280, '\0') + "playerName\nAnn" +
                std::to_string(n) + "\n";
       },
       [] {
         RWorldPort::setDataFilePath("KORVANIX.DAT");
         RWorldPort::createGlobalFields();
         const bool saved = RWorldPort::saveData();
         RWorldPort::shutdown();
         return saved;
       }},
      {"a variable data file", OMEdition::assessment, "D.DAT", "D.BAD",
       [](int n) { return littleEndian32(5) + dataSlot("v" + std::to_string(n), "x"); },
       [] {
         RDatFile file(10, "d.dat");
         file.set("w", "1");
         return file.save();
       }},
      {"an XML variable file", OMEdition::game, "vars.xml", "vars.xml.bad",
       [](int n) {
         return "<ZEB_DATA_FILE>\n<VARIABLES>\n<v" + std::to_string(n) + " VALUE=\"1\"/>\n<cut";
       },
       [] {
         RXMLDatFile::setDataDirectoryLookup(&currentFolderPath);
         bool saved = false;
         {
           RXMLDatFile file("vars.xml", true);
           file.setVariable("VARIABLES", "w", "1");
           saved = file.write();
         }
         RXMLDatFile::setDataDirectoryLookup(nullptr);
         return saved;
       }},
  };
  for (const DamagedStore& store : stores) {
    SCOPED_TRACE(store.what);
    const ScopedEdition edition(store.edition);
    Surroundings s;
    std::string said;
    for (int n = 1; n <= 12; ++n) {
      s.work.write(store.file, store.damaged(n));
      filereport::forgetReports();
      SaidOnStderr stderrText;
      EXPECT_TRUE(store.readAndSave()) << n;
      said += stderrText.text();
      EXPECT_NE(s.work.read(store.file), store.damaged(n)) << n;
    }
    EXPECT_EQ(s.work.read(store.firstCopy), store.damaged(1));
    for (int n = 1; n <= 9; ++n)
      EXPECT_EQ(s.work.read(numbered(store.firstCopy, n)), store.damaged(n + 3)) << n;
    EXPECT_FALSE(fs::exists(s.work / numbered(store.firstCopy, 10)));
    const std::string room = numbered(store.firstCopy, 1) + ", the oldest of the others, made room";
    std::size_t times = 0;
    for (std::size_t at = said.find(room); at != std::string::npos; at = said.find(room, at + 1))
      ++times;
    EXPECT_EQ(times, 2u) << said;

    // A rotation cut short left its new copy under the name after the last: the next damage
    // takes it in before its own, and the oldest numbered copies make room for both.
    s.work.write(numbered(store.firstCopy, 10), "cut short");
    s.work.write(store.file, store.damaged(13));
    filereport::forgetReports();
    SaidOnStderr quiet;
    EXPECT_TRUE(store.readAndSave());
    for (int n = 1; n <= 7; ++n)
      EXPECT_EQ(s.work.read(numbered(store.firstCopy, n)), store.damaged(n + 5)) << n;
    EXPECT_EQ(s.work.read(numbered(store.firstCopy, 8)), "cut short");
    EXPECT_EQ(s.work.read(numbered(store.firstCopy, 9)), store.damaged(13));
    EXPECT_FALSE(fs::exists(s.work / numbered(store.firstCopy, 10)));
  }
}

}  // namespace
