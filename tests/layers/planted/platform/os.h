/*
 * Declares the platform's tick count, which the layers above build on.
 */
#pragma once

int kq_os_ticks();
