// The script compiler: source documents of the engine's script language to script machine
// classes.
//
// A compilation is a sequence of calls on one compile state: kq_zad_precompile once per source
// document (each appends to the same class), then kq_zad_finishprecompilation, which hands the
// finished class to the script machine (or discards it after an error) and forgets every
// definition of the compilation. One compilation runs at a time.
#pragma once

struct kq_tgel;
struct kq_twbtexteditor;

// Compiles the document's lines into the class being compiled (created on the first call). The
// document then belongs to the compilation. 1 without error, 0 after an error or for a null
// document.
int kq_zad_precompile(kq_twbtexteditor* document);
