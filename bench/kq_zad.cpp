// The script machine against Lua 5.4 on the same two programs, measured together in each run so
// that the ratio (machine time / Lua time, 1.0 is parity) holds whatever the machine's speed:
// a counting loop of 10^7 iterations and a recursive fib(25). The goal: a ratio of at most 1.3 on
// both.
#include <benchmark/benchmark.h>

#include <chrono>

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_zadasm.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kq_program = R"(class bench
label loop
  mov $d1,0
label top
  add $d1,1
  iflow $d1,10000000,const::top
  return $d1
label fib
  get $d1,0
  iflow $d1,2,const::small
  sub $d1,1
  callfunction const::fib,$d1
  push $d0
  get $d1,1
  sub $d1,2
  callfunction const::fib,$d1
  pop $d2
  add $d0,$d2
  pop 0
  return $d0
label small
  pop 0
  return $d1
)";

const char* const kq_luaprogram = R"(
function loop()
  local i = 0
  while i < 10000000 do i = i + 1 end
  return i
end
function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
)";

// Runs one machine label and the Lua function of the same name, timing both.
void compare(benchmark::State& state, const char* label, int argument, int expected)
{
    // The machine's blocks come from the engine heap, as in the game.
    kq_lowdriver_install();
    kq_plugin_install();
    kq_lowmem_init(32u << 20);
    kq_zad_install();
    kq_tgel* gel = kq_zadasm_load(kq_program);
    int start = kq_zadasm_label(gel, label);
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    luaL_dostring(lua, kq_luaprogram);
    double zadtime = 0, luatime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (argument >= 0) kq_zad_pushint(argument);
        kq_zad_execute(gel, start, 0, 0.0f, 0);
        auto t1 = Clock::now();
        lua_getglobal(lua, label);
        int nargs = 0;
        if (argument >= 0) {
            lua_pushinteger(lua, argument);
            nargs = 1;
        }
        lua_call(lua, nargs, 1);
        auto t2 = Clock::now();
        if (kq_zad_getvariabledresult() != expected || lua_tointeger(lua, -1) != expected)
            state.SkipWithError("wrong result");
        lua_pop(lua, 1);
        zadtime += std::chrono::duration<double>(t1 - t0).count();
        luatime += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = luatime > 0 ? zadtime / luatime : 0;
    lua_close(lua);
    kq_zad_freeall();
    kq_lowmem_reset();
    kq_plugin_uninstall();
    kq_lowdriver_uninstall();
}

void BM_loop_vs_lua(benchmark::State& state)
{
    compare(state, "loop", -1, 10000000);
}

void BM_fib25_vs_lua(benchmark::State& state)
{
    compare(state, "fib", 25, 75025);
}

} // namespace

BENCHMARK(BM_loop_vs_lua)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fib25_vs_lua)->Unit(benchmark::kMillisecond);
