/*
 * Script functions for a board of 28 cells, each cell joined to up to six neighbours by side.
 * pathFinderInit fills the shared board from script variables, one mode per call: the neighbour
 * cell number for each side, each cell's container, a magic table, and piece objects. pathFinder
 * must follow the adjacent and container calls. It searches from each start cell whose container
 * is full, reading each tile's 3-bit side codes from its container's attribute, and passes through
 * full containers until it reaches a goal cell. isTileValid tests a mask against fields taken from
 * six neighbour codes.
 */
#include "game/PathFinder.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/WorldField.h"
#include "trinkets/lib/RAttributeContainer.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/rthread/YNativeFunction.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

constexpr int cellCount = 28;
constexpr int sideCount = 6;
constexpr int magicRows = 20, magicColumns = 4;
constexpr int maxPieces = 20;
constexpr int startCells[] = {6, 17, 28};
// Only these sides are followed, in this order, and the first that matches wins.
constexpr int forwardSides[] = {5, 0, 1};
// A chain never needs more steps than the board has cells; a loop ends there.
constexpr int maxWalk = cellCount;

// The board, filled by "pathFinderInit" and kept for the whole run.
struct Board {
  std::array<std::array<std::int16_t, sideCount>, cellCount> adjacent{};
  std::array<OMRef<RAttributeContainer>, cellCount> containers{};
  std::array<std::array<std::int32_t, magicColumns>, magicRows> magic{};
  std::array<OMRef<OMScriptableObject>, maxPieces> pieces{};
};

Board& board()
{
  static Board theBoard;
  return theBoard;
}

// Each side has its own 3-bit field. For example, code 83 (binary 1010011) gives 3 on side 0, 2 on
// side 1 and 1 on side 2.
unsigned field(unsigned code, int side)
{
  return (code >> (3 * side)) & 7u;
}

bool isGoal(int cell)
{
  return cell == 1 || cell == 12 || cell == 23;
}

int numberNamed(const char* name)
{
  return decimalValueOf(scriptVariables.getTextByName(name));
}

// The cell's container while it lives: a script may have dropped it since it was read.
RAttributeContainer* container(int cell)
{
  // Cell numbers are 1-based, so 0 or anything past the board gives null.
  if (cell < 1 || cell > cellCount) return nullptr;
  return board().containers[std::size_t(cell - 1)].get();
}

// No range check is made here. walk passes only cells that container() has already accepted, and
// pathFinder passes its fixed start cells.
std::int16_t adjacentCell(int cell, int side)
{
  return board().adjacent[std::size_t(cell - 1)][std::size_t(side)];
}

// The tile code is the container's attribute text read as a decimal number.
unsigned tileCode(RAttributeContainer& holder)
{
  return static_cast<unsigned>(decimalValueOf(holder.attribute().c_str()));
}

// Follows the pieces from cell along the sides whose field is kind; 1 at a goal.
int walk(int cell, unsigned kind)
{
  // At each cell, the first forward side whose field equals kind picks the next cell, and kind
  // stays the same for the whole walk. The walk fails when no side matches, when the side has no
  // neighbour, or when the next cell is not full.
  for (int steps = 0; steps < maxWalk; ++steps) {
    RAttributeContainer* holder = container(cell);
    if (!holder) return 0;
    const unsigned code = tileCode(*holder);
    int next = 0;
    for (int side : forwardSides) {
      if (field(code, side) == kind) {
        next = adjacentCell(cell, side);
        break;
      }
    }
    if (next == 0) return 0;
    if (isGoal(next)) return 1;
    RAttributeContainer* following = container(next);
    if (!following || !following->isFull()) return 0;
    cell = next;
  }
  return 0;
}

}  // namespace

namespace scriptfn {

OMWord isTileValid(OMWord)
{
  // The mask is popped first, then six codes. The first code popped lands in the most significant
  // of the six octal digits. The result is 1 only when every bit set in the mask is also set in
  // those digits.
  const auto mask = static_cast<unsigned>(decimalValueOf(popScriptArg()));
  // The neighbours' sides that face this tile: t1's side 2 becomes side 5, down to t6's side 3
  // that becomes side 0.
  static constexpr int facingShift[] = {6, 3, 0, 15, 12, 9};
  unsigned neighbours = 0;
  for (int shift : facingShift) {
    const auto code = static_cast<unsigned>(decimalValueOf(popScriptArg()));
    neighbours = neighbours * 8 + ((code >> shift) & 7u);
  }
  setScriptResultInt((mask & neighbours) == mask ? 1 : 0);
  return 0;
}

OMWord pathFinderInit(OMWord)
{
  // The mode is popped before the base name. Variable names are built as base.row.column or
  // base.k, and an unknown mode changes nothing.
  const std::string mode = popScriptArg();
  const std::string base = popScriptArg();
  char name[128];
  Board& b = board();
  if (mode == "magic") {
    for (int row = 1; row <= magicRows; ++row)
      for (int column = 1; column <= magicColumns; ++column) {
        std::snprintf(name, sizeof name, "%s.%d.%d", base.c_str(), row, column);
        b.magic[std::size_t(row - 1)][std::size_t(column - 1)] = numberNamed(name);
      }
  } else if (mode == "adjacent") {
    for (int row = 1; row <= cellCount; ++row)
      for (int column = 1; column <= sideCount; ++column) {
        std::snprintf(name, sizeof name, "%s.%d.%d", base.c_str(), row, column);
        const int cell = numberNamed(name);
        // Cells outside the board are none.
        b.adjacent[std::size_t(row - 1)][std::size_t(column - 1)] =
            static_cast<std::int16_t>(cell >= 0 && cell <= cellCount ? cell : 0);
      }
  } else if (mode == "container") {
    for (int k = 1; k <= cellCount; ++k) {
      std::snprintf(name, sizeof name, "%s.%d", base.c_str(), k);
      // A variable that is not a container leaves a null entry, and container() then treats that
      // cell as empty.
      b.containers[std::size_t(k - 1)] = OMRef<RAttributeContainer>(
          dynamic_cast<RAttributeContainer*>(scriptVariables.getObjectByName(name)));
    }
  } else if (mode == "pieces") {
    // The pieces mode pops a third argument, the count; at most 20 pieces are stored.
    const int count = decimalValueOf(popScriptArg());
    for (int k = 1; k <= count && k <= maxPieces; ++k) {
      std::snprintf(name, sizeof name, "%s.%d", base.c_str(), k);
      b.pieces[std::size_t(k - 1)] =
          OMRef<OMScriptableObject>(scriptVariables.getObjectByName(name));
    }
  }
  return 0;
}

OMWord pathFinder(OMWord)
{
  // The result is 1 or 0. The kind to follow is the start tile's field on the side that leads to a
  // full neighbour, and the walk begins at that neighbour. A neighbour number of 0 or 1 is
  // skipped.
  int found = 0;
  for (int start : startCells) {
    if (found) break;
    RAttributeContainer* holder = container(start);
    if (!holder || !holder->isFull()) continue;
    for (int side : forwardSides) {
      if (found) break;
      const int next = adjacentCell(start, side);
      RAttributeContainer* neighbour = next > 1 ? container(next) : nullptr;
      if (!neighbour || !neighbour->isFull()) continue;
      found = walk(next, field(tileCode(*holder), side));
    }
  }
  setScriptResultInt(found);
  return 0;
}

}  // namespace scriptfn
