// Function declarations and bodies: registers of parameters and locals, the generated prologue and
// epilogue, and compiled functions running on the script machine.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

// Checks how function declarations and bodies turn into instructions: which registers parameters
// and locals get, how the prologue saves them and the epilogue restores them, and which misuse is
// refused. Most tests compile a source and compare the listing or the compile state while the
// class is still open; one finishes the class and runs it to show that recursion keeps its
// callers' registers. The last drives the function and endfunction handlers directly, because it
// has to alter the compile state between the two.
class KqCompileFunction : public KqCompileTest {
protected:
    static const kq_tgelfunction& function(const char* name)
    {
        // The index of a name in functionnames is also the index of its entry in functions. The
        // result refers into the compile state, so it must not be used once the compilation has
        // ended.
        int index = kq_stringarray_getstringindex(state()->functionnames, name);
        EXPECT_GE(index, 0) << name;
        // EXPECT_GE records an unknown name but does not stop the helper, so slot 0 stands in for
        // a negative index.
        return state()->functions.data[index < 0 ? 0 : index];
    }

    static int label(const char* name) { return kq_zad_getlabeladress(compiling(), name); }
};

} // namespace

TEST_F(KqCompileFunction, ParametersGetRegistersSavedByThePrologueAndRestoredByTheEpilogue)
{
    ASSERT_EQ(precompile("declarefunction int,addup,int,a,int,b\n"
                         "function addup,a,b\n"
                         "add a,b\n"
                         "return a\n"
                         "endfunction"),
              1)
        << console();
    // a lives in $d64 and b in $d65. The old register values are pushed on top of the arguments,
    // so get has to reach past two entries: b is at 2 and a at 3. The result goes to register 0
    // before the pops, which overwrite $d64. The two closing pop 0 remove the caller's arguments.
    EXPECT_EQ(listing(), (Lines{"push $d65", "push $d64", "get $d65,2", "get $d64,3", "add $d64,$d65", "setreg 0,$d64",
                                "goto addup@end", "pop $d64", "pop $d65", "pop 0", "pop 0", "ret", "end 0"}));
    EXPECT_EQ(label("addup"), 0);
    // The end label stands on the first pop, instruction 7, so a return still passes through the
    // whole epilogue.
    EXPECT_EQ(label("addup@end"), 7);
    // Closing the body resets what belongs to one function: none is current, the locals are gone
    // and register numbering starts again at 64.
    EXPECT_EQ(state()->currentfunction, -1);
    EXPECT_EQ(state()->locals.count, 0);
    EXPECT_EQ(state()->nextdregister, 64);
    EXPECT_EQ(console(), "");
}

TEST_F(KqCompileFunction, NothingDeclaresNoParameters)
{
    ASSERT_EQ(precompile("declarefunction nothing,tick,nothing\nfunction tick\nmov $d1,1\nendfunction"), 1);
    EXPECT_EQ(function("tick").params.count, 0);
    // With no parameters and no locals there is nothing to save, and the epilogue shrinks to the
    // ret on which tick@end stands.
    EXPECT_EQ(listing(), (Lines{"mov $d1,1", "ret", "end 0"}));
    EXPECT_EQ(label("tick@end"), 1);
}

TEST_F(KqCompileFunction, ParameterKindsAndRegistersFollowTheirTypes)
{
    ASSERT_EQ(precompile("typedef Pos\n"
                         "declarefunction rint,f,const,c,int,i,float,x,long,l,void,v,string,s,Pos,p,pfloat,q\n"
                         "function f,c,i,x,l,v,s,p,q\n"
                         "endfunction"),
              1)
        << console();
    const kq_tgelfunction& f = function("f");
    std::vector<std::pair<int, int>> kinds;
    for (int i = 0; i < f.params.count; i++) kinds.emplace_back(f.params.data[i].kind, f.params.data[i].typeindex);
    // Kind 1 covers const and int, kind 2 float and kind 3 everything held in an $a register. Only
    // Pos has a type index, 0 for the first typedef; the others carry -1.
    EXPECT_EQ(kinds, (std::vector<std::pair<int, int>>{
                         {1, -1}, {1, -1}, {2, -1}, {3, -1}, {3, -1}, {3, -1}, {3, 0}, {3, -1}}));
    Lines compiled = listing();
    // One push for each of the eight parameters, from the last to the first. Every register bank
    // counts from 64 on its own, so q, the fifth $a parameter, gets $a68.
    Lines pushes(compiled.begin(), compiled.begin() + 8);
    EXPECT_EQ(pushes, (Lines{"push $a68", "push $a67", "push $a66", "push $a65", "push $a64", "push $f64", "push $d65",
                             "push $d64"}));
}

TEST_F(KqCompileFunction, LocalsArePushedInOrderAndRestoredInReverse)
{
    ASSERT_EQ(precompile("declarefunction int,f,float,x\n"
                         "function f,x\n"
                         "dim i,int\n"
                         "dim s,string\n"
                         "dim p,void\n"
                         "mov i,x\n"
                         "endfunction"),
              1);
    // Only one saved register lies above the argument, hence get $f64,1. The body has no return,
    // so it runs straight into the epilogue without a goto. The mov that writes i is enough for i
    // to count as used.
    EXPECT_EQ(listing(), (Lines{"push $f64", "get $f64,1", "push $d64", "push $a64", "pushstring $a64", "push $a65",
                                "mov $d64,$f64", "popstring", "pop $a65", "pop $a64", "pop $d64", "pop $f64", "pop 0",
                                "ret", "end 0"}));
    // The string local's buffer is not a use of it; neither local is used otherwise.
    EXPECT_EQ(console(), report("Warning: 'endfunction', local variable not used: s.", 7, "endfunction") +
                             report("Warning: 'endfunction', local variable not used: p.", 7, "endfunction"));
}

TEST_F(KqCompileFunction, RecursionKeepsEveryCallersRegisters)
{
    // All depths share the same registers: n is $d64 and a is $d65. After the first inner call the
    // function still needs its own n, and after the second its own a, so the sum is right only if
    // each call restores both.
    ASSERT_EQ(precompile("declarefunction int,fib,int,n\n"
                         "function fib,n\n"
                         "dim a,int\n"
                         "ifgreatequ n,2,const::recurse\n"
                         "return n\n"
                         "label recurse\n"
                         "mov a,n\n"
                         "sub a,1\n"
                         "callfunction fib,a\n"
                         "mov a,$d0\n"
                         "sub n,2\n"
                         "callfunction fib,n\n"
                         "add a,$d0\n"
                         "return a\n"
                         "endfunction\n"
                         "label start\n"
                         "mov $d64,77\n"
                         "mov $d65,88\n"
                         "callfunction fib,20\n"
                         "end $d0"),
              1)
        << console();
    kq_tgel* gel = kq_zad_finishprecompilation();
    ASSERT_NE(gel, nullptr);
    run(gel);
    EXPECT_EQ(intof("$d0"), 6765);
    // The caller's 77 and 88 sat in the very registers that fib uses for n and a.
    EXPECT_EQ(intof("$d64"), 77);
    EXPECT_EQ(intof("$d65"), 88);
    // Each argument and saved register has been taken off the data stack again, at every depth.
    EXPECT_EQ(ptr_tgelcontainer->datatop, 0);
}

TEST_F(KqCompileFunction, Errors)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // Both kinds of declaration share one set of names, so declaring f as a gel function blocks a
    // plain f. A body must list exactly as many parameters as its declaration, neither fewer nor
    // more. In the last case dim comes after a statement, when the locals can no longer be added.
    const Case cases[] = {
        {"declarefunction int", "Error: 'declarefunction', invalid argument"},
        {"declarefunction int,mov", "Error: 'declarefunction', function_name error"},
        {"declarefunction int,f\ndeclarefunction int,f", "Error: 'declarefunction', function_name error"},
        {"declaregelfunction int,f\ndeclarefunction int,f", "Error: 'declarefunction', function_name error"},
        {"declarefunction bool,f", "Error: 'declarefunction', invalid returntype error"},
        {"declarefunction int,f,int", "Error: 'declarefunction', param name not present error"},
        {"declarefunction int,f,bool,x", "Error: 'declarefunction', param type not valid."},
        {"declarefunction int,f,int,a,nothing,b", "Error: 'declarefunction', param typeerror"},
        {"declaregelfunction int", "Error: 'declaregelfunction', invalid argument"},
        {"declareexternfunction bool,f", "Error: 'declareexternfunction', invalid returntype error"},
        {"declaregelexternfunction int,f,int", "Error: 'declaregelexternfunction', param name not present error"},
        {"function f", "Error: 'function', function not declared."},
        {"declarefunction int,f,int,a,int,b\nfunction f,a", "Error: 'function', invalid argument"},
        {"declarefunction int,f,int,a\nfunction f,a,b", "Error: 'function', invalid argument"},
        {"declarefunction int,f,nothing\nfunction f\nfunction f", "Error: 'function', can not be used in a function"},
        {"endfunction x", "Error: 'endfunction', invalid argument."},
        {"endfunction", "Error: 'endfunction', with no starting 'function'."},
        {"declarefunction int,f,int,a\nfunction f,a\nreturn a\ndim b,int",
         "Error: 'dim', must be used at the begining of a function."},
    };
    for (const Case& c : cases) expectrefused(c.source, c.message);
}

TEST_F(KqCompileFunction, EndFunctionRefusesBlocksLeftOpen)
{
    struct Case {
        // Leaves one block open by appending an entry to its stack, without compiling the
        // statement that would normally do so.
        void (*open)(kq_tgelcompilestate*);
        const char* message;
    };
    const Case cases[] = {
        {[](kq_tgelcompilestate* s) { kq_zad_arrayappend(&s->ifstack); },
         "Error: 'endfunction', 'if' used without 'endif'"},
        {[](kq_tgelcompilestate* s) { kq_zad_arrayappend(&s->forstack); },
         "Error: 'endfunction', 'for' used without 'next'."},
        {[](kq_tgelcompilestate* s) { kq_zad_arrayappend(&s->whilestack); },
         "Error: 'endfunction', 'while' used without 'wend'."},
        {[](kq_tgelcompilestate* s) { kq_zad_arrayappend(&s->dostack); },
         "Error: 'endfunction', 'do' used without 'loopwhile'."},
        {[](kq_tgelcompilestate* s) { kq_zad_arrayappend(&s->selectstack); },
         "Error: 'endfunction', 'select' used without 'endselect'."},
    };
    for (const Case& c : cases) {
        // Only the declaration goes through precompile; the body is opened by hand, so that it is
        // still open when the block entry is added.
        ASSERT_EQ(precompile("declarefunction nothing,f,nothing"), 1);
        ASSERT_EQ(kq_zad_compilefunction(compiling(), "function f", 2), 1);
        clearconsole();
        c.open(state());
        EXPECT_EQ(kq_zad_compileendfunction(compiling(), "endfunction", 9), 0);
        EXPECT_EQ(console(), report(c.message, 9, "endfunction"));
        EXPECT_EQ(state()->currentfunction, 0); // the body stays open
        // The refused endfunction leaves the function and the block open, so the compilation is
        // dropped before the next case starts its own.
        discardcompilation();
    }
}
