#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "trinkets/src/rvar/YVariable.h"

// Truncates towards zero into the 64-bit range, as the integer operators of expressions do.
std::int64_t truncatedToInteger(double number);

// An expression's code made once into a flat list of steps over its operand variables, so that
// an expression of numbers only is computed without reading its code or finding its operands
// again. Variables stay where they are until the table is cleared, which deletes the
// expression and its program with it; their values are read afresh at every run.
class YNumericProgram {
 public:
  // Made from an expression's code and operands (see YCompiledExpression). Null while an
  // operand is not in the table yet (a compiled image still loading): try again later.
  static std::unique_ptr<YNumericProgram> make(const std::string& code,
                                               const std::vector<std::uint32_t>& operands);

  // The value, when the code and every operand's current value allow a number-only result;
  // false for everything the full evaluation must decide (texts, objects, "$", "@", dotted
  // names, a bare operand, every error). Two operands and one operator, the common shape,
  // run inline without a stack.
  bool run(double& number) const { return binary_ ? runBinary(number) : runSteps(number); }
  // Whether a run can ever give a number.
  bool canBeNumeric() const { return !steps_.empty(); }
  // The value, exactly, when the program is two integers (or the 0 before a leading sign) and
  // one of "+", "-", "*" and the comparisons: then run gives the same number. False otherwise.
  // Inlined into the interpreter's quick forms.
  [[gnu::always_inline]] bool runWhole(std::int64_t& value) const
  {
    std::int64_t left;
    std::int64_t right;
    if (!whole_ || !wholeLeaf(left_, left) || !wholeLeaf(right_, right)) return false;
    switch (op_) {
      case '+':
        value = left + right;
        break;
      case '-':
        value = left - right;
        break;
      case '*':
        value = left * right;
        break;
      case '<':
        value = left < right;
        break;
      case '>':
        value = left > right;
        break;
      case '=':
        value = left == right;
        break;
      default:
        value = left != right;
        break;
    }
    return true;
  }

 private:
  struct Step {
    char op;
    YVariable* operand;
  };
  enum class Made { ok, never, later };

  Made add(const std::string& code, const std::vector<std::uint32_t>& operands, std::size_t& cursor,
           int& nextOperand, int depth);
  bool runSteps(double& number) const;

  // A leaf's value: an operand's number, or the 0 that a missing first operand (null here)
  // stands for.
  static bool leafValue(YVariable* operand, double& value)
  {
    if (!operand) {
      value = 0.0;
      return true;
    }
    const YVariable* variable = operand->followed();
    if (variable->kind > YVariable::literal || !variable->hasText) return false;
    if (variable->type == YVariable::typeInteger) {
      value = static_cast<double>(variable->integerValue);
      return true;
    }
    if (variable->type == YVariable::typeDouble) {
      value = variable->realValue;
      return true;
    }
    return false;
  }
  static bool wholeLeaf(YVariable* operand, std::int64_t& value)
  {
    if (!operand) {
      value = 0;
      return true;
    }
    const YVariable* variable = operand->followed();
    if (variable->kind > YVariable::literal || !variable->hasText ||
        variable->type != YVariable::typeInteger) {
      return false;
    }
    value = variable->integerValue;
    return true;
  }

  bool runBinary(double& number) const
  {
    double left;
    double right;
    if (!leafValue(left_, left) || !leafValue(right_, right)) return false;
    switch (op_) {
      case '+':
        number = left + right;
        return true;
      case '-':
        number = left - right;
        return true;
      case '*':
        number = left * right;
        return true;
      case '<':
        number = left < right ? 1.0 : 0.0;
        return true;
      case '>':
        number = left > right ? 1.0 : 0.0;
        return true;
      case '=':
        number = left == right ? 1.0 : 0.0;
        return true;
      case '#':
        number = left != right ? 1.0 : 0.0;
        return true;
      default:
        return runSteps(number);
    }
  }

  // Empty when the expression is never a number-only one.
  std::vector<Step> steps_;
  // The steps are two operands (null: the 0 before a leading sign) and one operator, run
  // without a stack; whole_ when the operator is one that runWhole takes.
  bool binary_ = false;
  bool whole_ = false;
  YVariable* left_ = nullptr;
  YVariable* right_ = nullptr;
  char op_ = 0;
};
