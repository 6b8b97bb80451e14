#include "trinkets/src/rthread/YNumericProgram.h"

#include <cmath>
#include <string_view>

#include "trinkets/src/rvar/YVariableTable.h"

namespace {

// Leaves of an expression of at most 127 code characters: the evaluation stack never holds
// more.
constexpr int stackLimit = 64;

bool isArithmetic(char op)
{
  switch (op) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '\\':
    case '%':
    case '^':
    case '<':
    case '>':
    case '=':
    case '#':
      return true;
    default:
      return false;
  }
}

bool isLeaf(char op)
{
  return op == 't' || op == 'z';
}

// The integer 0 as a two-operand program's leaf reads it.
YVariable& zeroLeaf()
{
  static const std::unique_ptr<YVariable> zero = [] {
    auto variable = std::make_unique<YVariable>("0", 1);
    variable->kind = YVariable::plainVariable;
    variable->setText("0", 1);
    variable->kind = YVariable::literal;
    return variable;
  }();
  return *zero;
}

}  // namespace

std::int64_t truncatedToInteger(double number)
{
  const double whole = std::trunc(number);
  if (!(whole == whole)) return 0;
  if (whole > 9.0e18) return static_cast<std::int64_t>(9.0e18);
  if (whole < -9.0e18) return static_cast<std::int64_t>(-9.0e18);
  return static_cast<std::int64_t>(whole);
}

std::unique_ptr<YNumericProgram> YNumericProgram::make(const std::string& code,
                                                       const std::vector<std::uint32_t>& operands)
{
  auto program = std::make_unique<YNumericProgram>();
  // A bare operand's result is its own text.
  if (code.empty() || code[0] == 't') return program;
  std::size_t cursor = 0;
  int nextOperand = static_cast<int>(operands.size());
  const Made made = program->add(code, operands, cursor, nextOperand, 0);
  if (made == Made::later) return nullptr;
  if (made == Made::never) program->steps_.clear();
  const std::vector<Step>& steps = program->steps_;
  const auto isDotted = [](const Step& step) {
    return step.operand && step.operand->kind == YVariable::dottedName;
  };
  if (steps.size() == 3 && isLeaf(steps[0].op) && isLeaf(steps[1].op) &&
      isArithmetic(steps[2].op)) {
    program->shape_ = isDotted(steps[0]) || isDotted(steps[1]) ? Shape::dottedBinary
                                                                : Shape::binary;
    // The right operand was taken first; the 0 before a leading sign is a literal 0.
    program->right_ = steps[0].operand ? steps[0].operand : &zeroLeaf();
    program->left_ = steps[1].operand ? steps[1].operand : &zeroLeaf();
    program->op_ = steps[2].op;
    program->whole_ =
        std::string_view("+-*<>=#%\\").find(program->op_) != std::string_view::npos;
    // A literal keeps the value it was written with (nothing stores into one, nor makes one a
    // reference).
    YVariable* right = program->right_;
    if (program->shape_ == Shape::binary && right->kind == YVariable::literal && right->hasText &&
        right->followed() == right &&
        (right->type == YVariable::typeInteger || right->type == YVariable::typeDouble)) {
      program->shape_ = Shape::numberOnTheRight;
      program->wholeConstant_ = right->type == YVariable::typeInteger;
      program->constant_ = program->wholeConstant_ ? right->integerValue : right->realValue;
    }
    return program;
  }
  program->makeChain();
  return program;
}

void YNumericProgram::makeChain()
{
  const std::size_t leaves = (steps_.size() + 1) / 2;
  if (leaves < 3 || leaves > chainLimit || steps_.size() != 2 * leaves - 1) return;
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const bool leaf = isLeaf(steps_[i].op);
    if (leaf != (i < leaves) || (!leaf && !isArithmetic(steps_[i].op))) return;
  }
  shape_ = Shape::chain;
  for (std::size_t i = 0; i < leaves; ++i)
    chainLeaves_.push_back(steps_[i].operand ? steps_[i].operand : &zeroLeaf());
  wholeChain_ = true;
  for (std::size_t i = leaves; i < steps_.size(); ++i) {
    chainOperators_.push_back(steps_[i].op);
    if (steps_[i].op != '+' && steps_[i].op != '-') wholeChain_ = false;
  }
}

// As runSteps: the operands are read in the steps' order, then the operators apply from the
// left.
YNumericProgram::Outcome YNumericProgram::runChain(std::int64_t& whole, double& number) const
{
  double values[chainLimit];
  std::int64_t integers[chainLimit];
  bool allWhole = wholeChain_;
  const std::size_t leaves = chainLeaves_.size();
  for (std::size_t i = 0; i < leaves; ++i) {
    const YVariable* leaf = leafVariable(chainLeaves_[i]);
    if (!leaf || !leafValue(leaf, values[i])) return Outcome::none;
    if (leaf->type == YVariable::typeInteger) {
      integers[i] = leaf->integerValue;
    } else {
      allWhole = false;
    }
  }
  if (allWhole) {
    std::int64_t sum = integers[leaves - 1];
    for (std::size_t j = 0; j < chainOperators_.size(); ++j) {
      const std::int64_t next = integers[leaves - 2 - j];
      sum = chainOperators_[j] == '+' ? sum + next : sum - next;
    }
    whole = sum;
    return Outcome::whole;
  }
  double result = values[leaves - 1];
  for (std::size_t j = 0; j < chainOperators_.size(); ++j) {
    if (!applyOperator(chainOperators_[j], result, values[leaves - 2 - j], result)) {
      return Outcome::none;
    }
  }
  number = result;
  return Outcome::number;
}

// The steps of one node of the code, in the evaluation's order: the right operand first (the
// operands are taken from the last to the first), then the left one, then the operator.
YNumericProgram::Made YNumericProgram::add(const std::string& code,
                                           const std::vector<std::uint32_t>& operands,
                                           std::size_t& cursor, int& nextOperand, int depth)
{
  if (cursor >= code.size() || depth >= stackLimit) return Made::never;
  const char c = code[cursor++];
  if (c == 'z') {
    steps_.push_back({'z', nullptr});
    return Made::ok;
  }
  if (c == 't') {
    if (nextOperand <= 0) return Made::never;
    YVariable* variable = scriptVariables.at(operands[static_cast<std::size_t>(--nextOperand)]);
    if (!variable) return Made::later;
    // The full evaluation, when it takes over, finds a dotted name again.
    if (variable->drawsRandomPart()) return Made::never;
    steps_.push_back({'t', variable});
    return Made::ok;
  }
  if (c != 's' || cursor >= code.size()) return Made::never;
  const char op = code[cursor++];
  if (op != '~' && !isArithmetic(op)) return Made::never;
  if (Made right = add(code, operands, cursor, nextOperand, depth + 1); right != Made::ok) {
    return right;
  }
  if (op != '~') {
    if (Made left = add(code, operands, cursor, nextOperand, depth + 1); left != Made::ok) {
      return left;
    }
  }
  steps_.push_back({op, nullptr});
  return Made::ok;
}

bool YNumericProgram::runSteps(double& number) const
{
  if (steps_.empty()) return false;
  // The results of integer operators are whole numbers well within 64 bits, which "~" keeps.
  double stack[stackLimit];
  int top = 0;
  for (const Step& step : steps_) {
    switch (step.op) {
      case 't':
        {
          const YVariable* variable = leafVariable(step.operand);
          if (top >= stackLimit || !variable || !leafValue(variable, stack[top])) return false;
        }
        ++top;
        break;
      case 'z':
        if (top >= stackLimit) return false;
        stack[top++] = 0.0;
        break;
      case '~':
        stack[top - 1] = static_cast<double>(truncatedToInteger(stack[top - 1]));
        break;
      default: {
        // The left operand is on top, the right one under it; the result takes its place.
        const double left = stack[--top];
        double& right = stack[top - 1];
        if (!applyOperator(step.op, left, right, right)) return false;
        break;
      }
    }
  }
  number = stack[0];
  return true;
}
