#pragma once

#include <cstdint>
#include <vector>

#include "trinkets/src/rthread/YKeyword.h"
#include "trinkets/src/rvar/YVariableTable.h"

// What the interpreter learns once about each instruction of a thread's code, so that the
// shapes of loops, arithmetic and procedures run without reading their operand words again: a
// jump, an instruction that does nothing, a loop's test, an assignment of an expression that
// may be a number (to a variable, or to a dotted name found afresh each time), an if-test of
// such an expression, a call, a procedure's start and its
// return, each with its variables. All of it holds while the
// variable table keeps its entries; what can change (a reference, an object held, a value
// that is no number) is looked at when the instruction runs, and the general path takes it
// then.
class YQuickForms {
 public:
  enum class Form : std::uint8_t {
    unknown,
    general,
    nothing,
    jump,
    jumpIfFalse,
    loopTest,
    assignNumber,
    assignNumberToDotted,
    ifNumber,
    call,
    procedure,
    procedureReturn,
  };
  struct Entry {
    YVariable* first = nullptr;
    YVariable* second = nullptr;
    Form form = Form::unknown;
    // The instruction's operand: a jump's target, or the index of its first operand word.
    std::int16_t operand = 0;
    // A test followed by the jump-if-false on its result: the jump's target, so that the two
    // can run as one; -1 otherwise.
    std::int16_t pairedJump = -1;
  };

  // Forgets everything learnt (the code changed).
  void forget()
  {
    entries_.clear();
    count_ = 0;
  }

  // Made ready for a code of `size` instructions: what was learnt goes when the table was
  // cleared since (or the code is another).
  void prepare(std::size_t size)
  {
    if (generation_ != scriptVariables.generation() || count_ != size) restart(size);
  }
  // The form of instruction `index`, learnt on first use from its opcode and its operand words
  // (from `run`, the instruction's operand field), and from the instruction after it: the
  // opcode and the operand of that one. Only while ready for the code.
  const Entry& at(std::size_t index, std::uint32_t opcode, std::int16_t run,
                  std::uint32_t nextOpcode, std::int16_t nextOperand,
                  const std::vector<std::uint16_t>& words)
  {
    Entry& entry = entries_[index];
    if (entry.form == Form::unknown) {
      entry = learn(opcode, run, words);
      entry.operand = run;
      if ((entry.form == Form::loopTest || entry.form == Form::ifNumber) &&
          nextOpcode == opJumpIfFalse && nextOperand >= 0) {
        entry.pairedJump = nextOperand;
      }
    }
    return entry;
  }
  // The entries, for a loop that reads them in place (only while ready for the code).
  Entry* entries() { return entries_.data(); }

 private:
  void restart(std::size_t size);
  static Entry learn(std::uint32_t opcode, std::int16_t run,
                     const std::vector<std::uint16_t>& words);

  std::vector<Entry> entries_;
  std::size_t count_ = 0;
  std::uint32_t generation_ = 0;
};
