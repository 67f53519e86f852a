// The data the data generator links into the program, as the game's start takes it. Only the
// program and the tests that link the generated blobs include this.
#pragma once

#include "game/PVMain.h"
#include "credits_table.h"
#include "linked_data.h"

inline PVLinkedData pv_linkeddata()
{
    return PVLinkedData{{{kq_linked_table_fr, kq_linked_table_fr_size},
                         {kq_linked_table_en, kq_linked_table_en_size},
                         {kq_linked_table_ge, kq_linked_table_ge_size},
                         {kq_linked_table_it, kq_linked_table_it_size},
                         {kq_linked_table_du, kq_linked_table_du_size},
                         {kq_linked_table_pt, kq_linked_table_pt_size},
                         {kq_linked_table_sp, kq_linked_table_sp_size}},
                        {kq_linked_loadingfont_picture, kq_linked_loadingfont_picture_size},
                        {kq_linked_loadingfont_description, kq_linked_loadingfont_description_size},
                        kq_credits};
}
