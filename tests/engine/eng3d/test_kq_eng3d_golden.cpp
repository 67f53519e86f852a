// The object face pipeline through the console driver's 3D back end over the graphics stand-in:
// a lit, textured cube turned to show three faces, in a 64 x 64 window.
#include <gtest/gtest.h>

#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_material3d.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_eng3dcube.h"
#include "tests/support/kq_eng3dobject.h"

namespace {

using Eng3dGolden = KqEng3dGoldenTest;

TEST_F(Eng3dGolden, ALitTexturedCube)
{
    usetexturelimit();
    ASSERT_TRUE(ptr_teng3d->flags & KQ_ENG3D_FLAG_DEPTHBUFFER);
    KqEng3dObject cube(1);
    cube.materials[0] = kq_eng3d_framedtexture();
    kq_material3d_render3dloadmaterial(1, cube.materials.data());
    ASSERT_NE(cube.materials[0].handle3d, nullptr);

    kq_eng3d_makelitcube(cube, KQ_RENDER_GOURMAP);

    kq_eng3d_begin3d();
    for (const kq_tobj3dface& face : cube.faces) kq_eng3d_render4d(&cube.object, &face);
    kq_eng3d_end3d();
    EXPECT_TRUE(kq_matchesgolden(kq_efbpicture(0, 0, 64, 64), "eng3d/litcube"));

    kq_material3d_render3dunloadmaterial(1, cube.materials.data());
    kq_bitmap_free(cube.materials[0].bitmap);
}

} // namespace
