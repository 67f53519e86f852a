// Wavefront OBJ text: the reader's conventions and indices, polygons as fans, groups and material
// names, the AXA file beside it, damaged files, the writer's lines, files laid out as modellers
// write them and files other tools wrote read as an independent reading of them says, and a scene
// written and read again.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/assettools/kq_converter3d_fixture.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_printed.h"

namespace {

using KqConverter3dObj = KqConverter3dTest;

// A staged triangle: for each corner x, y, z, u, v in engine units.
struct Triangle {
    float corner[3][5];
};
// One entry stands for one staged object, not for one name: a name that comes back later in the
// file starts a second entry, as the two "wall" objects in GroupsAndMaterialNames do.
struct Group {
    std::string name;
    std::vector<Triangle> faces;
};

// The file read the plain way: blanks split, "/" splits a corner, relative indices count back,
// groups named by "g" hold the fan triangles of their "f" lines, empty groups dropped.
std::vector<Group> reference(const std::string& text)
{
    // Points and coordinates stay as the file writes them; axes and texture units are converted
    // only when a face corner is built.
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 2>> coords;
    std::vector<Group> groups;
    std::string group = "generic";
    // False until the current group meets its first "f" line. A "g" line only notes the name and
    // clears this, so a group without face lines adds no entry, and a repeated name adds a fresh
    // one.
    bool open = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "v") {
            float x, y, z;
            words >> x >> y >> z;
            points.push_back({x, y, z});
        } else if (keyword == "vt") {
            float u, v;
            words >> u >> v;
            coords.push_back({u, v});
        } else if (keyword == "g") {
            words >> group;
            open = false;
        } else if (keyword == "f") {
            std::vector<std::array<float, 5>> corners;
            for (std::string word; words >> word;) {
                const size_t slash = word.find('/');
                const int p = std::stoi(word.substr(0, slash));
                // The length is the distance between the two slashes. "5/6/7" gives "6" and "5//7"
                // gives an empty text; in "5/6" the second search finds nothing, the length
                // becomes huge and substr stops at the end of the word, giving "6".
                const std::string t = slash == std::string::npos ? "" : word.substr(slash + 1, word.find('/', slash + 1) - slash - 1);
                // An empty coordinate field counts as index 1, the rule that
                // EmptyIndexReadsTheFirstCoordinate checks in the reader.
                const int n = t.empty() ? 1 : std::stoi(t);
                // Positive numbers count from 1. A negative one is added to the number of points
                // read so far, not to the file's total: with five points read, -3 gives position
                // 2, the third point.
                const auto& point = points[p > 0 ? p - 1 : points.size() + p];
                // Without any "vt" line the corner takes (0, 1), which the next conversion turns
                // into u 0 and v 0.
                std::array<float, 2> coord{0, 1};
                if (!coords.empty()) coord = coords[n > 0 ? n - 1 : coords.size() + n];
                // The file's y becomes the engine's z and its z the engine's negated y, so 1 2 3
                // turns into 1, -3, 2. Texture units run to 256 and v is flipped: 0.25 0.75 gives
                // 64 and 64.
                corners.push_back({point[0], -point[2], point[1], 256 * coord[0], 256 * (1 - coord[1])});
            }
            if (!open) groups.push_back({group, {}});
            open = true;
            // Each triangle takes the first corner and two neighbouring ones, so five corners give
            // (0,1,2), (0,2,3) and (0,3,4). With fewer than three corners the loop does not run.
            for (size_t k = 1; k + 1 < corners.size(); k++) {
                Triangle triangle;
                for (int c = 0; c < 5; c++) {
                    triangle.corner[0][c] = corners[0][c];
                    triangle.corner[1][c] = corners[k][c];
                    triangle.corner[2][c] = corners[k + 1][c];
                }
                groups.back().faces.push_back(triangle);
            }
        }
    }
    return groups;
}

// Answers 1 whatever it is asked about, for as long as the debug mode test below keeps it hooked
// in.
int consolemode(kq_tgelcontainer*, kq_tplugin*) { return 1; }

// A file that cannot be opened gives an empty text, which expectreadasitstextsays refuses before
// it compares anything.
std::string fixture(const char* name)
{
    // Binary mode hands over the line endings as they are stored, so the reader and the reference
    // work on the same bytes.
    std::ifstream in(std::string(KQ_FIXTURES_DIR) + "/assettools/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Brings both sides of a comparison into one shape: staged() turns the reader's record into
// groups, reference() does the same from the bare text, and expectsame() compares the two.
class KqConverter3dObjFiles : public KqConverter3dTest {
public:
    // The record's objects from the first one given, as groups of triangles.
    std::vector<Group> staged(kq_timporter3d* record, int first = 0)
    {
        std::vector<Group> groups;
        for (int o = first; o < count(record->object); o++) {
            const auto& object = cell<kq_timporter3dobject>(record->object, o);
            // Objects without faces are pushed too, so an object the reader should have dropped
            // shows up as a difference in the number of groups.
            groups.push_back({object.name, {}});
            for (int f = 0; f < count(object.face); f++) {
                const auto& face = cell<kq_timporter3dface>(object.face, f);
                Triangle triangle;
                for (int c = 0; c < 3; c++) {
                    const auto& v = corner(record, o, f, c);
                    // Only the first texture channel is compared, the one an OBJ file can fill.
                    const float values[5] = {v.x, v.y, v.z, face.corner[c].u[0], face.corner[c].v[0]};
                    std::copy(values, values + 5, triangle.corner[c]);
                }
                groups.back().faces.push_back(triangle);
            }
        }
        return groups;
    }

    static void expectsame(const std::vector<Group>& got, const std::vector<Group>& expected, float tolerance)
    {
        // The sizes are asserted because the loops below index both lists with one counter. A
        // failed assertion leaves this function only, and the caller goes on.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t g = 0; g < got.size(); g++) {
            EXPECT_EQ(got[g].name, expected[g].name);
            ASSERT_EQ(got[g].faces.size(), expected[g].faces.size()) << got[g].name;
            // With a tolerance of zero EXPECT_NEAR asks for equal values. Order counts as well:
            // faces and corners are matched by position, not searched for.
            for (size_t f = 0; f < got[g].faces.size(); f++)
                for (int c = 0; c < 3; c++)
                    for (int k = 0; k < 5; k++)
                        EXPECT_NEAR(got[g].faces[f].corner[c][k], expected[g].faces[f].corner[c][k], tolerance)
                            << got[g].name << " face " << f << " corner " << c << " value " << k;
        }
    }

    // The file's text read as its plain reading says, then converted without welding, polygon
    // merging or centring, written and read again the same.
    void expectreadasitstextsays(const std::string& name, const std::string& text)
    {
        SCOPED_TRACE(name);
        ASSERT_FALSE(text.empty());
        kq_timporter3d* record = obj(text, name);
        ASSERT_NE(record, nullptr);
        // The reference is worked out once and serves twice, for the first reading and for the one
        // after writing.
        const std::vector<Group> expected = reference(text);
        ASSERT_FALSE(expected.empty()) << "a file with faces";
        expectsame(staged(record), expected, 0.0f);

        // The new name keeps the options file away from the first reading: only "again_" plus the
        // name has an AXA file beside it, found by adding ".axa" to the whole name.
        const std::string base = "again_" + name;
        // Each of these steps could move, join or reorder triangles, and the comparison by
        // position after the round trip would then fail although the text was read correctly.
        file(base + ".axa", "axa_start()\nscene()\nscene_welding(0)\nscene_ngonify(0)\nscene_xyzcenter(0)\n"
                            "scene_optimizationlevel(0)\nscene_lightraytracing(0)\n");
        file(base, text);
        kq_tscn3d* scene = keep(kq_converter3d_importobj(base.c_str()));
        ASSERT_NE(scene, nullptr);
        target(base + ".out");
        ASSERT_EQ(kq_converter3d_exportobj(scene, (base + ".out").c_str()), 0);
        // Only the preimport is run on the written text, so the triangles are compared as staged
        // and not after a second conversion.
        kq_timporter3d* again = keep(converter3d_preimportobj((base + ".out").c_str()));
        ASSERT_NE(again, nullptr);
        // Five decimals cut off can lose nearly 0.00001, which scaled by 256 is about 0.0026
        // texture units; the tolerance leaves room for that and for little more.
        expectsame(staged(again), expected, 0.005f); // texture coordinates written with five digits, cut
    }
};

TEST_F(KqConverter3dObj, LinesFollowTheConventions)
{
    // The first vertex has three different values, so a swapped axis or a lost sign cannot go
    // unnoticed.
    kq_timporter3d* r = obj("v 1 2 3\nv 0 0 0\nv 0 0 1\nvt 0.25 0.75\nf 1/1 2/1 3/1\n");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->scenename, "test");
    ASSERT_EQ(count(r->object), 1);
    EXPECT_STREQ(objectof(r, 0).name, "generic") << "faces before any group";
    EXPECT_EQ(corner(r, 0, 0, 0).x, 1.0f);
    EXPECT_EQ(corner(r, 0, 0, 0).y, -3.0f);
    EXPECT_EQ(corner(r, 0, 0, 0).z, 2.0f);
    const auto& f = cell<kq_timporter3dface>(cell<kq_timporter3dobject>(r->object, 0).face, 0);
    // 0.25 times 256 is 64, and v is 256 times (1 - 0.75), also 64.
    EXPECT_EQ(f.corner[1].u[0], 64.0f);
    EXPECT_EQ(f.corner[1].v[0], 64.0f);
    // The record keeps the render mode as a short name, so it is turned back into its number for
    // the comparison.
    EXPECT_EQ(kq_baseed_getrendershortnameindex(f.render[0]), KQ_RENDER_GOURMAP);
    EXPECT_EQ(f.color.alpha[0], 255);
    ASSERT_EQ(count(r->material), 1);
    EXPECT_STREQ(cell<kq_timporter3dmaterial>(r->material, 0).name, "genericmaterial") << "before any usemtl";
}

struct ObjCase {
    const char* what;
    std::string text;
    std::vector<std::vector<int>> triangles; // per staged face: the OBJ vertex numbers of its corners
};

TEST_F(KqConverter3dObj, FaceLinesGiveTheirFanTriangles)
{
    // Vertex n lies at x = n, so the x of a staged corner alone tells which vertex the reader
    // picked.
    const std::string five = "v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 0 0\n";
    // In the clamping case 0 and the lowest integer land on vertex 1 and the highest on vertex 5;
    // 9 and -9 go the same two ways. In the decimal case 4294967299 is 2 to the 32nd plus 3 and
    // wraps to 3, 3.9 is cut to 3 and 1e0 gives 1.
    const ObjCase cases[] = {
        {"relative", five + "f -3 -2 -1\n", {{3, 4, 5}}},
        {"vertex and normal", five + "vt 0 0\nvt 1 1\nf 1//1 2//2 3//3\n", {{1, 2, 3}}},
        {"quad", five + "f 1 2 3 4\n", {{1, 2, 3}, {1, 3, 4}}},
        {"pentagon", five + "f 1 2 3 4 5\n", {{1, 2, 3}, {1, 3, 4}, {1, 4, 5}}},
        {"fewer than three corners", five + "f 1 2\nf 3\nf\n", {}},
        {"before any vertex", "f 1 2 3\n" + five, {}},
        {"out of range clamps", five + "f 0 -2147483648 2147483647\nf 9 -9 1\n", {{1, 1, 5}, {5, 1, 1}}},
        {"capital keyword, blank runs", "V  1 0 0\nv 2  0 0\nv\t3 0 0\nF 1  2\t3\n", {{1, 2, 3}}},
        // Indices are decimal texts: leading zeros, ten digits wrapping in 32 bits, a point, a sign.
        {"numbers as the decimal reader reads them", five + "f 0002 000000005 4294967299/1\nf 3.9 +4/2 1e0\n",
         {{2, 5, 3}, {3, 4, 1}}},
    };
    int n = 0;
    for (const ObjCase& c : cases) {
        SCOPED_TRACE(c.what);
        kq_timporter3d* r = obj(c.text, "case" + std::to_string(n++) + ".obj");
        ASSERT_NE(r, nullptr);
        // A line with too few corners, or one read before any vertex exists, stages nothing, and
        // then there is no object to look into below.
        if (c.triangles.empty()) {
            EXPECT_EQ(count(r->object), 0) << "no face, no object";
            continue;
        }
        ASSERT_EQ(count(r->object), 1);
        const auto& o = cell<kq_timporter3dobject>(r->object, 0);
        ASSERT_EQ(count(o.face), static_cast<int>(c.triangles.size()));
        for (int f = 0; f < count(o.face); f++)
            for (int k = 0; k < 3; k++) EXPECT_EQ(corner(r, 0, f, k).x, static_cast<float>(c.triangles[f][k]));
    }
}

// Each group's object is given room for a triangle per "f" line before the lines are read: room
// left over is given back at the group's end and fans beyond it are staged one by one, so the
// arrays hold the staged triangles and nothing else.
TEST_F(KqConverter3dObj, RoomMadeForAGroupHoldsExactlyItsTriangles)
{
    const std::string three = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // The second case expects 2 triangles from four corners and 4 from six, so 6 from two lines.
    // In the groups case "a" has no faces and vanishes, and the nameless last group gets nothing
    // from its two-corner line and 2 from the four-corner one.
    const struct {
        const char* what;
        std::string text;
        std::vector<int> faces; // per object
    } cases[] = {
        {"lines of too few corners", three + "f 1 2 3\nf 1 2\nf 3\n", {1}},
        {"fans beyond a triangle a line", three + "v 1 1 0\nf 1 2 3 4\nf 1 2 3 4 1 2\n", {6}},
        {"faces before any vertex", "f 1 2 3\nf 1 2 3\n" + three + "f 1 2 3\n", {1}},
        {"groups, one without faces", three + "f 1 2 3\ng a\nG b\nf 1 2 3\nf 3 2 1\ng\nf 1 2\nF 1 2 3 1\n", {1, 2, 2}},
        {"blank runs and comments", three + "f  1 2 3\n# f 1 2 3\nf\t1 2 3 \n", {2}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kq_timporter3d* r = obj(c.text, "room" + std::to_string(n++) + ".obj");
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(count(r->object), static_cast<int>(c.faces.size()));
        for (int o = 0; o < count(r->object); o++) {
            EXPECT_EQ(count(objectof(r, o).face), c.faces[o]);
            // Staged triangles share no vertices: each one brings its own three, even when the
            // file's lines name the same points.
            EXPECT_EQ(count(objectof(r, o).vertex), 3 * c.faces[o]);
            for (int f = 0; f < count(objectof(r, o).face); f++)
                EXPECT_NE(faceof(r, o, f).render[0], nullptr) << "every face staged, none left cleared";
        }
    }
}

TEST_F(KqConverter3dObj, EmptyIndexReadsTheFirstCoordinate)
{
    // The normal numbers of the first face run from 1 to 3 on purpose. Were one of them taken for
    // the missing coordinate index, corner 1 would read the second "vt" and give 256 instead of
    // 128.
    kq_timporter3d* r = obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nvt 1 1\nf 1//1 2//2 3//3\nf 1/2 2/2 3/2\n");
    ASSERT_NE(r, nullptr);
    const auto& o = cell<kq_timporter3dobject>(r->object, 0);
    for (int c = 0; c < 3; c++) {
        EXPECT_EQ(cell<kq_timporter3dface>(o.face, 0).corner[c].u[0], 128.0f);
        EXPECT_EQ(cell<kq_timporter3dface>(o.face, 1).corner[c].u[0], 256.0f);
        EXPECT_EQ(cell<kq_timporter3dface>(o.face, 1).corner[c].v[0], 0.0f);
    }
    // Coordinate indices that have no "vt" line to point at give zero for u and v rather than
    // dropping the face.
    kq_timporter3d* nocoords = obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/2 3/3\n", "nocoords.obj");
    ASSERT_NE(nocoords, nullptr);
    const auto& face = cell<kq_timporter3dface>(cell<kq_timporter3dobject>(nocoords->object, 0).face, 0);
    EXPECT_EQ(face.corner[2].u[0], 0.0f);
    EXPECT_EQ(face.corner[2].v[0], 0.0f);
}

TEST_F(KqConverter3dObj, GroupsAndMaterialNames)
{
    // The text covers a name repeated at once, the same name in capitals, a group left empty, a
    // group name used again, and a "g" without a name.
    kq_timporter3d* r = obj("v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                            "g wall\nusemtl brick\nf 1 2 3\nusemtl brick\nusemtl BRICK\nf 1 2 3\n"
                            "g door\ng wall\nusemtl wood\nf 1 2 3\ng\nusemtl brick\nf 3 2 1\n");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(count(r->object), 3) << "the group without faces makes no object";
    EXPECT_STREQ(objectof(r, 0).name, "wall");
    EXPECT_STREQ(objectof(r, 1).name, "wall");
    EXPECT_STREQ(objectof(r, 2).name, "");
    EXPECT_EQ(count(objectof(r, 0).face), 2);
    // Index 0 is the generic material made before any usemtl, so brick is 1 and wood is 2.
    // Returning to brick in the last group finds 1 again.
    ASSERT_EQ(count(r->material), 3) << "one material per name";
    EXPECT_STREQ(materialof(r, 1).name, "brick");
    EXPECT_STREQ(materialof(r, 2).name, "wood");
    EXPECT_EQ(faceof(r, 0, 1).material, 1);
    EXPECT_EQ(faceof(r, 1, 0).material, 2);
    EXPECT_EQ(faceof(r, 2, 0).material, 1);
    // A usemtl without a name makes a material with an empty name, and the second such line must
    // find it instead of adding another.
    kq_timporter3d* unnamed = obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl\nf 1 2 3\nusemtl\nf 1 2 3\n", "unnamed.obj");
    ASSERT_NE(unnamed, nullptr);
    ASSERT_EQ(count(unnamed->material), 2) << "one material without a name";
    EXPECT_EQ(faceof(unnamed, 0, 0).material, 1);
    EXPECT_EQ(faceof(unnamed, 0, 1).material, 1);
}

// More names than the reader's table of names has places (so that names share one), names of 31
// and 32 characters (kept and not), and names differing only in case, each named twice in turn:
// every face has the material of the usemtl before it.
TEST_F(KqConverter3dObj, EveryFaceHasTheMaterialItsUsemtlNames)
{
    std::vector<std::string> names;
    for (int n = 0; n < 3000; n++) names.push_back("m" + std::to_string(n));
    names.push_back(std::string(31, 'a'));
    // This name and the next differ only in their 32nd character, so a comparison stopping at 31
    // would join them, and with the name before them too.
    names.push_back(std::string(31, 'a') + "b");
    names.push_back(std::string(31, 'a') + "c");
    names.push_back("Mixed");
    names.push_back("MIXED");
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // The first pass creates the materials and the second must find every one of them again; a
    // failed lookup would add materials and break the count below.
    for (int pass = 0; pass < 2; pass++)
        for (const std::string& name : names) text += "usemtl " + name + "\nf 1 2 3\n";
    kq_timporter3d* r = obj(text, "names.obj");
    ASSERT_NE(r, nullptr);
    // There are 3005 names. MIXED adds no material of its own, and the generic one makes up for
    // it, so the count is again 3005.
    ASSERT_EQ(count(r->material), static_cast<int>(names.size())) << "the generic one, and MIXED is Mixed";
    const int faces = count(objectof(r, 0).face);
    ASSERT_EQ(faces, 2 * static_cast<int>(names.size()));
    for (int f = 0; f < faces; f++) {
        // One face follows each usemtl, so face f belongs to name f modulo the number of names:
        // face 3005, the first of the second pass, is m0 again.
        const std::string& name = names[f % names.size()];
        // Case is ignored here because the faces under MIXED carry the material stored as Mixed.
        EXPECT_EQ(kq_str_cmpcase(materialof(r, faceof(r, 0, f).material).name, name.c_str()), 0) << f << " " << name;
    }
}

TEST_F(KqConverter3dObj, TheAxaFileBesideTheObjFileGivesTheRecord)
{
    // The options file is found by adding ".axa" to the full name. The other one, with the
    // extension replaced, carries a different welding size, so reading it by mistake would show as
    // 11.
    file("tree.obj.axa", "axa_start()\nscene()\nscene_weldingsize(99)\nmaterial(\"bark\")\nlight(\"sun\",0,0,0,9,1,1,1)\n");
    file("tree.axa", "axa_start()\nscene_weldingsize(11)\n");
    kq_timporter3d* r = obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl leaf\nf 1 2 3\n", "tree.obj");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->weldingsize, 99);
    EXPECT_STREQ(r->scenename, "tree") << "named by the AXA file's scene line";
    ASSERT_EQ(count(r->material), 1) << "no material from the OBJ file";
    EXPECT_STREQ(materialof(r, 0).name, "bark");
    EXPECT_EQ(count(r->light), 1);
    ASSERT_EQ(count(r->object), 1);
    EXPECT_EQ(faceof(r, 0, 0).material, 0) << "an unknown name takes the first material";
    // An OBJ file with no AXA file of its own must not pick up the options staged for another one.
    kq_timporter3d* alone = obj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "bush.obj");
    EXPECT_NE(alone->weldingsize, 11);
}

TEST_F(KqConverter3dObj, DamagedFilesAreReadWithinTheirBytes)
{
    // The text with zero bytes is given its length, since a plain literal would end at the first
    // of them. The 2000-digit index has to end on the only vertex whatever number it is read as,
    // and the fourth text stops without a line end.
    const std::string cases[] = {
        "v 1 2 3\ng \"unterminated\nf 1 1 1\n",
        "v 1 2 3\nf " + std::string(2000, '1') + " 1 1\n",
        std::string("v 1 2\0 3\nf 1 1\0 1\n", 19),
        "v 1 2 3\nv 4 5 6\nf 1 2 3",
        ",,,,,,,,\n,,,\n/ / /\nf ,,,/,/\n",
        "v 1 2 3\nf -1/-2147483648 1/2147483647 1/0\n",
    };
    int n = 0;
    for (const std::string& text : cases) {
        SCOPED_TRACE(n);
        kq_timporter3d* r = obj(text, "damaged" + std::to_string(n++) + ".obj");
        // Damaged text still gives a record, perhaps without objects; only a missing or an empty
        // file gives null, as the last checks show.
        ASSERT_NE(r, nullptr);
        // The first corner is the one looked at. In the file with two vertices it names vertex 1,
        // so x is 1 there as well.
        for (int o = 0; o < count(r->object); o++)
            for (int f = 0; f < count(cell<kq_timporter3dobject>(r->object, o).face); f++)
                EXPECT_EQ(corner(r, o, f, 0).x, 1.0f) << "every corner on the one vertex there";
    }
    EXPECT_EQ(converter3d_preimportobj("missing.obj"), nullptr);
    EXPECT_EQ(obj("", "empty.obj"), nullptr);
    EXPECT_EQ(kq_converter3d_importobj("missing.obj"), nullptr);
}

TEST_F(KqConverter3dObj, TheWriterNumbersPointsAndCornersAcrossObjects)
{
    kq_tscn3d* scene = newscene({"brick", "wood"});
    kq_scn3d_insertobj3d(scene, "quad", 0, 0, 0);
    // The first corner is the reader's axis example turned round: 1, -3, 2 in the engine must be
    // written as 1 2 3. Likewise u 64 becomes 0.25, and v 256 becomes 0.
    polygon(scene, 0, {{1, -3, 2, 0, 0}, {2, 0, 0, 64, 0}, {2, 2, 0, 64, 64}, {0, 2, 0, 0, 256}}, 0, KQ_RENDER_MAP);
    // The second object stands off the origin, so its first point is written at x 10 only if the
    // writer adds the object's position to its vertices.
    kq_scn3d_insertobj3d(scene, "tri", 10, 0, 0);
    polygon(scene, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, KQ_RENDER_MAP);
    polygon(scene, 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, KQ_RENDER_MAP);
    target("out.obj");
    ASSERT_EQ(kq_converter3d_exportobj(scene, "out.obj"), 0);
    const std::string text = read("out.obj");
    std::string engine = "#";
    engine += kq_kestrune_getname();
    EXPECT_NE(text.find("\n" + engine + "\n\nmtllib brick.mtl\nmtllib wood.mtl\n\nv 1.00000 2.00000 3.00000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nvt 0.00000 1.00000\nvt 0.25000 1.00000\nvt 0.25000 0.75000\nvt 0.00000 0.00000\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nv 10.00000 0.00000 0.00000\n"), std::string::npos) << "the pivot added";
    // The quad uses numbers 1 to 4 and is written as two fan triangles; the next object goes on at
    // 5. Its two triangles lie on the same points but get 5 to 7 and 8 to 10, so the writer does
    // not merge equal points.
    EXPECT_NE(text.find("\n\ng quad\nusemtl brick\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n\ng tri\nf 5/5 6/6 7/7\n"
                        "usemtl wood\nf 8/8 9/9 10/10\n"),
              std::string::npos)
        << "the material named again only when it changes, across objects";
    // Searching backwards from position 0 can match only at the very start of the text.
    EXPECT_EQ(text.rfind("# ", 0), 0u) << "comment lines first";
    // The target still holds the earlier export, so comparing it with the kept text shows that the
    // refused call left it alone.
    EXPECT_EQ(kq_converter3d_exportobj(nullptr, "out.obj"), -1);
    EXPECT_EQ(read("out.obj"), text) << "a null scene writes nothing";
}

TEST_F(KqConverter3dObjFiles, ModellersFilesReadAsTheirTextSays)
{
    for (const char* name : {"crate.obj", "spider.obj", "star.obj"})
        expectreadasitstextsays(name, fixture(name));
}

// Files other tools wrote (the build lists those found on the machine, separated by "|").
TEST_F(KqConverter3dObjFiles, OtherToolsFilesReadAsTheirTextSays)
{
    std::istringstream paths(KQ_FOREIGN_OBJ_FILES);
    int files = 0;
    for (std::string path; std::getline(paths, path, '|'); files++) {
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Only the part after the last slash is used as the name. A path without a slash is kept
        // whole, as the failed search plus one wraps to 0.
        expectreadasitstextsays(path.substr(path.rfind('/') + 1), text);
    }
    // An empty list would otherwise pass without having compared anything.
    EXPECT_GT(files, 0);
}

// Every OBJ file of the package, imported as the desktop's Scene > Import does, with the debug
// mode's checks on: flat and axis-aligned faces once made the octree build hold a face twice,
// which the check stops the program for.
TEST_F(KqConverter3dObjFiles, EveryOtherToolsFileImportsWithTheDebugModeOn)
{
    // In console mode a failed check prints its report and the import goes on.
    kq_tplugincallback* hook = kq_plugin_callbackinsert("kq_driver_isconsolemodecb", consolemode);
    // The debug mode is global, so it is switched off and the hook removed after the loop; tests
    // run later would otherwise inherit both.
    kq_sys_setdebugmode(1);
    std::istringstream paths(KQ_ALL_FOREIGN_OBJ_FILES);
    int files = 0, scenes = 0;
    for (std::string path; std::getline(paths, path, '|'); files++) {
        // The desktop serves a host folder as the engine's files: here the package's folder of
        // models, the file named from there.
        const std::filesystem::path file(path);
        // For /p/models/a.obj the served folder is /p and the imported name models/a.obj. The host
        // driver lives for one turn of the loop, so each file is served from its own folder.
        const KqHostDriver host(file.parent_path().parent_path().string());
        const std::string name = (file.parent_path().filename() / file.filename()).string();
        // The output is caught because, in console mode, the printed report is the only sign of a
        // failed check. The lambda also adds 1 to the count when a scene comes back.
        const std::string printed =
            kq_printed([&] { scenes += keep(kq_converter3d_importobj(name.c_str())) != nullptr; });
        EXPECT_EQ(printed.find("Assertion error"), std::string::npos) << path << "\n" << printed;
    }
    kq_sys_setdebugmode(0);
    kq_plugin_callbackdelete(hook);
    // A file that gives no scene is no failure by itself. The two lower limits keep the test from
    // passing on a short list or on imports that mostly return null.
    EXPECT_GE(files, 20);
    EXPECT_GE(scenes, 10);
}

// Plain lines are cut into words in one pass; a comment after each line sends the same values
// through the general field reader, which must stage the same record.
TEST_F(KqConverter3dObjFiles, PlainLinesReadAsTheFieldReaderReadsThem)
{
    // The lines mix short, indexed, relative, clamped and capitalised forms with tabs and doubled
    // blanks. Without a "g" line among them all faces fall into one object, which keeps the
    // comparison to a single list.
    const std::vector<std::string> lines = {
        "v 1 2 3", "V  4 5 6", "v\t7\t8\t9", "v 1e2 -2.5E-1 +3 ", "v 10", "v", "vt 0.25 0.75", "VT 1",
        "vt 0.5  0.125", "f 1/1 2/2 3/3", "f 1//1 2//2 3//3", "f -1/-1 -2/-2 -3/-3 -4/-4", "F 1/1/1 2/2/2 3/3/3 4",
        "f 1 2", "f 5/ 6/2 7", "usemtl Brick", "f 0 99 -99", "USEMTL a.b-c_1+2", "f 1 2 3", "usemtl brick",
        "f 3 2 1", "usemtl  wood", "f 1 2 3", "usemtl wood2 x", "f 1 2 3"};
    std::string plain, general;
    for (const std::string& line : lines) {
        plain += line + "\n";
        // The semicolon starts a comment, so it changes the way a line is read but none of its
        // values.
        general += line + " ;\n";
    }
    kq_timporter3d* expected = obj(general, "general.obj");
    kq_timporter3d* got = obj(plain, "plain.obj");
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(count(expected->object), 1);
    // Two four-corner lines give 2 triangles each, the two-corner line gives none and the other
    // eight give 1 each, 12 in all. The fixed number keeps two equally empty records from passing
    // as equal.
    EXPECT_EQ(count(objectof(expected, 0).face), 12);
    expectsame(staged(got), staged(expected), 0.0f);
    ASSERT_EQ(count(got->material), count(expected->material));
    for (int m = 0; m < count(got->material); m++)
        EXPECT_STREQ(materialof(got, m).name, materialof(expected, m).name);
    for (int f = 0; f < count(objectof(expected, 0).face); f++)
        EXPECT_EQ(faceof(got, 0, f).material, faceof(expected, 0, f).material) << "face " << f;
}

// The faces a file stages share the record's one copy of their render name; a channel added through
// the builder owns its own. Skinning copies a weighted mesh's faces to their bone and empties the
// mesh: every text must be freed exactly once, whichever way the faces went.
TEST_F(KqConverter3dObj, FacesShareTheirRenderNameAndEveryTextIsFreedOnce)
{
    file("skin.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng skin\nf 1 2 3\nf 3 2 1\nf 1 3 2\n");
    // Taken once the file is in place, so what is counted later is the work of the reader, the
    // converter and the scene alone.
    const uint32_t before = kq_lowmem_getused();
    kq_timporter3d* r = converter3d_preimportobj("skin.obj");
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(count(objectof(r, 0).face), 3);
    // The pointers are compared, not the texts: the same address means one shared copy.
    EXPECT_EQ(faceof(r, 0, 0).render[0], faceof(r, 0, 2).render[0]);
    // The builder works on the face staged last, index 2, so the other two keep their single
    // channel.
    kq_importer3d_faceinsertchannel(r, 255, 255, 255, 255, "", "gm", 0, 0, 0, 0, 0, 0);
    EXPECT_STREQ(faceof(r, 0, 2).render[1], faceof(r, 0, 2).render[0]);
    EXPECT_NE(faceof(r, 0, 2).render[1], faceof(r, 0, 2).render[0]) << "an owned copy";
    // All three corners of that last face are given wholly to "bone". The object of that name is
    // inserted only afterwards, so the name must be resolved during the conversion.
    kq_importer3d_faceweight(r, 100, "bone", 100, "bone", 100, "bone");
    kq_importer3d_objinsert(r, "bone", 0.0f, 0.0f, 0.0f);
    kq_tscn3d* scene = kq_importer3d_convert(r);
    // The record goes before the scene is looked at, so a scene still leaning on the record's
    // texts would show here.
    kq_importer3d_free(r);
    ASSERT_NE(scene, nullptr);
    int faces = 0;
    for (int o = 0; o < kq_scn3d_getnbobj3d(scene); o++) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, o);
        for (int f = 0; f < kq_obj3d_getnbface(object); f++, faces++)
            EXPECT_EQ(kq_obj3d_getfacerender(object, f, 0), KQ_RENDER_GOURMAP);
    }
    EXPECT_EQ(faces, 1) << "the weighted face moved to its bone, the rest emptied with the mesh";
    kq_scn3d_free(scene);
    // Both the record and the scene are freed by now, so a text kept by either leaves the count
    // above its start.
    EXPECT_EQ(kq_lowmem_getused(), before) << "nothing kept";
}

TEST_F(KqConverter3dObj, StagedMemoryGrowsWithTheLinesPresent)
{
    // Gives the bytes a record still holds once reading is over. The text is installed before the
    // first count and so is not included; record and file are removed at the end so that each
    // measurement starts from the same state.
    const auto held = [this](const std::string& name, const std::string& head, const char* line, int n) {
        std::string text = head;
        for (int i = 0; i < n; i++) text += line;
        kq_filememory_directinstall(name.c_str(), text.data(), static_cast<int>(text.size()));
        const uint32_t before = kq_lowmem_getused();
        kq_timporter3d* r = name.find(".axa") != std::string::npos ? kq_converter3d_preimportaxa(name.c_str())
                                                                    : converter3d_preimportobj(name.c_str());
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and this lambda
        // gives one back.
        EXPECT_NE(r, nullptr);
        const uint32_t after = kq_lowmem_getused();
        kq_importer3d_free(r);
        kq_filememory_uninstall(name.c_str());
        return static_cast<double>(after - before);
    };
    struct Row {
        const char* name;
        const char* head;
        const char* line;
        int small; // lines of the smaller file; the larger has four times as many
        bool grows;
    };
    // The usemtl row names its material in the head already, so that material belongs to the empty
    // measurement and the repeated lines should add nothing. Points, coordinates and groups
    // without faces leave nothing in the record either.
    const Row rows[] = {
        {"f.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "f 1 2 3\n", 2500, true},
        {"v.obj", "# points\n", "v 1 2 3\n", 10000, false},
        {"vt.obj", "# coordinates\n", "vt 0.5 0.5\n", 10000, false},
        {"g.obj", "# groups\n", "g wall\n", 10000, false},
        {"usemtl.obj", "usemtl brick\n", "usemtl brick\n", 10000, false},
        {"vertex.axa", "axa_start()\nobject(\"o\",0,0,0)\n", "vertex(1,2,3)\n", 10000, true},
        {"material.axa", "axa_start()\n", "material(\"m\")\n", 200, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The cost of the record and of the head lines is taken off both sizes, leaving what the
        // repeated lines add.
        const double empty = held(row.name, row.head, row.line, 0);
        const double small = held(row.name, row.head, row.line, row.small) - empty;
        const double large = held(row.name, row.head, row.line, 4 * row.small) - empty;
        if (row.grows) {
            EXPECT_GT(small, 0.0);
            // Four times the lines must hold between 3.6 and 4.4 times the memory; growth with the
            // square of the lines would give about 16.
            EXPECT_NEAR(large / small, 4.0, 0.4);
        } else {
            EXPECT_EQ(small, 0.0) << "the reader's own lists are gone";
            EXPECT_EQ(large, 0.0);
        }
    }
}

} // namespace
