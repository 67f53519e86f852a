/*
 * Each builder fills a local table of rows and copies it out whole; `m` is a pointer here, so the
 * size comes from the table.
 */
#include "platform/mtx.h"

#include <cmath>
#include <cstring>
#include <numbers>

void C_MTXPerspective(Mtx44 m, float fovy, float aspect, float nearz, float farz)
{
    // Half the angle, in radians: 90 degrees gives a cotangent of 1.
    const float angle = 0.5f * fovy * std::numbers::pi_v<float> / 180.0f;
    const float cot = 1.0f / std::tan(angle);
    const float depth = 1.0f / (farz - nearz);
    const float rows[4][4] = {{cot / aspect, 0.0f, 0.0f, 0.0f},
                              {0.0f, cot, 0.0f, 0.0f},
                              {0.0f, 0.0f, -nearz * depth, -(farz * nearz) * depth},
                              {0.0f, 0.0f, -1.0f, 0.0f}};
    std::memcpy(m, rows, sizeof rows);
}

void C_MTXOrtho(Mtx44 m, float top, float bottom, float left, float right, float nearz, float farz)
{
    // With left 0 and right 640, x is scaled by 2/640 and shifted by -1, so 0 lands on -1 and 640
    // on 1.
    const float width = 1.0f / (right - left);
    const float height = 1.0f / (top - bottom);
    const float depth = 1.0f / (farz - nearz);
    const float rows[4][4] = {{2.0f * width, 0.0f, 0.0f, -(right + left) * width},
                              {0.0f, 2.0f * height, 0.0f, -(top + bottom) * height},
                              {0.0f, 0.0f, -depth, -farz * depth},
                              {0.0f, 0.0f, 0.0f, 1.0f}};
    std::memcpy(m, rows, sizeof rows);
}
