/*
 * Checks the profile-file calls against INI files in a temporary folder that is mapped onto drive
 * G:, and WIN.INI in a mapped Windows folder. The fixture writes a CRLF file with a comment,
 * spaces around '=', a quoted value, a number followed by text and a second section, and get()
 * reads it through a path whose case differs from the file on disk. The tests cover
 * case-insensitive lookups, trimmed fallbacks, section and key lists ending in two terminators and
 * cut short to fit the buffer, and writes that keep the rest of the file. They also cover removing
 * keys and sections, and a writer killed partway through, which must leave one whole version of
 * the file.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/KilledWriter.h"
#include "tests/support/TempFolder.h"

namespace {

using omtest::readHostFile;

class ProfileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    temp.write("Game/korvanix.INI",
               "; settings\r\n"
               "[Velmora Trasko Adventures - CD]\r\n"
               "UseDirectDraw = 0\r\n"
               "CDDrive=\"E:\\\"\r\n"
               "Volume=  75 percent\r\n"
               "\r\n"
               "[Other]\r\n"
               "UseDirectDraw=1\r\n");
  }
  // The returned length is ignored, so only the text up to the terminator counts.
  std::string get(const char* section, const char* key, const char* fallback = "")
  {
    char buffer[1024];
    GetPrivateProfileStringA(section, key, fallback, buffer, sizeof buffer,
                             "G:\\game\\KORVANIX.ini");
    return buffer;
  }

  TempFolder temp;
  ScopedEnv drive{"OM_DRIVE_G", temp.path()};
  ScopedEnv windows{"OM_WINDOWS_DIR", temp / "WINDOWS"};
  const char* section = "Velmora Trasko Adventures - CD";
};

}  // namespace

TEST_F(ProfileFilesTest, ReadsSectionsAndKeysWithoutRegardToCase)
{
  // The line reads "UseDirectDraw = 0", so the spaces around '=' are trimmed from both key and
  // value.
  EXPECT_EQ(get(section, "UseDirectDraw"), "0");
  EXPECT_EQ(get("velmora trasko adventures - cd", "usedirectdraw"), "0");
  EXPECT_EQ(get(section, "CDDrive"), "E:\\");  // the quotes are not part of the value
  EXPECT_EQ(get(section, "DisplayFullScreen", "0"), "0");
  // The fallback's trailing spaces are trimmed as well: "fallback  " comes back as "fallback".
  EXPECT_EQ(get(section, "Missing", "fallback  "), "fallback");
  EXPECT_EQ(get("Other", "UseDirectDraw"), "1");
  // "  75 percent" reads as 75: leading spaces are skipped and the digits end at the first
  // non-digit.
  EXPECT_EQ(GetPrivateProfileIntA(section, "Volume", 5, "G:\\game\\korvanix.ini"), 75u);
  EXPECT_EQ(GetPrivateProfileIntA(section, "Missing", 5, "G:\\game\\korvanix.ini"), 5u);
  // The value starts with a quote, not a digit, so the answer is 0 rather than the default 5.
  EXPECT_EQ(GetPrivateProfileIntA(section, "CDDrive", 5, "G:\\game\\korvanix.ini"), 0u);

  char small[4];
  // A 2-byte buffer holds one character and its terminator; the answer is the 1 character copied.
  EXPECT_EQ(GetPrivateProfileStringA(section, "CDDrive", "", small, 2, "G:\\game\\korvanix.ini"),
            1u);
  EXPECT_STREQ(small, "E");
  // A missing file answers the default.
  char buffer[16];
  EXPECT_EQ(GetPrivateProfileStringA(section, "x", "0", buffer, sizeof buffer, "G:\\none.ini"), 1u);
  EXPECT_STREQ(buffer, "0");
}

TEST_F(ProfileFilesTest, ListsSectionAndKeyNames)
{
  char buffer[256];
  const DWORD length = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer,
                                                "G:\\game\\korvanix.ini");
  // Sections come in file order, each followed by a NUL; the list's final extra NUL lies past the
  // returned length.
  EXPECT_EQ(std::string(buffer, length), std::string(section) + '\0' + "Other" + '\0');
  const DWORD keys = GetPrivateProfileStringA(section, nullptr, "", buffer, sizeof buffer,
                                              "G:\\game\\korvanix.ini");
  // 29 bytes: 13 + 7 + 6 characters for the three names, plus one NUL after each.
  EXPECT_EQ(std::string(buffer, keys), std::string("UseDirectDraw\0CDDrive\0Volume\0", 29));
  // Cut short: the answer is size - 2 and the list still ends with two terminators.
  EXPECT_EQ(GetPrivateProfileStringA(section, nullptr, "", buffer, 10, "G:\\game\\korvanix.ini"),
            8u);
  // With size 10 the first 8 bytes hold "UseDirec", followed by the two NULs.
  EXPECT_EQ(buffer[8], '\0');
  EXPECT_EQ(buffer[9], '\0');
}

// Every buffer size, also where one name fills the buffer exactly and another follows: the
// list stays inside the buffer and ends with two terminators.
TEST_F(ProfileFilesTest, NameListsCutShortStayInsideTheBuffer)
{
  // Bare \n line ends; section "c" holds keys "k" and "long".
  temp.write("short.ini", "[ab]\n[c]\nk=1\nlong=2\n");
  const std::string sections("ab\0c\0", 5);
  const std::string keys("k\0long\0", 7);
  for (const auto& [section, full] : {std::pair<const char*, std::string>{nullptr, sections},
                                      std::pair<const char*, std::string>{"c", keys}}) {
    for (DWORD size = 2; size <= full.size() + 2; ++size) {
      SCOPED_TRACE(size);
      // Eight '#' guard bytes past the given size catch any write beyond the buffer.
      std::string buffer(size + 8, '#');
      const DWORD length =
          GetPrivateProfileStringA(section, nullptr, "", buffer.data(), size, "G:\\short.ini");
      EXPECT_EQ(buffer.substr(size), std::string(8, '#'));
      // When the whole list fits, for example size 6 for the 5-byte section list, the list and its
      // extra NUL are copied and the length equals the list's size.
      if (size > full.size()) {
        EXPECT_EQ(buffer.substr(0, length + 1), full + '\0');
        continue;
      }
      // When the list is cut short, for example size 4 for "ab\0c\0", the answer is 2, giving "ab"
      // and then two NULs; at this size "ab" exactly fills the room before the terminators while
      // "c" follows.
      EXPECT_EQ(length, size - 2);
      EXPECT_EQ(buffer.substr(size - 2, 2), std::string(2, '\0'));
      EXPECT_EQ(buffer.substr(0, size - 2), full.substr(0, size - 2));
    }
  }
}

TEST_F(ProfileFilesTest, WritesKeepTheRestOfTheFile)
{
  const char* file = "G:\\GAME\\korvanix.ini";
  // The existing line is replaced in place, in the key's new case and without the spaces around
  // '='.
  EXPECT_TRUE(WritePrivateProfileStringA(section, "usedirectdraw", "1", file));
  // A new key goes at the end of its section, before the blank line.
  EXPECT_TRUE(WritePrivateProfileStringA(section, "NewKey", "new", file));
  EXPECT_TRUE(WritePrivateProfileStringA("Fresh", "a", "b", file));
  // A null key removes the whole section; a null value, below, removes one key.
  EXPECT_TRUE(WritePrivateProfileStringA("Other", nullptr, nullptr, file));
  EXPECT_TRUE(WritePrivateProfileStringA(section, "Volume", nullptr, file));
  // The comment, the blank line and the quoted CDDrive value come through byte for byte, and
  // [Fresh], which was appended after [Other], remains once [Other] is removed.
  EXPECT_EQ(readHostFile(temp / "Game/korvanix.INI"),
            "; settings\r\n"
            "[Velmora Trasko Adventures - CD]\r\n"
            "usedirectdraw=1\r\n"
            "CDDrive=\"E:\\\"\r\n"
            "NewKey=new\r\n"
            "\r\n"
            "[Fresh]\r\n"
            "a=b\r\n");
  EXPECT_EQ(get(section, "UseDirectDraw"), "1");
  EXPECT_EQ(get("fresh", "A"), "b");
  EXPECT_EQ(get("Other", "UseDirectDraw", "gone"), "gone");
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "a", "b", file));
}

// A section whose header stands twice (a line doubled) reads on into its second block: a key
// removed there must not come back from it.
TEST_F(ProfileFilesTest, ARemovedKeyStaysGoneFromADoubledSection)
{
  temp.write("Game/korvanix.INI", "[S]\r\nk=1\r\n[S]\r\nk=2\r\nm=3\r\n");
  const char* file = "G:\\GAME\\korvanix.ini";
  // The key is named in another case, and it goes from both blocks, while "m", which is only in
  // the second block, is still read.
  EXPECT_TRUE(WritePrivateProfileStringA("S", "K", nullptr, file));
  EXPECT_EQ(get("S", "k", "gone"), "gone");
  EXPECT_EQ(get("S", "m"), "3");
}

TEST_F(ProfileFilesTest, WinIniLivesInTheWindowsFolder)
{
  // The file is created under the mapped Windows folder with one section header and one key.
  EXPECT_TRUE(WriteProfileStringA("windows", "device", "PDF,pdf,FILE:"));
  EXPECT_EQ(readHostFile(temp / "WINDOWS/WIN.INI"), "[windows]\r\ndevice=PDF,pdf,FILE:\r\n");
  char buffer[80];
  GetProfileStringA("Windows", "Device", ",,,", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "PDF,pdf,FILE:");
  GetProfileStringA("windows", "other", ",,,", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, ",,,");
}

TEST_F(ProfileFilesTest, AKilledWriterLeavesAWholeFile)
{
  // Values of 20000 and 30000 characters make each write large.
  const std::string first(20000, 'a');
  const std::string second(30000, 'b');
  const char* file = "G:\\game\\crash.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", first.c_str(), file));
  for (int round = 0; round < 6; ++round) {
    // The second argument grows by 4 each round (3, 7, 11, 15, 19, 23), and the writes alternate
    // between the two values by the parity of i.
    ASSERT_TRUE(killWriterMidway(
        [&](int i) {
          WritePrivateProfileStringA("S", "k", (i % 2 ? first : second).c_str(), file);
        },
        3 + round * 4));
    const std::string text = readHostFile(temp / "Game/crash.ini");
    // After each kill the file holds exactly one of the two complete versions, never a mix of them
    // or a cut-off file.
    ASSERT_TRUE(text == "[S]\r\nk=" + first + "\r\n" || text == "[S]\r\nk=" + second + "\r\n")
        << "round " << round << ": " << text.size();
  }
}
