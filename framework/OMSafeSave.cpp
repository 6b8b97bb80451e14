#include "framework/OMSafeSave.h"

#include <io.h>
#include <omcrt.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "framework/OMSystemCalls.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string temporaryBeside(const std::string& path, const std::string& wanted)
{
  const bool itself = omsys::compareNoCase(path.c_str(), wanted.c_str()) == 0 ||
                      omsys::isSameFile(path.c_str(), wanted.c_str());
  return itself ? wanted + "~" : wanted;
}

bool saveFileSafely(const std::string& path, const std::string& wantedTemporary,
                    const std::function<bool(std::FILE*)>& write, std::string* whyNot)
{
  const std::string temporaryPath = temporaryBeside(path, wantedTemporary);
  if (path.empty() || temporaryPath.empty()) {
    if (whyNot) *whyNot = "it has no name";
    return false;
  }
  bool written = false;
  errno = 0;
  if (File out{om_fopen(temporaryPath.c_str(), "wb")}) {
    written = write(out.get());
    written = written && std::fflush(out.get()) == 0 && !std::ferror(out.get()) &&
              _commit(_fileno(out.get())) == 0;
    written = std::fclose(out.release()) == 0 && written;
  }
  const int error = errno;
  const bool saved = written && MoveFileExA(temporaryPath.c_str(), path.c_str(),
                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (saved) return true;
  om_remove(temporaryPath.c_str());
  if (whyNot) {
    if (written)
      *whyNot = "the new file could not replace the old one";
    else
      *whyNot = error != 0 ? std::strerror(error) : "the disk refused it";
  }
  return false;
}

bool commitClosedFile(const std::string& path)
{
  File file{om_fopen(path.c_str(), "rb+")};
  return file && _commit(_fileno(file.get())) == 0;
}

namespace {

constexpr int lastCopyNumber = 9;

// Copies into a new file; false, with nothing left behind, when any step failed. errno says
// why; EEXIST when the name was taken meanwhile.
bool copyIntoNewFile(const std::string& from, const std::string& to)
{
  File in{om_fopen(from.c_str(), "rb")};
  // Made only where nothing is: a copy of earlier damage is never written over.
  File out{in ? om_fopen(to.c_str(), "wbx") : nullptr};
  if (!out) return false;
  bool copied = true;
  char block[1024];
  while (copied) {
    const std::size_t got = std::fread(block, 1, sizeof block, in.get());
    if (got == 0) break;
    copied = std::fwrite(block, 1, got, out.get()) == got;
  }
  copied = copied && !std::ferror(in.get()) && std::fflush(out.get()) == 0 &&
           _commit(_fileno(out.get())) == 0;
  const int error = errno;
  copied = std::fclose(out.release()) == 0 && copied;
  if (copied) return true;
  om_remove(to.c_str());
  errno = error;
  return false;
}

// The name of the n-th copy: the first name, then numbered before its extension.
std::string numberedCopyName(const std::string& first, int n)
{
  if (n == 0) return first;
  const std::size_t folder = first.find_last_of("\\/");
  const std::size_t dot = first.find_last_of('.');
  const bool hasExtension =
      dot != std::string::npos && (folder == std::string::npos || dot > folder);
  const std::size_t at = hasExtension ? dot : first.size();
  return first.substr(0, at) + "." + std::to_string(n) + first.substr(at);
}

bool isTaken(const std::string& path)
{
  struct _stat status;
  return _stat(path.c_str(), &status) == 0;
}

bool isPlainFile(const std::string& path)
{
  struct _stat status;
  return _stat(path.c_str(), &status) == 0 && (status.st_mode & _S_IFREG);
}

// The copy under the staging name takes the last name: the oldest numbered copy goes and the
// others move down a number. A rename that fails leaves a gap that the next copy fills, and
// the staging copy where it is, for the next rotation to take in: no copy is lost by it.
bool rotateIn(const std::string& firstCopy, const std::string& staging, std::string& kept,
              std::string& dropped)
{
  const std::string oldest = numberedCopyName(firstCopy, 1);
  if (om_remove(oldest.c_str()) != 0) return false;
  dropped = oldest;
  for (int n = 2; n <= lastCopyNumber + 1; ++n) {
    const std::string from = numberedCopyName(firstCopy, n);
    const std::string to = numberedCopyName(firstCopy, n - 1);
    if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
      kept = n == lastCopyNumber + 1 ? from : staging;
      return true;
    }
  }
  kept = numberedCopyName(firstCopy, lastCopyNumber);
  return true;
}

// All the numbered names are taken by copies: the new copy, made whole first under the name
// after the last, is rotated in. False, with nothing old lost, when something other than a
// copy is in the way.
bool makeRoomAndCopy(const std::string& path, const std::string& firstCopy, std::string& kept,
                     std::string& dropped)
{
  for (int n = 1; n <= lastCopyNumber; ++n)
    if (!isPlainFile(numberedCopyName(firstCopy, n))) return false;
  const std::string staging = numberedCopyName(firstCopy, lastCopyNumber + 1);
  // A copy that a rotation cut short (a crash, a failed rename) left under the staging name is
  // newer than the numbered ones: it goes in first.
  if (isTaken(staging)) {
    std::string earlier;
    if (!isPlainFile(staging) || !rotateIn(firstCopy, staging, earlier, dropped) ||
        isTaken(staging))
      return false;
  }
  if (!copyIntoNewFile(path, staging)) return false;
  if (rotateIn(firstCopy, staging, kept, dropped)) return true;
  om_remove(staging.c_str());
  return false;
}

}  // namespace

std::string keepDamagedCopy(const std::string& path, const std::string& firstCopy,
                            std::string* whyNot, std::string* dropped)
{
  for (int n = 0; n <= lastCopyNumber; ++n) {
    const std::string copy = numberedCopyName(firstCopy, n);
    if (isTaken(copy)) continue;
    errno = 0;
    if (copyIntoNewFile(path, copy)) return copy;
    if (errno == EEXIST) continue;
    if (whyNot) *whyNot = errno != 0 ? std::strerror(errno) : "the disk refused it";
    return {};
  }
  std::string kept, oldest;
  errno = 0;
  if (makeRoomAndCopy(path, firstCopy, kept, oldest)) {
    if (dropped) *dropped = oldest;
    return kept;
  }
  if (whyNot)
    *whyNot = fileNameOf(firstCopy) + " to " +
              fileNameOf(numberedCopyName(firstCopy, lastCopyNumber)) +
              " hold the copies of earlier damage";
  return {};
}

std::string droppedCopyNote(const std::string& dropped)
{
  if (dropped.empty()) return "";
  return " (the first copy and the nine newest are kept: " + fileNameOf(dropped) +
         ", the oldest of the others, made room)";
}

std::string fileNameOf(const std::string& path)
{
  const std::size_t folder = path.find_last_of("\\/");
  return folder == std::string::npos ? path : path.substr(folder + 1);
}
