/*
 * Checks that LoadLibraryA and the calls around it find plugins through Windows-style paths mapped
 * onto host folders, count loads and frees, report failures through GetLastError, and serve DDRAW
 * and WING32 as built-in modules. The fixture copies the sample plugin into a temporary folder and
 * maps drive F: and the Windows folder onto it through environment variables, so "F:\PLUGINS"
 * resolves there. Most tests pair every load with a free and then check that GetModuleHandleA no
 * longer finds the module.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/src/kernel/WindowsPaths.h"
#include "tests/support/TempFolder.h"

namespace {

class ModulesTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    std::filesystem::create_directories(temp / "Plugins");
    // The copy keeps a mixed-case folder and file name, so the lookups below in upper, lower and
    // other cases show that matching ignores case.
    std::filesystem::copy_file(OM_SAMPLE_PLUGIN, temp / "Plugins/Sparkle.qzl");
  }
  TempFolder temp;
  // Members are initialised in declaration order, so temp exists before its path is read here.
  ScopedEnv driveF{"OM_DRIVE_F", temp.path()};
  ScopedEnv windows{"OM_WINDOWS_DIR", temp / "WINDOWS"};
};

using InitialisedFunction = int (*)();

}  // namespace

TEST_F(ModulesTest, PluginsLoadThroughWindowsPathsAndRunTheirInitialisers)
{
  // Folder, file and extension all differ in case from the copy on disk.
  HMODULE plugin = LoadLibraryA("F:\\PLUGINS\\sparkle.QZL");
  ASSERT_NE(plugin, nullptr);
  auto initialised =
      reinterpret_cast<InitialisedFunction>(GetProcAddress(plugin, "samplePluginInitialised"));
  ASSERT_NE(initialised, nullptr);
  EXPECT_EQ(initialised(), 1);
  EXPECT_EQ(GetProcAddress(plugin, "noSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  // Loading again answers the same module; the initialiser does not run twice.
  EXPECT_EQ(LoadLibraryA("f:\\plugins\\Sparkle.qzl"), plugin);
  EXPECT_EQ(initialised(), 1);
  EXPECT_EQ(GetModuleHandleA("SPARKLE.QZL"), plugin);
  char name[MAX_PATH];
  EXPECT_GT(GetModuleFileNameA(plugin, name, sizeof name), 0u);
  // The name comes back in the case of the file on disk, not in the case used to load it.
  EXPECT_STREQ(name, "F:\\Plugins\\Sparkle.qzl");
  EXPECT_TRUE(FreeLibrary(plugin));
  EXPECT_TRUE(FreeLibrary(plugin));
  // There were two loads, so two frees succeed and a third finds nothing left to free.
  EXPECT_FALSE(FreeLibrary(plugin));
  EXPECT_EQ(GetModuleHandleA("Sparkle.qzl"), nullptr);
}

// Threads that load and free one library at once: each load answers the library with its
// initialisers run, and it goes when every load has been freed.
TEST_F(ModulesTest, LoadsFromSeveralThreadsAtOnceAreEachCounted)
{
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  // Four threads each make 200 load and free pairs, 800 in all, and any failure is counted
  // atomically.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&failures] {
      for (int i = 0; i < 200; ++i) {
        HMODULE plugin = LoadLibraryA("F:\\Plugins\\Sparkle.qzl");
        const auto initialised = reinterpret_cast<InitialisedFunction>(
            GetProcAddress(plugin, "samplePluginInitialised"));
        if (!initialised || initialised() != 1 || !FreeLibrary(plugin)) ++failures;
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(failures.load(), 0);
  // Once all 800 frees are done, the module is gone.
  EXPECT_EQ(GetModuleHandleA("Sparkle.qzl"), nullptr);
}

TEST_F(ModulesTest, PluginsAreFoundInTheCurrentFolderByName)
{
  // With the current folder set to the plugins folder, a bare file name in another case is enough
  // to find the plugin.
  ScopedCurrentFolder inside(temp / "Plugins");
  HMODULE plugin = LoadLibraryA("SPARKLE.qzl");
  ASSERT_NE(plugin, nullptr);
  FreeLibrary(plugin);
}

TEST_F(ModulesTest, FailuresAreNullWithAReason)
{
  // The last line of this test both restores the old mode and confirms that the mode set here was
  // still in force.
  const UINT old = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(LoadLibraryA("F:\\plugins\\missing.qzl"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // This file has the right extension but text contents, so the failure is a bad format rather
  // than a missing module.
  temp.write("Plugins/Broken.qzl", "not a shared object");
  EXPECT_EQ(LoadLibraryA("F:\\plugins\\broken.qzl"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(SetErrorMode(old), static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
}

TEST_F(ModulesTest, DirectDrawIsBuiltInWithItsExports)
{
  HMODULE ddraw = LoadLibraryA("DDRAW.DLL");
  ASSERT_GE(reinterpret_cast<std::uintptr_t>(ddraw), 32u);
  // A name without an extension finds the same module, so ".DLL" is implied.
  EXPECT_EQ(LoadLibraryA("ddraw"), ddraw);
  HMODULE wing = LoadLibraryA("WING32.DLL");
  EXPECT_NE(ddraw, wing);
  FreeLibrary(wing);
  for (const char* name : {"DirectDrawCreate", "DirectDrawEnumerateA", "DirectDrawEnumerateExA"})
    EXPECT_NE(GetProcAddress(ddraw, name), nullptr) << name;
  // Only the listed exports exist; this one is refused like any unknown name.
  EXPECT_EQ(GetProcAddress(ddraw, "DirectDrawCreateEx"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(ddraw, name, sizeof name), 0u);
  EXPECT_TRUE(std::string(name).ends_with("\\SYSTEM\\DDRAW.DLL")) << name;
  EXPECT_TRUE(FreeLibrary(ddraw));
  EXPECT_TRUE(FreeLibrary(ddraw));
  EXPECT_EQ(GetModuleHandleA("ddraw.dll"), nullptr);
}

TEST_F(ModulesTest, WinGIsBuiltIn)
{
  HMODULE wing = LoadLibraryA("WING32.DLL");
  // The assessment program's test: a handle below 32 means failure.
  ASSERT_GE(reinterpret_cast<std::uintptr_t>(wing), 32u);
  EXPECT_EQ(LoadLibraryA("wing32"), wing);
  EXPECT_EQ(GetModuleHandleA("WinG32.dll"), wing);
  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(wing, name, sizeof name), 0u);
  EXPECT_TRUE(std::string(name).ends_with("\\SYSTEM\\WING32.DLL")) << name;
  EXPECT_TRUE(FreeLibrary(wing));
  EXPECT_TRUE(FreeLibrary(wing));
  EXPECT_EQ(GetModuleHandleA("WING32.DLL"), nullptr);
}

TEST_F(ModulesTest, TheProgramIsAModuleWithAWindowsFileName)
{
  HMODULE program = GetModuleHandleA(nullptr);
  ASSERT_NE(program, nullptr);
  char name[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
  ASSERT_GT(length, 3u);
  EXPECT_EQ(name[1], ':');
  // Mapping the reported Windows name back to a host path gives the test binary's own canonical
  // path; value_or("") makes a failed mapping compare unequal.
  EXPECT_EQ(omwin::hostPathFor(name).value_or(""),
            std::filesystem::canonical("/proc/self/exe").string());
  char small[8];
  // With an 8-byte buffer the answer equals the buffer size, and the text is cut to 7 characters
  // plus a terminator.
  EXPECT_EQ(GetModuleFileNameA(program, small, sizeof small), sizeof small);
  EXPECT_EQ(std::string(small).size(), 7u);  // truncated and terminated
  // Freeing the program's own module succeeds, yet the handle is still found afterwards.
  EXPECT_TRUE(FreeLibrary(program));
  EXPECT_EQ(GetModuleHandleA(nullptr), program);
}
