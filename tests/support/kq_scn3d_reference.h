// Literal forms of two scene operations, written the slow way their behaviour is defined, for
// tests to compare the engine's faster forms with.
#pragma once

struct kq_tscn3d;

// Examines material i = 0, 1, ...: one no face slot names (and no texture animation) is deleted
// with kq_scn3d_deletematerial3d and the same index examined again.
void kq_reference_purgematerial3d(kq_tscn3d* scene);
// The exchange sort of the objects by their first face's channel-0 material, then render mode,
// renumbering the root list, parents and children at every exchange; faces sorted first.
void kq_reference_sortobj3d(kq_tscn3d* scene);
