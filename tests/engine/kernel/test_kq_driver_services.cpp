// The facade's sound, network, transform, 3D and extension operations: each runs its hook with its
// arguments in the parameter cells, or else the low driver's operation.
#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_mem.h"
#include "engine/kernel/kq_driver.h"
#include "engine/scene/kq_geom.h"
#include "platform/sc.h"
#include "tests/support/kq_test_fixture.h"

namespace {

// SetUp brings the driver up through usedriver() before each test, because the tests reach into
// ptr_tplugin and ptr_tlowdriverglobal directly.
class DriverServicesTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(); }
};

// What the hook saw: every cell as the registry holds it.
kq_ptrint service_cells[KQ_PLUGIN_NBPARAMETER];
// Set to 0 before a hooked call, so a count of 1 afterwards means that one call ran the hook
// exactly once.
int service_runs;
// Only the address matters: the void hook answers with it, and the low driver has no way to
// produce it.
int service_marker;

// The cells are copied while the hook runs, so the tests compare what the hook saw and not what
// the registry holds after the operation has returned.
void service_capture()
{
    std::memcpy(service_cells, ptr_tplugin->parameter, sizeof service_cells);
    ++service_runs;
}

// 7001 differs from each integer the table expects of the low driver (-1, 0 and 1), so it can only
// have come from here.
int service_inthook(kq_tgelcontainer*, kq_tplugin*)
{
    service_capture();
    return 7001;
}

// 70.5 has an exact binary form, so the result can be compared bit for bit.
float service_floathook(kq_tgelcontainer*, kq_tplugin*)
{
    service_capture();
    return 70.5f;
}

void* service_voidhook(kq_tgelcontainer*, kq_tplugin*)
{
    service_capture();
    return &service_marker;
}

// Results and cells as the registry's words.
kq_ptrint I(int value) { return value; }
// A float travels as its bit pattern and not as a converted number: 1.0f becomes 0x3F800000, not
// 1. Going through int32_t keeps the 32 bits together before they widen to the size of a cell.
kq_ptrint F(float value) { return std::bit_cast<int32_t>(value); }
kq_ptrint P(const void* pointer) { return reinterpret_cast<kq_ptrint>(pointer); }

// The return type of the operation's hook. It selects both the hook to insert and the result to
// expect from it.
enum { RUNINT, RUNFLOAT, RUNVOID };

// One operation of the facade: the name its hook goes by, a call with fixed arguments, and what
// must come of that call with and without the hook.
struct tservice {
    const char* hook;
    int run;
    // Run twice for each row, first without a hook and then with one, so the arguments must still
    // be valid to pass the second time. The result is already turned into a word by R.
    std::function<kq_ptrint()> call;
    // The arguments in order from cell 0. Cells beyond the end of this list must not be written at
    // all.
    std::vector<kq_ptrint> cells;
    kq_ptrint lowresult; // what the low driver answers to the same call
};

// Fills every cell before a hooked call. No row passes this value, so a cell that still holds it
// was left alone by the operation.
constexpr kq_ptrint SERVICE_UNTOUCHED = 0x5EED;
// The low driver's answer is the geometry it built for a scene that had none.
constexpr kq_ptrint SERVICE_BUILTGEOMETRY = 0x6E0;

// Zeroed records stand for the sounds, scenes, materials and blocks the operations carry: room for
// the nine materials of the texture calls, and the other for a 64 x 48 capture.
alignas(16) unsigned char service_record[1024];
// At two bytes a pixel the capture takes 64 * 48 * 2 = 6144 bytes; a larger capture in the table
// needs a larger block here.
alignas(16) unsigned char service_other[64 * 48 * 2];

// The same bytes seen as whichever type an operation takes. All the views share one address, and
// what a call writes into the record stays there for the rows after it.
template <typename T>
T* record() { return reinterpret_cast<T*>(service_record); }
template <typename T>
T* other() { return reinterpret_cast<T*>(service_other); }

// The overloads pick the conversion from the operation's own return type, so a row needs no cast:
// an int keeps its value, a float its bits and a pointer its address.
kq_ptrint R(int result) { return I(result); }
kq_ptrint R(float result) { return F(result); }
kq_ptrint R(const void* result) { return P(result); }

// Builds the rows afresh for a run of the test. The driver must already be up, since one row reads
// heapmem2 while the table is being built. The lambdas capture by value because they are called
// after this function's locals are gone; the pointers they copy lead to static or heap storage.
std::vector<tservice> service_table()
{
    auto* sound = record<kq_tsound>();
    auto* transform = record<kq_tdrivertransform>();
    auto* material = record<kq_tmaterial3d>();
    auto* scene = record<kq_tscn3d>();
    void* block = service_record;
    void* buffer = service_other;
    // What the low driver unloads must be a geometry of the heap: one for each unload.
    auto* staticgeometry = kq_mem_clearallocdebug(sizeof(kq_tgeom), __FILE__, __LINE__);
    // Each geometry is released once, by the row's first call, which reaches the low driver. The
    // second call reaches only the hook, which records the address as a number and never follows
    // it, so the stale pointer does no harm.
    auto* dynamicgeometry = kq_mem_clearallocdebug(sizeof(kq_tgeom), __FILE__, __LINE__);
    const char* address = "192.168.0.2:5000";
    // Within a row the arguments all differ, so two that were swapped on their way to the cells
    // would show. The call soundplay(sound, 11, 12, -13, 14) must leave the pointer in cell 0, 11
    // in cell 1, 12 in cell 2, -13 in cell 3 and 14 in cell 4; the negative value also checks that
    // the sign survives the widening.
    return {
        {"kq_driver_issoundenabledcb", RUNINT, [] { return R(kq_driver_issoundenabled()); }, {}, 0},
        {"kq_driver_soundinitcb", RUNINT, [] { return R(kq_driver_soundinit()); }, {}, 0},
        {"kq_driver_soundresetcb", RUNINT, [] { return R(kq_driver_soundreset()); }, {}, 0},
        {"kq_driver_soundmixercb", RUNINT, [] { return R(kq_driver_soundmixer()); }, {}, 0},
        {"kq_driver_soundplaycb", RUNINT, [=] { return R(kq_driver_soundplay(sound, 11, 12, -13, 14)); },
         {P(sound), I(11), I(12), I(-13), I(14)}, -1},
        {"kq_driver_soundstopcb", RUNINT, [] { return R(kq_driver_soundstop(3)); }, {I(3)}, 0},
        {"kq_driver_soundpausecb", RUNINT, [] { return R(kq_driver_soundpause(4)); }, {I(4)}, 0},
        {"kq_driver_soundresumecb", RUNINT, [] { return R(kq_driver_soundresume(5)); }, {I(5)}, 0},
        {"kq_driver_soundupdatecb", RUNINT, [] { return R(kq_driver_soundupdate(6, 200, 300, -40)); },
         {I(6), I(200), I(300), I(-40)}, 0},
        {"kq_driver_soundgetstatecb", RUNINT, [] { return R(kq_driver_soundgetstate(7)); }, {I(7)}, 0},
        {"kq_driver_soundgetposcb", RUNINT, [] { return R(kq_driver_soundgetpos(8)); }, {I(8)}, 0},
        {"kq_driver_soundgetvolumecb", RUNINT, [] { return R(kq_driver_soundgetvolume(9)); }, {I(9)}, 0},
        {"kq_driver_soundgetpitchcb", RUNINT, [] { return R(kq_driver_soundgetpitch(10)); }, {I(10)}, 0},
        {"kq_driver_soundgetpanningcb", RUNINT, [] { return R(kq_driver_soundgetpanning(11)); }, {I(11)}, 0},
        {"kq_driver_soundinitdoublebuffercb", RUNINT,
         [=] { return R(kq_driver_soundinitdoublebuffer(buffer, 32000, 1, 4096, 255, 6)); },
         {P(buffer), I(32000), I(1), I(4096), I(255), I(6)}, -1},
        {"kq_driver_soundwritedoublebuffercb", RUNINT, [=] { return R(kq_driver_soundwritedoublebuffer(buffer, 21, 22)); },
         {P(buffer), I(21), I(22)}, -1},
        {"kq_driver_soundresetdoublebuffercb", RUNINT, [] { return R(kq_driver_soundresetdoublebuffer()); }, {}, 0},

        {"kq_driver_networkinstallcb", RUNINT, [] { return R(kq_driver_networkinstall()); }, {}, 0},
        {"kq_driver_networkuninstallcb", RUNINT, [] { return R(kq_driver_networkuninstall()); }, {}, 0},
        {"kq_driver_networkisenabledcb", RUNINT, [] { return R(kq_driver_networkisenabled()); }, {}, 0},
        {"kq_driver_networkclientconnectcb", RUNVOID, [=] { return R(kq_driver_networkclientconnect(address)); },
         {P(address)}, 0},
        {"kq_driver_networkdisconnectcb", RUNINT, [=] { return R(kq_driver_networkdisconnect(block)); }, {P(block)}, 0},
        {"kq_driver_networkgetstatuscb", RUNINT, [=] { return R(kq_driver_networkgetstatus(block)); }, {P(block)}, 0},
        {"kq_driver_networkreadcb", RUNINT, [=] { return R(kq_driver_networkread(block, buffer, 33)); },
         {P(block), P(buffer), I(33)}, 0},
        {"kq_driver_networkwritecb", RUNINT, [=] { return R(kq_driver_networkwrite(block, buffer, 34)); },
         {P(block), P(buffer), I(34)}, 0},

        {"kq_driver_rotatepts2dcb", RUNINT, [=] { return R(kq_driver_rotatepts2d(transform)); }, {P(transform)}, 0},
        {"kq_driver_rotateblendpts2dcb", RUNINT, [=] { return R(kq_driver_rotateblendpts2d(transform)); }, {P(transform)}, 0},
        {"kq_driver_rotatepts2dfixcb", RUNINT, [=] { return R(kq_driver_rotatepts2dfix(transform)); }, {P(transform)}, 0},
        {"kq_driver_rotateblendpts2dfixcb", RUNINT, [=] { return R(kq_driver_rotateblendpts2dfix(transform)); },
         {P(transform)}, 0},
        {"kq_driver_rotatepts3dcb", RUNINT, [=] { return R(kq_driver_rotatepts3d(transform)); }, {P(transform)}, 0},
        {"kq_driver_rotatepts3dfixcb", RUNINT, [=] { return R(kq_driver_rotatepts3dfix(transform)); }, {P(transform)}, 0},
        {"kq_driver_rotateblendpts3dcb", RUNINT, [=] { return R(kq_driver_rotateblendpts3d(transform)); }, {P(transform)}, 0},
        {"kq_driver_rotateblendpts3dfixcb", RUNINT, [=] { return R(kq_driver_rotateblendpts3dfix(transform)); },
         {P(transform)}, 0},
        {"kq_driver_rotatenorm3dcb", RUNINT, [=] { return R(kq_driver_rotatenorm3d(transform)); }, {P(transform)}, 0},
        {"kq_driver_rotateblendnorm3dcb", RUNINT, [=] { return R(kq_driver_rotateblendnorm3d(transform)); },
         {P(transform)}, 0},
        {"kq_driver_morph3dcb", RUNINT, [=] { return R(kq_driver_morph3d(transform)); }, {P(transform)}, 0},

        {"kq_driver_render3dinstallcb", RUNINT, [] { return R(kq_driver_render3dinstall()); }, {}, 0},
        {"kq_driver_render3duninstallcb", RUNINT, [] { return R(kq_driver_render3duninstall()); }, {}, 0},
        {"kq_driver_render3dstartcb", RUNINT, [] { return R(kq_driver_render3dstart()); }, {}, 0},
        {"kq_driver_render3dstopcb", RUNINT, [] { return R(kq_driver_render3dstop()); }, {}, 0},
        {"kq_driver_render3dendcb", RUNINT, [] { return R(kq_driver_render3dend()); }, {}, 0},
        {"kq_driver_render3dclearscreencb", RUNINT, [] { return R(kq_driver_render3dclearscreen()); }, {}, 0},
        {"kq_driver_render3dshadercb", RUNINT, [=] { return R(kq_driver_render3dshader(material, 128, 12, 3)); },
         {P(material), I(128), I(12), I(3)}, 0},
        {"kq_driver_render3dbegincb", RUNINT, [] { return R(kq_driver_render3dbegin(4)); }, {I(4)}, 0},
        {"kq_driver_render3dvertexcb", RUNINT,
         [] { return R(kq_driver_render3dvertex(1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f)); },
         {F(1.5f), F(2.5f), F(3.5f), F(4.5f), F(5.5f), F(6.5f), F(7.5f), F(8.5f)}, 0},
        {"kq_driver_render3dsetstaticcameracb", RUNINT,
         [] { return R(kq_driver_render3dsetstaticcamera(1.0f, 2.0f, 3.0f, 2048, 4096, -8)); },
         {F(1.0f), F(2.0f), F(3.0f), I(2048), I(4096), I(-8)}, 0},
        {"kq_driver_render3daddstaticlightcb", RUNINT,
         [] { return R(kq_driver_render3daddstaticlight(1.0f, 2.0f, 3.0f, 4.0f, 5, 6, 7)); },
         {F(1.0f), F(2.0f), F(3.0f), F(4.0f), I(5), I(6), I(7)}, 0},
        {"kq_driver_render3dloadstaticgeomcb", RUNVOID, [=] { return R(kq_driver_render3dloadstaticgeom(scene)); },
         {P(scene)}, SERVICE_BUILTGEOMETRY},
        {"kq_driver_render3dunloadstaticgeomcb", RUNINT,
         [=] { return R(kq_driver_render3dunloadstaticgeom(staticgeometry)); }, {P(staticgeometry)}, 0},
        {"kq_driver_render3ddrawstaticgeomcb", RUNINT, [=] { return R(kq_driver_render3ddrawstaticgeom(block)); },
         {P(block)}, 0},
        {"kq_driver_render3dloaddynamicgeomcb", RUNVOID, [=] { return R(kq_driver_render3dloaddynamicgeom(scene)); },
         {P(scene)}, SERVICE_BUILTGEOMETRY},
        {"kq_driver_render3dunloaddynamicgeomcb", RUNINT,
         [=] { return R(kq_driver_render3dunloaddynamicgeom(dynamicgeometry)); }, {P(dynamicgeometry)}, 0},
        {"kq_driver_render3ddrawdynamicgeomcb", RUNINT, [=] { return R(kq_driver_render3ddrawdynamicgeom(block)); },
         {P(block)}, 0},
        {"kq_driver_render3dloadmaterialcb", RUNINT, [=] { return R(kq_driver_render3dloadmaterial(9, material)); },
         {I(9), P(material)}, 0},
        {"kq_driver_render3dunloadmaterialcb", RUNINT, [=] { return R(kq_driver_render3dunloadmaterial(9, material)); },
         {I(9), P(material)}, 0},
        {"kq_driver_render3dgettexturesizecb", RUNINT, [=] { return R(kq_driver_render3dgettexturesize(material)); },
         {P(material)}, 0},
        {"kq_driver_render3dscreencapturecb", RUNINT, [=] { return R(kq_driver_render3dscreencapture(buffer, 64, 48)); },
         {P(buffer), I(64), I(48)}, 0},
        {"kq_driver_render3dupdatematerialcb", RUNINT,
         [=] { return R(kq_driver_render3dupdatematerial(material, other<kq_tbitmap>(), 32, 16)); },
         {P(material), P(buffer), I(32), I(16)}, 0},
        {"kq_driver_render3dscreentomaterialcb", RUNINT, [=] { return R(kq_driver_render3dscreentomaterial(material)); },
         {P(material)}, 0},

        {"kq_driver_isextexistcb", RUNINT, [] { return R(kq_driver_isextexist(84)); }, {I(84)}, 0},
        {"kq_driver_extruncb", RUNINT, [] { return R(kq_driver_extrun(0)); }, {I(0)}, 0},
        {"kq_driver_extgetintcb", RUNINT, [] { return R(kq_driver_extgetint(3)); }, {I(3)}, 1},
        {"kq_driver_extgetfloatcb", RUNFLOAT, [] { return R(kq_driver_extgetfloat(5)); }, {I(5)}, F(0.0f)},
        {"kq_driver_extgetvoidcb", RUNVOID, [] { return R(kq_driver_extgetvoid(57)); }, {I(57)},
         P(ptr_tlowdriverglobal->heapmem2)},
        {"kq_driver_extsetintcb", RUNINT, [] { return R(kq_driver_extsetint(61, 2)); }, {I(61), I(2)}, 0},
        {"kq_driver_extsetfloatcb", RUNINT, [] { return R(kq_driver_extsetfloat(40, 0.25f)); }, {I(40), F(0.25f)}, 0},
        {"kq_driver_extsetvoidcb", RUNINT, [=] { return R(kq_driver_extsetvoid(71, buffer)); }, {I(71), P(buffer)}, 0},
    };
}

// Each row is called without a hook to see the low driver's answer, then with one to see the cells
// and the hook's answer. The order matters: the unload rows need their geometry alive for the
// first call.
TEST_F(DriverServicesTest, EveryOperationRunsItsHookWithItsCellsOrElseTheLowDriver)
{
    for (const tservice& service : service_table()) {
        SCOPED_TRACE(service.hook);
        // No hook is inserted under this name yet, so the answer is the low driver's.
        const kq_ptrint low = service.call();
        // The address of a newly built geometry can't be known when the table is written, so the
        // marker stands in for it and the geometry itself is examined.
        if (service.lowresult == SERVICE_BUILTGEOMETRY) {
            EXPECT_NE(low, 0) << "without a hook";
            // The scene is a zeroed record with no objects to convert, so the geometry has no
            // meshes.
            EXPECT_EQ(kq_geom_getnbmesh(reinterpret_cast<kq_tgeom*>(low)), 0);
            // The geometry was handed to the caller, and nothing else in the test would release
            // it.
            kq_geom_free(reinterpret_cast<kq_tgeom*>(low));
        } else {
            EXPECT_EQ(low, service.lowresult) << "without a hook";
        }

        kq_tplugincallback* hook = nullptr;
        // The hook inserted must return the type the operation reads back, or the result would be
        // taken from the wrong kind of value.
        switch (service.run) {
        case RUNINT: hook = kq_plugin_callbackinsert(service.hook, service_inthook); break;
        case RUNFLOAT: hook = kq_plugin_callbackinsert(service.hook, service_floathook); break;
        default: hook = kq_plugin_callbackinsert(service.hook, service_voidhook); break;
        }
        // Earlier operations leave their arguments behind, so the cells are refilled for each row;
        // otherwise a leftover could pass for a value written by this call.
        for (kq_ptrint& cell : ptr_tplugin->parameter) cell = SERVICE_UNTOUCHED;
        service_runs = 0;
        kq_ptrint result = service.call();
        // Removed before the checks, because the ASSERT below leaves the test at once when it
        // fails.
        kq_plugin_callbackdelete(hook);

        // Fatal on purpose: had the hook not run, service_cells would still hold the previous
        // row's copy and the comparison below would mean nothing.
        ASSERT_EQ(service_runs, 1);
        kq_ptrint expected = service.run == RUNINT ? I(7001) : service.run == RUNFLOAT ? F(70.5f) : P(&service_marker);
        EXPECT_EQ(result, expected);
        // Every cell is compared, not just the arguments. For soundstop(3), cell 0 must hold 3 and
        // all the others SERVICE_UNTOUCHED, so an operation that writes one cell too many fails
        // here.
        for (size_t n = 0; n < KQ_PLUGIN_NBPARAMETER; ++n) {
            kq_ptrint cell = n < service.cells.size() ? service.cells[n] : SERVICE_UNTOUCHED;
            EXPECT_EQ(service_cells[n], cell) << "cell " << n;
        }
    }
}

// This operation has no hook of its own: even with one inserted under the matching name, the run
// count stays at 0 and the answer is null, where the hook would have given the marker's address.
TEST_F(DriverServicesTest, ServerConnectNeverAsksAnyone)
{
    kq_plugin_callbackinsert("kq_driver_networkserverconnectcb", service_voidhook);
    service_runs = 0;
    EXPECT_EQ(kq_driver_networkserverconnect("server"), nullptr);
    EXPECT_EQ(service_runs, 0);
}

// Plays a collision that hits. Cells 6 to 11 carry the six values to hand back, and cell n
// receives 100 + n, so each value tells which cell it came from.
int service_collisionhook(kq_tgelcontainer*, kq_tplugin*)
{
    // Captured before the loop overwrites cells 6 to 11, so that the copy keeps the values that
    // came in.
    service_capture();
    for (unsigned n = 6; n < 12; ++n) kq_plugin_callbacksetfloatparameter(n, 100.0f + static_cast<float>(n));
    return 1;
}

// Both shapes take the same arguments, so one function pointer type and one set of checks serve
// them. The six pointers are the point of interest: values go in through the first three, and
// results come back through all six.
TEST_F(DriverServicesTest, CollisionTestsTakePositionsInAndGiveResultsBack)
{
    using tcollision = int (*)(void*, int, float, float, float, float, float*, float*, float*, float*, float*, float*);
    const struct {
        const char* hook;
        tcollision test;
    } cases[] = {
        {"kq_driver_render3dteststaticcol3dcylindercb", kq_driver_render3dteststaticcol3dcylinder},
        {"kq_driver_render3dteststaticcol3dspherecb", kq_driver_render3dteststaticcol3dsphere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        // Declared inside the loop so that the second shape starts from 1 to 6 again and not from
        // the first hook's results.
        float v[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
        EXPECT_EQ(c.test(service_record, 2, 0.5f, 1.5f, 2.5f, 3.5f, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
        EXPECT_EQ(v[0], 1.0f) << "the console finds no hit and leaves the values";
        kq_plugin_callbackinsert(c.hook, service_collisionhook);
        EXPECT_EQ(c.test(service_record, 2, 0.5f, 1.5f, 2.5f, 3.5f, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 1);
        // The first six cells are the plain arguments. The next three hold the values behind the
        // first three pointers, not the pointers themselves. What cells 9 to 11 hold on entry is
        // not checked.
        const kq_ptrint cells[9] = {P(service_record), I(2), F(0.5f), F(1.5f), F(2.5f), F(3.5f), F(1.0f), F(2.0f), F(3.0f)};
        for (int n = 0; n < 9; ++n) EXPECT_EQ(service_cells[n], cells[n]) << "cell " << n;
        // After a hit the operation copies cells 6 to 11 back through the pointers, giving 106 for
        // v[0] up to 111 for v[5].
        for (int n = 0; n < 6; ++n) EXPECT_EQ(v[n], 106.0f + static_cast<float>(n)) << "value " << n;
    }
}

// Here the numbered entries are checked against real state: 77 follows the host's language, 56
// gives the first heap, and writing 72 changes a field of the low driver's globals.
TEST_F(DriverServicesTest, WithoutAHookTheExtensionTableAnswers)
{
    // The language is set first, so that the answer is known to follow the host's setting.
    SCHostSetLanguage(SC_LANG_FRENCH);
    EXPECT_EQ(kq_driver_extgetint(77), SC_LANG_FRENCH);
    EXPECT_EQ(kq_driver_extgetvoid(56), ptr_tlowdriverglobal->heapmem1);
    kq_driver_extsetint(72, 3);
    EXPECT_EQ(ptr_tlowdriverglobal->nbsavebannericon, 3);
}

} // namespace
