// Particles: the emission parameters, launching into a level's pool and the per-frame step.
#include "engine/level/kq_particle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_skin.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_world3d.h"

namespace {

// Launches, moves and draws the particles of a level. The setters fill this one shared set of
// parameters, kq_particle_launch copies it with random spread into new cells of the level's pool,
// and from then on a particle no longer depends on it. Each call of kq_particle_display advances
// every particle by the frame time, deletes the expired ones and draws the rest through the
// current sink. Life must be set before colour and scale, whose steps are derived from it. The
// work matrices also live here, and display uses the first one.
kq_tparticleparam particleparam;

// The entries are matched to the members of kq_tparticlesink by position, so their order must
// follow the struct.
const kq_tparticlesink engine_sink = {kq_render_camera, kq_render_shader,     kq_render_begin, kq_render_vertex,
                                      kq_render_mapchannel, kq_render_end, kq_skin_process};
// Never null, because kq_particle_setsink puts the engine's sink in place of null. The drawing
// code therefore calls through it without a test.
const kq_tparticlesink* particle_sink = &engine_sink;

// Engine angles: 8192 to a turn.
constexpr int ANGLEMASK = 8191;
// What a bounce keeps of the horizontal speeds and the launch speed.
constexpr float BOUNCE = 1.2f;

// (end - start) / life, 0 for an unlimited life.
float particle_step(float start, float end, int life) { return life != 0 ? (end - start) / life : 0.0f; }

// A fade-in over t milliseconds: from 0 rising by 1/t; none for 0.
void particle_fadein(int time, float* factor, float* step)
{
    *factor = time > 0 ? 0.0f : 1.0f;
    *step = time > 0 ? 1.0f / time : 0.0f;
}

// Keeps scale in range as well as alpha and the colours.
float particle_clamp255(float value) { return std::clamp(value, 0.0f, 255.0f); }

// A draw of the engine generator in [-1, 1): the start box.
float particle_randombox() { return static_cast<float>((kq_sys_getrandom() & 131071) - 65536) / 65536.0f; }

// Compares addresses only and never reads through model, so a pointer left over from a level that
// has gone can be tested here.
bool particle_islevelmodel(const kq_tbase* base, const kq_tmodel* model)
{
    for (int i = 0; i < base->nbmodel; ++i)
        if (&base->model[i] == model) return true;
    return false;
}

// Copies the parameters, spread at random as the flags ask, into a zeroed cell.
void particle_fill(kq_tparticle* p, const kq_tparticleparam& param)
{
    p->flags = param.flags;
    p->life = param.life;
    // The emitter size reaches to both sides of the centre: with posx 100 and emitersizex 50 the
    // particle starts from 50 up to just under 150.
    p->posx = param.posx + param.emitersizex * particle_randombox();
    p->posy = param.posy + param.emitersizey * particle_randombox();
    p->posz = param.posz + param.emitersizez * particle_randombox();
    p->sector = param.sector;
    p->model = param.model;
    p->material = param.material;
    p->render = param.render;
    p->u = param.u;
    p->v = param.v;
    p->mapsize = param.mapsize;
    p->size = param.size;
    p->maxspeed = param.maxspeed;

    float speed[3] = {param.vectorx, param.vectory, param.vectorz};
    if (param.flags & KQ_PARTICLE_RANDOMSPEED) {
        // Averages the given direction with a random offset of about -1 to 1 on each axis. An axis
        // of 0 ends between about -0.5 and 0.5, an axis of 1 between about 0 and 1, so the result
        // is no longer of unit length.
        for (float& axis : speed) axis = (axis + static_cast<float>((kq_sys_getrandom() & 511) - 256) / 255.0f) * 0.5f;
        // The launch speed and gravity drive the height of a ballistic particle, so the random
        // vertical part is dropped. Without KQ_PARTICLE_RANDOMSPEED the given vertical speed is
        // kept and added to the ballistic height.
        if (param.flags & KQ_PARTICLE_BALLISTIC) speed[1] = 0.0f;
    }
    // Gives units per millisecond: a direction of 1 with maxspeed 0.01 covers 20 units in 2000 ms.
    p->speedx = speed[0] * param.maxspeed;
    p->speedy = speed[1] * param.maxspeed;
    p->speedz = speed[2] * param.maxspeed;

    if (param.flags & KQ_PARTICLE_BALLISTIC) {
        // One draw from 0 to 1 serves both values, so a particle launched faster also gets
        // stronger gravity. With r 0.5 it has half the launch speed and 1.5 times the gravity.
        const float r = static_cast<float>(kq_sys_getrandom() & 65535) / 65535.0f;
        // Must come after posy has had its random offset, since the ballistic height is worked out
        // from starty in every frame.
        p->starty = p->posy;
        p->launchspeed = param.launchspeed * r;
        p->gravity = param.gravity * (1.0f + r);
        p->ballistictime = 0;
    }

    const bool randomangle = (param.flags & KQ_PARTICLE_RANDOMANGLE) != 0;
    // Masking with 8191 gives whole angles over the full turn, each axis with its own draw.
    p->angx = randomangle ? static_cast<float>(kq_sys_getrandom() & ANGLEMASK) : param.angx;
    p->angy = randomangle ? static_cast<float>(kq_sys_getrandom() & ANGLEMASK) : param.angy;
    p->angz = randomangle ? static_cast<float>(kq_sys_getrandom() & ANGLEMASK) : param.angz;
    const bool randomrotation = (param.flags & KQ_PARTICLE_RANDOMROTATION) != 0;
    // Gives whole speeds from -4 to 3 units per millisecond. At -4 a full turn of 8192 units takes
    // 2048 ms.
    p->rotationx = randomrotation ? static_cast<float>((kq_sys_getrandom() & 7) - 4) : param.rotationx;
    p->rotationy = randomrotation ? static_cast<float>((kq_sys_getrandom() & 7) - 4) : param.rotationy;
    p->rotationz = randomrotation ? static_cast<float>((kq_sys_getrandom() & 7) - 4) : param.rotationz;

    p->colorfade = param.colorfade;
    p->colorfadestep = param.colorfadestep;
    p->alphafade = param.alphafade;
    p->alphafadestep = param.alphafadestep;
    p->globalr = param.globalr;
    p->globalg = param.globalg;
    p->globalb = param.globalb;
    p->alpha = param.alpha;
    p->r = param.r;
    p->g = param.g;
    p->b = param.b;
    p->alphastep = param.alphastep;
    p->rstep = param.rstep;
    p->gstep = param.gstep;
    p->bstep = param.bstep;
    // Draws between 0 and the full scale, but the step below stays the one derived from the full
    // scale. With 255 falling to 0 over 2000 ms, a particle that starts at 100 reaches 0 after
    // about 784 ms and is held there by the clamp.
    p->scale = (param.flags & KQ_PARTICLE_RANDOMSCALE)
                   ? param.scale * static_cast<float>(kq_sys_getrandom() & 255) / 255.0f
                   : param.scale;
    p->scalestep = param.scalestep;
    p->floor = param.floor;
    p->count = 0;
}

// One angle for the frame: the camera's when the flag asks, else turned by its speed; always an
// integer angle of one turn.
float particle_turn(float angle, float rotation, int t, bool fromcamera, int cameraangle)
{
    // The camera's angle replaces the particle's own, so its rotation speed has no effect on that
    // axis.
    const float turned = fromcamera ? static_cast<float>(cameraangle) : angle + rotation * static_cast<float>(t);
    // The mask wraps in both directions: 8198 becomes 6 and -2 becomes 8190.
    return static_cast<float>(static_cast<int>(turned) & ANGLEMASK);
}

// A fade factor below 1 grows; once it reaches 1 it stays there.
void particle_fade(float* factor, float* step, float ft)
{
    // With a step of 0.002, from a fade of 500 ms, a frame of 16 ms adds 0.032.
    if (*factor < 1.0f) *factor += *step * ft;
    // Tested after the addition, so a factor that overshoots is cut to 1 in the same frame and
    // never brightens beyond the plain colour.
    if (*factor >= 1.0f) {
        *factor = 1.0f;
        *step = 0.0f;
    }
}

// Moves, turns, fades, scales and bounces the particle for a frame of t (ft) milliseconds and ages
// it; false when its life is over.
bool particle_advance(kq_tparticle* p, const kq_tbase* base, int t, float ft)
{
    // Movement and rotation use the whole milliseconds of t, while the colour, fade and scale
    // steps below use ft.
    const float ftime = static_cast<float>(t);
    p->posx += p->speedx * ftime;
    p->posz += p->speedz * ftime;
    // The ballistic height is computed anew from starty instead of being added to, so any other
    // change to posy lasts only until the next frame. The age in count does not yet include this
    // frame, as it is advanced at the end.
    if (p->flags & KQ_PARTICLE_BALLISTIC)
        p->posy = kq_eng3d_getgravity(p->starty, p->launchspeed, &p->ballistictime, p->gravity, t) +
                  p->speedy * static_cast<float>(p->count);
    else
        p->posy += p->speedy * ftime;

    if (p->flags & KQ_PARTICLE_JITTER) {
        // The draws run from -256 to 255, so the shift on each axis is at most about a tenth of
        // what maxspeed covers in the frame. With maxspeed 0.01 and 20 ms that is about 0.02
        // units.
        const float amount = p->maxspeed * ftime / 2550.0f;
        p->posx += amount * static_cast<float>((kq_sys_getrandom() & 511) - 256);
        p->posy += amount * static_cast<float>((kq_sys_getrandom() & 511) - 256);
        p->posz += amount * static_cast<float>((kq_sys_getrandom() & 511) - 256);
    }

    // Each axis has its own camera flag, so a particle can follow the camera on two axes and keep
    // its own angle on the third.
    p->angx = particle_turn(p->angx, p->rotationx, t, p->flags & KQ_PARTICLE_CAMERAX, base->cameraangx);
    p->angy = particle_turn(p->angy, p->rotationy, t, p->flags & KQ_PARTICLE_CAMERAY, base->cameraangy);
    p->angz = particle_turn(p->angz, p->rotationz, t, p->flags & KQ_PARTICLE_CAMERAZ, base->cameraangz);

    p->alpha = particle_clamp255(p->alpha + p->alphastep * ft);
    p->r = particle_clamp255(p->r + p->rstep * ft);
    p->g = particle_clamp255(p->g + p->gstep * ft);
    p->b = particle_clamp255(p->b + p->bstep * ft);
    particle_fade(&p->colorfade, &p->colorfadestep, ft);
    particle_fade(&p->alphafade, &p->alphafadestep, ft);
    // A scale above 255 written by kq_particle_changescale is brought back into range here on the
    // next frame.
    p->scale = particle_clamp255(p->scale + p->scalestep * ft);

    // A larger posy lies below the floor, so y grows downwards here. The test comes after movement
    // and jitter, so the particle is put back on the floor before it is drawn.
    if ((p->flags & KQ_PARTICLE_BOUNCE) && p->posy > p->floor) {
        p->posy = p->floor;
        // Starts a new flight from the floor: the next frame computes the height from this starty
        // and a ballistic time of 0.
        p->starty = p->floor;
        p->ballistictime = 0;
        // Each bounce divides by 1.2, so a launch speed of 0.6 becomes 0.5 and then about 0.42.
        // The absolute value makes the new flight start with a speed that is not negative.
        p->launchspeed = std::fabs(p->launchspeed) / BOUNCE;
        p->speedx /= BOUNCE;
        p->speedz /= BOUNCE;
    }

    p->count += t;
    // A particle is still alive when its age equals its life. With life 2000 and frames of 16 ms
    // it is drawn at 2000 and expires in the next frame, at 2016.
    return p->life == 0 || p->count <= p->life;
}

// A camera-facing square of side size x scale / 255 around the particle, in its material.
void particle_drawbillboard(const kq_tparticle* p, kq_teng3dmatrix* orientation)
{
    // The matrix is scratch space shared by all billboards of a frame and is rebuilt for each one.
    kq_eng3d_angletomatrixzxy(orientation, static_cast<int>(p->angx), static_cast<int>(p->angy),
                              static_cast<int>(p->angz));
    particle_sink->shader(0, p->material, static_cast<int>(p->alpha * p->alphafade), p->globalr, p->globalg,
                          p->globalb, p->render);
    particle_sink->begin(KQ_RENDER_BEGINFRONTSIDE);
    // Half the side, since the corners lie at -s and s. Size 100 at scale 255 gives 50, a square
    // of side 100.
    const float s = p->size * p->scale / 510.0f;
    const float m = p->mapsize;
    // The corners go round the square in order, each paired with its texture corner. Changing the
    // order would change the outline or the side that faces the front.
    const float corners[4][4] = {
        {-s, -s, p->u, p->v}, {s, -s, p->u + m, p->v}, {s, s, p->u + m, p->v + m}, {-s, s, p->u, p->v + m}};
    const float r = p->r * p->colorfade, g = p->g * p->colorfade, b = p->b * p->colorfade;
    for (const auto& corner : corners) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        // Only the corner's offset is turned. The position is added afterwards, so the square
        // rotates about its own centre.
        kq_eng3d_transform3d(orientation, corner[0], corner[1], 0.0f, &x, &y, &z);
        particle_sink->vertex(p->posx + x, p->posy + y, p->posz + z, r, g, b);
        particle_sink->mapchannel(corner[2], corner[3]);
    }
    particle_sink->end();
}

// A model particle is drawn through its skin's first level at the animation's start, and only where
// its sector is drawn this frame.
void particle_drawmodel(const kq_tparticle* p, kq_tworld3d* world)
{
    const kq_tmodel* model = p->model;
    // Such a particle is not drawn, but it has already been moved and aged, so it still expires on
    // time.
    if (model->customskin != nullptr || model->skin == nullptr) return;
    // Sector -1 means no sector, so the particle is drawn without this test.
    if (p->sector != -1 && kq_world3d_issectorrendered(world, p->sector) == 0) return;
    // Only position and angles reach the skin. The particle's colour, alpha, size and scale affect
    // billboards alone.
    particle_sink->skin(model->skin, world, 0, p->posx, p->posy, p->posz, static_cast<int>(p->angx),
                        static_cast<int>(p->angy), static_cast<int>(p->angz), nullptr, nullptr, 0, nullptr, 0, 0, 0.0f,
                        KQ_SKIN_DRAW);
}

// Walks the pool comparing addresses, so a pointer to a particle that has already expired is not
// read. The cost grows with the number of live particles.
bool particle_ofpool(const kq_txarray* pool, const kq_tparticle* particle)
{
    if (pool == nullptr) return false;
    for (void* cell = kq_xarray_getcellfirst(pool, 0); cell != nullptr; cell = kq_xarray_getnextcell(pool, cell))
        if (cell == particle) return true;
    return false;
}

} // namespace

// The pointer cannot be reseated, but values written through it bypass the life clamp and the
// normalising done by the setters.
kq_tparticleparam* const ptr_tparticleparam = &particleparam;

// Keeps the pointer and makes no copy, so the sink must stay alive until another one is set.
void kq_particle_setsink(const kq_tparticlesink* sink) { particle_sink = sink != nullptr ? sink : &engine_sink; }

// ---- Parameters -----------------------------------------------------------------------------------

void kq_particle_setflag(uint32_t flags, int life, float maxspeed)
{
    particleparam.flags = flags;
    // Steps already worked out by kq_particle_setcolor and kq_particle_setscale are not updated,
    // so both must be called again after the life changes.
    particleparam.life = std::max(life, 0);
    particleparam.maxspeed = maxspeed;
}

void kq_particle_setinstance(kq_tmodel* model, int material, int render, float u, float v, float mapsize, float size)
{
    // The pointer is only stored here. kq_particle_launch checks it against the level's models.
    particleparam.model = model;
    particleparam.material = material;
    particleparam.render = render;
    particleparam.u = u;
    particleparam.v = v;
    particleparam.mapsize = mapsize;
    particleparam.size = size;
}

void kq_particle_setpos(float x, float y, float z, int sector)
{
    particleparam.posx = x;
    particleparam.posy = y;
    particleparam.posz = z;
    particleparam.sector = sector;
}

void kq_particle_setang(float x, float y, float z)
{
    particleparam.angx = x;
    particleparam.angy = y;
    particleparam.angz = z;
}

void kq_particle_setemitersize(float x, float y, float z)
{
    particleparam.emitersizex = x;
    particleparam.emitersizey = y;
    particleparam.emitersizez = z;
}

void kq_particle_setvector(float x, float y, float z)
{
    // A zero vector has no direction to normalise and is passed over. It is a valid setting: with
    // KQ_PARTICLE_RANDOMSPEED the particles then spread to all sides.
    if (x != 0.0f || y != 0.0f || z != 0.0f) kq_eng3d_normalizevector(&x, &y, &z);
    particleparam.vectorx = x;
    particleparam.vectory = y;
    particleparam.vectorz = z;
}

void kq_particle_setrotation(float x, float y, float z)
{
    particleparam.rotationx = x;
    particleparam.rotationy = y;
    particleparam.rotationz = z;
}

void kq_particle_setglobalcolor(int r, int g, int b)
{
    particleparam.globalr = r;
    particleparam.globalg = g;
    particleparam.globalb = b;
}

void kq_particle_setstartcolor(int alphatime, int colortime)
{
    // A time of 500 gives factor 0 and step 0.002, independent of the particle's life.
    particle_fadein(alphatime, &particleparam.alphafade, &particleparam.alphafadestep);
    particle_fadein(colortime, &particleparam.colorfade, &particleparam.colorfadestep);
}

void kq_particle_setcolor(float alpha, float r, float g, float b, float endalpha, float endr, float endg, float endb)
{
    const int life = particleparam.life;
    particleparam.alpha = alpha;
    particleparam.r = r;
    particleparam.g = g;
    particleparam.b = b;
    // With life 1000, a value going from 255 to 55 gets a step of -0.2 per millisecond.
    particleparam.alphastep = particle_step(alpha, endalpha, life);
    particleparam.rstep = particle_step(r, endr, life);
    particleparam.gstep = particle_step(g, endg, life);
    particleparam.bstep = particle_step(b, endb, life);
}

void kq_particle_setscale(float scale, float endscale)
{
    particleparam.scale = scale;
    // With life 500, a scale going from 100 to 200 gets a step of 0.2.
    particleparam.scalestep = particle_step(scale, endscale, particleparam.life);
}

void kq_particle_setgravity(float launchspeed, float gravity, float floor)
{
    // Launch speed and gravity are copied to a particle only with KQ_PARTICLE_BALLISTIC, and the
    // floor has an effect only with KQ_PARTICLE_BOUNCE.
    particleparam.launchspeed = launchspeed;
    particleparam.gravity = gravity;
    particleparam.floor = floor;
}

void kq_particle_setdefaultparam()
{
    // The camera flags replace the random x and y angles in every frame, so of the random angles
    // only z shows, as a roll of the square facing the camera.
    kq_particle_setflag(KQ_PARTICLE_RANDOMSPEED | KQ_PARTICLE_RANDOMANGLE | KQ_PARTICLE_CAMERAX | KQ_PARTICLE_CAMERAY,
                        2000, 0.01f);
    // The null model selects billboards.
    kq_particle_setinstance(nullptr, 0, 25, 0.0f, 0.0f, 255.0f, 100.0f);
    kq_particle_setpos(0.0f, 0.0f, 0.0f, -1);
    kq_particle_setang(0.0f, 0.0f, 0.0f);
    kq_particle_setemitersize(50.0f, 50.0f, 50.0f);
    kq_particle_setvector(0.0f, 0.0f, 0.0f);
    kq_particle_setrotation(0.0f, 0.0f, 0.0f);
    kq_particle_setglobalcolor(255, 255, 255);
    kq_particle_setstartcolor(0, 0);
    // Alpha falls from 255 to 0 over the life of 2000 ms: 0.1275 a millisecond.
    kq_particle_setcolor(255.0f, 255.0f, 255.0f, 255.0f, 0.0f, 255.0f, 255.0f, 255.0f);
    kq_particle_setscale(255.0f, 255.0f);
    kq_particle_setgravity(0.0f, 0.0001f, 0.0f);
}

// ---- Level ----------------------------------------------------------------------------------------

void kq_particle_install()
{
    // Frees the matrices of an earlier install first, so installing twice does not leak them.
    kq_particle_uninstall();
    for (kq_teng3dmatrix*& matrix : particleparam.matrix) matrix = kq_eng3d_newmatrix();
}

void kq_particle_uninstall()
{
    for (kq_teng3dmatrix*& matrix : particleparam.matrix) {
        if (matrix != nullptr) kq_eng3d_freematrix(matrix);
        // Lets uninstall run again without a second free, and makes kq_particle_display fall back
        // to its local matrix.
        matrix = nullptr;
    }
}

int kq_particle_launch(kq_tbase* base, int n)
{
    // A count of 0 passes: nothing is launched and the result is 0.
    if (n < 0 || base == nullptr || base->particle == nullptr) return -1;
    // The parameters outlive their level: a model of another level would be drawn after it is gone.
    if (particleparam.model != nullptr && !particle_islevelmodel(base, particleparam.model)) return -1;
    // With 65530 particles alive, a launch of 10 adds only 6.
    const int room = std::max(KQ_PARTICLE_MAXCOUNT - kq_xarray_getnbcell(base->particle), 0);
    for (int i = std::min(n, room); i > 0; --i) {
        auto* particle = static_cast<kq_tparticle*>(kq_xarray_insertcelldebug(base->particle, 0, __FILE__, __LINE__));
        // A failed insertion ends the launch early. The result is still 0, so 0 does not promise
        // that all n particles were added.
        if (particle == nullptr) break;
        particle_fill(particle, particleparam);
    }
    return 0;
}

void kq_particle_display(kq_tbase* base)
{
    if (base == nullptr || base->particle == nullptr) return;
    kq_txarray* pool = base->particle;
    // The camera is set once for the whole pass, before anything is drawn.
    particle_sink->camera(base->cameraposx, base->cameraposy, base->cameraposz, kq_world3d_getmatrix(base->world3d));
    const int t = kq_driver_gettimer();
    const float ft = kq_driver_getftimer();
    kq_teng3dmatrix local{};
    // The local matrix serves when no work matrix is installed.
    kq_teng3dmatrix* orientation = particleparam.matrix[0] != nullptr ? particleparam.matrix[0] : &local;
    void* next = nullptr;
    for (void* cell = kq_xarray_getcellfirst(pool, 0); cell != nullptr; cell = next) {
        // Fetched before the particle is advanced, because an expired cell is deleted below and
        // the walk could not continue from it.
        next = kq_xarray_getnextcell(pool, cell);
        auto* particle = static_cast<kq_tparticle*>(cell);
        // Advancing comes before drawing, so a new particle first appears one frame's movement
        // away from its start, and an expired one is not drawn again.
        if (!particle_advance(particle, base, t, ft)) {
            kq_xarray_deletecurrentcelldebug(pool, cell, __FILE__, __LINE__);
            continue;
        }
        if (particle->model == nullptr)
            particle_drawbillboard(particle, orientation);
        else
            particle_drawmodel(particle, base->world3d);
    }
}

void kq_particle_delete(kq_tbase* base, kq_tparticle* particle)
{
    // The search of the pool comes before any use of the particle, so a pointer kept after its
    // particle expired is ignored unless its cell has been reused.
    if (base == nullptr || particle == nullptr || !particle_ofpool(base->particle, particle)) return;
    kq_xarray_deletecurrentcelldebug(base->particle, particle, __FILE__, __LINE__);
}

void kq_particle_deleteall(kq_tbase* base)
{
    if (base != nullptr) kq_xarray_deletealldebug(base->particle, __FILE__, __LINE__);
}

// Gives the level's own pool, not a copy, so changes made to it affect the live particles.
kq_txarray* kq_particle_getxarray(kq_tbase* base) { return base != nullptr ? base->particle : nullptr; }

// ---- One particle ---------------------------------------------------------------------------------

uint32_t kq_particle_getflag(kq_tparticle* particle) { return particle->flags; }
// The accessors from here on use the particle without a test, so the caller must pass one that is
// still alive.
kq_tmodel* kq_particle_getmodel(kq_tparticle* particle) { return particle->model; }
int kq_particle_getmaterial(kq_tparticle* particle) { return particle->material; }
int kq_particle_getrender(kq_tparticle* particle) { return particle->render; }

void kq_particle_getcoordmap(kq_tparticle* particle, float* u, float* v, float* mapsize)
{
    *u = particle->u;
    *v = particle->v;
    *mapsize = particle->mapsize;
}

void kq_particle_getpos(kq_tparticle* particle, float* x, float* y, float* z)
{
    *x = particle->posx;
    *y = particle->posy;
    *z = particle->posz;
}

void kq_particle_getang(kq_tparticle* particle, float* x, float* y, float* z)
{
    *x = particle->angx;
    *y = particle->angy;
    *z = particle->angz;
}

void kq_particle_getglobalcolor(kq_tparticle* particle, int32_t* r, int32_t* g, int32_t* b)
{
    *r = particle->globalr;
    *g = particle->globalg;
    *b = particle->globalb;
}

// Gives the colour as drawn: alpha 200 with a fade factor of 0.5 gives 100. The steps are returned
// without the fade.
void kq_particle_getcolor(kq_tparticle* particle, float* alpha, float* r, float* g, float* b, float* alphastep,
                          float* rstep, float* gstep, float* bstep)
{
    *alpha = particle->alpha * particle->alphafade;
    *r = particle->r * particle->colorfade;
    *g = particle->g * particle->colorfade;
    *b = particle->b * particle->colorfade;
    *alphastep = particle->alphastep;
    *rstep = particle->rstep;
    *gstep = particle->gstep;
    *bstep = particle->bstep;
}

// The unused value is not written anywhere in this code, so it keeps the zero of the new cell.
void kq_particle_getscale(kq_tparticle* particle, float* scale, float* unused, float* step)
{
    *scale = particle->scale;
    *unused = particle->scaleunused;
    *step = particle->scalestep;
}

// Gives the current speed in units per millisecond, after random spread and bounces, not the
// direction passed to kq_particle_setvector.
void kq_particle_getvector(kq_tparticle* particle, float* x, float* y, float* z)
{
    *x = particle->speedx;
    *y = particle->speedy;
    *z = particle->speedz;
}

void kq_particle_getrotation(kq_tparticle* particle, float* x, float* y, float* z, float* unused0, float* unused1,
                             float* unused2)
{
    *x = particle->rotationx;
    *y = particle->rotationy;
    *z = particle->rotationz;
    *unused0 = particle->rotationunused[0];
    *unused1 = particle->rotationunused[1];
    *unused2 = particle->rotationunused[2];
}

float kq_particle_getground(kq_tparticle* particle) { return particle->floor; }
// Gives the full life the particle was launched with. Its age comes from kq_particle_getcount.
int kq_particle_getlifecount(kq_tparticle* particle) { return particle->life; }
float kq_particle_getmaxspeed(kq_tparticle* particle) { return particle->maxspeed; }
// Changes during flight: each bounce sets it to the floor height.
float kq_particle_getstarty(kq_tparticle* particle) { return particle->starty; }

// Gives the particle's own values after the random spread, so they usually differ from the
// emission parameters.
void kq_particle_getgravity(kq_tparticle* particle, float* launchspeed, float* gravity, int32_t* ballistictime)
{
    *launchspeed = particle->launchspeed;
    *gravity = particle->gravity;
    *ballistictime = particle->ballistictime;
}

int kq_particle_getcount(kq_tparticle* particle) { return particle->count; }

// The sector and starty stay as they were. A model particle is still shown or hidden by its old
// sector, and a ballistic one gets its height from starty again on the next frame.
void kq_particle_changepos(kq_tparticle* particle, float x, float y, float z)
{
    particle->posx = x;
    particle->posy = y;
    particle->posz = z;
}

// On the next frame the angles are cut to whole units within one turn, and an axis with a camera
// flag is overwritten.
void kq_particle_changeang(kq_tparticle* particle, float x, float y, float z)
{
    particle->angx = x;
    particle->angy = y;
    particle->angz = z;
}

// The scale step goes on from the new value.
void kq_particle_changescale(kq_tparticle* particle, float scale) { particle->scale = scale; }
void* kq_particle_getuserpointer(kq_tparticle* particle) { return particle->userpointer; }
// The pointer is only stored. It is not freed when the particle expires, so its owner must release
// what it points to.
void kq_particle_setuserpointer(kq_tparticle* particle, void* pointer) { particle->userpointer = pointer; }
