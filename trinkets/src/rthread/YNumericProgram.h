#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "trinkets/src/rvar/YVariable.h"

// Truncates towards zero into the 64-bit range, as the integer operators of expressions do.
std::int64_t truncatedToInteger(double number);

// An operator of expressions on two numbers, as doubles compute it, or on two integers (of
// the operators that give the same number that way: not "/" nor "^"). False for an error (a
// division by zero or by a number too near it, a fractional power of a negative number) and
// for an operator that is no arithmetic.
template <typename Number>
[[gnu::always_inline]] inline bool applyOperator(char op, Number left, Number right, Number& value)
{
  constexpr bool real = std::is_floating_point_v<Number>;
  switch (op) {
    case '+':
      value = left + right;
      return true;
    case '-':
      value = left - right;
      return true;
    case '*':
      value = left * right;
      return true;
    case '<':
      value = left < right ? 1 : 0;
      return true;
    case '>':
      value = left > right ? 1 : 0;
      return true;
    case '=':
      value = left == right ? 1 : 0;
      return true;
    case '#':
      value = left != right ? 1 : 0;
      return true;
    case '%':
    case '\\': {
      std::int64_t dividend;
      std::int64_t divisor;
      if constexpr (real) {
        dividend = truncatedToInteger(left);
        divisor = truncatedToInteger(right);
      } else {
        dividend = left;
        divisor = right;
      }
      if (divisor == 0) return false;
      value = static_cast<Number>(op == '%' ? dividend % divisor : dividend / divisor);
      return true;
    }
    case '/':
      if constexpr (real) {
        if (right * right < 0.00000001) return false;
        value = left / right;
        return true;
      }
      return false;
    case '^':
      if constexpr (real) {
        if (left < 0 && right != std::trunc(right)) return false;
        value = std::pow(left, right);
        return true;
      }
      return false;
    default:
      return false;
  }
}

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

  // What a run gives: nothing (the full evaluation must decide: texts, objects, "$", "@", a
  // bare operand, every error), a whole number computed exactly from whole operands, or a
  // number.
  enum class Outcome { none, whole, number };
  // Two operands and one operator, the common shape, run inline without a stack; when both
  // are integers and the operator is one of "+", "-", "*", the comparisons, "%" and backslash,
  // the result is computed in integers, and is then exactly the number the doubles would give.
  [[gnu::always_inline]] Outcome run(std::int64_t& whole, double& number) const
  {
    const YVariable* left;
    const YVariable* right;
    if (shape_ == Shape::binary) {
      left = left_->followed();
      right = right_->followed();
    } else if (shape_ == Shape::numberOnTheRight) {
      left = left_->followed();
      if (whole_ && wholeConstant_ && isWholeLeaf(left)) {
        return runWhole(left->integerValue, static_cast<std::int64_t>(constant_), whole)
                   ? Outcome::whole
                   : Outcome::none;
      }
      double leftValue;
      if (!leafValue(left, leftValue)) return Outcome::none;
      return runBinary(leftValue, constant_, number) ? Outcome::number : Outcome::none;
    } else if (shape_ == Shape::dottedBinary) {
      // The right operand is found first, as the full evaluation finds it: a dotted name
      // found for the first time adds the variable it denotes.
      right = leafVariable(right_);
      left = right ? leafVariable(left_) : nullptr;
      if (!left) return Outcome::none;
    } else if (shape_ == Shape::chain) {
      return runChain(whole, number);
    } else {
      return runSteps(number) ? Outcome::number : Outcome::none;
    }
    if (whole_ && isWholeLeaf(left) && isWholeLeaf(right)) {
      return runWhole(left->integerValue, right->integerValue, whole) ? Outcome::whole
                                                                        : Outcome::none;
    }
    double leftValue;
    double rightValue;
    if (!leafValue(left, leftValue) || !leafValue(right, rightValue)) return Outcome::none;
    return runBinary(leftValue, rightValue, number) ? Outcome::number : Outcome::none;
  }
  // The value as a double, whichever way it was computed.
  bool run(double& number) const
  {
    std::int64_t whole;
    const Outcome outcome = run(whole, number);
    if (outcome == Outcome::whole) number = static_cast<double>(whole);
    return outcome != Outcome::none;
  }
  // Whether a run can ever give a number.
  bool canBeNumeric() const { return !steps_.empty(); }

 private:
  struct Step {
    char op;
    YVariable* operand;
  };
  enum class Made { ok, never, later };

  Made add(const std::string& code, const std::vector<std::uint32_t>& operands, std::size_t& cursor,
           int& nextOperand, int depth);
  bool runSteps(double& number) const;
  Outcome runChain(std::int64_t& whole, double& number) const;
  void makeChain();

  // The variable whose value an operand gives: a dotted name's, followed; null when a dotted
  // name cannot be formed.
  [[gnu::always_inline]] static const YVariable* leafVariable(YVariable* operand)
  {
    YVariable* variable = operand->resolved();
    return variable ? variable->followed() : nullptr;
  }
  // A leaf (a variable followed) that is an integer.
  [[gnu::always_inline]] static bool isWholeLeaf(const YVariable* variable)
  {
    return variable->type == YVariable::typeInteger && variable->kind <= YVariable::literal &&
           variable->hasText;
  }
  // A leaf's number.
  [[gnu::always_inline]] static bool leafValue(const YVariable* variable, double& value)
  {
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

  [[gnu::always_inline]] bool runWhole(std::int64_t left, std::int64_t right,
                                       std::int64_t& value) const
  {
    return applyOperator(op_, left, right, value);
  }

  [[gnu::always_inline]] bool runBinary(double left, double right, double& number) const
  {
    return applyOperator(op_, left, right, number);
  }

  // Empty when the expression is never a number-only one.
  std::vector<Step> steps_;
  // How the steps run: with a stack; as a chain (below); or as two operands (the 0 before a
  // leading sign a literal of its own) and one operator, without a stack, the operands found
  // through dotted names or not, or the right one a number written in the script, whose value
  // never changes and is read once.
  enum class Shape : std::uint8_t { steps, chain, binary, numberOnTheRight, dottedBinary };
  Shape shape_ = Shape::steps;
  double constant_ = 0.0;
  bool wholeConstant_ = false;
  // For two operands: the operator is one that runWhole takes.
  bool whole_ = false;
  YVariable* left_ = nullptr;
  YVariable* right_ = nullptr;
  char op_ = 0;
  // A chain, a left operand and others each with its operator (a+b-c*... grouped from the
  // left): its leaves in the steps' order, the last one the leftmost, then the operators in the
  // order they apply. The operands are read in the steps' order, as the full evaluation reads
  // them: a dotted name found for the first time adds the variable it denotes. A chain of
  // "+" and "-" only is computed in integers when its operands are integers: its sums stay
  // far within the integers that doubles hold exactly, so the result is the same.
  static constexpr std::size_t chainLimit = 8;
  std::vector<YVariable*> chainLeaves_;
  std::vector<char> chainOperators_;
  bool wholeChain_ = false;
};
