/*
 * Compiles script source text into a flat list of instructions in code_ and a list of operand
 * words in operands_; an instruction's operand is usually the index where its run of words begins,
 * and each run ends with endOfRun. compile() resets all state and calls compileStatement until it
 * returns 0. Each call reads a statement head and chooses between an assignment, a keyword or a
 * global function call. An "include" swaps source_ for another file, and resumeIncludingFile goes
 * back to the including file when that one ends. Each keyword pushes its first instruction on
 * stack_, and closeBlock patches the jumps once the body is compiled. errorPos_ and codeLines_ and
 * codeFiles_ turn positions and instructions back into files and lines for reports.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/OMEditionAssert.h"
#include "trinkets/src/rthread/ScriptMessages.h"
#include "trinkets/src/rthread/ThreadStack.h"
#include "trinkets/src/rthread/YExpression.h"
#include "trinkets/src/rthread/YKeyword.h"
#include "trinkets/src/rthread/YThread.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

// Nesting of blocks and bodies; deeper sources are refused rather than exhausting the stack.
constexpr int nestingLimit = 1000;
// At most this many including files wait on includeStack() at once; a deeper include fails with
// errorStructure.
constexpr int includeDepthLimit = 16;
// Jump operands written by "break" and "continue" until closeBlock of the enclosing "for" gives
// them real targets, which are never negative.
constexpr std::int16_t breakPlaceholder = -1;     // 65535
constexpr std::int16_t continuePlaceholder = -2;  // 65534
// The trailing blank is part of the match, so only "include" followed by a space starts an
// include; the size minus one leaves out the terminator.
const char includeWord[] = "include ";

// First characters that make compileList read a word as a literal instead of a plain name.
bool beginsLiteral(char c)
{
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == '"' || c == '\'' ||
         c == '?';
}

}  // namespace

// Only the first error is kept, so the report names the place where compilation first stopped.
void YThread::compileError(int code)
{
  if (!error_) error_ = code;
}

// operands_ starts with three words, so its size is never 0 and emit can take an operand of 0 to
// mean the run that begins next.
bool YThread::compile()
{
  initScriptKeywords();
  code_.clear();
  codeLines_.clear();
  codeFiles_.clear();
  operands_.clear();
  code_.reserve(256);
  operands_ = {0, 1, 2};
  error_ = 0;
  fatalText_.clear();
  stackTop_ = 0;
  nesting_ = 0;
  loopNesting_ = 0;
  ifEnd_ = -1;
  compiling_ = true;
  // Ends at the end of all source, after a "]" at top level, or on an error.
  while (compileStatement()) {
  }
  if (error_ == 0 && stackTop_ == 0) reportTextAfterStrayBracket();
  compiling_ = false;
  includeStack().clear();
  // Success needs no error and no block left open; the closing opEnd is appended and the source
  // text is dropped, so later line reports read the file again.
  if (error_ == 0 && stackTop_ == 0) {
    code_.push_back({opEnd, 0});
    code_.shrink_to_fit();
    operands_.shrink_to_fit();
    source_.clear();
    source_.shrink_to_fit();
    loaded_ = 1;
    pc_ = 0;
    quickForms_.forget();
    callSite_ = Place{};
    return true;
  }
  // Otherwise the error is reported and the thread is left with no code.
  return reportCompileError();
}

long YThread::lineAt(std::size_t position)
{
  if (position < countedPos_) {
    countedPos_ = 0;
    countedLine_ = 1;
  }
  for (; countedPos_ < position && countedPos_ < source_.size(); ++countedPos_) {
    if (source_[countedPos_] == '\r') ++countedLine_;
  }
  return countedLine_;
}

YThread::Place YThread::placeAt(std::int32_t instruction) const
{
  const auto at = static_cast<std::size_t>(instruction);
  if (instruction < 0 || at >= codeLines_.size() || codeFiles_.empty()) return {name_, 0};
  auto file = codeFiles_.begin();
  while (std::next(file) != codeFiles_.end() && std::next(file)->first <= at)
    ++file;
  return {file->second, static_cast<long>(codeLines_[at])};
}

std::string YThread::placeOf(std::int32_t instruction) const
{
  const Place place = placeAt(instruction);
  return place.line ? place.file + " line " + std::to_string(place.line) : place.file;
}

void YThread::reportFaultAt(const Place& place, const std::string& problem) const
{
  // The line's text is read from the file again, because source_ is cleared after a successful
  // compile.
  reportScriptFault(place.file, place.line, sourceLine(place.file, place.line), problem);
}

namespace {

// What the compiler wanted where it stopped, in words for the person who wrote the script.
const char* expectedAt(int error)
{
  switch (error) {
    case YThread::errorUnquoted:
      return "the closing quote before the end of the line";
    case YThread::errorCapacity:
      return "a shorter script: it holds more statements or operands than a script may, or "
             "names more variables than its operand words reach beside those already made";
    case YThread::errorStructure:
      return "a statement that belongs here (\"else\" right after an \"if\" block, \"break\" "
             "and \"continue\" inside a loop, \"]\" closing an open block, an include file "
             "that exists)";
    case expressionParentheses:
      return "parentheses and quotes that close";
    case expressionLength:
      return "an operand of 1 to 1023 characters";
    case expressionMissingOperand:
      return "an operand";
    // Reached when compilation stopped with a block still open but no error code set.
    case 0:
      return "\"]\" closing the block opened before";
    default:
      return "a statement";
  }
}

}  // namespace

void YThread::sayCompileProblem(std::size_t at, const std::string& problem)
{
  // With no earlier carriage return, rfind gives npos, and adding one wraps it to 0, the start of
  // the source.
  std::size_t lineStart = at == 0 ? 0 : source_.rfind('\r', at - 1) + 1;
  // The line feed of a carriage return and line feed belongs to the line before.
  if (lineStart > 0 && lineStart < source_.size() && source_[lineStart] == '\n') ++lineStart;
  // With no later carriage return, find gives npos and min clips it to the end of the source.
  const std::size_t lineEnd = std::min(source_.find('\r', lineStart), source_.size());
  reportScriptFault(currentScriptFile(), lineAt(at), source_.substr(lineStart, lineEnd - lineStart),
                    problem);
}

// If compilation stopped just past a "]", that bracket closed no block and the rest of the source
// was never compiled, so any text after it other than blanks and comments is reported.
void YThread::reportTextAfterStrayBracket()
{
  if (pos_ == 0 || pos_ > source_.size() || source_[pos_ - 1] != ']') return;
  // Blanks and comments after it lose nothing.
  for (std::size_t at = pos_; at < source_.size() && source_[at] != '\0';) {
    if (source_[at] == ';') {
      while (at < source_.size() && source_[at] != '\r' && source_[at] != '\0')
        ++at;
      continue;
    }
    // Blanks and control characters are skipped; any byte above 32 counts as text.
    if (static_cast<unsigned char>(source_[at]) > 32) {
      sayCompileProblem(pos_ - 1,
                        "expected a \"[\" before this \"]\", which ends the script here: the lines "
                        "after it are not compiled");
      return;
    }
    ++at;
  }
}

// The alert keeps its short form; standard error names the script, the line and its text,
// and what was wanted.
bool YThread::reportCompileError()
{
  std::size_t at = errorPos_ < source_.size() ? errorPos_ : source_.size();
  const long line = lineAt(at);
  std::string shown;
  // The short alert shows at most 50 characters from the error position.
  for (std::size_t i = at; i < source_.size() && shown.size() < 50 && source_[i] != '\0'; ++i) {
    shown += source_[i];
  }
  // A fatal load error carries the text that failLoad stored in fatalText_.
  sayCompileProblem(at, error_ == errorFatal ? fatalText_
                                             : std::string("expected ") + expectedAt(error_));
  // The load that ended the program has shown its own alert.
  if (error_ != errorFatal) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%ld: ", line);
    scriptAlert((prefix + shown).c_str());
  }
  // Clearing everything leaves the thread with no half-compiled code and loaded_ at 0.
  source_.clear();
  code_.clear();
  operands_.clear();
  stackTop_ = 0;
  loaded_ = 0;
  return false;
}

// Bytes of 128 and above are negative as signed char, so they are skipped like blanks, and so is
// 127. In operand mode a carriage return stops the skip, so that a statement ends with its line.
bool YThread::skipBlanks(bool operandMode)
{
  for (;;) {
    const signed char c = static_cast<signed char>(source_[pos_]);
    if (c == 0) return false;
    if (operandMode && c == '\r') return false;
    if (c <= 32 || c == 127) {
      ++pos_;
      continue;
    }
    return c >= 33 && c <= 126;
  }
}

// Reads from pos_ up to a blank, a byte of 127 or above, a control character, or in head mode an
// "="; quoted text is read through, blanks included. The ending blank or "=" is consumed but not
// counted, and a control character is left unread so the carriage return still ends the statement.
// Example: in head mode "x=5" gives length 1 and leaves pos_ after the "=".
int YThread::readToken(bool headMode, std::size_t& start)
{
  start = pos_;
  char quote = 0;
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(source_[pos_]);
    if (quote) {
      // A quote still open at a control character such as the line's carriage return is an error;
      // the alert shows up to 24 characters from where reading began.
      if (c < 32) {
        char message[64];
        std::snprintf(message, sizeof message, "Unquote %.24s...", source_.c_str() + errorPos_);
        scriptAlert(message);
        compileError(errorUnquoted);
        return 0;
      }
      if (c == static_cast<unsigned char>(quote)) quote = 0;
      ++pos_;
      continue;
    }
    if (c < 32) return static_cast<int>(pos_ - start);
    if (c == ' ' || c >= 127 || (headMode && c == '=')) {
      const int length = static_cast<int>(pos_ - start);
      ++pos_;
      return length;
    }
    if (c == '"' || c == '\'') quote = static_cast<char>(c);
    ++pos_;
  }
}

// Returns the length of the next operand token. A comment runs to the line end and takes its
// carriage return along, a carriage return or bracket is a token of one character, and 0 with a
// NUL at start means the end of the source. Any other 0 comes from a failed readToken.
int YThread::nextToken(std::size_t& start)
{
  // The error position is where reading began, before the blanks.
  errorPos_ = pos_;
  skipBlanks(true);
  start = pos_;
  const char c = source_[pos_];
  if (c == '\0') return 0;
  if (c == ';') {
    errorPos_ = pos_;
    while (source_[pos_] != '\r' && source_[pos_] != '\0')
      ++pos_;
    if (source_[pos_] == '\r') ++pos_;
    return static_cast<int>(pos_ - start);
  }
  if (c == '\r' || c == '[' || c == ']') {
    ++pos_;
    return 1;
  }
  return readToken(false, start);
}

bool YThread::pushOperandWord(std::uint16_t word)
{
  if (static_cast<int>(operands_.size()) >= operandCapacity) {
    compileError(errorCapacity);
    return false;
  }
  operands_.push_back(word);
  return true;
}

// The current file is compared with the last entry of codeFiles_, so one entry marks where each
// stretch of instructions from one file begins.
void YThread::emit(std::uint32_t opcode, std::int32_t operand)
{
  if (static_cast<int>(code_.size()) >= instructionCapacity) {
    compileError(errorCapacity);
    return;
  }
  if (operand == 0) operand = static_cast<std::int32_t>(operands_.size());
  code_.push_back({opcode, static_cast<std::int16_t>(operand)});
  // The line is taken at errorPos_, where reading of the statement's current token began, and
  // placeAt uses it later.
  codeLines_.push_back(static_cast<std::uint32_t>(lineAt(errorPos_)));
  if (codeFiles_.empty() || codeFiles_.back().second != currentScriptFile())
    codeFiles_.emplace_back(code_.size() - 1, currentScriptFile());
}

// Turns one operand token into a variable index that fits an operand word, or returns -1 after
// recording the error.
int YThread::internOperand(const char* token, int length)
{
  YCompiledExpression compiled;
  if (int error = compileExpression(token, length, compiled)) {
    compileError(error);
    return -1;
  }
  int index;
  // Code that is empty or does not begin with 's' stands for at most one operand; any other code
  // makes the whole token a variable of expression kind, looked up by its text.
  if (compiled.code.empty() || compiled.code[0] != 's') {
    // One operand; an operand word of operators only stands for the integer 0.
    index = compiled.operands.size() == 1 ? compiled.operands[0] : scriptVariables.add("0", 1);
  } else {
    index = scriptVariables.findOrAddKind(token, length, YVariable::expression);
  }
  if (index < 0 || index >= YVariableTable::operandIndexLimit) {
    compileError(errorCapacity);
    return -1;
  }
  return index;
}

// Appends one operand word for each token up to the line end, a comment or the end of the source,
// then endOfRun to close the run; on an error it returns at once.
void YThread::emitOperands()
{
  for (;;) {
    if (error_) return;
    std::size_t start = 0;
    const int length = nextToken(start);
    const char c = source_[start];
    if (length == 0 && c == '\0') break;
    if (length == 0) return;  // an error in the token
    if (c == '\r' && length == 1) break;
    // A comment after the words ends the statement.
    if (c == ';') break;
    const int index = internOperand(source_.c_str() + start, length);
    if (index < 0) return;
    if (!pushOperandWord(static_cast<std::uint16_t>(index))) return;
  }
  pushOperandWord(endOfRun);
}

// stack_ holds the first instruction of each open block; closeBlock pops it.
bool YThread::pushBlock(std::int32_t index)
{
  OM_EDITION_ASSERT(stackTop_ < stackCapacity - 1, "sp < (YTSTACK-1)");
  if (stackTop_ >= stackCapacity) {
    compileError(errorCapacity);
    return false;
  }
  stack_[stackTop_++] = static_cast<std::int16_t>(index);
  return true;
}

// A body is a single statement; a "[" statement makes it a list of statements.
bool YThread::compileBody()
{
  compileStatement();
  return error_ == 0;
}

void YThread::closeBlock()
{
  if (stackTop_ <= 0) return;
  const std::int32_t start = stack_[--stackTop_];
  // The block is popped even after an error, but nothing is emitted or patched then.
  if (error_) return;
  switch (code_[start].opcode) {
    case opProcedure:
      // A procedure ends with a return whose run is empty.
      emit(opReturn, 0);
      pushOperandWord(endOfRun);
      break;
    // Layout: start is opForSetUp, start+1 opForTest, start+2 opJumpIfFalse. Example: for start 10
    // with a body at 13 to 15, the jump back to 11 goes at 16 and the exit is 17; a break at 14
    // becomes a jump to 17, a continue a jump to 11, and the jump at 12 targets 17. An inner loop
    // closes first and patches its own placeholders, so the outer loop sees only its own.
    case opForSetUp: {
      emit(opJump, start + 1);
      const auto exit = static_cast<std::int16_t>(code_.size());
      for (std::size_t i = static_cast<std::size_t>(start) + 1; i < code_.size(); ++i) {
        if (code_[i].opcode != opJump) continue;
        if (code_[i].operand == continuePlaceholder) code_[i].operand = start + 1;
        if (code_[i].operand == breakPlaceholder) code_[i].operand = exit;
      }
      code_[start + 2].operand = exit;
      break;
    }
    // Layout: start is opIfTest, start+1 opJumpIfFalse. Example: an if at 4 with a body at 6 to 8
    // gets its block end at 9, the jump at 5 targets 10, and ifEnd_ becomes 9.
    case opIfTest:
      emit(opBlockEnd, 0);
      pushOperandWord(endOfRun);
      code_[start + 1].operand = static_cast<std::int16_t>(code_.size());
      ifEnd_ = static_cast<std::int32_t>(code_.size()) - 1;
      break;
    // The else instruction becomes the block end at the head of the else body, and the if's block
    // end before it becomes a jump past that body.
    case opElse:
      code_[start].opcode = opBlockEnd;
      // The "if" of an "else if" chain on the next line closes last: its block end stays the
      // last instruction, so that the chain's next "else" finds it.
      code_[start - 1] = {opJump, static_cast<std::int16_t>(code_.size())};
      break;
    default:
      break;
  }
}

// Fills a list assignment at compile time: each word left on the line goes as text into a new
// instance of the destination, and no instruction is emitted.
void YThread::compileList(int destination)
{
  for (;;) {
    if (error_) return;
    std::size_t start = 0;
    const int length = nextToken(start);
    const char c = source_[start];
    if (length == 0 || (c == '\r' && length == 1) || c == ';') return;
    const std::string word(source_, start, static_cast<std::size_t>(length));
    std::string value = word;
    // A word taken by itself: literals and computed names give their text, a plain name
    // gives the name.
    if (beginsLiteral(word[0]) || word.find('|') != std::string::npos ||
        word.find('.') != std::string::npos) {
      const int index = scriptVariables.add(word.data(), length);
      YVariable* variable = scriptVariables.at(index);
      if (!variable) {
        compileError(errorCapacity);
        return;
      }
      if (variable->kind != YVariable::plainVariable) value = variable->getText();
    }
    // Each word gets its own instance from makeInstanceName.
    const int instance = scriptVariables.makeInstanceName(destination);
    YVariable* target = scriptVariables.at(instance);
    if (!target) {
      compileError(errorCapacity);
      return;
    }
    target->setText(value.data(), static_cast<int>(value.size()));
  }
}

void YThread::compileAssignment(int destination)
{
  // Forms: "name=[" fills a list, "name=&" marks the destination as shared, and any other form
  // emits opAssign.
  const char first = source_[pos_];
  if (first == '[') {
    ++pos_;
    compileList(destination);
    return;
  }
  // The destination is an operand word.
  if (destination >= YVariableTable::operandIndexLimit) {
    compileError(errorCapacity);
    return;
  }
  if (first == '&') {
    ++pos_;
    YVariable* variable = scriptVariables.at(destination);
    // A sharing of -1 is left as it is; any other value becomes 1.
    if (variable->sharing != -1) variable->sharing = 1;
  }
  // opAssign's run is the destination word followed by the words of its expression.
  emit(opAssign, 0);
  if (!pushOperandWord(static_cast<std::uint16_t>(destination))) return;
  emitOperands();
}

// Every keyword pushes its first instruction as a block. The instructions emitted here take
// operand 0, so each points at the run that emitOperands writes next, and closeBlock retargets the
// jumps. break, continue and the other keywords have no body and close at once with nothing
// patched.
void YThread::compileKeyword(std::uint32_t opcode)
{
  const auto start = static_cast<std::int32_t>(code_.size());
  if (!pushBlock(start)) return;
  bool body = false;
  switch (opcode) {
    case opIf:
      emit(opIfTest, 0);
      emit(opJumpIfFalse, 0);
      body = true;
      break;
    case opFor:
      emit(opForSetUp, 0);
      emit(opForTest, 0);
      emit(opJumpIfFalse, 0);
      body = true;
      break;
    case opBreak:
    case opContinue:
      if (loopNesting_ == 0) {
        compileError(errorStructure);
        return;
      }
      emit(opJump, opcode == opBreak ? breakPlaceholder : continuePlaceholder);
      break;
    case opProcedureKeyword:
      emit(opProcedure, 0);
      body = true;
      break;
    case opElse:
      // Only directly after the body of an "if".
      if (start == 0 || ifEnd_ != start - 1 || code_[start - 1].opcode != opBlockEnd) {
        compileError(errorStructure);
        return;
      }
      emit(opElse, 0);
      body = true;
      break;
    default:
      emit(opcode, 0);
      break;
  }
  const std::size_t run = operands_.size();
  emitOperands();
  if (error_) return;
  // The first operand of a procedure line is its label, and its text becomes "+" and the first
  // instruction, e.g. "+12" for a procedure that starts at instruction 12. A line with no operand
  // fails.
  if (opcode == opProcedureKeyword) {
    YVariable* label = operands_[run] == endOfRun ? nullptr : scriptVariables.at(operands_[run]);
    if (!label) {
      compileError(expressionMissingOperand);
      return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "+%d", static_cast<int>(start));
    label->setText(text);
  }
  if (body) {
    // loopNesting_ counts the "for" bodies being compiled, so break and continue are refused
    // outside all of them.
    if (opcode == opFor) ++loopNesting_;
    const bool compiled = compileBody();
    if (opcode == opFor) --loopNesting_;
    if (!compiled) return;
  }
  closeBlock();
}

// Reads the file name (quotes stripped) and saves the current file and the position after the
// name. It then replaces source_ with the included file from its start, and compilation goes on in
// the new text.
bool YThread::includeFile()
{
  pos_ += sizeof includeWord - 1;
  skipBlanks(true);
  errorPos_ = pos_;
  std::size_t start = 0;
  const int length = readToken(false, start);
  if (error_) return false;
  std::string file(source_, start, static_cast<std::size_t>(length));
  if (file.size() >= 2 && file.front() == '"' && file.back() == '"') {
    file = file.substr(1, file.size() - 2);
  }
  if (file.empty() || includeStack().size() >= static_cast<std::size_t>(includeDepthLimit)) {
    compileError(errorStructure);
    return false;
  }
  const std::string including = currentScriptFile();
  includeStack().push_back({including, pos_});
  // compiling_ is true here, so readSource only takes the text, and a compiled image is refused.
  if (!readSource(file.c_str(), 0)) {
    // The fault is in the including line.
    setCurrentScriptFile(including.c_str());
    compileError(errorStructure);
    return false;
  }
  return true;
}

// Pops each saved file, reads it again and goes on at the saved position; a file with nothing left
// pops the next entry. Example: when b, included on the last line of a, ends, a has nothing left
// and main resumes. False means that all source is done.
bool YThread::resumeIncludingFile()
{
  while (!includeStack().empty()) {
    const IncludeThreadStack entry = includeStack().back();
    includeStack().pop_back();
    if (!readSource(entry.name.c_str(), entry.position)) {
      compileError(errorStructure);
      return false;
    }
    skipBlanks(false);
    if (source_[pos_] != '\0') return true;
  }
  return false;
}

// Skips to the next statement's head across line ends; the error position is where the
// head's line began, before its blanks.
void YThread::skipToHead()
{
  for (;;) {
    errorPos_ = pos_;
    skipBlanks(true);
    if (source_[pos_] != '\r') return;
    ++pos_;
  }
}

// Returns 1 after a statement when more may follow, and 0 at the end of the source, at a "]"
// closing the enclosing "[", or on an error.
int YThread::compileStatement()
{
  if (error_) return 0;
  if (nesting_ >= nestingLimit) {
    compileError(errorCapacity);
    return 0;
  }
  // Counts how deeply compileStatement calls itself for blocks and bodies, and undoes the count on
  // every return.
  struct Nest {
    int& depth;
    explicit Nest(int& d) : depth(d) { ++depth; }
    ~Nest() { --depth; }
  } nest(nesting_);

  // When the current file is used up, compilation goes on in the file that included it.
  for (;;) {
    skipToHead();
    if (source_[pos_] != '\0') break;
    if (!resumeIncludingFile()) return 0;
  }
  // Includes may follow one another before the statement proper.
  while (source_.compare(pos_, sizeof includeWord - 1, includeWord) == 0) {
    if (!includeFile()) return 0;
    for (;;) {
      skipToHead();
      if (source_[pos_] != '\0') break;
      if (!resumeIncludingFile()) return 0;
    }
  }
  const char c = source_[pos_];
  // The carriage return is left for the next skipToHead.
  if (c == ';') {
    while (source_[pos_] != '\r' && source_[pos_] != '\0')
      ++pos_;
    return 1;
  }
  // Compiles statements until a "]" or the end of the source ends the list.
  if (c == '[') {
    ++pos_;
    while (compileStatement()) {
    }
    return error_ ? 0 : 1;
  }
  if (c == ']') {
    ++pos_;
    return 0;
  }
  std::size_t start = 0;
  const int length = readToken(true, start);
  if (error_) return 0;
  if (length == 0) {
    compileError(expressionMissingOperand);
    return 0;
  }
  // A head that "=" ended is the name of an assignment's destination.
  if (pos_ > start && source_[pos_ - 1] == '=') {
    const int destination = scriptVariables.add(source_.c_str() + start, length);
    if (destination < 0) {
      compileError(errorCapacity);
      return 0;
    }
    compileAssignment(destination);
    return error_ ? 0 : 1;
  }
  // A keyword is followed by a blank, a control character or a byte of 128 or above; a head
  // that the byte 127 ends is a function's name.
  const bool keywordEnds = static_cast<unsigned char>(source_[start + length]) != 127;
  const YKeyword* keyword =
      keywordEnds ? findScriptKeyword(source_.c_str() + start, length) : nullptr;
  if (keyword) {
    compileKeyword(keyword->opcode);
    return error_ ? 0 : 1;
  }
  // Any other head is a function call: its run holds the function's word and then the arguments.
  emit(opGlobalFunction, 0);
  const int function = internOperand(source_.c_str() + start, length);
  if (function < 0 || !pushOperandWord(static_cast<std::uint16_t>(function))) return 0;
  emitOperands();
  return error_ ? 0 : 1;
}
