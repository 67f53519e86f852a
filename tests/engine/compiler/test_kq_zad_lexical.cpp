// The lexical scanner: symbols, expressions, register classes and method calls on class-bound
// variables.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

// Reads a line through one scanner function at a time and returns the outcome as values a case
// table can hold. all asks for item 0, 1, 2 and so on until the function reports that none is
// left. The tests of expressions, classes and method calls open a compilation with precompile
// first; those of plain symbols do not.
class KqLexical : public KqCompileTest {
protected:
    // Every symbol (or expression) of a line, read one by one.
    static Lines all(int (*read)(char*, const char*, int), const char* line)
    {
        Lines found;
        char out[KQ_GEL_TEXTSIZE];
        // The readers return 0 while the index exists, so a blank line stops at index 0 with an
        // empty list.
        for (int n = 0; read(out, line, n) == 0; n++) found.push_back(out);
        // A failed read has to clear out, or the last symbol found would still be in it.
        EXPECT_STREQ(out, "") << line;
        return found;
    }

    static Lines symbols(const char* line) { return all(kq_zad_lexicalgetsymbol, line); }
    static Lines expressions(const char* line) { return all(kq_zad_lexicalgetexpression, line); }

    // 0 is the integer class, 1 the float class and 2 the pointer class; -1 means that the text
    // has none.
    static int type(const char* text) { return kq_zad_gettype(compiling(), text); }

    // The rewriting is done in place and can lengthen the line, as from "hero->hide()" to
    // "sprite_hide(hero)", so it gets a full-size buffer.
    static std::string classtyped(const char* line)
    {
        char buffer[KQ_GEL_TEXTSIZE];
        kq_zad_copytext(buffer, line);
        kq_zad_precompileclasstype(buffer);
        return buffer;
    }
};

} // namespace

TEST_F(KqLexical, SymbolsAreWordsAndSingleCharacters)
{
    struct Case {
        const char* line;
        Lines symbols;
    };
    const Case cases[] = {
        {"a=b", {"a", "=", "b"}},
        {"  a = b  ", {"a", "=", "b"}},
        {"a==b", {"a", "=", "=", "b"}},
        {"x ; comment", {"x"}},
        {"x // comment", {"x"}},
        {"x /* comment */ y", {"x"}},
        {"x / 2", {"x", "/", "2"}},
        {"   ", {}},
        {"s = \"a;b c\"", {"s", "=", "\"a;b c\""}},
        {"say\"two words\"after x", {"say\"two words\"after", "x"}},
        {"a 'open to the end", {"a", "'open to the end"}},
        {"$d1.x@2:3", {"$d1.x@2:3"}},
        {"f(x)+[y]~-{}#?!%&|^*<>,", {"f", "(", "x", ")", "+", "[", "y", "]", "~", "-", "{", "}",
                                     "#", "?", "!", "%", "&", "|", "^", "*", "<", ">", ","}},
        {"a\tb\xe9", {"a", "\t", "b", "\xe9"}},
    };
    for (const Case& c : cases) EXPECT_EQ(symbols(c.line), c.symbols) << c.line;
}

TEST_F(KqLexical, LongSymbolsAreCut)
{
    // The symbol keeps as much of the 600 characters as leaves room for the ending zero. The rest
    // of the word is skipped, so symbol 1 is x and not the leftover.
    std::string word(600, 'w');
    Lines found = symbols((word + " x").c_str());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], word.substr(0, KQ_GEL_TEXTSIZE - 1));
    EXPECT_EQ(found[1], "x");
}

TEST_F(KqLexical, ExpressionsAreTermsGroupsAndCalls)
{
    ASSERT_EQ(precompile(""), 1);
    struct Case {
        const char* line;
        Lines expressions;
    };
    // A group loses its outer brackets and its blanks, so "(a + b)" becomes a+b. In a call each
    // argument gets brackets of its own; that is how (b,c) stays one argument, as ((b,c)), instead
    // of being split at its comma.
    const Case cases[] = {
        {"f(a, b+1)", {"f{(a),(b+1)}"}},
        {"x = (a + b) * 2", {"x", "=", "a+b", "*", "2"}},
        {"f()", {"f{()}"}},
        {"f (g(1),2)", {"f{(g(1)),(2)}"}},
        {"f(a,(b,c))", {"f{(a),((b,c))}"}},
        {"{a, {b}} - 3", {"a,{b}", "-", "3"}},
        {"+(x)", {"+", "x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(expressions(c.line), c.expressions) << c.line;
    EXPECT_EQ(state()->compileerror, 0);
}

TEST_F(KqLexical, AGroupLeftOpenMarksTheCompilation)
{
    ASSERT_EQ(precompile(""), 1);
    char out[KQ_GEL_TEXTSIZE];
    // Index 5 lies past the three expressions. That also gives -1, but it is the normal end and
    // marks nothing.
    EXPECT_EQ(kq_zad_lexicalgetexpression(out, "a b c", 5), -1);
    EXPECT_EQ(state()->compileerror, 0);
    for (const char* line : {"(a", "x = f(1,", "{a"}) {
        // Cleared for each line, since the mark of the line before would satisfy the check.
        state()->compileerror = 0;
        EXPECT_EQ(kq_zad_lexicalgetexpression(out, line, 5), -1) << line;
        EXPECT_EQ(state()->compileerror, 1) << line;
    }
}

TEST_F(KqLexical, OperandsHaveRegisterClasses)
{
    ASSERT_EQ(precompile("class player\n"
                         "type Vec,nothing\n"
                         "dim px,int\n"
                         "dim py,float\n"
                         "dim small,int8\n"
                         "dim big,uint64\n"
                         "dim other,Vec\n"
                         "endtype\n"
                         "dim v,int\n"
                         "dim speed,float\n"
                         "dim where,Vec\n"
                         "const scale,float\n"
                         "const handle,Vec\n"
                         "label here\n"
                         "labeldata table\n"
                         "define TWO,2.0\n"
                         "declarefunction float,half,float,value\n"
                         "declarefunction nothing,tick,nothing"),
              1)
        << console();
    struct Case {
        const char* text;
        int type;
    };
    // Width does not matter: the int8 and uint64 members are both class 0. A defined name takes
    // the class of its text, a function that of its result, and the undeclared x in -x leaves -1.
    const Case cases[] = {
        {"3", 0},           {"3.5", 1},       {"-2.0", 1},          {"-x", -1},      {"TWO", 1},
        {"v", 0},           {"player::v", 0}, {"speed", 1},         {"where", 2},    {"$f3", 1},
        {"$a0", 2},         {"scale", 1},     {"handle", 2},        {"where.px", 0}, {"where.py", 1},
        {"where.small", 0}, {"where.big", 0}, {"where.other", 2},   {"here", 0},     {"string::\"a\"", 2},
        {"this", 2},        {"table", 2},     {"class::player", 2}, {"const::x", 0}, {"peekfloat", 1},
        {"casttovoid", 2},  {"peekint8", 0},  {"half", 1},          {"tick", -1},    {"nothing", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(type(c.text), c.type) << c.text;
    EXPECT_EQ(kq_zad_gettype(nullptr, "3"), -1);
}

TEST_F(KqLexical, FunctionResultAndParameterClassesComeFromTheDeclaration)
{
    ASSERT_EQ(precompile("typedef Pos\n"
                         "declarefunction nothing,g,nothing\n"
                         "declarefunction rfloat,f,int,a,pvoid,b,Pos,c,bool,d"),
              0); // "bool" is no parameter type; the declaration stays with its line
    clearconsole();
    kq_tgel* gel = compiling();
    EXPECT_EQ(kq_zad_getfunctiontype(gel, "f"), 1);
    EXPECT_EQ(kq_zad_getfunctiontype(gel, "g"), -1);
    EXPECT_EQ(kq_zad_getfunctiontype(gel, "casttoint"), 0);
    EXPECT_EQ(kq_zad_getfunctiontype(gel, ""), -1);
    EXPECT_EQ(kq_zad_getfunctiontype(gel, "undeclared"), -1);
    // int gives 0, pvoid and the typedef Pos give 2. The refused bool gives -1, as does index 4,
    // past the last parameter.
    const int params[] = {0, 2, 2, -1, -1};
    for (int k = 0; k < 5; k++) EXPECT_EQ(kq_zad_getfunctionparamtype(gel, "f", k), params[k]) << k;
    EXPECT_EQ(kq_zad_getfunctionparamtype(gel, "casttoint", 0), -1);
}

TEST_F(KqLexical, AParameterDeclaredNothingIsAnInt)
{
    ASSERT_EQ(precompile("declarefunction nothing,g,nothing"), 1);
    // As a result type nothing gives -1, but here it gives 0, so -1 cannot be used to tell that g
    // takes no parameters.
    EXPECT_EQ(kq_zad_getfunctionparamtype(compiling(), "g", 0), 0);
}

TEST_F(KqLexical, MethodCallsOnBoundVariablesBecomeScopedCalls)
{
    ASSERT_EQ(precompile(""), 1);
    kq_tstringarray* scopes = state()->classtypenames;
    // The order of insertion matters: sprite becomes scope 0 and actor_ scope 1, the numbers hero
    // and foe are bound to.
    kq_stringarray_insertstring(scopes, "sprite");
    kq_stringarray_insertstring(scopes, "actor_");
    kq_zad_compilebindobject("hero", 0);
    kq_zad_compilebindobject("foe", 1);
    struct Case {
        const char* line;
        const char* rewritten;
    };
    // The object becomes the first argument, with a comma added when others follow. actor_ already
    // ends in an underscore and gets no second one. In "a.hero" the last part selects the scope,
    // yet the whole operand is passed on.
    const Case cases[] = {
        {"hero->move(1,2)", "sprite_move(hero,1,2)"},
        {"hero->hide()", "sprite_hide(hero)"},
        {"  x = hero ->hide(  )", "  x =sprite_hide(hero  )"},
        {"   hero->hide(x)", "   sprite_hide(hero,x)"},
        {"foe->hit(hero->power())", "actor_hit(foe,sprite_power(hero))"},
        {"a.hero->stop()", "sprite_stop(a.hero)"},
        {"hero->name", "sprite_name"},
        {"stranger->move(1)", "stranger->move(1)"},
        {"say \"hero->move(1)\" ''", "say \"hero->move(1)\" ''"},
        {"say \"a\"\"hero->move(1)\" x", "say \"a\"\"hero->move(1)\" x"},
    };
    for (const Case& c : cases) EXPECT_EQ(classtyped(c.line), c.rewritten) << c.line;
}

TEST_F(KqLexical, LinesAreLeftAloneWhileNoVariableIsBound)
{
    ASSERT_EQ(precompile(""), 1);
    kq_stringarray_insertstring(state()->classtypenames, "sprite");
    EXPECT_EQ(classtyped("hero->move(1)"), "hero->move(1)");
}

TEST_F(KqLexical, ScriptsReadSymbolsAndExpressions)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim expression,void
dim symbol,void
dim line,void
label start
  callcfunction kq_zad_lexicalgetexpression,expression,line,2
  mov $d1,$d0
  callcfunction kq_zad_lexicalgetsymbol,symbol,line,7
  mov $d2,$d0
  callcfunction kq_zad_lexicalgetsymbol,symbol,line,10
  mov $d3,$d0
  callcfunction kq_zad_lexicalgetsymbol,0,line,0
  ret
)",
                                      kq_zad_ginstall);
    // Expression 2 is the whole call, after x and =. Read as symbols the line has ten, 0 to 9, so
    // 7 is + and 10 is missing.
    static const char line[] = "x = f(a, b+1)";
    char expression[KQ_GEL_TEXTSIZE] = "";
    char symbol[KQ_GEL_TEXTSIZE] = "";
    // The script writes straight into these buffers through their addresses, so the variables must
    // be set before run.
    kq_zadasm_variable("main::expression")->value.p = reinterpret_cast<kq_ptrint>(expression);
    kq_zadasm_variable("main::symbol")->value.p = reinterpret_cast<kq_ptrint>(symbol);
    kq_zadasm_variable("main::line")->value.p = reinterpret_cast<kq_ptrint>(line);
    run(gel);
    EXPECT_STREQ(expression, "f{(a),(b+1)}");
    EXPECT_EQ(intof("$d1"), 0);
    EXPECT_STREQ(symbol, ""); // symbol 10 does not exist; symbol 7 was "+"
    EXPECT_EQ(intof("$d2"), 0);
    EXPECT_EQ(intof("$d3"), -1);
    EXPECT_NE(console().find("kq_zad"), std::string::npos); // the null buffer is reported, not written
}
