// Operations the level editor calls whose owners land later: each answers "nothing done" here with
// its final signature, and goes when its owner brings the real one.
#pragma once

// The project's close (asks whether to save, then frees the project): nothing to close yet.
void kq_baseed_closeproject();

// The toolkit's file selector: the path buffer (512 bytes) receives the chosen name or stays as it
// is; here nothing is chosen, as when the toolkit has no skin.
int kq_winbox_fileselect(const char* title, const char* filter, char* path, int x, int y);
