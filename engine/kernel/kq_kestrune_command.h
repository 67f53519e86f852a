// Opening a document by its file extension, as the engine's desktop does for a name it is given.
#pragma once

// Opens and processes the file by its extension: non-zero when the file was taken. Until the
// desktop comes, no extension is known and every name is left to the caller (0).
int kq_kestrune_command(const char* name);
