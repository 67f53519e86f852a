/*
 * Turns a text listing into a script class, one line at a time. The class name is looked up first,
 * because the class must exist before a line can add to it; the lines then append to the class's
 * own arrays, and the finished class goes to kq_zad_insertclass. Positions are taken from the
 * array counts at the moment a line is read, so a label or data entry refers to whatever is
 * appended next, and the order of the lines matters. Names live in string arrays that run parallel
 * to the entries, which the lookups at the end rely on.
 */
#include "tests/support/kq_zadasm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/script/kq_zad_internal.h"

namespace {

// The place of a word is the field type that kq_zadasm_field returns, so the order must follow the
// KQ_GELFIELD numbering. Place 0 stands for no field.
const char* const kq_zadasm_fieldwords[] = {"",        "int",    "float",  "longvoid", "int8",
                                            "uint8",   "int16",  "uint16", "int32",    "uint32",
                                            "int64",   "uint64", "float32", "float64"};

std::string kq_zadasm_trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Splits on commas outside double quotes, dropping the quotes.
std::vector<std::string> kq_zadasm_split(const std::string& text)
{
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            parts.push_back(kq_zadasm_trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // An empty text gives no parts at all, but a comma asks for one after it: "a," splits into "a"
    // and an empty part.
    if (!kq_zadasm_trim(current).empty() || !parts.empty()) parts.push_back(kq_zadasm_trim(current));
    return parts;
}

// Removes a ".offset.type" suffix and returns the field type (0 without one).
int kq_zadasm_field(std::string& text, int* offset)
{
    size_t last = text.rfind('.');
    // A dot in first place leaves nothing before it to search, and last - 1 would wrap around.
    if (last == std::string::npos || last == 0) return 0;
    size_t middle = text.rfind('.', last - 1);
    if (middle == std::string::npos) return 0;
    std::string word = text.substr(last + 1);
    std::string number = text.substr(middle + 1, last - middle - 1);
    // Only digits count as an offset, so a name such as "a.b.int" stays whole.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return 0;
    // Starting at 1 keeps the empty word of place 0 from matching a text that ends in a dot. For
    // example, "p.4.int" gives type 1 and offset 4 and leaves "p".
    for (int type = 1; type <= KQ_GELFIELD_FLOAT64; type++)
        if (word == kq_zadasm_fieldwords[type]) {
            *offset = std::atoi(number.c_str());
            text.resize(middle);
            return type;
        }
    return 0;
}

// The opcodes by their keywords, numbered as the program format numbers them: the assembler's own
// table, so that a machine whose table numbers them otherwise runs the wrong instructions.
const char* const kq_zadasm_keywords[KQ_GEL_NBOPCODE] = {
    "rem", "nop", "goto", "gosub", "callfunction", "callgelfunction", "pushreg", "popreg", "setreg", "return",
    "ret", "end", "breakpoint", "getstackpointer", "push", "pop", "pushstring", "popstring", "get", "put",
    "mov", "xchg", "not", "or", "and", "xor", "neg", "add", "sub", "mul", "div", "mod", "abs", "sqrt", "sal",
    "sar", "ifequ", "ifnotequ", "ifgreat", "ifgreatequ", "iflow", "iflowequ", "ifor", "ifnotor", "ifand",
    "ifnotand", "ifxor", "ifnotxor", "peekint8", "peekuint8", "peekint16", "peekuint16", "peekint32",
    "peekuint32", "peekint64", "peekuint64", "peekfloat32", "peekfloat64", "peekint", "peekfloat", "peeklong",
    "peekvoid", "pokeint8", "pokeint16", "pokeint32", "pokeint64", "pokefloat32", "pokefloat64", "pokeint",
    "pokefloat", "pokelong", "pokevoid", "addressof", "casttoint", "casttofloat", "casttolong", "casttovoid",
    "callcfunction",
};

int kq_zadasm_opcode(const std::string& keyword)
{
    for (int opcode = 0; opcode < KQ_GEL_NBOPCODE; opcode++)
        if (keyword == kq_zadasm_keywords[opcode]) return opcode;
    return -1;
}

// Grows the array by a single cell and raises its count with it. The block may move, so callers
// should hold on to indexes, not to addresses of cells.
template <typename T>
void kq_zadasm_append(int32_t* count, T** cells, const T& cell)
{
    *cells = static_cast<T*>(kq_zad_memrealloc(*cells, sizeof(T) * (*count + 1)));
    (*cells)[(*count)++] = cell;
}

// Holds no state besides the class being built, which it does not own; the counts in that class
// tell where the next item goes.
class kq_tzadasm {
public:
    explicit kq_tzadasm(kq_tgel* gel) : gel_(gel) {}

    bool line(const std::string& raw, int number)
    {
        std::string text = raw;
        size_t comment = text.find("//");
        // With a quote in front of the slashes the line stays uncut, since they may belong to a
        // text such as "a//b". Without a quote find returns npos, which is greater than any
        // position.
        if (comment != std::string::npos && text.find('"') > comment) text.resize(comment);
        text = kq_zadasm_trim(text);
        if (text.empty()) return true;
        size_t blank = text.find_first_of(" \t");
        std::string keyword = text.substr(0, blank);
        std::string rest = blank == std::string::npos ? "" : kq_zadasm_trim(text.substr(blank));
        // Already read by kq_zadasm_classname before the first line came here.
        if (keyword == "class") return true;
        if (keyword == "dim") return dim(rest);
        if (keyword == "label") return label(rest, number);
        if (keyword == "conststring") return conststring(rest);
        if (keyword == "labeldata") return entry(gel_->valueentrynames, &gel_->nbvalueentry, &gel_->valueentry, gel_->nbvaluecell, rest);
        if (keyword == "labeldatabyte") return entry(gel_->byteentrynames, &gel_->nbbyteentry, &gel_->byteentry, gel_->nbbytedata, rest);
        if (keyword.rfind("data", 0) == 0) return data(keyword, rest);
        return instruction(keyword, rest, number);
    }

private:
    bool dim(const std::string& rest)
    {
        std::vector<std::string> parts = kq_zadasm_split(rest);
        if (parts.size() != 2) return false;
        // In class main "x" becomes "main::x"; a name that already has a scope is kept.
        std::string name = parts[0].find("::") == std::string::npos ? std::string(gel_->name) + "::" + parts[0] : parts[0];
        int type = parts[1] == "int" ? KQ_GEL_INT : parts[1] == "float" ? KQ_GEL_FLOAT : KQ_GEL_VOID;
        kq_zad_createregisters();
        int32_t index = kq_zad_insertvariable(name.c_str(), type);
        kq_zadasm_append(&gel_->nbvariable, &gel_->variable, index);
        return true;
    }

    bool label(const std::string& name, int number)
    {
        kq_stringarray_insertstring(gel_->labelnames, name.c_str());
        // The label marks the instruction appended next; after the last one its index equals
        // nbinstruction. Names and entries must grow together, as kq_zadasm_label uses the place
        // of the name to find the entry.
        kq_zadasm_append(&gel_->nblabel, &gel_->label, kq_tgellabel{gel_->nbinstruction, number});
        return true;
    }

    bool conststring(const std::string& rest)
    {
        std::vector<std::string> parts = kq_zadasm_split(rest);
        if (parts.size() != 2) return false;
        kq_stringarray_insertstring(gel_->stringentrynames, parts[0].c_str());
        // The start is stored before the text goes in: with 10 bytes present, "ab" starts at 10
        // and the next text at 13, counting the closing zero that the loop copies too.
        kq_zadasm_append(&gel_->nbstringentry, &gel_->stringentry, gel_->nbstringdata);
        for (size_t i = 0; i <= parts[1].size(); i++)
            kq_zadasm_append(&gel_->nbstringdata, &gel_->stringdata, parts[1].c_str()[i]);
        return true;
    }

    bool entry(kq_tstringarray* names, int32_t* count, int32_t** entries, int32_t first, const std::string& name)
    {
        kq_stringarray_insertstring(names, name.c_str());
        kq_zadasm_append(count, entries, first);
        return true;
    }

    bool data(const std::string& keyword, const std::string& rest)
    {
        for (const std::string& value : kq_zadasm_split(rest)) {
            if (keyword == "databyte") {
                // The cast keeps the low eight bits, so 300 is stored as 44 and -1 as 255.
                kq_zadasm_append(&gel_->nbbytedata, &gel_->bytedata, static_cast<uint8_t>(std::atoi(value.c_str())));
                continue;
            }
            kq_tgelvalue cell{};
            cell.p = 0;
            if (keyword == "datafloat")
                cell.f = std::strtof(value.c_str(), nullptr);
            else if (keyword == "dataint" || keyword == "datalong" || keyword == "datavoid")
                cell.p = std::atoi(value.c_str());
            else
                return false;
            kq_zadasm_append(&gel_->nbvaluecell, &gel_->valuecell, cell);
        }
        return true;
    }

    bool instruction(const std::string& keyword, const std::string& rest, int number)
    {
        int opcode = kq_zadasm_opcode(keyword);
        if (opcode < 0) return false;
        std::vector<std::string> operands = kq_zadasm_split(rest);
        kq_tgelinstruction instruction{};
        instruction.sourceline = number;
        instruction.textline = number;
        instruction.opcode = opcode;
        instruction.nbparam = static_cast<int32_t>(operands.size());
        if (!operands.empty())
            instruction.param = static_cast<kq_tgelparam*>(kq_zad_memalloc(operands.size() * sizeof(kq_tgelparam)));
        for (size_t j = 0; j < operands.size(); j++) {
            std::string text = operands[j];
            if (text.rfind("const::", 0) == 0) text = text.substr(7);
            kq_tgelparam& param = instruction.param[j];
            // A text constant is left alone, or "string::a.4.int" would lose its end to the suffix
            // reader.
            if (text.rfind("string::", 0) != 0) param.fieldtype = kq_zadasm_field(text, &param.fieldoffset);
            param.textindex = kq_stringarray_insertstring(gel_->paramnames, text.c_str());
            // The operand name is tagged with its instruction and its position there;
            // nbinstruction is still this instruction's index, because the append comes only after
            // the loop.
            kq_stringarray_setuservalue(gel_->paramnames, param.textindex, gel_->nbinstruction);
            kq_stringarray_setuserid(gel_->paramnames, param.textindex, static_cast<int32_t>(j));
        }
        kq_zadasm_append(&gel_->nbinstruction, &gel_->instruction, instruction);
        return true;
    }

    kq_tgel* gel_;
};

// Takes the first "class" line; a listing without one is named "main".
std::string kq_zadasm_classname(const char* listing)
{
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        line = kq_zadasm_trim(line);
        if (line.rfind("class ", 0) == 0) return kq_zadasm_trim(line.substr(6));
    }
    return "main";
}

} // namespace

kq_tgel* kq_zadasm_load(const char* listing, int callcapacity, int datacapacity)
{
    kq_tgel* gel = kq_zad_newclass(kq_zadasm_classname(listing).c_str());
    kq_tzadasm assembler(gel);
    std::istringstream lines(listing);
    std::string line;
    // Blank and comment lines are counted too, so the number matches the listing both in the
    // message and in the stored source lines.
    for (int number = 1; std::getline(lines, line); number++)
        if (!assembler.line(line, number)) {
            std::fprintf(stderr, "cannot assemble line %d: %s\n", number, line.c_str());
            std::abort();
        }
    kq_zad_insertclass(gel, callcapacity, datacapacity);
    return gel;
}

const char* kq_zadasm_keyword(int opcode)
{
    return opcode >= 0 && opcode < KQ_GEL_NBOPCODE ? kq_zadasm_keywords[opcode] : "";
}

int kq_zadasm_label(const kq_tgel* gel, const char* name)
{
    int entry = kq_stringarray_getstringindex(gel->labelnames, name);
    return entry < 0 ? -1 : gel->label[entry].index;
}

kq_tgelcell* kq_zadasm_variable(const char* name)
{
    // A class variable is found only under the full name that dim stored, such as "main::x".
    int index = kq_stringarray_getstringindex(ptr_tgelcontainer->variablenames, name);
    return index < 0 ? nullptr : ptr_tgelcontainer->variables + index;
}
