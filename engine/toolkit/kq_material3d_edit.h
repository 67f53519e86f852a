// The material edit dialog of the window toolkit.
#pragma once

struct kq_tmaterial3d;

// Runs the modal "Material property" dialog on the material, then writes its settings back; its
// "Edit texture" button opens the picture in the paint program. Null: nothing.
void kq_material3d_edit(kq_tmaterial3d* material);

// Lends the dialog to the material module's script name "kq_material3d_edit" (a slot), or takes it
// back: the toolkit's install and uninstall.
void kq_material3d_lendedit(bool lent);
