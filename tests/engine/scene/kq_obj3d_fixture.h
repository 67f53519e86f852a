// The object tests' fixture: objects built through the module's own editing calls on the engine
// heap, and every array they own released at the end of the test.
#pragma once

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/scene/kq_obj3d.h"
#include "tests/support/kq_test_fixture.h"

struct KqPoint {
    float x, y, z;
};

class KqObj3dTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(0x800000); }

    void TearDown() override
    {
        for (kq_tobj3d* object : objects_) release(object);
        objects_.clear();
        KqModuleTest::TearDown();
    }

    // An object of these points and triangles (three point indices each).
    kq_tobj3d* object(std::initializer_list<KqPoint> points, std::initializer_list<std::vector<int>> faces = {})
    {
        auto* o = new kq_tobj3d{};
        o->parent = -1;
        objects_.push_back(o);
        for (const KqPoint& p : points) kq_obj3d_insertpoint(o, p.x, p.y, p.z);
        for (const std::vector<int>& f : faces) kq_obj3d_insertface(o, f[0], f[1], f[2]);
        return o;
    }

    // Appends a face of these point indices (three or more) and answers its index.
    static int polygon(kq_tobj3d* o, const std::vector<int>& points)
    {
        kq_obj3d_insertface(o, points[0], points[1], points[2]);
        const int f = o->nbface - 1;
        for (size_t k = 3; k < points.size(); ++k) {
            auto* corner = static_cast<kq_tobj3dpointface*>(kq_array_insertcelldebug(
                &o->nbpointface, reinterpret_cast<void**>(&o->pointface), sizeof(kq_tobj3dpointface),
                o->face[f].firstpointface + static_cast<int>(k), "test", __LINE__));
            corner->point = static_cast<uint32_t>(points[k]);
            ++o->face[f].nbpointface;
        }
        return f;
    }

    // A morph frame whose points are the object's own moved by (dx, dy, dz).
    static void addframe(kq_tobj3d* o, float dx, float dy, float dz)
    {
        const int frame = kq_obj3d_getnbmorphanim(o);
        kq_obj3d_insertmorphanim(o, frame);
        for (int i = 0; i < o->nbpoint; ++i)
            o->morphpoint[frame * o->nbpoint + i] = {o->pointsrc[i].x + dx, o->pointsrc[i].y + dy,
                                                     o->pointsrc[i].z + dz};
    }

    static KqPoint normal(kq_tobj3d* o, int point)
    {
        KqPoint n;
        kq_obj3d_getnormalsrc(o, point, &n.x, &n.y, &n.z);
        return n;
    }

    // An octree wrapper whose deleter counts its runs.
    static inline int deletions = 0;
    static void countdeletion(void*) { ++deletions; }
    static void wrapoctree(kq_tobj3d* o)
    {
        static int wrapper;
        deletions = 0;
        o->octree.parentclass = &wrapper;
        o->octree.deleter = countdeletion;
    }

private:
    static void release(kq_tobj3d* o)
    {
        kq_obj3d_freeanim(o);
        kq_obj3d_deletenormpts(o);
        kq_obj3d_dropoctree(o);
        for (kq_tobj3dpoint** work : {&o->pointdst3d, &o->pointdst2d, &o->normaldst})
            if (*work != nullptr) kq_mem_deallocdebug(*work, "test", __LINE__);
        kq_array_freedebug(&o->nbpoint, reinterpret_cast<void**>(&o->pointsrc), "test", __LINE__);
        kq_array_freedebug(&o->nbface, reinterpret_cast<void**>(&o->face), "test", __LINE__);
        kq_array_freedebug(&o->nbpointface, reinterpret_cast<void**>(&o->pointface), "test", __LINE__);
        delete o;
    }

    std::vector<kq_tobj3d*> objects_;
};

inline void expect_point(KqPoint got, KqPoint want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}
