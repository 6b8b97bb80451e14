// The interpreter held to what it did when the golden was recorded: a corpus of scripts (those
// the script suites run, the kinds of work that the script bench times, with their edge values,
// the generated ones below, and the scripts among the fuzz targets' seeds and findings) runs on a stage on the stepping clock for a fixed number of passes, in
// the game's step mode and in the assessment program's; everything each run shows is
// recorded: what it says and at which pass, its alerts, the native calls it makes, what the
// engine writes on standard error, and every variable of the table at the end (name, kind,
// type, text, number). The golden keeps one hash per script.
//
// To look at a difference, or to record the golden again after a change that is meant to show,
// set OM_SCRIPT_CORPUS_WRITE to a folder: the run writes "script-corpus.golden" and the whole
// record, "script-corpus.record", there (the record of two builds can then be compared).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptGenerator.h"
#include "ScriptHarness.h"
#include "framework/OMProgramEnd.h"
#include "framework/OMResourceReport.h"
#include "tests/support/TestStage.h"

using scripttest::ScriptGenerator;
using scripttest::ScriptTest;

namespace {

constexpr int generatedCount = 160;
constexpr int passCount = 150;
constexpr std::uint32_t clockStart = 20000;
constexpr std::uint32_t clockStep = 10;
// Native functions that the suites register; in the corpus each records its call.
const char* const recordedFunctions[] = {"Add",   "Count", "EndNow", "GameStartProbe", "GoToB",
                                         "Other", "Probe", "Record", "SetBackground",  "Slow",
                                         "Which", "say",   "x"};

struct CorpusScript {
  std::string name;
  std::string bytes;
};

std::string readFile(const std::filesystem::path& path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream all;
  all << file.rdbuf();
  return all.str();
}

// A file of scripts: a line "=== name" begins a script, and each following line is one of its
// lines, which a carriage return ends in the script (the last one too when the script ends
// with one, then written as an empty line). A byte outside printable ASCII, and the backtick,
// is written as a backtick and two hex digits.
std::vector<CorpusScript> readScriptSet(const std::filesystem::path& path)
{
  std::vector<CorpusScript> scripts;
  std::vector<std::string> lines;
  const auto finish = [&] {
    if (scripts.empty()) return;
    std::string& bytes = scripts.back().bytes;
    for (std::size_t i = 0; i < lines.size(); ++i)
      bytes += (i ? "\r" : "") + lines[i];
    lines.clear();
  };
  std::istringstream file(readFile(path));
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("=== ", 0) == 0) {
      finish();
      scripts.push_back({line.substr(4), {}});
      continue;
    }
    std::string bytes;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '`' && i + 2 < line.size()) {
        bytes += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        bytes += line[i];
      }
    }
    lines.push_back(bytes);
  }
  finish();
  return scripts;
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<CorpusScript> corpus()
{
  std::vector<CorpusScript> scripts;
  for (const char* set : {"trinkets", "game", "assessment", "work"}) {
    for (CorpusScript& script : readScriptSet(std::filesystem::path(OM_SCRIPT_CORPUS_DIR) /
                                              (std::string(set) + ".scripts")))
      scripts.push_back(std::move(script));
  }
  for (int seed = 1; seed <= generatedCount; ++seed)
    scripts.push_back({"generated " + std::to_string(seed),
                       ScriptGenerator(static_cast<std::uint32_t>(seed)).script()});
  // The script targets' seeds, source and compiled.
  for (const char* target : {"ScriptSource", "ScriptImage"}) {
    for (const auto& file : filesIn(std::filesystem::path(OM_FUZZ_SEED_DIR) / target))
      scripts.push_back(
          {std::string("seed ") + target + "/" + file.filename().string(), readFile(file)});
  }
  // The script surfaces' findings, scripts written with line feeds, then the input to give.
  for (const char* target : {"GameScriptSurfaceFuzz", "AssessmentScriptSurfaceFuzz"}) {
    for (const auto& file : filesIn(std::filesystem::path(OM_FUZZ_REGRESSION_DIR) / target)) {
      std::string text = readFile(file);
      text = text.substr(0, text.find("\n; input\n"));
      std::replace(text.begin(), text.end(), '\n', '\r');
      scripts.push_back({std::string("finding ") + target + "/" + file.filename().string(), text});
    }
  }
  return scripts;
}

// Bytes as a quoted text that the record can hold on one line.
std::string inQuotes(const std::string& bytes)
{
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  return out + "\"";
}

std::uint64_t fnv1a(const std::string& text)
{
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text)
    hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Standard error, taken into a file for as long as it lives.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const std::string& path) : path_(path)
  {
    std::fflush(stderr);
    saved_ = ::dup(2);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
      ::dup2(::fileno(file), 2);
      std::fclose(file);
    }
  }
  ~CapturedStandardError()
  {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  // What was written since the last call.
  std::string fresh()
  {
    std::fflush(stderr);
    std::error_code error;
    if (std::filesystem::file_size(path_, error) == seen_ || error) return {};
    const std::string all = readFile(path_);
    std::string text = all.substr(std::min(seen_, all.size()));
    seen_ = all.size();
    return text;
  }

 private:
  std::string path_;
  int saved_ = -1;
  std::size_t seen_ = 0;
};

// One run of one script, and what it showed, in order.
class CorpusRun {
 public:
  static std::string record(const CorpusScript& script, int stepMode)
  {
    CorpusRun run;
    run.go(script, stepMode);
    return run.out_;
  }
  // An event of the run under way.
  static void recordEvent(const char* what, const std::string& text)
  {
    if (current_) current_->event(what, text);
  }

 private:
  void go(const CorpusScript& script, int stepMode)
  {
    omtest::TestStage stage;
    const std::string folder = stage.folder().path();
    current_ = this;
    setScriptStepMode(stepMode);
    omhost::useSteppingClock(clockStep, clockStart);
    scriptEngine::pauseDeadline() = 0;
    scriptEngine::lastParkedOpcode() = 0;
    forgetResourceReports();
    std::srand(1);
    setScriptAlertHandler([](const char* text) { recordEvent("alert", text); });
    setScriptExitHandler([](int code) { recordEvent("exit", std::to_string(code)); });
    setScriptQuitHandler([] { recordEvent("quit", ""); });
    stage.folder().write("corpus.mps", script.bytes);
    {
      CapturedStandardError standardError(folder + "/stderr.txt");
      errors_ = &standardError;
      auto thread = std::make_unique<YThread>("corpus.mps", nullptr);
      thread->start();
      for (pass_ = 1; pass_ <= passCount && anyScriptThreadRuns(); ++pass_) {
        stage.app().runPass();
        catchUp();
      }
      catchUp();
      if (OMProgramEnd::requested()) event("end", std::to_string(OMProgramEnd::exitStatus()));
      variables();
      thread.reset();
      scriptVariables.clear();
      clearEventRecords();
      clearScriptStack();
      catchUp();
      errors_ = nullptr;
    }
    OMProgramEnd::reset();
    setScriptQuitHandler(nullptr);
    setScriptAlertHandler(nullptr);
    setScriptExitHandler(nullptr);
    current_ = nullptr;
    endRepeats();
    // The folder's name in what the engine wrote stands for any folder.
    for (std::size_t at = out_.find(folder); at != std::string::npos; at = out_.find(folder, at))
      out_.replace(at, folder.size(), "<folder>");
  }

  // Lines said and written since the last look, at the current pass.
  void catchUp()
  {
    std::error_code error;
    if (std::filesystem::file_size("debug.txt", error) != said_ && !error) {
      const std::string said = readFile("debug.txt");
      std::istringstream lines(said.substr(std::min(said_, said.size())));
      said_ = said.size();
      for (std::string line; std::getline(lines, line);)
        add("say@" + std::to_string(pass_) + " " + inQuotes(line));
    }
    if (!errors_) return;
    std::istringstream written(errors_->fresh());
    for (std::string line; std::getline(written, line);)
      add("stderr@" + std::to_string(pass_) + " " + inQuotes(line));
  }

  void event(const char* what, const std::string& text)
  {
    catchUp();
    add(std::string(what) + "@" + std::to_string(pass_) + " " + inQuotes(text));
  }

  // A line of the record; a run of the same line is written once, with its count.
  void add(const std::string& line)
  {
    if (line == last_) {
      ++repeats_;
      return;
    }
    endRepeats();
    out_ += line + "\n";
    last_ = line;
  }
  void endRepeats()
  {
    if (repeats_ > 0) out_ += "  (" + std::to_string(repeats_) + " more)\n";
    repeats_ = 0;
    last_.clear();
  }

  void variables()
  {
    endRepeats();
    for (int index = 0; index < scriptVariables.count(); ++index) {
      YVariable* variable = scriptVariables.at(index);
      out_ += "var " + std::to_string(variable->kind) + " " + std::to_string(variable->type) + " " +
              inQuotes(variable->name) + " " +
              (variable->hasText ? inQuotes(variable->storedText()) : std::string("-"));
      if (variable->type == YVariable::typeInteger) {
        out_ += " " + std::to_string(variable->integerValue);
      } else if (variable->type == YVariable::typeDouble) {
        char number[40];
        std::snprintf(number, sizeof number, " %.17g", variable->realValue);
        out_ += number;
      }
      out_ += "\n";
    }
  }

 private:
  static inline CorpusRun* current_ = nullptr;
  std::string out_;
  std::string last_;
  long repeats_ = 0;
  int pass_ = 0;
  std::size_t said_ = 0;
  CapturedStandardError* errors_ = nullptr;
};

// The native functions of the corpus in place of whatever the process registered: each records
// its call, and answers the length of what it recorded.
class CorpusFunctions {
 public:
  CorpusFunctions()
  {
    for (const char* name = firstScriptFunction(); name; name = nextScriptFunction())
      saved_.push_back({name, cloneLink(currentScriptFunctionLink())});
    clearScriptFunctions();
    for (std::size_t i = 0; i < std::size(recordedFunctions); ++i) {
      const OMLinkToFct link(&recordCall, static_cast<OMWord>(i));
      registerScriptFunction(recordedFunctions[i], &link);
    }
  }
  ~CorpusFunctions()
  {
    clearScriptFunctions();
    for (const auto& [name, link] : saved_)
      registerScriptFunction(name.c_str(), link.get());
  }
  CorpusFunctions(const CorpusFunctions&) = delete;
  CorpusFunctions& operator=(const CorpusFunctions&) = delete;

 private:
  static OMWord recordCall(OMWord index)
  {
    std::string call = recordedFunctions[index];
    for (const char* argument = popScriptArg(); *argument; argument = popScriptArg())
      call += std::string(" ") + argument;
    CorpusRun::recordEvent("call", call);
    setScriptResultInt(static_cast<std::int32_t>(call.size()));
    return 0;
  }

  std::vector<std::pair<std::string, std::unique_ptr<OMLink>>> saved_;
};

std::string hashText(const std::string& text)
{
  char hash[24];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(text)));
  return hash;
}

// The golden: a line per script, the hash of its bytes, the hash of its record, its name.
struct Recorded {
  std::string script;
  std::string record;
};
std::map<std::string, Recorded> readGolden()
{
  std::map<std::string, Recorded> golden;
  std::istringstream lines(readFile(OM_SCRIPT_CORPUS_GOLDEN));
  for (std::string script, record, name; lines >> script >> record && std::getline(lines, name);)
    golden[name.substr(name.find_first_not_of(' '))] = {script, record};
  return golden;
}

// Scripts added since the golden was recorded are run but not compared; a script that changed
// or went asks for the golden to be recorded again.
TEST(ScriptCorpus, EveryScriptShowsWhatItShowedWhenTheGoldenWasRecorded)
{
  const CorpusFunctions functions;
  std::map<std::string, Recorded> golden = readGolden();
  ASSERT_FALSE(golden.empty()) << "no golden at " << OM_SCRIPT_CORPUS_GOLDEN;
  std::string lines;
  std::string record;
  std::string firstDifference;
  std::vector<std::string> changed;
  for (const CorpusScript& script : corpus()) {
    std::string all;
    for (const int stepMode : {1, 0}) {
      all += "-- step mode " + std::to_string(stepMode) + "\n";
      all += CorpusRun::record(script, stepMode);
    }
    const Recorded now{hashText(script.bytes), hashText(all)};
    lines += now.script + " " + now.record + " " + script.name + "\n";
    record += "== " + script.name + "\n" + all;
    const auto found = golden.find(script.name);
    if (found == golden.end()) continue;
    const Recorded expected = found->second;
    golden.erase(found);
    if (expected.script != now.script) {
      changed.push_back(script.name);
    } else if (expected.record != now.record && firstDifference.empty()) {
      firstDifference = script.name + ":\n" + all;
    }
  }
  if (const char* folder = std::getenv("OM_SCRIPT_CORPUS_WRITE")) {
    std::ofstream(std::filesystem::path(folder) / "script-corpus.golden", std::ios::binary)
        << lines;
    std::ofstream(std::filesystem::path(folder) / "script-corpus.record", std::ios::binary)
        << record;
  }
  EXPECT_TRUE(firstDifference.empty())
      << "the first script that differs, as it runs now: " << firstDifference;
  for (const auto& [name, entry] : golden)
    changed.push_back(name);
  if (!changed.empty()) {
    ADD_FAILURE() << changed.size() << " scripts changed or gone since the golden was recorded "
                  << "(record it again), the first: " << changed.front();
  }
}

// The corpus is worth its time only if it reaches the parts of the language it names.
TEST(ScriptCorpus, CorpusCoversLoopsProceduresTextsAndErrors)
{
  std::string all;
  for (int seed = 1; seed <= generatedCount; ++seed)
    all += ScriptGenerator(static_cast<std::uint32_t>(seed)).script();
  for (const char* needed : {"for i", "for j", "break", "continue", "else", "call twice",
                             "call join", "$e", "item.k", "~", "@", "^", "\\", "%"}) {
    EXPECT_NE(all.find(needed), std::string::npos) << needed;
  }
}

}  // namespace

namespace {

class ScriptCorpusTest : public ScriptTest {};

// An expression keeps its operands' variables once found; what they hold is read at each
// run. The same site sees its operand unset, holding an object, dropped, then a number.
TEST_F(ScriptCorpusTest, ExpressionSitesFollowOperandsWhoseObjectsComeAndGo)
{
  run("for i 1 7\r[\r"
      "  if i=2\r    p=TProbe\r"
      "  if i=4\r    drop p\r"
      "  if i=5\r    p=i*10\r"
      "  if i=7\r    p=TProbe\r"
      "  n=p+1\r"
      "  m=i*2+1\r"
      "  say i n m\r]\r");
  EXPECT_EQ(debugLines(), (std::vector<std::string>{"1 p1 3", "2 n 5", "3 n 7", "4 p1 9", "5 51 11",
                                                    "6 51 13", "7 n 15"}));
  EXPECT_EQ(scripttest::probesAlive, 1);
}

// Clearing the table deletes every expression with what it had found; the same texts made
// again find the new variables, at other places in the table.
TEST_F(ScriptCorpusTest, ExpressionsFindTheirOperandsAgainAfterTheTableIsCleared)
{
  run("a=5\rb=a*3+a\r");
  EXPECT_EQ(text("b"), "20");
  dropThreads();
  scriptVariables.clear();
  run("x=1\ry=2\ra=7\rb=a*3+a\r");
  EXPECT_EQ(text("b"), "28");
}

// Integers stored by loops and arithmetic print their text only when read; every reader
// sees the same text: "say", copies, text operators, substrings, the compiled image, and the
// walk of procedure labels.
TEST_F(ScriptCorpusTest, IntegerTextsReadTheSameByEveryReader)
{
  run("for i 1 3\r[\r  s=0-i*100\r  w=i*7\r]\r"
      "t=s\ru=s+'x'\rv=s|2|2\rlabel=5\r"
      "say i s t u v\r"
      "procedure label\r[\r]\r");
  EXPECT_EQ(debugLines(), (std::vector<std::string>{"4 -300 -300 -300x 30"}));
  std::vector<unsigned char> image;
  scriptVariables.appendImage(image, false);
  const std::string bytes(image.begin(), image.end());
  EXPECT_NE(bytes.find(std::string("\x02\0\0\0"
                                   "21",
                                   6)),
            std::string::npos);
  for (const char* name = scriptVariables.firstProcedureName(); name;
       name = scriptVariables.nextProcedureName()) {
    EXPECT_STRNE(name, "label");
  }
}

}  // namespace
