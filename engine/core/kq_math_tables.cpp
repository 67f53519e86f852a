// The constant trigonometric tables of the 8192-step angle, generated once at start-up from the
// rules that made the original literal tables (six printed decimals, single precision), with the
// entries that those literals hold differently from the rule restored by hand.
#include "engine/core/kq_math.h"

#include <cmath>
#include <numbers>

float kq_eng3d_fsin[KQ_ENG3D_FULLTURN];
float kq_eng3d_fcos[KQ_ENG3D_FULLTURN];
float kq_eng3d_ftan[KQ_ENG3D_TANSIZE];
int kq_eng3d_arcsin[KQ_ENG3D_ARCSINSIZE];
int kq_eng3d_arccos[KQ_ENG3D_ARCSINSIZE];
int kq_eng3d_arctan1[KQ_ENG3D_ARCTAN1SIZE];
int kq_eng3d_arctan2[KQ_ENG3D_ARCTAN2SIZE];
int kq_eng3d_arctan3[KQ_ENG3D_ARCTAN3SIZE];

namespace {

constexpr double PI = std::numbers::pi;
constexpr double STEPSPERRADIAN = 4096.0 / PI;
// The sine and cosine tables were made with pi in single precision.
constexpr double SINGLEPI = static_cast<double>(3.1415927f);

// The tangent of the pole as the original table holds it (libm gives -1.6331239e16).
constexpr float TANPOLE = -1.6331778e16f;
// Entries of the literal arc-tangent tables one above (first band) or below (third band) the rule.
constexpr int ARCTAN1RAISED[] = {114, 939, 1235, 1287, 1597, 2006};
constexpr int ARCTAN3LOWERED[] = {4, 26, 29, 37, 43, 51, 62, 78, 105, 106, 159, 160, 161};

// Rounds to single precision, then to six decimal places as a printed literal read back would,
// keeping the sign of a value that prints as zero. The product by 10^6 is exact in double for a
// single-precision value, and the result matches printing with "%.6f" and reading the text back
// on every table entry (tested), without formatting text for each of them at start-up.
float kq_math_sixdecimals(double value)
{
    const double single = static_cast<float>(value);
    return static_cast<float>(std::nearbyint(single * 1e6) / 1e6);
}

int kq_math_truncsteps(double radians)
{
    return static_cast<int>(radians * 4096.0 / PI);
}

void kq_math_filltrig()
{
    for (int i = 0; i < KQ_ENG3D_FULLTURN; i++) {
        double radians = 2.0 * SINGLEPI * i / KQ_ENG3D_FULLTURN;
        kq_eng3d_fsin[i] = kq_math_sixdecimals(std::sin(radians));
        kq_eng3d_fcos[i] = kq_math_sixdecimals(std::cos(radians));
    }
    for (int i = 0; i < KQ_ENG3D_TANSIZE; i++) {
        int angle = i - KQ_ENG3D_QUARTERTURN;
        kq_eng3d_ftan[i] = kq_math_sixdecimals(std::tan(2.0 * PI * angle / KQ_ENG3D_FULLTURN));
    }
    kq_eng3d_ftan[0] = TANPOLE;
}

void kq_math_fillarcs()
{
    for (int i = 0; i < KQ_ENG3D_ARCSINSIZE; i++) {
        double v = i / 2048.0 - 1.0;
        kq_eng3d_arcsin[i] = kq_math_truncsteps(std::asin(v));
        kq_eng3d_arccos[i] = kq_math_truncsteps(std::acos(v));
    }
    for (int i = 0; i < KQ_ENG3D_ARCTAN1SIZE; i++)
        kq_eng3d_arctan1[i] = static_cast<int>(std::lround(std::atan(i / 2048.0) * STEPSPERRADIAN));
    for (int i : ARCTAN1RAISED) kq_eng3d_arctan1[i] += 1;
    for (int i = 0; i < KQ_ENG3D_ARCTAN2SIZE; i++)
        kq_eng3d_arctan2[i] = kq_math_truncsteps(std::atan(1.0 + i / 64.0));
    for (int i = 0; i < KQ_ENG3D_ARCTAN3SIZE; i++)
        kq_eng3d_arctan3[i] = kq_math_truncsteps(std::atan(16.0 + 4.0 * i));
    for (int i : ARCTAN3LOWERED) kq_eng3d_arctan3[i] -= 1;
}

struct kq_tmathtables {
    kq_tmathtables()
    {
        kq_math_filltrig();
        kq_math_fillarcs();
    }
};

// Before every ordinary static initialiser, so that no module's start-up sees an empty table.
__attribute__((init_priority(101))) const kq_tmathtables kq_math_tables;

}  // namespace
