// A sine for synthesizers that round it to float: the same float as (float)std::sin(aAngle), in a
// fraction of the time for the angles an oscillator produces.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Cantabo
{
// Angles from 0 to this (radians) take the fast way; any other angle goes to std::sin.
constexpr double FLOAT_SINE_FAST_LIMIT = 6.3;

namespace FloatSine
{
constexpr double TWO_OVER_PI = 6.36619772367581382433e-01;
// Pi / 2 in two parts: the first 33 bits (so that n times it is exact for n up to 4) and the rest.
constexpr double HALF_PI_HIGH = 1.57079632673412561417e+00;
constexpr double HALF_PI_LOW = 6.07710050650619224932e-11;

// Minimax polynomials on [-pi/4, pi/4]: sin r = r + r^3 (S1 + S2 r^2 + ...), cos r = 1 - r^2 / 2 +
// r^4 (C1 + C2 r^2 + ...), each within an ulp of double.
constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
				 S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
				 S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
				 C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
				 C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;

// The result's error against the true sine, relative and absolute: the reduction (an ulp of r and
// the second part's rounding), the polynomial (a few ulps), and the library's own sine (an ulp),
// with a threefold margin.
constexpr double RELATIVE_BOUND = 2e-15;
constexpr double ABSOLUTE_BOUND = 1e-24;

constexpr uint32_t EXPONENT_BITS = 0x7F800000;
constexpr uint32_t MANTISSA_BITS = 0x007FFFFF;
constexpr float HALF_ULP = 1.0f / (1 << 24); // half an ulp of a float, relative to its binade's start

// Half the gap from aValue to its neighbouring float on the side of aTowards (0 for 0 and
// subnormals, which therefore always go to std::sin).
inline double halfGap(float aValue, double aTowards)
{
	uint32_t bits;
	memcpy(&bits, &aValue, sizeof(bits));
	const uint32_t exponentBits = bits & EXPONENT_BITS;
	float binade;
	memcpy(&binade, &exponentBits, sizeof(binade));
	double gap = (double)binade * HALF_ULP;
	// Below a power of two the floats lie twice as close.
	if ((bits & MANTISSA_BITS) == 0 && std::fabs(aTowards) < std::fabs((double)aValue))
		gap *= 0.5;
	return gap;
}
} // namespace FloatSine

// (float)std::sin(aAngle), bit for bit. The sine is worked out in double by a short polynomial and
// rounded to float; where the double lies so near the midpoint between two floats that the
// polynomial's error bound (added to the library's) could put it on the other side, std::sin decides.
inline float floatSine(double aAngle)
{
	using namespace FloatSine;
	if (!(aAngle >= 0 && aAngle <= FLOAT_SINE_FAST_LIMIT))
		return (float)std::sin(aAngle);
	const int n = (int)(aAngle * TWO_OVER_PI + 0.5);
	// Exact up to the second part's rounding: n * HALF_PI_HIGH is exact and lies within a factor of
	// two of the angle.
	const double r = (aAngle - n * HALF_PI_HIGH) - n * HALF_PI_LOW;
	// The polynomials in Estrin's form: short chains of dependent operations.
	const double z = r * r;
	const double z2 = z * z;
	double y;
	if (n & 1)
	{
		const double tail = (C1 + z * C2) + z2 * ((C3 + z * C4) + z2 * (C5 + z * C6));
		const double hz = 0.5 * z;
		const double w = 1.0 - hz;
		y = w + (((1.0 - w) - hz) + z2 * tail);
	}
	else
		y = r + z * r * ((S1 + z * S2) + z2 * ((S3 + z * S4) + z2 * (S5 + z * S6)));
	if (n & 2)
		y = -y;
	const float f = (float)y;
	const double offset = std::fabs(y - (double)f); // exact: y and f lie within a factor of two
	if (offset + std::fabs(y) * RELATIVE_BOUND + ABSOLUTE_BOUND < halfGap(f, y))
		return f;
	return (float)std::sin(aAngle);
}
} // namespace Cantabo
