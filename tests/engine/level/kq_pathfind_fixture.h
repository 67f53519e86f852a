// The waypoint graph tests' fixture: a graph freed at the end (after which every heap block the test
// took must be back), nodes placed by position and radius, links and routes read back as lists, a
// world of quads standing for floors and walls, "PATH" chunks written field by field in any stored
// layout, and graphs written to and read from memory files with the console rows the reader
// printed.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/kq_file.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/toolkit/kq_winbox_progress.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/level/kq_level_fixture.h"

// A node as stored: its fields and its links (target, radius) and routes (next, radius, length).
struct KqLegacyNode {
    std::string name;
    int index = 0;
    int id = 0;
    float x = 0, y = 0, z = 0, radius = 10;
    int sector = 0;
    std::vector<std::pair<int, float>> links;
    std::vector<std::array<float, 3>> ways;
};

// A "PATH" chunk in the layout of its version (0: no "VERS"), field by field.
struct KqLegacyPathfind {
    int version = 6400;
    std::string name = "graph";
    int flag = 0;
    bool hasnode = true;
    std::vector<KqLegacyNode> nodes;
    std::string otre = kq_chunckbytes("OTRE", "");  // written from version 257 on

    std::string bytes() const
    {
        std::string content;
        if (version != 0) content += kq_chunckbytes("VERS", kq_chunckint(version));
        content += kq_chunckbytes("NAME", version >= 6227 ? kq_chunckpacked(name) : kq_chunckfield(name));
        content += kq_chunckbytes("FLAG", kq_chunckint(flag));
        if (hasnode) {
            std::string payload = kq_chunckint(static_cast<int>(nodes.size()));
            for (const KqLegacyNode& node : nodes) payload += this->node(node);
            content += kq_chunckbytes("NODE", payload);
        }
        if (version >= 257) content += otre;
        return kq_chunckbytes("PATH", content);
    }

private:
    std::string node(const KqLegacyNode& n) const
    {
        std::string bytes = version < 2052 ? kq_chunckfield(n.name, 256)
                            : version < 6227 ? kq_chunckfield(n.name)
                                             : kq_chunckpacked(n.name);
        if (version >= 258) bytes += kq_chunckint(n.index);
        bytes += kq_chunckint(n.id) + kq_chunckfloats({n.x, n.y, n.z, n.radius}) + kq_chunckint(n.sector);
        bytes += kq_chunckint(static_cast<int>(n.links.size()));
        for (const auto& [target, radius] : n.links) bytes += kq_chunckint(target) + kq_chunckfloats({radius});
        bytes += kq_chunckint(static_cast<int>(n.ways.size()));
        for (const auto& way : n.ways)
            bytes += kq_chunckint(static_cast<int>(way[0])) + kq_chunckfloats({way[1], way[2]});
        return bytes;
    }
};

class KqPathfindTest : public KqLevelTest {
    static std::vector<std::pair<std::string, int>>& shown()
    {
        static std::vector<std::pair<std::string, int>> list;
        return list;
    }

protected:
    kq_tpathfind* graph = nullptr;

    void SetUp() override
    {
        KqLevelTest::SetUp();
        use([this] { graph = kq_pathfind_new(); }, [this] { kq_pathfind_free(graph); });
    }

    // Appends a node at the position with the radius; its number.
    int addnode(float x, float y, float z, float radius = 10.0f)
    {
        kq_pathfind_insertnode(graph);
        const int n = graph->nbnode - 1;
        kq_pathfind_setnodepos(graph, n, x, y, z);
        kq_pathfind_setnoderadius(graph, n, radius);
        return n;
    }

    void linkboth(int a, int b, float radius = 5.0f)
    {
        kq_pathfind_linknode(graph, a, b, radius);
        kq_pathfind_linknode(graph, b, a, radius);
    }

    // Every link as "a>b", in node then link order.
    static std::vector<std::string> links(kq_tpathfind* pathfind)
    {
        std::vector<std::string> list;
        for (int n = 0; n < kq_pathfind_getnbnode(pathfind); ++n)
            for (int m = 0; m < kq_pathfind_getnodenblink(pathfind, n); ++m)
                list.push_back(std::to_string(n) + ">" + std::to_string(kq_pathfind_getnodelink(pathfind, n, m)));
        return list;
    }

    // The next node of the route from a towards b.
    int next(int a, int b) const
    {
        int32_t node = 0;
        float radius = 0, length = 0;
        kq_pathfind_getnodeway(graph, a, b, &node, &radius, &length);
        return node;
    }

    // A sector of the world holding one object of these quads, colliding with mask 1.
    void addquads(std::initializer_list<std::array<KqPoint, 4>> quads)
    {
        kq_tscn3d* own = scene;
        scene = kq_scn3d_new();
        kq_scn3d_setname(scene, "walls");
        kq_scn3d_insertobj3d(scene, "walls", 0, 0, 0);
        for (const auto& q : quads) addface(0, 0, 0, {q[0], q[1], q[2], q[3]});
        kq_tobj3d* walls = &scene->obj3d[0];
        walls->collisionid = 1;
        kq_obj3d_makesphere(walls);
        kq_scn3d_check(scene);
        kq_world3d_insertsector(world, scene);
        scene = own;
    }

    // A wall across x = at, 1000 units each way in y and z.
    void addwall(float at)
    {
        addquads({{{{at, -1000, -1000}, {at, -1000, 1000}, {at, 1000, 1000}, {at, 1000, -1000}}}});
    }
    // A floor at that height (y down), 1000 units each way in x and z.
    void addfloor(float y) { addquads({{{{-1000, y, -1000}, {1000, y, -1000}, {1000, y, 1000}, {-1000, y, 1000}}}}); }

    // The texts and values the progress window showed while the step ran.
    template <typename Step> static std::vector<std::pair<std::string, int>> progressof(Step step)
    {
        shown().clear();
        kq_winbox_setprogressobserver([](const char* text, int value) { shown().emplace_back(text, value); });
        step();
        kq_winbox_setprogressobserver(nullptr);
        return shown();
    }

    // What the chunk writer puts into a file of its own.
    static std::string written(kq_tpathfind* pathfind)
    {
        kq_filememory_directcreate("g.pth");
        int handle = -1;
        kq_file_open("g.pth", &handle, 0);
        kq_pathfind_savechunck(pathfind, handle);
        kq_file_close(handle);
        std::string bytes = kq_memoryfilebytes("g.pth");
        kq_filememory_uninstall("g.pth");
        return bytes;
    }

    // The file's bytes read as a graph, with the console rows printed meanwhile.
    static kq_tpathfind* read(const std::string& bytes, std::vector<std::pair<std::string, int>>* rows = nullptr)
    {
        kq_filememory_directinstall("in.pth", bytes.data(), static_cast<int>(bytes.size()));
        kq_tpathfind* pathfind = nullptr;
        const auto printed = consolerows([&] { pathfind = kq_pathfind_load("in.pth"); });
        kq_filememory_uninstall("in.pth");
        if (rows != nullptr) *rows = printed;
        return pathfind;
    }
};
