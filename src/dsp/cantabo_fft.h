// In-place complex FFT on interleaved float buffers (element 2k real part, 2k + 1 imaginary part).
#pragma once

namespace Cantabo
{
namespace FFT
{
constexpr unsigned int MIN_FLOATS = 4;              // smallest transform: 2 complex points
constexpr unsigned int SPECTRUM_FFT_FLOATS = 1024; // the engine's and a bus's spectrum transform
constexpr unsigned int FILTER_FFT_FLOATS = 256;     // the spectral filters' frame transform

// Forward transform of aSize floats (aSize / 2 complex points, aSize a power of two of at least 4):
// X[k] = sum over j of x[j] e^(-2 pi i j k / N), natural order in and out, unscaled.
// Other sizes leave the buffer unchanged.
void fft(float *aBuffer, unsigned int aSize);
// Inverse transform, including the 1 / N scaling: ifft after fft restores the input.
void ifft(float *aBuffer, unsigned int aSize);
void fft1024(float *aBuffer);
void fft256(float *aBuffer);
void ifft256(float *aBuffer);
} // namespace FFT
} // namespace Cantabo
