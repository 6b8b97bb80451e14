// Every store of both programs: what each keeps of a file that holds what it does not know, or
// that was damaged, through a read, a save and a read again; and the copies of damaged files,
// which never stop a store from saving.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "assessment/src/RDatFile.h"
#include "game/RWorldPort.h"
#include "tests/files/FileTestSupport.h"
#include "tests/support/ScopedEdition.h"
#include "trinkets/lib/RXMLDatFile.h"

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
  }
}

}  // namespace
