// The game's own maths functions: within half an ulp of the true value, right
// at the special values, and the ones that answer every caller of the C
// library's names, Box2D's library among them.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "platform/maths/Maths.h"

namespace ink::test {
namespace {

// Bit patterns are compared where == is too loose: -0.0f == 0.0f holds, yet their patterns are
// 0x80000000 and 0. The copy through memcpy reads the bits without breaking the aliasing rules.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// How far `got` is from `truth`, in units in the last place of the float
// nearest the truth.
double UlpError(float got, double truth) {
    const float nearest = static_cast<float>(truth);
    // Stepping from the magnitude towards infinity makes the gap positive for either sign. At a
    // truth of 0 the gap is the smallest denormal, so an exact 0 scores 0 / ulp = 0 instead of
    // dividing by zero. At 1.0 the gap is the one above it, 2^-23.
    const float up = std::nextafter(std::fabs(nearest), std::numeric_limits<float>::infinity());
    const double ulp = static_cast<double>(up) - std::fabs(static_cast<double>(nearest));
    return std::fabs(static_cast<double>(got) - truth) / ulp;
}

// One function over one range. `fn` gets the float and `truth` the same value widened to double,
// which is exact, so the difference between them is the function's error alone.
struct Sweep {
    const char* name;
    float (*fn)(float);
    double (*truth)(double);  // the C library's double precision function
    float lo, hi;
};

TEST(Maths, EachFunctionIsWithinHalfAnUlpOfTheTrueValue) {
    // Ranges far from zero test the reduction by multiples of pi, those near zero the tiny
    // results. Exp stops at -87 and 88.7, where results are still normal, finite floats; its
    // overflow and underflow are among the special values below.
    const Sweep sweeps[] = {
        {"Sin", maths::Sin, [](double x) { return std::sin(x); }, -20.0f, 20.0f},
        {"Sin far out", maths::Sin, [](double x) { return std::sin(x); }, -1.5e6f, 1.5e6f},
        {"Sin near 0", maths::Sin, [](double x) { return std::sin(x); }, -1e-3f, 1e-3f},
        {"Cos", maths::Cos, [](double x) { return std::cos(x); }, -20.0f, 20.0f},
        {"Tan", maths::Tan, [](double x) { return std::tan(x); }, -20.0f, 20.0f},
        {"Asin", maths::Asin, [](double x) { return std::asin(x); }, -1.0f, 1.0f},
        {"Acos", maths::Acos, [](double x) { return std::acos(x); }, -1.0f, 1.0f},
        {"Atan", maths::Atan, [](double x) { return std::atan(x); }, -60.0f, 60.0f},
        {"Atan near 0", maths::Atan, [](double x) { return std::atan(x); }, -1e-3f, 1e-3f},
        {"Exp", maths::Exp, [](double x) { return std::exp(x); }, -87.0f, 88.7f},
    };
    constexpr int kSteps = 40000;
    for (const Sweep& s : sweeps) {
        double worst = 0.0;
        float worstAt = 0.0f;
        for (int i = 0; i <= kSteps; ++i) {
            // Both ends are included. For Asin, i = 0 gives -1 and i = 40000 gives -1 + 2 = 1, so
            // the domain is never left; for Sin over -20 to 20, i = 20000 lands on exactly 0.
            const float x = s.lo + (s.hi - s.lo) * static_cast<float>(i) / kSteps;
            const double error = UlpError(s.fn(x), s.truth(x));
            if (!(error <= worst))
                worst = error, worstAt = x;
        }
        // A correctly rounded result is at most 0.5 ulp off; the extra 0.001 allows for near ties.
        EXPECT_LE(worst, 0.501) << s.name << " at " << worstAt;
    }
    double worst = 0.0;
    for (int i = -200; i <= 200; ++i)
        for (int j = -200; j <= 200; ++j) {
            // The grid reaches about 7.4 in y and 8.2 in x, covering four quadrants and both axes.
            // The origin is left out here because its answer depends on the signs of the zeros,
            // which the special values check.
            const float y = 0.037f * static_cast<float>(i), x = 0.041f * static_cast<float>(j);
            if (x != 0.0f || y != 0.0f)
                worst = std::fmax(worst,
                                  UlpError(maths::Atan2(y, x), std::atan2(double{y}, double{x})));
        }
    EXPECT_LE(worst, 0.501) << "Atan2";
}

TEST(Maths, SpecialValuesAreThoseOfTheCStandard) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kPi = std::numbers::pi_v<float>;
    struct Case {
        std::string what;
        float got, expected;
    };
    // Exp(89) is about 4.5e38, beyond the largest float of about 3.4e38, so it must be infinite.
    // Exp(-103.2789) lies just above 2^-149, the smallest denormal, and must not be flushed to
    // zero.
    const Case cases[] = {
        {"Sin(-0)", maths::Sin(-0.0f), -0.0f},
        {"Tan(-0)", maths::Tan(-0.0f), -0.0f},
        {"Cos(0)", maths::Cos(0.0f), 1.0f},
        {"Asin(-0)", maths::Asin(-0.0f), -0.0f},
        {"Asin(1)", maths::Asin(1.0f), kPi / 2},
        {"Acos(1)", maths::Acos(1.0f), 0.0f},
        {"Acos(-1)", maths::Acos(-1.0f), kPi},
        {"Atan(-inf)", maths::Atan(-kInf), -kPi / 2},
        {"Atan2(+0, -0)", maths::Atan2(0.0f, -0.0f), kPi},
        {"Atan2(-0, -0)", maths::Atan2(-0.0f, -0.0f), -kPi},
        {"Atan2(-0, +0)", maths::Atan2(-0.0f, 0.0f), -0.0f},
        {"Atan2(-0, -1)", maths::Atan2(-0.0f, -1.0f), -kPi},
        {"Atan2(1, 0)", maths::Atan2(1.0f, 0.0f), kPi / 2},
        {"Atan2(-1, -0)", maths::Atan2(-1.0f, -0.0f), -kPi / 2},
        {"Atan2(inf, -inf)", maths::Atan2(kInf, -kInf), 3 * kPi / 4},
        {"Atan2(-inf, inf)", maths::Atan2(-kInf, kInf), -kPi / 4},
        {"Atan2(-1, -inf)", maths::Atan2(-1.0f, -kInf), -kPi},
        {"Atan2(1, inf)", maths::Atan2(1.0f, kInf), 0.0f},
        {"Atan2(-inf, 5)", maths::Atan2(-kInf, 5.0f), -kPi / 2},
        {"Exp(0)", maths::Exp(0.0f), 1.0f},
        {"Exp(1)", maths::Exp(1.0f), std::numbers::e_v<float>},
        {"Exp(89)", maths::Exp(89.0f), kInf},
        {"Exp(-inf)", maths::Exp(-kInf), 0.0f},
        {"Exp(-200)", maths::Exp(-200.0f), 0.0f},
        {"Exp(-103.2789)", maths::Exp(-103.2789f), std::numeric_limits<float>::denorm_min()},
    };
    // Compared by bits so that a zero of the wrong sign fails.
    for (const Case& c : cases)
        EXPECT_EQ(Bits(c.got), Bits(c.expected)) << c.what << " gave " << c.got;
    // NaN has many bit patterns, so these results are tested with isnan instead of joining the
    // table.
    for (const float bad : {kInf, -kInf, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(maths::Sin(bad))) << bad;
        EXPECT_TRUE(std::isnan(maths::Cos(bad))) << bad;
        EXPECT_TRUE(std::isnan(maths::Tan(bad))) << bad;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float got : {maths::Asin(1.5f), maths::Acos(-1.0001f), maths::Atan(nan),
                            maths::Atan2(nan, 1.0f), maths::Atan2(1.0f, nan), maths::Exp(nan)})
        EXPECT_TRUE(std::isnan(got)) << got;
}

// Angles where glibc's own sinf or cosf rounds the other way from ours.
TEST(Maths, TheCLibraryNamesAnswerWithTheGamesFunctions) {
    // The world is never stepped: SetTransform alone makes Box2D work out the sine and cosine.
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef def;
    b2Body* body = world.CreateBody(&def);
    for (const float angle : {0.095f, 0.229f, 0.261f, 0.287f, 0.299f, 0.346f, -2.5f, 7.0f}) {
        // Box2D's library computes the rotation itself.
        body->SetTransform(b2Vec2(0.0f, 0.0f), angle);
        // Equal bits show that the library's own calls reach the game's functions; a tolerance
        // would let a last-place difference through.
        EXPECT_EQ(Bits(body->GetTransform().q.s), Bits(maths::Sin(angle))) << angle;
        EXPECT_EQ(Bits(body->GetTransform().q.c), Bits(maths::Cos(angle))) << angle;
        // Our own code's calls, which the compiler may not see through.
        volatile float opaque = angle;
        // Reading the volatile keeps the value unknown at compile time. Otherwise the calls below
        // could be folded to constants and never reach the functions under test. As `a` is a
        // float, the float overloads are chosen.
        const float a = opaque;
        EXPECT_EQ(Bits(std::sin(a)), Bits(maths::Sin(angle))) << angle;
        EXPECT_EQ(Bits(std::atan2(a, 1.3f)), Bits(maths::Atan2(angle, 1.3f))) << angle;
        EXPECT_EQ(Bits(std::exp(a)), Bits(maths::Exp(angle))) << angle;
    }
}

}  // namespace
}  // namespace ink::test
