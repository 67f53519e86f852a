// The node-graph editor the field editor opens, whose owner lands later: until then it answers
// "nothing done", handing the graph back as it got it. It goes when its owner brings the real one.
#pragma once

struct kq_tgrapheditor;

// Edits the graph and answers the graph the caller keeps from then on.
kq_tgrapheditor* kq_grapheditor_launch(kq_tgrapheditor* graph);
