#include "game/WorldDataFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "game/WorldField.h"
#include "game/WorldIntField.h"

bool readLine(FILE* file, char* buffer, bool* isText, std::size_t* lineLength)
{
  // fgets rules, with a count of what was read so that a NUL byte inside shows.
  std::size_t length = 0;
  bool nul = false;
  while (length + 1 < WorldField::textSize) {
    const int c = std::getc(file);
    if (c == EOF) break;
    nul = nul || c == '\0';
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (length == 0 || std::ferror(file)) return false;
  buffer[length] = '\0';
  const int next = std::fgetc(file);
  if (next != EOF) std::ungetc(next, file);
  if (buffer[length - 1] == '\n') buffer[--length] = '\0';
  if (isText) *isText = !nul;
  if (lineLength) *lineLength = length;
  return true;
}

bool writeLine(FILE* file, const char* text)
{
  char line[WorldField::textSize];
  copyFieldText(line, text);
  for (char* at = line; *at; ++at) {
    if (*at == '\n') *at = ' ';
  }
  return std::fputs(line, file) >= 0 && std::fputc('\n', file) != EOF;
}

void putLittleEndian(unsigned char* bytes, std::int32_t value)
{
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::int32_t getLittleEndian(const unsigned char* bytes)
{
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

bool recordBeginsAt(FILE* file, long at)
{
  const long here = std::ftell(file);
  if (here < 0 || at < 0) return false;
  char line[WorldField::textSize];
  bool text = false;
  const bool begins = std::fseek(file, at + recordBlockBytes, SEEK_SET) == 0 &&
                      readLine(file, line, &text) && text && std::strcmp(line, "playerName") == 0;
  std::fseek(file, here, SEEK_SET);
  return begins;
}

namespace {

// Whether what follows ends a block whose marker stood where a value stands: the end of the
// file, raw bytes, or the next record.
bool blockEndFollows(FILE* file)
{
  if (std::feof(file)) return true;
  const long here = std::ftell(file);
  if (here < 0) return false;
  char line[WorldField::textSize];
  bool text = true;
  const bool read = readLine(file, line, &text);
  std::fseek(file, here, SEEK_SET);
  return !read || !text || recordBeginsAt(file, here);
}

// A number as "%d" writes it.
bool isNumber(const std::string& text)
{
  const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > digits &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// A text that can be a name that no field has: not empty, no number, no blank.
bool looksLikeName(const std::string& text)
{
  return !text.empty() && !isNumber(text) && text.find_first_of(" \t") == std::string::npos;
}

}  // namespace

FieldKind kindOf(const WorldField* field)
{
  if (!field) return FieldKind::none;
  return dynamic_cast<const WorldIntField*>(field) ? FieldKind::number : FieldKind::text;
}

PairLines readPairLines(FILE* file, const char* marker)
{
  PairLines block;
  char line[WorldField::textSize];
  for (;;) {
    const long at = std::ftell(file);
    bool text = true;
    std::size_t length = 0;
    if (!readLine(file, line, &text, &length)) return block;
    if (text && std::strcmp(line, marker) == 0) {
      if (block.lines.size() % 2 == 0) {
        block.ended = true;
        return block;
      }
      if (blockEndFollows(file)) {
        block.ended = true;
        block.inStep = false;
        return block;
      }
    }
    // Raw bytes where a record begins, or right after the marker whose line end was damaged.
    if (!text) {
      const std::size_t markerLength = std::strlen(marker);
      const long afterMarker = at + static_cast<long>(markerLength) + 1;
      const long record =
          recordBeginsAt(file, at) ? at
          : std::strncmp(line, marker, markerLength) == 0 && recordBeginsAt(file, afterMarker)
              ? afterMarker
              : -1;
      if (record >= 0) {
        std::fseek(file, record, SEEK_SET);
        block.ended = true;
        block.markerLost = true;
        return block;
      }
    }
    DataLine read{line, text, ""};
    if (!text) {
      std::size_t last = length;
      while (last > 0 && line[last - 1] != '\0')
        --last;
      read.tail.assign(line + last, length - last);
    }
    block.lines.push_back(std::move(read));
    if (std::feof(file)) return block;
  }
}

std::vector<DataPair> pairsOf(const PairLines& block,
                              const std::function<FieldKind(const std::string&)>& kindOf,
                              bool* dropped)
{
  const std::vector<DataLine>& lines = block.lines;
  const std::size_t count = lines.size();
  std::size_t left = count;  // the line left out, if any
  if (count % 2 == 1 && !block.ended) {
    left = count - 1;
  } else if (count % 2 == 1) {
    const auto nameOf = [](const DataLine& line) -> const std::string& {
      return line.whole ? line.text : line.tail;
    };
    // How well two lines stand as a name and its value.
    const auto fit = [&](std::size_t name, std::size_t value) {
      const DataLine& n = lines[name];
      const DataLine& v = lines[value];
      const FieldKind kind = kindOf(nameOf(n));
      int score = kind != FieldKind::none ? 2 : looksLikeName(nameOf(n)) ? 0 : -1;
      if (kindOf(v.text) != FieldKind::none) score -= 2;
      if (kind == FieldKind::number) score += isNumber(v.text) ? 1 : -3;
      return score - 2 * (int(!n.whole) + int(!v.whole));
    };
    // Leaving out line 2m puts the pairs before it in step and those after it one line on;
    // leaving out line 2m + 1 makes lines 2m and 2m + 2 a pair between them.
    const std::size_t half = count / 2;
    std::vector<int> before(half + 1, 0), after(half + 1, 0);
    for (std::size_t m = 1; m <= half; ++m)
      before[m] = before[m - 1] + fit(2 * m - 2, 2 * m - 1);
    for (std::size_t m = half; m-- > 0;)
      after[m] = after[m + 1] + fit(2 * m + 1, 2 * m + 2);
    // A line lost or doubled is put right by leaving out a line in a name's place; only raw
    // bytes read as a line are left out in a value's place.
    // Scores are doubled so that a repeated line weighs less than any fit.
    const auto repeats = [&](std::size_t k) {
      return int(k > 0 && lines[k].text == lines[k - 1].text && lines[k].whole);
    };
    int best = 2 * (before[0] + after[0]);
    left = 0;
    for (std::size_t k = 1; k < count; ++k) {
      const std::size_t m = k / 2;
      if (k % 2 == 1 && lines[k].whole) continue;
      const int total = 2 * (k % 2 == 0 ? before[m] + after[m]
                                        : before[m] + fit(2 * m, 2 * m + 2) + after[m + 1]) +
                        repeats(k);
      if (total > best || (total == best && k % 2 == 0 && left % 2 == 1)) {
        best = total;
        left = k;
      }
    }
  }
  if (dropped) *dropped = left < count && block.ended;
  std::vector<std::size_t> used;
  for (std::size_t i = 0; i < count; ++i)
    if (i != left) used.push_back(i);
  std::vector<DataPair> pairs;
  for (std::size_t k = 0; k + 1 < used.size(); k += 2) {
    const DataLine& name = lines[used[k]];
    const DataLine& value = lines[used[k + 1]];
    pairs.push_back({name.whole ? name.text : name.tail, value.text, name.whole, value.whole});
  }
  return pairs;
}
