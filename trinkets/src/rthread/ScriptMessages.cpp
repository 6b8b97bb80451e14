/*
 * Sends script alerts and fatal errors to handlers set at run time, or, when none is set, to a
 * Windows message box and a program-end request with code 1. It also prints script faults to
 * stderr and appends debug lines to debug.txt.
 */
#include "trinkets/src/rthread/ScriptMessages.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/OMProgramEnd.h"
#include "framework/OMResourceReport.h"

namespace {

ScriptAlertHandler alertHandler = nullptr;
ScriptExitHandler exitHandler = nullptr;

constexpr UINT alertFlags = MB_TASKMODAL | MB_SYSTEMMODAL;
const char alertTitle[] = "Alert";

}  // namespace

void setScriptAlertHandler(ScriptAlertHandler handler)
{
  alertHandler = handler;
}
void setScriptExitHandler(ScriptExitHandler handler)
{
  exitHandler = handler;
}

void scriptAlert(const char* text)
{
  if (alertHandler) {
    alertHandler(text);
    return;
  }
  MessageBoxA(nullptr, text, alertTitle, alertFlags);
}

void scriptFatal(const char* text)
{
  // A fatal error is shown as an alert first, by whichever path is set.
  scriptAlert(text);
  if (exitHandler) {
    exitHandler(1);
    return;
  }
  OMProgramEnd::request(1);
}

void reportScriptFault(const std::string& script, long line, const std::string& lineText,
                       const std::string& what)
{
  // With no line number (0 or below) the line's text is left out as well.
  if (line > 0) {
    std::fprintf(stderr, "%s line %ld: \"%s\": %s\n", script.c_str(), line, lineText.c_str(),
                 what.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", script.c_str(), what.c_str());
  }
}

void debugLog(const char* text)
{
  errno = 0;
  std::FILE* file = om_fopen("debug.txt", "at");
  bool written = file && std::fprintf(file, "%s\n", text) >= 0;
  // The file is closed whenever it opened, even after a failed print, and a failed close also
  // counts as not written.
  written = file && std::fclose(file) == 0 && written;
  // Said once a run: a script says many lines.
  if (!written)
    sayOnce(std::string("debug.txt cannot be written (") +
            (errno != 0 ? std::strerror(errno) : "the disk refused it") +
            "): what the scripts say is lost");
}
