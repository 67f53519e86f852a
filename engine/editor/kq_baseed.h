// The level editor: one global state (ptr_tbaseed) holding the level, world or scene on view, the
// editor camera and cursor, the helper model and, beside them, the project the level's scripts are
// built from (script modules, precompiled header, fields, node graphs, file names). The engine start
// installs it and the engine stop uninstalls it; the level runtime reads its edit mode.
//
// The setters store what they are given and never free what they replace: whoever replaces a level,
// world or scene frees the old one first. kq_baseed_exit frees every document the editor holds.
#pragma once

#include <cstdint>

struct kq_tbase;
struct kq_teng3dmatrix;
struct kq_tfield;
struct kq_tgel;
struct kq_tgrapheditor;
struct kq_tscn3d;
struct kq_tworld3d;
struct kq_twbtexteditor;
struct kq_txarray;

constexpr int KQ_BASEED_NAMESIZE = 512;

// Edit modes the level runtime tests (it reads only "not 0"); a script may store any value.
enum : int32_t {
    KQ_BASEED_EDITOFF = 0,
    KQ_BASEED_EDITVIEW = 1,  // the editor's 3D view is installed
    KQ_BASEED_EDITTEST = 2,  // the level is being played by the test command
};

// Bits of kq_tbaseedbasic::flags.
enum : uint32_t {
    KQ_BASEED_BASICCOMPILE = 0x1,
    KQ_BASEED_BASICRECOMPILE = 0x2,
    KQ_BASEED_BASICAUTOSAVE = 0x4,
    KQ_BASEED_BASICPRECOMPILEDHEADER = 0x8,
};

// One script module of the project. Arrays of modules are sized with sizeof, never a byte count.
struct kq_tbaseedbasic {
    uint32_t flags;                        // KQ_BASEED_BASIC
    kq_twbtexteditor* text;                // owned; its name is the module's name
    char level[KQ_BASEED_NAMESIZE];        // the level the module belongs to, empty: every level
    char gexname[KQ_BASEED_NAMESIZE];      // compiled program file supplying the object, or empty
    char location[KQ_BASEED_NAMESIZE];     // source file on disk, empty: the module's name
    int32_t cursorx;
    int32_t cursory;
    uint32_t objectsize;
    void* object;                          // owned compiled program bytes
};

struct kq_tbaseed {
    int32_t editmode;                      // KQ_BASEED_EDIT
    int32_t viewtop;                       // screen y of the 3D view's top edge
    int32_t viewleft;                      // screen x of its left edge
    kq_tscn3d* scn3d;                      // on view over the level or the world, if any
    int32_t currentobj3d;                  // current object of that scene
    kq_txarray* selection;                 // int32 cells: indexes of the scene's selected objects
    kq_tworld3d* world3d;                  // on view when no level is current
    kq_tbase* base;                        // the level being edited
    float movestep;                        // world units of one navigation step
    kq_teng3dmatrix* viewmatrix;           // camera matrix of the view pass being drawn
    kq_teng3dmatrix* workmatrix;           // scratch rotation
    // The project.
    uint32_t precompiledheadersize;
    void* precompiledheader;
    int32_t nbbasic;
    kq_tbaseedbasic* basic;
    char workingdirectory[KQ_BASEED_NAMESIZE];
    char projectfilename[KQ_BASEED_NAMESIZE];
    char scn3dfilename[KQ_BASEED_NAMESIZE];
    char world3dfilename[KQ_BASEED_NAMESIZE];
    char basefilename[KQ_BASEED_NAMESIZE]; // empty while the level has never been saved
    char wbuilderfilename[KQ_BASEED_NAMESIZE];
    char password[KQ_BASEED_NAMESIZE];     // of the scrambled module texts, as typed
    kq_tfield* projectfield;               // the project's own field, texture-cache keys included
    int32_t nbfield;
    kq_tfield** field;
    int32_t nbgrapheditor;
    kq_tgrapheditor** grapheditor;
    // The view.
    float cameraposx, cameraposy, cameraposz;
    int32_t cameraangx, cameraangy, cameraangz;  // engine angle units, 8192 a turn
    float cursorposx, cursorposy, cursorposz;
    int32_t viewmodekey;                   // index of "kestrune_viewmode" in the system field, -1: none
    int32_t cursormode;                    // 0 fixed at the view centre, 1 follows the mouse
    kq_tscn3d* helpermodel;                // drawn in the level while it is edited, owned
    int32_t helpermodelindex;              // its model "helpermodel" in the level while on view
    float sideviewdistance;                // how far the top and front views look from
    float sideviewfocus;                   // how far in front of the camera they centre
};

extern kq_tbaseed ptr_tbaseed;

// ---- State ----------------------------------------------------------------------------------------

// Clears the state, then sets the defaults: view at (184, 19), step 16, camera (0, -1000, 2000),
// the side views' distance, an empty selection, the two matrices and the view-mode key.
void kq_baseed_install();
// Frees what install made and clears the state; the documents are exit's.
void kq_baseed_uninstall();
// Removes the script plug-ins (last first), closes the project, then frees the helper model, the
// level, the world and the scene, emptying their file names.
void kq_baseed_exit();

void kq_baseed_seteditmode(int mode);
int32_t kq_baseed_geteditmode();

kq_tscn3d* kq_baseed_getptrscn3d();
// Also empties the selection and makes object 0 current.
void kq_baseed_setptrscn3d(kq_tscn3d* scene);
kq_tworld3d* kq_baseed_getptrworld3d();
void kq_baseed_setptrworld3d(kq_tworld3d* world);
kq_tbase* kq_baseed_getptrbase();
void kq_baseed_setptrbase(kq_tbase* base);

// Drops the helper model, then lets the user pick a scene file for the new one (none when the
// selector is cancelled or the scene does not load).
void kq_baseed_loadhelpermodel();
kq_tscn3d* kq_baseed_gethelpermodel();
void kq_baseed_sethelpermodel(kq_tscn3d* scene);

// ---- Lists ----------------------------------------------------------------------------------------

// Sorts the project's modules, fields and graphs, applies the project's texture-cache keys and, for
// a level that is not running, sorts its lists by name (actors keep their models by name). Cells
// move: keep indexes or names across an update, not cell pointers.
void kq_baseed_update(kq_tbase* base);

// The compare functions of the sorts: 1 when the first cell goes after the second. Keys compare
// without case, byte by byte; equal keys keep their order and a prefix goes first.
int kq_baseed_updatebasiccb(void* first, void* second, void* user);
int kq_baseed_updatefieldcb(void* first, void* second, void* user);
int kq_baseed_updategrapheditorcb(void* first, void* second, void* user);
int kq_baseed_updatemodelcb(void* first, void* second, void* user);
int kq_baseed_updateactorcb(void* first, void* second, void* user);
int kq_baseed_updatelightcb(void* first, void* second, void* user);
int kq_baseed_updatebaseshadowcb(void* first, void* second, void* user);
int kq_baseed_updatebitmapcb(void* first, void* second, void* user);
int kq_baseed_updatepathcb(void* first, void* second, void* user);
int kq_baseed_updatepathfindcb(void* first, void* second, void* user);
int kq_baseed_updateeventboxcb(void* first, void* second, void* user);

// ---- Script modules --------------------------------------------------------------------------------
// The project's script modules, in list order. An operation given index -1 first asks for the module
// in a list (cancelled: nothing); any other index out of range does nothing, and the getters answer
// 0 or null there. Texts are kept packed; a module owns its text document and its object.

void kq_baseed_insertbasic();
// Inserts a module, then opens its property window.
void kq_baseed_newbasic();
void kq_baseed_deletebasic(int n);
// The module's text from a text file the user picks.
void kq_baseed_replacebasic(int n);
void kq_baseed_basicproperty(int n);
// The module's text in the text editor, kept when the user saves it.
void kq_baseed_editbasic(int n);
int kq_baseed_getnbbasic();
kq_twbtexteditor* kq_baseed_getindexedbasic(int n);
// The first module of that name, case ignored.
kq_twbtexteditor* kq_baseed_getnamedbasic(const char* name);
// Packs the document and makes it the module's text; the old one is not freed.
void kq_baseed_setindexedbasic(int n, kq_twbtexteditor* doc);

// Flags: the getters answer 1 or 0.
void kq_baseed_basicsetflagcompile(int n);
void kq_baseed_basicresetflagcompile(int n);
int kq_baseed_basicgetflagcompile(int n);
void kq_baseed_basicsetflagrecompile(int n);
void kq_baseed_basicresetflagrecompile(int n);
int kq_baseed_basicgetflagrecompile(int n);
int kq_baseed_basicgetflagprecompiledheader(int n);
void kq_baseed_basicsetflagprecompiledheader(int n, int value);
void kq_baseed_basicsetflagautosave(int n);
void kq_baseed_basicresetflagautosave(int n);
int kq_baseed_basicgetflagautosave(int n);

// Text fields: the setters keep at most 511 characters.
char* kq_baseed_basicgetlevel(int n);
void kq_baseed_basicsetlevel(int n, const char* text);
char* kq_baseed_basicgetgexname(int n);
void kq_baseed_basicsetgexname(int n, const char* text);
char* kq_baseed_basicgetlocation(int n);
void kq_baseed_basicsetlocation(int n, const char* text);

// The editor's start cursor of the module; out of range gives 0, 0.
void kq_baseed_basicgetpos(int n, int32_t* x, int32_t* y);
void kq_baseed_basicsetpos(int n, int x, int y);
// The compiled object; out of range gives 0 and null. The module takes the block it is given (an
// engine heap block) without freeing the one it had.
void kq_baseed_basicgetobject(int n, uint32_t* size, void** data);
void kq_baseed_basicsetobject(int n, uint32_t size, void* data);
void kq_baseed_basicfreeobject(int n);

// With null, the user types the password in a hidden-text dialog.
void kq_baseed_basicsetpassword(const char* text);
// Scramble or unscramble every module text with the project password.
void kq_baseed_basicencryptall();
void kq_baseed_basicdecryptall();
// Module texts and objects from their files (gex name, location, else the module's name), and back.
void kq_baseed_basicimport(int n);
void kq_baseed_basicexport(int n);
void kq_baseed_basicimportall();
void kq_baseed_basicexportall();

// Builds the level's packed script from the modules that belong to it (all levels' modules when
// base is null, whose result is then dropped).
void kq_baseed_compilebasic(kq_tbase* base);
void kq_baseed_recompileallbasic(kq_tbase* base);
// 1 when the named module must be compiled again: it changed, a module it includes changed (at any
// depth), or a precompiled-header module changed; its recompile flag is set then. 0 for no module.
int kq_baseed_compilebasicdependency(const char* name);

// ---- Project file -----------------------------------------------------------------------------------
// The project beside the level: its field, precompiled header, modules, fields and graphs, stored in
// one "PRJT" chunk file. A project is open while its field is not null.

// Closes the open project (which may ask to save it) and reads the file's. Answers the base given, or
// null when it was the current base (the close frees that one). A missing or empty file changes
// nothing; from a damaged file no project is kept.
kq_tbase* kq_baseed_loadproject(kq_tbase* base, const char* filename);
// Replaces the file as a whole; a failed write keeps the old file and prints one dark-red line.
void kq_baseed_saveproject(const char* filename);
// The desktop's load: a project file, then one of its levels ("level0", "level1", ... keys) as the
// current base, which it answers.
kq_tbase* kq_baseed_loadprojectfile(kq_tbase* base);
// Saves the project, its level and its world-builder file, each after a ".bak" copy; a write that
// fails asks whether to retry and keeps the old file when the user cancels.
void kq_baseed_saveprojectfile();
void kq_baseed_saveasprojectfile();
// Offers to save an open project, then frees it.
void kq_baseed_closeproject();
// Frees everything the project owns, the current base and the helper model included.
void kq_baseed_freeproject();

// ---- Project creation, working directory, project field and assets ------------------------------------

// Asks, closes the open project, asks for a name and makes the project's folder tree in the workspaces
// beside the startup directory, with a preset project field, the standard script modules and the
// first level's two modules, saved as "<name>.prj" in it. A name that is empty, "." or "..", or that
// holds "/", "\" or ":", creates nothing, as a cancelled question does.
void kq_baseed_projectcreate();
// The directory made current before the project's files are read or written; empty when unset.
void kq_baseed_projectsetworkingdirectory(const char* path);
char* kq_baseed_projectgetworkingdirectory();
// The folder current when the file selector returns, whatever was chosen, becomes the working directory.
void kq_baseed_projectselectworkingdirectory();
// Makes the working directory current; nothing when it is empty.
void kq_baseed_projectgotoworkingdirectory();

// Appends the missing settings keys and standard script modules (a new project when none is open).
void kq_baseed_projectupdate();
// The field editor on the project field; a field left without keys, graph and text leaves the project
// without one.
void kq_baseed_projecteditfield();
kq_tfield* kq_baseed_projectgetfield();
// Neither frees nor copies the field it replaces.
void kq_baseed_projectsetfield(kq_tfield* field);
// Imports the assets the project field declares into the current level: the one whose list line the
// name gives (a line's text without its " (*)" mark, case ignored), else those chosen in the list until
// it is cancelled. A field error or a file that does not load ends the import with a red line.
void kq_baseed_projectimportasset(const char* name);
// The project field's keys explained on the console, whose window then opens.
void kq_baseed_projectfieldassethelp();

// ---- Project text file ----------------------------------------------------------------------------
// "project.cfg" in the current directory: the project field and the named project fields as text.
// Both do nothing without a current base.

void kq_baseed_exportprojectfield();
// Each block replaces the keys of the field it names (a missing named field is appended) when its
// closing line is read; fields the file does not name stay as they are.
void kq_baseed_importprojectfield();

// ---- Project fields and graphs ----------------------------------------------------------------------
// Templates of actor fields, named by their key "baseed_field", and node graphs. The lists never hold
// null. An index of -1 asks in a sorted list; a cancelled list or an index out of range does nothing,
// and the getters answer null there. Operations taking a level do nothing without one.

// Appends a field holding the key "baseed_field" = "No name".
void kq_baseed_insertfield();
// Deletes fields chosen one after another until the list is cancelled.
void kq_baseed_deletefield();
void kq_baseed_copyfield(int n);
// A project field chosen in a list becomes a copy of the field of an actor chosen next (an actor
// without field leaves it as it is).
void kq_baseed_importfield(kq_tbase* base);
// Merges project fields into the fields of the actors that refer to them (or of one chosen actor):
// keys whose id has bit 0 set are added when missing, the others overwrite the keys present.
void kq_baseed_copyfieldtoactor(kq_tbase* base);
// Gives every actor that refers to a project field that field's keys in its order, with the actor's
// own values; keys the project field lacks go.
void kq_baseed_updatefield(kq_tbase* base);
// The field editor on the field; a field left without keys, graph and text leaves the list. Then the
// actors are updated.
void kq_baseed_editfield(kq_tbase* base, int n);
int kq_baseed_getnbfield();
kq_tfield* kq_baseed_getindexedfield(int n);
// Stores the field without freeing the one it replaces; null is not stored.
void kq_baseed_setindexedfield(int n, kq_tfield* field);
void kq_baseed_deleteindexedfield(int n);

// Appends a graph named "No name".
void kq_baseed_insertgrapheditor();
void kq_baseed_deletegrapheditor();
void kq_baseed_copygrapheditor(int n);
// The graph editor on the graph (no list for -1); a graph left without references and nodes leaves
// the list.
void kq_baseed_editgrapheditor(int n);
int kq_baseed_getnbgrapheditor();
kq_tgrapheditor* kq_baseed_getindexedgrapheditor(int n);
void kq_baseed_setindexedgrapheditor(int n, kq_tgrapheditor* graph);
void kq_baseed_deleteindexedgrapheditor(int n);

// ---- Level files and level commands ----------------------------------------------------------------
// The commands on the level as a whole. Each takes the level to act on (nothing for null, except
// testbase); new and the loads take the old level, which they free, and answer the new one: the
// caller stores it (these never change the state's level pointer) and clears its own after close.
// An empty file name asks for one in the file selector.

kq_tbase* kq_baseed_newbase(kq_tbase* old);
void kq_baseed_setbasename(kq_tbase* base);
// Null when the user cancels or the file holds no level; a chosen name becomes the level's file name.
kq_tbase* kq_baseed_loadbase(kq_tbase* old, const char* filename);
// As load, without the packed script: the level runs no scripts until one is inserted.
kq_tbase* kq_baseed_safeloadbase(kq_tbase* old, const char* filename);
// Saves over the level's file, after a ".bak" copy of it; a level without a file is saved as.
void kq_baseed_savebase(kq_tbase* base);
void kq_baseed_saveasbase(kq_tbase* base, const char* filename);
// Copies in what the named level holds and this one lacks, by name.
void kq_baseed_mergebase(kq_tbase* base, const char* filename);
void kq_baseed_closebase(kq_tbase* base);
// The level's property field: edited, replaced by a project field, or written over the project field
// of the same "kq_baseed_field" value.
void kq_baseed_editbasefield(kq_tbase* base);
void kq_baseed_importbasefield(kq_tbase* base);
void kq_baseed_exportbasefield(kq_tbase* base);
// A world file replaces the level's world; a packed script file replaces its packed script (none when
// cancelled or when the file cannot be read whole).
void kq_baseed_insertworld3d(kq_tbase* base);
void kq_baseed_insertgez(kq_tbase* base);
// Marker objects of a scene ("light_<name>", "actor-<name>-<model>", "path-<name>-<key>",
// "pathfind-<graph>-<node>", "eventbox_<name>") become the level's objects. Takes and frees the scene;
// null asks for a scene file.
void kq_baseed_importassetfromscn3d(kq_tbase* base, kq_tscn3d* scene);
void kq_baseed_optimizeanim(kq_tbase* base);
void kq_baseed_optimizetexture(kq_tbase* base);
void kq_baseed_generategeom(kq_tbase* base);
void kq_baseed_printstatus(kq_tbase* base);
// Plays the level with its scripts until it quits or key 0 of the keyboard is down.
void kq_baseed_test(kq_tbase* base);
// Flies through the level without running it until Escape; "c" switches collision. Without a level
// the current world, else the current scene, is tested.
void kq_baseed_testbase(kq_tbase* base);

// ---- Level text file -----------------------------------------------------------------------------
// The current level's objects as editable text, "<level name>.cfg" in the current directory.

void kq_baseed_exportlevel();
// Updates the objects the file names and creates those missing; a missing file changes nothing.
void kq_baseed_importlevel();

// ---- Texture editor --------------------------------------------------------------------------------

// The window over the level's world textures, eight thumbnails at a time, with the import, export
// and statistic of all of them; nothing without a level, a world or a world material.
void kq_baseed_textureeditor(kq_tbase* base);
// World texture n (-1: chosen in a sorted list) in the paint program, kept when the user says so.
void kq_baseed_edittexture(kq_tbase* base, int n);

// ---- World and scene documents -------------------------------------------------------------------
// The commands on the editor's world and scene. Each takes the document and does nothing without
// one, except those that answer a new document: they free the one given first (a cancelled file
// choice then answers null) and the caller stores what they answer. Scene files are read and
// written by extension: "scn", "anm" (animation only), and the exchange texts "axa" and "obj";
// another extension reads no scene and writes nothing. Saves make a ".bak" copy of the file first.

// Takes the editor's scene (else one picked in a file) and builds a world of it; the world given
// is freed then. Without a scene the world given is answered unchanged.
kq_tworld3d* kq_baseed_buildworld3d(kq_tworld3d* world);
kq_tworld3d* kq_baseed_loadworld3d(kq_tworld3d* world);
void kq_baseed_saveworld3d(kq_tworld3d* world);
void kq_baseed_saveasworld3d(kq_tworld3d* world);
// The world becomes the editor's scene (the editor's world and old scene are freed).
void kq_baseed_convertworld3dtoscn3d(kq_tworld3d* world);
// The user data of a world file picked replaces the world's.
void kq_baseed_mergeworld3duserdata(kq_tworld3d* world);
void kq_baseed_generateworld3dgeom(kq_tworld3d* world);
void kq_baseed_closeworld3d(kq_tworld3d* world);

kq_tscn3d* kq_baseed_loadscn3d(kq_tscn3d* scene);
void kq_baseed_savescn3d(kq_tscn3d* scene);
void kq_baseed_saveasscn3d(kq_tscn3d* scene);
// An "anm" file replaces the scene's animation; any other scene file adds its objects and materials.
void kq_baseed_mergescn3d(kq_tscn3d* scene);
// An exchange text as a new scene without a file name: its first save asks for one. The camera then
// frames it. The selector lists both exchange types at once.
kq_tscn3d* kq_baseed_importscn3d(kq_tscn3d* scene);
void kq_baseed_exportscn3d(kq_tscn3d* scene);
void kq_baseed_closescn3d(kq_tscn3d* scene);

// ---- Script ---------------------------------------------------------------------------------------

// Registers the editor's script functions in the program (as named callbacks without one).
int kq_baseed_ginstall(kq_tgel* program);

// ---- View ------------------------------------------------------------------------------------------
// The 3D view shows the level, else the current world, and the current scene over either, in one or
// four views (the system field's "kestrune_viewmode") with the overlays the "baseeditor_display..."
// options switch on. Install and uninstall pair on the same level: install puts the helper model into
// it and lends it the editor camera, uninstall takes both back. Display draws one frame; the caller
// flushes it.

void kq_baseed_installdisplay(kq_tbase* base);
void kq_baseed_display(kq_tbase* base);
void kq_baseed_uninstalldisplay(kq_tbase* base);

// ---- Actors and lights ------------------------------------------------------------------------------
// Each takes the level first; an index of -1 makes the user choose in a list. A null level, a
// cancelled choice, an index out of range or an empty list changes nothing. Inserts, copies and
// deletes need a level that is not running.

// A model chosen in a list; the new actor, named after the model, stands at the placement point
// facing the editor camera's heading, and its window opens.
void kq_baseed_insertactor(kq_tbase* base);
// Deletes actors chosen one after another until the list is cancelled.
void kq_baseed_deleteactor(kq_tbase* base);
// A copy named after the source's model at the placement point; its window opens.
void kq_baseed_copyactor(kq_tbase* base, int n);
// Copies scattered around the placement point (how many, how far, whether dropped onto the floor
// are asked); copies that overlap another actor are removed again, the later first.
void kq_baseed_copymultipleactor(kq_tbase* base, int n);
void kq_baseed_actorproperty(kq_tbase* base, int n);
// The field editor on the actor's field; a field left without keys, graph or text goes.
void kq_baseed_actoreditfield(kq_tbase* base, int n);

// A white "No_name" light of radius 1000 at the editor camera; its window opens.
void kq_baseed_insertlight(kq_tbase* base);
void kq_baseed_deletelight(kq_tbase* base);
// Light files (".lgh"); an empty name asks with the file selector.
void kq_baseed_loadlight(kq_tbase* base, const char* filename);
void kq_baseed_savelight(kq_tbase* base, int n, const char* filename);
void kq_baseed_lightproperty(kq_tbase* base, int n);
// Ask for a maximum and an attenuation, then reduce the level's lights.
void kq_baseed_optimizelight(kq_tbase* base);
// Ask for a percentage, then scale every light's radius by it.
void kq_baseed_scalelight(kq_tbase* base);

// ---- Shadows, pictures, key paths and event boxes -----------------------------------------------------
// Each takes the level first; an index of -1 makes the user choose in a list, an empty file name
// asks with the file selector. A null level, a cancelled choice, an index out of range, an empty
// file name or a file that does not load changes nothing.

// A shadow of "Null_sector"::"Null_obj3d" at the placement point; its window opens (on the shadow
// of that pair already there, left where it is, when there is one).
void kq_baseed_insertshadow(kq_tbase* base);
// Deletes shadows chosen one after another until the list is cancelled.
void kq_baseed_deleteshadow(kq_tbase* base);
void kq_baseed_shadowproperty(kq_tbase* base, int n);

// Pictures chosen one after another in the paint program's loader, until it gives none; a picture
// of a name the level holds replaces that one.
void kq_baseed_insertbitmap(kq_tbase* base);
void kq_baseed_deletebitmap(kq_tbase* base);
// The material editor on the picture's material.
void kq_baseed_editbitmap(kq_tbase* base, int n);

// A "New path" of one key at the placement point, appended whatever the level's paths are named;
// its window opens.
void kq_baseed_pathinsert(kq_tbase* base);
// A "New path" of a scene's camera keys, the scene chosen in the file selector; its window opens.
void kq_baseed_pathimport(kq_tbase* base);
void kq_baseed_pathdelete(kq_tbase* base, int n);
// Path files (".pth"); a loaded path replaces the level's path of its name, in place.
void kq_baseed_pathload(kq_tbase* base, const char* filename);
void kq_baseed_pathsave(kq_tbase* base, int n, const char* filename);
void kq_baseed_pathcopy(kq_tbase* base, int n);
void kq_baseed_pathproperty(kq_tbase* base, int n);
// A key inserted before the key chosen (or after the last) at the placement point; its window opens.
void kq_baseed_pathinsertkey(kq_tbase* base, int n);
// Keys chosen one after another deleted, down to none; a path of one key is refused.
void kq_baseed_pathdeletekey(kq_tbase* base, int n);
void kq_baseed_pathkeyproperty(kq_tbase* base, int n, int key);
// One subdivision pass with the distance asked ("Distance max").
void kq_baseed_pathtessellate(kq_tbase* base, int n);

// A "No_name" box at the placement point; its window opens.
void kq_baseed_eventboxinsert(kq_tbase* base);
void kq_baseed_eventboxdelete(kq_tbase* base, int n);
// Event box files (".evb"); a loaded box is appended.
void kq_baseed_eventboxload(kq_tbase* base, const char* filename);
void kq_baseed_eventboxsave(kq_tbase* base, int n, const char* filename);
void kq_baseed_eventboxproperty(kq_tbase* base, int n);
// A copy with a field of its own at the placement point; its window opens.
void kq_baseed_eventboxcopy(kq_tbase* base, int n);

// ---- Models, skins and animations -----------------------------------------------------------------
// Each takes the level first and does nothing with a null one; a model or animation index of -1
// makes the user choose in a list, and a cancelled choice or an index out of range changes nothing.
// File names left empty are asked with the file selector.

// Appends a "New_model" and opens its window.
void kq_baseed_newmodel(kq_tbase* base);
// With -1, deletes models chosen one after another (those in use marked " (*)") until cancelled.
void kq_baseed_deletemodel(kq_tbase* base, int n);
void kq_baseed_modelproperty(kq_tbase* base, int n);
// Model files (".mdl"); a loaded model replaces the level's model of its name.
void kq_baseed_loadmodel(kq_tbase* base, const char* filename);
void kq_baseed_savemodel(kq_tbase* base, int n, const char* filename);
// Writes the scene of one level of detail of the model's skin (-1: chosen among those present).
void kq_baseed_exportmodel(kq_tbase* base, int n, int lod, const char* filename);

// The skin from a scene file, as it is or with levels of detail generated from it.
void kq_baseed_insertskin(kq_tbase* base, int n);
void kq_baseed_insertskinlod(kq_tbase* base, int n);
void kq_baseed_deleteskin(kq_tbase* base, int n);
void kq_baseed_deleteskinlod(kq_tbase* base, int n);
// Welds every object of every level to those it touches, or takes all welds away.
void kq_baseed_weldmodelobject(kq_tbase* base, int n);
void kq_baseed_unweldmodelobject(kq_tbase* base, int n);
// Animations from scene files, one after another until a file choice is cancelled, each named and
// put into a group as asked.
void kq_baseed_insertmodelanim(kq_tbase* base, int n);
void kq_baseed_replacemodelanim(kq_tbase* base, int n);
void kq_baseed_deletemodelanim(kq_tbase* base, int n);
void kq_baseed_renamemodelanim(kq_tbase* base, int n);
void kq_baseed_modelanimproperty(kq_tbase* base, int n, int anim);
void kq_baseed_insertgroupanim(kq_tbase* base, int n);
void kq_baseed_deletegroupanim(kq_tbase* base, int n);

// ---- Waypoint graphs ------------------------------------------------------------------------------
// Each takes the level and a graph index (-1: chosen in a list); a null level, a cancelled choice or
// an index without a graph changes nothing. Graph files are ".pfd".

void kq_baseed_pathfindinsert(kq_tbase* base);
void kq_baseed_pathfinddelete(kq_tbase* base, int n);
void kq_baseed_pathfindload(kq_tbase* base, const char* filename);
void kq_baseed_pathfindsave(kq_tbase* base, int n, const char* filename);
void kq_baseed_pathfindrename(kq_tbase* base, int n);
void kq_baseed_pathfindproperty(kq_tbase* base, int n);
// Appends a node at the placement point and opens its window.
void kq_baseed_pathfindinsertnode(kq_tbase* base, int n);
void kq_baseed_pathfinddeletenode(kq_tbase* base, int n);
void kq_baseed_pathfindnodeproperty(kq_tbase* base, int n, int node);
// Two-way links between chosen pairs of nodes, until a list is cancelled.
void kq_baseed_pathfindlinknode(kq_tbase* base, int n);
// Removes the chosen link one way, or both ways.
void kq_baseed_pathfindunlinksinglenode(kq_tbase* base, int n);
void kq_baseed_pathfindunlinknode(kq_tbase* base, int n);
void kq_baseed_pathfindunlinkall(kq_tbase* base, int n);
// Draws the route table's way between two chosen nodes over the view until the right button.
void kq_baseed_pathfindtest(kq_tbase* base, int n);
void kq_baseed_pathfindtessellate(kq_tbase* base, int n);
void kq_baseed_pathfindautolink(kq_tbase* base, int n);
void kq_baseed_pathfindcleanup(kq_tbase* base, int n);
void kq_baseed_pathfindbuildway(kq_tbase* base, int n);

// ---- Camera, cursor and navigation -----------------------------------------------------------------

// Presets of the editor camera (the level's camera takes it at the next install of the view).
void kq_baseed_resetview();
void kq_baseed_setfrontview();
void kq_baseed_setleftview();
void kq_baseed_settopview();
// Turns the camera to the front and backs it off the scene's box until the box fills the perspective
// view, the cursor at the box's centre, and centres the top and front views on the box, near enough
// to show it whole too; nothing for a scene without points.
void kq_baseed_framescn3d(kq_tscn3d* scene);
// Four views -> one view -> whole screen -> four views.
void kq_baseed_changeview();
int32_t kq_baseed_getcursormode();
// Keeps the lowest bit and puts the cursor at the origin.
void kq_baseed_setcursormode(int mode);
// Follows the mouse onto the level's world in cursor mode 1: 1 when the cursor moved. Without a level
// the cursor goes back to the origin.
int kq_baseed_updatecursorpos(kq_tbase* base);
// The navigation loops: each installs the 3D engine, sound and the view, steers the camera (the
// level's, or the editor's without a level) with the mouse and "+"/"-" until Escape.
void kq_baseed_move(kq_tbase* base);
void kq_baseed_rotate(kq_tbase* base);
void kq_baseed_pan(kq_tbase* base);

// One frame of damping of a turn speed: towards 0 by one, then by an eighth; below 2 it stops.
int32_t kq_baseed_dampspeed(int32_t speed);
// The step keys: "+" doubles the move step and adds one, "-" halves it. Other keys change nothing.
void kq_baseed_stepkey(int key);
