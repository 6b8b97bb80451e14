/*
 * Writes and reads the result file as text lines of two numbers, with all state held in one
 * function-local static: the open stream, the final name, its temporary name and the table read
 * back. Writing runs resultFileOpen (or resultFileCreate), then one resultFileWrite per line, then
 * resultFileClose, which flushes, closes, commits and moves the temporary over the final name.
 * writeAssessmentResults drives that sequence for groups 1 to 29 after working out each skill
 * area's level. Reading fills the 50-pair table with resultFileRead, and resultFileValue answers
 * from it afterwards.
 */
#include "assessment/src/ResultFile.h"

#include <omcrt.h>
#include <windows.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "assessment/src/DescriptorFile.h"
#include "assessment/src/FileReport.h"
#include "framework/OMEditionAssert.h"
#include "framework/OMSafeSave.h"

namespace {

const char unitName[] = "..\\src\\predata";
constexpr int pairCount = 50;
constexpr int firstGroup = 1;
constexpr int lastGroup = 29;
constexpr int percentNeeded = 76;

struct ResultFileState {
  std::FILE* out = nullptr;
  std::string name;
  std::string temporary;
  // Zeroed, so any pair not read holds 0 0.
  std::array<std::array<int, 2>, pairCount> pairs{};
};

ResultFileState& state()
{
  // Made on first use and shared by every function here.
  static ResultFileState file;
  return file;
}

// NAME.TMP beside the file: its extension replaced, or added.
std::string temporaryNameFor(const std::string& name)
{
  // A dot counts only after the last separator: "dir.v1\\RESULTS" becomes "dir.v1\\RESULTS.TMP",
  // and "out.txt" becomes "out.TMP".
  const std::size_t folder = name.find_last_of("\\/");
  const std::size_t dot = name.find_last_of('.');
  const bool hasExtension =
      dot != std::string::npos && (folder == std::string::npos || dot > folder);
  return (hasExtension ? name.substr(0, dot) : name) + ".TMP";
}

}  // namespace

bool resultFileOpen(const char* name)
{
  ResultFileState& file = state();
  // Reopening drops the previous stream without committing it, so its temporary is never moved
  // into place.
  if (file.out) std::fclose(file.out);
  file.name = name ? name : "";
  file.temporary = temporaryBeside(file.name, temporaryNameFor(file.name));
  // Text mode, as the Windows C library writes "wt": the lines end CR LF.
  errno = 0;
  // A null name is taken as empty, and an empty name opens nothing and returns false.
  file.out = file.name.empty() ? nullptr : om_fopen_text(file.temporary.c_str(), "wt");
  return file.out != nullptr;
}

void resultFileCreate(const char* name)
{
  // The same open as resultFileOpen; a failure stops at the assertion box.
  std::FILE* in = resultFileOpen(name) ? state().out : nullptr;
  if (in == NULL) omAssertionBox("in!=NULL", unitName, __LINE__);
}

void resultFileWrite(int a, int b)
{
  ResultFileState& file = state();
  char line[32];
  // Two ints and the spaces take at most 24 characters, so the 32-byte line always fits.
  const int len = std::snprintf(line, sizeof line, "%d %d\n", a, b);
  const std::size_t size =
      file.out ? std::fwrite(line, 1, static_cast<std::size_t>(len), file.out) : 0;
  if (static_cast<std::size_t>(len) != size) omAssertionBox("len==size", unitName, __LINE__);
}

void resultFileClose()
{
  ResultFileState& file = state();
  if (!file.out) return;
  // A text stream has no handle to commit while open: it is committed once closed.
  errno = 0;
  // A failed flush still lets the close run, because fclose is evaluated before the earlier result
  // is consulted.
  bool saved = std::fflush(file.out) == 0 && !std::ferror(file.out);
  saved = std::fclose(file.out) == 0 && saved;
  // Cleared at once, so a second close returns at the guard above.
  file.out = nullptr;
  saved = saved && commitClosedFile(file.temporary);
  // errno is taken after the commit and before the move; when only the move fails, this may be 0
  // and the generic reason is shown.
  const int error = errno;
  // REPLACE_EXISTING lets the move overwrite the last session's file; WRITE_THROUGH makes it
  // return only after the move reaches the disk.
  saved = saved && MoveFileExA(file.temporary.c_str(), file.name.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (saved) return;
  // On any failure the temporary is removed and the final file is left as it was.
  om_remove(file.temporary.c_str());
  // The main program reads whatever the file holds: the user hears that it is not this
  // session's before it is started.
  const std::string reason = error != 0 ? std::strerror(error) : "the disk refused it";
  // Checked so the user is told whether old results remain for the main program to read.
  const bool previous = resultFileExists(file.name.c_str()) != 0;
  filereport::report(file.name,
                     "this session's results could not be saved (" + reason + "), so " +
                         (previous ? "it still holds the previous session's results, which the "
                                     "main program will read"
                                   : "the main program will find no results"),
                     "Make room on the disk or make the file and its folder writable, then run "
                     "the assessment again");
}

int resultFileExists(const char* name)
{
  std::FILE* file = name ? om_fopen(name, "r") : nullptr;
  if (!file) return 0;
  std::fclose(file);
  return 1;
}

void resultFileRemove(const char* name)
{
  errno = 0;
  // A null name does nothing, and a file that is already gone counts as removed.
  if (!name || om_remove(name) == 0 || errno == ENOENT) return;
  filereport::report(
      name,
      "this session's results could not be deleted (" + filereport::reasonOf(errno) +
          "), so the main program will read them",
      "Make the file writable, or delete it by hand before the main program reads it");
}

void resultFileRead(const char* name)
{
  ResultFileState& file = state();
  // Cleared first, so lines left unread read back as 0.
  file.pairs = {};
  std::FILE* rin = name ? om_fopen_text(name, "rt") : nullptr;
  if (rin == NULL) omAssertionBox("rin!=NULL", unitName, __LINE__);
  char line[128];
  for (auto& pair : file.pairs) {
    // Stops at end of file or after 50 lines; a line longer than 127 characters is read as more
    // than one.
    if (!std::fgets(line, sizeof line, rin)) break;
    // A line without two numbers becomes 0 0, which resultFileValue answers as 0.
    if (std::sscanf(line, "%d %d", &pair[0], &pair[1]) != 2) pair = {};
  }
  std::fclose(rin);
}

int resultFileValue(int i)
{
  if (i < 0 || i >= pairCount) return 0;
  const auto& pair = state().pairs[static_cast<std::size_t>(i)];
  // A first number of 0 marks an empty pair.
  return pair[0] == 0 ? 0 : pair[1];
}

std::int32_t skillAreaLevel(const SkillAreaSet& area)
{
  const auto total = static_cast<std::int64_t>(area.sets.size());
  // An area with no sets gets the lowest level, 1.
  if (total == 0) return 1;
  // A single set never asked still gets the lowest level the file can hold.
  if (total == 1) return area.sets.front()->result == 0 ? 1 : area.sets.front()->result;
  std::int64_t atThree = 0, atTwo = 0;
  for (const auto& set : area.sets) {
    if (set->result == 3) ++atThree;
    if (set->result == 2) ++atTwo;
  }
  // Integer percentages truncate: 19 of 25 at level 3 gives 76 and earns 3, while 3 of 4 gives 75
  // and falls through. If the fourth set is at level 2, (3+1)*100/4 = 100 passes the next test, so
  // the level is 2.
  if (atThree * 100 / total >= percentNeeded) return 3;
  if ((atThree + atTwo) * 100 / total < percentNeeded) return 1;
  return 2;
}

namespace {

bool holdsAResultGroup(const DescriptorFile& descriptor)
{
  // True for the first group from 1 to 29 that has a skill area.
  for (int group = firstGroup; group <= lastGroup; ++group)
    if (descriptor.skillAreaByGroup(group)) return true;
  return false;
}

}  // namespace

void writeAssessmentResults(DescriptorFile& descriptor)
{
  // The value at index 1 of the "DataFile" line; a null name is shown as "DataFile" below.
  const char* name = descriptor.stringValue("DataFile", 1);
  // Without a skill area the file is made empty all the same: the previous session's results
  // must not be handed on as this one's.
  if (!holdsAResultGroup(descriptor))
    std::fprintf(stderr,
                 "%s: no skill area %d to %d was assessed (the descriptor has no \"DS\" line of "
                 "one), so the file holds no results\n",
                 filereport::named(name ? name : "DataFile").c_str(), firstGroup, lastGroup);
  // Opened even when no group is present, so the previous session's file is still replaced, here
  // by an empty one.
  if (!resultFileOpen(name)) {
    // The results cannot be kept: the program ends through its saving road, not an abort.
    const int error = errno;
    const std::string shown = name ? name : "DataFile";
    filereport::reportAndStop(shown,
                              "it cannot be written: its temporary file " +
                                  temporaryBeside(shown, temporaryNameFor(shown)) +
                                  " cannot be made (" + filereport::reasonOf(error) + ")",
                              "Make its folder writable, or remove what stands in the way");
    return;
  }
  for (int group = firstGroup; group <= lastGroup; ++group) {
    SkillAreaSet* area = descriptor.skillAreaByGroup(group);
    if (!area) continue;
    // The level is stored in the area before it is written, so callers can read it afterwards.
    area->level = skillAreaLevel(*area);
    resultFileWrite(group, area->level);
  }
  // Only the close puts the file in place; the lines written so far are in the temporary.
  resultFileClose();
}
