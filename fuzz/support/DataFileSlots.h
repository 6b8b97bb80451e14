#pragma once

#include <string>
#include <utility>
#include <vector>

#include "assessment/src/RDatFile.h"

namespace omfuzz {

// The used slots of a variable data file in order, by name and value: what a load gives.
inline std::vector<std::pair<std::string, std::string>> usedSlotsOf(const RDatFile& file)
{
  std::vector<std::pair<std::string, std::string>> slots;
  for (int i = 0; i < file.slotCount(); ++i)
    if (!file.slot(i).isFree()) slots.emplace_back(file.slot(i).name(), file.slot(i).value());
  return slots;
}

}  // namespace omfuzz
