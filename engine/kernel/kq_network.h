// Script network access: connections through the driver facade, raw bytes, packed blocks, typed
// values in little-endian order and texts. Every transfer answers 0 once the connection is down.
#pragma once

struct kq_tgel;

// Reads size bytes into the buffer, packed with a pack method (0 to 5) and unpacked into the
// buffer's unpacked size; a wait retries until the bytes come or the connection drops. The bytes
// read, 0 when the connection dropped or the packed bytes are damaged.
int kq_network_readdata(void* connection, int size, int unpackedsize, void* buffer, int method, int wait);

int kq_network_ginstall(kq_tgel* program);
