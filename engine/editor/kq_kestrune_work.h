// The work the desktop's documents hold that their files do not: the level, world and scene the
// level editor holds, the world builder's world (kept after its window closes), and the documents
// of the editors running (kq_savedwork.h). The quit question
// names it, and the commands that free a document ask before it goes.
#pragma once

#include <string>

// The kinds of document, as bits.
enum : int {
    KQ_KESTRUNE_WORKLEVEL = 1,
    KQ_KESTRUNE_WORKWORLD = 2,
    KQ_KESTRUNE_WORKSCENE = 4,
    KQ_KESTRUNE_WORKEDITORS = 8,
    KQ_KESTRUNE_WORKWBUILDER = 16,
    KQ_KESTRUNE_WORKALL = 31,
};

// One line per document of those kinds whose work would be lost, "Level not saved: lit.bse" (or
// without a file "Level not saved"), each ending in a line feed; empty when none would be.
std::string kq_kestrune_unsavedwork(int kinds);

// Before a command frees the documents of those kinds: true when none holds unsaved work, or when
// the user answers "Ok" to the question naming it; false keeps them as they are.
bool kq_kestrune_discard(int kinds);
