/*
 * Checks the texts found by id: which language a new application starts in, where the table of a
 * language comes from, and what an id without a text yields. The fixture fills two language slots
 * from memory before a test makes its application; the test then switches with SetLanguage and
 * reads back through GetUnicodeFromID. The slots are static and outlast the application, so the
 * fixture's clean-up empties them again.
 */
#include "framework/wg_subtitle.h"

#include <string>

#include "engine/files/kq_localizer.h"
#include "framework/wg_app.h"
#include "framework/wg_wiierror.h"
#include "platform/sc.h"
#include "tests/framework/kq_framework_fixture.h"

namespace {

// Copies up to the terminating zero. A null pointer gives an empty string, so a missing text fails
// a comparison instead of crashing the test.
std::u16string text16(const uint16_t* text)
{
    std::u16string out;
    for (; text != nullptr && *text != 0; ++text) out += static_cast<char16_t>(*text);
    return out;
}

// Turns each char into one UTF-16 unit, which is right for ASCII only.
std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class SubTitleTest : public KqFrameworkTest {
protected:
    // Members and not locals of SetUp, so the bytes whose addresses go to SetLanguageDatas live as
    // long as the test.
    const std::string english = kq_localetable({{"HELLO", u"Hello"}, {"ERPADNOC", u"Remote lost"}});
    const std::string french = kq_localetable({{"HELLO", u"Bonjour"}, {"ERPADNOC", u"T\u00E9l\u00E9commande perdue"}});

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        use([] {}, [] {
            for (int slot = 0; slot < WGSubTitle::LANGUAGE_SLOTS; ++slot) WGSubTitle::SetLanguageDatas(slot, "", nullptr, 0);
            SCHostSetLanguage(SC_LANG_ENGLISH);
        });
        // French takes the first slot, so a test that gets English shows that the code was matched
        // and not just the first slot taken.
        WGSubTitle::SetLanguageDatas(0, "fr", french.data(), static_cast<int>(french.size()));
        WGSubTitle::SetLanguageDatas(1, "en", english.data(), static_cast<int>(english.size()));
    }

    std::u16string get(const char* id) { return text16(WGSubTitle::getsingleton()->GetUnicodeFromID(id)); }
    int fallbacks() { return WGSubTitle::getsingleton()->m_pErrorMessages->getnbcell(); }
};

TEST_F(SubTitleTest, SystemLanguageChoosesTheStartLanguage)
{
    // Systems 0, 1, 7 and 9 all start in English. Codes 2, 4, 5 and 6 name languages with no table
    // here, so HELLO gives its fallback text.
    const struct {
        int system;
        const char* code;
        std::u16string hello;
    } cases[] = {{0, "en", u"Hello"},
                 {1, "en", u"Hello"},
                 {2, "ge", u"Can't find string from ID : HELLO"},
                 {3, "fr", u"Bonjour"},
                 {4, "sp", u"Can't find string from ID : HELLO"},
                 {5, "it", u"Can't find string from ID : HELLO"},
                 {6, "du", u"Can't find string from ID : HELLO"},
                 {7, "en", u"Hello"},
                 {9, "en", u"Hello"}};
    for (const auto& c : cases) {
        SCHostSetLanguage(static_cast<SCLanguage>(c.system));
        // The start language is chosen while the application is made, so each case sets the system
        // language first and makes a new one.
        auto* application = new KqTestApp();
        EXPECT_STREQ(WGApp::GetLanguage(), c.code) << c.system;
        EXPECT_EQ(get("HELLO"), c.hello) << c.system;
        delete application;
    }
}

TEST_F(SubTitleTest, CodesCompareWithoutCaseAndTablesComeFromSlotsOrTheDisc)
{
    startapp();
    WGSubTitle* texts = WGSubTitle::getsingleton();
    texts->SetLanguage("FR");
    // The code is kept as it was passed, though it matched the slot "fr".
    EXPECT_STREQ(WGApp::GetLanguage(), "FR");
    EXPECT_EQ(get("HELLO"), u"Bonjour");
    // A code without a slot reads the disc's table.
    write("locales/locales_it.txt", kq_localetable({{"HELLO", u"Ciao"}}));
    texts->SetLanguage("it");
    EXPECT_EQ(get("HELLO"), u"Ciao");
    // Neither: every id gets its fallback text.
    texts->SetLanguage("xx");
    EXPECT_EQ(get("HELLO"), u"Can't find string from ID : HELLO");
}

TEST_F(SubTitleTest, SlotsOutsideTheTableAndLongCodes)
{
    const std::string other = kq_localetable({{"HELLO", u"Other"}});
    WGSubTitle::SetLanguageDatas(10, "en", other.data(), static_cast<int>(other.size()));
    WGSubTitle::SetLanguageDatas(-1, "en", other.data(), static_cast<int>(other.size()));
    WGSubTitle::SetLanguageDatas(9, "english", other.data(), static_cast<int>(other.size()));
    // A slot's code holds three characters: "english" is cut to "eng", so it does not answer to
    // "en" below.
    EXPECT_STREQ(WGSubTitle::g_pAllLanguages[9].sCode, "eng");
    startapp();
    EXPECT_EQ(get("HELLO"), u"Hello");
    WGSubTitle::getsingleton()->SetLanguage("eng");
    EXPECT_EQ(get("HELLO"), u"Other");
}

TEST_F(SubTitleTest, FallbackTextsAreMadeOncePerMiniGame)
{
    startapp();
    const std::string longid(40, 'L');
    const uint16_t* first = WGSubTitle::getsingleton()->GetUnicodeFromID("MISSING");
    EXPECT_EQ(WGSubTitle::getsingleton()->GetUnicodeFromID("MISSING"), first);
    // The fallback is cut to 63 characters: the prefix takes 28, so 35 of the 40 L's remain.
    EXPECT_EQ(get(longid.c_str()), widen(("Can't find string from ID : " + longid).substr(0, 63)));
    // A long id is found again whole; an id it begins with is another one.
    const int made = fallbacks();
    get(longid.c_str());
    EXPECT_EQ(fallbacks(), made);
    get(longid.substr(0, 15).c_str());
    EXPECT_EQ(fallbacks(), made + 1);
    EXPECT_EQ(get("missing"), u"Can't find string from ID : missing") << "ids compare with case";
    // Empties the list, so the next lookup of MISSING makes its text anew and the count goes from
    // 0 to 1.
    WGSubTitle::getsingleton()->DeleteErrorMessages();
    EXPECT_EQ(fallbacks(), 0);
    EXPECT_EQ(get("MISSING"), u"Can't find string from ID : MISSING");
    EXPECT_EQ(fallbacks(), 1);
}

TEST_F(SubTitleTest, ErrorScreensFollowTheLanguage)
{
    startapp();
    WGWiiError* errors = WGWiiError::getsingleton();
    EXPECT_EQ(text16(errors->m_pMessages[WGWiiError::ERPADNOC]), u"Remote lost");
    WGSubTitle::getsingleton()->SetLanguage("fr");
    // SetLanguage alone refreshes the stored messages; the test makes no call on the error object
    // in between.
    EXPECT_EQ(text16(errors->m_pMessages[WGWiiError::ERPADNOC]), u"T\u00E9l\u00E9commande perdue");
    EXPECT_EQ(text16(errors->m_pMessages[WGWiiError::NAND_12]), u"Can't find string from ID : NAND_12");
}

} // namespace
