// Runs the classes of damaged programs: every label of every loaded class, each run within a
// budget of instructions, so that a damaged loop, recursion or call chain always ends. Instructions that
// reach memory through an address (peeks, pokes and typed fields) are stepped over instead of
// run: a script may read and write any address it computes, which is what the language offers,
// not something a loader or the machine could check.
#pragma once

// Runs every label of every loaded class, each run (with the runs it nests) within `budget`
// instructions; the number of runs made.
int kq_zadrun_labels(int budget);

// Every line of every loaded class's listing and every instruction's debugger columns; the number
// of instructions listed.
int kq_zadrun_list();
