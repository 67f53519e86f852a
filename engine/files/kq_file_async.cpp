// Asynchronous reads. With a synchronous driver a request reads one piece per poll; with an
// asynchronous one the direct read of a driver file is started at once and the polls ask the driver.
#include <algorithm>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"

namespace {

constexpr char kq_fileasyncsource[] = "kq_file";
constexpr int KQ_FILE_DRIVERSYNCHRONOUS = -1;

kq_tfileasync* fileasync_new(int handle, int size, void* buffer, int piece)
{
    auto* request = static_cast<kq_tfileasync*>(
        kq_mem_clearallocdebug(sizeof(kq_tfileasync), kq_fileasyncsource, __LINE__));
    *request = {handle, std::max(size, 0), 0, buffer, piece};
    return request;
}

// Starts the read of a driver file: a large read with no window goes to the driver's asynchronous
// read; a small one, or one served by the window, is done at once (so the bytes are there when a
// poll answers 0).
void fileasync_startdriver(kq_tfilehandle* file, int handle, void* buffer, int n)
{
    n = std::max(std::min(n, file->size - file->position), 0);
    if (file->cachecursor != -1 || n < file->cachesize / 4) {
        kq_file_read(handle, buffer, n);
        return;
    }
    kq_driver_fileasyncstop();
    kq_driver_filereadasync(file->driverfile, buffer, n);
    file->position += n;
}

} // namespace

kq_tfileasync* kq_file_asyncstart(int handle, int size, void* buffer, int piece)
{
    kq_tfileasync* request = fileasync_new(handle, size, buffer, piece);
    if (kq_driver_fileisasyncready() == KQ_FILE_DRIVERSYNCHRONOUS || size == 0) return request;
    kq_file_error = 0;
    if (handle < 0 || handle >= ptr_tfileglobal.nbhandle || ptr_tfileglobal.handle[handle].status != 0) {
        kq_file_error = -1;
        return request;
    }
    kq_tfilehandle* file = &ptr_tfileglobal.handle[handle];
    switch (file->kind) {
    case KQ_FILE_KINDDRIVER: fileasync_startdriver(file, handle, buffer, size); break;
    case KQ_FILE_KINDMEMBER: {
        int n = std::max(std::min(size, file->size - file->position), 0);
        kq_file_seek(file->packhandle, file->memberoffset + file->position, 0);
        file->position += n;
        kq_mem_deallocdebug(request, kq_fileasyncsource, __LINE__);
        return kq_file_asyncstart(file->packhandle, n, buffer, piece);
    }
    default: kq_file_read(handle, buffer, size); break;
    }
    return request;
}

int kq_file_asyncread(kq_tfileasync* request)
{
    if (request == nullptr) return 0;
    int ready = kq_driver_fileisasyncready();
    if (ready == KQ_FILE_DRIVERSYNCHRONOUS) {
        if (request->done < request->size) {
            // A piece of 0 or less would never finish: the rest is read at once then.
            int piece = request->piece > 0 ? request->piece : request->size;
            int next = std::min(request->done + piece, request->size);
            kq_file_read(request->handle, static_cast<uint8_t*>(request->buffer) + request->done, next - request->done);
            request->done = next;
        }
        return request->done == request->size ? 0 : 1;
    }
    return ready == 1 ? 0 : 1;
}

void kq_file_asyncstop(kq_tfileasync* request)
{
    if (request == nullptr) return;
    while (kq_file_asyncread(request) != 0) kq_driver_fileasyncstop();
    kq_mem_deallocdebug(request, kq_fileasyncsource, __LINE__);
}
