// Fixture of the script compiler tests: the script machine's fixture, sources given as text, the
// compiled instructions read back as listing lines, and the compile state left clean.
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/compiler/kq_zad_compile.h"
#include "engine/compiler/kq_zad_compile_internal.h"
#include "engine/files/kq_texteditor.h"
#include "engine/script/kq_zad_internal.h"
#include "tests/support/kq_zad_test.h"

class KqCompileTest : public KqZadTest {
protected:
    void SetUp() override
    {
        KqZadTest::SetUp();
        use([] {}, discardcompilation);
    }

    // A document of the source's lines (separated by line feeds).
    static kq_twbtexteditor* document(const std::string& source)
    {
        return kq_winbox_texteditorcreatefrombuffer(source.c_str(), static_cast<int>(source.size()));
    }

    static int precompile(const std::string& source) { return kq_zad_precompile(document(source)); }

    // The console rows of a compiler report about a line.
    static std::string report(const std::string& message, int number, const std::string& line)
    {
        return "!" + message + "\n!Line:" + std::to_string(number) + "\n!" + line + "\n";
    }

    // The number (from 1) and the text of the last line of a source.
    static std::pair<int, std::string> lastline(const std::string& source)
    {
        size_t split = source.rfind('\n');
        int number = 1 + static_cast<int>(std::count(source.begin(), source.end(), '\n'));
        return {number, split == std::string::npos ? source : source.substr(split + 1)};
    }

    // Compiles a source that must fail, checks that its first report is the message about its
    // last line, and discards the compilation.
    static void expectrefused(const std::string& source, const std::string& message)
    {
        clearconsole();
        EXPECT_EQ(precompile(source), 0) << source;
        auto [number, line] = lastline(source);
        std::string expected = report(message, number, line);
        EXPECT_EQ(console().substr(0, expected.size()), expected) << source;
        discardcompilation();
    }

    static kq_tgel* compiling() { return ptr_tgelcontainer->compiling; }
    static kq_tgelcompilestate* state() { return kq_zad_compilestate(); }

    // The class's instructions as "keyword operand,operand".
    static std::vector<std::string> listing(const kq_tgel* gel)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < gel->nbinstruction; i++) {
            const kq_tgelinstruction& instruction = gel->instruction[i];
            std::string line = kq_zad_getkeyword(instruction.opcode);
            for (int j = 0; j < instruction.nbparam; j++)
                line += (j == 0 ? " " : ",") + std::string(kq_zad_name(gel->paramnames, instruction.param[j].textindex));
            lines.push_back(line);
        }
        return lines;
    }

    static std::vector<std::string> listing() { return listing(compiling()); }

    // The listing with a line "label NAME" in front of the instruction each label marks (labels at
    // one place in the order they were placed).
    static std::vector<std::string> labelledlisting(const kq_tgel* gel)
    {
        std::vector<std::string> instructions = listing(gel);
        std::vector<std::string> lines;
        for (int i = 0; i <= gel->nbinstruction; i++) {
            for (int l = 0; l < gel->nblabel; l++)
                if (gel->label[l].index == i) lines.push_back(std::string("label ") + kq_zad_name(gel->labelnames, l));
            if (i < gel->nbinstruction) lines.push_back(instructions[static_cast<size_t>(i)]);
        }
        return lines;
    }

    static std::vector<std::string> labelledlisting() { return labelledlisting(compiling()); }

    // The values passed to the external function out (one int) since the class was bound.
    static std::vector<int>& outvalues()
    {
        static std::vector<int> values;
        return values;
    }

    // Binds the class's calls of out, which records its values.
    static void bindout(kq_tgel* gel)
    {
        outvalues().clear();
        kq_zad_registerintfunction(gel, "out", [](kq_tgelcontainer*, kq_tplugin*) {
            int value = 0;
            kq_zad_getargumentint(0, &value);
            outvalues().push_back(value);
            return 0;
        });
    }

    // Compiles a source that may call out, finishes the compilation, binds the engine functions
    // the installer registers (none when null) and runs the label start; the values passed to out,
    // in order.
    static std::vector<int> printed(const std::string& source, void (*install)(kq_tgel* gel) = nullptr)
    {
        EXPECT_EQ(precompile(std::string(kOutDeclaration) + source), 1) << console();
        kq_tgel* gel = kq_zad_finishprecompilation();
        if (!gel) return {};
        if (install) install(gel);
        bindout(gel);
        EXPECT_EQ(run(gel), 0) << console();
        return outvalues();
    }

    static constexpr const char* kOutDeclaration = "declareexternfunction nothing,out,int,v\n";

    // A define of the open compilation, as a header or a "define" line would leave it.
    static void define(const char* name, const char* value)
    {
        kq_tgelcompilestate* compile = kq_zad_compileopen();
        if (!compile->definenames) compile->definenames = kq_stringarray_new();
        kq_stringarray_insertstring(compile->definenames, name);
        kq_zad_copytext(kq_zad_arrayappend(&compile->definevalues)->text, value);
    }

    // A function of the open compilation, as a declaration would leave it.
    static void declarefunction(const char* name, int functionkind)
    {
        kq_tgelcompilestate* compile = kq_zad_compileopen();
        if (!compile->functionnames) compile->functionnames = kq_stringarray_new();
        kq_stringarray_insertstring(compile->functionnames, name);
        kq_zad_arrayappend(&compile->functions)->functionkind = functionkind;
    }

    struct Member {
        const char* name;
        int typecode;
        int size;
    };

    // A type of the open compilation whose members follow one another, as a type block would
    // leave it; its index.
    static int declaretype(const char* name, std::initializer_list<Member> members)
    {
        kq_tgelcompilestate* compile = kq_zad_compileopen();
        for (kq_tstringarray** table : {&compile->typenames, &compile->typesizenames, &compile->membernames})
            if (!*table) *table = kq_stringarray_new();
        int index = compile->types.count;
        kq_tgeltype* type = kq_zad_arrayappend(&compile->types);
        kq_stringarray_insertstring(compile->typenames, name);
        kq_stringarray_insertstring(compile->typesizenames, (std::string("sizeof::") + name).c_str());
        for (const Member& m : members) {
            kq_tgelmember* member = kq_zad_arrayappend(&type->members);
            member->nameindex = kq_stringarray_insertstring(compile->membernames, m.name);
            kq_stringarray_setuservalue(compile->membernames, member->nameindex, index);
            kq_stringarray_setuserid(compile->membernames, member->nameindex, type->members.count - 1);
            member->typecode = m.typecode;
            member->size = m.size;
            member->offset = type->size;
            type->size += m.size;
        }
        return index;
    }

    // Ends the open compilation as failed: its class is freed.
    static void discardcompilation()
    {
        if (kq_tgelcompilestate* open = kq_zad_compilestate()) open->failed = 1;
        kq_zad_finishprecompilation();
    }
};
