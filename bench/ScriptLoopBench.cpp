// The interpreter against Lua 5.4 on the same loop: 2,500,000 rounds of four simple
// statements (assignments, arithmetic, a comparison), reported per statement. Both sides count
// processor time (Lua's os.clock), so that a loaded machine does not tilt the ratio. The
// interpreter's line runs in pairs, Lua then the interpreter, and gives the median of the
// pairs' ratios ("vs_lua"): a slow moment of the machine tilts one pair, not the figure. The
// loop gives the pass back every so many instructions, so the interpreter's side runs the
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

constexpr double statements = 2500.0 * 1000.0 * 4.0;

const char scriptLoop[] =
    "yield off\r"
    "s=0\r"
    "c=0\r"
    "for a 1 2500\r"
    "  for b 1 1000\r"
    "  [\r"
    "    s=s+b\r"
    "    t=b*2\r"
    "    if t>100\r"
    "      c=c+1\r"
    "  ]\r";

const char luaLoop[] =
    "local start = os.clock()\n"
    "s = 0; c = 0\n"
    "for a = 1, 2500 do\n"
    "  for b = 1, 1000 do\n"
    "    s = s + b\n"
    "    t = b * 2\n"
    "    if t > 100 then c = c + 1 end\n"
    "  end\n"
    "end\n"
    "print(os.clock() - start)\n";

// The main code ends on the entry after its last instruction, where the thread parks.
bool parkedAtTheEnd(const YThread& thread)
{
  return thread.pc() + 1 >= static_cast<int>(thread.code().size());
}

// One run of the loop on a fresh thread: its processor time in seconds.
double interpreterSeconds()
{
  YThread thread("bench-loop.mps", nullptr);
  thread.start();
  const double begin = benchtime::processorNanoseconds();
  while (!parkedAtTheEnd(thread))
    scriptTick();
  return (benchtime::processorNanoseconds() - begin) / 1e9;
}

// Lua runs as Debian's lua5.4 program; it times its own loop, so start-up is not counted.
std::optional<double> luaSeconds()
{
  std::FILE* lua = popen("lua5.4 bench-loop.lua", "r");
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

double nanosecondsPerStatement(double totalSeconds, const benchmark::State& state)
{
  return totalSeconds / static_cast<double>(state.iterations()) / statements * 1e9;
}

void writeScripts()
{
  std::ofstream("bench-loop.mps", std::ios::binary) << scriptLoop;
  std::ofstream("bench-loop.lua", std::ios::binary) << luaLoop;
}

void removeScripts()
{
  std::remove("bench-loop.mps");
  std::remove("bench-loop.lua");
}

void luaInterpreter(benchmark::State& state)
{
  writeScripts();
  double total = 0.0;
  for (auto _ : state) {
    const std::optional<double> seconds = luaSeconds();
    if (!seconds) {
      state.SkipWithError("lua5.4 did not run the loop");
      break;
    }
    state.SetIterationTime(*seconds);
    total += *seconds;
  }
  state.counters["ns_per_statement"] = nanosecondsPerStatement(total, state);
  removeScripts();
}

void scriptInterpreter(benchmark::State& state)
{
  writeScripts();
  double total = 0.0;
  std::vector<double> ratios;
  for (auto _ : state) {
    // Lua's half of the pair, out of the line's time.
    const std::optional<double> lua = luaSeconds();
    const double seconds = interpreterSeconds();
    state.SetIterationTime(seconds);
    total += seconds;
    if (lua && *lua > 0.0) ratios.push_back(seconds / *lua);
  }
  state.counters["ns_per_statement"] = nanosecondsPerStatement(total, state);
  if (!ratios.empty()) state.counters["vs_lua"] = median(ratios);
  removeScripts();
}

}  // namespace

BENCHMARK(luaInterpreter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(scriptInterpreter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
