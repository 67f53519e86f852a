// Matrix stand-in: the matrix types the graphics unit takes and the two projection builders.
// Matrices are rows of floats multiplying column vectors. A projection maps eye space (x right,
// y up, looking down -z) to clip space with the depth range the graphics unit expects: z / w runs
// from -1 at the near plane to 0 at the far plane.
#pragma once

using Mtx = float[3][4];
using Mtx44 = float[4][4];

// fovy is the vertical field of view in degrees; aspect is width over height.
void C_MTXPerspective(Mtx44 m, float fovy, float aspect, float nearz, float farz);
void C_MTXOrtho(Mtx44 m, float top, float bottom, float left, float right, float nearz, float farz);
