// Script names of the player controllers. Every binding whose argument 0 is a controller reports a
// null one and gives 0.
#include "engine/level/kq_actor.h"
#include "engine/level/kq_fieldbind.h"
#include "engine/level/kq_player.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_player";

// Both fields are overwritten together, so the hook always belongs to the wrapper stored beside
// it; a wrapper already there is replaced without its hook being called.
void player_setparentclass(kq_tplayer* player, void* parentclass, kq_tparenthook deleter)
{
    player->parentclass = parentclass;
    player->deleteclass = deleter;
}

// The field's name is pasted into the script name: PLAYER_GET(flag) becomes "kq_player_getflag"
// and reads the member itself, so renaming a member renames what scripts call.
#define PLAYER_GET(field) KQ_ZAD_BINDOBJECTAS("kq_player_get" #field, kq_fieldget<&kq_tplayer::field>)
// A plain store without checks, used for the inputs only; state and actor are bound to their
// kq_player_ functions, which refuse bad values.
#define PLAYER_SET(field) KQ_ZAD_BINDOBJECTAS("kq_player_set" #field, kq_fieldset<&kq_tplayer::field>)
#define PLAYER_KEY(field) PLAYER_GET(field), PLAYER_SET(field)

const kq_tzadbinding kq_player_bindings[] = {
    KQ_ZAD_BIND(kq_player_ginstall),
    PLAYER_GET(parentclass),
    KQ_ZAD_BINDOBJECTAS("kq_player_setparentclass", player_setparentclass),
    KQ_ZAD_BIND(kq_player_new),
    KQ_ZAD_BINDOBJECT(kq_player_free),
    PLAYER_GET(actor),
    KQ_ZAD_BINDOBJECT(kq_player_setactor),
    PLAYER_GET(flag),
    PLAYER_GET(state),
    KQ_ZAD_BINDOBJECT(kq_player_setstate),
    KQ_ZAD_BINDOBJECT(kq_player_enable),
    KQ_ZAD_BINDOBJECT(kq_player_disable),
    KQ_ZAD_BINDOBJECT(kq_player_isenabled),
    KQ_ZAD_BINDOBJECT(kq_player_setheadangxlimit),
    PLAYER_KEY(keyup),
    PLAYER_KEY(keydown),
    PLAYER_KEY(keyleft),
    PLAYER_KEY(keyright),
    PLAYER_KEY(keyturnx),
    PLAYER_KEY(keyturny),
    PLAYER_KEY(keyrun),
    PLAYER_KEY(keyjump),
    PLAYER_KEY(keyfire),
    PLAYER_KEY(keycrawl),
    KQ_ZAD_BINDOBJECT(kq_player_ressurect),
};
// 15 single entries plus 10 PLAYER_KEY lines of two each make 35; a new input therefore adds 2.
static_assert(std::size(kq_player_bindings) == 35);

#undef PLAYER_GET
#undef PLAYER_SET
#undef PLAYER_KEY

} // namespace

int kq_player_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_player_bindings);
    return 0;
}
