// The bodies stage: the coach, the six trainees and the dumbbell as model files
// "models/<name>_wii.mdl" (one per model name the entity files use, the model inside carrying that
// name, which is how the game finds it again), and the trainees' kit pictures
// "bitmaps/<Sex>_Clothes0<k>.qlx" on the clothes layout of the bodies.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/datagen/body/datagen_bodyart.h"

struct datagen_tcontext;
struct datagen_tvalidation;
struct kq_tscn3d;

// data/art/bodies.txt read; false with "art/bodies.txt: <reason>".
bool datagen_bodies_read(const std::filesystem::path& data, datagen_tbodyart& art, std::string& error);

// The body scene of a look (objects "lvod0_:Hips" ... "lvod2_:RightFoot", materials skin, clothes,
// hair and shoes) and the dumbbell's (objects "lvod<l>_Haltere", materials bar and plate). The
// caller frees them.
kq_tscn3d* datagen_bodies_scene(const datagen_tbodyart& art, const datagen_tlook& look);
kq_tscn3d* datagen_bodies_dumbbell(const datagen_tbodyart& art);
constexpr char DATAGEN_DUMBBELLOBJECT[] = "Haltere";

// The model files of a scene: the scene made the skin of a model in a scratch level, with the idle
// animation (when given; it stays the caller's) as its animation 0, and saved under each name in
// turn (a file is empty when the writer failed). The scene is consumed.
std::vector<std::string> datagen_bodies_modelbytes(kq_tscn3d* scene, const std::vector<std::string>& names, kq_tscn3d* idle = nullptr);
std::string datagen_bodies_modelmember(const std::string& name);
// The file an entity's "Model" value makes the game load: "<folder><stem up to the first dot>_wii.mdl".
std::string datagen_bodies_entitymodelmember(const std::string& model);

bool datagen_bodies_run(datagen_tcontext& context);
// Every entity's "Model" loads into a level as a model of the entity's "Name"; each body's skin has
// levels 0 to 2 with the 17 segment names, so ":Head", ":LeftHand" and ":RightHand" in 0 and 1;
// every kit picture loads.
void datagen_bodies_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors);
