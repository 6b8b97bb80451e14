// Every operation of both programs that writes, copies or deletes a file, against what may
// stand in its way: a source that is missing, a destination that is the source under another
// letter case, a folder, a read-only file, a full disk. Nothing that existed before is lost,
// and a failure is said (on standard error or in a box).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <omcrt.h>
#include "assessment/src/AppMain.h"
#include "assessment/src/DescriptorFile.h"
#include "assessment/src/FileReport.h"
#include "assessment/src/ProgressFile.h"
#include "assessment/src/RDatFile.h"
#include "assessment/src/ResultFile.h"
#include "assessment/src/UserStore.h"
#include "framework/OMFileServices.h"
#include "framework/OMLoadedFile.h"
#include "framework/OMPathDirectory.h"
#include "framework/OMProgramEnd.h"
#include "framework/OMResourceReport.h"
#include "game/MachineChecks.h"
#include "game/RWorldPort.h"
#include "game/ResourceFileRegistry.h"
#include "game/ScriptFileFunctions.h"
#include "platform/host/headless/HeadlessHost.h"
#include "tests/files/FileTestSupport.h"
#include "tests/framework/StreamDrain.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/ScopedEdition.h"
#include "tests/support/TempFolder.h"
#include "tools/NEResourceWriter.h"
#include "trinkets/lib/RXMLDatFile.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rthread/ScriptMessages.h"

namespace {

using namespace filetest;

enum class Kind { write, copy, remove };
enum class Condition { missing, same, folder, readOnly, fullDisk };

const char* nameOf(Condition condition)
{
  switch (condition) {
    case Condition::missing:
      return "missing";
    case Condition::same:
      return "the same file";
    case Condition::folder:
      return "a folder";
    case Condition::readOnly:
      return "read-only";
    case Condition::fullDisk:
      return "full disk";
  }
  return "";
}

struct Operation {
  const char* what;
  OMEdition::Kind edition;
  Kind kind;
  // Relative to the work folder: the file written, replaced or deleted, and what a copy copies.
  std::string target;
  std::string source;
  // What a target holds before, when the operation must read it as one of its own files.
  std::string before;
  // The target under which the operation meets its own source or its own temporary file.
  std::string sameTarget;
  std::function<void(Surroundings&, const std::string& target)> run;
  // Run before anything stands in the target's place.
  std::function<void()> prepare = [] {};
  // A file of its own that the operation changes besides its target.
  std::string alsoChanged = "";
};

// A resource file that holds ASEQ 4, "four".
std::string resourceFileBytes()
{
  NEResourceWriter writer;
  writer.add("ASEQ", "4", {'f', 'o', 'u', 'r'});
  NEResourceWriter::Bytes bytes;
  writer.build(bytes);
  return std::string(bytes.begin(), bytes.end());
}

const char* currentFolderPath()
{
  return "";
}

std::vector<Operation> operations()
{
  using E = OMEdition::Kind;
  return {
      {"DeleteFile", E::game, Kind::remove, "doomed.txt", "", "", "",
       [](Surroundings&, const std::string& target) {
         callScriptFunction(&scriptfn::deleteFile, {backslashed(target)});
       }},
      {"ReadPLSData with deletion", E::game, Kind::remove, "pairs.txt", "", "12 34\r\n", "",
       [](Surroundings&, const std::string& target) {
         callScriptFunction(&scriptfn::readPLSData, {backslashed(target), "1"});
       }},
      {"OpenFile, WriteToFile, CloseFile", E::game, Kind::write, "notes.txt", "", "", "",
       [](Surroundings&, const std::string& target) {
         callScriptFunction(&scriptfn::openFile, {backslashed(target)});
         callScriptFunction(&scriptfn::writeToFile, {"a line", "1"});
         callScriptFunction(&scriptfn::closeFile, {});
       }},
      {"KORVANIX.DAT saved", E::game, Kind::write, "KORVANIX.DAT", "", "Version\n2\nGLOBAL_END\n",
       "",
       [](Surroundings&, const std::string& target) {
         RWorldPort::setDataFilePath(target.c_str());
         RWorldPort::createGlobalFields();
         RWorldPort::setGlobalFieldText("gameLevel", "3");
         RWorldPort::saveData();
         RWorldPort::shutdown();
       }},
      {"XML variable file written", E::game, Kind::write, "vars.xml", "",
       "<?xml version=\"1.0\" standalone=\"yes\"?>\n<ZEB_DATA_FILE>\n<VARIABLES>\n"
       "<a VALUE=\"1\"/>\n</VARIABLES>\n</ZEB_DATA_FILE>\n",
       "",
       [](Surroundings&, const std::string& target) {
         RXMLDatFile::setDataDirectoryLookup(&currentFolderPath);
         {
           RXMLDatFile file(target.c_str(), true);
           file.setVariable("VARIABLES", "b", "2");
           file.write();
         }
         RXMLDatFile::setDataDirectoryLookup(nullptr);
       }},
      {"said into debug.txt", E::game, Kind::write, "debug.txt", "", "", "",
       [](Surroundings&, const std::string&) { debugLog("a line"); }},
      {"resource file cached as a copy", E::game, Kind::copy, "cache/demo.rsc", "RSC/demo.rsc", "",
       "rsc/DEMO.RSC",
       [](Surroundings& s, const std::string& target) {
         addSearchPath("RSC\\", 1);
         registerResourceFile("demo.rsc");
         const std::string folder = target.substr(0, target.rfind('/') + 1);
         setResourceCacheDirectory(s.windowsPath(folder).c_str());
         cacheDLLNow("demo.rsc", 0, 1);
         // Whatever became of the copy, the file's resources are there.
         const std::unique_ptr<OMIStream> stream = findResourceStream(4, "ASEQ", -1);
         if (fs::exists(s.work / "RSC/demo.rsc")) {
           EXPECT_EQ(stream ? omtest::drain(*stream).substr(0, 4) : "", "four");
         }
         uncacheDLL("demo.rsc");
       }},
      {"results written", E::assessment, Kind::write, "results.txt", "", "", "results.tmp",
       [](Surroundings&, const std::string& target) {
         const std::string text =
             "DataFile " + backslashed(target) + "\r\nDS 1 1 2 1 a 1 0 0 0 0 0 0\r\n";
         DescriptorFile descriptor(text.data(), text.size());
         writeAssessmentResults(descriptor);
       }},
      {"results deleted", E::assessment, Kind::remove, "results.txt", "", "", "",
       [](Surroundings&, const std::string& target) {
         resultFileRemove(backslashed(target).c_str());
       }},
      {"data file saved", E::assessment, Kind::write, "users/SESSION.DAT", "", std::string(4, '\0'),
       "",
       [](Surroundings&, const std::string& target) {
         RDatFile file(200, backslashed(target).c_str());
         file.set("visits", "3");
         file.save();
       }},
      {"data file dumped", E::assessment, Kind::write, "users/SESSION.TXT", "", "", "",
       [](Surroundings&, const std::string& target) {
         RDatFile file(200, backslashed(target.substr(0, target.size() - 3) + "DAT").c_str());
         file.set("visits", "3");
         file.dump();
       }},
      {"user removed", E::assessment, Kind::remove, "users/user1.dat", "", "", "",
       [](Surroundings&, const std::string&) {
         RDatFile store(1000, "users\\users.dat");
         UserStore(store).removeUser("Ann");
       },
       [] {
         RDatFile store(1000, "users\\users.dat");
         UserStore(store).signInUser("Ann");
         store.save();
       },
       "users/USERS.DAT"},
      {"hand-off file read and deleted", E::assessment, Kind::remove, "users/tovik.dat", "",
       std::string("\1\0\0\0m", 5), "",
       [](Surroundings&, const std::string&) { readHandOffFile(); }},
      {"progress file written", E::assessment, Kind::write, "WINDOWS/tovik.dat", "", "", "",
       [](Surroundings&, const std::string&) {
         ProgressFile::instance().reset();
         ProgressFile::instance().write();
       }},
      {"file copied by the loader", E::assessment, Kind::copy, "copy.wav", "song.wav", "",
       "SONG.WAV",
       [](Surroundings& s, const std::string& target) {
         const std::string source = s.windowsPath("song.wav");
         copyFileNow(source.c_str(), s.windowsPath(target).c_str());
         unloadFile(source.c_str());
       }},
  };
}

TEST(FileOperations, NothingThatExistedIsLostAndAFailureIsSaid)
{
  const Condition conditions[] = {Condition::missing, Condition::same, Condition::folder,
                                  Condition::readOnly, Condition::fullDisk};
  for (const Operation& operation : operations()) {
    for (const Condition condition : conditions) {
      // A write to a missing file makes it; a copy onto itself or a save over its own
      // temporary file needs a name for it; a deletion is not kept from its work by a full disk.
      if (condition == Condition::missing && operation.kind == Kind::write) continue;
      if (condition == Condition::same && operation.sameTarget.empty()) continue;
      if (condition == Condition::fullDisk && operation.kind == Kind::remove) continue;
      SCOPED_TRACE(std::string(operation.what) + ", " + nameOf(condition));
      const ScopedEdition edition(operation.edition);
      Surroundings s;
      const std::string target =
          condition == Condition::same ? operation.sameTarget : operation.target;
      const std::string old = operation.before.empty() ? "as it was" : operation.before;
      s.work.makeFolder("users");
      operation.prepare();
      if (!operation.source.empty() && condition != Condition::missing) {
        const bool resource = operation.source.ends_with(".rsc");
        s.work.write(operation.source, resource ? resourceFileBytes() : "the source's bytes");
      }
      const bool targetIsSource = condition == Condition::same && operation.kind == Kind::copy;
      if (!targetIsSource) s.work.makeFolder(fs::path(target).parent_path().string());
      // An empty folder: the one a deletion meant for files could take.
      if (condition == Condition::folder) {
        s.work.makeFolder(target);
      } else if (!targetIsSource &&
                 !(condition == Condition::missing && operation.kind == Kind::remove)) {
        s.work.write(target, old);
      }
      if (condition == Condition::readOnly)
        fs::permissions(s.work / target,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      const auto before = treeOf(s.work.path());
      const std::size_t boxes = omhost::headlessHost()->messageBoxes().size();
      std::string said;
      {
        SaidOnStderr stderrText;
        {
          std::unique_ptr<FullDisk> full;
          // A save over its own temporary file is seen to lose nothing when its writes fail.
          if (condition == Condition::fullDisk ||
              (condition == Condition::same && operation.kind == Kind::write))
            full = std::make_unique<FullDisk>();
          operation.run(s, target);
        }
        said = stderrText.text();
      }
      const bool boxed = omhost::headlessHost()->messageBoxes().size() > boxes;
      // Everything that was there is there as it was.
      const auto after = treeOf(s.work.path());
      for (const auto& [name, content] : before) {
        if (name == operation.alsoChanged) continue;
        const auto found = after.find(name);
        EXPECT_EQ(found == after.end() ? "<gone>" : found->second, content) << name << "\n" << said;
      }
      const bool nothingToDo = condition == Condition::missing && operation.kind == Kind::remove;
      if (!nothingToDo) {
        EXPECT_TRUE(boxed || !said.empty()) << "nothing said";
      }
    }
  }
}

}  // namespace
