// Loads arbitrary bytes as the player data file, activates every player it names and saves; a
// damaged file is kept aside as it was. The damage reports on standard error are many: run
// with -close_fd_mask=2.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "framework/OMEdition.h"
#include "game/RWorldPort.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  OMEdition::set(OMEdition::game);
  const std::string path = folder() + "/KORVANIX.DAT";
  // Each run finds no copy of an earlier run's damage.
  const std::string copy = folder() + "/KORVANIX.BAD";
  for (int n = 1; n <= 9; ++n)
    std::filesystem::remove(folder() + "/KORVANIX." + std::to_string(n) + ".BAD");
  std::filesystem::remove(copy);
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  RWorldPort::setDataFilePath("E:\\KORVANIX.DAT");
  RWorldPort::createGlobalFields();
  if (std::ifstream kept{copy, std::ios::binary}) {
    if (std::string{std::istreambuf_iterator<char>(kept), {}} !=
        std::string(reinterpret_cast<const char*>(data), size))
      __builtin_trap();
  }
  clearScriptArgs();
  std::unique_ptr<OMScriptableObject> port = createTrinketByName("RWorldPort", scriptArgTerminator);
  const int count = RWorldPort::players().count();
  for (int i = 0; port && i < count; ++i) {
    const std::string position = "#" + std::to_string(i);
    port->callMethod("activatePlayer", position.c_str(), scriptArgTerminator);
    port->getProperty("playerName");
    port->getProperty("currentLevel");
  }
  RWorldPort::saveData();
  port.reset();
  RWorldPort::shutdown();
  return 0;
}
