/*
 * Ends the chain of tick calls here with a constant 1.
 */
#include "platform/os.h"

int kq_os_ticks() { return 1; }
