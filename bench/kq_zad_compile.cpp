// The script compiler on a generated source of 10,000 lines (500 functions, each with locals, a
// loop, an if with elseif, a break, a select and infix expressions), beside Lua 5.4 compiling the
// same 500 functions written in Lua, measured together in each run: the ratio is compiler time /
// Lua time (1.0 is parity), and each side reports its source lines per second.
#include <benchmark/benchmark.h>

#include <chrono>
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

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kq_functions = 500;

// Twenty lines a function.
std::string kq_scriptsource()
{
    std::string text;
    for (int k = 0; k < kq_functions; k++) {
        std::string f = "f" + std::to_string(k);
        std::string m = std::to_string(k % 13 + 2);
        text += "declarefunction int," + f + ",int,n\nfunction " + f +
                ",n\ndim t,int\ndim i,int\nfor(i,0,<,n,1)\nt = t + (i * " + m +
                ") % 7\nif(t,>,100)\nt = t - 100\nelseif(t,==,50)\nbreak\nendif\nnext\nselect t\ncase 1\nt = 2\n"
                "default\nt = t + 1\nendselect\nreturn(t)\nendfunction\n";
    }
    return text;
}

std::string kq_luasource()
{
    std::string text;
    for (int k = 0; k < kq_functions; k++)
        text += "function f" + std::to_string(k) + "(n)\n  local t = 0\n  for i = 0, n - 1 do\n    t = t + (i * " +
                std::to_string(k % 13 + 2) +
                ") % 7\n    if t > 100 then\n      t = t - 100\n    elseif t == 50 then\n      break\n    end\n  end\n"
                "  if t == 1 then\n    t = 2\n  else\n    t = t + 1\n  end\n  return t\nend\n";
    return text;
}

int kq_lines(const std::string& text)
{
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

void BM_compile10000lines_vs_lua(benchmark::State& state)
{
    kq_lowdriver_install();
    kq_plugin_install();
    kq_console_install();
    kq_lowmem_init(64u << 20);
    kq_zad_install();
    const std::string script = kq_scriptsource();
    const std::string lua = kq_luasource();
    lua_State* luastate = luaL_newstate();
    double zadtime = 0, luatime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        kq_zad_precompile(kq_winbox_texteditorcreatefrombuffer(script.data(), static_cast<int>(script.size())));
        kq_tgel* gel = kq_zad_finishprecompilation();
        auto t1 = Clock::now();
        bool loaded = luaL_loadbuffer(luastate, lua.data(), lua.size(), "bench") == LUA_OK;
        auto t2 = Clock::now();
        if (!gel || !loaded) state.SkipWithError("the source did not compile");
        lua_pop(luastate, 1);
        kq_zad_freeall();
        zadtime += std::chrono::duration<double>(t1 - t0).count();
        luatime += std::chrono::duration<double>(t2 - t1).count();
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

} // namespace

BENCHMARK(BM_compile10000lines_vs_lua)->Unit(benchmark::kMillisecond);
