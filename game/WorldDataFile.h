#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Line access to the player data file, which is always opened in binary mode: a line ends with
// one line feed.

// Reads at most 1023 bytes of one line into a buffer of 1024 (a longer line goes on at the next
// call) and drops its line feed. It then looks one byte ahead, so that the end-of-file state is
// set as soon as the last line has been read. At the end of the file nothing is read, the
// buffer keeps what it held, and the answer is false. With isText, says whether the line was
// text: no written line holds a NUL byte, so one that does is raw bytes read out of step. With
// length, gives the bytes of the line without its line feed.
bool readLine(FILE* file, char* buffer, bool* isText = nullptr, std::size_t* length = nullptr);
// Writes the text as one line: line feeds become blanks, and the text is cut at
// WorldField::maxTextLength bytes, so that it reads back as the same one line. False when the
// write failed.
bool writeLine(FILE* file, const char* text);

// Integers in the file are 32-bit little-endian on every host.
void putLittleEndian(unsigned char* bytes, std::int32_t value);
std::int32_t getLittleEndian(const unsigned char* bytes);

// A player record begins with this many bytes of raw blocks, then its first name line.
constexpr long recordBlockBytes = 280;

// One line as read: its text up to a NUL byte, and whether it was whole (no written line holds
// a NUL byte). A line that was not whole also keeps what follows its last NUL byte: the name
// that raw bytes ran into, where a record's blocks were read out of place.
struct DataLine {
  std::string text;
  bool whole = true;
  std::string tail;
};

// The lines of a block of name/value pairs (the globals, a player's fields) up to its end
// marker.
struct PairLines {
  std::vector<DataLine> lines;
  bool ended = false;       // the marker or the next record ended it: what follows is read on
  bool inStep = true;       // the marker stood where a name stands
  bool markerLost = false;  // the next record began where a line was expected
};

// Reads a block. Its marker ends it where a name stands; where a value stands (the lines ran
// out of step) it ends it when the end of the file, a line of raw bytes or a record follows,
// and is a value otherwise. Raw bytes where a record begins end the block before them (its
// marker was lost or damaged). The file is left at what follows the block; at its end, the
// block was cut short.
PairLines readPairLines(FILE* file, const char* marker);

// Whether a player record begins at that place of the file: raw blocks, then the line
// "playerName", as every record the game writes. The file keeps its position.
bool recordBeginsAt(FILE* file, long at);

// Name/value pairs as read, kept for a file written again: those that name nothing the reader
// knows.
using KeptPairs = std::vector<std::pair<std::string, std::string>>;

// A name and its value. A name line that was not whole gives the text after its last NUL byte,
// a value line the text before its first.
struct DataPair {
  std::string name;
  std::string value;
  bool nameWhole = true;
  bool valueWhole = true;
};

// What a text names: no field, a field of text, or a field of numbers.
enum class FieldKind { none, text, number };
class WorldField;
FieldKind kindOf(const WorldField* field);

// The block's lines as name/value pairs. Lines out of step (one lost or doubled, or raw bytes
// read as a line) leave out the one line whose leaving out makes the pairs fit best: names of
// fields (kindOf says which texts name one) where names stand, numbers where fields of numbers
// take their values, and whole lines in both; of equals, a line that repeats the one before
// it. A name that a cut left without its value is left out. dropped, when given, says whether
// a line was left out of an ended block.
std::vector<DataPair> pairsOf(const PairLines& block,
                              const std::function<FieldKind(const std::string&)>& kindOf,
                              bool* dropped = nullptr);
