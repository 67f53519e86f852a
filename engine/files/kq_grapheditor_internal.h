// Steps of node graphs shared by their memory and file code.
#pragma once

#include <cstdint>

#include "engine/files/kq_grapheditor.h"

// Calls visit with every picture index of the graph (int32_t&): the background's, then those of
// the references, the nodes and the events.
template <class Visit> void kq_grapheditor_visitbitmaps(kq_tgrapheditor* graph, Visit visit)
{
    visit(graph->backbitmap);
    for (int32_t i = 0; i < graph->nbref; ++i) visit(kq_grapheditor_getindexedref(graph, i)->bitmap);
    for (int32_t i = 0; i < graph->nbnode; ++i) visit(kq_grapheditor_getindexednode(graph, i)->bitmap);
    for (int32_t i = 0; i < kq_grapheditor_getnbevent(graph); ++i) visit(kq_grapheditor_getindexedevent(graph, i)->bitmap);
}
