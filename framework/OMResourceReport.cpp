/*
 * Each distinct report line is said at most once per run: a mutex-guarded set holds every line
 * already said, and forgetResourceReports empties it. Refused and cut-short files go to the
 * installed reporter when one is set, else to standard error. traceOnce sends a line to the
 * debugger output, and only while OM_TRACE is set.
 */
#include "framework/OMResourceReport.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

// Resources are also read by background jobs.
struct SaidLines {
  std::mutex lock;
  std::set<std::string> lines;
};

SaidLines& saidLines()
{
  // Built on first use; C++ makes that first construction safe when several threads call at once.
  static SaidLines said;
  return said;
}

bool isNew(const std::string& line)
{
  SaidLines& said = saidLines();
  const std::lock_guard<std::mutex> guard(said.lock);
  // insert's second is true only for a line not yet in the set, so of two threads saying one line,
  // only one gets true.
  return said.lines.insert(line).second;
}

// Atomic because the setter and the reporting threads may run at once; null means print the line.
std::atomic<RefusedResourceFileReporter> refusedReporter{nullptr};

}  // namespace

namespace {

void sayOnce(const std::string& fileName, ResourceFileFault fault, const std::string& detail,
             const std::string& line)
{
  // The set is keyed on the whole printed line, so one file refused again for another reason is
  // reported again, to the reporter as well.
  if (!isNew(line)) return;
  if (const RefusedResourceFileReporter reporter = refusedReporter.load()) {
    reporter(fileName, fault, detail);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void reportRefusedResourceFile(const std::string& fileName, const std::string& reason)
{
  sayOnce(fileName, ResourceFileFault::refused, reason,
          "NE resource file \"" + fileName + "\" refused: " + reason);
}

void reportCutResourceFile(const std::string& fileName, int cutResources)
{
  const std::string count = std::to_string(cutResources);
  sayOnce(fileName, ResourceFileFault::cutShort, count,
          "NE resource file \"" + fileName + "\" cut short: " + count +
              " resources run past its end and are refused");
}

void setRefusedResourceFileReporter(RefusedResourceFileReporter reporter)
{
  refusedReporter.store(reporter);
}

// A line not printed is not said: tracing may be switched on later in the run.
void traceOnce(const std::string& line)
{
  if (std::getenv("OM_TRACE") != nullptr && isNew(line)) OutputDebugStringA(line.c_str());
}

void sayOnce(const std::string& line)
{
  if (isNew(line)) std::fprintf(stderr, "%s\n", line.c_str());
}

void forgetResourceReports()
{
  SaidLines& said = saidLines();
  const std::lock_guard<std::mutex> guard(said.lock);
  // Cleared under the same lock that isNew takes.
  said.lines.clear();
}
