// Actor operations: animation requests and restarts, place and angles, model, attachment, display,
// custom matrix and the script-side fields.
#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_scn3d.h"

// Answers the count at which animation n starts. The hook decides only for a model with a custom
// skin; in every other case, a missing hook included, the skin's own start is used.
uint32_t kq_actor_animstart(kq_tmodel* model, int n)
{
    kq_tplugincallback* callback = kq_plugin_gethook(kq_hook_skin_initanimcb);
    if (model == nullptr || model->customskin == nullptr || callback == nullptr) {
        return kq_skin_initanim(kq_model_getskin(model), n);
    }
    kq_plugin_callbacksetvoidparameter(0, model);
    kq_plugin_callbacksetintparameter(1, n);
    return static_cast<uint32_t>(kq_plugin_callbackrunintfunction(callback));
}

namespace {

// Callers pass a null source for a null actor, so the outputs are still written, as zeros. The
// three output pointers themselves must not be null.
template <typename T> void actor_get3(const T* source, T* x, T* y, T* z)
{
    *x = source != nullptr ? source[0] : T{};
    *y = source != nullptr ? source[1] : T{};
    *z = source != nullptr ? source[2] : T{};
}

// Target is the address of the first of three fields, such as posx, and the other two are reached
// by index. The x, y, z members of kq_tactor must therefore stay adjacent, in that order and of
// one type.
template <typename T> void actor_set3(T* target, T x, T y, T z)
{
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

// Angle c moved by step towards t, both prepared so that the short way is taken, and what is left.
int actor_turn(int* current, int target, int step, int* left)
{
    // Working copies, because the preparation may change both numbers while the caller's target
    // has to stay as given.
    int c = *current;
    int t = target;
    kq_eng3d_prepinterpolang(&c, &t);
    // An angle already on its target takes the second branch and moves off by step. What is left
    // is then step again, which makes kq_actor_interpolang put it back.
    const int moved = c > t ? c - step : c + step;
    *current = moved;
    // Prepared afresh, since the moved angle may lie on the other side of the target. From 100
    // towards 130 with step 50 it moves to 150, and 20 is left.
    c = moved;
    t = target;
    kq_eng3d_prepinterpolang(&c, &t);
    *left = c > t ? c - t : t - c;
    return moved;
}

}  // namespace

// ---- Animation ------------------------------------------------------------------------------------

int kq_actor_getnbanim(kq_tactor* actor) { return actor != nullptr ? kq_model_getnbanim(actor->model) : 0; }

void kq_actor_setnextanim(kq_tactor* actor, int n)
{
    if (actor == nullptr) return;
    const int count = kq_model_getnbanim(actor->model);
    // The upper clamp comes first, so that a model without animations works out: with count 0, a
    // request of 2 becomes -1 and the next line lifts it to 0. With count 3, a request of 5
    // becomes 2.
    actor->nextanim = n >= count ? count - 1 : n;
    if (actor->nextanim < 0) actor->nextanim = 0;
}

int kq_actor_getcurrentanim(kq_tactor* actor) { return actor != nullptr ? actor->nextanim : 0; }

void kq_actor_resetanimcount(kq_tactor* actor)
{
    if (actor == nullptr) return;
    // Must come before the start is looked up, which is done for the playing animation and not for
    // the request.
    actor->anim = actor->nextanim;
    actor->lastcount = kq_actor_animstart(actor->model, actor->anim);
    // Both times are set alike, so what is drawn this frame and what the next step advances from
    // agree.
    actor->count = actor->lastcount;
    // Full weight for the playing animation ends a blend that was under way.
    actor->blendweight = 1.0f;
}

void kq_actor_randomanimcount(kq_tactor* actor)
{
    kq_tskin* skin = kq_actor_getskin(actor);
    // A null actor ends here too, because kq_actor_getskin answers null for it. The first scene is
    // needed for its speeds below.
    if (skin == nullptr || skin->scn3d[0] == nullptr) return;
    // Changing the model keeps the animation state, so the playing index may lie beyond the new
    // skin's animations.
    if (actor->anim < 0 || actor->anim >= kq_skin_getnbanim(skin)) return;
    const int start = kq_skin_getanimstart(skin, actor->anim);
    const int r = kq_sys_getsegmentrandom(0, kq_skin_getanimsize(skin, actor->anim) - 1);
    // The quaternion speed is preferred; the morph speed serves scenes where that one is zero.
    int speed = kq_scn3d_getquaternspeed(skin->scn3d[0]);
    if (speed == 0) speed = kq_scn3d_getmorphspeed(skin->scn3d[0]);
    // The key frame in 16.16 fixed point, over the frames a millisecond.
    if (speed != 0) {
        // Shifted as unsigned to keep clear of signed overflow. Key 30 becomes 1966080, and at a
        // speed of 1966 the division gives 1000 milliseconds.
        const auto frame = static_cast<int32_t>(static_cast<uint32_t>(start + r) << 16);
        actor->lastcount = static_cast<uint32_t>(frame / speed);
    }
    // With both speeds zero no new time was computed, and the count merely falls back to the last
    // one.
    actor->count = actor->lastcount;
    actor->blendweight = 1.0f;
}

uint32_t kq_actor_getanimcount(kq_tactor* actor) { return actor != nullptr ? actor->count : 0; }

// Only the running count changes; lastcount, the time drawn and tested this frame, keeps its
// value.
void kq_actor_setanimcount(kq_tactor* actor, uint32_t count)
{
    if (actor != nullptr) actor->count = count;
}

uint32_t kq_actor_getlastcount(kq_tactor* actor) { return actor != nullptr ? actor->lastcount : 0; }

uint32_t kq_actor_getblendanimcount(kq_tactor* actor) { return actor != nullptr ? actor->blendcount : 0; }

int kq_actor_getblendanimnumber(kq_tactor* actor) { return actor != nullptr ? actor->blendanim : 0; }

// The 0.0 for a null actor differs from an actor that is not blending, which
// kq_actor_resetanimcount leaves at 1.0.
float kq_actor_getblendanimfactor(kq_tactor* actor) { return actor != nullptr ? actor->blendweight : 0.0f; }

int kq_actor_getanimevent(kq_tactor* actor) { return actor != nullptr ? static_cast<int>(actor->event) : 0; }

void kq_actor_resetanimevent(kq_tactor* actor)
{
    if (actor != nullptr) actor->event = 0;
}

void kq_actor_enableblendanim(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_BLENDANIM, true); }

void kq_actor_disableblendanim(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_BLENDANIM, false); }

int kq_actor_isblendanim(kq_tactor* actor) { return kq_actor_hasflagbit(actor, KQ_ACTOR_BLENDANIM); }

void kq_actor_pauseanim(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_PAUSEANIM, true); }

void kq_actor_resumeanim(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_PAUSEANIM, false); }

int kq_actor_isanimpaused(kq_tactor* actor) { return kq_actor_hasflagbit(actor, KQ_ACTOR_PAUSEANIM); }

// ---- Place and angles -----------------------------------------------------------------------------

void kq_actor_getfirstpos(kq_tactor* actor, float* x, float* y, float* z)
{
    actor_get3(actor != nullptr ? &actor->firstposx : nullptr, x, y, z);
}

// The previous and collision positions are not touched; kq_actor_resetpos brings them to the new
// place.
void kq_actor_setfirstpos(kq_tactor* actor, float x, float y, float z)
{
    if (actor == nullptr) return;
    actor_set3(&actor->firstposx, x, y, z);
    actor_set3(&actor->posx, x, y, z);
}

void kq_actor_getpos(kq_tactor* actor, float* x, float* y, float* z)
{
    actor_get3(actor != nullptr ? &actor->posx : nullptr, x, y, z);
}

// The previous position stays behind, so the jump counts as a move for the collision tests, which
// sweep from there, unless kq_actor_resetpos follows.
void kq_actor_setpos(kq_tactor* actor, float x, float y, float z)
{
    if (actor != nullptr) actor_set3(&actor->posx, x, y, z);
}

void kq_actor_move(kq_tactor* actor, float dx, float dy, float dz)
{
    if (actor != nullptr) actor_set3(&actor->posx, actor->posx + dx, actor->posy + dy, actor->posz + dz);
}

// Copies from the current position, so it belongs after the call that places the actor.
void kq_actor_resetpos(kq_tactor* actor)
{
    if (actor == nullptr) return;
    actor_set3(&actor->lastposx, actor->posx, actor->posy, actor->posz);
    actor_set3(&actor->colposx, actor->posx, actor->posy, actor->posz);
    // With y growing downwards, -1 points straight up.
    actor_set3(&actor->groundnormx, 0.0f, -1.0f, 0.0f);
    actor->flag &= ~KQ_ACTOR_FORCECOLLISION;
}

void kq_actor_getfirstang(kq_tactor* actor, int* x, int* y, int* z)
{
    actor_get3(actor != nullptr ? &actor->firstangx : nullptr, x, y, z);
}

void kq_actor_setfirstang(kq_tactor* actor, int x, int y, int z)
{
    if (actor == nullptr) return;
    actor_set3(&actor->firstangx, x, y, z);
    actor_set3(&actor->angx, x, y, z);
}

void kq_actor_getang(kq_tactor* actor, int* x, int* y, int* z)
{
    actor_get3(actor != nullptr ? &actor->angx : nullptr, x, y, z);
}

void kq_actor_setang(kq_tactor* actor, int x, int y, int z)
{
    if (actor != nullptr) actor_set3(&actor->angx, x, y, z);
}

// The sums are stored without wrapping at a full turn: 8000 plus 400 gives 8400, not 208.
void kq_actor_addang(kq_tactor* actor, int x, int y, int z)
{
    if (actor != nullptr) actor_set3(&actor->angx, actor->angx + x, actor->angy + y, actor->angz + z);
}

void kq_actor_getheadang(kq_tactor* actor, int* x, int* y, int* z)
{
    actor_get3(actor != nullptr ? &actor->headangx : nullptr, x, y, z);
}

void kq_actor_setheadang(kq_tactor* actor, int x, int y, int z)
{
    if (actor != nullptr) actor_set3(&actor->headangx, x, y, z);
}

int kq_actor_interpolang(kq_tactor* actor, int x, int y, int z, int step)
{
    // Answering "reached" lets a caller that turns until it gets 1 come to an end.
    if (actor == nullptr) return 1;
    // Indexed by axis below, which needs angx, angy and angz side by side in the struct.
    int32_t* angle = &actor->angx;
    const int target[3] = {x, y, z};
    int left[3];
    for (int axis = 0; axis < 3; ++axis) actor_turn(&angle[axis], target[axis], step, &left[axis]);
    int reached = 1;
    for (int axis = 0; axis < 3; ++axis) {
        // The distance left was measured after the turn, so this also takes back an overshoot: 150
        // with 20 left and step 50 becomes the target 130. The step must not be negative, as a
        // distance never is and the test would then always fail.
        if (left[axis] <= step) {
            angle[axis] = target[axis];
        } else {
            reached = 0;
        }
    }
    return reached;
}

// Pitch and heading follow from the two points. Roll cannot be derived from them, so it is stored
// as given.
void kq_actor_setcameratarget(kq_tactor* actor, float x, float y, float z, float tx, float ty, float tz, int roll)
{
    if (actor == nullptr) return;
    actor_set3(&actor->posx, x, y, z);
    kq_eng3d_vectortoangle(x, y, z, tx, ty, tz, &actor->angx, &actor->angy);
    actor->angz = roll;
}

void kq_actor_setcamerafollow(kq_tactor* actor, float tx, float ty, float tz, int ax, int ay, int az, float h,
                              float d)
{
    if (actor == nullptr) return;
    actor_set3(&actor->angx, ax, ay, az);
    // Pitch shortens the horizontal part of the distance by its cosine, while its sine goes into
    // the height.
    const float cosx = kq_eng3d_getfcos(ax);
    // With ax and ay 0, d 500, h -100 and the target at (0, 0, 1000), the camera stands at (0,
    // -100, 500). As y grows downwards, a negative h puts it higher.
    actor_set3(&actor->posx, tx - d * kq_eng3d_getfsin(ay) * cosx, ty + h + d * kq_eng3d_getfsin(ax),
               tz - d * kq_eng3d_getfcos(ay) * cosx);
}

// ---- Model ----------------------------------------------------------------------------------------

int kq_actor_getmodelindex(kq_tactor* actor) { return actor->modelindex; }

// Index and pointer are changed together. The pointer addresses a cell of the level's model array
// and goes stale when that array moves, whereas the index still finds the cell.
void kq_actor_setmodelindex(kq_tbase* base, kq_tactor* actor, int n)
{
    if (actor == nullptr || n < 0 || n >= kq_base_getnbmodel(base)) return;
    actor->modelindex = n;
    actor->model = &base->model[n];
}

char* kq_actor_getmodelname(kq_tbase* base, kq_tactor* actor)
{
    if (base == nullptr || actor == nullptr) return nullptr;
    // Looked up through the index in the given level, not through the actor's model pointer.
    return kq_model_getname(kq_base_getindexedmodel(base, actor->modelindex));
}

void kq_actor_setmodelname(kq_tbase* base, kq_tactor* actor, const char* name)
{
    kq_tmodel* model = kq_base_getnamedmodel(base, name);
    // The distance from the array's first cell is the index, as the named model is a cell of that
    // same array.
    if (model != nullptr) kq_actor_setmodelindex(base, actor, static_cast<int>(model - base->model));
}

kq_tmodel* kq_actor_getmodel(kq_tactor* actor) { return actor != nullptr ? actor->model : nullptr; }

kq_tskin* kq_actor_getskin(kq_tactor* actor) { return actor != nullptr ? kq_model_getskin(actor->model) : nullptr; }

// ---- Attachment -----------------------------------------------------------------------------------

void kq_actor_link(kq_tactor* actor, kq_tactor* target, kq_tobj3d* obj1, kq_tobj3d* obj2, kq_tobj3d* obj3)
{
    // Only the first carrying object is required; the other two may be null. A linked actor has to
    // be unlinked before it can get another target.
    if (actor == nullptr || target == nullptr || obj1 == nullptr || actor->link != nullptr) return;
    // The target's chain ends where the actor's does when the target hangs from the actor: the
    // actor appended there would close a ring that the renderer walks for ever.
    for (kq_tactor* c = actor; c != nullptr; c = c->nextlink) {
        // The walk begins at the actor itself, so linking an actor to itself is refused as well.
        if (c == target) return;
    }
    // Appending at the tail keeps the actors already there, and the actor brings its own followers
    // along. With A, B and C, D as chains, linking C to A gives A, B, C, D, while D's link is
    // still C.
    kq_tactor* last = target;
    while (last->nextlink != nullptr) last = last->nextlink;
    last->nextlink = actor;
    actor->link = target;
    actor->linkobj3d[0] = obj1;
    actor->linkobj3d[1] = obj2;
    actor->linkobj3d[2] = obj3;
}

void kq_actor_unlink(kq_tactor* actor)
{
    if (actor == nullptr || actor->link == nullptr) return;
    // The chain is linked one way only, so the predecessor has to be searched for from the target
    // on; it may be the target or another attached actor.
    for (kq_tactor* before = actor->link; before != nullptr; before = before->nextlink) {
        if (before->nextlink == actor) {
            before->nextlink = actor->nextlink;
            break;
        }
    }
    // A null link is what allows kq_actor_link to attach the actor again.
    actor->link = nullptr;
    for (kq_tobj3d*& object : actor->linkobj3d) object = nullptr;
}

// ---- Display and custom matrix --------------------------------------------------------------------

int kq_actor_getdisplaystate(kq_tactor* actor) { return kq_actor_hasflagbit(actor, KQ_ACTOR_DISPLAY); }

void kq_actor_setdisplayon(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_DISPLAY, true); }

void kq_actor_setdisplayoff(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_DISPLAY, false); }

void kq_actor_enableshadow(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_SHADOW, true); }

void kq_actor_disableshadow(kq_tactor* actor) { kq_actor_setflagbit(actor, KQ_ACTOR_SHADOW, false); }

int kq_actor_isshadowenabled(kq_tactor* actor) { return kq_actor_hasflagbit(actor, KQ_ACTOR_SHADOW); }

void kq_actor_insertcustommatrix(kq_tactor* actor)
{
    // The actor owns its matrix, so overwriting the pointer would leak the one it has.
    if (actor == nullptr || actor->matrix != nullptr) return;
    // Identity leaves the pose unchanged until someone writes a rotation into the matrix.
    actor->matrix = kq_eng3d_matrixsetidentity(kq_eng3d_newmatrix());
}

void kq_actor_deletecustommatrix(kq_tactor* actor)
{
    if (actor == nullptr) return;
    kq_eng3d_freematrix(actor->matrix);
    // Cleared so that kq_actor_getcustommatrix does not hand out freed memory and
    // kq_actor_insertcustommatrix can create a new matrix.
    actor->matrix = nullptr;
}

kq_teng3dmatrix* kq_actor_getcustommatrix(kq_tactor* actor) { return actor != nullptr ? actor->matrix : nullptr; }

// ---- Script side ----------------------------------------------------------------------------------

char* kq_actor_getclassname(kq_tactor* actor) { return actor->classname; }

// Changes the stored name only; the class running the actor stays until kq_actor_setclass.
void kq_actor_setclassname(kq_tactor* actor, const char* name)
{
    if (actor != nullptr) kq_str_copy(actor->classname, name);
}

kq_tgel* kq_actor_getclass(kq_tactor* actor) { return actor != nullptr ? actor->gelclass : nullptr; }

// Stores the pointer alone: the class name and the label addresses are not brought into line here.
void kq_actor_setclass(kq_tactor* actor, kq_tgel* gel)
{
    if (actor != nullptr) actor->gelclass = gel;
}

kq_tfield* kq_actor_getfield(kq_tactor* actor) { return actor->field; }

// Nothing is freed, so a caller that still needs the previous tree fetches it with
// kq_actor_getfield first.
void kq_actor_setfield(kq_tactor* actor, kq_tfield* field) { actor->field = field; }

void* kq_actor_getuserpointer(kq_tactor* actor) { return actor != nullptr ? actor->userptr : nullptr; }

void kq_actor_setuserpointer(kq_tactor* actor, void* pointer)
{
    if (actor != nullptr) actor->userptr = pointer;
}

// The 0 for a null actor is not the "no sector" value, which is -1.
int kq_actor_getcurrentsector(kq_tactor* actor) { return actor != nullptr ? actor->currentsector : 0; }

// Null means either no actor or an actor without an automat; kq_actor_getphysic below answers in
// the same way.
kq_tautomat* kq_actor_getptrautomat(kq_tactor* actor) { return actor != nullptr ? actor->automat : nullptr; }

kq_tphysic* kq_actor_getphysic(kq_tactor* actor) { return actor != nullptr ? actor->physic : nullptr; }
