// Class scopes and braces: objects bound to a scope by their type or by "useclass", method calls on
// them compiled as calls of the scope's functions, and braces that must balance.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

using Lines = std::vector<std::string>;

class KqCompileClassType : public KqCompileTest {};

// One scope is named without a trailing underscore and one with it, yet their functions are
// sprite_move and sound_play: the underscore is added only where it is missing. The variables hero
// and boom get their scope from their type, while other is void and has none until "useclass"
// binds it.
constexpr const char* kDeclarations = "typedef Sprite\n"
                                      "typedef Sound\n"
                                      "classtype sprite,Sprite\n"
                                      "classtype sound_,Sound\n"
                                      "declarefunction nothing,sprite_move,Sprite,s,int,dx\n"
                                      "declarefunction nothing,sprite_hide,Sprite,s\n"
                                      "declarefunction nothing,sound_play,Sound,s\n"
                                      "dim hero,Sprite\n"
                                      "dim boom,Sound\n"
                                      "dim other,void\n";

} // namespace

TEST_F(KqCompileClassType, MethodCallsOnObjectsCallTheirScopesFunctions)
{
    // The object before the arrow becomes the first operand, so hero->move(3) compiles to the same
    // call form as sprite::move(hero,4), where it is written out. The second "useclass" replaces
    // the first, which is why the two calls on other reach different scopes. Neither "useclass"
    // nor a brace leaves an instruction.
    ASSERT_EQ(precompile(std::string(kDeclarations).append("hero->move(3)\n"
                                                          "hero->hide()\n"
                                                          "boom->play()\n"
                                                          "sprite::move(hero,4)\n"
                                                          "useclass other,sprite\n"
                                                          "other->hide()\n"
                                                          "useclass other,sound_\n"
                                                          "other->play()\n"
                                                          "{\n"
                                                          "{\n"
                                                          "}\n"
                                                          "}")),
              1)
        << console();
    EXPECT_EQ(listing(), (Lines{"callfunction sprite_move,hero,3", "callfunction sprite_hide,hero",
                                "callfunction sound_play,boom", "callfunction sprite_move,hero,4",
                                "callfunction sprite_hide,other", "callfunction sound_play,other", "end 0"}));
    EXPECT_EQ(state()->bracedepth, 0);
}

TEST_F(KqCompileClassType, StatementsOfTheWrongFormAreRefused)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // The last two brace cases first open a pair correctly, so the fault lies in the closing line
    // itself. In "{", "}", "}" the depth is back at 0 when the extra brace comes.
    const Case cases[] = {
        {"classtype sprite", "Error: 'classtype', invalid argument"},
        {"classtype a,b,c", "Error: 'classtype', invalid argument"},
        {"useclass other", "Error: 'useclass', invalid argument"},
        {"useclass other,nowhere", "Error: 'useclass', classtype not found"},
        {"}", "Error: '}', without '{'"},
        {"{\n}\n}", "Error: '}', without '{'"},
        {"{ a", "Error: '{', invalid argument"},
        {"{\n} a", "Error: }', invalid argument"},
    };
    for (const Case& c : cases) expectrefused(std::string(kDeclarations) + c.source, c.message);
}

TEST_F(KqCompileClassType, AnOpenBraceIsReportedAtTheEnd)
{
    EXPECT_EQ(precompile("{\n{\n}"), 0);
    EXPECT_EQ(console(), report("Error: '{' used without '}'", 4, ""));
    // The depth is reset after the report, so an open brace does not carry over into a following
    // document.
    EXPECT_EQ(state()->bracedepth, 0);
}
