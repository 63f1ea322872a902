// The FFT at the engine's sizes beside FFTW (when it is installed; it is the yardstick only): the
// 512-point complex transform of the spectrum, the 128-point complex transform of the spectral
// filters, their 256-sample real transform (the 128-point transform and the even/odd split), and the
// inverse complex transforms.
#include "cantabo_fft.h"
#include "cantabo_fftfilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#if CANTABO_BENCH_FFTW
#include <fftw3.h>
#endif

namespace
{
std::vector<float> signal(unsigned int aFloats)
{
	std::vector<float> v(aFloats);
	for (unsigned int i = 0; i < aFloats; i++)
		v[i] = (float)sin(0.1 * i) + 0.25f * (float)cos(0.37 * i);
	return v;
}

// Arguments: complex points.
template <void (*TRANSFORM)(float *, unsigned int)> void complexTransform(benchmark::State &aState)
{
	unsigned int floats = 2 * (unsigned int)aState.range(0);
	std::vector<float> input = signal(floats), work(floats);
	for (auto _ : aState)
	{
		memcpy(work.data(), input.data(), floats * sizeof(float));
		TRANSFORM(work.data(), floats);
		benchmark::DoNotOptimize(work.data());
	}
}
void BM_FFTComplex(benchmark::State &aState)
{
	complexTransform<Cantabo::FFT::fft>(aState);
}
BENCHMARK(BM_FFTComplex)->ArgName("points")->Arg(128)->Arg(512);

// The inverse, with its 1 / N scaling (FFTW's inverse below leaves it out, so it does a little less).
void BM_IFFTComplex(benchmark::State &aState)
{
	complexTransform<Cantabo::FFT::ifft>(aState);
}
BENCHMARK(BM_IFFTComplex)->ArgName("points")->Arg(128)->Arg(512);

void BM_FFTReal256(benchmark::State &aState)
{
	std::vector<float> input = signal(Cantabo::FFT_FRAME), work(Cantabo::FFT_FRAME);
	for (auto _ : aState)
	{
		memcpy(work.data(), input.data(), Cantabo::FFT_FRAME * sizeof(float));
		Cantabo::FFT::fft(work.data(), Cantabo::FFT_FRAME);
		float nyquist;
		Cantabo::FFT::realSpectrumFromPacked(work.data(), Cantabo::FFT_BINS, nyquist);
		benchmark::DoNotOptimize(work.data());
		benchmark::DoNotOptimize(nyquist);
	}
}
BENCHMARK(BM_FFTReal256);

#if CANTABO_BENCH_FFTW
void fftwComplex(benchmark::State &aState, int aDirection)
{
	int points = (int)aState.range(0);
	std::vector<float> input = signal(2 * points);
	fftwf_complex *work = fftwf_alloc_complex(points);
	fftwf_plan plan = fftwf_plan_dft_1d(points, work, work, aDirection, FFTW_MEASURE);
	for (auto _ : aState)
	{
		memcpy(work, input.data(), 2 * points * sizeof(float));
		fftwf_execute(plan);
		benchmark::DoNotOptimize(work);
	}
	fftwf_destroy_plan(plan);
	fftwf_free(work);
}
void BM_FFTWComplex(benchmark::State &aState)
{
	fftwComplex(aState, FFTW_FORWARD);
}
BENCHMARK(BM_FFTWComplex)->ArgName("points")->Arg(128)->Arg(512);

void BM_FFTWInverseComplex(benchmark::State &aState)
{
	fftwComplex(aState, FFTW_BACKWARD);
}
BENCHMARK(BM_FFTWInverseComplex)->ArgName("points")->Arg(128)->Arg(512);

void BM_FFTWReal256(benchmark::State &aState)
{
	const int samples = (int)Cantabo::FFT_FRAME;
	std::vector<float> input = signal(samples);
	float *in = fftwf_alloc_real(samples);
	fftwf_complex *out = fftwf_alloc_complex(samples / 2 + 1);
	fftwf_plan plan = fftwf_plan_dft_r2c_1d(samples, in, out, FFTW_MEASURE);
	for (auto _ : aState)
	{
		memcpy(in, input.data(), samples * sizeof(float));
		fftwf_execute(plan);
		benchmark::DoNotOptimize(out);
	}
	fftwf_destroy_plan(plan);
	fftwf_free(in);
	fftwf_free(out);
}
BENCHMARK(BM_FFTWReal256);
#endif
} // namespace
