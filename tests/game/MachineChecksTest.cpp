/*
 * Tests the start-up machine check and the settings it reads. Each machine fact (processor,
 * memory, wave output, screen size and depth, DirectDraw, free disk) is replaced by a lambda that
 * reads the fixture's `current` Machine. Each case writes the INI, which also drops the cached
 * shell settings, and queues the dialog answers on the headless host. It then compares
 * checkMachine's result, its mode out-parameter, and the message-box and warning-dialog texts
 * against text resources. Other tests cover the folders the INI decides, a read-only work folder
 * handled in a forked child, text lookup and randomExcept.
 */
#include <gtest/gtest.h>

#include <direct.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/MachineChecks.h"
#include "tests/game/WorldTestSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/RangeTable.h"

namespace {

// Reads the text resource into a 1024-byte buffer; an unknown id gives the "not found" text that
// the last test checks.
std::string text(int id)
{
  char buffer[1024];
  loadTextResource(id, buffer);
  return buffer;
}

// The defaults describe a machine that passes with mode 3 and shows nothing, as the "plain" case
// shows; each case changes only the fields it is about.
struct Machine {
  unsigned processor = PROCESSOR_INTEL_PENTIUM;
  unsigned long long virtualBytes = 1ull << 30;
  bool waveOut = true;
  int width = 640, height = 480, depth = 16;
  bool ddrawLoadable = true, ddrawProbe = true;
  double diskBytes = 1e9;
};

// The machine facts replaced, a fresh headless session, the world port's flags, and a
// current folder holding the INI file.
class MachineCheckTest : public worldtest::WorldTest {
 protected:
  // The members are built in order: host, then current, then work, then inWork. The folder switch
  // therefore happens after the temporary folder exists.
  MachineCheckTest() : host(omtest::startAppSession()) {}
  // Puts back the real facts, the cached settings and the windowed display, so that nothing
  // carries over to the next test.
  ~MachineCheckTest() override
  {
    resetMachineFacts();
    resetShellSettings();
    selectWindowedDisplay();
  }

  // The lambdas capture `this` and read `current` when they are called. Assigning `current` later,
  // as the disk test does, changes what the check sees without calling use again.
  void use(const Machine& machine)
  {
    current = machine;
    MachineFacts& facts = machineFacts();
    facts.processorType = [this] { return current.processor; };
    facts.availableVirtualBytes = [this] { return current.virtualBytes; };
    facts.openWaveOut = [this] { return current.waveOut; };
    facts.screenSize = [this](int& w, int& h) {
      w = current.width;
      h = current.height;
    };
    facts.screenDepth = [this] { return current.depth; };
    facts.directDrawLoadable = [this] { return current.ddrawLoadable; };
    facts.probeDirectDraw = [this] { return current.ddrawProbe; };
    facts.freeDiskBytes = [this](const char*) { return current.diskBytes; };
  }

  // The section header is written before the settings; resetting makes the next read load this
  // file instead of the cached values.
  void writeIni(const std::string& settings)
  {
    work.write("korvanix.INI", "[Velmora Trasko Adventures - CD]\n" + settings);
    resetShellSettings();
  }

  // The texts of the message boxes shown since the host's list was last cleared, in order.
  std::vector<std::string> boxes() const
  {
    std::vector<std::string> out;
    for (const auto& box : host.messageBoxes())
      out.push_back(box.text);
    return out;
  }
  // The message each warning dialog showed, in order.
  std::vector<std::string> warnings() const
  {
    std::vector<std::string> out;
    for (const auto& dialog : host.dialogs()) {
      // Message boxes are skipped; control 101 carries the warning's text, as the control list in
      // the dialog test shows.
      if (dialog.messageBox) continue;
      for (const auto& [id, shown] : dialog.controls)
        if (id == 101) out.push_back(shown);
    }
    return out;
  }

  omhost::HeadlessHost& host;
  Machine current;
  TempFolder work;
  ScopedCurrentFolder inWork{work.path()};
};

TEST_F(MachineCheckTest, EachFactLeadsToItsMessageWarningAndMode)
{
  Machine big;
  big.width = 1024;
  big.height = 768;
  Machine deep;
  deep.depth = 32;
  Machine shallow;
  shallow.depth = 8;
  Machine small;
  small.width = 600;
  small.height = 400;
  Machine oldCpu;
  oldCpu.processor = PROCESSOR_INTEL_386;
  Machine lowMemory;
  // 8388607 is one byte under 8 MiB (8 x 1048576 = 8388608), so the check refuses with text 1020.
  lowMemory.virtualBytes = 8388607;
  Machine silent;
  silent.waveOut = false;
  // Built from `small`, which refuses alone with 1016. With UseDirectDraw=1 the same screen passes
  // after warning 1002 instead.
  Machine noDirectDraw = small;
  noDirectDraw.ddrawLoadable = false;
  Machine directDrawFails = shallow;
  directDrawFails.ddrawProbe = false;
  // 600 x 400 at depth 8 passes only through DirectDraw: mode 5 full screen, or mode 3 with
  // UseDirectDraw=7, where DirectDraw is still wanted.
  Machine fullScreen = small;
  fullScreen.depth = 8;

  struct Case {
    const char* name;
    Machine machine;
    const char* ini;
    std::vector<int> answers;  // dialog answers, in order
    bool passes;
    int mode;
    std::vector<int> boxIds;
    std::vector<int> warningIds;
    bool directDraw;
  };
  const Case cases[] = {
      {"plain", Machine{}, "", {}, true, 3, {}, {}, false},
      {"386", oldCpu, "", {}, false, -1, {1010}, {}, false},
      {"memory", lowMemory, "", {}, false, -1, {1020}, {}, false},
      {"wave-out", silent, "", {}, false, -1, {1019}, {}, false},
      {"large, continue", big, "", {IDOK}, true, 3, {}, {1015}, false},
      {"large, quit", big, "", {IDCANCEL}, false, -1, {}, {1015}, false},
      {"deep", deep, "", {IDOK}, true, 3, {}, {1017}, false},
      {"shallow", shallow, "", {}, false, -1, {1018}, {}, false},
      {"small", small, "", {}, false, -1, {1016}, {}, false},
      {"no DirectDraw", noDirectDraw, "UseDirectDraw=1\n", {IDOK}, true, 3, {}, {1002}, false},
      {"no switch", directDrawFails, "UseDirectDraw=1\n", {IDOK}, true, 3, {}, {1001}, false},
      {"full screen",
       fullScreen,
       "UseDirectDraw=1\nDisplayFullScreen=1\n",
       {},
       true,
       5,
       {},
       {},
       true},
      {"DirectDraw window", fullScreen, "UseDirectDraw=7\n", {}, true, 3, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.clearMessageBoxes();
    const std::size_t warningsBefore = warnings().size();
    writeIni(c.ini);
    use(c.machine);
    for (int answer : c.answers)
      host.queueDialogAnswer(answer);
    // Refused cases expect -1 still here: checkMachine leaves mode unchanged when it refuses.
    int mode = -1;
    EXPECT_EQ(checkMachine(mode), c.passes);
    EXPECT_EQ(mode, c.mode);
    std::vector<std::string> wantedBoxes, wantedWarnings;
    for (int id : c.boxIds)
      wantedBoxes.push_back(text(id));
    for (int id : c.warningIds)
      wantedWarnings.push_back(text(id));
    EXPECT_EQ(boxes(), wantedBoxes);
    std::vector<std::string> shown = warnings();
    // The host keeps earlier cases' dialogs, so only those added by this case are compared.
    shown.erase(shown.begin(), shown.begin() + static_cast<long>(warningsBefore));
    EXPECT_EQ(shown, wantedWarnings);
    EXPECT_EQ(OMApp::isDirectDrawWanted(), c.directDraw);
    // Resets the DirectDraw choice so that isDirectDrawWanted starts false in the next case.
    selectWindowedDisplay();
  }
}

// The check reads the INI's numbers as every other reader does: a value past the ends of 32
// bits is the end it passed, not what is left of it in 32 bits.
TEST_F(MachineCheckTest, IniNumbersPastThirtyTwoBitsAreTheEndTheyPassed)
{
  Machine fullScreen;
  fullScreen.width = 600;
  fullScreen.height = 400;
  fullScreen.depth = 8;
  struct Outcome {
    bool passes;
    int mode;
    std::vector<std::string> boxes;
    bool directDraw;
    bool operator==(const Outcome&) const = default;
  };
  // Both settings take the same value, so one out-of-range reading would change the mode or the
  // DirectDraw flag.
  const auto outcome = [&](const std::string& value) {
    host.clearMessageBoxes();
    writeIni("UseDirectDraw=" + value + "\nDisplayFullScreen=" + value + "\n");
    use(fullScreen);
    Outcome seen{};
    seen.passes = checkMachine(seen.mode);
    seen.boxes = boxes();
    seen.directDraw = OMApp::isDirectDrawWanted();
    selectWindowedDisplay();
    return seen;
  };
  // Each pair holds a value beyond 32 bits and the limit it passed. The limit must give a
  // full-screen pass (mode 5), and the value past it must give the identical outcome.
  for (const auto& [past, end] : rangetable::pastTheEnds()) {
    SCOPED_TRACE(past);
    const Outcome atTheEnd = outcome(end);
    EXPECT_TRUE(atTheEnd.passes);
    EXPECT_EQ(atTheEnd.mode, 5);
    EXPECT_TRUE(outcome(past) == atTheEnd);
  }
}

TEST_F(MachineCheckTest, TheWarningDialogShowsItsTextsAndATickSwitchesItOffForGood)
{
  Machine big;
  big.width = 1024;
  big.height = 768;
  use(big);
  writeIni("");
  // Ticked, then Quit: refused, and the flag goes to "0" all the same.
  host.queueDialogAnswer(102);
  host.queueDialogAnswer(IDCANCEL);
  int mode = -1;
  EXPECT_FALSE(checkMachine(mode));
  ASSERT_EQ(host.dialogs().size(), 1u);
  const omhost::DialogRecord& dialog = host.dialogs()[0];
  EXPECT_EQ(dialog.caption, "Velmora Trasko Adventures");
  // Control 1 is Continue, 2 is Quit, 101 the message, 102 the empty tick box and 103 its label.
  std::vector<std::pair<int, std::string>> wanted = {
      {1, "Continue"},
      {2, "Quit"},
      {101, text(1015)},
      {102, ""},
      {103, "Check here to keep this message from reappearing."}};
  EXPECT_EQ(dialog.controls, wanted);
  char flag[1024] = "";
  RWorldPort::getGlobalFieldText("informResolutionWarning", flag);
  EXPECT_STREQ(flag, "0");

  // Saved with the data file, and never shown again after a restart.
  session.restart();
  // After the restart the saved "0" suppresses the dialog, so the count stays at one.
  EXPECT_TRUE(checkMachine(mode));
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(host.dialogs().size(), 1u);
  // The other warnings keep their own flags.
  Machine deep;
  // A different depth warning has its own flag, so its dialog still appears and the count reaches
  // two.
  deep.depth = 24;
  use(deep);
  host.queueDialogAnswer(IDOK);
  EXPECT_TRUE(checkMachine(mode));
  EXPECT_EQ(host.dialogs().size(), 2u);
}

TEST_F(MachineCheckTest, LowDiskSpaceNamesTheDataDrive)
{
  Machine full;
  // 5242879 is one byte under 5 MiB (5 x 1048576 = 5242880), so the check refuses.
  full.diskBytes = 5242879;
  use(full);
  writeIni("");
  int mode = 9;
  EXPECT_FALSE(checkMachine(mode));
  EXPECT_EQ(mode, 9);
  // The drive named in the message is the first character of the data directory.
  const std::string drive(1, getDataDirectory()[0]);
  EXPECT_EQ(boxes(), std::vector<std::string>{"There is not enough space on Drive " + drive +
                                              " to run Velmora Trasko Adventures.  Please make "
                                              "sure that at least 5MB are free on Drive " +
                                              drive + " and restart the program."});
  // Exactly 5 MB passes, and so does space that cannot be read.
  host.clearMessageBoxes();
  // 5242880 passes at the boundary, and -1, space that could not be read, passes too; `current` is
  // changed directly because the lambdas read it on each call.
  for (double bytes : {5242880.0, -1.0}) {
    current.diskBytes = bytes;
    EXPECT_TRUE(checkMachine(mode));
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MachineCheckTest, SettingsAndFoldersComeFromTheIniFile)
{
  TempFolder windows;
  // The Windows folder points at a temporary folder. `elsewhere` is the Windows folder with a
  // trailing backslash, where the data file goes when the INI is read-only or missing.
  ScopedEnv windowsFolder("OM_WINDOWS_DIR", windows.path());
  char current[1024];
  ASSERT_NE(_getcwd(current, sizeof current), nullptr);
  char windowsPath[1024];
  GetWindowsDirectoryA(windowsPath, sizeof windowsPath);
  const std::string here = std::string(current) + "\\";
  const std::string elsewhere = std::string(windowsPath) + "\\";
  const std::string readOnlyIni = "The INI file " + here +
                                  "korvanix.INI is read-only: KORVANIX.DAT is kept in " +
                                  elsewhere + "\n";

  struct Case {
    const char* name;
    std::optional<std::string> ini;  // none: no file
    bool readOnly;
    std::string cdRoot;
    std::string dataDirectory;
  };
  const Case cases[] = {
      {"writable", "CDDrive=E:\\CD\\\n", false, "E:\\CD\\", here},
      {"read-only", "CDDrive=E:\\\n", true, "E:\\", elsewhere},
      {"missing", std::nullopt, false, "D:\\", elsewhere},
      {"empty drive", "CDDrive=\nUseDirectDraw=\n", false, "D:\\", here},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left the file read-only, so write permission is restored before
    // it is removed.
    const std::string ini = work / "korvanix.INI";
    ::chmod(ini.c_str(), 0644);
    std::filesystem::remove(ini);
    if (c.ini) writeIni(*c.ini);
    // Read-only as Windows has it, whoever runs the check (an administrator too).
    if (c.readOnly) ::chmod(ini.c_str(), 0444);
    resetShellSettings();
    EXPECT_EQ(getCDRoot(), c.cdRoot);
    // The read-only notice is printed when the data directory is first worked out, so stderr is
    // captured around that first call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(getDataDirectory(), c.dataDirectory);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.readOnly ? readOnlyIni : "");
    EXPECT_EQ(getDataDrive(), c.dataDirectory.substr(0, 1));
    EXPECT_EQ(getDataFilePath(), c.dataDirectory + "KORVANIX.DAT");
    char value[1024];
    readSetting("UseDirectDraw", value);
    EXPECT_STREQ(value, "");
  }
  // Filled once: a later change of folder changes nothing.
  const std::string before = getDataDirectory();
  // The directory was fixed by an earlier call, so leaving the work folder does not change it.
  ScopedCurrentFolder away(windows.path());
  EXPECT_EQ(getDataDirectory(), before);
  ::chmod((work / "korvanix.INI").c_str(), 0644);
}

// A work folder that takes no files sends the data file to the Windows folder, and standard
// error says where, once. Administrators write anywhere: the check then runs as nobody.
TEST_F(MachineCheckTest, AReadOnlyWorkFolderSendsTheDataFileToTheWindowsFolder)
{
  TempFolder windows;
  ScopedEnv windowsFolder("OM_WINDOWS_DIR", windows.path());
  char windowsPath[1024];
  GetWindowsDirectoryA(windowsPath, sizeof windowsPath);
  char current[1024];
  ASSERT_NE(_getcwd(current, sizeof current), nullptr);
  writeIni("");
  ::chmod((work / "korvanix.INI").c_str(), 0666);
  ::chmod(windows.path().c_str(), 0777);
  ::chmod(work.path().c_str(), 0555);
  // The child writes to the Windows folder because the work folder is made read-only (0555) just
  // before the fork.
  const std::string said = windows / "said.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    // Root ignores permission bits, so a root child switches to uid 65534. It exits with 2 if it
    // cannot, or if stderr cannot be redirected.
    const bool unprivileged = ::geteuid() != 0 || ::setuid(65534) == 0;
    if (!unprivileged || !std::freopen(said.c_str(), "w", stderr)) ::_exit(2);
    resetShellSettings();
    const std::string first = getDataFilePath();
    const bool same = getDataDirectory() + std::string("KORVANIX.DAT") == first;
    std::fprintf(stderr, "path %s\n", first.c_str());
    std::fflush(stderr);
    ::_exit(same ? 0 : 1);
  }
  // The work folder's permissions are restored before the status is asserted, so the folder can be
  // removed even when the child failed.
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(work.path().c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string elsewhere = std::string(windowsPath) + "\\";
  // The file holds the notice, printed once, followed by the child's own "path" line.
  EXPECT_EQ(windows.read("said.txt"), "The work folder " + std::string(current) +
                                          " is read-only: KORVANIX.DAT is kept in " + elsewhere +
                                          "\npath " + elsewhere + "KORVANIX.DAT\n");
}

TEST(TextResourceTest, MissingTextsSayWhichOneAndRandomExceptStaysInRange)
{
  EXPECT_EQ(text(1099), "TEXT resource 1099 not found.");
  EXPECT_EQ(text(1010), "Velmora Trasko Adventures requires at least a 486 to run.");
  // Double blanks are kept.
  EXPECT_NE(text(1020).find("Adventures.  Quit"), std::string::npos);

  // A count of zero or less, or a count of one whose only value is excluded, gives 0.
  EXPECT_EQ(randomExcept(0, -1), 0);
  EXPECT_EQ(randomExcept(-4, 0), 0);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(randomExcept(1, 0), 0);
  // Over 2000 draws of randomExcept(5, 2), every value from 0 to 4 except 2 is expected to appear
  // at least once.
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int r = randomExcept(5, 2);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 5);
    seen.insert(r);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 3, 4}));
}

}  // namespace
