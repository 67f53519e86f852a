// The script compiler: source documents of the engine's script language to script machine
// classes.
//
// A compilation is a sequence of calls on one compile state: precompiled headers loaded first
// (kq_zad_loadprecompiledheader), kq_zad_precompile once per source document (each appends to the
// same class), then kq_zad_finishprecompilation, which hands the finished class to the script
// machine (or discards it after an error) and forgets every definition of the compilation. One
// compilation runs at a time.
#pragma once

struct kq_tgel;
struct kq_twbtexteditor;

// Compiles the document's lines into the class being compiled (created on the first call). The
// document then belongs to the compilation. 1 without error, 0 after an error or for a null
// document.
int kq_zad_precompile(kq_twbtexteditor* document);

// Ends the compilation: the class's unused generated labels are dropped and those marking one
// place merged, the class joins the loaded classes as a load group of its own and every loaded
// class is resolved. Every definition of the compilation is forgotten. The class, or 0 when the
// compilation failed (the class is then freed) or none was open.
kq_tgel* kq_zad_finishprecompilation();
// Closes the open compilation, if any, without finishing it: the class being compiled (when it was
// not handed to the script machine) and every definition are freed. The script machine's uninstall
// ends a compilation left open so.
void kq_zad_compileclose();

// Drops the generated labels ("label@" and a number) that no operand names and merges those that
// mark the same instruction into the first of them.
void kq_zad_optimize(kq_tgel* gel);

// Writes what the compile state gained during the latest kq_zad_precompile (defines, templates,
// constants, functions, types, class scopes and objects) as a precompiled header file, replacing
// any file of that name. 1, or 0 when the file could not be written.
int kq_zad_saveprecompiledheader(const char* name);
// Adds the declarations of a precompiled header file to the compile state (a compilation opens
// when none is open). 1, or 0 when the file holds no header, one of a version below 5715 or a
// damaged one: nothing is added then.
int kq_zad_loadprecompiledheader(const char* name);

// The compiled program file of that name; when there is none, the file compiled as source. The
// class, or 0.
kq_tgel* kq_zad_compile(const char* name);

// Symbol n (from 0) of a line of the script language into out (512 bytes): a word (letters, digits
// and ". _ $ @ :", quoted sections included) or one other character; blanks separate symbols and a
// comment ends the line. 0, or -1 with out empty when the line has no symbol n.
int kq_zad_lexicalgetsymbol(char* out, const char* line, int n);
// Expression n (from 0) of a line into out: a bracket group's inner symbols, a call written as
// name{(argument),(argument)}, or a symbol. 0, or -1 when the line has no expression n (a line
// ending inside a group also marks the open compilation's error).
int kq_zad_lexicalgetexpression(char* out, const char* line, int n);
// The symbols or expressions of a line in order, each read as the two above read it, in one walk
// over the line (reading them one by one from 0 walks the line again from its start for each).
struct kq_tzadlexicalcursor {
    const char* line;
    int at;     // where the next symbol starts
    bool ended; // the line has no next expression
};
kq_tzadlexicalcursor kq_zad_lexicalcursor(const char* line);
// 0, or -1 with out empty past the last; a cursor reads symbols or expressions, not both.
int kq_zad_lexicalnextsymbol(kq_tzadlexicalcursor* cursor, char* out);
int kq_zad_lexicalnextexpression(kq_tzadlexicalcursor* cursor, char* out);
// Passes over n expressions; 0, or -1 when the line has fewer.
int kq_zad_lexicalskipexpressions(kq_tzadlexicalcursor* cursor, int n);
