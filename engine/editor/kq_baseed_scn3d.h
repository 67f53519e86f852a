// The level editor's scene tools: the object selection and the operations on selected objects, the
// tools list and its tools, and the four full-screen loops (the world and scene test views, the
// camera recorder and the frame renderer). Every operation takes the document and does nothing
// without one; each also has a script binding of its name.
//
// Selection: ptr_tbaseed.selection holds int32 object indexes in the order they were chosen, never
// twice; ptr_tbaseed.currentobj3d is the current object. The targets of an operation are the
// selected objects in that order, or the current object when nothing is selected; an index that
// names no object (the scene's clean-up drops empty objects) is skipped.
#pragma once

struct kq_tscn3d;
struct kq_tworld3d;

// ---- Selection -------------------------------------------------------------------------------------

void kq_baseed_scn3dobj3dselectcurrent(kq_tscn3d* scene);
// The loops below run until their list is cancelled; after each of them, and after invert, visible
// and hided, a current object outside a non-empty selection gives way to the first selected one.
void kq_baseed_scn3dobj3dselect(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dunselect(kq_tscn3d* scene);
// A chosen object comes with its unselected descendants (in index order), or goes with its
// selected ones.
void kq_baseed_scn3dobj3dselecthierarchy(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dunselecthierarchy(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dselectall(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dselectnone(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dselectinvert(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dselectvisible(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dselecthided(kq_tscn3d* scene);

// The hierarchy lists: the children of the object at that depth (two blanks a level, the object
// index as id), depth first, a child visited also when it is not listed itself. The first two list
// only the unselected, respectively the selected, children.
void kq_baseed_addscn3dobj3dselecthierarchy(kq_tscn3d* scene, int object, int depth);
void kq_baseed_addscn3dobj3dunselecthierarchy(kq_tscn3d* scene, int object, int depth);
void kq_baseed_scn3dobj3dlinkaddselect(kq_tscn3d* scene, int object, int depth);

// ---- Operations on the targets ---------------------------------------------------------------------

// Links a chosen object under a chosen parent (or the root level) until a list is cancelled.
void kq_baseed_scn3dobj3dlink(kq_tscn3d* scene);
// Deletes the targets, cleans the scene and makes object 0 current.
void kq_baseed_scn3dobj3ddelete(kq_tscn3d* scene);
// The chosen render mode on the last channel of every face (a face without a channel is skipped).
void kq_baseed_scn3dobj3dsetshader(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dhide(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dunhide(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dfacemap(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dcubemap(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dspheremap(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dsetcollisionid(kq_tscn3d* scene);

// ---- Tools -----------------------------------------------------------------------------------------

// The tools list: runs the chosen tool on the scene.
void kq_baseed_launchscn3dtools(kq_tscn3d* scene);
void kq_baseed_scn3dsetname(kq_tscn3d* scene);
void kq_baseed_scn3dinsertcamera(kq_tscn3d* scene);
void kq_baseed_scn3ddeletecamera(kq_tscn3d* scene);
// Deletes frames first .. last (nothing when last is below first).
void kq_baseed_scn3dkillframe(kq_tscn3d* scene);
void kq_baseed_scn3dscale(kq_tscn3d* scene);
void kq_baseed_scn3dweld(kq_tscn3d* scene);
void kq_baseed_scn3doptimizeface(kq_tscn3d* scene);
void kq_baseed_scn3dinsertoctree(kq_tscn3d* scene);
void kq_baseed_scn3ddeleteoctree(kq_tscn3d* scene);
void kq_baseed_scn3daddambient(kq_tscn3d* scene);
void kq_baseed_scn3dmulambient(kq_tscn3d* scene);
// Bakes a point light at the scene camera, raytraced when the system option
// "importer_lightraytracing" is on; the scene camera is left at the origin.
void kq_baseed_scn3daddomni(kq_tscn3d* scene);
void kq_baseed_scn3dsmoothlight(kq_tscn3d* scene);
void kq_baseed_scn3dclearlight(kq_tscn3d* scene);
void kq_baseed_scn3dtrianglify(kq_tscn3d* scene);
void kq_baseed_scn3dngonify(kq_tscn3d* scene);
void kq_baseed_scn3dgenerategeom(kq_tscn3d* scene);
void kq_baseed_scn3dprintstatus(kq_tscn3d* scene);
// New objects centred on the editor camera, from their windows.
void kq_baseed_scn3dobj3dcreatebox(kq_tscn3d* scene);
void kq_baseed_scn3dobj3dcreatesphere(kq_tscn3d* scene);
void kq_baseed_scn3dtextureproperty(kq_tscn3d* scene);
void kq_baseed_scn3dtextureinsert(kq_tscn3d* scene);
void kq_baseed_scn3dtexturedelete(kq_tscn3d* scene);
void kq_baseed_scn3dtexturereplace(kq_tscn3d* scene);

// ---- Full-screen loops -----------------------------------------------------------------------------
// Each installs the 3D engine and the document, steers the editor camera with the mouse (turning
// that fades out) and "+"/"-" (ptr_tbaseed.movestep), and ends on Escape, uninstalling both.

// "c" switches a sphere collision of the camera on and off.
void kq_baseed_testworld3d(kq_tworld3d* world);
void kq_baseed_testscn3d(kq_tscn3d* scene);
// Replaces the scene's camera keys by the flight: one key per 8 ms of it.
void kq_baseed_scn3drecordcamera(kq_tscn3d* scene);
// Writes each frame of the scene's animation as a numbered native picture file.
void kq_baseed_scn3drender(kq_tscn3d* scene);
