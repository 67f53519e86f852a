// The immediate-mode polygon end: the staged polygon goes through the 3D engine's staged-face
// clipper with the options of its begin mode.
#include "engine/eng3d/kq_eng3d_clip.h"
#include "engine/render/kq_render.h"

namespace {

int render_stagedoptions(int beginmode)
{
    switch (beginmode) {
    case KQ_RENDER_BEGINSCREEN: return KQ_ENG3D_STAGEDSCREEN;
    case KQ_RENDER_BEGINFRONTSIDE: return 0;
    case KQ_RENDER_BEGINTURNED: return KQ_ENG3D_STAGEDDOUBLESIDED | KQ_ENG3D_STAGEDTURNED;
    default: return KQ_ENG3D_STAGEDDOUBLESIDED;
    }
}

} // namespace

// A polygon without map channels is drawn with one channel, which it keeps until the next begin.
void kq_render_end()
{
    kq_trenderdirect& direct = *ptr_trenderdirect;
    if (direct.nbchannel == 0) direct.nbchannel = 1;
    kq_eng3d_renderstaged(render_stagedoptions(direct.beginmode), direct.camera, direct.nbchannel, direct.shader);
}

void kq_render_corner(int mode, float x, float y, float z, kq_teng3dclipcorner* corner)
{
    kq_eng3d_stagedcorner(render_stagedoptions(mode), ptr_trenderdirect->camera, x, y, z, corner);
}

void kq_render_endcorners(const kq_teng3dclipcorner* corner)
{
    kq_trenderdirect& direct = *ptr_trenderdirect;
    if (direct.nbchannel == 0) direct.nbchannel = 1;
    kq_eng3d_renderstagedcorners(render_stagedoptions(direct.beginmode), corner, direct.nbchannel, direct.shader);
}
