// The 2D screen: the display modes the platform driver offers and the chosen one's size.
#pragma once

int kq_screen_insertmode(int sizex, int sizey, int bitpixel, int driverid, void* buffer1, void* buffer2,
                         const char* name);
int kq_screen_setmode(int sizex, int sizey, int bitpixel, int index, const char* name);
int kq_screen_getsizex();
int kq_screen_getsizey();
