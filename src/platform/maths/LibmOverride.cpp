// The C library's float maths functions, defined by the game: a definition in
// the executable takes the place of the C library's for every caller, our
// code, glm's templates and Box2D alike (Debian's shared libbox2d calls sinf,
// cosf, sincosf, atan2f and expf through the dynamic linker, which finds the
// executable's first; the browser build links everything statically). So a
// step of the simulation gives the same bits on the desktop and in the page.
// The functions whose results IEEE 754 fixes exactly (sqrtf, fmodf,
// remainderf, floorf, lroundf...) stay the C library's.

#include <math.h>

#include "platform/maths/Maths.h"

// Each definition says what its declaration says of throwing: glibc's
// headers declare these noexcept (its __THROW), Emscripten's libc does not.
#ifndef __THROW
#define __THROW
#endif

extern "C" {

float sinf(float x) __THROW {
    return ink::maths::Sin(x);
}

float cosf(float x) __THROW {
    return ink::maths::Cos(x);
}

// GCC turns a sine and a cosine of the same angle into one call of this.
void sincosf(float x, float* sine, float* cosine) __THROW {
    ink::maths::SinCos(x, sine, cosine);
}

float tanf(float x) __THROW {
    return ink::maths::Tan(x);
}

float asinf(float x) __THROW {
    return ink::maths::Asin(x);
}

float acosf(float x) __THROW {
    return ink::maths::Acos(x);
}

float atanf(float x) __THROW {
    return ink::maths::Atan(x);
}

float atan2f(float y, float x) __THROW {
    return ink::maths::Atan2(y, x);
}

float expf(float x) __THROW {
    return ink::maths::Exp(x);
}

}  // extern "C"
