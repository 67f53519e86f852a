// The console offers no network: no connection is ever made, so every transfer moves nothing.
#include "driver/kq_lowdriver.h"

int kq_lowdriver_networkinstall() { return 0; }
int kq_lowdriver_networkuninstall() { return 0; }
int kq_lowdriver_networkisenabled() { return 0; }
void* kq_lowdriver_networkclientconnect(const char*) { return nullptr; }
int kq_lowdriver_networkdisconnect(void*) { return 0; }
int kq_lowdriver_networkgetstatus(void*) { return 0; }
int kq_lowdriver_networkread(void*, void*, int) { return 0; }
int kq_lowdriver_networkwrite(void*, const void*, int) { return 0; }
