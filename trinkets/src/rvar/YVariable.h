#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OMScriptableObject;
class YNumericProgram;

// One entry of the script variable table: a name, literal, dotted name, substring form or
// expression, with its value. Texts are bytes of the content's code page.
class YVariable {
 public:
  enum Kind : std::uint32_t {
    plainVariable = 0,
    literal = 1,
    dottedName = 2,
    substringForm = 3,
    expression = 4,
    unclassified = 5
  };
  enum Type : std::uint32_t {
    typeEmpty = 0,
    typeObject = 1,
    typeText = 2,
    typeInteger = 3,
    typeDouble = 4
  };

  // The text of a variable that holds an object, so that a text copy is still recognisable.
  static constexpr char objectMarker = '\xA5';
  // A part is a table index, wide enough for entries made while a script runs; this one stands
  // for a missing part (the start of a substring form).
  using Part = std::uint32_t;
  static constexpr Part noPart = 0xFFFFFFFFu;

  YVariable(const char* name, int length);
  ~YVariable();
  YVariable(const YVariable&) = delete;
  YVariable& operator=(const YVariable&) = delete;

  // Values. Every operation first follows a reference variable to the one it refers to.
  // Only plain variables take values.
  void setText(const char* text, int length = -1);
  // As setText, but an object held before is let go of without being deleted.
  void setTextKeepObject(const char* text, int length = -1);
  // Inline: loops and arithmetic store integers all the time.
  void setInteger(std::int32_t value)
  {
    YVariable* target = followed();
    if (target->kind != plainVariable) return;
    // Only an object needs the whole clearing; the text is printed when it is read.
    if (target->type == typeObject) target->clearValue(true);
    target->holdInteger(value);
  }
  // What setInteger stores, for a plain variable that holds no object and is not a reference:
  // the integer, its text printed when it is first read.
  void holdInteger(std::int32_t value)
  {
    realValue = 0.0;
    marked = 0;
    type = typeInteger;
    integerValue = value;
    // A text still to be printed is empty already.
    if (!textPending_) text.clear();
    hasText = true;
    textPending_ = true;
    textOfNumber_ = true;
  }
  // As setText of the number's text as expressions print it (a whole number within two
  // thousand million as an integer, any other with 15 significant digits, "%.15g"): the integer
  // or the double that the text reads as, the text printed when it is first read.
  void setNumber(double value)
  {
    YVariable* target = followed();
    if (target->kind != plainVariable) return;
    if (target->type == typeObject) target->clearValue(true);
    target->holdNumber(value);
  }
  // What setNumber stores, for a plain variable that holds no object and is not a reference.
  void holdNumber(double value);
  // As setText of the source's text (what getText gives); a number whose text is its own print
  // is taken as that number, its text printed when read. Inline for a procedure's parameters.
  void setTextOf(YVariable& source)
  {
    const YVariable* from = source.followed();
    YVariable* target = followed();
    if (from->textOfNumber_ && target->kind == plainVariable && target != from &&
        target->type != typeObject) {
      if (from->type == typeInteger) {
        target->holdInteger(from->integerValue);
      } else {
        target->holdDouble(from->realValue);
      }
      return;
    }
    setTextOfAnyKind(source);
  }
  void setDouble(double value);
  void setObject(OMScriptableObject* object);
  // Clears to empty; an owned object is deleted when asked.
  void reset(bool deleteObject);
  void release();
  void copyFrom(YVariable& source);

  // The value as text, by kind. Computed texts live in a few alternating static buffers.
  const char* getText(int* length = nullptr);
  OMScriptableObject* getObject();
  double getDouble();
  std::int32_t getInteger();
  // True when the text of the value begins with the character "0".
  bool isFalse();

  // The variable that operations reach: a reference variable's target, else this one.
  YVariable* followed() { return sharing != -1 || first == 0 ? this : followReference(); }
  // The variable a dotted name denotes (added as a plain variable when missing); this one
  // for every other kind; null when it cannot be formed.
  YVariable* resolved() { return kind != dottedName ? this : resolveDotted(); }

  // Whether finding what this dotted name denotes draws a random digit (a part "?"), so that
  // finding it twice is not the same as finding it once.
  bool drawsRandomPart() const;
  bool holdsObject() const { return type == typeObject; }
  bool ownsObject() const { return type == typeObject && sharing == 0; }
  bool isProcedureLabel() const { return hasText && !text.empty() && text[0] == '+'; }
  // The stored text of a value, printed first when a number was stored without it.
  const std::string& storedText() const
  {
    if (textPending_) printPendingText();
    return text;
  }

  // Converts a double to integer the way scripts do: to the nearer of floor and ceiling, the
  // floor when both are equally near.
  static std::int32_t roundToInteger(double value);
  // Fills type and value from a text that may be numeric; returns whether it was.
  static bool parseNumber(const char* text, int length, Type& type, double& real,
                          std::int32_t& integer);

  // Table index, set when the table takes the variable.
  int index = -1;

  std::int32_t length = -1;
  std::string name;
  // A number's text is printed when it is first read (see storedText), so that counting and
  // arithmetic do not print every value.
  mutable std::string text;
  bool hasText = false;

 private:
  // Kept beside the value's other fields, which the same stores write.
  // The text is still to be printed from the number: "%ld" of an integer, "%.15g" of a double.
  mutable bool textPending_ = false;
  // The text is the number's own print (or will be, when still to be printed).
  bool textOfNumber_ = false;

 public:
  std::int32_t sharing = 0;
  std::int32_t first = 0;
  std::int32_t instances = 0;
  Kind kind = unclassified;
  Type type = typeEmpty;
  union {
    OMScriptableObject* objectValue;
    std::int32_t integerValue;
    double realValue;
  };
  std::uint32_t marked = 0;
  std::vector<Part> parts;
  // An expression's numeric form, made at its first evaluation.
  std::unique_ptr<YNumericProgram> numericProgram;

 private:
  void printPendingText() const;
  void setTextOfAnyKind(YVariable& source);
  // A double that its text reads back as, the text printed when it is first read.
  void holdDouble(double readBack)
  {
    realValue = readBack;
    marked = 0;
    type = typeDouble;
    if (!textPending_) text.clear();
    hasText = true;
    textPending_ = true;
    textOfNumber_ = true;
  }
  // A number stored as its printed text, read back.
  void holdPrinted(double value);
  YVariable* followReference();
  YVariable* resolveDotted();
  std::int32_t partNumber();
  void clearValue(bool deleteObject);
  void storeText(const char* text, int length, bool keepObject);
  void regenerateText();
  const char* computedText(int* length);
  const char* substringText(int* length);
  const char* dottedText(int* length);

  // A dotted name of one part: the part, and the variables it has denoted by the part's number
  // (null: not yet). All of them live as long as this one: until the table is cleared.
  YVariable* soloPart_ = nullptr;
  std::vector<YVariable*> denotedByNumber_;
};
