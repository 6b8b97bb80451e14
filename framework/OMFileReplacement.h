#pragma once

#include <string>

// A file written beside its destination and put in the destination's place only once it is
// whole, so that a copy that fails (a full disk, a folder or a read-only file in the way)
// leaves the destination as it was. The new file is made empty at once, under a name that
// nothing holds; it is removed again unless it took the destination's place.
class OMFileReplacement {
 public:
  explicit OMFileReplacement(std::string destination);
  ~OMFileReplacement();
  OMFileReplacement(const OMFileReplacement&) = delete;
  OMFileReplacement& operator=(const OMFileReplacement&) = delete;

  // The new file's path; empty when none could be made.
  const std::string& path() const { return path_; }
  const std::string& destination() const { return destination_; }
  // Whether a file stands in the destination's place that no new file may replace: a folder
  // or a read-only file (whyNot then says which).
  bool isDestinationRefused();
  // Puts the closed new file in the destination's place; false when it cannot (the new file is
  // then removed, the destination untouched).
  bool commit();
  // Why the new file could not be made or put in place, in words a user can act on.
  const std::string& whyNot() const { return whyNot_; }

 private:
  void makeNewFile();
  void removeNewFile();

  std::string destination_;
  std::string path_;
  std::string whyNot_;
};
