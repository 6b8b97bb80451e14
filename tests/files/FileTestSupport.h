#pragma once

// What the file tables share: the surroundings of both programs in a fresh folder, and ways to
// see what the programs did to it and said of it.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>

#include "assessment/src/FileReport.h"
#include "framework/OMFileServices.h"
#include "framework/OMLoadedFile.h"
#include "framework/OMProgramEnd.h"
#include "framework/OMResourceReport.h"
#include "game/MachineChecks.h"
#include "game/ResourceFileRegistry.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TempFolder.h"
#include "trinkets/src/OMSParameter.h"

namespace filetest {

namespace fs = std::filesystem;

// What a folder holds: each file's bytes, each folder marked.
inline std::map<std::string, std::string> treeOf(const std::string& root)
{
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    tree[name] = entry.is_directory() ? "<folder>" : omtest::readHostFile(entry.path().string());
  }
  return tree;
}

// Standard error through a pipe while it lives (what is said fits the pipe): a full disk
// refuses the file a capture would use.
class SaidOnStderr {
 public:
  SaidOnStderr()
  {
    std::fflush(stderr);
    saved_ = ::dup(2);
    if (::pipe(pipe_) == 0) ::dup2(pipe_[1], 2);
  }
  ~SaidOnStderr() { text(); }
  std::string text()
  {
    if (saved_ < 0) return said_;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    ::close(pipe_[1]);
    saved_ = -1;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe_[0], buffer, sizeof buffer)) > 0;)
      said_.append(buffer, std::size_t(got));
    ::close(pipe_[0]);
    return said_;
  }

 private:
  int saved_ = -1;
  int pipe_[2] = {-1, -1};
  std::string said_;
};

// Every write into a file fails while it lives, as on a disk with no room left; files can
// still be made, empty, as on a full disk.
class FullDisk {
 public:
  FullDisk()
  {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FullDisk()
  {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  sighandler_t oldSignal_ = nullptr;
};

// The surroundings of both programs in a fresh work folder that is the current one, with the
// Windows folder in it.
class Surroundings {
 public:
  Surroundings()
  {
    omtest::startAppSession();
    terminateFileServices();
    resetShellSettings();
    OMProgramEnd::reset();
    forgetResourceReports();
    filereport::forgetReports();
  }
  ~Surroundings()
  {
    shutdownResourcePort();
    terminateFileServices();
    unloadAllFiles();
    OMProgramEnd::reset();
  }
  // The Windows path of a file in the work folder (C: is the host's root).
  std::string windowsPath(const std::string& relative) const
  {
    std::string path = "C:" + (work / relative);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }

  TempFolder work;
  ScopedCurrentFolder inWork{work.path()};
  ScopedEnv windowsFolder{"OM_WINDOWS_DIR", work.makeFolder("WINDOWS")};
};

inline std::string backslashed(std::string path)
{
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

inline void callScriptFunction(OMWord (*function)(OMWord),
                               std::initializer_list<std::string> arguments)
{
  clearScriptArgs();
  for (const std::string& argument : arguments)
    pushScriptArg(argument.c_str());
  rewindScriptArgs();
  function(0);
}

}  // namespace filetest
