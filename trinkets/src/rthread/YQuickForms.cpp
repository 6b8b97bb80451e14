#include "trinkets/src/rthread/YQuickForms.h"

#include "trinkets/src/rthread/YKeyword.h"
#include "trinkets/src/rthread/YNumericProgram.h"

namespace {

constexpr std::uint16_t endOfRun = 0xFFFF;

YVariable* operandOf(const std::uint16_t* run, int k)
{
  for (int i = 0; i < k; ++i) {
    if (run[i] == endOfRun) return nullptr;
  }
  return run[k] == endOfRun ? nullptr : scriptVariables.at(run[k]);
}

// The variable of operand k, when it is one whose place does not depend on values (a dotted
// name is found afresh each time).
YVariable* fixedOperand(const std::uint16_t* run, int k)
{
  YVariable* variable = operandOf(run, k);
  return variable && variable->kind != YVariable::dottedName ? variable : nullptr;
}

// The variable of operand k, a dotted name too unless finding it draws a random digit (the
// general path, when it takes over, finds it again).
YVariable* refoundOperand(const std::uint16_t* run, int k)
{
  YVariable* variable = operandOf(run, k);
  return variable && !variable->drawsRandomPart() ? variable : nullptr;
}

// An expression whose value may be a number, with its program made.
YVariable* numericExpression(YVariable* variable)
{
  if (!variable || variable->kind != YVariable::expression) return nullptr;
  if (!variable->numericProgram) {
    variable->numericProgram = YNumericProgram::make(variable->text, variable->parts);
  }
  return variable->numericProgram && variable->numericProgram->canBeNumeric() ? variable : nullptr;
}

}  // namespace

void YQuickForms::restart(std::size_t size)
{
  entries_.assign(size, Entry{});
  count_ = size;
  generation_ = scriptVariables.generation();
}

YQuickForms::Entry YQuickForms::learn(std::uint32_t opcode, std::int16_t runIndex,
                                      const std::vector<std::uint16_t>& words)
{
  switch (opcode) {
    case opJump:
      return {nullptr, nullptr, Form::jump};
    case opJumpIfFalse:
      return {nullptr, nullptr, Form::jumpIfFalse};
    case opBlockEnd:
    case opDebug:
      return {nullptr, nullptr, Form::nothing};
    case opProcedure:
      return {nullptr, nullptr, Form::procedure};
    case opReturn:
      return {nullptr, nullptr, Form::procedureReturn};
    default:
      break;
  }
  const auto index = static_cast<std::uint16_t>(runIndex);
  if (index >= words.size()) return {nullptr, nullptr, Form::general};
  const std::uint16_t* run = words.data() + index;
  switch (opcode) {
    case opForTest: {
      YVariable* variable = fixedOperand(run, 0);
      if (variable && fixedOperand(run, 1)) return {variable, nullptr, Form::loopTest};
      break;
    }
    case opAssign: {
      YVariable* destination = refoundOperand(run, 0);
      YVariable* expression = numericExpression(fixedOperand(run, 1));
      if (!destination || !expression) break;
      return {destination, expression,
              destination->kind == YVariable::dottedName ? Form::assignNumberToDotted
                                                          : Form::assignNumber};
    }
    case opIfTest:
      if (YVariable* expression = numericExpression(fixedOperand(run, 0))) {
        return {expression, nullptr, Form::ifNumber};
      }
      break;
    case opCall:
      if (YVariable* label = fixedOperand(run, 0)) return {label, nullptr, Form::call};
      break;
    default:
      break;
  }
  return {nullptr, nullptr, Form::general};
}
