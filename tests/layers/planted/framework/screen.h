/*
 * Declares the screen count, which screen.cpp takes unchanged from the actors.
 */
#pragma once

int kq_screen_count();
