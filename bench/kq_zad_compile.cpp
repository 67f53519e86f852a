// The script compiler on generated sources, beside Lua 5.4 compiling the same program written in
// Lua (luaL_loadbuffer), measured together in each run in CPU time: the ratio is compiler time / Lua time (1.0
// is parity), and each side reports its source lines per second. Sources: 10,000 lines (500
// functions, each with locals, a loop, an if with elseif, a break, a select and infix expressions),
// and 100,000 lines (3,984 functions of 25 lines with a for loop, an if with elseif, a while loop,
// a select and a method call on an object of one of 50 classes, each class a type, its scope and a
// method). The goal: 300,000 source lines a second on both sources.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <string>

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include "driver/kq_lowdriver.h"
#include "engine/compiler/kq_zad_compile.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_zadprogram.h"

namespace {

// Each side's CPU time: on a loaded machine the wall clock also counts other programs' turns.
double kq_cputime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Twenty lines a function.
std::string kq_scriptsource(int functions)
{
    std::string text;
    for (int k = 0; k < functions; k++) {
        std::string f = "f" + std::to_string(k);
        std::string m = std::to_string(k % 13 + 2);
        text += "declarefunction int," + f + ",int,n\nfunction " + f +
                ",n\ndim t,int\ndim i,int\nfor(i,0,<,n,1)\nt = t + (i * " + m +
                ") % 7\nif(t,>,100)\nt = t - 100\nelseif(t,==,50)\nbreak\nendif\nnext\nselect t\ncase 1\nt = 2\n"
                "default\nt = t + 1\nendselect\nreturn(t)\nendfunction\n";
    }
    return text;
}

std::string kq_luasource(int functions)
{
    std::string text;
    for (int k = 0; k < functions; k++)
        text += "function f" + std::to_string(k) + "(n)\n  local t = 0\n  for i = 0, n - 1 do\n    t = t + (i * " +
                std::to_string(k % 13 + 2) +
                ") % 7\n    if t > 100 then\n      t = t - 100\n    elseif t == 50 then\n      break\n    end\n  end\n"
                "  if t == 1 then\n    t = 2\n  else\n    t = t + 1\n  end\n  return t\nend\n";
    return text;
}

constexpr int kq_classes = 50;
constexpr int kq_largefunctions = 3984; // 8 lines a class, 25 a function: 100,000 lines in all

std::string kq_largeluasource()
{
    std::string text;
    for (int c = 0; c < kq_classes; c++) {
        std::string n = std::to_string(c);
        text += "local C" + n + " = {}\nC" + n + ".__index = C" + n + "\nfunction C" + n +
                ".get(s, v)\n  local r = v * " + std::to_string(c % 5 + 2) + " + 1\n  return r\nend\n\n\n";
    }
    for (int k = 0; k < kq_largefunctions; k++)
        text += "function g" + std::to_string(k) + "(n)\n  local t = 0\n  local o = setmetatable({}, C" +
                std::to_string(k % kq_classes) + ")\n  for i = 0, n - 1 do\n    t = t + (i * " +
                std::to_string(k % 13 + 2) +
                ") % 7\n    if t > 100 then\n      t = t - 100\n    elseif t == 50 then\n      break\n    end\n  end\n"
                "  while t > 10 do\n    t = t - 3\n  end\n  if t == 1 then\n    t = 2\n  elseif t == 2 then\n"
                "    t = o:get(t)\n  else\n    t = t + 1\n  end\n  return t\nend\n";
    return text;
}

int kq_lines(const std::string& text)
{
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// Compiles both sources in each iteration. The heap, larger than the console's memory to hold the
// largest compilation, comes from the host's allocator.
void kq_compilebeside(benchmark::State& state, const std::string& script, const std::string& lua)
{
    kq_lowdriver_install();
    kq_plugin_install();
    ptr_tplugin->rawalloc = [](int bytes) { return std::malloc(static_cast<size_t>(bytes)); };
    ptr_tplugin->rawdealloc = [](void* block) { std::free(block); };
    ptr_tplugin->rawrealloc = [](void* block, int bytes) { return std::realloc(block, static_cast<size_t>(bytes)); };
    kq_console_install();
    kq_lowmem_init(256u << 20);
    kq_zad_install();
    lua_State* luastate = luaL_newstate();
    // One compilation first, untimed: the heap's bytes get their fill pattern as they are first
    // reached, as the peer's pages are first touched by its allocator, and neither is the compile.
    kq_zad_precompile(kq_winbox_texteditorcreatefrombuffer(script.data(), static_cast<int>(script.size())));
    kq_zad_finishprecompilation();
    kq_zad_freeall();
    double zadtime = 0, luatime = 0;
    for (auto _ : state) {
        const double t0 = kq_cputime();
        const int compiled =
            kq_zad_precompile(kq_winbox_texteditorcreatefrombuffer(script.data(), static_cast<int>(script.size())));
        kq_tgel* gel = kq_zad_finishprecompilation();
        const double t1 = kq_cputime();
        bool loaded = luaL_loadbuffer(luastate, lua.data(), lua.size(), "bench") == LUA_OK;
        const double t2 = kq_cputime();
        if (!compiled || !gel || !loaded) state.SkipWithError("the source did not compile");
        lua_pop(luastate, 1);
        kq_zad_freeall();
        zadtime += t1 - t0;
        luatime += t2 - t1;
    }
    double runs = static_cast<double>(state.iterations());
    state.counters["ratio"] = luatime > 0 ? zadtime / luatime : 0;
    state.counters["lines_per_s"] = zadtime > 0 ? kq_lines(script) * runs / zadtime : 0;
    state.counters["lua_lines_per_s"] = luatime > 0 ? kq_lines(lua) * runs / luatime : 0;
    lua_close(luastate);
    kq_zad_uninstall();
    kq_lowmem_reset();
    kq_console_uninstall();
    kq_plugin_uninstall();
    kq_lowdriver_uninstall();
}

void BM_compile10000lines_vs_lua(benchmark::State& state)
{
    kq_compilebeside(state, kq_scriptsource(500), kq_luasource(500));
}

void BM_compile100000lines_vs_lua(benchmark::State& state)
{
    kq_compilebeside(state, kq_zadprogram_source(kq_classes, kq_largefunctions), kq_largeluasource());
}

} // namespace

BENCHMARK(BM_compile10000lines_vs_lua)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_compile100000lines_vs_lua)->Unit(benchmark::kMillisecond);
