// The level text file: the current level's models, actors, lights, shadows, pictures, key paths,
// waypoint graphs and event boxes as lines of the engine's call syntax, "keyword(arguments)", one
// block per object. Export writes every object; import updates the objects a file names and creates
// the missing ones.
//
// Three written lines keep an odd form that stored files carry, and the reader takes them as they
// are: an event box's "enabled" flag between quotes, a comma right after "nodepos(", and a quote
// before the closing parenthesis of "nodelink".
#include <string>

#include "engine/core/kq_str.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/script/kq_zad_line.h"

namespace {

// Keys of a path the file may name: beyond them the empty keys before one would exhaust memory.
constexpr int LEVELTEXT_MAXKEYINDEX = 65535;

// Export and import both build the name here, so an import reads the file that an export of the
// same level wrote: a level named town gives town.cfg. The buffer should hold KQ_STR_BUFFERSIZE
// characters, as both callers provide.
void leveltext_filename(char* name, kq_tbase* base)
{
    kq_str_copy(name, kq_base_getname(base));
    kq_str_append(name, ".cfg");
}

// ---- Writer ------------------------------------------------------------------------------------------

// One line "keyword(arguments)"; a keyword without arguments stands bare.
class leveltext_line {
public:
    // Arguments are chained onto the keyword and to() sends the result: "animationsize" with
    // integer(3) and integer(4) becomes animationsize(3,4). The reader's dispatch function further
    // down has the same name and hides this class from there on, so code that writes lines has to
    // stay above it.
    explicit leveltext_line(const char* keyword) : text(keyword) {}
    leveltext_line& quoted(const char* value)
    {
        next();
        text += '"';
        // A null string is written as an empty one, so the argument still takes its place and
        // those after it keep their numbers for the reader.
        text += value != nullptr ? value : "";
        text += '"';
        return *this;
    }
    leveltext_line& integer(int value)
    {
        next();
        appendnumber(value, kq_str_appenddec);
        return *this;
    }
    // Any nonzero value is stored as 1, so the file holds just 0 or 1 for a switch.
    leveltext_line& flag(int value) { return integer(value != 0 ? 1 : 0); }
    leveltext_line& real(float value)
    {
        next();
        appendnumber(value, kq_str_appendfloat);
        return *this;
    }
    leveltext_line& reals(float x, float y, float z) { return real(x).real(y).real(z); }
    leveltext_line& integers(int x, int y, int z) { return integer(x).integer(y).integer(z); }
    // Raw characters inside the parentheses, for the odd stored forms.
    leveltext_line& raw(const char* characters)
    {
        // Unlike the other arguments this skips next(), so no comma goes in front: a quote added
        // after the radius of a link gives nodelink("a","b",radius") once to() closes the line.
        opened();
        text += characters;
        return *this;
    }
    // The last call of a chain. The parenthesis is closed only if an argument opened it, which
    // leaves words such as endmodel bare. A second call on the same object would add another
    // parenthesis.
    void to(kq_twbtexteditor* doc)
    {
        if (open) text += ')';
        kq_winbox_texteditorinsertline(doc, text.c_str(), -1, -1, -1);
    }

private:
    template <class T, class Append> void appendnumber(T value, Append append)
    {
        // Zeroed because the conversion functions append: the number has to start from an empty
        // string.
        char number[KQ_STR_BUFFERSIZE] = {};
        append(number, value);
        text += number;
    }
    void opened()
    {
        if (!open) text += '(';
        open = true;
    }
    void next()
    {
        // A comma is needed only between two arguments. After raw(",") the text already ends in
        // one, so the first coordinate follows it directly and the line reads nodepos(,x,y,z).
        if (open && text.back() != '(' && text.back() != ',') text += ',';
        opened();
    }

    std::string text;
    bool open = false;
};

// Writes the field block inside a record, with the kind built into its first and last keywords:
// "actor" gives beginactorfield and endactorfield, the words leveltext_fieldline looks for. A
// record without a field writes nothing, and importing it then leaves whatever field the object
// has.
void leveltext_writefield(kq_twbtexteditor* doc, kq_tfield* field, const char* kind)
{
    if (field == nullptr) return;
    const std::string begin = std::string("begin") + kind + "field", end = std::string("end") + kind + "field";
    leveltext_line(begin.c_str()).quoted(kq_field_getname(field)).to(doc);
    for (int k = 0; k < kq_field_getnbkey(field); ++k) {
        int32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
        kq_field_getindexedkeycolor(field, k, &c0, &c1, &c2, &c3);
        // Name, value, control, id and four colour parts make eight arguments, the most the reader
        // takes from one line. A ninth would need a larger LEVELTEXT_NBARGUMENT.
        leveltext_line("field")
            .quoted(kq_field_getindexedkeyname(field, k))
            .quoted(kq_field_getindexedkeyvalue(field, k))
            .quoted(kq_field_getindexedkeycontrol(field, k))
            .integer(kq_field_getindexedkeyid(field, k))
            .integer(c0).integer(c1).integer(c2).integer(c3)
            .to(doc);
    }
    leveltext_line(end.c_str()).to(doc);
}

// Opens a record: an empty line, the begin line and the name line.
void leveltext_begin(kq_twbtexteditor* doc, const char* keyword, const char* name)
{
    kq_winbox_texteditorinsertline(doc, "", -1, -1, -1);
    // The two names do different work on import: the one on the begin line finds or creates the
    // object, the one on the name line is then given to it. They are equal here, but a file with
    // beginmodel("a") and name("b") renames a to b.
    leveltext_line(keyword).quoted(name).to(doc);
    leveltext_line("name").quoted(name).to(doc);
}

// The keywords must match those tested in leveltext_model, which drops a word it does not know
// without a message. The same holds for each writer below and its reader.
void leveltext_writemodel(kq_twbtexteditor* doc, kq_tmodel* model)
{
    leveltext_begin(doc, "beginmodel", kq_model_getname(model));
    leveltext_line("dynamiclighttype").integer(kq_model_getdynamiclighttype(model)).to(doc);
    leveltext_line("flagmirrorcolcylinder").flag(kq_model_getflagmirrorcolcylinder(model)).to(doc);
    leveltext_line("flagdynamiccollision").flag(kq_model_getflagdynamiccollision(model)).to(doc);
    leveltext_line("mass").integer(kq_model_getmass(model)).to(doc);
    float height = 0.0f, radius = 0.0f;
    kq_model_getcolcylinder(model, &height, &radius);
    leveltext_line("colcylinder").real(height).real(radius).to(doc);
    leveltext_writefield(doc, kq_model_getfield(model), "model");
    leveltext_line("endmodel").to(doc);
}

// The model is stored by name rather than by index, so the actor still finds it in a level whose
// models stand in another order.
void leveltext_writeactor(kq_twbtexteditor* doc, kq_tbase* base, kq_tactor* actor)
{
    leveltext_begin(doc, "beginactor", kq_actor_getname(actor));
    leveltext_line("modelname").quoted(kq_actor_getmodelname(base, actor)).to(doc);
    leveltext_line("classname").quoted(kq_actor_getclassname(actor)).to(doc);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_actor_getfirstpos(actor, &x, &y, &z);
    leveltext_line("firstpos").reals(x, y, z).to(doc);
    int ax = 0, ay = 0, az = 0;
    kq_actor_getfirstang(actor, &ax, &ay, &az);
    leveltext_line("firstang").integers(ax, ay, az).to(doc);
    leveltext_writefield(doc, kq_actor_getfield(actor), "actor");
    leveltext_line("endactor").to(doc);
}

// The four switches are written as 0 or 1, and the reader turns each back into one of a pair of
// calls, so a 0 in the file actively switches the property off.
void leveltext_writelight(kq_twbtexteditor* doc, kq_tlight* light)
{
    leveltext_begin(doc, "beginlight", kq_light_getname(light));
    leveltext_line("enabled").flag(kq_light_isenabled(light)).to(doc);
    leveltext_line("projecttoworld").flag(kq_light_isworld(light)).to(doc);
    leveltext_line("projecttoactor").flag(kq_light_isactor(light)).to(doc);
    leveltext_line("projectshadow").flag(kq_light_isshadow(light)).to(doc);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_light_getfirstpos(light, &x, &y, &z);
    leveltext_line("firstpos").reals(x, y, z).to(doc);
    leveltext_line("radius").real(kq_light_getradius(light)).to(doc);
    int r = 0, g = 0, b = 0;
    kq_light_getcolor(light, &r, &g, &b);
    leveltext_line("color").integers(r, g, b).to(doc);
    leveltext_writefield(doc, kq_light_getfield(light), "light");
    leveltext_line("endlight").to(doc);
}

// A shadow has no name of its own: the pair of sector and object identifies it. The pair stands on
// the begin line to find the shadow and again on the target line, which sets it, as the name line
// does for other records.
void leveltext_writeshadow(kq_twbtexteditor* doc, kq_tbase* base, int n)
{
    char sector[KQ_STR_BUFFERSIZE] = {}, object[KQ_STR_BUFFERSIZE] = {};
    kq_base_getshadowname(base, n, sector, object);
    kq_winbox_texteditorinsertline(doc, "", -1, -1, -1);
    leveltext_line("beginshadow").quoted(sector).quoted(object).to(doc);
    leveltext_line("target").quoted(sector).quoted(object).to(doc);
    leveltext_line("material").quoted(kq_base_getshadowmaterialname(base, n)).to(doc);
    leveltext_line("render").integer(kq_base_getshadowrender(base, n)).to(doc);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_base_getshadowpos(base, n, &x, &y, &z);
    leveltext_line("pos").reals(x, y, z).to(doc);
    int ax = 0, ay = 0, az = 0;
    kq_base_getshadowang(base, n, &ax, &ay, &az);
    leveltext_line("ang").integers(ax, ay, az).to(doc);
    int a = 0, r = 0, g = 0, b = 0;
    kq_base_getshadowcolor(base, n, &a, &r, &g, &b);
    // Four parts with a first, the order in which the reader passes them back. A light's colour
    // has three.
    leveltext_line("color").integer(a).integer(r).integer(g).integer(b).to(doc);
    leveltext_line("endshadow").to(doc);
}

// The record is named after the picture, but its other values belong to the material that holds
// it, which is why the reader keeps both at hand.
void leveltext_writebitmap(kq_twbtexteditor* doc, kq_tmaterial3d* material)
{
    leveltext_begin(doc, "beginbitmap", kq_bitmap_getname(kq_material3d_getbitmap(material)));
    leveltext_line("animationtypeblock").flag(kq_material3d_isanimationtypeblock(material)).to(doc);
    leveltext_line("animationtypescroll").flag(kq_material3d_isanimationtypescroll(material)).to(doc);
    leveltext_line("animationtypewave").flag(kq_material3d_isanimationtypewave(material)).to(doc);
    leveltext_line("animationtypetexture").flag(kq_material3d_isanimationtypetexture(material)).to(doc);
    leveltext_line("animationspeed").integer(kq_material3d_getanimationspeed(material)).to(doc);
    int32_t sx = 0, sy = 0;
    kq_material3d_getanimationsize(material, &sx, &sy);
    leveltext_line("animationsize").integer(sx).integer(sy).to(doc);
    leveltext_line("mipmap").integer(kq_material3d_getmipmap(material)).to(doc);
    leveltext_line("filtering").integer(kq_material3d_getfiltering(material)).to(doc);
    leveltext_line("compression").integer(kq_material3d_getcompression(material)).to(doc);
    leveltext_line("dynamic").integer(kq_material3d_isdynamic(material)).to(doc);
    leveltext_line("endbitmap").to(doc);
}

// Keys carry their index and are written upwards from 0. The order matters on import, where key 0
// empties the path before the others are added, so the file's keys replace the old ones.
void leveltext_writepath(kq_twbtexteditor* doc, kq_tpath* path)
{
    leveltext_begin(doc, "beginpath", kq_path_getname(path));
    leveltext_line("animationspeed").integer(kq_path_getanimationspeed(path)).to(doc);
    for (int k = 0; k < kq_path_getnbkey(path); ++k) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        int a1 = 0, a2 = 0, a3 = 0;
        kq_path_getkey(path, k, &x, &y, &z, &a1, &a2, &a3);
        leveltext_line("key").integer(k).reals(x, y, z).integers(a1, a2, a3).to(doc);
    }
    leveltext_line("endpath").to(doc);
}

// The lines after a node line describe that node until the next one, so nodeid, nodepos and
// noderadius need no name of their own.
void leveltext_writepathfind(kq_twbtexteditor* doc, kq_tpathfind* graph)
{
    leveltext_begin(doc, "beginpathfind", kq_pathfind_getname(graph));
    const int count = kq_pathfind_getnbnode(graph);
    for (int n = 0; n < count; ++n) {
        leveltext_line("node").quoted(kq_pathfind_getnodename(graph, n)).to(doc);
        leveltext_line("nodeid").integer(kq_pathfind_getnodeid(graph, n)).to(doc);
        float x = 0.0f, y = 0.0f, z = 0.0f;
        kq_pathfind_getnodepos(graph, n, &x, &y, &z);
        leveltext_line("nodepos").raw(",").reals(x, y, z).to(doc);
        leveltext_line("noderadius").real(kq_pathfind_getnoderadius(graph, n)).to(doc);
    }
    // Links are written in a second pass, after every node. The reader looks up both ends by name
    // and drops a link whose end is not there yet: a link from node 0 to node 2 would be lost if
    // it stood right after node 0.
    for (int n = 0; n < count; ++n)
        for (int l = 0; l < kq_pathfind_getnodenblink(graph, n); ++l)
            leveltext_line("nodelink")
                .quoted(kq_pathfind_getnodename(graph, n))
                .quoted(kq_pathfind_getnodename(graph, kq_pathfind_getnodelink(graph, n, l)))
                .real(kq_pathfind_getnodelinkradius(graph, n, l))
                .raw("\"")
                .to(doc);
    leveltext_line("endpathfind").to(doc);
}

void leveltext_writeeventbox(kq_twbtexteditor* doc, kq_teventbox* box)
{
    leveltext_begin(doc, "begineventbox", kq_eventbox_getname(box));
    leveltext_line("enabled").quoted(kq_eventbox_isenabled(box) != 0 ? "1" : "0").to(doc);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    kq_eventbox_getfirstpos(box, &x, &y, &z);
    leveltext_line("firstpos").reals(x, y, z).to(doc);
    leveltext_line("type").integer(kq_eventbox_gettype(box)).to(doc);
    leveltext_line("radius").real(kq_eventbox_getradius(box)).to(doc);
    // The variables of the position are used again for the size, so this call has to come after
    // the firstpos line is written.
    kq_eventbox_getsize(box, &x, &y, &z);
    leveltext_line("size").reals(x, y, z).to(doc);
    int ax = 0, ay = 0, az = 0;
    kq_eventbox_getang(box, &ax, &ay, &az);
    leveltext_line("angle").integers(ax, ay, az).to(doc);
    leveltext_line("collisionid").integer(kq_eventbox_getcollisionid(box)).to(doc);
    leveltext_writefield(doc, kq_eventbox_getfield(box), "eventbox");
    leveltext_line("endeventbox").to(doc);
}

// Models go first because the reader needs them: a new actor is inserted with model 0, and a
// modelname line counts only if that model is already in the level.
void leveltext_write(kq_twbtexteditor* doc, kq_tbase* base)
{
    for (int n = 0; n < kq_base_getnbmodel(base); ++n) leveltext_writemodel(doc, kq_base_getindexedmodel(base, n));
    for (int n = 0; n < kq_base_getnbactor(base); ++n)
        leveltext_writeactor(doc, base, kq_base_getindexedactor(base, n));
    for (int n = 0; n < kq_base_getnblight(base); ++n) leveltext_writelight(doc, kq_base_getindexedlight(base, n));
    for (int n = 0; n < kq_base_getnbshadow(base); ++n) leveltext_writeshadow(doc, base, n);
    for (int n = 0; n < kq_base_getnbbitmap(base); ++n)
        leveltext_writebitmap(doc, kq_base_getindexedbitmapmaterial3d(base, n));
    for (int n = 0; n < kq_base_getnbpath(base); ++n) leveltext_writepath(doc, kq_base_getindexedpath(base, n));
    for (int n = 0; n < kq_base_getnbpathfind(base); ++n)
        leveltext_writepathfind(doc, kq_base_getindexedpathfind(base, n));
    for (int n = 0; n < kq_base_getnbeventbox(base); ++n)
        leveltext_writeeventbox(doc, kq_base_getindexedeventbox(base, n));
}

// ---- Reader ------------------------------------------------------------------------------------------

constexpr int LEVELTEXT_NBARGUMENT = 8;

// A line cut into its keyword and arguments 1 to 8 (empty when absent). An argument whose closing
// quote is missing still gives its text.
struct leveltext_fields {
    char keyword[KQ_STR_BUFFERSIZE];
    // One place more than the argument count, so that arguments are numbered from 1 as
    // kq_zad_getfield numbers them, with 0 for the keyword.
    char argument[LEVELTEXT_NBARGUMENT + 1][KQ_STR_BUFFERSIZE];

    // False for a line without a keyword, such as the empty line before each record; the arguments
    // must not be used then, as they were not read.
    bool read(const char* line)
    {
        if (kq_zad_getfield(keyword, line, 0) < 0 || keyword[0] == 0) return false;
        // All eight places are fetched for each line, however few the line has. The caller reuses
        // one object for the whole file, and an argument of an earlier line must not show through.
        for (int n = 1; n <= LEVELTEXT_NBARGUMENT; ++n) kq_zad_getfield(argument[n], line, n);
        return true;
    }
    bool is(const char* name) const { return kq_str_cmpcase(keyword, name) == 0; }
    const char* text(int n) const { return argument[n]; }
    int integer(int n) const { return kq_str_dectoint(argument[n]); }
    // Any nonzero number counts as set, so a hand-written 2 works like the 1 that export writes.
    bool flag(int n) const { return integer(n) != 0; }
    float real(int n) const { return kq_str_dectofloat(argument[n]); }
};

// What the lines read so far have made current.
struct leveltext_state {
    // The level being changed. The lines are applied to it as they are read, with no copy to go
    // back to.
    kq_tbase* base;
    kq_tmodel* model = nullptr;
    kq_tactor* actor = nullptr;
    bool actorblock = false;  // an actor block whose actor could not be made: its lines go unread
    kq_tlight* light = nullptr;
    // Shadows are reached by index, not by pointer; -1 means that none is current.
    int shadow = -1;
    kq_tmaterial3d* material = nullptr;
    // The picture of the current material, kept for the name line alone and cleared together with
    // the material.
    kq_tbitmap* picture = nullptr;
    kq_tpath* path = nullptr;
    kq_tpathfind* graph = nullptr;
    // The node that nodeid, nodepos and noderadius apply to; -1 until a node line comes.
    int node = -1;
    kq_teventbox* eventbox = nullptr;
    // The open field block, shared by the four kinds of record that can have one: models, actors,
    // lights and event boxes. It is set from the begin line of the block to its end line.
    kq_tfield* field = nullptr;
};

// Updates the key of that name or adds it, so keys that the file does not mention stay in the
// field.
void leveltext_setkey(kq_tfield* field, const leveltext_fields& f)
{
    int key = kq_field_getkeyindex(field, f.text(1));
    if (key < 0) {
        kq_field_insertkey(field, f.text(1), "", "");
        // The position of the new key is looked up by name rather than assumed; if the key is
        // still not there, the line is dropped.
        key = kq_field_getkeyindex(field, f.text(1));
        if (key < 0) return;
    }
    kq_field_setindexedkeyvalue(field, key, f.text(2));
    kq_field_setindexedkeycontrol(field, key, f.text(3));
    kq_field_setindexedkeyid(field, key, f.integer(4));
    kq_field_setindexedkeycolor(field, key, f.integer(5), f.integer(6), f.integer(7), f.integer(8));
}

// The field lines of a record whose field is `field` (attached by `attach` when the record has none):
// true when the line was one of them.
template <class Get, class Attach>
bool leveltext_fieldline(leveltext_state& s, const leveltext_fields& f, const char* kind, Get get, Attach attach)
{
    // Both keywords are built from the kind, so one function serves all four records: "light"
    // gives beginlightfield and endlightfield, as in leveltext_writefield.
    const std::string begin = std::string("begin") + kind + "field", end = std::string("end") + kind + "field";
    if (f.is(begin.c_str())) {
        kq_tfield* field = get();
        // An existing field is kept and its keys are updated in place; a new one is made and
        // attached only when the record has none.
        if (field == nullptr) {
            field = kq_field_new();
            attach(field);
        }
        kq_field_setname(field, f.text(1));
        s.field = field;
        return true;
    }
    // Without an open field the line is not for this function, and the caller goes on to test its
    // end keyword. With one open, any line that gets this far is taken, known or not.
    if (s.field == nullptr) return false;
    if (f.is("field")) leveltext_setkey(s.field, f);
    if (f.is(end.c_str())) s.field = nullptr;
    return true;
}

// The end keyword of a record, taken only while no field is open.
bool leveltext_ends(const leveltext_state& s, const leveltext_fields& f, const char* end)
{
    return s.field == nullptr && f.is(end);
}

// Applies one line to the current model. The field lines are handled inside a condition of the
// chain, whose body is empty because the work is done by then; a true result also keeps the end
// keyword from being tested.
void leveltext_model(leveltext_state& s, const leveltext_fields& f)
{
    kq_tmodel* m = s.model;
    if (f.is("name")) kq_model_setname(m, f.text(1));
    else if (f.is("dynamiclighttype")) kq_model_setdynamiclighttype(m, f.integer(1));
    else if (f.is("flagmirrorcolcylinder")) f.flag(1) ? kq_model_setflagmirrorcolcylinder(m) : kq_model_unsetflagmirrorcolcylinder(m);
    else if (f.is("flagdynamiccollision")) f.flag(1) ? kq_model_setflagdynamiccollision(m) : kq_model_unsetflagdynamiccollision(m);
    else if (f.is("mass")) kq_model_setmass(m, f.integer(1));
    else if (f.is("colcylinder")) kq_model_setcolcylinder(m, f.real(1), f.real(2));
    else if (leveltext_fieldline(s, f, "model", [m] { return kq_model_getfield(m); },
                                 [m](kq_tfield* field) { kq_model_setfield(m, field); })) {
    } else if (leveltext_ends(s, f, "endmodel")) s.model = nullptr;
}

// Called for the whole actor block, even when there is no actor to change, so it must test for
// null before anything else.
void leveltext_actor(leveltext_state& s, const leveltext_fields& f)
{
    kq_tactor* a = s.actor;
    // Only the end line matters for a refused actor. The others are dropped here, since words such
    // as firstpos also belong to lights and event boxes and must not reach another open record.
    if (a == nullptr) {
        if (f.is("endactor")) s.actorblock = false;
    } else if (f.is("name")) kq_actor_setname(a, f.text(1));
    else if (f.is("modelname")) {
        // A model the level does not have is ignored: an existing actor keeps its model, and a new
        // one stays with model 0.
        if (kq_base_getnamedmodel(s.base, f.text(1)) != nullptr) kq_actor_setmodelname(s.base, a, f.text(1));
    } else if (f.is("classname")) kq_actor_setclassname(a, f.text(1));
    else if (f.is("firstpos")) kq_actor_setfirstpos(a, f.real(1), f.real(2), f.real(3));
    else if (f.is("firstang")) kq_actor_setfirstang(a, f.integer(1), f.integer(2), f.integer(3));
    else if (leveltext_fieldline(s, f, "actor", [a] { return kq_actor_getfield(a); },
                                 [a](kq_tfield* field) { kq_actor_setfield(a, field); })) {
    } else if (leveltext_ends(s, f, "endactor")) {
        // Both go together: actorblock alone would keep taking the lines that follow.
        s.actor = nullptr;
        s.actorblock = false;
    }
}

// Each switch calls one of two functions, so 0 turns a property off rather than leaving it as it
// was.
void leveltext_light(leveltext_state& s, const leveltext_fields& f)
{
    kq_tlight* l = s.light;
    if (f.is("name")) kq_light_setname(l, f.text(1));
    else if (f.is("enabled")) f.flag(1) ? kq_light_enable(l) : kq_light_disable(l);
    else if (f.is("projecttoworld")) f.flag(1) ? kq_light_setworld(l) : kq_light_unsetworld(l);
    else if (f.is("projecttoactor")) f.flag(1) ? kq_light_setactor(l) : kq_light_unsetactor(l);
    else if (f.is("projectshadow")) f.flag(1) ? kq_light_setshadow(l) : kq_light_unsetshadow(l);
    else if (f.is("firstpos")) kq_light_setfirstpos(l, f.real(1), f.real(2), f.real(3));
    else if (f.is("radius")) kq_light_setradius(l, f.real(1));
    else if (f.is("color")) kq_light_setcolor(l, f.integer(1), f.integer(2), f.integer(3));
    else if (leveltext_fieldline(s, f, "light", [l] { return kq_light_getfield(l); },
                                 [l](kq_tfield* field) { kq_light_setfield(l, field); })) {
    } else if (leveltext_ends(s, f, "endlight")) s.light = nullptr;
}

// Has no field block, so its end line needs no check for an open one. The index stays valid
// through the block because nothing here adds or removes a shadow.
void leveltext_shadow(leveltext_state& s, const leveltext_fields& f)
{
    kq_tbase* b = s.base;
    const int n = s.shadow;
    if (f.is("target")) kq_base_setshadowname(b, n, f.text(1), f.text(2));
    else if (f.is("material")) kq_base_setshadowmaterialname(b, n, f.text(1));
    else if (f.is("render")) kq_base_setshadowrender(b, n, f.integer(1));
    else if (f.is("pos")) kq_base_setshadowpos(b, n, f.real(1), f.real(2), f.real(3));
    else if (f.is("ang")) kq_base_setshadowang(b, n, f.integer(1), f.integer(2), f.integer(3));
    else if (f.is("color")) kq_base_setshadowcolor(b, n, f.integer(1), f.integer(2), f.integer(3), f.integer(4));
    else if (f.is("endshadow")) s.shadow = -1;
}

// The four animation types are only ever switched on here: leveltext_beginbitmap has disabled
// animation beforehand, so a 0 needs no call.
void leveltext_bitmap(leveltext_state& s, const leveltext_fields& f)
{
    kq_tmaterial3d* m = s.material;
    if (f.is("name")) kq_bitmap_setname(s.picture, f.text(1));
    else if (f.is("animationtypeblock")) { if (f.flag(1)) kq_material3d_setanimationtypeblock(m); }
    else if (f.is("animationtypescroll")) { if (f.flag(1)) kq_material3d_setanimationtypescroll(m); }
    else if (f.is("animationtypewave")) { if (f.flag(1)) kq_material3d_setanimationtypewave(m); }
    else if (f.is("animationtypetexture")) { if (f.flag(1)) kq_material3d_setanimationtypetexture(m); }
    else if (f.is("animationspeed")) kq_material3d_setanimationspeed(m, f.integer(1));
    else if (f.is("animationsize")) kq_material3d_setanimationsize(m, f.integer(1), f.integer(2));
    else if (f.is("mipmap")) kq_material3d_setmipmap(m, f.integer(1));
    else if (f.is("filtering")) kq_material3d_setfiltering(m, f.integer(1));
    else if (f.is("compression")) kq_material3d_setcompression(m, f.integer(1));
    else if (f.is("dynamic")) kq_material3d_setdynamic(m, f.integer(1));
    else if (f.is("endbitmap")) {
        s.material = nullptr;
        s.picture = nullptr;
    }
}

// Index 0 starts the keys over; a later index appends empty keys up to it.
void leveltext_key(kq_tpath* path, const leveltext_fields& f)
{
    // With five keys in the path, index 0 deletes them from the last to the first, then adds one
    // and fills it. With one key, index 3 appends keys 1, 2 and 3 and fills the last.
    const int index = f.integer(1);
    // Checked before the keys are touched: a negative index would pass both loops untouched and
    // reach kq_path_setkey as it is.
    if (index < 0 || index > LEVELTEXT_MAXKEYINDEX) return;
    if (index == 0)
        while (kq_path_getnbkey(path) > 0) kq_path_deletekey(path, kq_path_getnbkey(path) - 1);
    while (kq_path_getnbkey(path) <= index) kq_path_insertkey(path, kq_path_getnbkey(path));
    // Arguments 2 to 4 are the position and 5 to 7 the angles, because the index takes the first
    // place.
    kq_path_setkey(path, index, f.real(2), f.real(3), f.real(4), f.integer(5), f.integer(6), f.integer(7));
}

void leveltext_path(leveltext_state& s, const leveltext_fields& f)
{
    if (f.is("name")) kq_path_setname(s.path, f.text(1));
    else if (f.is("animationspeed")) kq_path_setanimationspeed(s.path, f.integer(1));
    else if (f.is("key")) leveltext_key(s.path, f);
    else if (f.is("endpath")) s.path = nullptr;
}

// Makes the named node current, adding it if the graph has none of that name. A name that comes
// twice in the file returns to the same node instead of making a second one.
void leveltext_node(leveltext_state& s, const char* name)
{
    s.node = kq_pathfind_getnamednode(s.graph, name);
    if (s.node >= 0) return;
    kq_pathfind_insertnode(s.graph);
    // The node just inserted is taken to be the last. It is named only now, and the nodelink lines
    // need that name to find it.
    s.node = kq_pathfind_getnbnode(s.graph) - 1;
    kq_pathfind_setnodename(s.graph, s.node, name);
}

// Node values are ignored while no node is current, that is, before the first node line of the
// block.
void leveltext_pathfind(leveltext_state& s, const leveltext_fields& f)
{
    kq_tpathfind* g = s.graph;
    if (f.is("name")) kq_pathfind_setname(g, f.text(1));
    else if (f.is("node")) leveltext_node(s, f.text(1));
    else if (f.is("nodeid")) { if (s.node >= 0) kq_pathfind_setnodeid(g, s.node, f.integer(1)); }
    else if (f.is("nodepos")) { if (s.node >= 0) kq_pathfind_setnodepos(g, s.node, f.real(1), f.real(2), f.real(3)); }
    else if (f.is("noderadius")) { if (s.node >= 0) kq_pathfind_setnoderadius(g, s.node, f.real(1)); }
    else if (f.is("nodelink")) {
        // Links go by name, so they do not depend on node indices, which may differ from the
        // file's when the graph already had nodes. Both nodes must exist; otherwise the link is
        // skipped.
        const int from = kq_pathfind_getnamednode(g, f.text(1)), to = kq_pathfind_getnamednode(g, f.text(2));
        if (from >= 0 && to >= 0) kq_pathfind_linknode(g, from, to, f.real(3));
    } else if (f.is("endpathfind")) {
        // Done at the end line, once the links are all in. A later change to nodes or links needs
        // the call again.
        kq_pathfind_buildway(g);
        s.node = -1;
        s.graph = nullptr;
    }
}

// The quoted enabled value is read with flag() like the bare numbers elsewhere.
void leveltext_eventbox(leveltext_state& s, const leveltext_fields& f)
{
    kq_teventbox* e = s.eventbox;
    if (f.is("name")) kq_eventbox_setname(e, f.text(1));
    else if (f.is("enabled")) f.flag(1) ? kq_eventbox_enable(e) : kq_eventbox_disable(e);
    else if (f.is("firstpos")) kq_eventbox_setfirstpos(e, f.real(1), f.real(2), f.real(3));
    else if (f.is("type")) kq_eventbox_settype(e, f.integer(1));
    else if (f.is("radius")) kq_eventbox_setradius(e, f.real(1));
    else if (f.is("size")) kq_eventbox_setsize(e, f.real(1), f.real(2), f.real(3));
    else if (f.is("angle")) kq_eventbox_setang(e, f.integer(1), f.integer(2), f.integer(3));
    else if (f.is("collisionid")) kq_eventbox_setcollisionid(e, f.integer(1));
    else if (leveltext_fieldline(s, f, "eventbox", [e] { return kq_eventbox_getfield(e); },
                                 [e](kq_tfield* field) { kq_eventbox_setfield(e, field); })) {
    } else if (leveltext_ends(s, f, "endeventbox")) s.eventbox = nullptr;
}

// ---- Begin lines: the named object, or a new one of that name.

void leveltext_beginmodel(leveltext_state& s, const char* name)
{
    // An existing model is updated in place, so settings that the file does not name are kept.
    s.model = kq_base_getnamedmodel(s.base, name);
    if (s.model != nullptr) return;
    kq_base_insertmodel(s.base, name);
    // A new model is picked up as the last of the list. The pointer stays null if the level still
    // has no model, and the lines of the block are then not taken as model lines.
    const int count = kq_base_getnbmodel(s.base);
    s.model = count > 0 ? kq_base_getindexedmodel(s.base, count - 1) : nullptr;
}

// An actor the level refuses (no model 0) leaves the block without an actor, rather than taking over
// whichever actor is last.
void leveltext_beginactor(leveltext_state& s, const char* name)
{
    // Set before the actor is looked up or made, so that the block is recognised whether or not
    // there is an actor in the end.
    s.actorblock = true;
    s.actor = kq_base_getnamedactor(s.base, name);
    if (s.actor != nullptr) return;
    // The count before the insertion is also the index of the new actor: with 4 actors, a
    // successful insertion makes 5 and the new one is number 4.
    const int count = kq_base_getnbactor(s.base);
    kq_base_insertactor(s.base, name, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0);
    if (kq_base_getnbactor(s.base) > count) s.actor = kq_base_getindexedactor(s.base, count);
}

// Works as for models: the light of that name, or a new one taken from the end of the list.
void leveltext_beginlight(leveltext_state& s, const char* name)
{
    s.light = kq_base_getnamedlight(s.base, name);
    if (s.light != nullptr) return;
    kq_base_insertlight(s.base, name);
    const int count = kq_base_getnblight(s.base);
    s.light = count > 0 ? kq_base_getindexedlight(s.base, count - 1) : nullptr;
}

// Finds the shadow by sector and object together. When one has to be added, the counts before and
// after tell whether it went in; if not, the index goes back to -1 and the block has no shadow to
// change.
void leveltext_beginshadow(leveltext_state& s, const leveltext_fields& f)
{
    s.shadow = kq_base_getshadowindex(s.base, f.text(1), f.text(2));
    if (s.shadow >= 0) return;
    const int count = kq_base_getnbshadow(s.base);
    kq_base_insertshadow(s.base, f.text(1), f.text(2));
    s.shadow = kq_base_getnbshadow(s.base) > count ? count : -1;
}

void leveltext_beginbitmap(leveltext_state& s, const char* name)
{
    s.material = kq_base_getnamedbitmapmaterial3d(s.base, name);
    if (s.material == nullptr) {
        kq_tbitmap* picture = kq_bitmap_create(name, 256, 256, 16);
        if (picture != nullptr) kq_base_insertbitmap(s.base, picture);
        // Asked for again by name, because what was inserted is a picture while the block works on
        // a material. It stays null if the picture could not be made.
        s.material = kq_base_getnamedbitmapmaterial3d(s.base, name);
    }
    s.picture = s.material != nullptr ? kq_material3d_getbitmap(s.material) : nullptr;
    // Clears the animation of an existing material before the file's lines come; otherwise a type
    // set earlier would survive a file that stores it as 0.
    if (s.material != nullptr) kq_material3d_disableanimation(s.material);
}

// A new path is named before it goes in, so that it cannot replace a path of the level left unnamed.
void leveltext_beginpath(leveltext_state& s, const char* name)
{
    s.path = kq_base_getnamedpath(s.base, name);
    if (s.path != nullptr) return;
    // The pointer made here is the one that goes into the level, so the key lines that follow
    // change the level's own path.
    s.path = kq_path_new();
    kq_path_setname(s.path, name);
    kq_base_insertpath(s.base, s.path);
}

void leveltext_beginpathfind(leveltext_state& s, const char* name)
{
    s.graph = kq_base_getnamedpathfind(s.base, name);
    if (s.graph == nullptr) {
        s.graph = kq_pathfind_new();
        kq_pathfind_setname(s.graph, name);
        kq_base_insertpathfind(s.base, s.graph);
    }
    // Done for an existing graph too, so the links of the file replace the old ones instead of
    // adding to them. Nodes that the file does not name stay in the graph, without links.
    kq_pathfind_unlinkall(s.graph);
    // A node index belongs to one graph, so one left over from an earlier block must not be used
    // on this one.
    s.node = -1;
}

// As with paths, a new box gets its name before it goes into the level.
void leveltext_begineventbox(leveltext_state& s, const char* name)
{
    s.eventbox = kq_base_getnamedeventbox(s.base, name);
    if (s.eventbox != nullptr) return;
    s.eventbox = kq_eventbox_new();
    kq_eventbox_setname(s.eventbox, name);
    kq_base_inserteventbox(s.base, s.eventbox);
}

// The first state that takes the line handles it: a record's begin line is heard in its own state and
// in every later one, and a current record keeps every line until its end.
void leveltext_line(leveltext_state& s, const leveltext_fields& f)
{
    // The order of the tests decides who gets a line. While a path is open, beginmodel is still
    // heard, the model takes the lines up to endmodel, and the path then goes on. While a model is
    // open, beginlight goes to the model, which ignores it. A new kind of record needs both its
    // tests, the begin word first.
    if (f.is("beginmodel")) leveltext_beginmodel(s, f.text(1));
    else if (s.model != nullptr) leveltext_model(s, f);
    else if (f.is("beginactor")) leveltext_beginactor(s, f.text(1));
    else if (s.actorblock) leveltext_actor(s, f);
    else if (f.is("beginlight")) leveltext_beginlight(s, f.text(1));
    else if (s.light != nullptr) leveltext_light(s, f);
    else if (f.is("beginshadow")) leveltext_beginshadow(s, f);
    else if (s.shadow >= 0) leveltext_shadow(s, f);
    else if (f.is("beginbitmap")) leveltext_beginbitmap(s, f.text(1));
    else if (s.material != nullptr) leveltext_bitmap(s, f);
    else if (f.is("beginpath")) leveltext_beginpath(s, f.text(1));
    else if (s.path != nullptr) leveltext_path(s, f);
    else if (f.is("beginpathfind")) leveltext_beginpathfind(s, f.text(1));
    else if (s.graph != nullptr) leveltext_pathfind(s, f);
    else if (f.is("begineventbox")) leveltext_begineventbox(s, f.text(1));
    else if (s.eventbox != nullptr) leveltext_eventbox(s, f);
}

} // namespace

// Builds the whole text in an editor document, saves it under the level's name and frees the
// document. Does nothing without a current level.
void kq_baseed_exportlevel()
{
    kq_tbase* base = kq_baseed_getptrbase();
    if (base == nullptr) return;
    kq_twbtexteditor* doc = kq_winbox_texteditornew();
    leveltext_write(doc, base);
    char name[KQ_STR_BUFFERSIZE];
    leveltext_filename(name, base);
    kq_winbox_texteditorsavetxt(doc, name);
    kq_winbox_texteditorfree(doc);
}

// Changes the current level line by line. Objects that the file does not name are left alone, so
// an import adds and updates but never removes a whole object. Without a level or a file it
// returns with nothing changed.
void kq_baseed_importlevel()
{
    kq_tbase* base = kq_baseed_getptrbase();
    if (base == nullptr) return;
    char name[KQ_STR_BUFFERSIZE];
    leveltext_filename(name, base);
    kq_twbtexteditor* doc = kq_winbox_texteditorloadtxt(name);
    if (doc == nullptr) return;
    // One state lasts for the whole file, because a record spreads over many lines and each line
    // says only what to change, not in which object.
    leveltext_state state{base};
    leveltext_fields fields;
    for (int i = 0; i < kq_winbox_texteditorgetnbline(doc); ++i) {
        char* line = nullptr;
        kq_winbox_texteditorgetline(doc, &line, nullptr, nullptr, i);
        // The line is cut into fields before the next one is fetched, and the document is freed
        // only after the loop, so the pointer is not used beyond its time.
        if (line != nullptr && fields.read(line)) leveltext_line(state, fields);
    }
    kq_winbox_texteditorfree(doc);
}
