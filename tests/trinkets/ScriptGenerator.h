/*
 * Builds a random script text from a Mersenne Twister seeded in the constructor. script() writes
 * fixed setup assignments, then a random run of statements, then says each number variable and
 * defines the two procedures that the statements call. statement() chooses a kind of line and
 * recurses through block() for if and for bodies, taking values from expression() and operand().
 * Every piece is appended to out_ through line(). Each draw comes from pick(), so the same seed
 * and the same order of draws always give the same text.
 */
#pragma once

#include <cstdint>
#include <random>
#include <string>

// Writes scripts from seeds: arithmetic, texts, loops, procedures and every kind of variable,
// for the corpus that holds the interpreter to what it did before.
namespace scripttest {

// Writes one script from a seed. Only the generator's raw output is used (not the library's
// distributions), so every standard library makes the same corpus.
class ScriptGenerator {
 public:
  explicit ScriptGenerator(std::uint32_t seed) : random_(seed) {}

  // Resets out_ on each call while the generator keeps running, so a second call on one object
  // gives a different script. Every line ends in a carriage return.
  std::string script()
  {
    out_ = "yield off\r";
    for (const char* name : numbers)
      out_ += std::string(name) + "=" + std::to_string(pick(19) - 6) + "\r";
    out_ += "t='abc'\ru=\"de\"\ritem.1=one\ritem.2=2\ritem.3=3.5\rk=2\re='a*2+1'\r";
    const int count = 6 + pick(10);
    for (int i = 0; i < count; ++i)
      statement(0, false);
    for (const char* name : numbers)
      out_ += std::string("say ") + name + "\r";
    out_ += "procedure twice x y\r[\r  n=x*2\r  say twice x y n\r]\r";
    out_ += "procedure join x\r[\r  u=u+x\r  say join u|2|3\r]\r";
    return out_;
  }

 private:
  static constexpr const char* numbers[] = {"a", "b", "c", "n", "m"};
  static constexpr const char* texts[] = {"t", "u"};
  static constexpr const char* operators = "+-*/\\%^<>=#@";

  // The range must be positive. The raw 32-bit value is reduced modulo the range, so pick(5)
  // yields 0 to 4.
  int pick(int range) { return static_cast<int>(random_() % static_cast<std::uint32_t>(range)); }
  const char* numberName() { return numbers[pick(5)]; }

  std::string operand()
  {
    // Cases 7 to 11 fall to the default, so a plain number name comes up five times in twelve.
    switch (pick(12)) {
      case 0:
        return std::to_string(pick(40) - 10);
      case 1: {
        // Draws in sequence, last part first, so every compiler makes the same corpus.
        const int fraction = pick(10);
        return std::to_string(pick(9)) + "." + std::to_string(fraction);
      }
      case 2:
        return texts[pick(2)];
      case 3:
        return pick(2) ? "'xy'" : "'3'";
      case 4:
        return "item.k";
      case 5:
        return "~" + std::string(pick(2) ? texts[pick(2)] : numberName());
      case 6:
        return "$e";
      default:
        return numberName();
    }
  }

  std::string expression(int depth)
  {
    // The condition's pick(3) is only drawn when depth is positive. Left, operator and right are
    // separate statements, so their draws keep this order.
    std::string left = depth > 0 && pick(3) == 0 ? "(" + expression(depth - 1) + ")" : operand();
    // There are twelve operator characters, so pick(12) never reaches the string's terminator.
    const char op = operators[pick(12)];
    std::string right = depth > 0 && pick(3) == 0 ? "(" + expression(depth - 1) + ")" : operand();
    return left + op + right;
  }

  void line(int indent, const std::string& text)
  {
    out_ += std::string(2 * indent, ' ') + text + "\r";
  }

  void block(int indent, bool inLoop)
  {
    line(indent, "[");
    const int count = 1 + pick(3);
    for (int i = 0; i < count; ++i)
      statement(indent + 1, inLoop);
    line(indent, "]");
  }

  void statement(int indent, bool inLoop)
  {
    // Below indent 2, cases 8 to 10 add if blocks and for loops. Deeper down only flat statements
    // are chosen, so nesting stops one level inside a top-level block.
    const int nested = indent < 2 ? 11 : 8;
    switch (pick(nested)) {
      case 0:
      case 1: {
        const std::string value = expression(pick(3));
        line(indent, std::string(numberName()) + "=" + value);
        break;
      }
      case 2: {
        const std::string value = expression(pick(2));
        line(indent, std::string(texts[pick(2)]) + "=" + value);
        break;
      }
      case 3: {
        const std::string value = operand();
        line(indent, std::string(numberName()) + "=" + value);
        break;
      }
      case 4: {
        // Values are drawn into named locals before the line is built, because the order in which
        // operands of one expression are evaluated is unspecified.
        const int last = pick(3);
        const int width = pick(4);
        const std::string said = expression(pick(2));
        line(indent, "say " + operand() + " " + said + " t|" + std::to_string(width) + "|" +
                         std::to_string(last));
        break;
      }
      case 5:
        line(indent, "k=" + std::to_string(1 + pick(3)));
        break;
      case 6:
        if (pick(2)) {
          const std::string second = operand();
          line(indent, "call twice " + operand() + " " + second);
        } else {
          line(indent, "call join " + operand());
        }
        break;
      case 7:
        // break and continue are only written inside a for body.
        if (inLoop && pick(2)) {
          line(indent, "if " + expression(0));
          line(indent + 1, pick(2) ? "break" : "continue");
        } else {
          line(indent, "item.k=" + expression(0));
        }
        break;
      case 8:
        line(indent, "if " + expression(pick(2)));
        block(indent, inLoop);
        if (pick(2)) {
          line(indent, "else");
          block(indent, inLoop);
        }
        break;
      default: {
        // A top-level loop counts with i and a loop inside it with j. No loop can sit deeper than
        // that.
        const char* counter = indent == 0 ? "i" : "j";
        const int from = pick(7) - 2;
        // to is never below from: from runs from -2 to 4, and to is up to five more than from.
        const int to = from + pick(6);
        line(indent,
             std::string("for ") + counter + " " + std::to_string(from) + " " + std::to_string(to));
        block(indent, true);
        break;
      }
    }
  }

  std::mt19937 random_;
  std::string out_;
};

}  // namespace scripttest
