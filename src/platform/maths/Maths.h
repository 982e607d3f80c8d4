// The game's own float maths functions: the same results bit for bit on
// every build, whatever the C library under it (glibc on the desktop,
// Emscripten's libc in the page). LibmOverride.cpp installs them under the C
// library's names, so Box2D, glm and our own code all call these.
//
// Each works in double precision and rounds once to float: the result is the
// correctly rounded one but in rare cases (where the true value lies within
// about 2^-50 of the middle between two floats), and never off by more than
// 0.501 ulp. Sin, Cos and Tan reduce their argument with 99 bits of pi/2,
// accurate up to |x| = 1.6e6 (2^20 quarter turns); beyond that they lose
// accuracy, still equally on every build. Special values follow C's Annex F
// (NaN in, NaN out; sin(inf) is NaN; atan2 of zeros and infinities by quadrant;
// exp overflows to inf and underflows to 0).
#pragma once

namespace ink::maths {

/// Sine of x radians.
float Sin(float x);
/// Cosine of x radians.
float Cos(float x);
/// Sine and cosine of x radians at once; the same values as Sin and Cos.
void SinCos(float x, float* sine, float* cosine);
/// Tangent of x radians.
float Tan(float x);
/// Arc sine in [-pi/2, pi/2]; NaN outside [-1, 1].
float Asin(float x);
/// Arc cosine in [0, pi]; NaN outside [-1, 1].
float Acos(float x);
/// Arc tangent in [-pi/2, pi/2].
float Atan(float x);
/// The angle of the point (x, y) in [-pi, pi].
float Atan2(float y, float x);
/// e to the power x.
float Exp(float x);

}  // namespace ink::maths
