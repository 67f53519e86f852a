// The bodies' looks and kits (data/art/bodies.txt) and the pictures painted from them: the skin
// with the face above plain skin, the hair, the shoes, the clothes on the garment layout the
// meshes map (datagen_uv), and the dumbbell's metal and plates.
//
//   look <stem> <female|male> <hairstyle> key=value...     one body; keys:
//       skin, hair, eyes, lips, shoes            colours (palette names or hex)
//       skinpicture, hairpicture, shoespicture   picture names, each unique to its look
//       clothes                                  the clothes material's picture name
//       sleeve, legs                             how far sleeves and shorts reach (0..1)
//       kit=<n>, or top, bottom, accent          the clothes' colours: a kit of the sex, or its own
//       names                                    the model names it is saved under, comma separated
//   kit <female|male> <n> top=.. bottom=.. accent=..       the kits 0 to 6 of each sex, in order
//   dumbbell bar=.. plate=.. names=..
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/datagen/body/datagen_mesh.h"
#include "tools/kqresource/kqresource.h"

constexpr int DATAGEN_NBKIT = 7;

struct datagen_tkit {
    tkqcolor top, bottom, accent;
};

struct datagen_tlook {
    std::string stem;
    datagen_tsex sex = DATAGEN_FEMALE;
    const datagen_thairstyle* hair = nullptr;
    tkqcolor skin, haircolour, eyes, lips, shoes;
    std::string skinpicture, hairpicture, shoespicture, clothes;
    datagen_tgarment garment;
    int kit = -1;          // the kit its clothes show, or -1 for its own colours
    datagen_tkit colours;  // its own colours
    std::vector<std::string> names;
};

struct datagen_tbodyart {
    std::vector<datagen_tlook> looks;
    std::array<std::vector<datagen_tkit>, 2> kits;  // by sex
    tkqcolor bar, plate;
    std::vector<std::string> dumbbellnames;
};

// False with "line <n>: <reason>" on a malformed line, an unknown key, style or sex, a missing kit
// or a look without names.
bool datagen_bodyart_read(const std::string& text, datagen_tbodyart& art, std::string& error);

// The look's clothes colours (its kit's, or its own).
datagen_tkit datagen_bodyart_clothes(const datagen_tbodyart& art, const datagen_tlook& look);

constexpr int DATAGEN_SKINSIDE = 128, DATAGEN_CLOTHESSIDE = 64, DATAGEN_SMALLSIDE = 32;
tkqcanvas datagen_bodyart_skin(const datagen_tlook& look);
tkqcanvas datagen_bodyart_hair(const datagen_tlook& look);
tkqcanvas datagen_bodyart_shoes(const datagen_tlook& look);
tkqcanvas datagen_bodyart_clothes(const datagen_tkit& kit);
tkqcanvas datagen_bodyart_metal(tkqcolor colour);

// The kit picture member "bitmaps/Female_Clothes0<k>.qlx" or "bitmaps/Male_Clothes0<k>.qlx".
std::string datagen_bodyart_kitmember(datagen_tsex sex, int kit);
