#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Whole-file saves that a crash cannot half do. The writer fills a temporary file beside the
// target, which is flushed, put on the disk and renamed over the target; the old file is only
// read. A stale temporary file is overwritten, never read.

// The temporary name wanted for a save of path, unless it names path itself (a file named like
// its own temporary file, in any letter case): then a name beside it that does not.
std::string temporaryBeside(const std::string& path, const std::string& wanted);

// False, with the temporary file removed and the target untouched, when any step failed;
// whyNot, when given, then says why in words a player can act on.
bool saveFileSafely(const std::string& path, const std::string& temporaryPath,
                    const std::function<bool(std::FILE*)>& write, std::string* whyNot = nullptr);
// Puts a closed file's contents on the disk (streams without a handle of their own, as text
// streams, cannot be committed while open).
bool commitClosedFile(const std::string& path);

// Keeps a copy of a damaged file before anything is saved over it. The copy takes the first
// name given or, when the copy of an earlier damage holds that, the same name numbered before
// its extension ("KORVANIX.BAD", "KORVANIX.1.BAD" ... "KORVANIX.9.BAD"), so that no later
// damage overwrites a kept copy. When every name holds a copy, the first copy and the nine
// newest are kept: the oldest numbered copy is deleted (its name in dropped), the others move
// down a number and the new one takes the last. Answers the copy's path, or empty when none
// could be made (a folder or another file in the way); whyNot then says why.
std::string keepDamagedCopy(const std::string& path, const std::string& firstCopy,
                            std::string* whyNot = nullptr, std::string* dropped = nullptr);
// What the user is told of the copy that made room for a new one: empty when none did, else a
// text to put after the new copy's name.
std::string droppedCopyNote(const std::string& dropped);
// The file name of a path: what follows its last folder separator.
std::string fileNameOf(const std::string& path);
