/*
 * Checks that Windows-style file, disk, memory and system calls behave as the program expects when
 * drive letters are mapped onto host folders through environment variables. The FilesTest fixture
 * makes a temporary folder and maps drive E onto it for each test, so a path such as "E:\\Data\\x"
 * lands in that folder, matched without regard to letter case. Each test then checks the result
 * twice: once through the emulated calls and once directly on the host with std::filesystem and
 * readHostFile. The cases cover descriptors, stat, stdio text and binary modes, Win32 handles,
 * find listings, MoveFileEx, disk space, and the virtual and global memory calls, including the
 * error codes each refusal leaves behind.
 */
#include <gtest/gtest.h>

#include <direct.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "tests/support/TempFolder.h"

namespace {

using omtest::readHostFile;

class FilesTest : public ::testing::Test {
 protected:
  TempFolder temp;
  // Declared after temp because members are built in declaration order, so the folder exists
  // before its path is handed to the drive mapping.
  ScopedEnv driveE{"OM_DRIVE_E", temp.path()};
};

}  // namespace

// The plain file handler's pattern: open untranslated with create and 0600, size from _fstat,
// then seek and transfer.
TEST_F(FilesTest, LowLevelCallsOpenSeekReadAndWrite)
{
  // Saves does not exist, yet "..\\" climbs back to E:\, so the file lands at temp/Game.DAT, as
  // the host check below expects.
  const int fd = _open("E:\\Saves\\..\\Game.DAT", _O_BINARY | _O_CREAT | _O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(_write(fd, "hello world", 11), 11);
  struct _stat status;
  ASSERT_EQ(_fstat(fd, &status), 0);
  EXPECT_EQ(status.st_size, 11);
  EXPECT_EQ(status.st_mode & _S_IFMT, _S_IFREG);
  // Whence 0 is the start, so position 6 leaves the 5 bytes of "world"; the zeroed buffer
  // terminates them for the string compare.
  EXPECT_EQ(_lseek(fd, 6, 0), 6);
  char buffer[16] = {};
  EXPECT_EQ(_read(fd, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "world");
  // Whence 2 is the end: 11 - 5 = 6. Whence 7 is no valid origin, so that seek answers -1.
  EXPECT_EQ(_lseek(fd, -5, 2), 6);
  EXPECT_EQ(_lseek(fd, 0, 7), -1);
  EXPECT_EQ(_close(fd), 0);
  EXPECT_EQ(readHostFile(temp / "Game.DAT"), "hello world");

  // Reopened read-only from another case; writing fails with -1.
  const int again = _open("e:\\game.dat", _O_BINARY | _O_RDONLY);
  ASSERT_GE(again, 0);
  EXPECT_EQ(_write(again, "x", 1), -1);
  _close(again);
  // Without _O_CREAT an absent file is not made, so the open fails.
  EXPECT_EQ(_open("E:\\missing.dat", _O_BINARY), -1);
  temp.makeFolder("Folder");
  EXPECT_EQ(_open("E:\\folder", _O_BINARY), -1);  // a folder is no file
  EXPECT_EQ(om_fopen("E:\\folder", "r"), nullptr);
  EXPECT_EQ(om_fopen("E:\\folder", "rb"), nullptr);
  // No OM_DRIVE_Z variable is set, so Z maps to no host folder and the open fails.
  EXPECT_EQ(_open("Z:\\unmapped.dat", _O_BINARY), -1);
}

TEST_F(FilesTest, StatReportsSizeFolderAndWriteBit)
{
  temp.write("Data/file.bin", std::string(1234, 'x'));
  struct _stat status;
  // Filling with 0xAB makes any field the call leaves unset show up as garbage instead of passing
  // by chance on zeroed memory.
  std::memset(&status, 0xAB, sizeof status);
  ASSERT_EQ(_stat("E:\\DATA\\FILE.BIN", &status), 0);
  EXPECT_EQ(status.st_size, 1234);
  EXPECT_TRUE(status.st_mode & _S_IWRITE);
  EXPECT_TRUE(status.st_mode & _S_IREAD);
  ASSERT_EQ(_stat("E:\\data", &status), 0);
  EXPECT_EQ(status.st_mode & _S_IFMT, _S_IFDIR);
  EXPECT_EQ(_stat("E:\\data\\nothing", &status), -1);

  // A file no one may write is read-only, whoever asks (root too).
  std::filesystem::permissions(temp / "Data/file.bin", std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::replace);
  ASSERT_EQ(_stat("E:\\data\\file.bin", &status), 0);
  EXPECT_FALSE(status.st_mode & _S_IWRITE);
}

// As Windows does: a folder is never deleted as a file (DeleteFileA, the C library's remove
// and _unlink fail with access denied), and a read-only file is neither deleted, nor opened
// for writing or emptied, nor replaced by a rename; it is still read.
TEST_F(FilesTest, FoldersAndReadOnlyFilesAreRefusedAsWindowsRefusesThem)
{
  const char* folder = "E:\\Data\\Folder";
  const char* locked = "e:\\DATA\\locked.dat";
  // Opens with share mode 0 and closes at once on success, so a case that opens the file never
  // blocks the next one.
  const auto handleOpened = [](const char* path, DWORD access, DWORD disposition) {
    HANDLE file = CreateFileA(path, access, 0, nullptr, disposition, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  };
  const auto streamOpened = [](FILE* file) {
    if (file) std::fclose(file);
    return file != nullptr;
  };
  // Each case names the call, runs it, states whether it should succeed, and gives the last error
  // it should leave.
  const struct {
    const char* what;
    std::function<bool()> call;
    bool done;
    DWORD error;  // the last error when refused; the C library's calls also set errno EACCES
  } cases[] = {
      {"DeleteFileA on a folder", [&] { return DeleteFileA(folder) != FALSE; }, false,
       ERROR_ACCESS_DENIED},
      {"remove on a folder", [&] { return om_remove(folder) == 0; }, false, ERROR_ACCESS_DENIED},
      {"_unlink on a folder", [&] { return _unlink(folder) == 0; }, false, ERROR_ACCESS_DENIED},
      {"DeleteFileA on a read-only file", [&] { return DeleteFileA(locked) != FALSE; }, false,
       ERROR_ACCESS_DENIED},
      {"remove on a read-only file", [&] { return om_remove(locked) == 0; }, false,
       ERROR_ACCESS_DENIED},
      {"_unlink on a read-only file", [&] { return _unlink(locked) == 0; }, false,
       ERROR_ACCESS_DENIED},
      {"CreateFileA writing", [&] { return handleOpened(locked, GENERIC_WRITE, OPEN_EXISTING); },
       false, ERROR_ACCESS_DENIED},
      {"CreateFileA emptying", [&] { return handleOpened(locked, GENERIC_READ, CREATE_ALWAYS); },
       false, ERROR_ACCESS_DENIED},
      {"CreateFileA reading", [&] { return handleOpened(locked, GENERIC_READ, OPEN_EXISTING); },
       true, ERROR_SUCCESS},
      {"_open writing", [&] { return _open(locked, _O_WRONLY) >= 0; }, false, ERROR_ACCESS_DENIED},
      {"fopen \"wb\"", [&] { return streamOpened(om_fopen(locked, "wb")); }, false,
       ERROR_ACCESS_DENIED},
      {"fopen \"ab\"", [&] { return streamOpened(om_fopen(locked, "ab")); }, false,
       ERROR_ACCESS_DENIED},
      {"fopen \"rb+\"", [&] { return streamOpened(om_fopen(locked, "rb+")); }, false,
       ERROR_ACCESS_DENIED},
      {"text fopen \"wt\"", [&] { return streamOpened(om_fopen_text(locked, "wt")); }, false,
       ERROR_ACCESS_DENIED},
      {"fopen \"rb\"", [&] { return streamOpened(om_fopen(locked, "rb")); }, true, ERROR_SUCCESS},
      {"MoveFileExA over it",
       [&] { return MoveFileExA("E:\\data\\new.dat", locked, MOVEFILE_REPLACE_EXISTING) != FALSE; },
       false, ERROR_ACCESS_DENIED},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // The scene is rebuilt before every case, so a case that wrongly deletes the folder or
    // replaces locked.dat cannot hide the result of the next.
    temp.makeFolder("Data/Folder");
    temp.write("Data/new.dat", "new");
    // locked.dat is still read-only from the previous round, so it is removed through the host
    // before being written afresh.
    std::filesystem::remove(temp / "Data/locked.dat");
    temp.write("Data/locked.dat", "kept");
    std::filesystem::permissions(temp / "Data/locked.dat", std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    // Both error channels are cleared so a stale value cannot satisfy the checks below.
    SetLastError(ERROR_SUCCESS);
    errno = 0;
    EXPECT_EQ(each.call(), each.done);
    if (!each.done) {
      EXPECT_EQ(GetLastError(), each.error);
      // Names containing "A " mark the Win32 calls (DeleteFileA, CreateFileA, MoveFileExA), which
      // are checked only for the last error. All other calls come from the C library and must also
      // set errno. The search is case-sensitive, so "on a folder" does not match.
      if (std::string(each.what).find("A ") == std::string::npos) {
        EXPECT_EQ(errno, EACCES);
      }
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp / "Data/Folder"));
    EXPECT_EQ(readHostFile(temp / "Data/locked.dat"), "kept");
  }
  // The host permission change must also surface as the Win32 read-only attribute in find data.
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(locked, &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(found.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  FindClose(find);
}

// A file has one identity whatever name, letter case or drive reaches it.
TEST_F(FilesTest, FileInformationNamesOneFileWhateverThePath)
{
  temp.write("Data/one.dat", "1");
  temp.write("Data/two.dat", "2");
  // F is mapped onto Data, so F:\One.dat reaches Data/one.dat through another drive.
  ScopedEnv driveF{"OM_DRIVE_F", temp / "Data"};
  // The volume serial plus the 64-bit file index identify a file, with the size added as a further
  // check. If the open fails, the information call fails and the path is reported.
  const auto identity = [](const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    EXPECT_TRUE(GetFileInformationByHandle(file, &information)) << path;
    CloseHandle(file);
    return std::make_tuple(information.dwVolumeSerialNumber, information.nFileIndexHigh,
                           information.nFileIndexLow, information.nFileSizeLow);
  };
  EXPECT_EQ(identity("E:\\Data\\one.dat"), identity("e:\\DATA\\ONE.DAT"));
  EXPECT_EQ(identity("E:\\Data\\one.dat"), identity("F:\\One.dat"));
  EXPECT_NE(identity("E:\\Data\\one.dat"), identity("E:\\Data\\two.dat"));
  EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, nullptr));
}

TEST_F(FilesTest, RemoveUnlinkAndRenameTakeWindowsPaths)
{
  temp.write("Users/User1.dat", "a");
  temp.write("Users/User2.dat", "b");
  // Both names differ in case from the host's User1.dat, and the result goes into the existing
  // Users folder.
  EXPECT_EQ(om_rename("E:\\users\\user1.DAT", "E:\\USERS\\renamed.dat"), 0);
  EXPECT_TRUE(std::filesystem::exists(temp / "Users/renamed.dat"));
  // Renaming onto an existing file is refused, as on Windows.
  EXPECT_EQ(om_rename("E:\\users\\renamed.dat", "E:\\users\\user2.dat"), -1);
  EXPECT_EQ(om_remove("e:\\users\\RENAMED.DAT"), 0);
  EXPECT_EQ(_unlink("E:\\Users\\USER2.dat"), 0);
  EXPECT_TRUE(std::filesystem::is_empty(temp / "Users"));
  // Removing an absent file answers -1, and DeleteFileA leaves ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(om_remove("E:\\users\\gone.dat"), -1);
  EXPECT_FALSE(DeleteFileA("E:\\users\\gone.dat"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesTest, TextReadingTurnsCrLfIntoLf)
{
  // The file is 29 bytes: 12 for "first line\r\n", 8 for "second\r\n" and 9 for "lone\rcr\r\n".
  // Text mode drops the CR of each of the three CR LF pairs, which gives the 26 that ftell reports
  // below.
  temp.write("resource.map", "first line\r\nsecond\r\nlone\rcr\r\n");
  for (const char* mode : {"r", "rt"}) {
    FILE* file = om_fopen("E:\\RESOURCE.MAP", mode);
    ASSERT_NE(file, nullptr) << mode;
    char line[80];
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "first line\n");
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "second\n");
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "lone\rcr\n");  // only CR LF pairs are line ends
    EXPECT_EQ(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_TRUE(std::feof(file));
    // Seeking works on the translated text.
    std::fseek(file, 0, SEEK_END);
    EXPECT_EQ(std::ftell(file), 26);
    std::rewind(file);
    EXPECT_EQ(std::fgetc(file), 'f');
    std::fclose(file);
  }
  // Binary reading keeps every byte.
  FILE* binary = om_fopen("E:\\resource.map", "rb");
  ASSERT_NE(binary, nullptr);
  std::fseek(binary, 0, SEEK_END);
  // Binary mode keeps all three CRs, so the end is at 29, not 26.
  EXPECT_EQ(std::ftell(binary), 29);
  std::fclose(binary);
  EXPECT_EQ(om_fopen("E:\\absent.map", "r"), nullptr);
}

TEST_F(FilesTest, StdioWritesAndUpdatesThroughWindowsPaths)
{
  temp.makeFolder("Out");
  // A "wt" stream from om_fopen writes LF unchanged, as the host check shows. Only om_fopen_text
  // below writes CR LF.
  FILE* text = om_fopen("E:\\OUT\\result.txt", "wt");
  ASSERT_NE(text, nullptr);
  std::fprintf(text, "score %d\n", 42);
  std::fclose(text);
  EXPECT_EQ(readHostFile(temp / "Out/result.txt"), "score 42\n");

  FILE* append = om_fopen("E:\\out\\RESULT.TXT", "at");
  ASSERT_NE(append, nullptr);
  std::fputs("more\n", append);
  std::fclose(append);
  EXPECT_EQ(readHostFile(temp / "Out/result.txt"), "score 42\nmore\n");

  // Windows text mode: CR LF in the file, LF again when read as text; ftell counts the file.
  for (const char* mode : {"w", "wt"}) {
    FILE* windows = om_fopen_text("E:\\out\\pairs.txt", mode);
    ASSERT_NE(windows, nullptr) << mode;
    std::fputs("12 34\n5 6", windows);
    std::fputc('\n', windows);
    // "12 34\n5 6\n" is 10 characters. Each of its two LFs becomes CR LF in the file, giving 12
    // bytes.
    EXPECT_EQ(std::ftell(windows), 12);
    std::fclose(windows);
  }
  // "at" adds the third CR LF after the 12 bytes just written.
  FILE* appended = om_fopen_text("E:\\out\\pairs.txt", "at");
  ASSERT_NE(appended, nullptr);
  std::fputs("\n", appended);
  std::fclose(appended);
  EXPECT_EQ(readHostFile(temp / "Out/pairs.txt"), "12 34\r\n5 6\r\n\r\n");
  FILE* back = om_fopen_text("E:\\out\\pairs.txt", "r");
  ASSERT_NE(back, nullptr);
  char line[16] = {};
  EXPECT_STREQ(std::fgets(line, sizeof line, back), "12 34\n");
  std::fclose(back);
  // A folder and an unmapped drive both give a null stream.
  EXPECT_EQ(om_fopen_text("E:\\out", "w"), nullptr);
  EXPECT_EQ(om_fopen_text("Z:\\unmapped.txt", "w"), nullptr);

  // "wb+" creates the file for update. The rewind is required between writing and reading on an
  // update stream.
  FILE* update = om_fopen("E:\\out\\progress.dat", "wb+");
  ASSERT_NE(update, nullptr);
  const int values[3] = {1, 2, 3};
  EXPECT_EQ(std::fwrite(values, sizeof values[0], 3, update), 3u);
  std::rewind(update);
  int read[3] = {};
  EXPECT_EQ(std::fread(read, sizeof read[0], 3, update), 3u);
  EXPECT_EQ(read[2], 3);
  std::fclose(update);
  FILE* reopened = om_fopen("E:\\OUT\\PROGRESS.DAT", "rb+");
  ASSERT_NE(reopened, nullptr);
  std::fclose(reopened);
  // "rb+" opens for update but never creates, so an absent file gives null.
  EXPECT_EQ(om_fopen("E:\\out\\nope.dat", "rb+"), nullptr);
}

// The loader's direct copy: read the source in sector multiples, write the destination.
TEST_F(FilesTest, Win32FileCallsCopyAFile)
{
  std::string payload(5000, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i)
    payload[i] = static_cast<char>(i * 7);
  temp.write("Src/Movie.SMK", payload);
  // FILE_FLAG_NO_BUFFERING reads are done in whole sectors, hence the 512-byte probe and the
  // 2048-byte chunks.
  HANDLE source =
      CreateFileA("E:\\src\\movie.smk", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                  FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  ASSERT_NE(source, INVALID_HANDLE_VALUE);
  HANDLE destination = CreateFileA("E:\\src\\Copy.smk", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  ASSERT_NE(destination, INVALID_HANDLE_VALUE);
  // The value 99 is a sentinel, showing that GetFileSize really writes the high word.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(source, &high), 5000u);
  EXPECT_EQ(high, 0u);

  char sector[512];
  DWORD count = 0;
  ASSERT_TRUE(ReadFile(source, sector, sizeof sector, &count, nullptr));
  EXPECT_EQ(count, 512u);
  // The pointer goes back to 0 after the probe read, so the copy starts at the first byte.
  EXPECT_EQ(SetFilePointer(source, 0, nullptr, FILE_BEGIN), 0u);
  char chunk[2048];
  // 5000 bytes come in chunks of 2048, 2048 and 904, then a zero-count read ends the loop.
  for (;;) {
    ASSERT_TRUE(ReadFile(source, chunk, sizeof chunk, &count, nullptr));
    if (count == 0) break;  // end of file reads as success with nothing
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(destination, chunk, count, &written, nullptr));
    EXPECT_EQ(written, count);
  }
  EXPECT_EQ(GetFileSize(destination, nullptr), 5000u);
  // From the end, 5000 - 10 = 4990. Moving back 5000 from there would give -10, before the start,
  // so that move is refused.
  EXPECT_EQ(SetFilePointer(source, -10, nullptr, FILE_END), 4990u);
  EXPECT_EQ(SetFilePointer(source, -5000, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_TRUE(CloseHandle(source));
  EXPECT_TRUE(CloseHandle(destination));
  EXPECT_FALSE(CloseHandle(source));  // closed handles stay invalid
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(source, chunk, 1, &count, nullptr));
  EXPECT_EQ(readHostFile(temp / "Src/Copy.smk"), payload);

  EXPECT_TRUE(DeleteFileA("E:\\SRC\\COPY.SMK"));
  EXPECT_FALSE(std::filesystem::exists(temp / "Src/Copy.smk"));
  EXPECT_EQ(CreateFileA("E:\\src\\none", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // CREATE_NEW refuses a file that already exists.
  HANDLE exclusive =
      CreateFileA("E:\\src\\movie.smk", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_EQ(exclusive, INVALID_HANDLE_VALUE);
}

TEST_F(FilesTest, ListingsMatchPatternsWithoutRegardToCase)
{
  temp.write("Res/B.rsc", "12345");
  temp.write("Res/a.RSC", "1");
  temp.write("Res/readme", "");
  temp.makeFolder("Res/Sub");
  // Entries are collected into a map keyed by name, so they come out in name order. After the last
  // entry, the last error must be ERROR_NO_MORE_FILES.
  auto list = [](const char* pattern) {
    std::map<std::string, WIN32_FIND_DATAA> found;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do
      found[data.cFileName] = data;
    while (FindNextFileA(find, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    return found;
  };
  // The six entries are B.rsc, a.RSC, readme, Sub, "." and "..".
  auto all = list("E:\\res\\*");
  ASSERT_EQ(all.size(), 6u);  // with "." and ".."
  EXPECT_EQ(all["B.rsc"].nFileSizeLow, 5u);
  EXPECT_FALSE(all["B.rsc"].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(all["Sub"].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(all[".."].dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(list("E:\\RES\\*.*").size(), 6u);  // "*.*" finds names without a dot too
  const auto rsc = list("E:\\Res\\*.rsc");
  ASSERT_EQ(rsc.size(), 2u);
  EXPECT_TRUE(rsc.count("a.RSC"));
  // "?" matches exactly one character, so a.RSC and B.rsc match and readme does not.
  EXPECT_EQ(list("E:\\res\\?.RSC").size(), 2u);
  EXPECT_EQ(list("E:\\res\\README.*").size(), 1u);
  EXPECT_EQ(list("E:\\*").count(".."), 0u);  // a drive's root has no parent entry

  WIN32_FIND_DATAA data;
  // An existing folder with no match gives ERROR_FILE_NOT_FOUND. A missing folder gives
  // ERROR_PATH_NOT_FOUND instead.
  EXPECT_EQ(FindFirstFileA("E:\\res\\*.xyz", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA("E:\\nofolder\\*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA("Y:\\*", &data), INVALID_HANDLE_VALUE);

  // Relative to the current folder, and the same order every time.
  ScopedCurrentFolder inside(temp / "Res");
  // Both .rsc names match, and B.rsc comes first because 'B' is 66 and 'a' is 97.
  HANDLE find = FindFirstFileA("*.rsc", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "B.rsc");  // byte order: upper case first
  FindClose(find);
}

TEST_F(FilesTest, DiskSpaceAnswersInClusters)
{
  struct _diskfree_t info;
  // Drive numbers count A as 1, so 'E' - 64 = 5 is E. A 0 asks for the current drive.
  ASSERT_EQ(_getdiskfree('E' - 64, &info), 0u);
  EXPECT_EQ(info.bytes_per_sector, 512u);
  EXPECT_GE(info.sectors_per_cluster, 1u);
  EXPECT_LE(info.avail_clusters, info.total_clusters);
  // Clusters times sectors per cluster times bytes per sector gives bytes. This is compared with
  // the host's free space, allowing 5 percent plus 1e7 bytes of slack.
  const double available =
      static_cast<double>(info.avail_clusters) * info.bytes_per_sector * info.sectors_per_cluster;
  const auto space = std::filesystem::space(temp.path());
  EXPECT_NEAR(available, static_cast<double>(space.available),
              static_cast<double>(space.available) * 0.05 + 1e7);
  EXPECT_NE(_getdiskfree('Y' - 64, &info), 0u);  // an empty drive
  EXPECT_EQ(_getdiskfree(0, &info), 0u);         // the current drive

  DWORD sectors = 0, bytes = 0, freeClusters = 0, total = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA("E:\\", &sectors, &bytes, &freeClusters, &total));
  EXPECT_EQ(bytes, 512u);
  EXPECT_FALSE(GetDiskFreeSpaceA("Y:\\", &sectors, &bytes, &freeClusters, &total));
}

TEST(SystemTest, MemoryProcessorAndVersionAnswers)
{
  MEMORYSTATUS memory;
  GlobalMemoryStatus(&memory);
  EXPECT_EQ(memory.dwLength, sizeof(MEMORYSTATUS));
  EXPECT_GE(memory.dwAvailVirtual, 8388608u);
  EXPECT_GT(memory.dwTotalPhys, 0u);
  EXPECT_LE(memory.dwAvailPhys, memory.dwTotalPhys);

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_NE(info.dwProcessorType, static_cast<DWORD>(PROCESSOR_INTEL_386));
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_GE(info.dwPageSize, 4096u);

  // 148 is five DWORDs (20 bytes) plus the 128-character szCSDVersion.
  static_assert(sizeof(OSVERSIONINFOA) == 148);
  OSVERSIONINFOA version;
  std::memset(&version, 0, sizeof version);
  // With dwOSVersionInfoSize left at zero, the call is refused.
  EXPECT_FALSE(GetVersionExA(&version));  // the size must be filled in
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
  // GetVersion packs the major version in the low byte of its low word and the minor version in
  // the high byte.
  EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), version.dwMajorVersion);
  EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), version.dwMinorVersion);
}

TEST(MemoryTest, VirtualBlocksArePageAlignedZeroedAndFreedOnce)
{
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  auto* block = static_cast<unsigned char*>(
      VirtualAlloc(nullptr, 10000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % info.dwPageSize, 0u);
  // The page-rounded size is usable and starts zeroed.
  const std::size_t rounded = (10000 + info.dwPageSize - 1) / info.dwPageSize * info.dwPageSize;
  for (std::size_t i = 0; i < rounded; ++i)
    ASSERT_EQ(block[i], 0);
  block[rounded - 1] = 1;
  // MEM_RELEASE needs a size of 0, so the call with 10 fails and the block stays. The call with 0
  // frees it, and a second release fails.
  EXPECT_FALSE(VirtualFree(block, 10, MEM_RELEASE));
  EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(block, 0, MEM_RELEASE));
  // A zero-sized allocation gives null.
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
}

TEST(MemoryTest, GlobalBlocksLockUnlockAndFree)
{
  // GHND asks for a zero-filled block, which the loop below checks byte by byte.
  HGLOBAL handle = GlobalAlloc(GHND, 64);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GlobalSize(handle), 64u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(handle));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(bytes[i], 0);
  EXPECT_FALSE(GlobalUnlock(handle));  // the last unlock answers FALSE
  EXPECT_FALSE(GlobalUnlock(handle));  // and one more is refused
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  // GlobalFree answers null on success and returns the handle itself when it refuses.
  EXPECT_EQ(GlobalFree(handle), nullptr);
  EXPECT_EQ(GlobalFree(handle), handle);  // freeing twice is refused
  EXPECT_EQ(GlobalLock(handle), nullptr);
}

TEST_F(FilesTest, MoveFileExRenamesInOneStepAndCommitFlushes)
{
  // Each case gives source, target and flags, whether the move should happen, and the last error
  // it must leave.
  const struct {
    const char* from;
    const char* to;
    DWORD flags;
    bool moved;
    DWORD error;
  } cases[] = {
      {"E:\\data\\new.tmp", "E:\\DATA\\OLD.DAT", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH,
       true, ERROR_SUCCESS},
      {"E:\\data\\new.tmp", "E:\\data\\old.dat", 0, false, ERROR_ALREADY_EXISTS},
      {"E:\\data\\new.tmp", "E:\\data\\fresh.dat", MOVEFILE_WRITE_THROUGH, true, ERROR_SUCCESS},
      {"E:\\data\\none.tmp", "E:\\data\\old.dat", MOVEFILE_REPLACE_EXISTING, false,
       ERROR_FILE_NOT_FOUND},
      {"E:\\data\\new.tmp", "E:\\data\\folder", MOVEFILE_REPLACE_EXISTING, false,
       ERROR_ACCESS_DENIED},
      {"E:\\data\\new.tmp", "E:\\data\\old.dat", MOVEFILE_DELAY_UNTIL_REBOOT, false,
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& each : cases) {
    // The files and folder are restored each round, and fresh.dat is removed, so every case starts
    // from the same state.
    temp.write("Data/New.tmp", "new");
    temp.write("Data/Old.dat", "old");
    std::filesystem::remove(temp / "Data/fresh.dat");
    temp.makeFolder("Data/Folder");
    EXPECT_EQ(MoveFileExA(each.from, each.to, each.flags) != FALSE, each.moved) << each.to;
    // ERROR_SUCCESS is expected after successful moves too, so a successful call must clear any
    // error left by the previous case.
    EXPECT_EQ(GetLastError(), each.error) << each.to;
    // The target is written as "OLD.DAT" in one case and "old.dat" in others. Old.dat holds "new"
    // only when a move went into it.
    const bool intoOld =
        std::string(each.to).ends_with("OLD.DAT") || std::string(each.to).ends_with("old.dat");
    EXPECT_EQ(readHostFile(temp / "Data/Old.dat"), each.moved && intoOld ? "new" : "old");
    EXPECT_EQ(std::filesystem::exists(temp / "Data/New.tmp"), !each.moved) << each.to;
  }
  EXPECT_TRUE(std::filesystem::is_directory(temp / "Data/Folder"));

  FILE* file = om_fopen("E:\\data\\commit.dat", "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_GE(std::fputs("kept", file), 0);
  // _commit works on the descriptor, so the stdio buffer is flushed first; otherwise "kept" could
  // still sit in memory.
  ASSERT_EQ(std::fflush(file), 0);
  EXPECT_EQ(_commit(_fileno(file)), 0);
  std::fclose(file);
  EXPECT_EQ(readHostFile(temp / "Data/commit.dat"), "kept");
  // An invalid descriptor makes _commit answer -1, and a null stream makes _fileno answer -1.
  EXPECT_EQ(_commit(-1), -1);
  EXPECT_EQ(_fileno(nullptr), -1);
}
