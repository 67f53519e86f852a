// The render modes' names and the lookups between names and modes.
#include "engine/render/kq_rendermode.h"

#include "engine/core/kq_str.h"

namespace {

// Both directions of lookup share one table whose row number is the mode number, so its rows must
// stay in the order of the kq_rendermode enum. The exported functions only choose a column, by
// pointer to member, and pass it to one shared search or one shared writer.
struct trendermodename {
    const char* name;
    const char* shortname;
};

// By mode: the long name, then the short name.
constexpr trendermodename rendermode_names[KQ_RENDER_NBMODE] = {
    {"null", "nl"},           {"wire", "wr"},          {"flat", "f"},
    {"flattrans", "ft"},      {"flatadd", "fa"},       {"flatsub", "fs"},
    {"flatmul", "fu"},        {"gour", "g"},           {"gourtrans", "gt"},
    {"gouradd", "ga"},        {"goursub", "gs"},       {"gourmul", "gu"},
    {"map", "m"},             {"maptrans", "mt"},      {"mapadd", "ma"},
    {"mapsub", "ms"},         {"mapmul", "mu"},        {"mapbinary", "mb"},
    {"mapalpha", "mh"},       {"gourmap", "gm"},       {"gourmaptrans", "gmt"},
    {"gourmapadd", "gma"},    {"gourmapsub", "gms"},   {"gourmapmul", "gmu"},
    {"gourmapbinary", "gmb"}, {"gourmapalpha", "gmh"},
};

// Scans from mode 0 and returns the row of the first match: "GT" in the short column gives 8,
// KQ_RENDER_GOURTRANS.
int rendermode_find(const char* name, const char* trendermodename::*column)
{
    if (!name) return -1;
    for (int render = 0; render < KQ_RENDER_NBMODE; ++render)
        if (kq_str_cmpcase(rendermode_names[render].*column, name) == 0) return render;
    return -1;
}

void rendermode_write(int render, const char* trendermodename::*column, char* out)
{
    if (!out) return;
    // The mode is checked before it indexes the table, so -1 from a failed search writes an empty
    // string.
    kq_str_copy(out, kq_render_isvalidmode(render) ? rendermode_names[render].*column : "");
}

} // namespace

// Searches short names only: "ms" gives 15, while "mapsub" gives -1.
int kq_baseed_getrendershortnameindex(const char* name) { return rendermode_find(name, &trendermodename::shortname); }

int kq_baseed_getrendernameindex(const char* name) { return rendermode_find(name, &trendermodename::name); }

void kq_baseed_getindexedrendershortname(int n, char* out) { rendermode_write(n, &trendermodename::shortname, out); }

void kq_baseed_getindexedrendername(int n, char* out) { rendermode_write(n, &trendermodename::name, out); }
