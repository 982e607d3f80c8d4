#include "platform/maths/Maths.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Only operations that IEEE 754 defines exactly are used here (+ - * /, sqrt,
// floor, fmod, comparisons): they give the same bits on every compiler and
// C library, as long as no multiply and add are fused (-ffp-contract=off).

namespace ink::maths {

namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts of 33 bits: k times the first two is exact for |k| < 2^20.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// ln 2 in two parts, the first with 32 bits; 1 / ln 2.
constexpr double kLn2Hi = 0x1.62e42feep-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;

// sin r and cos r for |r| <= pi/4 by their Taylor series, cut where the next
// term is below 2^-70 of the result.
double SinKernel(double r) {
    const double z = r * r;
    if (z == 0.0)  // keeps the sign of a zero
        return r;
    double p = -1.0 / 121645100408832000.0;  // -1/19!
    p = p * z + 1.0 / 355687428096000.0;
    p = p * z - 1.0 / 1307674368000.0;
    p = p * z + 1.0 / 6227020800.0;
    p = p * z - 1.0 / 39916800.0;
    p = p * z + 1.0 / 362880.0;
    p = p * z - 1.0 / 5040.0;
    p = p * z + 1.0 / 120.0;
    p = p * z - 1.0 / 6.0;
    return r + r * z * p;
}

double CosKernel(double r) {
    const double z = r * r;
    double p = 1.0 / 6402373705728000.0;  // 1/18!
    p = p * z - 1.0 / 20922789888000.0;
    p = p * z + 1.0 / 87178291200.0;
    p = p * z - 1.0 / 479001600.0;
    p = p * z + 1.0 / 3628800.0;
    p = p * z - 1.0 / 40320.0;
    p = p * z + 1.0 / 720.0;
    p = p * z - 1.0 / 24.0;
    p = p * z + 0.5;
    return 1.0 - z * p;
}

// x = q * pi/2 + r with |r| <= pi/4 (about, for large x); q in 0..3.
struct Reduced {
    double r;
    int quadrant;
};

Reduced ReduceQuarterTurns(double x) {
    const double k = std::floor(x * kTwoOverPi + 0.5);
    const double r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    const int q = static_cast<int>(std::fmod(k, 4.0));
    return {r, q < 0 ? q + 4 : q};
}

// sin x and cos x in double for a finite x.
void SinCosDouble(double x, double* s, double* c) {
    const Reduced red = ReduceQuarterTurns(x);
    const double sr = SinKernel(red.r), cr = CosKernel(red.r);
    switch (red.quadrant) {
        case 0:
            *s = sr, *c = cr;
            break;
        case 1:
            *s = cr, *c = -sr;
            break;
        case 2:
            *s = -sr, *c = -cr;
            break;
        default:
            *s = -cr, *c = sr;
            break;
    }
}

// atan t for 0 <= t <= 1: two halvings of the angle bring t under
// tan(pi/16) = 0.199, where the series needs fourteen terms.
double AtanUnit(double t) {
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double z = t * t;
    double p = -1.0 / 27.0;
    for (int n = 25; n >= 3; n -= 2)
        p = p * z + ((n / 2) % 2 == 0 ? 1.0 : -1.0) / n;
    return 4.0 * (t + t * z * p);
}

// The angle of (x, y) for x, y >= 0, not both zero, both finite.
double AtanQuadrant(double y, double x) {
    return y <= x ? AtanUnit(y / x) : kHalfPi - AtanUnit(x / y);
}

// atan2 for finite y and x, neither of them zero.
double Atan2Double(double y, double x) {
    const double a = AtanQuadrant(std::fabs(y), std::fabs(x));
    const double angle = x < 0.0 ? kPi - a : a;
    return y < 0.0 ? -angle : angle;
}

}  // namespace

float Sin(float x) {
    if (!std::isfinite(x))
        return x - x;
    double s = 0.0, c = 0.0;
    SinCosDouble(x, &s, &c);
    return static_cast<float>(s);
}

float Cos(float x) {
    if (!std::isfinite(x))
        return x - x;
    double s = 0.0, c = 0.0;
    SinCosDouble(x, &s, &c);
    return static_cast<float>(c);
}

void SinCos(float x, float* sine, float* cosine) {
    if (!std::isfinite(x)) {
        *sine = *cosine = x - x;
        return;
    }
    double s = 0.0, c = 0.0;
    SinCosDouble(x, &s, &c);
    *sine = static_cast<float>(s);
    *cosine = static_cast<float>(c);
}

float Tan(float x) {
    if (!std::isfinite(x))
        return x - x;
    double s = 0.0, c = 0.0;
    SinCosDouble(x, &s, &c);
    return static_cast<float>(s / c);
}

float Atan(float x) {
    if (std::isnan(x))
        return x;
    if (std::isinf(x))
        return static_cast<float>(std::copysign(kHalfPi, x));
    const double a = std::fabs(static_cast<double>(x));
    const double angle = a <= 1.0 ? AtanUnit(a) : kHalfPi - AtanUnit(1.0 / a);
    return static_cast<float>(std::copysign(angle, x));
}

float Atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y))
        return x + y;
    const double sign = std::copysign(1.0, y);
    if (y == 0.0f)  // toward +x: +-0; toward -x (or -0): +-pi
        return static_cast<float>(std::signbit(x) ? sign * kPi : sign * 0.0);
    if (std::isinf(y)) {
        if (std::isinf(x))
            return static_cast<float>(sign * (x > 0.0f ? kPi / 4.0 : 3.0 * kPi / 4.0));
        return static_cast<float>(sign * kHalfPi);
    }
    if (std::isinf(x))
        return static_cast<float>(x > 0.0f ? sign * 0.0 : sign * kPi);
    if (x == 0.0f)
        return static_cast<float>(sign * kHalfPi);
    return static_cast<float>(Atan2Double(y, x));
}

float Asin(float x) {
    if (!(std::fabs(x) <= 1.0f))
        return std::numeric_limits<float>::quiet_NaN();
    const double d = x;
    const double across = std::sqrt((1.0 - d) * (1.0 + d));
    if (across == 0.0)
        return static_cast<float>(std::copysign(kHalfPi, d));
    return static_cast<float>(std::copysign(AtanQuadrant(std::fabs(d), across), d));
}

float Acos(float x) {
    if (!(std::fabs(x) <= 1.0f))
        return std::numeric_limits<float>::quiet_NaN();
    const double d = x;
    const double across = std::sqrt((1.0 - d) * (1.0 + d));
    if (d == 0.0)
        return static_cast<float>(kHalfPi);
    const double a = AtanQuadrant(across, std::fabs(d));
    return static_cast<float>(d < 0.0 ? kPi - a : a);
}

float Exp(float x) {
    if (std::isnan(x))
        return x;
    // Beyond these e^x is no float: above, it rounds to inf; below, to 0.
    if (x > 89.0f)
        return std::numeric_limits<float>::infinity();
    if (x < -104.0f)
        return 0.0f;
    const double d = x;
    const double k = std::floor(d * kInvLn2 + 0.5);
    const double r = (d - k * kLn2Hi) - k * kLn2Lo;
    // The Taylor series to r^14 / 14!, nested: 1 + r (1 + r/2 (1 + r/3 (...))).
    double p = 1.0;
    for (double n = 14.0; n >= 1.0; n -= 1.0)
        p = 1.0 + r * p / n;
    // Multiply by 2^k, built from its bits: k is within [-151, 129].
    const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(k) + 1023) << 52;
    double scale = 0.0;
    std::memcpy(&scale, &bits, sizeof scale);
    const double e = p * scale;
    // Over the largest float by half an ulp or more: inf, as rounding would give.
    if (e >= 0x1.ffffffp127)
        return std::numeric_limits<float>::infinity();
    return static_cast<float>(e);
}

}  // namespace ink::maths
