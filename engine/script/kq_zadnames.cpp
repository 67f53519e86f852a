/*
 * Keeps an ordered list of text entries and finds them by text without regard to ASCII case. An
 * entry's index is its position in a vector; two hash maps keyed by the lowercased text give the
 * first and the last entry of each group of equal texts, and the entries link the group in
 * ascending order. Insertion extends a chain at its end through the last map, while a search
 * enters through the first map and goes on with findnext. Deletion shifts positions, so it
 * rebuilds both maps and all links.
 */
#include "engine/script/kq_zadnames.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct kq_tgelnameentry {
    std::string text;
    int32_t uservalue = 0;
    int32_t userid = 0;
    // Index of the next entry with an equal key, -1 at the end of the chain.
    int next = -1;
};

std::string kq_gelnames_key(const char* text)
{
    std::string key(text ? text : "");
    // Folds A to Z only, whatever the locale; other bytes pass unchanged, so accented letters stay
    // case-sensitive.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

} // namespace

struct kq_tgelnames {
    std::vector<kq_tgelnameentry> entries;
    std::unordered_map<std::string, int> first; // key -> first entry of its chain
    std::unordered_map<std::string, int> last;  // key -> last entry of its chain
};

namespace {

bool kq_gelnames_valid(const kq_tgelnames* table, int index)
{
    return table && index >= 0 && index < static_cast<int>(table->entries.size());
}

// Rebuilds the chains after a deletion moved entries down.
void kq_gelnames_rechain(kq_tgelnames* table)
{
    table->first.clear();
    table->last.clear();
    for (int i = 0; i < static_cast<int>(table->entries.size()); i++) {
        std::string key = kq_gelnames_key(table->entries[i].text.c_str());
        table->entries[i].next = -1;
        auto found = table->last.find(key);
        if (found == table->last.end())
            table->first[key] = i;
        else
            table->entries[found->second].next = i;
        table->last[key] = i;
    }
}

} // namespace

kq_tgelnames* kq_gelnames_new()
{
    return new kq_tgelnames;
}

void kq_gelnames_free(kq_tgelnames* table)
{
    delete table;
}

int kq_gelnames_getnb(const kq_tgelnames* table)
{
    return table ? static_cast<int>(table->entries.size()) : 0;
}

// The table must not be null; a null text is stored as an empty one.
int kq_gelnames_insert(kq_tgelnames* table, const char* text)
{
    int index = static_cast<int>(table->entries.size());
    table->entries.push_back({text ? text : "", 0, 0, -1});
    std::string key = kq_gelnames_key(text);
    // Inserting "Loop", "x" and "LOOP" leaves first["loop"] at 0, last["loop"] at 2 and entry 0
    // linked to 2.
    auto found = table->last.find(key);
    if (found == table->last.end())
        table->first[key] = index;
    else
        table->entries[found->second].next = index;
    table->last[key] = index;
    return index;
}

void kq_gelnames_delete(kq_tgelnames* table, int index)
{
    if (!kq_gelnames_valid(table, index)) return;
    table->entries.erase(table->entries.begin() + index);
    kq_gelnames_rechain(table);
}

// The pointer goes into the entry's own string, so an insertion or deletion can invalidate it.
const char* kq_gelnames_get(const kq_tgelnames* table, int index)
{
    return kq_gelnames_valid(table, index) ? table->entries[index].text.c_str() : "";
}

int kq_gelnames_find(const kq_tgelnames* table, const char* text)
{
    if (!table) return -1;
    auto found = table->first.find(kq_gelnames_key(text));
    return found == table->first.end() ? -1 : found->second;
}

int kq_gelnames_findnext(const kq_tgelnames* table, int index)
{
    return kq_gelnames_valid(table, index) ? table->entries[index].next : -1;
}

int32_t kq_gelnames_getuservalue(const kq_tgelnames* table, int index)
{
    return kq_gelnames_valid(table, index) ? table->entries[index].uservalue : 0;
}

void kq_gelnames_setuservalue(kq_tgelnames* table, int index, int32_t value)
{
    if (kq_gelnames_valid(table, index)) table->entries[index].uservalue = value;
}

int32_t kq_gelnames_getuserid(const kq_tgelnames* table, int index)
{
    return kq_gelnames_valid(table, index) ? table->entries[index].userid : 0;
}

void kq_gelnames_setuserid(kq_tgelnames* table, int index, int32_t id)
{
    if (kq_gelnames_valid(table, index)) table->entries[index].userid = id;
}
