// The interpreter against Lua 5.4 on the same work, one line per kind of work: each kind is
// written both ways with the same values, and both sides count processor time (Lua's
// os.clock), so that a loaded machine does not tilt the ratio. A line runs in pairs, Lua then
// the interpreter, and gives the median of the pairs' ratios ("vs_lua"): a slow moment of the
// machine tilts one pair, not the figure. Times are per statement of the script's inner loop.
// A loop gives the pass back every so many instructions, so the interpreter's side runs the
// script tick until the thread parks at the end of its code.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/ProcessorTime.h"
#include "platform/host/HostClock.h"
#include "trinkets/src/rthread/ScriptMessages.h"
#include "trinkets/src/rthread/YScriptEngine.h"
#include "trinkets/src/rthread/YThread.h"

namespace {

struct Work {
  const char* name;
  // Statements that the inner loop runs in all, the loop's own test not counted.
  double statements;
  const char* script;
  const char* lua;
};

// Lua's side times its own work, so that start-up is not counted.
#define LUA_TIMED(body) \
  "local start = os.clock()\n" body "print(os.clock() - start)\n"

const Work works[] = {
    // Integer assignments, arithmetic and an if-test.
    {"loop", 2500.0 * 1000.0 * 4.0,
     "yield off\rs=0\rc=0\r"
     "for a 1 2500\r"
     "  for b 1 1000\r"
     "  [\r"
     "    s=s+b\r"
     "    t=b*2\r"
     "    if t>100\r"
     "      c=c+1\r"
     "  ]\r",
     LUA_TIMED("s = 0; c = 0\n"
               "for a = 1, 2500 do\n"
               "  for b = 1, 1000 do\n"
               "    s = s + b\n"
               "    t = b * 2\n"
               "    if t > 100 then c = c + 1 end\n"
               "  end\n"
               "end\n")},
    // A remainder and the chain of tests on it.
    {"ifElseChain", 1000.0 * 1000.0 * 4.0,
     "yield off\rc0=0\rc1=0\rc2=0\rc3=0\r"
     "for a 1 1000\r"
     "  for b 1 1000\r"
     "  [\r"
     "    r=b%4\r"
     "    if r=0\r"
     "      c0=c0+1\r"
     "    else\r"
     "      if r=1\r"
     "        c1=c1+1\r"
     "      else\r"
     "        if r=2\r"
     "          c2=c2+1\r"
     "        else\r"
     "          c3=c3+1\r"
     "  ]\r",
     LUA_TIMED("c0 = 0; c1 = 0; c2 = 0; c3 = 0\n"
               "for a = 1, 1000 do\n"
               "  for b = 1, 1000 do\n"
               "    r = b % 4\n"
               "    if r == 0 then c0 = c0 + 1\n"
               "    elseif r == 1 then c1 = c1 + 1\n"
               "    elseif r == 2 then c2 = c2 + 1\n"
               "    else c3 = c3 + 1 end\n"
               "  end\n"
               "end\n")},
    // A call with two arguments, the procedure's one statement and its return.
    {"procedureCall", 1000.0 * 1000.0 * 2.0,
     "yield off\rs=0\r"
     "for a 1 1000\r"
     "  for b 1 1000\r"
     "    call add b a\r"
     "procedure add x y\r"
     "  s=s+x+y\r",
     LUA_TIMED("s = 0\n"
               "function add(x, y) s = s + x + y end\n"
               "for a = 1, 1000 do\n"
               "  for b = 1, 1000 do\n"
               "    add(b, a)\n"
               "  end\n"
               "end\n")},
    // Texts joined with integers.
    {"textJoin", 1000.0 * 1000.0,
     "yield off\r"
     "for a 1 1000\r"
     "  for b 1 1000\r"
     "    t=\"item \"+b+\" of \"+a\r",
     LUA_TIMED("for a = 1, 1000 do\n"
               "  for b = 1, 1000 do\n"
               "    t = \"item \" .. b .. \" of \" .. a\n"
               "  end\n"
               "end\n")},
    // A multiply, a divide and an add of fractions.
    {"floatArithmetic", 1000.0 * 1000.0 * 3.0,
     "yield off\rs=0\r"
     "for a 1 1000\r"
     "  for b 1 1000\r"
     "  [\r"
     "    x=b*1.5\r"
     "    y=x/3.7\r"
     "    s=s+y\r"
     "  ]\r",
     LUA_TIMED("s = 0\n"
               "for a = 1, 1000 do\n"
               "  for b = 1, 1000 do\n"
               "    x = b * 1.5\n"
               "    y = x / 3.7\n"
               "    s = s + y\n"
               "  end\n"
               "end\n")},
    // A list written by index, then read by index.
    {"dottedList", 1000.0 * 1000.0 * 2.0,
     "yield off\rs=0\r"
     "for a 1 1000\r"
     "[\r"
     "  for b 1 1000\r"
     "    item.b=b+a\r"
     "  for b 1 1000\r"
     "    s=s+item.b\r"
     "]\r",
     LUA_TIMED("s = 0; item = {}\n"
               "for a = 1, 1000 do\n"
               "  for b = 1, 1000 do item[b] = b + a end\n"
               "  for b = 1, 1000 do s = s + item[b] end\n"
               "end\n")},
};

// The main code ends on the entry after its last instruction, where the thread parks.
bool parkedAtTheEnd(const YThread& thread)
{
  return thread.pc() + 1 >= static_cast<int>(thread.code().size());
}

// One run of the script on a fresh thread: its processor time in seconds.
double interpreterSeconds()
{
  YThread thread("bench-work.mps", nullptr);
  thread.start();
  const double begin = benchtime::processorNanoseconds();
  while (!parkedAtTheEnd(thread))
    scriptTick();
  return (benchtime::processorNanoseconds() - begin) / 1e9;
}

// Lua runs as Debian's lua5.4 program.
std::optional<double> luaSeconds()
{
  std::FILE* lua = popen("lua5.4 bench-work.lua", "r");
  if (!lua) return std::nullopt;
  double seconds = 0.0;
  const int read = std::fscanf(lua, "%lf", &seconds);
  if (pclose(lua) != 0 || read != 1) return std::nullopt;
  return seconds;
}

double median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

void runWork(benchmark::State& state, const Work& work)
{
  std::ofstream("bench-work.mps", std::ios::binary) << work.script;
  std::ofstream("bench-work.lua", std::ios::binary) << work.lua;
  double total = 0.0;
  double luaTotal = 0.0;
  std::vector<double> ratios;
  for (auto _ : state) {
    // Lua's half of the pair, out of the line's time.
    const std::optional<double> lua = luaSeconds();
    if (!lua) {
      state.SkipWithError("lua5.4 did not run the work");
      break;
    }
    const double seconds = interpreterSeconds();
    state.SetIterationTime(seconds);
    total += seconds;
    luaTotal += *lua;
    if (*lua > 0.0) ratios.push_back(seconds / *lua);
  }
  const double perStatement = 1e9 / static_cast<double>(state.iterations()) / work.statements;
  state.counters["ns_per_statement"] = total * perStatement;
  state.counters["lua_ns_per_statement"] = luaTotal * perStatement;
  if (!ratios.empty()) state.counters["vs_lua"] = median(ratios);
  std::remove("bench-work.mps");
  std::remove("bench-work.lua");
}

// "--profile NAME" runs the interpreter's side of one kind of work once, without Lua, for a
// profiler (perf record, callgrind) to look at.
int profileOnce(const char* name)
{
  for (const Work& work : works) {
    if (std::string(work.name) != name) continue;
    std::ofstream("bench-work.mps", std::ios::binary) << work.script;
    std::printf("%s: %.5f s\n", name, interpreterSeconds());
    std::remove("bench-work.mps");
    return 0;
  }
  std::fprintf(stderr, "no work named %s\n", name);
  return 1;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 3 && std::string(argv[1]) == "--profile") return profileOnce(argv[2]);
  for (const Work& work : works) {
    benchmark::RegisterBenchmark(work.name, runWork, work)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
