/*
 * Decides whether the machine can run the program by running the checks in a fixed order and
 * showing the first failure's message in an alert. Each check reads through a StartupFacts table
 * of callables, held in one static that is built from platform queries. startupFacts hands out
 * that table so its entries can be replaced, and resetStartupFacts puts the platform entries back.
 */
#include "assessment/src/StartupChecks.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <vector>

#include "framework/OMSystem.h"

namespace {

constexpr unsigned long long minimumVirtualBytes = 8000000;
constexpr int diskTestBytes = 100000;
constexpr unsigned alertStyle = 0x3000;

StartupFacts platformFacts()
{
  StartupFacts facts;
  facts.availableVirtualBytes = [] {
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    return static_cast<unsigned long long>(status.dwAvailVirtual);
  };
  facts.waveDeviceCount = [] { return static_cast<unsigned>(waveOutGetNumDevs()); };
  facts.winGLoads = [] {
    HMODULE library = LoadLibraryA("WING32.DLL");
    // A handle below 32 counts as a failed load, and that includes a null one.
    if (reinterpret_cast<std::uintptr_t>(library) < 32) return false;
    // Freed at once, since only whether the library loads matters.
    FreeLibrary(library);
    return true;
  };
  facts.diskTest = &diskTest;
  facts.screenDepth = [] { return getScreenDepth(0); };
  facts.screenRect = [] { return getScreenRect(0); };
  return facts;
}

StartupFacts& facts()
{
  // Built from the platform on the first call.
  static StartupFacts current = platformFacts();
  return current;
}

// The first failed check's message, or null.
const char* failedCheckMessage()
{
  StartupFacts& f = facts();
  // The order is memory, wave devices, WinG, disk, colour depth, then screen size; the first
  // failure returns, and the checks after it are not run.
  if (f.availableVirtualBytes() < minimumVirtualBytes)
    return "Not enough memory to run this application.";
  if (f.waveDeviceCount() == 0) return "This application requires .WAV driver to run.";
  if (!f.winGLoads()) return "This application requires Wing to run.";
  if (!f.diskTest(diskTestBytes))
    return "There is not enough disk space free to run this product. Please make some room on "
           "your hard drive and start again.";
  if (f.screenDepth() < 8)
    return "This product requires a 256-color display.\nPlease set your display to 256-color "
           "mode and start again.";
  const OMRect screen = f.screenRect();
  // Either dimension alone being too small fails the check.
  if (screen.width() < 640 || screen.height() < 480)
    return "This product requires at least a 640 x 480 256-color display. Please set your "
           "display to 640 x 480 256-color and start again.";
  return nullptr;
}

}  // namespace

StartupFacts& startupFacts()
{
  return facts();
}

void resetStartupFacts()
{
  // Replaces the whole table, so every entry replaced through startupFacts reverts.
  facts() = platformFacts();
}

bool passStartupChecks()
{
  const char* message = failedCheckMessage();
  if (!message) return true;
  alertBox(message, alertStyle, "Alert");
  return false;
}

bool diskTest(int bytes)
{
  std::FILE* file = std::tmpfile();
  if (!file) return false;
  // The running counter, written at once: the file holds the same bytes as after a write of
  // each, for a fraction of the calls.
  std::vector<std::int32_t> counter(static_cast<std::size_t>(std::max(bytes / 4, 0)));
  std::iota(counter.begin(), counter.end(), 0);
  bool written =
      std::fwrite(counter.data(), sizeof(std::int32_t), counter.size(), file) == counter.size();
  // A full disk may only show when the buffer goes out.
  if (std::fflush(file) != 0) written = false;
  // The tmpfile is deleted when closed, so the test leaves nothing on the disk.
  std::fclose(file);
  return written;
}
