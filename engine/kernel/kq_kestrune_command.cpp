// Opening a document by its file extension (see the header): no extension is known yet.
#include "engine/kernel/kq_kestrune_command.h"

int kq_kestrune_command(const char*) { return 0; }
