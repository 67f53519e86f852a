/*
 * Turns each driver verb of one table into a hook function of its own, by passing the entry's
 * index as a template argument. A hook reads its parameters as the entry's cells describe, appends
 * the call to the live recorder and answers 0, or a root for the last two verbs. Hooks take no
 * recorder argument, so they reach it through a file-wide pointer that must be set while they are
 * registered.
 */
#include "tests/support/kq_eng3drecorder.h"

#include <iterator>
#include <utility>

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_plugin.h"

namespace {

KqEng3dRecorder* recorder = nullptr;

// A hook by its verb and its parameter cells in order: p a pointer, i an int, f a float.
struct recordedhook {
    const char* verb;
    const char* cells;
};

constexpr recordedhook recorded[] = {
    {"render3dinstall", ""},
    {"render3duninstall", ""},
    {"render3dstart", ""},
    {"render3dstop", ""},
    {"render3dshader", "piii"},
    {"render3dbegin", "i"},
    {"render3dvertex", "ffffffff"},
    {"render3dend", ""},
    {"render3ddrawstaticgeom", "p"},
    {"render3ddrawdynamicgeom", "p"},
    {"screenflush3d", ""},
    {"render3dclearscreen", ""},
    {"sqrt", "f"},
    {"fastsqrt", "f"},
};
// Index of "sqrt" in the table: entries below 12 get an int hook, those from 12 on a float one, so
// an int verb added before it must raise this number.
constexpr int RECORDEDSQRT = 12;

KqEng3dCall record(const recordedhook& hook)
{
    KqEng3dCall call{hook.verb, {}, nullptr};
    // The cell index counts pointers too, but values holds only numbers: for "piii", values[0] is
    // parameter 1.
    for (unsigned cell = 0; hook.cells[cell]; ++cell) {
        switch (hook.cells[cell]) {
        case 'p': call.pointer = kq_plugin_callbackgetvoidparameter(cell); break;
        case 'i': call.values.push_back(static_cast<float>(kq_plugin_callbackgetintparameter(cell))); break;
        default: call.values.push_back(kq_plugin_callbackgetfloatparameter(cell)); break;
        }
    }
    recorder->calls.push_back(call);
    return call;
}

template <int N>
int recordint(kq_tgelcontainer*, kq_tplugin*)
{
    record(recorded[N]);
    return 0;
}

// The roots answer as the console's driver does.
template <int N>
float recordroot(kq_tgelcontainer*, kq_tplugin*)
{
    const float x = record(recorded[N]).values[0];
    return N == RECORDEDSQRT ? kq_lowdriver_sqrt(x) : kq_lowdriver_fastsqrt(x);
}

int answercapability(kq_tgelcontainer*, kq_tplugin*)
{
    const int id = kq_plugin_callbackgetintparameter(0);
    // Ids outside 0 to 9 answer 0 instead of reading past the array.
    return id >= 0 && id < static_cast<int>(std::size(recorder->capability)) ? recorder->capability[id] : 0;
}

template <size_t... N>
std::vector<kq_tplugincallback*> registerhooks(std::index_sequence<N...>)
{
    auto insert = [](const char* verb, kq_tpluginfunction function) {
        return kq_plugin_callbackinsert((std::string("kq_driver_") + verb + "cb").c_str(), function);
    };
    // The casts give both branches one type. The capability query stays outside the table, so it
    // is answered but not recorded.
    return {insert(recorded[N].verb, N < RECORDEDSQRT ? reinterpret_cast<kq_tpluginfunction>(recordint<N>)
                                                      : reinterpret_cast<kq_tpluginfunction>(recordroot<N>))...,
            insert("extgetint", reinterpret_cast<kq_tpluginfunction>(answercapability))};
}

} // namespace

KqEng3dRecorder::KqEng3dRecorder()
{
    recorder = this;
    hooks_ = registerhooks(std::make_index_sequence<std::size(recorded)>{});
}

KqEng3dRecorder::~KqEng3dRecorder()
{
    // Hooks go before the pointer is cleared, since they dereference it unchecked.
    for (kq_tplugincallback* hook : hooks_) kq_plugin_callbackdelete(hook);
    recorder = nullptr;
}

std::vector<std::string> KqEng3dRecorder::verbs() const
{
    std::vector<std::string> verbs;
    for (const KqEng3dCall& call : calls) verbs.push_back(call.verb);
    return verbs;
}

std::vector<KqEng3dCall> KqEng3dRecorder::of(const std::string& verb) const
{
    std::vector<KqEng3dCall> chosen;
    for (const KqEng3dCall& call : calls)
        if (call.verb == verb) chosen.push_back(call);
    return chosen;
}
