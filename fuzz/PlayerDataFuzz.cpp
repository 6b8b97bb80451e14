// Loads arbitrary bytes as the player data file, activates every player it names and saves; a
// damaged file is kept aside as it was, and what the first load read (the globals, every
// player's blocks, fields and the pairs it keeps) is all there after a save and a second
// load. The damage reports on standard error are many: run with -close_fd_mask=2.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/OMEdition.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/RWorldPort.h"
#include "game/WorldField.h"
#include "game/WorldPlayer.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/TrinketRecord.h"

namespace {

// One folder for the whole run, mapped as drive E:.
const std::string& folder()
{
  static const std::string made = [] {
    char pattern[] = "/tmp/om-fuzz-XXXXXX";
    const char* path = ::mkdtemp(pattern);
    std::string name = path ? path : "/tmp";
    ::setenv("OM_DRIVE_E", name.c_str(), 1);
    return name;
  }();
  return made;
}

// What a load of the file gives: the globals and the pairs kept of them, then each player's
// name, blocks, fields and kept pairs, each player activated in turn through the port.
std::vector<std::string> whatIsRead(OMScriptableObject* port)
{
  std::vector<std::string> read;
  char text[WorldField::textSize];
  const auto fields = [&](OMList<WorldField>& list) {
    list.forEach([&](WorldField* field) {
      text[0] = '\0';
      field->toText(text);
      read.push_back(std::string(field->name()) + "=" + text);
    });
  };
  fields(RWorldPort::globalFields());
  for (const auto& [name, value] : RWorldPort::keptGlobals())
    read.push_back("kept " + name + "=" + value);
  const int count = RWorldPort::players().count();
  for (int i = 0; port && i < count; ++i) {
    const std::string position = "#" + std::to_string(i);
    port->callMethod("activatePlayer", position.c_str(), scriptArgTerminator);
    WorldPlayer* player = RWorldPort::activePlayer();
    read.push_back("player " + player->name());
    std::string blocks =
        std::to_string(player->currentWorld) + " " + std::to_string(player->visited5);
    for (const std::int32_t value : player->world1)
      blocks += " " + std::to_string(value);
    for (const std::int32_t value : player->world3)
      blocks += " " + std::to_string(value);
    for (const std::int32_t value : player->world7)
      blocks += " " + std::to_string(value);
    read.push_back(blocks);
    fields(player->fieldsA());
    for (const auto& [name, value] : player->keptPairs())
      read.push_back("kept " + name + "=" + value);
  }
  return read;
}

std::unique_ptr<OMScriptableObject> startWorld()
{
  RWorldPort::setDataFilePath("E:\\KORVANIX.DAT");
  RWorldPort::createGlobalFields();
  clearScriptArgs();
  std::unique_ptr<OMScriptableObject> port = createTrinketByName("RWorldPort", scriptArgTerminator);
  // A field of this run's scripts; every other name the file holds is kept.
  if (port) port->callMethod("addIntProperty", "score", scriptArgTerminator);
  return port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  OMEdition::set(OMEdition::game);
  const std::string path = folder() + "/KORVANIX.DAT";
  const std::string copy = folder() + "/KORVANIX.BAD";
  omfuzz::removeDamagedCopies(folder(), "KORVANIX");
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  std::unique_ptr<OMScriptableObject> port = startWorld();
  if (std::ifstream kept{copy, std::ios::binary}) {
    if (std::string{std::istreambuf_iterator<char>(kept), {}} !=
        std::string(reinterpret_cast<const char*>(data), size))
      __builtin_trap();
  }
  const std::vector<std::string> first = whatIsRead(port.get());
  if (port) port->getProperty("currentLevel");
  RWorldPort::saveData();
  port.reset();
  RWorldPort::shutdown();
  port = startWorld();
  const std::vector<std::string> second = whatIsRead(port.get());
  if (second != first) {
    // What differs, for the finding's report.
    for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
      const std::string was = i < first.size() ? first[i] : "<none>";
      const std::string is = i < second.size() ? second[i] : "<none>";
      if (was != is)
        std::fprintf(stderr, "read first as [%s], after a save as [%s]\n", was.c_str(), is.c_str());
    }
    __builtin_trap();
  }
  port.reset();
  RWorldPort::shutdown();
  return 0;
}
