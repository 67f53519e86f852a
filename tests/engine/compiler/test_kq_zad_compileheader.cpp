// Precompiled headers: the declarations of a source written and read back, headers on headers,
// indexes of types and class scopes moved to where a header lands, old versions and damaged files.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/render/kq_rendermode.h"
#include "engine/sound/kq_sound.h"
#include "engine/sound/kq_videostream.h"
#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

constexpr const char* kHeaderSource = "define SPEED,12\n"
                                      "define NAME,\"hero\"\n"
                                      "type Point,nothing\n"
                                      "dim xpos,int\n"
                                      "dim ypos,float\n"
                                      "endtype\n"
                                      "classtype point,Point\n"
                                      "dim origin,Point\n"
                                      "const LIMIT,float\n"
                                      "const CORNER,Point\n"
                                      "declareexternfunction float,point_measure,Point,p,int,n\n"
                                      "template twice,v\n"
                                      "add v,v\n"
                                      "endtemplate";

class KqCompileHeader : public KqCompileTest {
protected:
    void SetUp() override
    {
        KqCompileTest::SetUp();
        use([] {}, kq_file_uninstall); // the memory files the headers are written to
    }

    // Everything a header carries, as it stands in the compile state (entries from `first` on).
    struct Declarations {
        Lines defines, templates, constants, functions, types, classtypes, objects;
        bool operator==(const Declarations&) const = default;
    };

    static Lines names(const kq_tstringarray* table, int first, bool uservalue)
    {
        Lines lines;
        for (int i = first; i < kq_stringarray_getnbstring(table); i++)
            lines.push_back(std::string(kq_zad_name(table, i)) +
                            (uservalue ? ":" + std::to_string(kq_stringarray_getuservalue(table, i)) : ""));
        return lines;
    }

    static Declarations declarations(int firsttype = 0)
    {
        const kq_tgelcompilestate* s = state();
        Declarations d;
        for (int i = 0; i < kq_stringarray_getnbstring(s->definenames); i++)
            d.defines.push_back(std::string(kq_zad_name(s->definenames, i)) + "=" + s->definevalues.data[i].text);
        for (int i = 0; i < s->templates.count; i++) {
            const kq_tgeltemplate& t = s->templates.data[i];
            std::string text = std::string(kq_zad_name(s->templatenames, i)) + "/" + std::to_string(t.nbparam) + "/" +
                               t.text.text;
            for (int k = 0; k < t.lines.count; k++) text += "|" + std::string(t.lines.data[k].text);
            d.templates.push_back(text);
        }
        d.constants = names(s->constnames, 0, true);
        for (int i = 0; i < s->functions.count; i++) {
            const kq_tgelfunction& f = s->functions.data[i];
            std::string text = std::to_string(f.functionkind) + " " + kq_zad_name(s->functionnames, i) + "(";
            for (int k = 0; k < f.params.count; k++)
                text += std::to_string(f.params.data[k].kind) + ":" + std::to_string(f.params.data[k].typeindex) + ",";
            d.functions.push_back(text + ") " + f.declaration.text);
        }
        for (int i = firsttype; i < s->types.count; i++) {
            const kq_tgeltype& t = s->types.data[i];
            std::string text = std::string(kq_zad_name(s->typenames, i)) + "/" + std::to_string(t.size) + "/" +
                               kq_zad_name(s->typesizenames, i);
            for (int k = 0; k < t.members.count; k++) {
                const kq_tgelmember& m = t.members.data[k];
                int name = m.nameindex;
                text += "|" + std::string(kq_zad_name(s->membernames, name)) + ":" + std::to_string(m.typecode) + ":" +
                        std::to_string(m.size) + ":" + std::to_string(m.offset) + ":" +
                        std::to_string(kq_stringarray_getuservalue(s->membernames, name)) + "." +
                        std::to_string(kq_stringarray_getuserid(s->membernames, name));
            }
            d.types.push_back(text);
        }
        for (int i = 0; i < kq_stringarray_getnbstring(s->classtypenames); i++)
            d.classtypes.push_back(std::string(kq_zad_name(s->classtypenames, i)) + "=" +
                                   kq_zad_name(s->classtypetypes, i));
        d.objects = names(s->objectnames, 0, true);
        return d;
    }

    // Compiles a header source (after the headers named) and saves it; the declarations it left.
    static Declarations precompiled(const std::string& source, const char* header,
                                    std::initializer_list<const char*> loaded = {})
    {
        for (const char* name : loaded) EXPECT_EQ(kq_zad_loadprecompiledheader(name), 1) << name;
        EXPECT_EQ(precompile(source), 1) << console();
        kq_filememory_directcreate(header);
        EXPECT_EQ(kq_zad_saveprecompiledheader(header), 1);
        Declarations d = declarations();
        discardcompilation();
        return d;
    }

    // The script machine's own functions bound to a class.
    static void installscript(kq_tgel* gel) { kq_zad_ginstall(gel); }

    // The standard header the build generated, loaded.
    static void loadstandardheader()
    {
        std::ifstream in(KQ_STANDARD_HEADER, std::ios::binary);
        ASSERT_TRUE(in) << KQ_STANDARD_HEADER;
        install("standard.gph", Bytes(std::istreambuf_iterator<char>(in), {}));
        ASSERT_EQ(kq_zad_loadprecompiledheader("standard.gph"), 1) << console();
    }

    static Bytes bytes(const char* name)
    {
        void* data = nullptr;
        int size = 0;
        kq_filememory_getbuffer(name, &data, &size);
        const auto* at = static_cast<const uint8_t*>(data);
        return Bytes(at, at + size);
    }

    static void install(const char* name, const Bytes& data)
    {
        kq_filememory_uninstall(name);
        kq_filememory_directinstall(name, data.data(), static_cast<int>(data.size()));
    }

    // Hand-built chunks, for the layouts of older writers and for damage.
    static void put32(Bytes& out, int32_t value)
    {
        uint8_t at[4];
        kq_le_set32(at, static_cast<uint32_t>(value));
        out.insert(out.end(), at, at + 4);
    }

    static void puttext(Bytes& out, const std::string& text)
    {
        put32(out, static_cast<int32_t>(text.size() + 1));
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }

    static Bytes chunk(const char* tag, const Bytes& content)
    {
        Bytes out(tag, tag + 4);
        put32(out, static_cast<int32_t>(content.size() + 8));
        out.insert(out.end(), content.begin(), content.end());
        return out;
    }

    static Bytes joined(std::initializer_list<Bytes> parts)
    {
        Bytes out;
        for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    }

    static Bytes value(int32_t v)
    {
        Bytes out;
        put32(out, v);
        return out;
    }

    // The offset just past a text stored in the file (its length, its bytes and its zero).
    static size_t after(const Bytes& data, const std::string& text)
    {
        Bytes stored;
        puttext(stored, text);
        for (size_t i = 0; i + stored.size() <= data.size(); i++)
            if (std::memcmp(data.data() + i, stored.data(), stored.size()) == 0) return i + stored.size();
        ADD_FAILURE() << text;
        return 0;
    }

    // The offset of the content of the first chunk with that tag.
    static size_t content(const Bytes& data, const char* tag)
    {
        for (size_t i = 0; i + 8 <= data.size(); i++)
            if (std::memcmp(data.data() + i, tag, 4) == 0) return i + 8;
        ADD_FAILURE() << tag;
        return 0;
    }
};

} // namespace

TEST_F(KqCompileHeader, AHeaderReloadsIntoAnEmptyStateWithTheSameDeclarations)
{
    Declarations written = precompiled(kHeaderSource, "point.gph");
    ASSERT_EQ(written.types, (Lines{"Point/8/sizeof::Point|xpos:1:4:0:0.0|ypos:2:4:4:0.1"}));
    ASSERT_EQ(written.functions, (Lines{"2 point_measure(3:0,1:-1,) declareexternfunction float,point_measure,Point,p,int,n"}));
    ASSERT_EQ(written.constants, (Lines{"LIMIT:1", "CORNER:3"}));
    ASSERT_EQ(written.objects, (Lines{"origin:0"}));
    EXPECT_EQ(state(), nullptr);
    ASSERT_EQ(kq_zad_loadprecompiledheader("point.gph"), 1) << console();
    EXPECT_EQ(declarations(), written);
    EXPECT_EQ(console(), "");
}

// The header's declarations serve a source as if it had declared them.
TEST_F(KqCompileHeader, ASourceCompilesAgainstALoadedHeader)
{
    precompiled(kHeaderSource, "point.gph");
    ASSERT_EQ(kq_zad_loadprecompiledheader("point.gph"), 1);
    ASSERT_EQ(precompile("dim p,Point\n"
                         "dim f,float\n"
                         "mov $d1,SPEED\n"
                         "mov $d2,sizeof::Point\n"
                         "twice $d1\n"
                         "f = point::measure(p,3)\n"
                         "p->measure(4)\n"
                         "mov $f1,p.ypos"),
              1)
        << console();
    EXPECT_EQ(listing(), (Lines{"mov $d1,12", "mov $d2,8", "add $d1,$d1", "callcfunction point_measure,p,3", "mov f,$f0",
                                "callcfunction point_measure,p,4", "mov $f1,$f0", "mov $f1,p.ypos", "end 0"}));
    EXPECT_EQ(compiling()->instruction[7].param[1].fieldoffset, 4);
}

TEST_F(KqCompileHeader, AHeaderWrittenAfterAnotherHoldsOnlyWhatItsSourceAdded)
{
    precompiled(kHeaderSource, "point.gph");
    precompiled("define DEPTH,3\ndeclarefunction nothing,draw,int,n", "depth.gph", {"point.gph"});
    ASSERT_EQ(kq_zad_loadprecompiledheader("depth.gph"), 1) << console();
    EXPECT_EQ(declarations(), (Declarations{{"DEPTH=3"}, {}, {}, {"0 draw(1:-1,) declarefunction nothing,draw,int,n"}, {}, {}, {}}));
    discardcompilation();
    // Loaded after the header it was written on, a header naming that header's types gives the
    // state its source gave; alone, it names types that are not there.
    Declarations both = precompiled("type Line,nothing\n"
                                    "dim from,Point\n"
                                    "dim to,Line\n"
                                    "endtype\n"
                                    "declarefunction nothing,draw,Line,l,Point,p",
                                    "line.gph", {"point.gph"});
    ASSERT_EQ(both.functions.back(), "0 draw(3:1,3:0,) declarefunction nothing,draw,Line,l,Point,p");
    ASSERT_EQ(kq_zad_loadprecompiledheader("point.gph"), 1);
    ASSERT_EQ(kq_zad_loadprecompiledheader("line.gph"), 1);
    EXPECT_EQ(declarations(), both);
    discardcompilation();
    EXPECT_EQ(kq_zad_loadprecompiledheader("line.gph"), 0);
    EXPECT_EQ(console(), "!Internal error\n!Line:0\n!kq_zad_loadprecompiledheader() error: [FUNC] damaged!\n"
                         "line.gph damaged: [FUNC] damaged!\n");
}

// A header's types and class scopes move to where it lands when the state holds some already:
// parameters, member codes, constant kinds and objects name the header's own entries.
TEST_F(KqCompileHeader, TypeIndexesAreMovedToWhereTheHeaderLands)
{
    precompiled(kHeaderSource, "point.gph");
    ASSERT_EQ(precompile("typedef First\ntypedef Second\nclasstype first,First\ntype Node,nothing\ndim link,Node\n"
                         "endtype"),
              1);
    ASSERT_EQ(kq_zad_loadprecompiledheader("point.gph"), 1) << console();
    Declarations d = declarations();
    EXPECT_EQ(d.types[3], "Point/8/sizeof::Point|xpos:1:4:0:3.0|ypos:2:4:4:3.1");
    EXPECT_EQ(d.types[2], "Node/8/sizeof::Node|link:16:8:0:2.0");
    EXPECT_EQ(d.functions, (Lines{"2 point_measure(3:3,1:-1,) declareexternfunction float,point_measure,Point,p,int,n"}));
    EXPECT_EQ(d.constants, (Lines{"LIMIT:1", "CORNER:6"}));
    EXPECT_EQ(d.objects, (Lines{"origin:1"}));
    EXPECT_EQ(d.classtypes, (Lines{"first=First", "point=Point"}));
    // The loaded function takes a Point, not the state's other types.
    ASSERT_EQ(precompile("dim p,Point\ndim s,Second\npoint_measure p,1\npoint_measure s,1"), 0);
    EXPECT_EQ(console(), report("Error: Argument type instruction does not match.", 4, "point_measure s,1"));
}

// Each loaded constant keeps the kind stored for it, whatever the state held before.
TEST_F(KqCompileHeader, LoadedConstantsKeepTheirKinds)
{
    precompiled("const SCALE,float\nconst COUNT,int\nconst HANDLE,void", "consts.gph");
    ASSERT_EQ(precompile("const OTHER,float"), 1);
    ASSERT_EQ(kq_zad_loadprecompiledheader("consts.gph"), 1);
    EXPECT_EQ(declarations().constants, (Lines{"OTHER:1", "SCALE:1", "COUNT:0", "HANDLE:2"}));
    EXPECT_EQ(kq_zad_gettype(compiling(), "SCALE"), KQ_GEL_FLOAT);
    EXPECT_EQ(kq_zad_gettype(compiling(), "COUNT"), KQ_GEL_INT);
    EXPECT_EQ(kq_zad_gettype(compiling(), "HANDLE"), KQ_GEL_VOID);
}

TEST_F(KqCompileHeader, OldVersionsAreReadInTheirLayout)
{
    // A header of version 5970: a type with an extra int after its size, members with an extra
    // text after their names, and a class scope sub-chunk that this version does not read.
    auto old = [&](int32_t version) {
        Bytes type;
        puttext(type, "Pair");
        put32(type, 8);
        put32(type, 99); // read by versions below 5973 only
        put32(type, 2);
        for (const char* member : {"left", "right"}) {
            puttext(type, member);
            if (version < 5970) puttext(type, "old");
            put32(type, 1);
            put32(type, 4);
            put32(type, std::string(member) == "left" ? 0 : 4);
        }
        Bytes classtypes;
        put32(classtypes, 1);
        puttext(classtypes, "pair");
        puttext(classtypes, "Pair");
        Bytes types = value(1);
        types.insert(types.end(), type.begin(), type.end());
        return chunk("GPCH", joined({chunk("VERS", value(version)), chunk("TYPE", types), chunk("CLST", classtypes)}));
    };
    install("old.gph", old(5970));
    ASSERT_EQ(kq_zad_loadprecompiledheader("old.gph"), 1) << console();
    EXPECT_EQ(declarations().types, (Lines{"Pair/8/sizeof::Pair|left:1:4:0:0.0|right:1:4:4:0.1"}));
    EXPECT_EQ(declarations().classtypes, Lines{});
    discardcompilation();
    install("old.gph", old(5969));
    ASSERT_EQ(kq_zad_loadprecompiledheader("old.gph"), 1) << console();
    EXPECT_EQ(declarations().types, (Lines{"Pair/8/sizeof::Pair|left:1:4:0:0.0|right:1:4:4:0.1"}));
    discardcompilation();
    install("old.gph", old(5714));
    EXPECT_EQ(kq_zad_loadprecompiledheader("old.gph"), 0);
    EXPECT_EQ(console(), "!Internal error\n!Line:0\n!kq_zad_loadprecompiledheader() error: wrong version found\n");
    EXPECT_EQ(state(), nullptr);
}

TEST_F(KqCompileHeader, FilesWithoutAHeaderAreRefusedQuietly)
{
    EXPECT_EQ(kq_zad_loadprecompiledheader("missing.gph"), 0);
    install("other.gph", chunk("GELX", value(1)));
    EXPECT_EQ(kq_zad_loadprecompiledheader("other.gph"), 0);
    install("noversion.gph", chunk("GPCH", chunk("DEFI", value(0))));
    EXPECT_EQ(kq_zad_loadprecompiledheader("noversion.gph"), 0);
    EXPECT_EQ(console(), "!Internal error\n!Line:0\n!kq_zad_loadprecompiledheader() error: wrong version found\n");
    EXPECT_EQ(state(), nullptr);
}

// Every count, length and index is checked against the file: a damaged header adds nothing.
TEST_F(KqCompileHeader, DamagedHeadersAreRefusedWhole)
{
    precompiled(kHeaderSource, "point.gph");
    const Bytes good = bytes("point.gph");
    struct Damage {
        size_t at;
        int32_t value;
        const char* reported;
    };
    const Damage damages[] = {
        {content(good, "DEFI"), 0x7FFFFFFF, "DEFI"},               // a count beyond the bytes
        {content(good, "DEFI") + 4, 513, "DEFI"},                  // a name longer than 512
        {content(good, "DEFI") + 4, 0, "DEFI"},                    // a text without its zero
        {content(good, "DEFI") + 4, 2, "DEFI"},                    // a text whose last byte is no zero
        {content(good, "TMPL"), 3, "TMPL"},                        // more templates than there are
        {content(good, "TMPL") + 4, 0x10000, "TMPL"},              // a name running past the chunk
        {content(good, "TYPE"), 0x7FFFFFFF, "TYPE"},               // a count beyond the bytes
        {after(good, "xpos"), 15, "TYPE"},                         // a member of a type not there
        {after(good, "xpos") + 4, -4, "TYPE"},                     // a member's negative size
        {after(good, "xpos") + 4, 9, "TYPE"},                      // a member larger than its type
        {after(good, "ypos") + 8, 5, "TYPE"},                      // a member running past its type
        {after(good, "ypos") + 8, 0x7FFFFFFF, "TYPE"},             // an offset far past its type
        {after(good, "declareexternfunction float,point_measure,Point,p,int,n") + 8, 7, "FUNC"}, // a parameter
        {after(good, "CORNER"), 9, "CONS"},                        // a constant of a type not there
        {after(good, "origin"), 1, "CLSL"},                        // an object of a scope not there
        {content(good, "GPCH") - 4, 0x10000, "GPCH"},              // a header longer than the file
    };
    for (const Damage& d : damages) {
        Bytes data = good;
        ASSERT_LE(d.at + 4, data.size()) << d.reported;
        kq_le_set32(data.data() + d.at, static_cast<uint32_t>(d.value));
        install("damaged.gph", data);
        clearconsole();
        EXPECT_EQ(kq_zad_loadprecompiledheader("damaged.gph"), 0) << d.reported << "@" << d.at;
        // The reader's report, and the file named as damaged: by the chunk layer first when the
        // header's own size runs past the file.
        const std::string report =
            std::string("!Internal error\n!Line:0\n!kq_zad_loadprecompiledheader() error: [") + d.reported + "] damaged!\n";
        const std::string named = std::strcmp(d.reported, "GPCH") == 0
                                      ? "damaged.gph damaged: [GPCH] claims 65536 bytes, " + std::to_string(good.size()) +
                                            " there!\n" + report
                                      : report + "damaged.gph damaged: [" + d.reported + "] damaged!\n";
        EXPECT_EQ(console(), named) << d.reported << "@" << d.at;
        EXPECT_EQ(state(), nullptr) << d.reported << "@" << d.at;
    }
    // Cut anywhere, the file loads whole or not at all.
    for (size_t cut = 0; cut < good.size(); cut++) {
        install("cut.gph", Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)));
        EXPECT_EQ(kq_zad_loadprecompiledheader("cut.gph"), 0) << cut;
        EXPECT_EQ(state(), nullptr) << cut;
    }
}

// Headers loaded by a script serve the compilation it opens; a header saved without a source
// document holds everything loaded.
TEST_F(KqCompileHeader, ScriptsLoadAndSaveHeaders)
{
    Declarations written = precompiled(kHeaderSource, "point.gph");
    kq_filememory_directcreate("again.gph");
    EXPECT_EQ(printed("declareexternfunction int,kq_zad_loadprecompiledheader,string,name\n"
                      "declareexternfunction int,kq_zad_saveprecompiledheader,string,name\n"
                      "label start\n"
                      "out(kq_zad_loadprecompiledheader(string::\"point.gph\"))\n"
                      "out(kq_zad_saveprecompiledheader(string::\"again.gph\"))\n"
                      "end 0",
                      installscript),
              (std::vector<int>{1, 1}));
    EXPECT_EQ(declarations(), written);
    discardcompilation();
    ASSERT_EQ(kq_zad_loadprecompiledheader("again.gph"), 1);
    EXPECT_EQ(declarations(), written);
}

// The standard header, generated from the engine's binding tables at build time, declares the
// engine's script functions with their parameters and the records they take.
TEST_F(KqCompileHeader, TheStandardHeaderServesScriptsCallingTheEngine)
{
    ASSERT_NO_FATAL_FAILURE(loadstandardheader());
    const kq_tgelcompilestate* s = state();
    EXPECT_GE(kq_stringarray_getstringindex(s->typenames, "kq_tbitmap"), 0);
    int load = kq_stringarray_getstringindex(s->functionnames, "kq_zad_loadprecompiledheader");
    ASSERT_GE(load, 0);
    EXPECT_STREQ(s->functions.data[load].declaration.text,
                 "declareexternfunction int,kq_zad_loadprecompiledheader,string,a1");
    EXPECT_EQ(printed("dim n,int\n"
                      "dim f,float\n"
                      "label start\n"
                      "n = kq_str_dectoint(string::\"1234\") + kq_str_getsize(string::\"hello\")\n"
                      "f = kq_eng3d_sqrt(2.25)\n"
                      "out(n)\n"
                      "out(f * 10)\n"
                      "end 0",
                      [](kq_tgel* gel) {
                          kq_str_ginstall(gel);
                          kq_eng3d_mathginstall(gel);
                      }),
              (std::vector<int>{1239, 15}));
}

// The sound and video stream modules are in the script tools' list, so the header declares them;
// it defines the engine's named values, such as render and draw modes.
TEST_F(KqCompileHeader, TheStandardHeaderDeclaresSoundAndVideoNamesAndTheEnginesConstants)
{
    ASSERT_NO_FATAL_FAILURE(loadstandardheader());
    EXPECT_EQ(printed("dim v,kq_tvideostream\n"
                      "label start\n"
                      "kq_sound_setglobalvolume(77)\n"
                      "out(kq_sound_getglobalvolume())\n"
                      "v = kq_videostream_new()\n"
                      "out(kq_videostream_getnbframe(v))\n"
                      "kq_videostream_free(v)\n"
                      "out(KQ_RENDER_GOURMAP + KQ_DRAW_FLATALPHA)\n"
                      "end 0",
                      [](kq_tgel* gel) {
                          kq_sound_ginstall(gel);
                          kq_videostream_ginstall(gel);
                      }),
              (std::vector<int>{77, 0, KQ_RENDER_GOURMAP + 8}));
}

// Bindings written by hand are declared with the arguments they read: a script calls them through
// the standard header with those arguments, out-parameters included.
TEST_F(KqCompileHeader, TheStandardHeaderDeclaresHandWrittenBindingsWithTheirArguments)
{
    ASSERT_NO_FATAL_FAILURE(loadstandardheader());
    const kq_tgelcompilestate* s = state();
    struct Case {
        const char* name;
        const char* declaration;
    };
    const Case cases[] = {
        {"kq_zad_popint", "declareexternfunction int,kq_zad_popint,pint,a1"},
        {"kq_network_readfloat", "declareexternfunction int,kq_network_readfloat,void,a1,pfloat,a2,int,a3"},
        {"kq_driver_extsetvoid", "declareexternfunction int,kq_driver_extsetvoid,int,a1,void,a2"},
        {"kq_plugin_callbackgetlastfunction", "declareexternfunction kq_tplugincallback,"
                                              "kq_plugin_callbackgetlastfunction,kq_tplugincallback,a1,void,a2,pvoid,a3"},
    };
    for (const Case& c : cases) {
        int index = kq_stringarray_getstringindex(s->functionnames, c.name);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_STREQ(s->functions.data[index].declaration.text, c.declaration);
    }
    EXPECT_EQ(printed("dim n,int\n"
                      "label start\n"
                      "kq_zad_pushint(41)\n"
                      "kq_zad_popint(n)\n"
                      "out(n + 1)\n"
                      "end 0",
                      installscript),
              (std::vector<int>{42}));
}
