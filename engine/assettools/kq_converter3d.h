// Exchange texts of 3D scenes: the engine's own AXA text (one call-like line per operation of the
// import staging record) and Wavefront OBJ text, each read into a staging record and converted into
// a scene, and any loaded scene written back as either text.
//
// The writers replace their file whole (a temporary file renamed over the target) and return 0
// once it is replaced, else -1; a null scene writes nothing and gives -1.
#pragma once

struct kq_tgel;
struct kq_timporter3d;
struct kq_tscn3d;

// The staging record of an AXA file, the caller's to free; null for a missing or empty file and for
// a file without an "axa_start()" line.
kq_timporter3d* kq_converter3d_preimportaxa(const char* path);
// The AXA file converted into a new scene; null when it gives no record.
kq_tscn3d* kq_converter3d_importaxa(const char* path);
int kq_converter3d_exportaxa(kq_tscn3d* scene, const char* path);
// The OBJ file converted into a new scene, with options, materials and lights from the AXA file
// named like it with ".axa" appended when there is one; null for a missing or empty file.
kq_tscn3d* kq_converter3d_importobj(const char* path);
int kq_converter3d_exportobj(kq_tscn3d* scene, const char* path);
int kq_converter3d_ginstall(kq_tgel* gel);
