// The material edit dialog of the window toolkit.
#pragma once

struct kq_tmaterial3d;

// Runs the modal "Material property" dialog on the material, then writes its settings back; its
// "Edit texture" button opens the picture in the paint program. Null: nothing.
void kq_material3d_edit(kq_tmaterial3d* material);
