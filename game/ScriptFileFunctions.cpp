#include "game/ScriptFileFunctions.h"

#include <omcrt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "framework/OMFileReplacement.h"
#include "game/WorldField.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rthread/YNativeFunction.h"

namespace {

// The open text file is written beside the file it is for and takes its place when it is
// closed, whole: a file that cannot be written (a full disk) keeps what it held.
struct OpenTextFile {
  std::string name;
  std::unique_ptr<OMFileReplacement> replacement;
  std::FILE* file = nullptr;
};

OpenTextFile& openText()
{
  static OpenTextFile open;
  return open;
}

std::string reasonOf(int error)
{
  switch (error) {
    case EACCES:
    case EPERM:
      return "it is a folder or a read-only file";
    case ENOSPC:
    case EFBIG:
      return "the disk is full";
    default:
      return std::strerror(error);
  }
}

void closeOpenTextFile()
{
  OpenTextFile& open = openText();
  if (!open.file) return;
  errno = 0;
  bool written = std::fflush(open.file) == 0 && !std::ferror(open.file);
  written = std::fclose(open.file) == 0 && written;
  const int error = errno;
  open.file = nullptr;
  if (!written || !open.replacement->commit())
    std::fprintf(stderr, "OpenFile: %s could not be written (%s); it keeps what it held\n",
                 open.name.c_str(),
                 written ? open.replacement->whyNot().c_str() : reasonOf(error).c_str());
  open.replacement.reset();
}

// Lines of two numbers become items "12:34", each followed by blanks where the line end was.
void convertPairText(std::string& text)
{
  for (char& c : text) {
    if (c >= '0' && c <= '9') continue;
    c = c == ' ' ? ':' : ' ';
  }
}

// The whole file, byte for byte; false when it cannot be opened or measured.
bool readWholeFile(const char* name, std::string& bytes)
{
  std::FILE* file = om_fopen(name, "rb");
  if (!file) return false;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return false;
  }
  bytes.assign(static_cast<std::size_t>(length), '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return true;
}

}  // namespace

namespace scriptfn {

OMWord closeFile(OMWord)
{
  closeOpenTextFile();
  return 1;
}

OMWord openFile(OMWord)
{
  const std::string name = popScriptArg();
  closeOpenTextFile();
  if (name.empty()) return 1;
  OpenTextFile& open = openText();
  auto replacement = std::make_unique<OMFileReplacement>(name);
  errno = 0;
  std::FILE* file = replacement->path().empty() || replacement->isDestinationRefused()
                        ? nullptr
                        : om_fopen_text(replacement->path().c_str(), "w");
  if (!file) {
    std::fprintf(
        stderr, "OpenFile: %s cannot be written (%s)\n", name.c_str(),
        replacement->whyNot().empty() ? reasonOf(errno).c_str() : replacement->whyNot().c_str());
    return 1;
  }
  open.name = name;
  open.replacement = std::move(replacement);
  open.file = file;
  return 1;
}

OMWord deleteFile(OMWord)
{
  const char* name = popScriptArg();
  errno = 0;
  // What is not there is no error.
  if (om_remove(name) != 0 && errno != ENOENT)
    std::fprintf(stderr, "DeleteFile: %s is not deleted (%s)\n", name, reasonOf(errno).c_str());
  return 1;
}

OMWord writeToFile(OMWord)
{
  std::FILE* file = openText().file;
  if (!file) return 1;
  std::fputs(popScriptArg(), file);
  if (*popScriptArg()) std::fputc('\n', file);
  return 1;
}

OMWord readPLSData(OMWord)
{
  const std::string name = popScriptArg();
  const bool deleteAfter = decimalValueOf(popScriptArg()) != 0;
  std::string text;
  errno = 0;
  if (!readWholeFile(name.c_str(), text)) {
    // A file that is not there is the common case; one in the way is said.
    if (errno != ENOENT && !name.empty())
      std::fprintf(stderr, "ReadPLSData: %s cannot be read (%s)\n", name.c_str(),
                   reasonOf(errno).c_str());
    setScriptResultInt(0);
    return 1;
  }
  convertPairText(text);
  setScriptResultText(text.c_str());
  errno = 0;
  if (deleteAfter && om_remove(name.c_str()) != 0)
    std::fprintf(stderr, "ReadPLSData: %s is not deleted (%s)\n", name.c_str(),
                 reasonOf(errno).c_str());
  return 1;
}

}  // namespace scriptfn
