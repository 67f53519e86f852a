// The player's texts: the language tables linked into the program, the start-up language from the
// console's settings, the current table in the engine's localiser, and visible fallback texts for
// ids the table lacks (kept until the mini game ends).
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_xarraytemplate.h"

class WGSubTitle : public kq_singleton<WGSubTitle> {
public:
    static constexpr int LANGUAGE_SLOTS = 10;
    static constexpr int CODE_SIZE = 4;
    static constexpr int FALLBACK_TEXTSIZE = 64; // code units with the terminator

    struct LanguageData {
        char sCode[CODE_SIZE];
        const void* pData;
        int iSize;
    };
    static LanguageData g_pAllLanguages[LANGUAGE_SLOTS];

    // A text made for an id the table lacks: the whole id and its text, cut to the buffer.
    struct ErrorStruct {
        char* sID;
        uint16_t* sText;
    };
    kq_xarraytemplate<ErrorStruct*>* m_pErrorMessages;

    WGSubTitle();
    ~WGSubTitle() override;
    WGSubTitle(const WGSubTitle&) = delete;
    WGSubTitle& operator=(const WGSubTitle&) = delete;

    // Slots outside 0-9 are ignored; a code keeps at most 3 characters.
    static void SetLanguageDatas(int slot, const char* code, const void* data, int size);
    void SetDefaultLanguage();
    void SetLanguage(const char* code);
    void Load(const char* file);
    // Belongs to the localiser or to the fallback list: callers copy it.
    uint16_t* GetUnicodeFromID(const char* id);
    void DeleteErrorMessages();
};
