// A configuration field file read for one table: freed when the reader is done with it, also when
// the reading throws, and read by record keys made of a stem and the record's decimal index.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/kq_str.h"
#include "engine/files/kq_field.h"
#include "framework/wg_utils.h"

class PVFieldFile {
public:
    // A missing or empty file has been reported by the field utilities and reads as no keys.
    explicit PVFieldFile(const char* name) : m_pField(WGUtils::CreateFieldFromFile(name)) {}
    ~PVFieldFile()
    {
        if (m_pField != nullptr) kq_field_free(m_pField);
    }
    PVFieldFile(const PVFieldFile&) = delete;
    PVFieldFile& operator=(const PVFieldFile&) = delete;

    int GetInt(const char* key) const { return WGUtils::GetIntFromField(m_pField, key, -1); }
    int GetInt(const char* stem, int index) const { return GetInt(Key(stem, index).name); }
    // Element `element` of the comma-separated value of the key (the whole value past its last).
    int GetIntElement(const char* stem, int index, int element) const
    {
        return WGUtils::GetIntFromField(m_pField, Key(stem, index).name, element);
    }
    float GetFloat(const char* stem, int index) const
    {
        return WGUtils::GetFloatFromField(m_pField, Key(stem, index).name, -1);
    }
    // The key's text, or "" when it is missing.
    const char* GetText(const char* stem, int index) const
    {
        const char* text = WGUtils::GetStringFromField(m_pField, Key(stem, index).name);
        return text != nullptr ? text : "";
    }
    // The indexes from `first` on, below first + the count key's value, that the file holds a key for
    // under any of the stems, in increasing order: a reader makes one record per index present, so
    // that a damaged count or one far index costs no more than the keys the file holds.
    std::vector<int> GetListIndexes(const char* countKey, int first, std::initializer_list<const char*> stems) const
    {
        return WGUtils::GetListIndexes(m_pField, countKey, stems, first);
    }

private:
    struct KeyName {
        char name[KQ_STR_BUFFERSIZE];
    };
    static KeyName Key(const char* stem, int index)
    {
        KeyName key;
        kq_str_copy(key.name, stem);
        kq_str_appenddec(key.name, index);
        return key;
    }

    kq_tfield* m_pField;
};
