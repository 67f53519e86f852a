// Name substitution and the classification of operand texts.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

// The text after a substitution, and whether it reported one.
struct Substituted {
    std::string text;
    // What the substitution function returned, kept beside the text so that a test can tell a
    // replacement from a text left alone.
    int changed;
};

// EXPECT_EQ needs this to compare results; text and return value must both agree.
bool operator==(const Substituted& a, const Substituted& b)
{
    return a.text == b.text && a.changed == b.changed;
}

// Lets a failed expectation print a readable pair, such as "12.y" 1, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Substituted& s)
{
    return out << '"' << s.text << "\" " << s.changed;
}

class KqCompileName : public KqCompileTest {
protected:
    // The functions under test work on an open compilation, so an empty source is compiled first
    // and its gel kept for the helpers. The base setup has to run before that, and a failed ASSERT
    // here keeps the test body from running.
    void SetUp() override
    {
        KqCompileTest::SetUp();
        ASSERT_EQ(precompile(""), 1);
        gel = compiling();
    }

    // Runs the full substitution, which also covers members, declared types and locals. The text
    // is replaced in place, so it is copied into a buffer of full text size that leaves room for a
    // longer replacement.
    Substituted all(const char* text)
    {
        char buffer[KQ_GEL_TEXTSIZE];
        kq_zad_copytext(buffer, text);
        int changed = kq_zad_compilecheckalldefine(gel, buffer);
        return {buffer, changed};
    }

    // Runs the narrower substitution: defines, class prefixes and built-in type words are
    // replaced, while members, declared types and locals stay as they are.
    Substituted defines(const char* text)
    {
        char buffer[KQ_GEL_TEXTSIZE];
        kq_zad_copytext(buffer, text);
        int changed = kq_zad_compilecheckdefine(gel, buffer);
        return {buffer, changed};
    }

    // With classlookup 0, names that are found only through the class or the constants come back
    // as -1.
    int reference(const char* text, int classlookup = 1) { return kq_zad_compilecheckreference(gel, text, classlookup); }

    // Returns a pointer into the array of locals, so that a test can watch its use count; it holds
    // only as long as the array's storage does not move.
    kq_tgellocal* addlocal(const char* name, const char* replacement, const char* type)
    {
        kq_tgellocal* local = kq_zad_arrayappend(&state()->locals);
        kq_zad_copytext(local->name, name);
        kq_zad_copytext(local->replacement, replacement);
        kq_zad_copytext(local->type, type);
        return local;
    }

    kq_tgel* gel = nullptr;
};

} // namespace

TEST_F(KqCompileName, DefinesSubstituteEachPartOfAMemberAccess)
{
    define("SPEED", "12");
    define("HERO", "player");
    declaretype("body", {{"x", KQ_GELFIELD_INT, 4}, {"y", KQ_GELFIELD_FLOAT, 4}});
    EXPECT_EQ(all("SPEED"), (Substituted{"12", 1}));
    // A member behind a dot keeps its name; only the part that is a define changes. Alone, the
    // same y becomes its offset 4, the size of the x before it.
    EXPECT_EQ(all("SPEED.y"), (Substituted{"12.y", 1}));
    EXPECT_EQ(all("HERO.SPEED"), (Substituted{"player.12", 1}));
    EXPECT_EQ(all("1.5"), (Substituted{"1.5", 0}));
    // Text behind string:: is literal, so neither the define nor the member in it is touched.
    EXPECT_EQ(all("string::SPEED.y"), (Substituted{"string::SPEED.y", 0}));
    EXPECT_EQ(all("y"), (Substituted{"4", 1})); // a member alone stands for its offset
    EXPECT_EQ(defines("y"), (Substituted{"y", 0}));
    EXPECT_EQ(defines("HERO.SPEED"), (Substituted{"player.12", 1}));
}

TEST_F(KqCompileName, ClassScopesBecomePrefixes)
{
    kq_stringarray_insertstring(state()->classtypenames, "Actor");
    EXPECT_EQ(all("Actor::move"), (Substituted{"Actor_move", 1}));
    // The class is found without regard to case, but the prefix keeps the spelling of the text.
    EXPECT_EQ(defines("actor::move"), (Substituted{"actor_move", 1}));
    EXPECT_EQ(all("Other::move"), (Substituted{"Other::move", 0}));
    declarefunction("Actor::jump", KQ_GELFUNCTION_SCRIPT);
    // A function declared under the full scoped name takes precedence, and the scope is left in
    // place.
    EXPECT_EQ(all("Actor::jump"), (Substituted{"Actor::jump", 0}));
}

TEST_F(KqCompileName, TypeWordsAndSizes)
{
    declaretype("body", {{"x", KQ_GELFIELD_INT, 4}, {"flag", KQ_GELFIELD_INT8, 1}});
    struct Case {
        const char* text;
        // What the narrower substitution must give. The first six rows expect the same from the
        // full one; the last three differ because they depend on the declared type.
        Substituted both;
        Substituted all;
    };
    // The fields of body lie without padding: flag starts at offset 4 and takes one byte, so
    // sizeof::body is 5.
    const Case cases[] = {
        {"rfloat", {"float", 1}, {"float", 1}},
        {"RINT", {"int", 1}, {"int", 1}},
        {"pstring", {"void", 1}, {"void", 1}},
        {"sizeof::string", {"512", 1}, {"512", 1}},
        {"sizeof::int64", {"8", 1}, {"8", 1}},
        {"sizeof::unicode", {"1024", 1}, {"1024", 1}},
        {"body", {"body", 0}, {"void", 1}},
        {"sizeof::body", {"sizeof::body", 0}, {"5", 1}},
        {"flag", {"flag", 0}, {"4", 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defines(c.text), c.both) << c.text;
        EXPECT_EQ(all(c.text), c.all) << c.text;
    }
}

TEST_F(KqCompileName, LocalsAndTheClassName)
{
    // A local whose replacement equals its name leaves the text as it was and reports no change.
    addlocal("0", "0", "int");
    kq_tgellocal* speed = addlocal("speed", "$d64", "int");
    define("FAST", "speed");
    EXPECT_EQ(all("0"), (Substituted{"0", 0}));
    // Two steps in one call: the define turns FAST into speed, and the local turns speed into
    // $d64, which counts as one use of the local.
    EXPECT_EQ(all("FAST"), (Substituted{"$d64", 1}));
    EXPECT_EQ(speed->usecount, 1);
    EXPECT_EQ(defines("speed"), (Substituted{"speed", 0}));
    char text[KQ_GEL_TEXTSIZE] = "Speed";
    EXPECT_EQ(kq_zad_compilechecklocal(gel, text), 1);
    EXPECT_STREQ(text, "$d64");
    // The count went from 1 to 2 by the direct lookup alone, so the call that replaces defines did
    // not count a use. The lookup also found "Speed" for a local named speed.
    EXPECT_EQ(speed->usecount, 2);
    EXPECT_EQ(all("classname"), (Substituted{gel->name, 1}));
}

TEST_F(KqCompileName, Classification)
{
    int body = declaretype("body", {{"x", KQ_GELFIELD_INT, 4},
                                    {"w", KQ_GELFIELD_FLOAT64, 8},
                                    {"p", KQ_GELFIELD_LONGVOID, 8},
                                    {"child", KQ_GELMEMBER_TYPE, 8}});
    int label = kq_stringarray_insertstring(gel->labelnames, "start");
    ASSERT_GE(label, 0);
    kq_stringarray_insertstring(gel->byteentrynames, "table");
    declarefunction("native", KQ_GELFUNCTION_EXTERN);
    declarefunction("script", KQ_GELFUNCTION_SCRIPT);
    // The constant carries the user value 1 and is expected to classify as 2, one higher.
    kq_stringarray_setuservalue(state()->constnames, kq_stringarray_insertstring(state()->constnames, "GRAVITY"), 1);
    // The variable is stored under the class name, so plain "hero" is found only with the class
    // lookup on. Its type 3 + body classifies as 4 + body.
    kq_zad_insertvariable((std::string(gel->name) + "::hero").c_str(), 3 + body);
    kq_zad_insertvariable("count", KQ_GEL_INT);
    addlocal("speed", "$f64", "float");
    addlocal("mover", "$a64", "body");
    addlocal("other", "$d65", "nothing"); // passed over
    struct Case {
        const char* text;
        int classified;
        int withoutlookup;
    };
    // In the results 1 stands for an int, 2 for a float, 3 for a text or address, and 4 plus the
    // type's index for a declared type. 0 marks texts that are not looked up as names, such as
    // expressions, and -1 a name that is not defined.
    const Case cases[] = {
        {"", 0, 0},
        {"3", 1, 1},
        {"3.5", 2, 2},
        {"a+b", 0, 0},
        {"-2", 0, 0},
        {"start", 1, 1},
        {"native", 3, 3},
        {"script", -1, -1},
        {"table", 3, 3},
        {"MOV", 0, 0},
        {"speed", 2, 2},
        {"mover", 4 + body, 4 + body},
        {"other", -1, -1},
        {"count", 1, 1},
        {"$f3", 2, 2},
        {"hero", 4 + body, -1},
        {"const::anything", 0, 0},
        {"GRAVITY", 2, -1},
        {"string::any.thing", 3, 3},
        {"this", 3, 3},
        {"sizeof::float64", 1, 1},
        {"body", 3, 3},
        {"sizeof::body", 1, 1},
        {"x", 1, 1},
        {"nothing", -1, -1},
        {"this.x", 1, 1},
        {"this.w", 2, 2},
        {"this.p", 3, 3},
        {"this.child", 4, 4},
        {"this.nothing", -1, -1},
        {"nothing.x", -1, -1},
        {"hero.w", 2, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reference(c.text), c.classified) << c.text;
        EXPECT_EQ(reference(c.text, 0), c.withoutlookup) << c.text;
    }
}
