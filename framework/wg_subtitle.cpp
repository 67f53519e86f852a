/*
 * Loads the text table of the current language and turns string IDs into 16-bit text.
 * SetDefaultLanguage picks a code from the console's setting, SetLanguage builds the file name
 * from it, and Load replaces the localizer's table, reading from memory when SetLanguageDatas has
 * registered data for the language. That registration therefore has to come before the load. An ID
 * the localizer does not know gets a readable fallback text, kept in a list of its own.
 */
#include "framework/wg_subtitle.h"

#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_string.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_localizer.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_wiierror.h"

WGSubTitle::LanguageData WGSubTitle::g_pAllLanguages[LANGUAGE_SLOTS] = {};

namespace {

constexpr int SUBTITLE_EXT_LANGUAGE = 77;
constexpr const char SUBTITLE_FALLBACK[] = "Can't find string from ID : ";

// The console's system languages that have a table of their own; every other one reads English.
const char* subtitle_systemlanguage(int language)
{
    switch (language) {
    case 2: return "ge";
    case 3: return "fr";
    case 4: return "sp";
    case 5: return "it";
    case 6: return "du";
    default: return "en";
    }
}

const WGSubTitle::LanguageData* subtitle_findslot(const char* code)
{
    for (const auto& slot : WGSubTitle::g_pAllLanguages)
        if (kq_str_cmpcase(slot.sCode, code) == 0) return &slot;
    return nullptr;
}

WGSubTitle::ErrorStruct* subtitle_newfallback(const char* id)
{
    auto* record = static_cast<WGSubTitle::ErrorStruct*>(
        kq_mem_clearallocdebug(sizeof(WGSubTitle::ErrorStruct), "WGSubTitle", __LINE__));
    // The ID is copied with its closing zero, so the record does not depend on the caller's
    // string.
    const size_t idsize = std::strlen(id) + 1;
    record->sID = static_cast<char*>(kq_mem_allocdebug(static_cast<uint32_t>(idsize), "WGSubTitle", __LINE__));
    std::memcpy(record->sID, id, idsize);
    // The buffer comes cleared and the ID's loop stops one short of its end, so a long ID is cut
    // and the text still ends in 0.
    record->sText = static_cast<uint16_t*>(kq_mem_clearallocdebug(
        WGSubTitle::FALLBACK_TEXTSIZE * sizeof(uint16_t), "WGSubTitle", __LINE__));
    int n = 0;
    // The cast keeps bytes above 127 from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (const char* c = SUBTITLE_FALLBACK; *c != '\0'; ++c) record->sText[n++] = static_cast<unsigned char>(*c);
    for (const char* c = id; *c != '\0' && n < WGSubTitle::FALLBACK_TEXTSIZE - 1; ++c)
        record->sText[n++] = static_cast<unsigned char>(*c);
    return record;
}

void subtitle_freefallback(WGSubTitle::ErrorStruct* record)
{
    kq_mem_deallocdebug(record->sID, "WGSubTitle", __LINE__);
    kq_mem_deallocdebug(record->sText, "WGSubTitle", __LINE__);
    // The record goes last, as the two pointers are read from it.
    kq_mem_deallocdebug(record, "WGSubTitle", __LINE__);
}

} // namespace

WGSubTitle::WGSubTitle()
{
    kq_localizer_install();
    m_pErrorMessages = kq_xarraytemplate<ErrorStruct*>::create();
}

WGSubTitle::~WGSubTitle()
{
    kq_localizer_free();
    kq_localizer_uninstall();
    DeleteErrorMessages();
    m_pErrorMessages->free();
}

// The data is not copied, so it must stay valid for as long as Load may use it. A long code is cut
// to fit and stays terminated; a slot out of range is ignored.
void WGSubTitle::SetLanguageDatas(int slot, const char* code, const void* data, int size)
{
    if (slot < 0 || slot >= LANGUAGE_SLOTS) return;
    LanguageData& entry = g_pAllLanguages[slot];
    std::memset(entry.sCode, 0, sizeof(entry.sCode));
    if (code != nullptr) std::strncpy(entry.sCode, code, sizeof(entry.sCode) - 1);
    entry.pData = data;
    entry.iSize = size;
}

void WGSubTitle::SetDefaultLanguage()
{
    const char* code = subtitle_systemlanguage(kq_driver_extgetint(SUBTITLE_EXT_LANGUAGE));
    g_pApp->m_sLanguage.copy(code);
    SetLanguage(code);
}

void WGSubTitle::SetLanguage(const char* code)
{
    // Stored before Load, which asks WGApp for the language and is given only the file name: "fr"
    // leads to "locales/locales_fr.txt".
    g_pApp->m_sLanguage.copy(code);
    kq_string file("locales/locales_");
    file.append(code);
    file.append(".txt");
    Load(file.getstrbuffer());
}

void WGSubTitle::Load(const char* file)
{
    kq_localizer_free();
    const LanguageData* slot = subtitle_findslot(WGApp::GetLanguage());
    // Installs the registered data under the file's name for the length of the load, so the
    // localizer reads it as that file. Without data the name is loaded as it stands.
    if (slot != nullptr && slot->pData != nullptr) kq_filememory_directinstall(file, slot->pData, slot->iSize);
    kq_localizer_load(file);
    kq_filememory_uninstall(file);
    // Comes after the load, so that the error messages are set with the new table in place.
    WGWiiError::getsingleton()->SetDefaultMessages();
}

uint16_t* WGSubTitle::GetUnicodeFromID(const char* id)
{
    const int index = kq_localizer_getnamedid(id);
    if (index != -1) return kq_localizer_getunicode(index);
    // Fallbacks are kept and reused: asking again for an unknown ID returns the same pointer and
    // allocates nothing. The localizer is asked first, so a table that has the ID wins over an
    // older fallback.
    for (int i = 0; i < m_pErrorMessages->getnbcell(); ++i) {
        ErrorStruct* record = *m_pErrorMessages->getcell(i);
        if (std::strcmp(record->sID, id) == 0) return record->sText;
    }
    ErrorStruct* record = subtitle_newfallback(id);
    m_pErrorMessages->append(record);
    return record->sText;
}

// Invalidates the fallback texts handed out by GetUnicodeFromID; the emptied list can be filled
// again.
void WGSubTitle::DeleteErrorMessages()
{
    for (int i = 0; i < m_pErrorMessages->getnbcell(); ++i) subtitle_freefallback(*m_pErrorMessages->getcell(i));
    m_pErrorMessages->deleteall();
}
