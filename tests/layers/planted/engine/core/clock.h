/*
 * Declares the tick count that clock.cpp passes on from the platform.
 */
#pragma once

int kq_clock_ticks();
