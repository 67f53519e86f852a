// Literal forms of the scene rewrites, written the slow way their behaviour is defined (face by
// face, every group over every face), for tests and benchmarks to compare the engine's indexed
// forms with. They choose on their own what to weld, snap, remove or split (distances, costs, face
// normals, shared edges); of the engine they use the object's accessors and edits and the steps
// that rewrite one face (staging and inserting a face, collapsing one, joining one pair).
#pragma once

#include <string>

struct kq_tobj3d;
struct kq_tscn3d;

// The object weld as a plain loop: unused points deleted one at a time, each point tested against
// every later one and merged point by point, corners and faces dropped one at a time, until a
// round changes nothing.
void kq_reference_weld(kq_tobj3d* object);
// Every point of a against every point of b.
void kq_reference_snapobj3d(kq_tobj3d* a, kq_tobj3d* b);
// Every pair of objects snapped in order.
void kq_reference_snapall(kq_tscn3d* scene);
// The scene weld made of the three above, then objects left empty deleted.
void kq_reference_scn3dweld(kq_tscn3d* scene);

// Every pass builds each seed's group by measuring every face, then deletes faces one at a time.
void kq_reference_explodeobj3d(kq_tscn3d* scene, int index, float distance);

// Faces taken from the last, each replaced by its fan and deleted at once; unused points removed
// one at a time after every 8192 deletions and after each object's face 0.
void kq_reference_trianglify(kq_tscn3d* scene);
// Each pass asks every face's every edge of every other face, and whether that face is optimisable,
// by scanning the object's faces.
void kq_reference_optimizeface(kq_tscn3d* scene, int target);

// Every pair (A, B) scanned with B over every later face, restarting before A after a join.
void kq_reference_ngonify(kq_tscn3d* scene, int mode);

// An object's mesh as text for comparisons: points, normals, morph frames, faces with their
// settings and corners, and the corner cells no face holds.
std::string kq_obj3dmesh(const kq_tobj3d* object);
// Everything the rewrites change, as text for comparisons: materials by picture name, the roots,
// and per object its name, pivot, hierarchy and mesh.
std::string kq_scn3dmesh(const kq_tscn3d* scene);
