/*
 * Builds a level actor on a model that entities of the same model name share, then drives its
 * pose, animation, callbacks and shadow. The constructor reads the configuration, finds or loads
 * the model through the registry m_pModelArray and inserts the actor; InitActor fetches the
 * actor's handle, and Update does nothing without it. Update copies the public position and angles
 * to the actor, then lets UpdateAnim hold a stopped pose, run the during callback or move on to
 * the queued animation. Speeds, animations and normals belong to the shared skin, so changing them
 * through one entity shows on the others.
 */
#include "framework/wg_entity.h"

#include <cstdint>
#include <cstring>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "framework/wg_animloader.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

// Placed in actor names between the configured name and the index; null counts as empty.
char* WGEntity::m_pClassName = nullptr;
// Holds one entry per model name in use. It is made on first need and freed with its last entry,
// so null means that no model is registered.
kq_xarraytemplate<modelInstance*>* WGEntity::m_pModelArray = nullptr;

namespace {

constexpr int ENTITY_EXT_HEAPMEM1 = 56;
// 65536 / 40 rounded down: 25 frames a second at factor 1.
constexpr float ENTITY_BASESPEED = 1638.0f;
constexpr float ENTITY_COUNTSCALE = 65536.0f;
// The fixed y of a shadow that follows a bone: the bone steers it in x and z only.
constexpr float ENTITY_BONESHADOWHEIGHT = -5.0f;
// The animation event that UpdateAnim takes as the end; any other value counts as still playing.
constexpr int ENTITY_EVENTEND = 4;

kq_tbase* entity_level() { return g_pMiniGame != nullptr ? g_pMiniGame->m_pBase : nullptr; }

// The driver's first arena serves the engine while models and animations load, where the driver
// has given it (a host without the console's arenas keeps its heap).
kq_tlowmemheap* entity_usemodelheap()
{
    // The previous heap is returned even when the driver has no arena, so a caller can pass it to
    // entity_restoreheap without asking whether a switch took place.
    kq_tlowmemheap* previous = kq_lowmem_getprimaryheap();
    void* heap = kq_driver_extgetvoid(ENTITY_EXT_HEAPMEM1);
    if (heap != nullptr) kq_lowmem_setprimaryheap(static_cast<kq_tlowmemheap*>(heap));
    return previous;
}

void entity_restoreheap(kq_tlowmemheap* previous)
{
    if (kq_lowmem_getprimaryheap() != previous) kq_lowmem_setprimaryheap(previous);
}

// A field value, empty for a missing key.
const char* entity_text(kq_tfield* field, const char* key)
{
    const char* value = WGUtils::GetStringFromField(field, key);
    return value != nullptr ? value : "";
}

// "<directory><file cut at its first full stop>_wii.mdl".
void entity_mdlname(kq_string& name)
{
    char directory[KQ_STR_BUFFERSIZE];
    char file[KQ_STR_BUFFERSIZE];
    // Both parts are taken out before the name is overwritten, since they are read from its own
    // buffer.
    kq_str_getfiledirectory(directory, name.buffer);
    kq_str_getfilename(file, name.buffer);
    name.copy(directory);
    name.append(file);
    name.append("_wii.mdl");
}

// A scene file read whole into memory first.
kq_tscn3d* entity_loadscene(const char* file)
{
    // The file is installed just for the load and uninstalled whether or not a scene came back.
    kq_filememory_install(file);
    kq_tscn3d* scene = kq_scn3d_load(file);
    kq_filememory_uninstall(file);
    return scene;
}

// The registry must exist: Construct creates it before this search, and the destructor tests it
// for null.
modelInstance* entity_findmodel(const kq_string& name)
{
    for (int i = 0; i < WGEntity::m_pModelArray->getnbcell(); ++i) {
        modelInstance* entry = *WGEntity::m_pModelArray->getcell(i);
        if (entry->sName == name) return entry;
    }
    return nullptr;
}

// Counter times speed, over 65536, gives the frame, cut to a whole number: a counter of 1000 at
// speed 1638 is 24.99, so frame 24. The product is taken in double because it can exceed 32 bits.
int64_t entity_frameof(uint32_t counter, int speed)
{
    return static_cast<int64_t>(static_cast<double>(counter) * speed / ENTITY_COUNTSCALE);
}

// The way back from frame to counter: frame 25 at speed 1638 gives 1000. It divides by the speed,
// so callers must turn a speed of 0 away first.
uint32_t entity_counterof(double frame, int speed)
{
    return static_cast<uint32_t>(kq_float_toint(ENTITY_COUNTSCALE * frame / speed));
}

// The record must not be null, but its callback may be, which makes the begin, during and end
// callbacks optional. The name passed is the record's own buffer, which lives until Release.
void entity_call(WGAnimCallback callback, WGEntity* entity, animCallback* record, void* data)
{
    if (callback != nullptr) callback(entity, record->sAnimName.buffer, data);
}

} // namespace

WGEntity::WGEntity(const char* configFile, const char*, int index)
{
    // -1 marks the indices as not looked up; InitActor fills them in.
    m_iActorIndex = -1;
    m_iModelIndex = -1;
    m_fShadowSize = 130.0f;
    m_fMaxProjectionHeightForDynamicProjectionMode = 1000.0f;
    m_fTimeFactor = 1.0f;
    m_fOptimizeAnimFactor = 1.0f;
    m_sConfigFile.copy(configFile != nullptr ? configFile : "");
    // Made before Construct, which can return early: the callback setters and Release use this
    // array without a null test.
    m_pAnimCallbackArray = kq_xarraytemplate<animCallback*>::create();
    Construct(index);
}

// Names are built in steps. With the name "Crab", class name "Enemy" and index 2, the model is
// "Crab2" and its first two actors are "Crab_Enemy2_0" and "Crab_Enemy2_1". An index of -1 leaves
// the 2 out. The early returns leave an entity without an actor, which is also not in the mini
// game's list.
void WGEntity::Construct(int index)
{
    kq_string modelkey("Model");
    // Index 2 reads the key "Model2", so one configuration can name several model files; -1 reads
    // plain "Model".
    if (index != -1) modelkey.appenddec(index);
    kq_tfield* field = WGUtils::CreateFieldFromFile(m_sConfigFile.buffer);
    if (field == nullptr) return;
    m_sName.copy(entity_text(field, "Name"));
    m_sModelName.copy(m_sName);
    m_sName.append("_");
    m_sName.append(m_pClassName != nullptr ? m_pClassName : "");
    if (index != -1) {
        m_sName.appenddec(index);
        m_sModelName.appenddec(index);
    }
    // A missing key gives -1, which ConfigureModel handles like 0: dynamic collision off.
    m_iActiveCollision = WGUtils::GetIntFromField(field, "Collisions", -1);
    m_sModelFileName.copy(entity_text(field, modelkey.buffer));
    // The last value has been copied out by now, so freeing here covers the returns below.
    kq_field_free(field);
    // A model file is renamed and marked; any other name stays as it is and MakeModel loads it as
    // a scene.
    if (std::strstr(m_sModelFileName.buffer, ".mdl") != nullptr) {
        entity_mdlname(m_sModelFileName);
        m_iMdlFile = 1;
    }
    kq_tbase* level = entity_level();
    if (level == nullptr) return;

    if (m_pModelArray == nullptr) m_pModelArray = kq_xarraytemplate<modelInstance*>::create();
    modelInstance* entry = entity_findmodel(m_sModelName);
    if (entry != nullptr) {
        m_pModel = kq_base_getnamedmodel(level, m_sModelName.buffer);
        // A registry entry whose model the level no longer holds gives no actor.
        if (m_pModel == nullptr) return;
        // iSharing falls again when entities go, while iCreated only rises, because it numbers the
        // actors. With actors 0, 1 and 2 made and 1 destroyed, iSharing is back at 1; numbering by
        // it would give the next entity 2, the name of a living actor, whereas iCreated gives 3.
        ++entry->iSharing;
        ++entry->iCreated;
    } else {
        // Both counters start at 0. The entry joins the registry only after MakeModel succeeds, so
        // a failed load leaves no entry behind.
        entry = new modelInstance();
        entry->sName.copy(m_sModelName);
        if (!MakeModel()) {
            delete entry;
            // A failed first model must not leave an empty registry.
            if (m_pModelArray->getnbcell() == 0) {
                m_pModelArray->free();
                m_pModelArray = nullptr;
            }
            return;
        }
        ConfigureModel();
        m_pModelArray->append(entry);
    }
    // Read from the skin, not started at zero, since earlier entities of this model may have added
    // animations.
    m_iNbAnims = kq_skin_getnbanim(kq_model_getskin(m_pModel));
    m_sName.append("_");
    m_sName.appenddec(entry->iCreated);
    if (kq_base_getnamedactor(level, m_sName.buffer) == nullptr)
        kq_base_insertactor(level, m_sName.buffer, kq_base_getmodelindex(level, m_pModel), 0.0f, 0.0f, 0.0f, 0, 0, 0);
    // Release takes the entity out of this list again.
    g_pMiniGame->m_pEntityArray->append(this);
    m_pDynamicAnimLoader = new WGDynamicAnimationLoader(this);
}

// The model of a new registry entry, loaded from its model file or given its scene file as skin;
// false when there is none.
bool WGEntity::MakeModel()
{
    // The level is asked first, so a model it already holds under this name is used instead of a
    // second one being made.
    kq_tbase* level = entity_level();
    InitModel();
    const char* file = m_sModelFileName.buffer;
    if (m_iMdlFile == 1) {
        if (m_pModel == nullptr) {
            kq_filememory_install(file);
            // The heap is switched for the load alone and put back before the result is tested, so
            // a failed load restores it too.
            kq_tlowmemheap* previous = entity_usemodelheap();
            m_pModel = kq_model_load(level, file);
            entity_restoreheap(previous);
            kq_filememory_uninstall(file);
        }
        return m_pModel != nullptr;
    }
    if (m_pModel == nullptr) {
        kq_base_insertmodel(level, m_sModelName.buffer);
        // The new model is fetched by its name, and a null here means that the insertion did not
        // work.
        InitModel();
        if (m_pModel == nullptr) return false;
    }
    // Also reached for a model that the level already held, which then gets the scene as a skin
    // too.
    kq_model_insertskin(level, m_pModel, entity_loadscene(file));
    return true;
}

// Dynamic collision as configured, then the mini game's lighting.
void WGEntity::ConfigureModel()
{
    // The flag is cleared explicitly as well, because the model may have been in the level before
    // with the flag set.
    if (m_iActiveCollision == 1)
        kq_model_setflagdynamiccollision(m_pModel);
    else
        kq_model_unsetflagdynamiccollision(m_pModel);
    // Needs the skin that MakeModel put in place, since the lighting is set on the skin's scenes.
    LightModel();
}

// The mini game's dynamic light type, and its ambient colour on each scene of the skin in place of
// their lights.
void WGEntity::LightModel()
{
    kq_model_setdynamiclighttype(m_pModel, g_pMiniGame->m_iModelDynamicLightType);
    kq_tskin* skin = kq_model_getskin(m_pModel);
    for (int l = 0; l < KQ_SKIN_NBLEVEL; ++l) {
        kq_tscn3d* scene = kq_skin_getscn3d(skin, l);
        if (scene == nullptr) continue;
        // Clearing first keeps repeated calls from piling up ambient lights: Construct and
        // InitActor can both light the same scenes.
        kq_scn3d_clearlight(scene);
        kq_scn3d_addambient(scene, g_pMiniGame->m_iAmbiantRed, g_pMiniGame->m_iAmbiantGreen, g_pMiniGame->m_iAmbiantBlue);
    }
}

// iSharing counts the entities beyond the first, so 0 means that this is the last one. With three
// entities it starts at 2; two destructors bring it to 0 and the third removes the entry. The
// model itself stays in the level, with its animations freed.
WGEntity::~WGEntity()
{
    kq_tbase* level = entity_level();
    kq_tactor* actor = kq_base_getnamedactor(level, m_sName.buffer);
    kq_tmodel* model = kq_base_getnamedmodel(level, m_sModelName.buffer);
    if (actor != nullptr && model != nullptr) {
        kq_base_deleteactor(level, kq_base_getactorindex(level, actor));
        m_pActor = nullptr;
        modelInstance* entry = m_pModelArray != nullptr ? entity_findmodel(m_sModelName) : nullptr;
        if (entry != nullptr && entry->iSharing > 0) {
            --entry->iSharing;
        } else if (entry != nullptr) {
            if (m_iNbAnims > 0) kq_model_freegroupanim(model);
            m_iNbAnims = 0;
            for (int i = 0; i < m_pModelArray->getnbcell(); ++i)
                if (*m_pModelArray->getcell(i) == entry) {
                    m_pModelArray->deletecell(i);
                    // Deleting changes the cells being walked, so the search ends here; an entry
                    // is registered once.
                    break;
                }
            delete entry;
            if (m_pModelArray->getnbcell() == 0) {
                m_pModelArray->free();
                m_pModelArray = nullptr;
            }
        }
        m_iActorIndex = -1;
        m_iModelIndex = -1;
        m_pModel = nullptr;
    }
    // The entity's own records go also when the level no longer holds its actor or model.
    Release();
}

void WGEntity::Release()
{
    // The entity owns its callback records, while the array holds bare pointers, so the records go
    // before the array.
    for (int i = 0; i < m_pAnimCallbackArray->getnbcell(); ++i) delete *m_pAnimCallbackArray->getcell(i);
    m_pAnimCallbackArray->free();
    m_pAnimCallbackArray = nullptr;
    m_pCurrentAnimCallback = nullptr;
    if (g_pMiniGame != nullptr) {
        kq_xarraytemplate<WGEntity*>* list = g_pMiniGame->m_pEntityArray;
        // An entity whose construction stopped early is not in the list, and the search then
        // changes nothing.
        for (int i = 0; i < list->getnbcell(); ++i)
            if (*list->getcell(i) == this) {
                list->deletecell(i);
                break;
            }
    }
    delete m_pDynamicAnimLoader;
    m_pDynamicAnimLoader = nullptr;
}

// Gives null when the level has no such model, which MakeModel uses as its test for loading one.
void WGEntity::InitModel() { m_pModel = kq_base_getnamedmodel(entity_level(), m_sModelName.buffer); }

// Expects the actor that Construct inserted at the origin, and moves it to the stored position and
// angles. Values given to Init beforehand therefore take effect here.
void WGEntity::InitActor()
{
    kq_tbase* level = entity_level();
    InitModel();
    m_pActor = kq_base_getnamedactor(level, m_sName.buffer);
    m_iActorIndex = kq_base_getactorindex(level, m_pActor);
    m_iModelIndex = kq_base_getmodelindex(level, m_pModel);
    if (m_pActor != nullptr) {
        kq_actor_setdisplayon(m_pActor);
        kq_actor_setfirstpos(m_pActor, m_vPosition.x, m_vPosition.y, m_vPosition.z);
        kq_actor_setfirstang(m_pActor, m_iRotationX, m_iRotationY, m_iRotationZ);
        kq_actor_setpos(m_pActor, m_vPosition.x, m_vPosition.y, m_vPosition.z);
        kq_actor_setang(m_pActor, m_iRotationX, m_iRotationY, m_iRotationZ);
        // Index 0 is the skin's first animation, so there must be at least one.
        if (m_iNbAnims > 0) kq_actor_setnextanim(m_pActor, 0);
    }
    if (m_pShadowBonesName != nullptr) {
        kq_tskin* skin = kq_model_getskin(m_pModel);
        for (int l = 0; l < KQ_SKIN_NBLEVEL; ++l) {
            kq_tscn3d* scene = kq_skin_getscn3d(skin, l);
            for (int i = 0; scene != nullptr && i < kq_scn3d_getnbobj3d(scene); ++i) {
                kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
                // A partial name is enough. The break leaves one scene's search only, so a match
                // in a later skin level replaces the earlier one.
                if (std::strstr(object->name, m_pShadowBonesName) != nullptr) {
                    m_pShadowObj = object;
                    break;
                }
            }
        }
    }
    if (m_pModel != nullptr && g_pMiniGame != nullptr) LightModel();
}

// The values are stored even without an actor, for InitActor to apply later; with one, they become
// both its current and its first placement.
void WGEntity::Init(kq_vector3d position, int angleX, int angleY, int angleZ)
{
    m_vPosition = position;
    m_iRotationX = angleX;
    m_iRotationY = angleY;
    m_iRotationZ = angleZ;
    if (m_pActor == nullptr) return;
    kq_actor_setpos(m_pActor, position.x, position.y, position.z);
    kq_actor_setfirstpos(m_pActor, position.x, position.y, position.z);
    kq_actor_setang(m_pActor, angleX, angleY, angleZ);
    kq_actor_setfirstang(m_pActor, angleX, angleY, angleZ);
}

// Callers move the entity by writing its position and angle fields, which reach the actor here.
// UpdateAnim relies on this null test and makes none of its own.
void WGEntity::Update()
{
    if (m_pActor == nullptr) return;
    kq_actor_setpos(m_pActor, m_vPosition.x, m_vPosition.y, m_vPosition.z);
    kq_actor_setang(m_pActor, m_iRotationX, m_iRotationY, m_iRotationZ);
    UpdateAnim();
    m_pDynamicAnimLoader->Update();
}

void WGEntity::UpdateAnim()
{
    // The saved counter is written back on each update to hold the pose. No callback runs and no
    // queued animation starts while stopped.
    if (m_bStopAnim != 0) {
        kq_actor_resetanimcount(m_pActor);
        kq_actor_setanimcount(m_pActor, static_cast<uint32_t>(m_iStopAnimCount));
        return;
    }
    if (kq_actor_getanimevent(m_pActor) != ENTITY_EVENTEND) {
        if (m_pCurrentAnimCallback != nullptr)
            entity_call(m_pCurrentAnimCallback->pDuringAnimCallback, this, m_pCurrentAnimCallback,
                        m_pCurrentAnimCallback->pDuringAnimCallbackUserData);
        return;
    }
    // Kept before PlayAnim, which replaces the current record; otherwise the end callback would go
    // to the new animation. With "idle" queued behind "walk", the begin callback of "idle" runs
    // first, then the end callback of "walk".
    animCallback* ending = m_pCurrentAnimCallback;
    if (m_sNextAnimToPlay != nullptr) {
        PlayAnim(m_sNextAnimToPlay, nullptr);
        m_sNextAnimToPlay = nullptr;
    }
    // Called last, so an end callback that calls PlayAnim itself overrides the queued animation.
    if (ending != nullptr) entity_call(ending->pEndAnimCallback, this, ending, ending->pEndAnimCallbackUserData);
}

void WGEntity::Render()
{
    if (m_bHasShadows != 0) RenderShadow();
}

void WGEntity::RenderShadow()
{
    kq_tbase* level = entity_level();
    // A hidden actor casts no shadow.
    if (level == nullptr || m_pActor == nullptr || kq_actor_getdisplaystate(m_pActor) == 0) return;
    kq_vector3d ground = m_vPosition;
    if (m_pShadowObj != nullptr) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        kq_obj3d_getabspos(m_pShadowObj, &x, &y, &z);
        // The object's position is added to the entity's: an object at x 10 under an entity at x
        // 200 puts the shadow at 210. Its height is dropped.
        ground = kq_vector3d(x + m_vPosition.x, ENTITY_BONESHADOWHEIGHT, z + m_vPosition.z);
    }
    g_pMiniGame->m_ShadowManager.RenderShadow(*level, ground, m_fShadowSize, m_eShadowProjectionMode,
                                              m_fShadowHeightForFixedProjectionMode,
                                              m_fMaxProjectionHeightForDynamicProjectionMode);
}

// Index 0 is a valid animation, hence the test for 0 or more. The model is found by name, so this
// works before InitActor.
int WGEntity::AnimExists(const char* name)
{
    kq_tmodel* model = kq_base_getnamedmodel(entity_level(), m_sModelName.buffer);
    return name != nullptr && kq_skin_getnamedanim(kq_model_getskin(model), name) >= 0 ? 1 : 0;
}

// The speed of scene 0, which the counters are read with.
int WGEntity::SceneSpeed()
{
    // Without a scene the speed is 0, by which no caller may divide.
    kq_tscn3d* scene = kq_skin_getscn3d(kq_actor_getskin(m_pActor), 0);
    return scene != nullptr ? kq_scn3d_getquaternspeed(scene) : 0;
}

// A time factor of 2 doubles 1638 to 3276; an optimize factor of 2 halves it to 819. The speed
// goes to all skin levels present, so they stay in step.
void WGEntity::SetAnimSpeed()
{
    const int speed = kq_float_toint(ENTITY_BASESPEED * m_fTimeFactor / m_fOptimizeAnimFactor);
    kq_tskin* skin = kq_model_getskin(kq_base_getnamedmodel(entity_level(), m_sModelName.buffer));
    for (int l = 0; l < KQ_SKIN_NBLEVEL; ++l)
        if (kq_tscn3d* scene = kq_skin_getscn3d(skin, l)) kq_scn3d_setquaternspeed(scene, speed);
}

// Returns 1 when the animation was started and 0 for a null or unknown name or a model without
// animations. A stop set by StopAnim is lifted in either case.
int WGEntity::PlayAnim(const char* name, const char* next)
{
    m_bStopAnim = 0;
    if (m_iNbAnims < 1 || name == nullptr) return 0;
    kq_tskin* skin = kq_actor_getskin(m_pActor);
    m_iAnimIndex = kq_skin_getnamedanim(skin, name);
    if (m_iAnimIndex < 0) return 0;
    // Copies first: either name may be one of the entity's own copies.
    const kq_string played(name);
    // A null next leaves a name queued earlier in place.
    if (next != nullptr) {
        const kq_string queued(next);
        m_sNextAnimCopy.copy(queued);
        m_sNextAnimToPlay = m_sNextAnimCopy.buffer;
    }
    m_sCurrentAnimCopy.copy(played);
    m_sCurrentAnimPlayed = m_sCurrentAnimCopy.buffer;
    kq_actor_setnextanim(m_pActor, m_iAnimIndex);
    // Clears the end event of the animation before, which UpdateAnim would otherwise take for the
    // end of this one.
    kq_actor_resetanimevent(m_pActor);
    SetAnimSpeed();
    animCallback* record = nullptr;
    for (int i = 0; i < m_pAnimCallbackArray->getnbcell(); ++i)
        if (kq_str_cmpcase((*m_pAnimCallbackArray->getcell(i))->sAnimName.buffer, played.buffer) == 0)
            record = *m_pAnimCallbackArray->getcell(i);
    // Set before the begin callback runs, so a PlayAnim made inside that callback keeps its own
    // record as the current one.
    m_pCurrentAnimCallback = record;
    if (record == nullptr) return 1;
    entity_call(record->pBeginAnimCallback, this, record, record->pBeginAnimCallbackUserData);
    // An animation of one frame is over as soon as it begins, so its end callback runs before
    // PlayAnim returns.
    if (kq_skin_getanimsize(skin, m_iAnimIndex) == 1)
        entity_call(record->pEndAnimCallback, this, record, record->pEndAnimCallbackUserData);
    return 1;
}

// Saves the counter for UpdateAnim to hold; PlayAnim resumes.
void WGEntity::StopAnim()
{
    m_bStopAnim = 1;
    m_iStopAnimCount = static_cast<int>(kq_actor_getanimcount(m_pActor));
}

// The queue holds one name: a new one replaces the old, and null cancels it.
void WGEntity::PlayAnimAfterCurrentEnds(const char* name)
{
    if (name == nullptr) {
        m_sNextAnimToPlay = nullptr;
        return;
    }
    // The local copy lets the caller pass the entity's own queued name.
    const kq_string queued(name);
    m_sNextAnimCopy.copy(queued);
    m_sNextAnimToPlay = m_sNextAnimCopy.buffer;
}

// A speed of 0 (a factor that truncates to nothing) cannot re-express a counter: it stays.
void WGEntity::SetTimeFactor(float factor)
{
    // Kept even without an actor, because SetAnimSpeed reads it again at the next PlayAnim.
    m_fTimeFactor = factor;
    kq_tskin* skin = kq_actor_getskin(m_pActor);
    if (m_pActor == nullptr || skin == nullptr) return;
    SetAnimSpeed();
    const int speed = SceneSpeed();
    if (speed == 0) return;
    int64_t frame = entity_frameof(kq_actor_getanimcount(m_pActor), speed) -
                    kq_skin_getanimstart(skin, kq_actor_getcurrentanim(m_pActor));
    kq_actor_resetanimcount(m_pActor);
    frame += kq_skin_getanimstart(skin, kq_skin_getnamedanim(skin, kq_skin_getanimname(skin, m_iAnimIndex)));
    kq_actor_resetanimcount(m_pActor);
    kq_actor_setanimcount(m_pActor, entity_counterof(static_cast<double>(frame), speed));
}

// The counter runs along one timeline on which each animation has its start. A counter of 2000 at
// speed 1638 is frame 49; in an animation starting at 40 the result is 9.
int WGEntity::GetCurrentFrame()
{
    kq_tskin* skin = kq_actor_getskin(m_pActor);
    return static_cast<int>(entity_frameof(kq_actor_getanimcount(m_pActor), SceneSpeed()) -
                            kq_skin_getanimstart(skin, kq_actor_getcurrentanim(m_pActor)));
}

// Moves the counter to a frame counted from the named animation's start: frame 10 of one starting
// at 40 is 50, a counter of 2000 at speed 1638. It neither selects the animation nor runs
// callbacks.
void WGEntity::SetAnimFrame(const char* name, float frame)
{
    kq_tskin* skin = kq_actor_getskin(m_pActor);
    const int speed = SceneSpeed();
    if (speed == 0) return;
    const double f = static_cast<double>(frame) + kq_skin_getanimstart(skin, kq_skin_getnamedanim(skin, name));
    kq_actor_resetanimcount(m_pActor);
    kq_actor_setanimcount(m_pActor, entity_counterof(f, speed));
}

// Only stored here; RenderShadow reads the values when it next draws, and a hasShadow of 0 keeps
// Render from calling it.
void WGEntity::SetShadowProperties(int hasShadow, float size, WGShadowManager::_eProjectionMode mode,
                                   float fixedHeight, float maxDynamicHeight)
{
    m_bHasShadows = hasShadow;
    m_fShadowSize = size;
    m_eShadowProjectionMode = mode;
    m_fShadowHeightForFixedProjectionMode = fixedHeight;
    m_fMaxProjectionHeightForDynamicProjectionMode = maxDynamicHeight;
}

// The name must not be null; CallbackRecord replaces null with an empty one.
animCallback* WGEntity::FindCallback(const char* name)
{
    for (int i = 0; i < m_pAnimCallbackArray->getnbcell(); ++i) {
        animCallback* record = *m_pAnimCallbackArray->getcell(i);
        if (kq_str_cmpcase(record->sAnimName.buffer, name) == 0) return record;
    }
    return nullptr;
}

// The record of that name, made when there is none.
animCallback* WGEntity::CallbackRecord(const char* name)
{
    const char* given = name != nullptr ? name : "";
    animCallback* record = FindCallback(given);
    if (record != nullptr) return record;
    // Starts with all callbacks null. Being made only after a failed search, there is one record
    // per name, which PlayAnim's search counts on.
    record = new animCallback();
    record->sAnimName.copy(given);
    m_pAnimCallbackArray->append(record);
    return record;
}

// Runs inside PlayAnim, so a callback set while the animation plays waits for its next start. Null
// removes it.
void WGEntity::SetBeginAnimCallback(const char* name, WGAnimCallback callback, void* data)
{
    animCallback* record = CallbackRecord(name);
    record->pBeginAnimCallback = callback;
    record->pBeginAnimCallbackUserData = data;
}

// Called on each update until the end event. If the record is new, PlayAnim must run again before
// it becomes current.
void WGEntity::SetDuringAnimCallback(const char* name, WGAnimCallback callback, void* data)
{
    animCallback* record = CallbackRecord(name);
    record->pDuringAnimCallback = callback;
    record->pDuringAnimCallbackUserData = data;
}

void WGEntity::SetEndAnimCallback(const char* name, WGAnimCallback callback, void* data)
{
    animCallback* record = CallbackRecord(name);
    record->pEndAnimCallback = callback;
    record->pEndAnimCallbackUserData = data;
}

void WGEntity::ClearAllAnimCallbacks()
{
    for (int i = 0; i < m_pAnimCallbackArray->getnbcell(); ++i) {
        animCallback* record = *m_pAnimCallbackArray->getcell(i);
        record->pEndAnimCallback = nullptr;
        record->pEndAnimCallbackUserData = nullptr;
    }
    // The running animation gets no more during or end callbacks. The records stay allocated, so a
    // pointer that UpdateAnim holds across a callback remains valid.
    m_pCurrentAnimCallback = nullptr;
}

// The scene's keys become the named animation, made in the driver's first arena.
void WGEntity::AddAnimation(kq_tscn3d* scene, const char* name)
{
    kq_tlowmemheap* previous = entity_usemodelheap();
    kq_model_insertanim(kq_base_getnamedmodel(entity_level(), m_sModelName.buffer), scene, name);
    // Keeps PlayAnim from refusing an entity that had no animations before.
    ++m_iNbAnims;
    entity_restoreheap(previous);
}

// Loads within the call. An animation already there counts as success and the path is not read; 0
// means that the scene did not load.
int WGEntity::InsertAnimation(const char* path, const char* name)
{
    if (AnimExists(name) == 1) return 1;
    kq_tscn3d* scene = kq_scn3d_load(path);
    if (scene == nullptr) return 0;
    AddAnimation(scene, name);
    return 1;
}

int WGEntity::LoadAnimation(const char* path, const char* name)
{
    if (AnimExists(name) == 1) return 1;
    if (m_pDynamicAnimLoader == nullptr) return 0;
    return m_pDynamicAnimLoader->LoadAnim(path, name);
}

void WGEntity::OnAnimationLoaded(AnimLoadData* data)
{
    // Asked again on arrival, since the name may have been added after the request, by
    // InsertAnimation or by another entity on this model.
    if (AnimExists(data->sAnimName) == 1) return;
    kq_tscn3d* scene = kq_scn3d_load(data->sAnimPath);
    if (scene != nullptr) AddAnimation(scene, data->sAnimName);
}

void WGEntity::DeleteAnimation(const char* name)
{
    // An unknown name returns here, so the count falls only for an animation that was there.
    if (AnimExists(name) != 1) return;
    kq_model_deleteanim(kq_base_getnamedmodel(entity_level(), m_sModelName.buffer),
                        kq_skin_getnamedanim(kq_actor_getskin(m_pActor), name));
    --m_iNbAnims;
}

void WGEntity::StopAllAnimationLoading()
{
    if (m_pDynamicAnimLoader != nullptr) m_pDynamicAnimLoader->StopAllLoading();
}

// The normals are negated in place, so (0, 1, 0) becomes (0, -1, 0) and a second call turns them
// back, even when made by another entity on the same model.
void WGEntity::InvertNormals()
{
    kq_tskin* skin = kq_actor_getskin(m_pActor);
    for (int l = 0; l < KQ_SKIN_NBLEVEL; ++l) {
        kq_tscn3d* scene = kq_skin_getscn3d(skin, l);
        if (scene == nullptr) return;
        for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i) {
            kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, i);
            for (int p = 0; p < object->nbnormal; ++p) {
                kq_tobj3dpoint& n = object->normalsrc[p];
                n = {-n.x, -n.y, -n.z};
            }
        }
    }
}
