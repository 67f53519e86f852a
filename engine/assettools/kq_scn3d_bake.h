// Offline light baking of a scene into the baked colours of its face corners: a point light whose
// rays are tested against the scene's faces, a progressive radiosity that turns every lit triangle
// into a small point light, and a pass giving coincident corners one colour. Each prints its console
// line and shows its own progress window; none keeps state between calls.
#pragma once

struct kq_tscn3d;

// One shadowed point light on the space of the scene's last transform: a corner within the radius
// gets colour x (1 - d / radius), times the cosine toward the light of the first face holding it
// (half on simple-light objects), unless a face lies between it and the light. Colours are clamped
// to 0..255 and sums saturate. Nothing for a null scene or a radius below 0.1.
void kq_scn3d_addomniraytrace(kq_tscn3d* scene, int red, int green, int blue, float x, float y, float z,
                              float radius);
// Puts the scene at frame 0 with the camera at the origin, then runs the passes: every lit triangle
// of the objects not hidden emits its mean colour times the attenuation (halved after each pass) as
// a point light of radius x sqrt(its cross-product length); shadowed when raytraced is not 0.
// Ends with kq_scn3d_smoothlight. Nothing for a null scene.
void kq_scn3d_addradiosity(kq_tscn3d* scene, int iterations, float radius, float attenuation, int raytraced);
// kq_obj3d_smoothlight on every object in order. Nothing for a null scene.
void kq_scn3d_smoothlight(kq_tscn3d* scene);

// The space baked light is computed in: camera, key and morph tracks at frame 0, the camera at the
// origin with angles 0, every object transformed.
void kq_scn3d_transformbakeframe(kq_tscn3d* scene);
