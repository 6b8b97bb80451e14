/*
 * Checks how Windows-style paths are turned into host paths and back. OM_DRIVE_D maps drive D to a
 * temporary folder, and hostPathFor resolves each name case-insensitively against what exists on
 * disk. Names with no match are kept as given, dot segments are resolved, and bad names and
 * overlong names are refused. Relative and C: paths use the host current folder with C: standing
 * for the host root, and windowsPathFor reverses the mapping. The code-page conversions and the
 * current, Windows and system folder calls are checked as well.
 */
#include <gtest/gtest.h>

#include <direct.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "platform/src/kernel/Codepage.h"
#include "platform/src/kernel/WindowsPaths.h"
#include "tests/support/TempFolder.h"

using omwin::hostPathFor;
using omwin::windowsPathFor;

namespace {

// SetUp builds two scripts whose names differ in case and an empty folder, so that matching has
// something to choose from.
class WindowsPathsTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    temp.write("Data/Scripts/Startup.mps", "x");
    temp.write("Data/Scripts/other.MPS", "y");
    temp.makeFolder("Data/Empty");
  }
  std::string hostOf(const std::string& windowsPath)
  {
    const auto mapped = hostPathFor(windowsPath);
    // A refusal becomes "<refused>" so that a failing EXPECT_EQ shows it as a readable string.
    return mapped ? *mapped : std::string("<refused>");
  }

  TempFolder temp;
  // Declared after temp, so D: is mapped to a folder that already exists.
  ScopedEnv driveD{"OM_DRIVE_D", temp.path()};
};

}  // namespace

TEST_F(WindowsPathsTest, MixedCaseNamesAreFoundFromAnyCase)
{
  const std::string expected = temp / "Data/Scripts/Startup.mps";
  EXPECT_EQ(hostOf("D:\\Data\\Scripts\\Startup.mps"), expected);
  EXPECT_EQ(hostOf("D:\\DATA\\SCRIPTS\\STARTUP.MPS"), expected);
  EXPECT_EQ(hostOf("d:/data/scripts/startup.mps"), expected);
  // Backslashes and slashes can be mixed in one path.
  EXPECT_EQ(hostOf("D:\\data\\Scripts/OTHER.mps"), temp / "Data/Scripts/other.MPS");
}

TEST_F(WindowsPathsTest, DotAndDotDotResolveAndStopAtTheDriveRoot)
{
  const std::string expected = temp / "Data/Scripts/Startup.mps";
  EXPECT_EQ(hostOf("D:\\data\\.\\empty\\..\\scripts\\startup.mps"), expected);
  // ".." above the root stays at the root: the drive cannot be left.
  EXPECT_EQ(hostOf("D:\\..\\..\\data\\scripts\\startup.mps"), expected);
  // The drive root maps to the temporary folder itself.
  EXPECT_EQ(hostOf("D:\\"), temp.path());
}

TEST_F(WindowsPathsTest, MissingComponentsAreKeptAsGivenBelowTheLastMatch)
{
  // "DATA" matches Data; "New" does not exist, so it and everything below it keep the given
  // spelling.
  EXPECT_EQ(hostOf("D:\\DATA\\New\\File.TXT"), temp / "Data/New/File.TXT");
  EXPECT_EQ(hostOf("D:\\data\\scripts\\NEW.mps"), temp / "Data/Scripts/NEW.mps");
}

TEST_F(WindowsPathsTest, NamesDifferingOnlyInCaseGiveTheFirstSortedEveryTime)
{
  temp.write("Data/Twin/readme.txt", "lower");
  temp.write("Data/Twin/README.TXT", "upper");
  temp.write("Data/Twin/ReadMe.txt", "mixed");
  // The exact name wins; otherwise the first in sorted (byte) order.
  EXPECT_EQ(hostOf("D:\\data\\twin\\ReadMe.txt"), temp / "Data/Twin/ReadMe.txt");
  // The repeated calls show the choice is stable. In byte order "README.TXT" comes first: 'R'
  // sorts before 'r', and 'E' before 'e'.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(hostOf("D:\\data\\twin\\readMe.TXT"), temp / "Data/Twin/README.TXT");
}

// Paths that exist as spelt, or whose folder does, give what matching name by name gives.
TEST_F(WindowsPathsTest, EachNameResolvesTheSameWhereverTheSpellingFirstDiffers)
{
  temp.write("Data/Twin/readme.txt", "lower");
  temp.write("Data/Twin/README.TXT", "upper");
  temp.write("Data/Caf\xC3\xA9.txt", "x");
  // Each row pairs a Windows path with the host path expected below the drive folder.
  const struct {
    const char* windows;
    const char* host;
  } rows[] = {
      {"D:\\Data\\Scripts\\Startup.mps", "Data/Scripts/Startup.mps"},
      {"D:\\Data\\Scripts\\STARTUP.MPS", "Data/Scripts/Startup.mps"},
      {"D:\\Data\\Scripts\\other.mps", "Data/Scripts/other.MPS"},
      {"D:\\Data\\Twin\\readme.txt", "Data/Twin/readme.txt"},
      {"D:\\Data\\Twin\\ReadMe.Txt", "Data/Twin/README.TXT"},
      {"D:\\Data\\CAF\xC9.TXT", "Data/Caf\xC3\xA9.txt"},
      {"D:\\Data\\CAF.TXT", "Data/CAF.TXT"},
      {"D:\\Data\\Scripts\\New.mps", "Data/Scripts/New.mps"},
      {"D:\\Data\\Empty", "Data/Empty"},
      {"D:\\data", "Data"},
      {"D:\\Nothing", "Nothing"},
      {"D:\\Nothing\\data", "Nothing/data"},
      {"D:\\Data\\Scripts\\Startup.mps\\inner", "Data/Scripts/Startup.mps/inner"},
      {"D:\\Data\\Scripts\\startup.mps\\inner", "Data/Scripts/Startup.mps/inner"},
      {"D:\\Data\\SCRIPTS\\Other.Mps", "Data/Scripts/other.MPS"},
  };
  // Rows that pass through a file, such as "Startup.mps\\inner", still resolve, so the mapping
  // does not insist that parents be folders.
  for (const auto& row : rows)
    EXPECT_EQ(hostOf(row.windows), temp / row.host) << row.windows;
}

TEST_F(WindowsPathsTest, UnmappedDrivesAndBadNamesAreRefused)
{
  ::unsetenv("OM_DRIVE_Q");
  SetLastError(0);
  // An unmapped drive is refused with ERROR_NOT_READY.
  EXPECT_FALSE(hostPathFor("Q:\\anything"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
  EXPECT_FALSE(hostPathFor(""));
  EXPECT_FALSE(hostPathFor("D:\\bad|name"));
  EXPECT_FALSE(hostPathFor("D:\\what?.txt"));
  // UNC paths have no drive and are refused.
  EXPECT_FALSE(hostPathFor("\\\\server\\share\\file"));
  // A relative drive variable is no mapping.
  ScopedEnv relative("OM_DRIVE_R", "relative/folder");
  // The drive variable must hold an absolute path to count as a mapping.
  EXPECT_FALSE(hostPathFor("R:\\x"));
}

TEST_F(WindowsPathsTest, NamesLongerThanWindowsAllowsAreRefused)
{
  SetLastError(0);
  // A 256-character name is refused with ERROR_FILENAME_EXCED_RANGE, while 255 characters are
  // allowed.
  EXPECT_FALSE(hostPathFor("D:\\" + std::string(256, 'a')));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_TRUE(hostPathFor("D:\\" + std::string(255, 'a')));
  // The whole path, too: 3 + 2 * 128 + ... reaches MAX_PATH.
  const std::string segment(127, 'b');
  // 3 + 128 + 128 + 1 makes 260 characters, the value of MAX_PATH, which is refused.
  EXPECT_FALSE(hostPathFor("D:\\" + segment + "\\" + segment + "\\x"));
  // Resolved relative paths count with the current folder prepended.
  ScopedCurrentFolder inside(temp.path());
  // Each name is under 256 characters, but with the current folder prepended the whole path is too
  // long.
  EXPECT_FALSE(hostPathFor(std::string(255, 'c') + "\\" + std::string(10, 'd')));
}

TEST_F(WindowsPathsTest, RelativeAndRootedPathsUseTheCurrentFolderOnC)
{
  ScopedCurrentFolder inside(temp / "Data");
  // Without a drive letter, and with "C:" and no slash, the path is taken relative to the current
  // folder.
  EXPECT_EQ(hostOf("scripts\\startup.mps"), temp / "Data/Scripts/Startup.mps");
  EXPECT_EQ(hostOf("C:scripts\\startup.mps"), temp / "Data/Scripts/Startup.mps");
  EXPECT_EQ(hostOf("..\\DATA\\Scripts\\startup.mps"), temp / "Data/Scripts/Startup.mps");
  // A path rooted on C: maps onto the host root, so "\\tmp" becomes /tmp.
  EXPECT_EQ(hostOf("\\tmp"), std::string("/tmp"));
  EXPECT_EQ(hostOf("C:\\"), std::string("/"));
}

TEST_F(WindowsPathsTest, HostPathsGetTheirDriveBack)
{
  // A host path inside the D: folder gets D:, and anything else gets C:.
  EXPECT_EQ(windowsPathFor(temp / "Data/Scripts"), "D:\\Data\\Scripts");
  EXPECT_EQ(windowsPathFor(temp.path()), "D:\\");
  EXPECT_EQ(windowsPathFor("/usr/lib"), "C:\\usr\\lib");
  // Round trip through the mapping.
  EXPECT_EQ(hostOf(windowsPathFor(temp / "Data/Scripts/Startup.mps")),
            temp / "Data/Scripts/Startup.mps");
}

TEST_F(WindowsPathsTest, HostNamesAreConvertedBetweenUtf8AndTheCodePage)
{
  temp.write("Data/Caf\xC3\xA9.txt", "x");  // "Café" in UTF-8
  // The upper-case code-page spelling finds the file whose name is stored in UTF-8.
  EXPECT_EQ(hostOf("D:\\data\\CAF\xC9.TXT"), temp / "Data/Caf\xC3\xA9.txt");
  EXPECT_EQ(windowsPathFor(temp / "Data/Caf\xC3\xA9.txt"), "D:\\Data\\Caf\xE9.txt");
  EXPECT_EQ(omwin::cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
  // A character with no code-page byte becomes '?'.
  EXPECT_EQ(omwin::utf8ToCp1252("\xE2\x82\xAC\xE4\xB8\xAD"), "\x80?");
  // The exact conversion fails instead of substituting a character.
  EXPECT_FALSE(omwin::utf8ToCp1252Exact("\xE4\xB8"));  // truncated sequence
}

TEST_F(WindowsPathsTest, CurrentFolderAnswersInWindowsForm)
{
  ScopedCurrentFolder inside(temp / "Data/Scripts");
  // The current folder's drive is always C:, even inside a mapped drive.
  const std::string expected = "C:" + [&] {
    std::string p = temp / "Data/Scripts";
    for (char& c : p)
      c = (c == '/') ? '\\' : c;
    return p;
  }();
  char buffer[1024];
  ASSERT_NE(_getcwd(buffer, sizeof buffer), nullptr);
  EXPECT_EQ(std::string(buffer), expected);
  // A 3-byte buffer is too small, so the call returns null.
  EXPECT_EQ(_getcwd(buffer, 3), nullptr);  // too small
  // A null buffer of size 0 makes _getcwd allocate the result, which the caller frees with
  // std::free.
  char* allocated = _getcwd(nullptr, 0);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(std::string(allocated), expected);
  std::free(allocated);

  // On success the length excludes the terminator.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), expected.size());
  EXPECT_EQ(std::string(buffer), expected);
  // When the buffer is too small, the needed size including the terminator is returned.
  EXPECT_EQ(GetCurrentDirectoryA(4, buffer), expected.size() + 1);
}

TEST_F(WindowsPathsTest, WindowsAndSystemFoldersArePerUserAndCreated)
{
  // Because the folder lies inside the D: mapping, the answer comes back in D: form.
  ScopedEnv windows("OM_WINDOWS_DIR", temp / "user/WINDOWS");
  char buffer[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, length), "D:\\user\\WINDOWS");
  EXPECT_TRUE(std::filesystem::is_directory(temp / "user/WINDOWS"));
  GetSystemDirectoryA(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), "D:\\user\\WINDOWS\\SYSTEM");
  EXPECT_TRUE(std::filesystem::is_directory(temp / "user/WINDOWS/SYSTEM"));
  // A 5-byte buffer gets back the needed size including the terminator.
  EXPECT_EQ(GetWindowsDirectoryA(buffer, 5), std::string("D:\\user\\WINDOWS").size() + 1);

  ::unsetenv("OM_WINDOWS_DIR");
  ScopedEnv xdg("XDG_DATA_HOME", temp / "xdg");
  GetWindowsDirectoryA(buffer, sizeof buffer);
  // With OM_WINDOWS_DIR unset, the folder is taken as om/WINDOWS under XDG_DATA_HOME.
  EXPECT_EQ(std::string(buffer), "D:\\xdg\\om\\WINDOWS");
}
