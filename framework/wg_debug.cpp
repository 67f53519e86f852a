/*
 * Both bodies are empty, so printing costs callers only their arguments.
 */
#include "framework/wg_debug.h"

void WGDebug::Print(const char*, ...) {}

void WGDebug::Update() {}
