// Until packs can be mounted, the lookup finds no pack.
#include "engine/files/kq_filevirtual.h"

kq_tfilevirtual* kq_filevirtual_findfile(const char*, int* index)
{
    *index = 0;
    return nullptr;
}

int kq_filevirtual_gethandle(kq_tfilevirtual*)
{
    return 0;
}

int kq_filevirtual_getfilesize(kq_tfilevirtual*, int)
{
    return 0;
}

int kq_filevirtual_getfileoffset(kq_tfilevirtual*, int)
{
    return 0;
}
