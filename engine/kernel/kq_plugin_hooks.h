// The well-known hook names in slot order: module, then operation (the name is "kq_" module "_"
// operation "cb"). The other modules' come first, then the driver's, one for each row of its
// operation list in that list's order. A reader defines KQ_PLUGIN_HOOK(module, operation) and
// includes this list, which undefines it after.
// No include guard: each reader expands the list its own way.
#ifndef KQ_PLUGIN_HOOK
#error "define KQ_PLUGIN_HOOK before including the hook list"
#endif

KQ_PLUGIN_HOOK(winbox, system)
KQ_PLUGIN_HOOK(winbox, request)
KQ_PLUGIN_HOOK(winbox, installprogress)
KQ_PLUGIN_HOOK(winbox, progress)
KQ_PLUGIN_HOOK(winbox, uninstallprogress)
KQ_PLUGIN_HOOK(winbox, isconsol)
KQ_PLUGIN_HOOK(winbox, showconsol)
KQ_PLUGIN_HOOK(winbox, consol)
KQ_PLUGIN_HOOK(winbox, addselect)
KQ_PLUGIN_HOOK(winbox, select)
KQ_PLUGIN_HOOK(winbox, listselect)
KQ_PLUGIN_HOOK(winbox, createtreeselect)
KQ_PLUGIN_HOOK(winbox, addtreeselect)
KQ_PLUGIN_HOOK(winbox, treeselect)
KQ_PLUGIN_HOOK(winbox, closetreeselect)
KQ_PLUGIN_HOOK(winbox, field)
KQ_PLUGIN_HOOK(winbox, fileselect)
KQ_PLUGIN_HOOK(winbox, selectcolor)
KQ_PLUGIN_HOOK(winbox, modify)
KQ_PLUGIN_HOOK(winbox, floatmodify)
KQ_PLUGIN_HOOK(winbox, stringmodify)
KQ_PLUGIN_HOOK(winbox, idmodify)
KQ_PLUGIN_HOOK(winbox, passwordmodify)
KQ_PLUGIN_HOOK(winbox, texteditor)
KQ_PLUGIN_HOOK(geltools, debugger)
KQ_PLUGIN_HOOK(base, preinstall)
KQ_PLUGIN_HOOK(base, postuninstall)
KQ_PLUGIN_HOOK(base, install)
KQ_PLUGIN_HOOK(base, uninstall)
KQ_PLUGIN_HOOK(base, manage)
KQ_PLUGIN_HOOK(base, display2d)
KQ_PLUGIN_HOOK(base, display3dbegin)
KQ_PLUGIN_HOOK(base, display3dend)
KQ_PLUGIN_HOOK(base, display3dactorbegin)
KQ_PLUGIN_HOOK(base, display3dactorend)
KQ_PLUGIN_HOOK(world3d, testcol3dcylinder)
KQ_PLUGIN_HOOK(world3d, testcol3dsphere)
KQ_PLUGIN_HOOK(skin, initanim)
KQ_PLUGIN_HOOK(skin, updateanim)
KQ_PLUGIN_HOOK(skin, getnbanim)
KQ_PLUGIN_HOOK(skin, getanimname)
KQ_PLUGIN_HOOK(skin, setanimname)

#define KQ_DRIVER_OPERATION(facade, result, name, parameters, arguments) KQ_PLUGIN_HOOK(driver, name)
#define KQ_DRIVER_HOOK(name) KQ_PLUGIN_HOOK(driver, name)
#include "engine/kernel/kq_driver_operations.h"

#undef KQ_PLUGIN_HOOK
