// The mixer's output stage and voice stage against values computed from the mixing rules.
#include "test_mixer_support.h"
#include "cantabo_mixer.h"

#include <functional>
#include <limits>
#include <thread>

using namespace MixerTest;
using CantaboTest::TestSource;

namespace
{
// Square root of one half: the gain a centred voice has on each of two channels, so that the
// squares of both gains add up to one.
constexpr float EQUAL_POWER = 0.70710677f;

class Mixer : public OfflineEngine
{
};

// The voice keeps its default centred pan, so each channel gets 0.5 * 0.7071 * 0.95, about 0.336.
// Flags of 0 select the hard clipper, which leaves values between -1 and 1 as they are.
TEST_F(Mixer, CentredMonoVoiceReachesBothChannelsAtEqualPower)
{
	start(2, 0);
	engine().setPostClipScaler(0.95f);
	TestSource source(constant(0.5f));
	engine().play(source);
	std::vector<float> out = mix(300);
	float expected = 0.5f * EQUAL_POWER * 0.95f;
	for (unsigned int j = 0; j < 300; j++)
	{
		ASSERT_FLOAT_EQ(out[2 * j], expected) << j;
		ASSERT_FLOAT_EQ(out[2 * j + 1], expected) << j;
	}
}

// One input level for the clipper. The input arrives at unity gain, so mInput is exactly the sum
// that is clipped.
struct ClipCase
{
	const char *mName;
	unsigned int mFlags;
	float mInput;
	float mExpected; // before the post-clip scaler of 0.95
};

class MixerClip : public OfflineEngine, public ::testing::WithParamInterface<ClipCase>
{
};

// The scaler is applied after the clipper, so the largest possible output is 0.95 times the
// clipped value and not 1. HardAbove, for example, goes 1.5 -> 1.0 -> 0.95.
TEST_P(MixerClip, ClipsTheScaledSum)
{
	const ClipCase &c = GetParam();
	start(1, c.mFlags);
	engine().setPostClipScaler(0.95f);
	TestSource source(constant(c.mInput));
	handle h = engine().play(source);
	setGains(h, {1.0f});
	std::vector<float> out = mix(64);
	for (float v : out)
		ASSERT_FLOAT_EQ(v, c.mExpected * 0.95f);
}

// The soft curve is 0.87x - 0.1x^3 up to a knee at 1.65, where it reaches 1.4355 - 0.4492125 =
// 0.9862875 and then stays flat; the negative side mirrors it. At 1.0 it gives 0.77 and at 0.5 it
// gives 0.4225. Without the flag the sum is cut at -1 and 1.
INSTANTIATE_TEST_SUITE_P(Cases, MixerClip,
	::testing::Values(ClipCase{"SoftAboveKnee", Cantabo::FLAG_ROUNDOFF_CLIP, 2.0f, 0.9862875f},
		ClipCase{"SoftBelowKnee", Cantabo::FLAG_ROUNDOFF_CLIP, -2.0f, -0.9862875f},
		ClipCase{"SoftAtOne", Cantabo::FLAG_ROUNDOFF_CLIP, 1.0f, 0.77f},
		ClipCase{"SoftCubic", Cantabo::FLAG_ROUNDOFF_CLIP, 0.5f, 0.87f * 0.5f - 0.1f * 0.125f},
		ClipCase{"HardAbove", 0, 1.5f, 1.0f}, ClipCase{"HardBelow", 0, -3.0f, -1.0f},
		ClipCase{"HardInside", 0, 0.25f, 0.25f}),
	[](const ::testing::TestParamInfo<ClipCase> &aInfo) { return std::string(aInfo.param.mName); });

TEST_F(Mixer, SoftClipIsContinuousAtTheKnee)
{
	start(1, Cantabo::FLAG_ROUNDOFF_CLIP);
	// Just below the knee at 1.65. The slope there is about 0.053, so the result must lie some
	// 0.000005 under the flat value: close enough for the tolerance, yet still strictly less.
	float inside = 1.6499f;
	TestSource source(constant(inside));
	handle h = engine().play(source);
	setGains(h, {1.0f});
	std::vector<float> out = mix(16);
	EXPECT_NEAR(out[0], 0.9862875f, 1e-4);
	EXPECT_LT(out[0], 0.9862875f);
}

TEST_F(Mixer, PointResamplerAtEqualRatesReproducesTheSourceOverManyBlocks)
{
	start(1);
	TestSource source(smooth);
	handle h = engine().play(source);
	setGains(h, {1.0f});
	std::vector<float> all;
	// Uneven sizes put the joins at frames 1000, 1001, 1512 and 5608, none of them on a multiple
	// of the 512-frame source block. The read position has to carry over from call to call, or a
	// sample would be lost or repeated.
	for (unsigned int frames : {1000u, 1u, 511u, 4096u, 700u})
	{
		std::vector<float> out = mix(frames);
		all.insert(all.end(), out.begin(), out.end());
	}
	// Exact comparison is possible because nearest sampling at equal rates and unity gain does no
	// rounding.
	for (unsigned int j = 0; j < all.size(); j++)
		ASSERT_EQ(all[j], smooth(j, 0)) << j;
}

TEST_F(Mixer, RequestLargerThanTheWorkSizeIsMixedInPieces)
{
	start(2);
	TestSource source(smooth, 0, 2);
	handle h = engine().play(source);
	setGains(h, {1.0f, 1.0f});
	// Two full passes and a remainder of 123 frames, so both a join between full passes and a
	// short last pass are covered.
	unsigned int frames = engine().mWorkFrames * 2 + 123;
	std::vector<float> out = mix(frames);
	for (unsigned int j = 0; j < frames; j++)
	{
		ASSERT_EQ(out[2 * j], smooth(j, 0)) << j;
		ASSERT_EQ(out[2 * j + 1], smooth(j, 1)) << j;
	}
}

// start() is left out on purpose, so the engine has no mixing buffers. The outputs are filled with
// 7 beforehand to prove that silence is really written and not just left in place.
TEST_F(Mixer, EngineWithoutBuffersMixesSilence)
{
	TestSource source(constant(0.5f));
	engine().play(source);
	std::vector<float> out(512 * 2, 7.0f);
	engine().mix(out.data(), 512);
	for (float v : out)
		ASSERT_EQ(v, 0.0f);
	std::vector<short> out16(64 * 2, 7);
	engine().mixSigned16(out16.data(), 64);
	for (short v : out16)
		ASSERT_EQ(v, 0);
}

// The gains are not set here, so the centred gain of output 0 applies to both voice channels:
// (0.25 + 0.5) * 0.7071, about 0.53. The channels are added, not averaged.
TEST_F(Mixer, StereoVoiceOnMonoOutputSumsBothChannelsWithTheFirstGain)
{
	start(1);
	TestSource source([](unsigned long long, unsigned int c) { return c == 0 ? 0.25f : 0.5f; }, 0, 2);
	engine().play(source);
	std::vector<float> out = mix(100);
	for (float v : out)
		ASSERT_FLOAT_EQ(v, 0.25f * EQUAL_POWER + 0.5f * EQUAL_POWER);
}

// Silence for the delay, then the source from its first sample, however the blocks fall.
TEST_F(Mixer, DelaySamplesPrecedeTheVoiceAcrossBlocks)
{
	// The delays end on a block edge (512 and 256), inside the first block (100) or inside a later
	// one: 700 frames in blocks of 300 leave two blocks silent, and the source starts at frame 100
	// of the third. A delay of 0 must add nothing.
	struct Case
	{
		unsigned int mDelay;
		std::vector<unsigned int> mBlocks;
	} cases[] = {{512, {256, 256, 256}}, {100, {256}}, {700, {300, 300, 300}}, {256, {256, 10}}, {0, {50}}};
	for (const Case &c : cases)
	{
		std::unique_ptr<Cantabo::Cantabo> engine(new Cantabo::Cantabo);
		CantaboTest::initOffline(*engine, 44100, 2048, 1, 0);
		engine->setPostClipScaler(1.0f);
		engine->setMainResampler(Cantabo::RESAMPLE_NEAREST);
		TestSource source(ramp);
		handle h = engine->play(source);
		engine->setPanAbsolute(h, 1.0f, 1.0f);
		// Panning only moves the target gain. The running gain is set to it as well, under the
		// engine's lock, so that no ramp blurs the exact comparison below. Each engine plays one
		// voice, which is in slot 0.
		CANTABO_LOCKED(*engine, engine->mVoiceSlots[0]->mRampChannelVolume[0] = 1.0f);
		engine->setDelaySamples(h, c.mDelay);
		// Counts output frames over all blocks of the case, so the expected source position does
		// not depend on where the blocks are split.
		unsigned int k = 0;
		for (unsigned int frames : c.mBlocks)
		{
			std::vector<float> out = CantaboTest::mixFrames(*engine, frames);
			for (unsigned int j = 0; j < frames; j++, k++)
				ASSERT_EQ(out[j], k < c.mDelay ? 0.0f : ramp(k - c.mDelay, 0)) << "delay " << c.mDelay << " sample " << k;
		}
	}
}

TEST_F(Mixer, VolumeChangeRampsOverOneBlockThenStaysSilent)
{
	start(1);
	TestSource source(constant(1.0f));
	handle h = engine().play(source);
	setGains(h, {1.0f});
	// Plays one block at full volume, so that the fall starts from a settled gain of 1.
	mix(256);
	engine().setVolume(h, 0.0f);
	std::vector<float> fall = mix(256);
	// The ramp steps before it is applied: frame 0 already has 255/256 and the last frame reaches
	// the target. The following block must then be exactly zero, with no remainder of the ramp.
	for (unsigned int j = 0; j < 256; j++)
		ASSERT_NEAR(fall[j], 1.0f - (j + 1) / 256.0f, 1e-6) << j;
	EXPECT_NEAR(fall[255], 0.0f, 1e-6);
	for (float v : mix(256))
		ASSERT_EQ(v, 0.0f);
}

TEST_F(Mixer, GlobalVolumeFadeRampsAcrossTheBlockStride)
{
	start(1);
	TestSource source(constant(0.5f));
	handle h = engine().play(source);
	setGains(h, {1.0f});
	engine().fadeGlobalVolume(0.0f, 1.0);
	// The ramp is spread over the padded stride and not over the requested frames, so the last
	// frame heard stops a little short of the volume that getGlobalVolume() reports.
	const unsigned int frames = 2205; // a twentieth of a second, stride 2208
	std::vector<float> out = mix(frames);
	float v1 = engine().getGlobalVolume();
	EXPECT_NEAR(v1, 0.95f, 1e-5);
	// One twentieth of a one-second fade from 1 to 0 leaves 0.95. Unlike a voice's gain ramp, this
	// one starts at the old volume: frame 0 is still at 1.0 and frame j has moved j steps.
	float step = (v1 - 1.0f) / 2208.0f;
	for (unsigned int j = 0; j < frames; j += 97)
		ASSERT_NEAR(out[j], 0.5f * (1.0f + j * step), 1e-6) << j;
}

TEST_F(Mixer, GlobalVolumeFadeHoldsItsEndValue)
{
	start(1);
	// The fade lasts 2205 frames and ends within the second of the five calls. The calls after it
	// must neither overshoot nor move the volume again.
	engine().fadeGlobalVolume(0.25f, 0.05);
	for (int i = 0; i < 5; i++)
		mix(2048);
	EXPECT_EQ(engine().getGlobalVolume(), 0.25f);
	EXPECT_EQ(CANTABO_LOCKED(engine(), engine().mGlobalVolumeFade.mActive), Cantabo::Fader::FINISHED);
}

// One sample value and the scaler applied after clipping. As the scaler may exceed 1, the
// conversion to 16 bits has to saturate by itself even though the mix is already clipped.
struct Signed16Case
{
	const char *mName;
	float mSource;
	float mScaler;
	short mExpected;
};

class MixerSigned16 : public OfflineEngine, public ::testing::WithParamInterface<Signed16Case>
{
};

TEST_P(MixerSigned16, TruncatesAndSaturates)
{
	const Signed16Case &c = GetParam();
	start(2);
	engine().setPostClipScaler(c.mScaler);
	TestSource source(constant(c.mSource));
	handle h = engine().play(source);
	setGains(h, {1.0f, 1.0f});
	std::vector<short> out(40 * 2);
	engine().mixSigned16(out.data(), 40);
	for (short v : out)
		ASSERT_EQ(v, c.mExpected);
}

// The factor is 32767 and fractions are dropped: 0.95 gives 31128.65 -> 31128, and -0.5 gives
// -16383.5 -> -16383, where rounding down would give -16384. The low end saturates at -32768.
// Converting a NaN to an integer is undefined in C++, so it has to become 0 first.
INSTANTIATE_TEST_SUITE_P(Cases, MixerSigned16,
	::testing::Values(Signed16Case{"FullScale", 1.0f, 0.95f, 31128}, Signed16Case{"Negative", -1.0f, 0.95f, -31128},
		Signed16Case{"TruncatesTowardsZero", -0.5f, 1.0f, -16383}, Signed16Case{"SaturatesHigh", 1.0f, 2.0f, 32767},
		Signed16Case{"SaturatesLow", -1.0f, 3.0f, -32768},
		Signed16Case{"NotANumberIsSilence", std::numeric_limits<float>::quiet_NaN(), 1.0f, 0}),
	[](const ::testing::TestParamInfo<Signed16Case> &aInfo) { return std::string(aInfo.param.mName); });

TEST_F(Mixer, VisualizationRecordsPeaksAndMonoSum)
{
	start(2, Cantabo::FLAG_VISUALIZATION);
	// The left channel cycles through 0, 0.1 and 0.2 while the right one stays at -0.2, so both
	// peaks are 0.2 only if the peak is taken from absolute values.
	TestSource source([](unsigned long long n, unsigned int c) { return c == 0 ? 0.1f * (float)(n % 3) : -0.2f; },
		0, 2);
	handle h = engine().play(source);
	setGains(h, {1.0f, 1.0f});
	mix(100); // shorter than 256: repeated to fill the wave
	EXPECT_FLOAT_EQ(engine().getApproximateVolume(0), 0.2f);
	EXPECT_FLOAT_EQ(engine().getApproximateVolume(1), 0.2f);
	EXPECT_EQ(engine().getApproximateVolume(2), 0.0f);
	float *wave = engine().waveSnapshot();
	// Entry 100 must be frame 0 again. A wave that simply ran on would hold frame 100 there, whose
	// left value is 0.1 instead of 0.
	for (unsigned int i = 0; i < 256; i++)
		ASSERT_FLOAT_EQ(wave[i], 0.1f * (float)((i % 100) % 3) - 0.2f) << i;

	float *spectrum = engine().computeSpectrum();
	double sum = 0;
	for (unsigned int i = 0; i < 256; i++)
		sum += wave[i];
	// Bin 0 of a transform is the plain sum of its samples. The sum is negative here and the
	// spectrum holds magnitudes, hence the fabs.
	EXPECT_NEAR(spectrum[0], std::fabs(sum), 1e-3);
}

// The spectrum is the magnitude of the 512-point transform of the 256 recorded samples followed by
// 256 zeros: every one of its 256 bins, against the transform computed directly.
TEST_F(Mixer, SpectrumIsTheZeroPaddedTransformOfTheWave)
{
	start(1, Cantabo::FLAG_VISUALIZATION);
	TestSource source([](unsigned long long n, unsigned int) {
		return (float)(0.4 * sin(0.29 * (double)n) + 0.2 * cos(1.9 * (double)n));
	});
	handle h = engine().play(source);
	setGains(h, {1.0f});
	mix(300);
	// Two calls supply the two ends of one range, so waveSnapshot() must return the same buffer
	// each time. The samples are copied so that the transform below works on its own data.
	std::vector<float> wave(engine().waveSnapshot(), engine().waveSnapshot() + 256);
	const float *spectrum = engine().computeSpectrum();
	const double pi = 3.14159265358979323846;
	for (unsigned int k = 0; k < 256; k++)
	{
		double re = 0, im = 0;
		// The sum stops at 256 although the transform has 512 points, because the padded second
		// half adds only zeros. The length still shows in the angle, which is divided by 512.
		for (unsigned int j = 0; j < 256; j++)
		{
			re += wave[j] * cos(2 * pi * j * k / 512);
			im -= wave[j] * sin(2 * pi * j * k / 512);
		}
		ASSERT_NEAR(spectrum[k], sqrt(re * re + im * im), 1e-3) << "bin " << k;
	}
}

TEST_F(Mixer, ZeroSamplesMixesNothing)
{
	start(2, Cantabo::FLAG_VISUALIZATION);
	TestSource source(constant(0.5f));
	handle h = engine().play(source);
	// With a count of 0 the output pointer may be null. The call must not write to the buffer,
	// advance the voice or record a peak.
	engine().mix(nullptr, 0);
	float out[2] = {3, 3};
	engine().mix(out, 0);
	EXPECT_EQ(out[0], 3.0f);
	EXPECT_EQ(engine().getStreamTime(h), 0.0);
	EXPECT_EQ(engine().getApproximateVolume(0), 0.0f);
}

TEST_F(Mixer, FinishedVoiceEndsAfterItsLastBlockAndPadsWithSilence)
{
	start(1);
	TestSource source(ramp, 700);
	handle h = engine().play(source);
	setGains(h, {1.0f});
	// A single call covers the end of the sound: 700 frames of source, then 300 of silence. The
	// voice is already released when that call returns.
	std::vector<float> out = mix(1000);
	for (unsigned int j = 0; j < 700; j++)
		ASSERT_EQ(out[j], ramp(j, 0));
	for (unsigned int j = 700; j < 1000; j++)
		ASSERT_EQ(out[j], 0.0f);
	EXPECT_FALSE(engine().isValidVoiceHandle(h));
}

// A short sound at a low rate spans many output blocks from a single source block: it must be heard
// to its last sample before the voice ends, whatever the output block size.
TEST_F(Mixer, ShortLowRateSoundIsHeardToItsEnd)
{
	for (unsigned int blockFrames : {256u, 1000u, 4096u})
	{
		SCOPED_TRACE(blockFrames);
		mEngine.reset(new Cantabo::Cantabo);
		start(1);
		// 441 samples fit into one source block but last about 4410 output frames, so running out
		// of source data must not end the voice while its last block is still being played.
		TestSource source(constant(1.0f), 441, 1, 4410.0f); // 0.1 s
		handle h = engine().play(source);
		setGains(h, {1.0f});
		std::vector<float> out;
		while (out.size() < 6000)
		{
			std::vector<float> part = mix(blockFrames);
			out.insert(out.end(), part.begin(), part.end());
		}
		unsigned int heard = 0;
		for (float v : out)
			heard += v != 0.0f;
		// Every output position whose source index lies inside the 441 samples is heard.
		const unsigned long long step = (unsigned long long)floor((4410.0f / 44100.0f) * 1048576.0);
		// Positions have 20 fractional bits. The step is 104857.6 cut to 104857, and the division
		// is rounded up because the position 0 counts too: 4411 frames, one more than the plain
		// rate ratio of 10 suggests. The 6000 frames mixed are enough to hold them.
		EXPECT_EQ(heard, ((441ull << 20) + step - 1) / step);
		EXPECT_FALSE(engine().isValidVoiceHandle(h));
	}
}

TEST_F(Mixer, LoopingVoiceRestartsAtItsLoopPointWithoutDisturbingItsBlock)
{
	start(1);
	const unsigned long long length = 1300;
	TestSource source(ramp, length);
	source.setLooping(true);
	source.setLoopPoint(0.01);
	handle h = engine().play(source);
	setGains(h, {1.0f});
	// Several calls, so that a restart lands where this call's outputs are already resampled.
	std::vector<float> out;
	for (unsigned int frames : {1000u, 1500u, 1500u})
	{
		std::vector<float> part = mix(frames);
		out.insert(out.end(), part.begin(), part.end());
	}
	// The loop point is frame 441, so each repeat has 859 frames. The restarts come at output
	// frames 1300, 2159, 3018 and 3877: two inside the second call and two inside the third.
	unsigned long long loopStart = (unsigned long long)floor(44100.0 * 0.01);
	unsigned long long position = 0;
	for (unsigned int j = 0; j < out.size(); j++)
	{
		ASSERT_EQ(out[j], ramp(position, 0)) << j;
		if (++position == length)
			position = loopStart;
	}
	EXPECT_GE(engine().getLoopCount(h), 3u);
}

// The sound is over after a tenth of this call. With auto-stop off its handle must stay valid
// until someone stops the voice.
TEST_F(Mixer, NoAutostopKeepsAFinishedVoice)
{
	start(1);
	TestSource source(ramp, 100);
	source.setAutoStop(false);
	handle h = engine().play(source);
	mix(1000);
	EXPECT_TRUE(engine().isValidVoiceHandle(h));
}

TEST_F(Mixer, PausedVoiceIsSilentAndKeepsItsPlace)
{
	start(1);
	TestSource source(ramp);
	handle h = engine().play(source);
	setGains(h, {1.0f});
	mix(100);
	engine().setPause(h, true);
	for (float v : mix(300))
		ASSERT_EQ(v, 0.0f);
	// The stream time still shows the 100 frames from before the pause; the 300 paused frames do
	// not count. After resuming it goes on from there to 110.
	EXPECT_NEAR(engine().getStreamTime(h), 100.0 / 44100.0, 1e-6);
	engine().setPause(h, false);
	mix(10);
	EXPECT_NEAR(engine().getStreamTime(h), 110.0 / 44100.0, 1e-6);
}

TEST_F(Mixer, InaudibleTickingVoiceAdvancesSilentlyAndOthersStandStill)
{
	start(1);
	TestSource source(ramp);
	handle ticking = engine().play(source);
	handle resting = engine().play(source);
	setGains(ticking, {1.0f});
	setGains(resting, {0.0f});
	mix(100);
	// The flags are set by hand, past the engine's own calls, so the list of active voices has to
	// be marked stale for the next mix to take notice.
	voice(ticking)->mFlags |= Cantabo::AudioSourceInstance::INAUDIBLE | Cantabo::AudioSourceInstance::TICK_WHEN_INAUDIBLE;
	voice(resting)->mFlags |= Cantabo::AudioSourceInstance::INAUDIBLE;
	CANTABO_LOCKED(engine(), engine().mActiveStale = true);
	for (float v : mix(1000))
		ASSERT_EQ(v, 0.0f);
	auto *restingSource = static_cast<CantaboTest::TestSourceInstance *>(voice(resting));
	// The first 100 frames made the resting voice read one source block of 512. The 1000 frames
	// since then must not have made it read another.
	EXPECT_EQ(restingSource->mPosition, 512u);
	voice(ticking)->mFlags &= ~Cantabo::AudioSourceInstance::INAUDIBLE;
	CANTABO_LOCKED(engine(), engine().mActiveStale = true);
	// The ticking voice moved on through the 1000 silent frames, so it is heard again at 100 +
	// 1000 = 1100. The other voice is still inaudible and adds nothing.
	std::vector<float> out = mix(10);
	for (unsigned int j = 0; j < 10; j++)
		ASSERT_EQ(out[j], ramp(1100 + j, 0)) << j;
}

TEST_F(Mixer, VoiceFilterRunsOnEachSourceBlockAndGlobalFilterOnTheMix)
{
	Scale half(0.5f), quarter(0.25f);
	start(1);
	TestSource source(constant(0.5f));
	source.setFilter(0, &half);
	handle h = engine().play(source);
	setGains(h, {1.0f});
	engine().setGlobalFilter(3, &quarter);
	// 600 frames need a second source block, so a voice filter that ran only on the first, or
	// twice on one, would show. All factors are powers of two, which makes the product 0.0625
	// exact.
	for (float v : mix(600))
		ASSERT_EQ(v, 0.5f * 0.5f * 0.25f);
	engine().setGlobalFilter(3, nullptr);
	for (float v : mix(10))
		ASSERT_EQ(v, 0.5f * 0.5f);
}

// Every output/voice channel pair of the channel matrix, with distinct gains and channel values.
struct MatrixCase
{
	unsigned int mOutputs;
	unsigned int mVoiceChannels;
	// Gives the value of output c from the voice's channel samples s and the output gains p.
	std::function<float(const float *s, const float *p, unsigned int c)> mExpected;
};

float sourceValue(unsigned int aChannel)
{
	return 0.01f * (float)(aChannel + 1);
}

float gainValue(unsigned int aChannel)
{
	return 1.0f - 0.07f * (float)aChannel;
}

// Each row names the outputs, the voice's channels and the rule that joins them. A rule states the
// weights of the voice channels and which part the output gain applies to, so a change to the
// mixer's matrix needs the same change here.
std::vector<MatrixCase> matrixCases()
{
	auto same = [](const float *s, const float *p, unsigned int c) { return s[c] * p[c]; };
	auto mono = [](const float *s, const float *p, unsigned int c) { return s[0] * p[c]; };
	auto stereo = [](const float *s, const float *p, unsigned int c) { return s[c & 1] * p[c]; };
	auto silent = [](const float *, const float *, unsigned int) { return 0.0f; };
	std::vector<MatrixCase> cases = {
		{2, 1, mono},
		{2, 2, same},
		{2, 4, [](const float *s, const float *p, unsigned int c) { return 0.5f * (s[c] + s[c + 2]) * p[c]; }},
		{2, 6,
			[](const float *s, const float *p, unsigned int c) {
				// Channels 2 and 3 go to both sides, the others only to their own. Output 0 gets
				// 0.3 * (0.01 + 0.03 + 0.04 + 0.05) = 0.039.
				return 0.3f * (s[c] + s[2] + s[3] + s[4 + c]) * p[c];
			}},
		{2, 8,
			[](const float *s, const float *p, unsigned int c) {
				return 0.2f * (s[c] + s[2] + s[3] + s[4 + c] + s[6 + c]) * p[c];
			}},
		{4, 1, mono},
		{4, 2, stereo},
		{4, 4, same},
		{4, 6,
			[](const float *s, const float *p, unsigned int c) {
				// The share of channels 2 and 3 is added without the output gain; only the direct
				// channel is multiplied by it. Output 1 gets 0.049 + 0.02 * 0.93 = 0.0676.
				float x = 0.7f * (s[2] + s[3]);
				return c < 2 ? x + s[c] * p[c] : s[c + 2] * p[c];
			}},
		{4, 8,
			[](const float *s, const float *p, unsigned int c) {
				float x = 0.7f * (s[2] + s[3]);
				return c < 2 ? x + s[c] * p[c] : 0.5f * (s[c + 2] + s[c + 4]) * p[c];
			}},
		{6, 1, mono},
		{6, 2,
			[](const float *s, const float *p, unsigned int c) {
				return (c == 2 || c == 3) ? 0.5f * (s[0] + s[1]) * p[c] : s[c & 1] * p[c];
			}},
		{6, 4,
			[](const float *s, const float *p, unsigned int c) {
				const float v[6] = {s[0], s[1], 0.5f * (s[0] + s[1]), 0.25f * (s[0] + s[1] + s[2] + s[3]), s[2], s[3]};
				return v[c] * p[c];
			}},
		{6, 6, same},
		{6, 8,
			[](const float *s, const float *p, unsigned int c) {
				return c < 4 ? s[c] * p[c] : 0.5f * (s[c] + s[c + 2]) * p[c];
			}},
		{8, 1, mono},
		{8, 2,
			[](const float *s, const float *p, unsigned int c) {
				return (c == 2 || c == 3) ? 0.5f * (s[0] + s[1]) * p[c] : s[c & 1] * p[c];
			}},
		{8, 4,
			[](const float *s, const float *p, unsigned int c) {
				// Outputs 2 to 5 have no channel of their own and are averaged from the four that
				// exist: output 4 is 0.5 * (0.01 + 0.03) * 0.72 = 0.0144.
				const float v[8] = {s[0], s[1], 0.5f * (s[0] + s[1]), 0.25f * (s[0] + s[1] + s[2] + s[3]),
					0.5f * (s[0] + s[2]), 0.5f * (s[1] + s[3]), s[2], s[3]};
				return v[c] * p[c];
			}},
		{8, 6,
			[](const float *s, const float *p, unsigned int c) {
				const float v[8] = {s[0], s[1], s[2], s[3], 0.5f * (s[0] + s[4]), 0.5f * (s[1] + s[5]), s[4], s[5]};
				return v[c] * p[c];
			}},
		{8, 8, same},
	};
	// Voices with 3, 5 or 7 channels have no rule for these outputs and must stay silent instead
	// of being mixed by a wrong one.
	for (unsigned int odd : {3u, 5u, 7u})
		for (unsigned int outputs : {2u, 4u, 6u, 8u})
			cases.push_back({outputs, odd, silent});
	return cases;
}

class MixerMatrix : public OfflineEngine, public ::testing::WithParamInterface<MatrixCase>
{
};

TEST_P(MixerMatrix, SpreadsVoiceChannelsOverTheOutputs)
{
	const MatrixCase &c = GetParam();
	start(c.mOutputs);
	TestSource source([](unsigned long long, unsigned int aChannel) { return sourceValue(aChannel); }, 0,
		c.mVoiceChannels);
	handle h = engine().play(source);
	std::vector<float> gains;
	for (unsigned int k = 0; k < c.mOutputs; k++)
		gains.push_back(gainValue(k));
	setGains(h, gains);
	std::vector<float> out = mix(40);
	float s[8], p[8];
	for (unsigned int k = 0; k < 8; k++)
	{
		// All samples and gains differ from each other, so a swapped channel or gain changes the
		// result. Channels the voice lacks are zero here.
		s[k] = k < c.mVoiceChannels ? sourceValue(k) : 0.0f;
		p[k] = gainValue(k);
	}
	for (unsigned int j = 0; j < 40; j++)
		for (unsigned int k = 0; k < c.mOutputs; k++)
			ASSERT_NEAR(out[j * c.mOutputs + k], c.mExpected(s, p, k), 1e-6) << "frame " << j << " output " << k;
}

INSTANTIATE_TEST_SUITE_P(Layouts, MixerMatrix, ::testing::ValuesIn(matrixCases()),
	[](const ::testing::TestParamInfo<MatrixCase> &aInfo) {
		// Test names must be unique within the suite; each pair occurs once in the table, as in
		// "6to2".
		return std::to_string(aInfo.param.mVoiceChannels) + "to" + std::to_string(aInfo.param.mOutputs);
	});

// Output layouts of 3, 5 or 7 channels have no matrix: no voice reaches them, but the gain ramps
// still arrive at their targets, so nothing jumps if the layout changes.
TEST_F(Mixer, OddOutputLayoutsReceiveNothingButRampsMoveOn)
{
	for (unsigned int outputs : {3u, 5u, 7u})
	{
		SCOPED_TRACE(outputs);
		mEngine.reset(new Cantabo::Cantabo);
		start(outputs);
		ASSERT_EQ(engine().mChannels, outputs);
		for (unsigned int voiceChannels : {1u, 2u, 3u})
		{
			TestSource source(constant(0.5f), 0, voiceChannels);
			handle h = engine().play(source);
			// Starting at 1 with a target of 0.25 gives every gain a ramp to finish, which is
			// checked after the silent block.
			setGains(h, std::vector<float>(outputs, 1.0f));
			for (unsigned int c = 0; c < outputs; c++)
				voice(h)->mChannelVolume[c] = 0.25f;
			for (float v : mix(64))
				ASSERT_EQ(v, 0.0f) << voiceChannels << " voice channels";
			for (unsigned int c = 0; c < outputs; c++)
				EXPECT_EQ(voice(h)->mRampChannelVolume[c], 0.25f) << "output " << c;
			engine().stop(h);
		}
	}
}

TEST_F(Mixer, MonoOutputAddsEveryVoiceChannelEvenForOddLayouts)
{
	start(1);
	TestSource source([](unsigned long long, unsigned int aChannel) { return sourceValue(aChannel); }, 0, 3);
	handle h = engine().play(source);
	setGains(h, {0.5f});
	for (float v : mix(20))
		ASSERT_NEAR(v, 0.5f * (sourceValue(0) + sourceValue(1) + sourceValue(2)), 1e-6);
}

TEST_F(Mixer, GainRampAppliesToEveryOutputChannel)
{
	start(4);
	TestSource source(constant(1.0f), 0, 4);
	handle h = engine().play(source);
	setGains(h, {1.0f, 1.0f, 1.0f, 1.0f});
	Cantabo::AudioSourceInstance *v = voice(h);
	const float targets[4] = {0.0f, 0.5f, 0.9f, 1.0f};
	for (unsigned int c = 0; c < 4; c++)
		v->mChannelVolume[c] = targets[c];
	std::vector<float> out = mix(128);
	for (unsigned int j = 0; j < 128; j++)
		for (unsigned int c = 0; c < 4; c++)
			ASSERT_NEAR(out[j * 4 + c], 1.0f + (targets[c] - 1.0f) * (j + 1) / 128.0f, 1e-5);
	// Exact equality: the running gain has to be the target itself after the block, not a sum of
	// steps that only comes near it.
	for (unsigned int c = 0; c < 4; c++)
		EXPECT_EQ(v->mRampChannelVolume[c], targets[c]);
}

// On a mono output every voice channel is added with the whole ramp of output 0, from its start.
TEST_F(Mixer, MonoOutputRampsEveryVoiceChannelFromTheSameStart)
{
	start(1);
	TestSource source([](unsigned long long, unsigned int c) { return 0.1f * (float)(c + 1); }, 0, 3);
	handle h = engine().play(source);
	setGains(h, {0.8f});
	voice(h)->mChannelVolume[0] = 0.2f;
	std::vector<float> out = mix(100);
	for (unsigned int j = 0; j < 100; j++)
	{
		// Frame 49 is halfway at 0.5, so all three channels together give 0.3. If the ramp ran on
		// from one voice channel to the next, the second would already start at 0.2.
		const float gain = 0.8f + (0.2f - 0.8f) * (float)(j + 1) / 100.0f;
		ASSERT_NEAR(out[j], (0.1f + 0.2f + 0.3f) * gain, 1e-6) << j;
	}
	EXPECT_EQ(voice(h)->mRampChannelVolume[0], 0.2f);
	for (float v : mix(10))
		ASSERT_NEAR(v, (0.1f + 0.2f + 0.3f) * 0.2f, 1e-6);
}

// The visualization queries read what the mixing thread records; every value they return is one
// the mixer can have recorded (a constant stereo sound, so the peak is always its level).
TEST(MixerThread, VisualizationQueriesWhileTheMixerRecords)
{
	Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 2048, 2, Cantabo::FLAG_VISUALIZATION);
	engine.setPostClipScaler(1.0f);
	TestSource source(constant(0.25f), 0, 2);
	handle h = engine.play(source);
	engine.setPanAbsolute(h, 1.0f, 1.0f);
	CantaboTest::MixingThread mixer(engine, 300);
	// The first block still ramps from the centred gains to 1. Waiting for two lets a settled
	// block replace its recording before anything is compared.
	mixer.waitBlocks(2);
	// Each query on its own while the mixer records a few blocks.
	const unsigned long blocks = 5;
	for (unsigned long until = mixer.blocks() + blocks, round = 0; mixer.blocks() < until; round++)
		ASSERT_FLOAT_EQ(engine.getApproximateVolume(round % 2), 0.25f);
	for (unsigned long until = mixer.blocks() + blocks, round = 0; mixer.blocks() < until; round++)
		ASSERT_FLOAT_EQ(engine.waveSnapshot()[round % 256], 0.5f);
	// Both channels add up to 0.5 in the recorded wave, so bin 0 is 256 * 0.5 = 128. A recording
	// read half old and half new would hold the same values, as the sound is constant.
	for (unsigned long until = mixer.blocks() + blocks; mixer.blocks() < until;)
		ASSERT_NEAR(engine.computeSpectrum()[0], 0.5f * 256, 1e-3f);
	mixer.stop();
}

TEST(MixerThread, ConcurrentMixCallsNeverShareTheBuffers)
{
	Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 2048, 2, 0);
	engine.setPostClipScaler(1.0f);
	engine.setMainResampler(Cantabo::RESAMPLE_NEAREST);
	TestSource source(constant(0.25f), 0, 2);
	handle h = engine.play(source);
	engine.setPanAbsolute(h, 1.0f, 1.0f);
	engine.mix(nullptr, 0);
	{
		std::vector<float> settle(64 * 2);
		// Done before the threads start, because samples from that ramp lie between 0.177 and 0.25
		// and the workers would count them as errors.
		engine.mix(settle.data(), 64); // the ramp from the centred gains to the new ones
	}
	auto worker = [&engine](bool *aOk) {
		std::vector<float> out(512 * 2);
		for (int i = 0; i < 200; i++)
		{
			engine.mix(out.data(), 512);
			for (float v : out)
				if (v != 0.25f && v != 0.0f)
					*aOk = false;
		}
	};
	// Each thread has its own flag and output buffer and shares only the engine. The flags are
	// read after both joins, so they need no lock.
	bool ok1 = true, ok2 = true;
	std::thread a(worker, &ok1), b(worker, &ok2);
	a.join();
	b.join();
	EXPECT_TRUE(ok1);
	EXPECT_TRUE(ok2);
}
} // namespace
