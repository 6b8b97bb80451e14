/*
 * Exercises a registry that keeps its keys in a text file named by the OM_REGISTRY variable, using
 * the registry calls directly. Each test starts from a fresh file in its own temporary folder. The
 * tests write values, make the registry read the file afresh, and check what comes back. A fresh
 * read is forced by pointing OM_REGISTRY at another file, querying once, and pointing it back.
 * Beyond round trips, the tests cover case-insensitive key names, hand-edited and malformed files,
 * a block written twice, and writers killed part way through a save.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/KilledWriter.h"
#include "tests/support/TempFolder.h"

namespace {

using omtest::readHostFile;

// The helpers work on HKEY_LOCAL_MACHINE and only touch the unnamed default value of a key.
class RegistryTest : public ::testing::Test {
 protected:
  // Returns "<no key>" when the key cannot be opened and "<no value>" when the default value is
  // missing or is not REG_SZ, so tests can tell the two apart.
  std::string queryDefault(const char* subKey)
  {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
      return "<no key>";
    std::string buffer(65536, '\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD type = 0;
    const LONG result = RegQueryValueExA(key, nullptr, nullptr, &type,
                                         reinterpret_cast<LPBYTE>(buffer.data()), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return "<no value>";
    // The size the registry reports counts the terminator, so one byte is dropped: a stored "x"
    // reports 2 and yields "x".
    return buffer.substr(0, size - 1);
  }
  void setDefault(const char* subKey, const std::string& text)
  {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    // The empty name selects the default value, the same one queryDefault reads with a null name;
    // the size passed counts the terminator.
    ASSERT_EQ(RegSetValueExA(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  TempFolder temp;
  // This member is declared after temp, so the folder exists before OM_REGISTRY points into it and
  // is removed only after the variable is restored.
  ScopedEnv file{"OM_REGISTRY", temp / "registry.txt"};
};

const char* const kMainExe = "SOFTWARE\\Bramblewick\\Marlovind\\MainExe";

}  // namespace

TEST_F(RegistryTest, SetUpWritesWhatTheProgramReadsBack)
{
  // The registry file is new, so nothing exists yet.
  EXPECT_EQ(queryDefault(kMainExe), "<no key>");
  setDefault(kMainExe, "C:\\Programs\\Marlovind\\MARLO.EXE");
  EXPECT_EQ(queryDefault(kMainExe), "C:\\Programs\\Marlovind\\MARLO.EXE");
  // Keys ignore case, and parent keys exist once a child does.
  EXPECT_EQ(queryDefault("software\\BRAMBLEWICK\\marlovind\\mainexe"),
            "C:\\Programs\\Marlovind\\MARLO.EXE");
  // Creating MainExe made its parents exist, but they hold no default value, which is a different
  // answer from a missing key.
  EXPECT_EQ(queryDefault("SOFTWARE\\Bramblewick"), "<no value>");
  // A prefix of an existing key name does not match it.
  EXPECT_EQ(queryDefault("SOFTWARE\\Bramble"), "<no key>");

  // The file is text a person can read, with the spelling the key was made with.
  const std::string text = readHostFile(temp / "registry.txt");
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bramblewick\\Marlovind\\MainExe]"),
            std::string::npos);
  // In the file, backslashes inside a quoted value are doubled.
  EXPECT_NE(text.find("@=\"C:\\\\Programs\\\\Marlovind\\\\MARLO.EXE\""), std::string::npos);
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile)
{
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::string quoteful = "say \"hi\"\\ caf\xE9";
  RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(quoteful.c_str()),
                 static_cast<DWORD>(quoteful.size() + 1));
  const DWORD number = 0xDEADBEEF;
  RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                 sizeof number);
  const BYTE blob[3] = {0, 1, 255};
  RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob);
  RegCloseKey(key);

  // Another process would read the file afresh: force a reload by switching files and back.
  {
    // Querying while OM_REGISTRY names another file makes the registry drop what it had read; once
    // the scope ends, the next call reads registry.txt again.
    ScopedEnv other("OM_REGISTRY", temp / "other.txt");
    EXPECT_EQ(queryDefault(kMainExe), "<no key>");
  }
  // A lower-case path opened with KEY_READ finds the key that was created as "Software\\Test".
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\test", 0, KEY_READ, &key), ERROR_SUCCESS);
  char text[64];
  DWORD size = sizeof text;
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "TEXT", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::string(text), quoteful);
  // The reported size counts the terminator.
  EXPECT_EQ(size, quoteful.size() + 1);
  DWORD read = 0;
  size = sizeof read;
  ASSERT_EQ(RegQueryValueExA(key, "number", nullptr, &type, reinterpret_cast<LPBYTE>(&read), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(read, number);
  BYTE bytes[8] = {};
  size = sizeof bytes;
  ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, bytes, &size), ERROR_SUCCESS);
  // The size is the stored length, not the size of the larger buffer.
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(bytes[2], 255);

  // Size queries, short buffers and missing values.
  size = 0;
  // With no data buffer, the call only reports the needed size.
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, quoteful.size() + 1);
  // Four bytes are too few, so the call fails with ERROR_MORE_DATA and still sets size to the full
  // length.
  size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, quoteful.size() + 1);
  EXPECT_EQ(RegQueryValueExA(key, "Absent", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(key, "Blob"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Closing a handle twice fails, and the dead handle is refused by later calls.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, AHandEditedFileIsReadAndBrokenLinesAreKept)
{
  // The file mixes a comment, CRLF line ends, well-formed values and malformed lines. The last
  // value is built with an explicit length of 14 so that its embedded zero byte is kept.
  temp.write("registry.txt",
             "; edited by hand\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bramblewick\\Marlovind\\MarlovinDir]\r\n"
             "@=\"D:\\\\MARLO\"\r\n"
             "\"Broken=\"unterminated\r\n"
             "\"Count\"=dword:zz\r\n"
             "\"Bytes\"=hex(3):01,0g,ff\r\n"
             "\"Text\"=hex(1):41,00,42\r\n"
             "garbage line\r\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Nul]\r\n" +
                 std::string("@=\"cut\0here\"\r\n", 14));
  // A text ends at its first terminator, also after a save and a fresh read.
  EXPECT_EQ(queryDefault("SOFTWARE\\Nul"), "cut");
  // Setting a value under another key makes the registry save the whole file, and the scoped
  // switch then forces it to read that save back.
  setDefault("SOFTWARE\\Other", "x");
  {
    ScopedEnv other("OM_REGISTRY", temp / "other.txt");
    EXPECT_EQ(queryDefault("SOFTWARE\\Nul"), "<no key>");
  }
  EXPECT_EQ(queryDefault("SOFTWARE\\Nul"), "cut");
  EXPECT_EQ(queryDefault("SOFTWARE\\Bramblewick\\Marlovind\\MarlovinDir"), "D:\\MARLO");
  // The lines that hold no value are kept as they were, with the key they stood under.
  const std::string saved = readHostFile(temp / "registry.txt");
  // The save uses plain "\n" line ends. The hex(1) text is rewritten as a quoted string next to
  // the default value, and the malformed lines follow in their original order under the same key.
  const std::string under =
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bramblewick\\Marlovind\\MarlovinDir]\n"
      "@=\"D:\\\\MARLO\"\n"
      "\"Text\"=\"A\"\n"
      "\"Broken=\"unterminated\n"
      "\"Count\"=dword:zz\n"
      "\"Bytes\"=hex(3):01,0g,ff\n"
      "garbage line\n";
  EXPECT_NE(saved.find("; edited by hand\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find(under), std::string::npos) << saved;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Bramblewick\\Marlovind\\MarlovinDir", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  DWORD size = 0;
  // The malformed Count and Bytes lines are kept as text but are not values.
  EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "Bytes", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  char text[8] = {};
  size = sizeof text;
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size),
            ERROR_SUCCESS);
  // The size is 2: the letter plus its terminator.
  EXPECT_EQ(std::string(text, size), std::string("A\0", 2));
  RegCloseKey(key);
}

// A block doubled by hand holds a value twice: the second is kept as a line, and must not come
// back once the value is deleted.
TEST_F(RegistryTest, ADeletedValueStaysGoneWhenItsBlockWasDoubled)
{
  // The same key appears in two blocks, each with its own default value.
  temp.write("registry.txt",
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Twice]\n@=\"new\"\n"
             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Twice]\n@=\"old\"\n");
  {
    ScopedEnv other("OM_REGISTRY", temp / "other.txt");  // the next use reads the file afresh
    EXPECT_EQ(queryDefault("SOFTWARE\\Twice"), "<no key>");
  }
  // The first block's value is the one read.
  EXPECT_EQ(queryDefault("SOFTWARE\\Twice"), "new");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Twice", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  // Deleting the default value must also stop the second block's line from reappearing.
  EXPECT_EQ(RegDeleteValueA(key, ""), ERROR_SUCCESS);
  RegCloseKey(key);
  {
    ScopedEnv other("OM_REGISTRY", temp / "other.txt");
    EXPECT_EQ(queryDefault("SOFTWARE\\Twice"), "<no key>");
  }
  // After a fresh read the key still exists, but neither block's value comes back.
  EXPECT_EQ(queryDefault("SOFTWARE\\Twice"), "<no value>");
}

// A writer killed at any moment leaves the old file or the new one, never a torn one.
TEST_F(RegistryTest, AKilledWriterLeavesAWholeFile)
{
  // The two values have different lengths, so a mix of them in the file would show up as a third
  // size.
  const std::string first(20000, 'a');
  const std::string second(30000, 'b');
  setDefault(kMainExe, first);
  // The second argument to killWriterMidway grows by 4 each round: 3, 7, 11, 15, 19, 23.
  for (int round = 0; round < 6; ++round) {
    // Writes alternate between the two values by the parity of i.
    ASSERT_TRUE(killWriterMidway([&](int i) { setDefault(kMainExe, i % 2 ? first : second); },
                                 3 + round * 4));
    ScopedEnv elsewhere("OM_REGISTRY", temp / "elsewhere.txt");
    // This query runs against elsewhere.txt and exists only to drop the cached registry.
    queryDefault(kMainExe);  // drops what this process had read
    ::setenv("OM_REGISTRY", (temp / "registry.txt").c_str(), 1);
    const std::string value = queryDefault(kMainExe);
    // Only the size is printed, since the values are tens of thousands of characters long.
    ASSERT_TRUE(value == first || value == second) << "round " << round << ": " << value.size();
  }
}
