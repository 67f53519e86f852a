// Script bindings of node graphs. The record accessors that only scripts use are written here.
#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Passed with a line number to the error report, so a script error can be traced to the binding
// that raised it.
constexpr char kq_bindingsource[] = "kq_grapheditor";

// The bindings that take a record after the graph (or a link after its node) report it when null.
bool secondobject(const void* object, int line)
{
    // Callers pass __LINE__ from their own body, so the report points at the wrapper concerned and
    // not at this helper. Returning false tells the wrapper to skip the engine call.
    if (object != nullptr) return true;
    kq_geltools_error(kq_bindingsource, line);
    return false;
}

// Generates a getter and setter for one text field. The getter hands out the address inside the
// record, not a copy, so the text a script holds changes with the record and ends with it. The
// setter changes the text and nothing else: a node given a new type keeps its colour, picture and
// property tree until kq_grapheditor_updatereference applies the matching reference.
#define KQ_GRAPHEDITOR_TEXT(Record, member, getter, setter)                                        \
    char* getter(Record* record) { return record->member; }                                        \
    void setter(Record* record, const char* text) { kq_str_copy(record->member, text); }

// Generates access to two ints that scripts read and write together, such as a position or a size.
// The getter returns both through pointers it writes without testing, so both must be given. The
// setter stores the values as they come, with no range: a negative position or size is kept.
#define KQ_GRAPHEDITOR_PAIR(Record, first, second, getter, setter)                                 \
    void getter(Record* record, int32_t* a, int32_t* b)                                            \
    {                                                                                              \
        *a = record->first;                                                                        \
        *b = record->second;                                                                       \
    }                                                                                              \
    void setter(Record* record, int a, int b)                                                      \
    {                                                                                              \
        record->first = a;                                                                         \
        record->second = b;                                                                        \
    }

// Generates access to a record's property tree by pointer. The getter gives the record's own tree,
// so edits made through it are edits of the graph. The setter only replaces the pointer: it
// neither copies the new tree nor frees the former one, so a caller who still needs to release the
// former tree has to fetch it before setting.
#define KQ_GRAPHEDITOR_FIELD(Record, getter, setter)                                               \
    kq_tfield* getter(Record* record) { return record->field; }                                    \
    void setter(Record* record, kq_tfield* field) { record->field = field; }

// One template serves references, nodes, links and events, because each names its four ints color
// and keeps them in the order alpha, red, green, blue. A record type with another order would
// compile here and give scripts swapped components.
template <typename Record> void getcolor(Record* record, int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue)
{
    *alpha = record->color[0];
    *red = record->color[1];
    *green = record->color[2];
    *blue = record->color[3];
}

// Used for references, nodes and links, and stores the components unclamped: a red of 300 stays
// 300. Events are bound to kq_grapheditor_eventsetcolor instead, which would make it 255.
template <typename Record> void setcolor(Record* record, int alpha, int red, int green, int blue)
{
    record->color[0] = alpha;
    record->color[1] = red;
    record->color[2] = green;
    record->color[3] = blue;
}

// Reading an index needs only the record, while the setters also take the graph because the valid
// range depends on its picture count. A result of -1 means no picture. Links have no bitmap
// member, so this cannot be used for them.
template <typename Record> int getbitmap(Record* record) { return record->bitmap; }

// The functions generated from here on exist only for the binding table below, which refers to
// them by these names. They sit in the unnamed namespace, so engine code reads and writes the
// record members directly.
KQ_GRAPHEDITOR_TEXT(kq_tgrapheditorref, type, kq_ggrapheditor_refgettype, kq_ggrapheditor_refsettype)
KQ_GRAPHEDITOR_TEXT(kq_tgrapheditornode, name, kq_ggrapheditor_nodegetname, kq_ggrapheditor_nodesetname)
KQ_GRAPHEDITOR_TEXT(kq_tgrapheditornode, type, kq_ggrapheditor_nodegettype, kq_ggrapheditor_nodesettype)
KQ_GRAPHEDITOR_TEXT(kq_tgrapheditorlink, name, kq_ggrapheditor_linkgetname, kq_ggrapheditor_linksetname)
KQ_GRAPHEDITOR_TEXT(kq_tgrapheditorlink, type, kq_ggrapheditor_linkgettype, kq_ggrapheditor_linksettype)
KQ_GRAPHEDITOR_TEXT(kq_tgrapheditorevent, name, kq_ggrapheditor_eventgetname, kq_ggrapheditor_eventsetname)
KQ_GRAPHEDITOR_PAIR(kq_tgrapheditornode, x, y, kq_ggrapheditor_nodegetpos, kq_ggrapheditor_nodesetpos)
KQ_GRAPHEDITOR_PAIR(kq_tgrapheditorevent, x, y, kq_ggrapheditor_eventgetpos, kq_ggrapheditor_eventsetpos)
KQ_GRAPHEDITOR_PAIR(kq_tgrapheditorevent, width, height, kq_ggrapheditor_eventgetsize, kq_ggrapheditor_eventsetsize)
KQ_GRAPHEDITOR_FIELD(kq_tgrapheditorref, kq_ggrapheditor_refgetfield, kq_ggrapheditor_refsetfield)
KQ_GRAPHEDITOR_FIELD(kq_tgrapheditornode, kq_ggrapheditor_nodegetfield, kq_ggrapheditor_nodesetfield)
KQ_GRAPHEDITOR_FIELD(kq_tgrapheditorlink, kq_ggrapheditor_linkgetfield, kq_ggrapheditor_linksetfield)
KQ_GRAPHEDITOR_FIELD(kq_tgrapheditorevent, kq_ggrapheditor_eventgetfield, kq_ggrapheditor_eventsetfield)

int kq_ggrapheditor_linkgettargetnode(kq_tgrapheditorlink* link) { return link->target; }
// There is no graph among the parameters to measure the index against, so it is stored as given.
// The caller must pass the index of a node in the graph that owns the link, from 0 to node count -
// 1.
void kq_ggrapheditor_linksettargetnode(kq_tgrapheditorlink* link, int target) { link->target = target; }

// This and the wrappers after it exist because the record is the second argument, and the
// binding's own object check is about the first. A null record is reported and answered with 0,
// which is also the index of the first reference, so a script cannot tell the two apart by the
// result.
int kq_ggrapheditor_getrefindex(kq_tgrapheditor* graph, kq_tgrapheditorref* ref)
{
    return secondobject(ref, __LINE__) ? kq_grapheditor_getrefindex(graph, ref) : 0;
}

// Here 0 has three meanings for a script: the first node, a node that is not in the graph, and a
// null node. Only the null is reported.
int kq_ggrapheditor_getnodeindex(kq_tgrapheditor* graph, kq_tgrapheditornode* node)
{
    return secondobject(node, __LINE__) ? kq_grapheditor_getnodeindex(graph, node) : 0;
}

// The one index lookup whose first object is a node and not the graph: links are numbered within
// their node, so the same index can occur once in each node.
int kq_ggrapheditor_nodegetlinkindex(kq_tgrapheditornode* node, kq_tgrapheditorlink* link)
{
    return secondobject(link, __LINE__) ? kq_grapheditor_nodegetlinkindex(node, link) : 0;
}

// Follows the same rule as the other lookups: a null event is reported and yields 0 without the
// event list being searched.
int kq_ggrapheditor_geteventindex(kq_tgrapheditor* graph, kq_tgrapheditorevent* event)
{
    return secondobject(event, __LINE__) ? kq_grapheditor_geteventindex(graph, event) : 0;
}

// A null reference is reported and nothing changes. The index is not tested here; the engine
// function checks it against the picture count, and an index it does not accept raises no report
// from this wrapper.
void kq_ggrapheditor_refsetbitmap(kq_tgrapheditor* graph, kq_tgrapheditorref* ref, int index)
{
    if (secondobject(ref, __LINE__)) kq_grapheditor_refsetbitmap(graph, ref, index);
}

// The graph is needed beside the node because a node does not know which graph, and so which
// picture list, it belongs to.
void kq_ggrapheditor_nodesetbitmap(kq_tgrapheditor* graph, kq_tgrapheditornode* node, int index)
{
    if (secondobject(node, __LINE__)) kq_grapheditor_nodesetbitmap(graph, node, index);
}

// Out-of-range indexes end differently here than for references. With 3 pictures, an index of 7
// leaves a reference as it was but gives an event picture 2, and -5 gives the event -1.
void kq_ggrapheditor_eventsetbitmap(kq_tgrapheditor* graph, kq_tgrapheditorevent* event, int index)
{
    if (secondobject(event, __LINE__)) kq_grapheditor_eventsetbitmap(graph, event, index);
}

// After a successful call the picture belongs to the graph, so the script must not free it as
// well. The null test keeps an empty cell out of the picture list, whose entries are used by name
// and index.
void kq_ggrapheditor_insertbitmap(kq_tgrapheditor* graph, kq_tbitmap* picture)
{
    if (secondobject(picture, __LINE__)) kq_grapheditor_insertbitmap(graph, picture);
}

// As with nodes, 0 can stand for the first picture, a picture that is not in the graph, or a null
// one, and only the last is reported.
int kq_ggrapheditor_getbitmapindex(kq_tgrapheditor* graph, kq_tbitmap* picture)
{
    return secondobject(picture, __LINE__) ? kq_grapheditor_getbitmapindex(graph, picture) : 0;
}

// Only the node is tested here; the target is left to the engine function. In a graph of 3 nodes,
// node 1 can be linked to 0 or 2, while 1 (itself) and 3 add no link. The script gets no result
// either way and can compare the link count before and after.
void kq_ggrapheditor_nodeinsertlink(kq_tgrapheditor* graph, kq_tgrapheditornode* node, int target)
{
    if (secondobject(node, __LINE__)) kq_grapheditor_nodeinsertlink(graph, node, target);
}

// Ties script names to functions. Plain entries use the function's own name; the AS entries name
// it separately, so scripts see the kq_grapheditor_ prefix even where a kq_ggrapheditor_ wrapper
// or a template instance does the work. When an entry has such a wrapper, binding the engine
// function directly would lose the report for a null second object. SLOT entries give a name and
// signature but no function.
const kq_tzadbinding kq_grapheditor_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_grapheditor_ginstall),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_setparentclass),
    KQ_CONTAINER_BINDALLOCATING(kq_grapheditor_new),
    KQ_CONTAINER_BINDALLOCATING(kq_grapheditor_load),
    KQ_CONTAINER_BINDALLOCATING(kq_grapheditor_loadchunck),
    // A null graph is written as an empty chunk: no report.
    KQ_ZAD_BIND(kq_grapheditor_save),
    KQ_ZAD_BIND(kq_grapheditor_savechunck),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_free),
    KQ_CONTAINER_BINDOBJECTALLOCATING(kq_grapheditor_copy),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getname),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_setname),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_istinynode),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_settinynode),
    // The graph editor and its file commands, filled by a program that carries the editor.
    KQ_ZAD_SLOT("kq_grapheditor_launch", kq_tgrapheditor*(kq_tgrapheditor*)),
    KQ_ZAD_SLOT("kq_grapheditor_editorload", kq_tgrapheditor*()),
    KQ_ZAD_SLOTOBJECT("kq_grapheditor_editorsave", void(kq_tgrapheditor*)),
    KQ_ZAD_SLOTOBJECT("kq_grapheditor_editorsaveas", void(kq_tgrapheditor*)),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getbackgroundcolor),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_setbackgroundcolor),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getbackgroundbitmap),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_setbackgroundbitmap),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_insertref),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_deleteref),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_freeref),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getnbref),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getindexedref),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getnamedref),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_getrefindex", kq_ggrapheditor_getrefindex),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_refgettype", kq_ggrapheditor_refgettype),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_refsettype", kq_ggrapheditor_refsettype),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_refgetcolor", getcolor<kq_tgrapheditorref>),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_refsetcolor", setcolor<kq_tgrapheditorref>),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_refgetbitmap", getbitmap<kq_tgrapheditorref>),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_refsetbitmap", kq_ggrapheditor_refsetbitmap),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_refgetfield", kq_ggrapheditor_refgetfield),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_refsetfield", kq_ggrapheditor_refsetfield),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_insertnode),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_deletenode),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_freenode),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getnbnode),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getindexednode),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getnamednode),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_getnodeindex", kq_ggrapheditor_getnodeindex),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodegetname", kq_ggrapheditor_nodegetname),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodesetname", kq_ggrapheditor_nodesetname),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodegettype", kq_ggrapheditor_nodegettype),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodesettype", kq_ggrapheditor_nodesettype),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodegetpos", kq_ggrapheditor_nodegetpos),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodesetpos", kq_ggrapheditor_nodesetpos),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodegetcolor", getcolor<kq_tgrapheditornode>),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodesetcolor", setcolor<kq_tgrapheditornode>),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodegetbitmap", getbitmap<kq_tgrapheditornode>),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodesetbitmap", kq_ggrapheditor_nodesetbitmap),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodegetfield", kq_ggrapheditor_nodegetfield),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodesetfield", kq_ggrapheditor_nodesetfield),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodeinsertlink", kq_ggrapheditor_nodeinsertlink),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_nodedeletelink),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_nodefreelink),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_nodegetnblink),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_nodegetindexedlink),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_nodegetnamedlink),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_nodegetlinkindex", kq_ggrapheditor_nodegetlinkindex),
    KQ_ZAD_BIND(kq_grapheditor_nodeisparent),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_linkgetname", kq_ggrapheditor_linkgetname),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_linksetname", kq_ggrapheditor_linksetname),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_linkgettype", kq_ggrapheditor_linkgettype),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_linksettype", kq_ggrapheditor_linksettype),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_linkgetcolor", getcolor<kq_tgrapheditorlink>),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_linksetcolor", setcolor<kq_tgrapheditorlink>),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_linkgetfield", kq_ggrapheditor_linkgetfield),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_linksetfield", kq_ggrapheditor_linksetfield),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_linkgettargetnode", kq_ggrapheditor_linkgettargetnode),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_linksettargetnode", kq_ggrapheditor_linksettargetnode),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_insertbitmap", kq_ggrapheditor_insertbitmap),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_deletebitmap),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_freebitmap),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getnbbitmap),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_getbitmapindex", kq_ggrapheditor_getbitmapindex),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getindexedbitmap),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getnamedbitmap),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_insertevent),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_deleteevent),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_freeevent),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getnbevent),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getindexedevent),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_getnamedevent),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_geteventindex", kq_ggrapheditor_geteventindex),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventgetname", kq_ggrapheditor_eventgetname),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventsetname", kq_ggrapheditor_eventsetname),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventgetpos", kq_ggrapheditor_eventgetpos),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventsetpos", kq_ggrapheditor_eventsetpos),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventgetsize", kq_ggrapheditor_eventgetsize),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventsetsize", kq_ggrapheditor_eventsetsize),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventgetcolor", getcolor<kq_tgrapheditorevent>),
    KQ_ZAD_BINDOBJECT(kq_grapheditor_eventsetcolor),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventgetbitmap", getbitmap<kq_tgrapheditorevent>),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventsetbitmap", kq_ggrapheditor_eventsetbitmap),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventgetfield", kq_ggrapheditor_eventgetfield),
    KQ_ZAD_BINDOBJECTAS("kq_grapheditor_eventsetfield", kq_ggrapheditor_eventsetfield),
};

}  // namespace

// The one way into this code from outside, since the table and wrappers are in the unnamed
// namespace. It is also an entry of the table itself, so a script can install these bindings into
// another gel.
int kq_grapheditor_ginstall(kq_tgel* gel)
{
    // The table is passed without a count, so a new binding needs only its own row. It has static
    // storage and stays valid after this call returns.
    kq_zad_registerbindings(gel, kq_grapheditor_bindings);
    // The result is constant and carries no information about the registration.
    return 0;
}
