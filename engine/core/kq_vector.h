// Float vectors passed by value: the engine's 2D and 3D vectors of the game code.
#pragma once

class kq_vector2d {
public:
    float x = 0.0f;
    float y = 0.0f;

    kq_vector2d() = default;
    kq_vector2d(float vx, float vy) : x(vx), y(vy) {}
};

class kq_vector3d {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    kq_vector3d() = default;
    kq_vector3d(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

    kq_vector3d operator+(const kq_vector3d& other) const { return {x + other.x, y + other.y, z + other.z}; }
    kq_vector3d operator-(const kq_vector3d& other) const { return {x - other.x, y - other.y, z - other.z}; }
    kq_vector3d operator*(float k) const { return {x * k, y * k, z * k}; }
    kq_vector3d& operator+=(const kq_vector3d& other) { return *this = *this + other; }
    float squaredlength() const { return x * x + y * y + z * z; }

    // The game framework's two: the length through the driver's square root, and scaling to
    // length 1 (the zero vector stays zero).
    float Length() const;
    void BetterNormalize();
};
