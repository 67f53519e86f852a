// The menu's disc over a disc holding the workout's (kq_writeworkoutdisc): its configuration over
// the workout's room, an ambience-only sound bank, and the coach's and six trainees' entity files
// with the animations they share.
#pragma once

#include <string>

#include "tests/game/kq_workout_fixture.h"

inline void kq_writemenudisc(const KqTempDir& disc)
{
    disc.write("config/Menu/Menu.cfg", kq_fieldtext({{"LevelFile", "levels/Room.bse"}, {"Directory", "config/M"}}));
    disc.write("config/M/Sounds.cfg", kq_soundbanktext({"Ambiant"}));
    kq_writeentityfile(disc, "config/Menu/Coach.cfg", "MenuCoach", "models/character.scn");
    for (const char* sex : {"Man", "Woman"})
        for (const char* skin : {"European", "Asian", "African"})
            kq_writeentityfile(disc, std::string("config/Menu/Trainee") + skin + sex + ".cfg",
                               std::string("Menu") + skin + sex, "models/character.scn");
    for (const char* anim : {"Female_ACTING_Welcome", "Male_Stand_Wait"})
        disc.write(std::string("animations/") + anim + ".anm", kq_scenebytes(kq_characterscene(4)));
}
