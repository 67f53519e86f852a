/*
 * Declares the window count, which window.cpp takes unchanged from the actors.
 */
#pragma once

int kq_window_count();
