// Virtual packs: files holding many members, mounted so that the file layer opens their members
// by name after the memory files and before the platform.
#pragma once

struct kq_tfilevirtual;

// The first mounted pack, in mounting order, holding the member name (case ignored), with the
// member's index in *index; null and index 0 when no pack holds it.
kq_tfilevirtual* kq_filevirtual_findfile(const char* name, int* index);
// Engine handle of the pack's file; 0 for null.
int kq_filevirtual_gethandle(kq_tfilevirtual* pack);
// Member's size and absolute position in the pack's file; 0 for a null pack or a bad index.
int kq_filevirtual_getfilesize(kq_tfilevirtual* pack, int index);
int kq_filevirtual_getfileoffset(kq_tfilevirtual* pack, int index);
