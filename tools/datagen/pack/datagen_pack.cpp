#include "tools/datagen/pack/datagen_pack.h"

#include <algorithm>
#include <map>

#include <openssl/evp.h>

#include "engine/core/kq_str.h"
#include "tools/datagen/text/datagen_content.h"
#include "tools/datagen/text/datagen_field.h"
#include "tools/kq_hostfile.h"
#include "tools/kq_hostpack.h"

const char* const DATAGEN_PACK_NAME = "Pelvora.dat";

namespace {

namespace fs = std::filesystem;

// The lists keyed "1".."n" with their fixed path keys; the mini game's load reads them from every
// directory, so each is written even when empty.
struct listkind {
    const char* list;
    const char* count;
    std::vector<std::pair<const char*, const char*>> paths;
};

const listkind DATAGEN_LISTS[] = {
    {"SpriteSets", "SPRITESET_COUNT", {{"SPRITESET_PATH", "config/Sprites/"}, {"SPRITESET_EXT", ".cfg"}}},
    {"Fonts", "FONT_COUNT", {{"BITMAP_PATH", "bitmaps/"}, {"BITMAP_EXT", ".qlx"}, {"FONT_PATH", "config/Font/"}, {"FONT_EXT", ".cfg"}}},
    {"Bitmaps", "BITMAP_COUNT", {{"BITMAP_PATH", "bitmaps/"}, {"BITMAP_EXT", ".qlx"}}},
    {"Particles", "PARTICLES_COUNT", {}},
};

bool parseline(const std::vector<std::string>& w, datagen_tregistry& r)
{
    const std::string& kind = w[0];
    if (kind == "file" && w.size() == 2) r.files.push_back(w[1]);
    else if (kind == "levelbitmap" && w.size() == 2) r.levelbitmaps.push_back(w[1]);
    else if (kind == "blob" && w.size() == 3) r.blobs.emplace_back(w[1], w[2]);
    else if (kind == "directory" && w.size() == 2) r.folders.push_back(w[1]);
    else if (kind == "list" && w.size() == 4) r.lists.push_back({w[1], w[2], w[3]});
    else if (kind == "sound" && w.size() >= 4) r.sounds.push_back({w[1], w[2], w[3], {w.begin() + 4, w.end()}});
    else return false;
    return true;
}

void savefield(const datagen_fieldfile& file, const std::string& member, datagen_tcontext& context)
{
    std::string error;
    if (file.save(context.stage() / member, error)) context.registerfile(member);
    else context.errors.push_back(member + ": " + error);
}

void writelist(const datagen_tregistry& registry, const std::string& folder, const listkind& kind, datagen_tcontext& context)
{
    std::vector<std::string> names;
    for (const std::vector<std::string>& entry : registry.lists)
        if (entry[0] == folder && entry[1] == kind.list) names.push_back(entry[2]);
    datagen_fieldfile file;
    file.add(kind.count, static_cast<int>(names.size()));
    for (const auto& [key, value] : kind.paths) file.add(key, value);
    for (size_t i = 0; i < names.size(); ++i) file.add(std::to_string(i + 1), names[i]);
    savefield(file, folder + "/" + kind.list + ".cfg", context);
}

// Sound entries count from 0, their files from 0 under "Filename" i "_" j.
void writesounds(const datagen_tregistry& registry, const std::string& folder, datagen_tcontext& context)
{
    datagen_fieldfile file;
    std::vector<const datagen_tsound*> sounds;
    for (const datagen_tsound& sound : registry.sounds)
        if (sound.folder == folder) sounds.push_back(&sound);
    file.add("NumSounds", static_cast<int>(sounds.size()));
    for (size_t i = 0; i < sounds.size(); ++i) {
        const std::string n = std::to_string(i);
        file.add("Name" + n, sounds[i]->name);
        file.add("Volume" + n, sounds[i]->volume);
        file.add("FileCount" + n, static_cast<int>(sounds[i]->files.size()));
        for (size_t j = 0; j < sounds[i]->files.size(); ++j) file.add("Filename" + n + "_" + std::to_string(j), sounds[i]->files[j]);
    }
    savefield(file, folder + "/Sounds.cfg", context);
}

std::string sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "";
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

std::map<std::string, std::string> hashesof(const std::string& list)
{
    std::map<std::string, std::string> hashes;
    std::vector<datagen_tcontentline> lines;
    std::string error;
    datagen_content_parse(list, lines, error);
    for (const datagen_tcontentline& line : lines)
        if (line.words.size() == 2) hashes[line.words[1]] = line.words[0];
    return hashes;
}

} // namespace

bool datagen_registry_parse(const std::string& text, datagen_tregistry& registry, std::string& error)
{
    std::vector<datagen_tcontentline> lines;
    if (!datagen_content_parse(text, lines, error)) return false;
    for (const datagen_tcontentline& line : lines) {
        if (!parseline(line.words, registry)) {
            error = "line " + std::to_string(line.number) + ": not a registry line";
            return false;
        }
    }
    return true;
}

bool datagen_registry_read(const fs::path& out, const char* before, datagen_tregistry& registry, std::string& error)
{
    registry = {};
    for (const datagen_tstage& stage : datagen_stage_all()) {
        if (std::string(stage.name) == before) break;
        std::string text;
        fs::path path = out / "registry" / (std::string(stage.name) + ".txt");
        if (!kq_hostfile_read(path, text) || !datagen_registry_parse(text, registry, error)) {
            error = path.string() + ": " + (error.empty() ? "cannot read" : error);
            return false;
        }
    }
    return true;
}

void datagen_pack_writelists(const datagen_tregistry& registry, datagen_tcontext& context)
{
    for (const std::string& folder : registry.folders) {
        for (const listkind& kind : DATAGEN_LISTS) writelist(registry, folder, kind, context);
        writesounds(registry, folder, context);
    }
}

bool datagen_pack_run(datagen_tcontext& context)
{
    datagen_tregistry registry;
    std::string error;
    if (!datagen_registry_read(context.out, "pack", registry, error)) {
        context.errors.push_back(error);
        return false;
    }
    datagen_pack_writelists(registry, context);
    std::vector<std::string> members = registry.files;
    datagen_tregistry lists;
    std::string listed;
    for (const std::string& line : context.registry) listed += line + "\n";
    if (!datagen_registry_parse(listed, lists, error)) context.errors.push_back(error);
    members.insert(members.end(), lists.files.begin(), lists.files.end());
    std::sort(members.begin(), members.end(), [](const std::string& a, const std::string& b) { return kq_str_cmpcase(a.c_str(), b.c_str()) < 0; });
    if (std::adjacent_find(members.begin(), members.end(), [](const std::string& a, const std::string& b) {
            return kq_str_cmpcase(a.c_str(), b.c_str()) == 0;
        }) != members.end()) {
        context.errors.push_back("two products share a member name");
        return false;
    }
    return context.errors.empty() && kq_hostpack_build(context.stage(), members, context.out / DATAGEN_PACK_NAME, "datagen") == 0;
}

std::string datagen_blobs_header(const std::vector<datagen_tblob>& blobs)
{
    std::string text =
        "// Made by datagen: the data files linked into the program. Do not edit.\n"
        "#pragma once\n\n"
        "struct kq_tlinkeddata {\n"
        "    const char* member;  // the staged file it was made from\n"
        "    const unsigned char* bytes;\n"
        "    int size;\n"
        "};\n\n"
        "// Every blob, then one entry with a null member.\n"
        "extern const kq_tlinkeddata kq_linkeddata[];\n"
        "constexpr int kq_linkeddata_count = " + std::to_string(blobs.size()) + ";\n";
    for (const datagen_tblob& blob : blobs) {
        text += "extern const unsigned char " + blob.symbol + "[];\n";
        text += "constexpr int " + blob.symbol + "_size = " + std::to_string(blob.bytes.size()) + ";\n";
    }
    return text;
}

std::string datagen_blobs_source(const std::vector<datagen_tblob>& blobs)
{
    std::string text = "// Made by datagen. Do not edit.\n#include \"linked_data.h\"\n";
    for (const datagen_tblob& blob : blobs) {
        text += "\nconst unsigned char " + blob.symbol + "[] = {";
        for (size_t i = 0; i < blob.bytes.size(); ++i) {
            text += (i % 24 == 0 ? "\n" : "") + std::to_string(static_cast<unsigned char>(blob.bytes[i])) + ",";
        }
        text += blob.bytes.empty() ? "0};\n" : "\n};\n";
    }
    text += "\nconst kq_tlinkeddata kq_linkeddata[] = {\n";
    for (const datagen_tblob& blob : blobs)
        text += "    {\"" + blob.member + "\", " + blob.symbol + ", " + blob.symbol + "_size},\n";
    text += "    {nullptr, nullptr, 0},\n};\n";
    return text;
}

bool datagen_blobs_run(datagen_tcontext& context)
{
    datagen_tregistry registry;
    std::string error;
    if (!datagen_registry_read(context.out, "pack", registry, error)) {
        context.errors.push_back(error);
        return false;
    }
    std::vector<datagen_tblob> blobs;
    for (const auto& [symbol, member] : registry.blobs) {
        blobs.push_back({symbol, member, ""});
        if (!kq_hostfile_read(context.stage() / member, blobs.back().bytes)) context.errors.push_back("cannot read blob " + member);
    }
    std::error_code made;
    fs::create_directories(context.generated, made);
    const std::string header = datagen_blobs_header(blobs), source = datagen_blobs_source(blobs);
    if (!kq_hostfile_write(context.generated / "linked_data.h", header.data(), header.size()) ||
        !kq_hostfile_write(context.generated / "linked_data.cpp", source.data(), source.size()))
        context.errors.push_back("cannot write the linked blobs in " + context.generated.string());
    return context.errors.empty();
}

bool datagen_hash_list(const fs::path& out, const fs::path& generated, std::string& list, std::string& error)
{
    std::vector<std::pair<std::string, fs::path>> files;  // listed name, host path
    std::error_code walk;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out / "stage", walk))
        if (entry.is_regular_file()) files.emplace_back("stage/" + entry.path().lexically_relative(out / "stage").generic_string(), entry.path());
    files.emplace_back(DATAGEN_PACK_NAME, out / DATAGEN_PACK_NAME);
    for (const char* name : {"linked_data.cpp", "linked_data.h"}) files.emplace_back(std::string("generated/") + name, generated / name);
    std::sort(files.begin(), files.end());
    list.clear();
    for (const auto& [name, path] : files) {
        std::string bytes;
        if (!kq_hostfile_read(path, bytes)) {
            error = "cannot read " + path.string();
            return false;
        }
        list += sha256(bytes) + "  " + name + "\n";
    }
    return !walk;
}

std::string datagen_hash_compare(const std::string& a, const std::string& b)
{
    std::map<std::string, std::string> left = hashesof(a), right = hashesof(b);
    for (const auto& [path, hash] : left) {
        auto other = right.find(path);
        if (other == right.end() || other->second != hash) return path;
    }
    for (const auto& [path, hash] : right)
        if (left.find(path) == left.end()) return path;
    return "";
}
