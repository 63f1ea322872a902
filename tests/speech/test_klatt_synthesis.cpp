// The formant synthesizer's sound: vowels have their formants where their rows put them (and the
// back vowels a second formant below the first), fricatives and bursts keep their noise in their own
// band, p, t and k are aspirated before the vowel's voice, the pitch follows the base frequency and
// the declination, the speed sets the length, and nothing leaves the sample range whatever the
// parameters.
#include "cantabo_fft.h"
#include "cantabo_klatt.h"
#include "cantabo_speech_intonation.h"
#include "cantabo_speech_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Cantabo;

namespace
{
constexpr double PI = 3.14159265358979323846;

struct Voice
{
	int mFrequency = KLATT_DEFAULT_FREQUENCY;
	float mSpeed = KLATT_DEFAULT_SPEED;
	float mDeclination = KLATT_DEFAULT_DECLINATION;
	int mWaveform = KW_SAW;
};

// Every sample of the element triples aBytes.
std::vector<short> render(const std::vector<unsigned char> &aBytes, const Voice &aVoice = Voice())
{
	KlattSynthesizer synth;
	synth.setBaseParams(aVoice.mFrequency, aVoice.mSpeed, aVoice.mDeclination, aVoice.mWaveform);
	synth.startElements((int)aBytes.size(), aBytes.data());
	std::vector<short> buffer((size_t)SPEECH_ELEMENT_MAX_FRAMES * 16 * (size_t)synth.mSamplesPerFrame);
	std::vector<short> out;
	for (;;)
	{
		const int n = synth.synthesizeElement(buffer.data(), (int)buffer.size());
		if (n < 0)
			break;
		out.insert(out.end(), buffer.begin(), buffer.begin() + n);
	}
	return out;
}

// Magnitudes (dB) of a Hann-windowed 8192-point transform of aCount samples from aStart.
std::vector<double> spectrum(const std::vector<short> &aSamples, size_t aStart, size_t aCount)
{
	constexpr unsigned int N = 8192;
	std::vector<float> x(2 * N, 0.0f);
	for (size_t i = 0; i < aCount && i < N; i++)
		x[2 * i] = (float)(aSamples[aStart + i] * (0.5 - 0.5 * std::cos(2 * PI * (double)i / (double)aCount)));
	FFT::fft(x.data(), 2 * N);
	std::vector<double> db(N / 2);
	for (unsigned int i = 0; i < N / 2; i++)
		db[i] = 10 * std::log10((double)x[2 * i] * x[2 * i] + (double)x[2 * i + 1] * x[2 * i + 1] + 1e-9);
	return db;
}

// Where the spectrum, smoothed over 50 Hz so that single harmonics do not decide, has its highest
// peak between aLow and aHigh Hz: a point above its neighbours 25 Hz either side, so that the skirt
// of a stronger formant next to the range does not count.
double peakBetween(const std::vector<double> &aDb, double aLow, double aHigh)
{
	const double binHz = (double)KLATT_SAMPLE_RATE / 8192.0;
	const int half = (int)(25 / binHz);
	auto smoothed = [&](int aBin) {
		double sum = 0;
		for (int j = aBin - half; j <= aBin + half; j++)
			sum += std::pow(10.0, aDb[(size_t)std::max(j, 0)] / 10);
		return sum;
	};
	double best = -1e300;
	double where = 0;
	for (int i = (int)(aLow / binHz); i <= (int)(aHigh / binHz); i++)
	{
		const double here = smoothed(i);
		if (here > best && here >= smoothed(i - half) && here >= smoothed(i + half))
		{
			best = here;
			where = i * binHz;
		}
	}
	return where;
}

// The highest level (dB) of the spectrum between aLow and aHigh Hz.
double peakLevel(const std::vector<double> &aDb, double aLow, double aHigh)
{
	const double binHz = (double)KLATT_SAMPLE_RATE / 8192.0;
	double best = -1e300;
	for (int i = (int)(aLow / binHz); i <= (int)(aHigh / binHz); i++)
		best = std::max(best, aDb[(size_t)i]);
	return best;
}

// Fundamental frequency of a stretch of samples, for pitches of 50 to 400 Hz: the shortest lag whose
// normalised autocorrelation comes close to the best one (longer lags repeat it at whole periods).
double fundamental(const std::vector<short> &aSamples, size_t aStart, size_t aCount)
{
	std::vector<double> r;
	const int minLag = KLATT_SAMPLE_RATE / 400;
	for (int lag = minLag; lag <= KLATT_SAMPLE_RATE / 50; lag++)
	{
		double sum = 0, a = 0, b = 0;
		for (size_t i = aStart; i < aStart + aCount; i++)
		{
			sum += (double)aSamples[i] * aSamples[i + (size_t)lag];
			a += (double)aSamples[i] * aSamples[i];
			b += (double)aSamples[i + (size_t)lag] * aSamples[i + (size_t)lag];
		}
		r.push_back(sum / std::sqrt(a * b + 1e-9));
	}
	double best = -1;
	for (double x : r)
		best = std::max(best, x);
	for (size_t i = 1; i + 1 < r.size(); i++)
		if (r[i] >= 0.9 * best && r[i] >= r[i - 1] && r[i] >= r[i + 1])
			return (double)KLATT_SAMPLE_RATE / (double)(minLag + (int)i);
	return 0;
}

// Mean power (dB) of the spectrum between aLow and aHigh Hz.
double bandPower(const std::vector<double> &aDb, double aLow, double aHigh)
{
	const double binHz = (double)KLATT_SAMPLE_RATE / 8192.0;
	double sum = 0;
	int count = 0;
	for (int i = (int)(aLow / binHz); i <= (int)(aHigh / binHz); i++, count++)
		sum += std::pow(10.0, aDb[(size_t)i] / 10);
	return 10 * std::log10(sum / count);
}

unsigned char elementNamed(const char *aName)
{
	for (unsigned int e = 0; e < SPEECH_ELEMENT_COUNT; e++)
		if (std::string(SPEECH_ELEMENTS[e].mName) == aName)
			return (unsigned char)e;
	ADD_FAILURE() << "no element " << aName;
	return ELEMENT_END;
}

std::vector<unsigned char> elementsOf(const char *aPhonemes)
{
	GrowableByteArray out;
	phonemesToElements(aPhonemes, (int)std::strlen(aPhonemes), out);
	return std::vector<unsigned char>(out.mData, out.mData + out.mUsed);
}

// Milliseconds from the burst of the stop that starts aPhonemes to where the voice is heard. The same
// text without a pitch keeps only the noise, sample for sample the same (its first sound is the
// burst); the voice is the difference of the two, heard from where it reaches a tenth of its peak.
double voiceOnsetMs(const char *aPhonemes)
{
	Voice unvoiced;
	unvoiced.mFrequency = 0;
	const std::vector<short> voiced = render(elementsOf(aPhonemes));
	const std::vector<short> noise = render(elementsOf(aPhonemes), unvoiced);
	size_t first = 0;
	while (first < noise.size() && noise[first] == 0)
		first++;
	int peak = 0;
	for (short x : voiced)
		peak = std::max(peak, std::abs((int)x));
	size_t onset = 0;
	while (onset < voiced.size() && std::abs(voiced[onset] - noise[onset]) * 10 < peak)
		onset++;
	return ((double)onset - (double)first) * 1000.0 / KLATT_SAMPLE_RATE;
}
} // namespace

TEST(KlattSynthesis, AVowelsSteadyStateHasItsFormantsWhereItsRowSays)
{
	// A low voice puts harmonics every 26 Hz, close enough to show where each formant peaks.
	Voice low;
	low.mFrequency = 300;
	low.mDeclination = 0;
	for (unsigned int e = 0; e < SPEECH_ELEMENT_COUNT; e++)
	{
		if (!isVowelElement(e))
			continue;
		const SpeechElement &el = SPEECH_ELEMENTS[e];
		SCOPED_TRACE(el.mName);
		const std::vector<short> s = render({(unsigned char)e, 80, 0}, low);
		const std::vector<double> db = spectrum(s, s.size() / 2 - 4096, 8192);
		const double f1 = el.mParameters[PARAM_F1].mSteady;
		const double f2 = el.mParameters[PARAM_F2].mSteady;
		// Each formant is looked for half way to its neighbours.
		EXPECT_NEAR(peakBetween(db, f1 * 0.6, (f1 + f2) / 2), f1, f1 * 0.05);
		EXPECT_NEAR(peakBetween(db, (f1 + f2) / 2, f2 * 1.25), f2, f2 * 0.05);
	}
}

TEST(KlattSynthesis, BackVowelsKeepTheirSecondFormantBelowTheFirst)
{
	// In the parallel branches a low second formant is fed the differentiated source and lies close
	// to the first: set too strong it stands level with the first, and the vowel is heard as er or
	// as a neighbour (book and food as bird). Measured with the square voice a new Speech speaks with.
	Voice square;
	square.mWaveform = KW_SQUARE;
	for (const char *name : {"U", "OO", "AW", "UU", "OI", "OV", "OA", "OOR", "OR"})
	{
		SCOPED_TRACE(name);
		const unsigned char e = elementNamed(name);
		const std::vector<short> s = render({e, 80, 0}, square);
		const std::vector<double> db = spectrum(s, s.size() / 2 - 1024, 2048);
		const double f1 = SPEECH_ELEMENTS[e].mParameters[PARAM_F1].mSteady;
		const double f2 = SPEECH_ELEMENTS[e].mParameters[PARAM_F2].mSteady;
		const double level1 = peakLevel(db, f1 - std::max(0.12 * f1, 70.0), f1 + std::max(0.12 * f1, 70.0));
		const double level2 = peakLevel(db, f2 - 0.12 * f2, f2 + 0.12 * f2);
		EXPECT_LT(level2 - level1, -1.0);
	}
}

TEST(KlattSynthesis, PitchFollowsTheBaseFrequencyAndTheDeclination)
{
	// Without stress the contour rests on its floor, 0.8 of a top that starts at 1.1 times the base
	// frequency and falls by the declination every frame.
	struct Case
	{
		int mFrequency;
		float mDeclination;
	};
	for (const Case c : {Case{1000, 0}, Case{1330, 0}, Case{2000, 0}, Case{1330, 2.0f}, Case{2000, 5.0f}})
	{
		SCOPED_TRACE(testing::Message() << c.mFrequency << " " << c.mDeclination);
		Voice v;
		v.mFrequency = c.mFrequency;
		v.mDeclination = c.mDeclination;
		const std::vector<short> s = render({ELEMENT_AA, 200, 0}, v);
		ASSERT_EQ(s.size(), 200u * 110u);
		for (int frame : {20, 100, 180})
		{
			const double expected = 0.8 * (1.1 * c.mFrequency - frame * c.mDeclination) / 10.0;
			EXPECT_NEAR(fundamental(s, (size_t)frame * 110, 880), expected, expected * 0.04) << "frame " << frame;
		}
	}
	// A stressed vowel rises towards the top of the contour.
	const std::vector<short> plain = render({ELEMENT_AA, 60, 0, ELEMENT_AA, 60, 0});
	const std::vector<short> stressed = render({ELEMENT_AA, 60, 0, ELEMENT_AA, 60, 3});
	EXPECT_GT(fundamental(stressed, 80 * 110, 880), fundamental(plain, 80 * 110, 880) * 1.1);
}

TEST(KlattSynthesis, TheLowToneFallsBelowTheFloorAndAPhraseStartsAtTheTop)
{
	// The low tone is reached in the middle of its vowel, at 0.7 of the top; a phrase's first element
	// takes the top back to 1.1 times the base frequency, whatever the declination took from it.
	struct Case
	{
		std::vector<unsigned char> mBytes;
		float mDeclination;
		int mFrame;
		double mTopShare; // of 1.1 times the base frequency less the declination since the top was set
		int mTopFrame;    // the frame the top was set in
	};
	const unsigned char aa = ELEMENT_AA;
	for (const Case &c : {Case{{aa, 60, 0, aa, 40, 0}, 0, 80, 0.8, 0},
			 Case{{aa, 60, 1, aa, 40, TONE_LOW}, 0, 80, 0.7, 0},
			 Case{{aa, 60, 0, aa, 40, TONE_LOW | PHRASE_START}, 0, 80, 0.7, 0},
			 Case{{aa, 100, 0, aa, 100, 0}, 2.0f, 180, 0.8, 0},
			 Case{{aa, 100, 0, aa, 100, PHRASE_START}, 2.0f, 180, 0.8, 100}})
	{
		SCOPED_TRACE(testing::Message() << (int)c.mBytes[2] << " " << (int)c.mBytes[5] << " " << c.mDeclination);
		Voice v;
		v.mDeclination = c.mDeclination;
		const std::vector<short> s = render(c.mBytes, v);
		const double top = (1.1 * KLATT_DEFAULT_FREQUENCY - (c.mFrame - c.mTopFrame) * c.mDeclination) / 10.0;
		const double expected = c.mTopShare * top;
		EXPECT_NEAR(fundamental(s, (size_t)c.mFrame * 110, 880), expected, expected * 0.04);
	}
}

TEST(KlattSynthesis, AZeroPitchIsUnvoiced)
{
	Voice v;
	v.mFrequency = 0;
	const std::vector<short> vowel = render({ELEMENT_AA, 20, 0}, v);
	int peak = 0;
	for (short x : vowel)
		peak = std::max(peak, std::abs((int)x));
	EXPECT_EQ(peak, 0) << "a vowel has no noise source";
	const std::vector<short> s = render({25, 20, 0}, v);
	peak = 0;
	for (short x : s)
		peak = std::max(peak, std::abs((int)x));
	EXPECT_GT(peak, 100) << "s is noise and sounds without a pitch";
}

TEST(KlattSynthesis, SpeedSetsTheFrameLength)
{
	const std::vector<unsigned char> bytes = {ELEMENT_AA, 7, 0, 25, 12, 0, 1, 6, 0};
	for (float speed : {1.0f, 5.0f, 10.0f, 12.5f, 20.0f})
	{
		Voice v;
		v.mSpeed = speed;
		const int perFrame = (int)(speed * 11025) / 1000;
		EXPECT_EQ(render(bytes, v).size(), (size_t)(25 * perFrame)) << speed;
	}
}

TEST(KlattSynthesis, EveryElementStaysInRangeWithAnyVoice)
{
	std::vector<unsigned char> bytes;
	for (unsigned int e = 0; e < SPEECH_ELEMENT_COUNT; e++)
	{
		// Each element between vowels, stressed and not, at its own length.
		const unsigned char frames = (unsigned char)((SPEECH_ELEMENTS[e].mDuration1 + SPEECH_ELEMENTS[e].mDuration2) / 2);
		for (unsigned char b : {(unsigned char)ELEMENT_AA, (unsigned char)7, (unsigned char)(e % 4), (unsigned char)e,
				 frames, (unsigned char)0, (unsigned char)53, (unsigned char)9, (unsigned char)3})
			bytes.push_back(b);
	}
	struct Case
	{
		int mFrequency;
		float mSpeed, mDeclination;
		int mWaveform;
	};
	const Case cases[] = {{1330, 10, 0.5f, KW_SQUARE}, {1330, 10, 0.5f, KW_TRIANGLE}, {1330, 10, 0.5f, KW_SAW},
		{1330, 10, 0.5f, KW_SIN}, {1330, 10, 0.5f, KW_PULSE}, {1330, 10, 0.5f, KW_NOISE}, {1330, 10, 0.5f, KW_WARBLE},
		{1330, 10, 0.5f, -7}, {1, 1, 0, 99}, {KLATT_MAX_PITCH_TENTHS, 3, -1000, KW_SQUARE},
		{4000, 10, 1e30f, KW_SAW}, {600, 10, -1e30f, KW_SQUARE}, {0, 2, 0, KW_SQUARE}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.mFrequency << " " << c.mSpeed << " " << c.mDeclination << " " << c.mWaveform);
		Voice v;
		v.mFrequency = c.mFrequency;
		v.mSpeed = c.mSpeed;
		v.mDeclination = c.mDeclination;
		v.mWaveform = c.mWaveform;
		const std::vector<short> s = render(bytes, v);
		EXPECT_FALSE(s.empty());
		int peak = 0;
		for (short x : s)
			peak = std::max(peak, std::abs((int)x));
		EXPECT_LE(peak, KLATT_SAMPLE_LIMIT);
	}
	// The default voice does not reach the limit: nothing is clipped.
	const std::vector<short> s = render(bytes);
	int peak = 0;
	for (short x : s)
		peak = std::max(peak, std::abs((int)x));
	EXPECT_LT(peak, KLATT_SAMPLE_LIMIT);
	EXPECT_GT(peak, KLATT_SAMPLE_LIMIT / 4) << "and it is not faint";
}

TEST(KlattSynthesis, AnInterpolatedParameterRampsHoldsAndRamps)
{
	const KlattTransition start{100, 4};
	const KlattTransition end{300, 2};
	// Ramps up over 4 frames, holds, ramps to the end over 2.
	const float expected[10] = {100, 125, 150, 175, 200, 200, 200, 200, 200, 250};
	for (int i = 0; i < 10; i++)
		EXPECT_FLOAT_EQ(interpolateParameter(start, end, i, 10, 200), expected[i]) << i;
	// Too short for both ramps: they are blended.
	EXPECT_FLOAT_EQ(interpolateParameter(start, end, 0, 4, 200), 100);
	EXPECT_FLOAT_EQ(interpolateParameter(start, end, 2, 4, 200), 0.5f * 150 + 0.5f * 200);
	// No ramp at all: the middle value throughout.
	EXPECT_FLOAT_EQ(interpolateParameter({5, 0}, {7, 0}, 0, 3, 6), 6);
}

TEST(KlattSynthesis, FricativesAndBurstsKeepTheirNoiseAboveTheLowFrequencies)
{
	// Each sound's own band stands well above what lies below 1 kHz, where every branch of the
	// parallel formants would otherwise pass the noise at full strength (a hiss heard as breath).
	struct Case
	{
		const char *mName;
		double mLow, mHigh; // the band the sound's noise gathers in
		double mMargin;     // dB its band stands above 150 Hz to 1 kHz at least
	};
	const Case cases[] = {
		{"SH", 2200, 3600, 20}, {"CI", 2200, 3600, 20}, {"ZH", 2200, 3600, 20}, {"JY", 2200, 3600, 20},
		{"S", 4000, 5400, 15},
		// z keeps weaker third and fourth formants and some second, which cancel less of its noise
		// below 1 kHz
		{"Z", 4000, 5400, 14}, {"TY", 4000, 5400, 20}, {"DY", 4000, 5400, 20},
		{"KY", 1600, 2600, 15}, {"GY", 1600, 2600, 15},
		{"F", 1500, 5400, 10}, {"TH", 1500, 5400, 10}, {"V", 1500, 5400, 6}, {"DH", 1500, 5400, 6},
	};
	Voice unvoiced; // the voice bar of the voiced ones is not what is measured
	unvoiced.mFrequency = 0;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.mName);
		const std::vector<short> s = render({elementNamed(c.mName), 60, 0}, unvoiced);
		const std::vector<double> db = spectrum(s, s.size() / 2 - 2048, 4096);
		EXPECT_GT(bandPower(db, c.mLow, c.mHigh) - bandPower(db, 150, 1000), c.mMargin);
	}
}

TEST(KlattSynthesis, TheReleasesOfChAndJPeakBelowTheHissOfS)
{
	// The frication that releases ch and j is a broad peak at 2.5 to 3.5 kHz that falls above it; the
	// hiss of s rises on to 4.5 kHz and beyond. With as much noise at 4 to 5.4 kHz as at the peak, the
	// release was heard as a t or d burst or as nothing (church as dirty, catch with no word at all).
	struct Case
	{
		const char *mName;
		double mLow1, mHigh1; // this band
		double mLow2, mHigh2; // stands above this one
		double mMargin;       // by at least this many dB
	};
	const Case cases[] = {
		{"CI", 2200, 3600, 4000, 5400, 3},
		{"JY", 2200, 3600, 4000, 5400, 3},
		{"S", 4000, 5400, 2200, 3600, 3},
	};
	Voice unvoiced;
	unvoiced.mFrequency = 0;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.mName);
		const std::vector<short> s = render({elementNamed(c.mName), 60, 0}, unvoiced);
		const std::vector<double> db = spectrum(s, s.size() / 2 - 2048, 4096);
		EXPECT_GT(bandPower(db, c.mLow1, c.mHigh1) - bandPower(db, c.mLow2, c.mHigh2), c.mMargin)
			<< bandPower(db, c.mLow1, c.mHigh1) << " " << bandPower(db, c.mLow2, c.mHigh2);
	}
}

TEST(KlattSynthesis, AVowelAfterHIsBreathyAsItsVoiceSetsIn)
{
	// After h the glottis closes gradually: the vowel's voice rises over its first 30 ms while the
	// breath fades, so its first 20 ms of voice stand at least 4 dB below the loudest 20 ms of the
	// rest (some 1 dB with the voice at full strength from the first frame).
	Voice unvoiced;
	unvoiced.mFrequency = 0;
	for (const char *syllable : {"h&", "hi", "hu", "h0"})
	{
		SCOPED_TRACE(syllable);
		const std::vector<short> all = render(elementsOf(syllable));
		const std::vector<short> breath = render(elementsOf(syllable), unvoiced);
		std::vector<double> voice(all.size());
		double peak = 0;
		for (size_t i = 0; i < all.size(); i++)
		{
			voice[i] = (double)all[i] - (double)breath[i];
			peak = std::max(peak, std::fabs(voice[i]));
		}
		size_t onset = 0;
		while (onset < voice.size() && std::fabs(voice[onset]) * 10 < peak)
			onset++;
		const auto power = [&voice](size_t aFrom, size_t aLength) {
			double sum = 0;
			for (size_t i = aFrom; i < aFrom + aLength && i < voice.size(); i++)
				sum += voice[i] * voice[i];
			return sum / (double)aLength;
		};
		const size_t ms10 = KLATT_SAMPLE_RATE / 100;
		ASSERT_LT(onset + 4 * ms10, voice.size());
		double loudest = 0;
		for (size_t from = onset + 2 * ms10; from + 2 * ms10 <= voice.size(); from += ms10)
			loudest = std::max(loudest, power(from, 2 * ms10));
		EXPECT_LT(10 * std::log10(power(onset, 2 * ms10) / loudest), -4.0);
	}
}

TEST(KlattSynthesis, VoicelessStopsAreAspiratedBeforeTheVowelsVoiceSetsIn)
{
	// English p, t and k release into 50 to 80 ms of breath before the vowel is voiced; b, d and g are
	// voiced within 30 ms of their burst.
	for (const char *stop : {"p&", "t&", "k&", "pi", "tu", "k0"})
	{
		SCOPED_TRACE(stop);
		EXPECT_GE(voiceOnsetMs(stop), 50.0);
	}
	for (const char *stop : {"b&", "d&", "g&"})
	{
		SCOPED_TRACE(stop);
		EXPECT_LE(voiceOnsetMs(stop), 30.0);
	}
}
