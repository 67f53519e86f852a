// The driver's operations, one row each: the facade's kq_driver_<name> and the low driver's
// kq_lowdriver_<name> share the name and the signature given here, and the facade runs the hook
// kq_driver_<name>cb or else the low driver's operation. A reader defines
//     KQ_DRIVER_OPERATION(facade, result, name, parameters, arguments)
// and includes this list, which undefines it after. `facade` tells how the facade's operation is
// written: dispatch (the plain dispatch rule), namegiven (the first argument is a name, converted
// to the platform's form in a copy of its own), namereturned (the name the operation writes into the
// caller's buffer is converted back from the platform's form after) or own (written by hand).
// No include guard: each reader expands the list its own way.
#ifndef KQ_DRIVER_OPERATION
#error "define KQ_DRIVER_OPERATION before including the driver's operations"
#endif

// The records the operations take or give, by pointer.
struct kq_tbitmap;
struct kq_tdrivertransform;
struct kq_texternplugin;
struct kq_tgel;
struct kq_tmaterial3d;
struct kq_tscn3d;
struct kq_tsound;

// Registers the script functions, then runs the hook or the low driver's own script installer.
KQ_DRIVER_OPERATION(own, int, ginstall, (kq_tgel* program), (program))

KQ_DRIVER_OPERATION(dispatch, kq_texternplugin*, getexternplugin, (), ())
KQ_DRIVER_OPERATION(dispatch, int, setexternplugin, (kq_texternplugin* table), (table))

// Machine and console services.
KQ_DRIVER_OPERATION(dispatch, int, getmachinetype, (), ())
KQ_DRIVER_OPERATION(dispatch, const char*, getmachinename, (), ())
KQ_DRIVER_OPERATION(dispatch, int, gethardwareserial, (char* serial), (serial))
KQ_DRIVER_OPERATION(own, int, getdate, (int* date, int* time), (date, time))
KQ_DRIVER_OPERATION(dispatch, int, isconsolemode, (), ())
KQ_DRIVER_OPERATION(dispatch, float, getznearlimit, (), ())
KQ_DRIVER_OPERATION(dispatch, float, getzfarlimit, (), ())
KQ_DRIVER_OPERATION(namereturned, int, getexecutablefilename, (char* name), (name))

// The screen: (re)create the 2D screen buffer for entry `mode` of the screen's mode table (the low
// driver makes it for the current screen size and does not read the mode), one poll of the input
// without presenting anything, and presenting the 2D screen (converted into the graphics unit's
// frame) or the 3D frame (what the back end drew), each flip updating the frame timer and reading
// the input.
KQ_DRIVER_OPERATION(dispatch, int, screensetmode, (int mode), (mode))
KQ_DRIVER_OPERATION(dispatch, int, readinput, (), ())
KQ_DRIVER_OPERATION(dispatch, int, screenflush2d, (), ())
KQ_DRIVER_OPERATION(dispatch, int, screenflush3d, (), ())

KQ_DRIVER_OPERATION(dispatch, int, printconsol, (const char* text), (text))
KQ_DRIVER_OPERATION(dispatch, int, inputconsol, (const char* prompt, char* text), (prompt, text))
KQ_DRIVER_OPERATION(own, int, messagebox, (const char* text), (text))
KQ_DRIVER_OPERATION(dispatch, int, inkey, (), ())
KQ_DRIVER_OPERATION(dispatch, int, installkeyboard, (), ())
KQ_DRIVER_OPERATION(dispatch, int, uninstallkeyboard, (), ())

// Frame timer: running, the length of the last frame in milliseconds (at least 7, a stall of more
// than 200 counted as the mean of the previous frame and 200); stopped, 30 every frame.
KQ_DRIVER_OPERATION(dispatch, int, getfasttimer, (), ())
KQ_DRIVER_OPERATION(own, int, gettimer, (), ())
KQ_DRIVER_OPERATION(own, float, getftimer, (), ())
KQ_DRIVER_OPERATION(dispatch, int, settimer, (), ())
KQ_DRIVER_OPERATION(dispatch, int, resettimer, (), ())
KQ_DRIVER_OPERATION(dispatch, int, sleep, (int milliseconds), (milliseconds))

KQ_DRIVER_OPERATION(dispatch, float, sqrt, (float value), (value))
KQ_DRIVER_OPERATION(dispatch, float, fastsqrt, (float value), (value))

KQ_DRIVER_OPERATION(own, void*, memalloc, (int size), (size))
KQ_DRIVER_OPERATION(own, int, memdealloc, (void* block), (block))
KQ_DRIVER_OPERATION(own, void*, memrealloc, (void* block, int size), (block, size))
// Non-zero when the platform did the work; 0 asks the caller to fill or copy the bytes itself.
KQ_DRIVER_OPERATION(dispatch, int, dspfill, (void* destination, int value, int count), (destination, value, count))
KQ_DRIVER_OPERATION(dispatch, int, dspmove, (const void* source, void* destination, int count),
                    (source, destination, count))

// Files, directories and volumes. Names cross the facade in the engine's form and reach the low
// driver in the disc's: a name given is converted in a copy of its own, a name returned is
// converted in the caller's buffer (512 bytes).
KQ_DRIVER_OPERATION(dispatch, int, convertnametofilesystem, (char* name), (name))
KQ_DRIVER_OPERATION(dispatch, int, convertnamefromfilesystem, (char* name), (name))
// The handle, null on failure; the file's size in `size` (the open modes beside the facade).
KQ_DRIVER_OPERATION(own, void*, fileopen, (const char* name, int mode, int* size), (name, mode, size))
KQ_DRIVER_OPERATION(dispatch, int, fileread, (void* file, void* buffer, int count), (file, buffer, count))
KQ_DRIVER_OPERATION(dispatch, int, filereadasync, (void* file, void* buffer, int count), (file, buffer, count))
KQ_DRIVER_OPERATION(dispatch, int, fileisasyncready, (), ())
KQ_DRIVER_OPERATION(dispatch, int, fileasyncstop, (), ())
KQ_DRIVER_OPERATION(dispatch, int, filewrite, (void* file, const void* buffer, int count), (file, buffer, count))
// Origin 0 the start, 1 the position, 2 the end.
KQ_DRIVER_OPERATION(dispatch, int, fileseek, (void* file, int offset, int origin), (file, offset, origin))
KQ_DRIVER_OPERATION(dispatch, int, filetell, (void* file), (file))
KQ_DRIVER_OPERATION(dispatch, int, fileclose, (void* file), (file))
KQ_DRIVER_OPERATION(namegiven, int, filekill, (const char* name), (name))
// Moves a file over another of the same folder, replacing it at once: 0, or -1 when the driver
// cannot. A host whose files can be written serves it with a callback registered under
// "kq_driver_filerenamecb" (pointer cells 0 and 1: the two names; int run).
KQ_DRIVER_OPERATION(own, int, filerename, (const char* from, const char* to), (from, to))
KQ_DRIVER_OPERATION(namereturned, int, getfirstfile, (char* name), (name))
KQ_DRIVER_OPERATION(namereturned, int, getnextfile, (char* name), (name))
KQ_DRIVER_OPERATION(dispatch, int, closegetfile, (), ())
KQ_DRIVER_OPERATION(namereturned, int, getfirstdirectory, (char* name), (name))
KQ_DRIVER_OPERATION(namereturned, int, getnextdirectory, (char* name), (name))
KQ_DRIVER_OPERATION(dispatch, int, closegetdirectory, (), ())
KQ_DRIVER_OPERATION(namereturned, int, getfirstvolume, (char* name), (name))
KQ_DRIVER_OPERATION(namereturned, int, getnextvolume, (char* name), (name))
KQ_DRIVER_OPERATION(dispatch, int, closegetvolume, (), ())
KQ_DRIVER_OPERATION(namereturned, int, getcurrentdirectory, (char* name), (name))
KQ_DRIVER_OPERATION(namegiven, int, setcurrentdirectory, (const char* name), (name))
KQ_DRIVER_OPERATION(dispatch, int, setrootdirectory, (), ())
KQ_DRIVER_OPERATION(dispatch, int, setparentdirectory, (), ())
KQ_DRIVER_OPERATION(namegiven, int, createdirectory, (const char* name), (name))
KQ_DRIVER_OPERATION(namegiven, int, deletedirectory, (const char* name), (name))
KQ_DRIVER_OPERATION(namereturned, int, getcurrentvolume, (char* name), (name))
KQ_DRIVER_OPERATION(namegiven, int, setcurrentvolume, (const char* name), (name))

// Save data, loaded (saving takes other arguments on each side: see the facade and the low driver).
KQ_DRIVER_OPERATION(own, int, memorycardload, (const char* name, void** data, int* size), (name, data, size))

// Libraries and other programs: null or 0 where the platform has none (the console).
KQ_DRIVER_OPERATION(own, void*, openlibrary, (const char* name), (name))
KQ_DRIVER_OPERATION(dispatch, void*, getlibrary, (void* library, const char* name), (library, name))
KQ_DRIVER_OPERATION(dispatch, int, closelibrary, (void* library), (library))
KQ_DRIVER_OPERATION(namegiven, int, execute, (const char* name, const char* arguments), (name, arguments))
KQ_DRIVER_OPERATION(namegiven, int, run, (const char* name, const char* arguments), (name, arguments))

// Sound voices 0 to 15 (the low driver's voices: driver/kq_lowdriver_sound.h).
KQ_DRIVER_OPERATION(dispatch, int, issoundenabled, (), ())
KQ_DRIVER_OPERATION(dispatch, int, soundinit, (), ())
KQ_DRIVER_OPERATION(dispatch, int, soundreset, (), ())
// Once a frame: frees the fire-and-forget voices that have ended.
KQ_DRIVER_OPERATION(dispatch, int, soundmixer, (), ())
// Volume 0 to 255, pitch 0 to 8192 (256 the sound's own speed), panning -255 to 255 and the play
// flags; the voice of a held sound, else -1 (a fire-and-forget voice, or a failure).
KQ_DRIVER_OPERATION(dispatch, int, soundplay, (kq_tsound* sound, int volume, int pitch, int panning, int flags),
                    (sound, volume, pitch, panning, flags))
KQ_DRIVER_OPERATION(dispatch, int, soundstop, (int voice), (voice))
KQ_DRIVER_OPERATION(dispatch, int, soundpause, (int voice), (voice))
KQ_DRIVER_OPERATION(dispatch, int, soundresume, (int voice), (voice))
KQ_DRIVER_OPERATION(dispatch, int, soundupdate, (int voice, int volume, int pitch, int panning),
                    (voice, volume, pitch, panning))
// 0 free or finished, 1 playing, 2 paused.
KQ_DRIVER_OPERATION(dispatch, int, soundgetstate, (int voice), (voice))
// Bytes of the sound played so far, counted on the clock; paused time does not count.
KQ_DRIVER_OPERATION(dispatch, int, soundgetpos, (int voice), (voice))
KQ_DRIVER_OPERATION(dispatch, int, soundgetvolume, (int voice), (voice))
KQ_DRIVER_OPERATION(dispatch, int, soundgetpitch, (int voice), (voice))
KQ_DRIVER_OPERATION(dispatch, int, soundgetpanning, (int voice), (voice))
// Streaming through a double buffer: -1 where the platform has none (the console), and the reset
// does nothing.
KQ_DRIVER_OPERATION(dispatch, int, soundinitdoublebuffer,
                    (void* buffer, int frequency, int stereo, int size, int volume, int extra),
                    (buffer, frequency, stereo, size, volume, extra))
KQ_DRIVER_OPERATION(dispatch, int, soundwritedoublebuffer, (void* buffer, int first, int second),
                    (buffer, first, second))
KQ_DRIVER_OPERATION(dispatch, int, soundresetdoublebuffer, (), ())

// Network connections: a status of 0 means down; a read or write answers non-zero on success. The
// console has none: every operation answers "no connection".
KQ_DRIVER_OPERATION(dispatch, int, networkinstall, (), ())
KQ_DRIVER_OPERATION(dispatch, int, networkuninstall, (), ())
KQ_DRIVER_OPERATION(dispatch, int, networkisenabled, (), ())
KQ_DRIVER_OPERATION(dispatch, void*, networkclientconnect, (const char* address), (address))
KQ_DRIVER_OPERATION(dispatch, int, networkdisconnect, (void* connection), (connection))
KQ_DRIVER_OPERATION(dispatch, int, networkgetstatus, (void* connection), (connection))
KQ_DRIVER_OPERATION(dispatch, int, networkread, (void* connection, void* buffer, int count),
                    (connection, buffer, count))
KQ_DRIVER_OPERATION(dispatch, int, networkwrite, (void* connection, const void* buffer, int count),
                    (connection, buffer, count))

// Batch point transforms of the block the 3D engine core fills (the low driver hands them back to
// the core's own).
KQ_DRIVER_OPERATION(dispatch, int, rotatepts2d, (kq_tdrivertransform* transform), (transform))
KQ_DRIVER_OPERATION(dispatch, int, rotateblendpts2d, (kq_tdrivertransform* transform), (transform))
KQ_DRIVER_OPERATION(dispatch, int, rotatepts2dfix, (kq_tdrivertransform* transform), (transform))
KQ_DRIVER_OPERATION(dispatch, int, rotateblendpts2dfix, (kq_tdrivertransform* transform), (transform))
KQ_DRIVER_OPERATION(dispatch, int, rotatepts3d, (kq_tdrivertransform* transform), (transform))
KQ_DRIVER_OPERATION(dispatch, int, rotatepts3dfix, (kq_tdrivertransform* transform), (transform))
KQ_DRIVER_OPERATION(dispatch, int, rotateblendpts3d, (kq_tdrivertransform* transform), (transform))
KQ_DRIVER_OPERATION(dispatch, int, rotateblendpts3dfix, (kq_tdrivertransform* transform), (transform))
KQ_DRIVER_OPERATION(dispatch, int, rotatenorm3d, (kq_tdrivertransform* transform), (transform))
KQ_DRIVER_OPERATION(dispatch, int, rotateblendnorm3d, (kq_tdrivertransform* transform), (transform))
KQ_DRIVER_OPERATION(dispatch, int, morph3d, (kq_tdrivertransform* transform), (transform))

// Hardware 3D back end.
KQ_DRIVER_OPERATION(dispatch, int, render3dinstall, (), ())
KQ_DRIVER_OPERATION(dispatch, int, render3duninstall, (), ())
KQ_DRIVER_OPERATION(dispatch, int, render3dstart, (), ())
KQ_DRIVER_OPERATION(dispatch, int, render3dstop, (), ())
KQ_DRIVER_OPERATION(dispatch, int, render3dshader, (kq_tmaterial3d* material, int alpha, int render, int extra),
                    (material, alpha, render, extra))
KQ_DRIVER_OPERATION(dispatch, int, render3dbegin, (int count), (count))
KQ_DRIVER_OPERATION(dispatch, int, render3dvertex,
                    (float x, float y, float z, float r, float g, float b, float u, float v),
                    (x, y, z, r, g, b, u, v))
KQ_DRIVER_OPERATION(dispatch, int, render3dend, (), ())
KQ_DRIVER_OPERATION(dispatch, int, render3dclearscreen, (), ())
KQ_DRIVER_OPERATION(dispatch, int, render3dsetstaticcamera,
                    (float x, float y, float z, int anglex, int angley, int anglez),
                    (x, y, z, anglex, angley, anglez))
// A light for static geometry; its values mean what the back end makes of them.
KQ_DRIVER_OPERATION(dispatch, int, render3daddstaticlight, (float x, float y, float z, float size, int r, int g, int b),
                    (x, y, z, size, r, g, b))
KQ_DRIVER_OPERATION(dispatch, void*, render3dloadstaticgeom, (kq_tscn3d* scene), (scene))
KQ_DRIVER_OPERATION(dispatch, int, render3dunloadstaticgeom, (void* geometry), (geometry))
KQ_DRIVER_OPERATION(dispatch, int, render3ddrawstaticgeom, (void* geometry), (geometry))
KQ_DRIVER_OPERATION(dispatch, void*, render3dloaddynamicgeom, (kq_tscn3d* scene), (scene))
KQ_DRIVER_OPERATION(dispatch, int, render3dunloaddynamicgeom, (void* geometry), (geometry))
KQ_DRIVER_OPERATION(dispatch, int, render3ddrawdynamicgeom, (void* geometry), (geometry))
// Collision tests against static geometry: the first three pointers carry a position in and, like
// the other three, the hit point and normal out.
KQ_DRIVER_OPERATION(own, int, render3dteststaticcol3dcylinder,
                    (void* geometry, int mode, float a, float b, float c, float d, float* x, float* y, float* z,
                     float* nx, float* ny, float* nz),
                    (geometry, mode, a, b, c, d, x, y, z, nx, ny, nz))
KQ_DRIVER_OPERATION(own, int, render3dteststaticcol3dsphere,
                    (void* geometry, int mode, float a, float b, float c, float d, float* x, float* y, float* z,
                     float* nx, float* ny, float* nz),
                    (geometry, mode, a, b, c, d, x, y, z, nx, ny, nz))
KQ_DRIVER_OPERATION(dispatch, int, render3dloadmaterial, (int count, kq_tmaterial3d* materials), (count, materials))
KQ_DRIVER_OPERATION(dispatch, int, render3dunloadmaterial, (int count, kq_tmaterial3d* materials),
                    (count, materials))
KQ_DRIVER_OPERATION(dispatch, int, render3dgettexturesize, (kq_tmaterial3d* material), (material))
KQ_DRIVER_OPERATION(dispatch, int, render3dscreencapture, (void* buffer, int width, int height),
                    (buffer, width, height))
KQ_DRIVER_OPERATION(dispatch, int, render3dupdatematerial,
                    (kq_tmaterial3d* material, kq_tbitmap* picture, int width, int height),
                    (material, picture, width, height))
KQ_DRIVER_OPERATION(dispatch, int, render3dscreentomaterial, (kq_tmaterial3d* material), (material))

// Extension operations by id: the numbered platform services beyond the named operations
// (capabilities, remotes, heaps, error callbacks, save banner, language, Home Menu).
KQ_DRIVER_OPERATION(dispatch, int, isextexist, (int id), (id))
KQ_DRIVER_OPERATION(dispatch, int, extrun, (int id), (id))
KQ_DRIVER_OPERATION(dispatch, int, extgetint, (int id), (id))
KQ_DRIVER_OPERATION(dispatch, float, extgetfloat, (int id), (id))
KQ_DRIVER_OPERATION(dispatch, void*, extgetvoid, (int id), (id))
KQ_DRIVER_OPERATION(dispatch, int, extsetint, (int id, int value), (id, value))
KQ_DRIVER_OPERATION(dispatch, int, extsetfloat, (int id, float value), (id, value))
KQ_DRIVER_OPERATION(dispatch, int, extsetvoid, (int id, void* pointer), (id, pointer))

KQ_DRIVER_OPERATION(dispatch, int, threadcreate, (void (*function)(void*), void* argument), (function, argument))

#undef KQ_DRIVER_OPERATION
