// Vizsn: sound tables, the per-sample filter network and the letter-by-letter reader.
#include "cantabo_vizsn.h"

#include <cmath>
#include <cstring>
#include <new>

namespace Cantabo
{
namespace
{
// Letters a to z, then the bytes 123 and 124 (ä and ö once code page 437's 132 and 148 are mapped),
// to sound numbers.
constexpr unsigned char LETTER_SOUNDS[28] = {
	0,  16, 11, 15, 2, 9,  19, 8,  5,  10, 14, 12, 18, 17, // a b c d e f g h i j k l m n
	4,  16, 14, 13, 11, 15, 7, 9,  7,  11, 6,  11,        // o p q r s t u v w x y z
	1,  3};                                               // ä ö
constexpr unsigned char CP437_A_UMLAUT = 132;
constexpr unsigned char CP437_O_UMLAUT = 148;

// The first formant (R4) and the two higher resonances (R5, R6 ... R7) of each vowel as (a, b)
// pairs; their c values, and everything else, are shared by all vowels.
struct VowelRow
{
	float mR4[2], mR5[2], mR6[2], mR7[2];
};
constexpr VowelRow VOWELS[VIZSN_VOWELS] = {
	{{0.1f, 1.6f}, {0, 0}, {0.2f, 1.5f}, {0, 0}},   // a
	{{0.1f, 1.6f}, {0, 0}, {0.2f, 0}, {0, 0}},      // ä
	{{0.08f, 1.8f}, {0, 0}, {0.2f, -0.8f}, {0, 0}}, // e
	{{0.08f, 1.8f}, {0, 0}, {0.3f, 0.9f}, {0, 0}},  // ö
	{{0.08f, 1.8f}, {0, 0}, {0.2f, 1.6f}, {0, 0}},  // o
	{{0.05f, 1.9f}, {0, 0}, {0.2f, -1.5f}, {0, 0}}, // i
	{{0.05f, 1.9f}, {0, 0}, {0.2f, 0.8f}, {0, 0}},  // y
	{{0.05f, 1.9f}, {0, 0}, {0.1f, 1.7f}, {0, 0}},  // u, w
};
constexpr float VOWEL_R0[3] = {0.31f, 1.35f, -0.67f};
constexpr float VOWEL_R1[3] = {22, -42, 21};
constexpr float VOWEL_R2[3] = {0.04f, 1.87f, -0.92f};
constexpr float VOWEL_R3[3] = {1.16f, 0.08f, -0.02f};
constexpr float VOWEL_C[4] = {-0.95f, -0.93f, -0.88f, -0.67f}; // c of R4 to R7
constexpr float VOICE_GAIN = 0.8f;
constexpr float CONSONANT_E5 = 0.18f;

// Consonants 8 to 19 as records of 35 words: 1 noise into the voice (e3), 2 noise into the
// differentiated voice (e1), 3 bypass (e4), 5 to 34 the (a, b, c) of R0 to R9; words 0 and 4 unused.
// The stops hold a short burst of shaped noise over a near silence; the nasals and l a murmur.
constexpr float CONSONANTS[VIZSN_SOUNDS - VIZSN_VOWELS][VIZSN_RECORD_WORDS] = {
	// 8 h
	{0, 0, 0.36f, 0, 0, 0.32f, 1.36f, -0.67f, 22, -42, 21, 0.04f, 1.9f, -0.92f, 1.17f, 0.8f, -0.02f,
	 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	// 9 f, v
	{0, 0, 0, 0, 0, 0.32f, 1.36f, -0.67f, 22, -42, 21, 0.04f, 1.9f, -0.92f, 1.17f, 0.8f, -0.02f,
	 0.005f, 1.9f, -0.95f, 0, 0, 0, 0.04f, 1.5f, -0.93f, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	// 10 j: a gliding i, a little breathy
	{0, 0.1f, 0, 0, 0, 0.32f, 1.36f, -0.67f, 22, -42, 21, 0.04f, 1.9f, -0.92f, 1.17f, 0.08f, -0.02f,
	 0.05f, 1.9f, -0.95f, 0, 0, 0, 0.15f, -1.5f, -0.88f, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	// 11 s, c, x, z
	{0, 0, 0.36f, 0, 0, 0.32f, 1.36f, -0.67f, 22, -42, 21, 0.04f, 1.9f, -0.92f, 1.7f, 0.1f, -0.02f,
	 0, 0.1f, -0.02f, 0, 1.76f, -0.85f, 0.01f, 0.42f, -0.93f, 0.02f, -1.37f, -0.68f, 0, 0, 0, 0, 0, 0},
	// 12 l: first formant near 350 Hz, second near 1100 Hz
	{0, 0, 0, 0, 0, 0.32f, 1.36f, -0.67f, 22, -42, 21, 0.04f, 1.9f, -0.92f, 1.17f, 0.08f, -0.02f,
	 0.05f, 1.876f, -0.95f, 0, 0, 0, 0.15f, 1.218f, -0.88f, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	// 13 r
	{0, 0.4f, 0, 0, 0, 0.32f, 1.36f, -0.67f, 22, -42, 21, 0.04f, 1.9f, -0.92f, 1.17f, 0.8f, -0.02f,
	 -0.2f, 0, -0.93f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	// 14 k, q: a burst near 1800 Hz
	{0, 0, 0.3f, 0, 0, 0.32f, 1.36f, -0.67f, 22, -42, 21, 0.04f, 1.9f, -0.92f, 1.17f, 0.08f, -0.02f,
	 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.03f, 0.266f, -0.7225f, 0, 0, 0, 0, 0, 0},
	// 15 d, t: a burst near 3500 Hz
	{0, 0, 0.3f, 0, 0, 0.32f, 1.36f, -0.67f, 22, -42, 21, 0.04f, 1.9f, -0.92f, 1.17f, 0.08f, -0.02f,
	 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.03f, -1.571f, -0.7225f, 0, 0, 0, 0, 0, 0},
	// 16 b, p: a weak, low burst near 1000 Hz
	{0, 0, 0.2f, 0, 0, 0.32f, 1.36f, -0.67f, 22, -42, 21, 0.04f, 1.9f, -0.92f, 1.17f, 0.08f, -0.02f,
	 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.02f, 1.131f, -0.64f, 0, 0, 0, 0, 0, 0},
	// 17 n
	{0, 0, 0, 0, 0, 0.32f, 1.36f, -0.67f, 15, -20, 10, 0.04f, 1.88f, -0.92f, 1.17f, 0.1f, -0.02f,
	 0.02f, 1.83f, -0.97f, 0.1f, 0.26f, -0.83f, 0.06f, -0.85f, -0.82f, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	// 18 m: the nasal zero lower than n's, a murmur near 400 Hz and a weak resonance near 1300 Hz
	{0, 0, 0, 0, 0, 0.32f, 1.36f, -0.67f, 4.81f, -7.29f, 3.476f, 0.04f, 1.88f, -0.92f, 1.17f, 0.1f, -0.02f,
	 0.02f, 1.87f, -0.97f, 0, 0, 0, 0.04f, 1.0f, -0.85f, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	// 19 g: k's burst over a voice bar
	{0, 0, 0.2f, 0, 0, 0.32f, 1.36f, -0.67f, 22, -42, 21, 0.04f, 1.9f, -0.92f, 1.17f, 0.08f, -0.02f,
	 0.01f, 1.9f, -0.95f, 0, 0, 0, 0, 0, 0, 0.03f, 0.266f, -0.7225f, 0, 0, 0, 0, 0, 0},
};
constexpr int RECORD_E3 = 1;
constexpr int RECORD_E1 = 2;
constexpr int RECORD_E4 = 3;
constexpr int RECORD_RESONATORS = 5;

constexpr float NOISE_SCALE = 1.0f / 32768.0f;
constexpr float PHASE_SCALE = 0.00000390625f;   // sawtooth phase (16 bits) to its level
constexpr float RING_SCALE = 400.0f * 256.0f;   // filter output to the ring's fixed point
constexpr float RING_LIMIT = 1073741824.0f;      // 2^30: a ring value never overflows an int
constexpr int E_PITCH = 0, E_NOISE_SOURCE = 1, E_VOICE = 2, E_NOISE_VOICE = 3, E_BYPASS = 4, E_UNUSED = 5;

bool isStop(unsigned int aSound)
{
	return aSound == 14 || aSound == 15 || aSound == 16;
}

void setCoefficients(Resonator &aResonator, const float *aAbc)
{
	aResonator.mA = aAbc[0];
	aResonator.mB = aAbc[1];
	aResonator.mC = aAbc[2];
}

// Floor division by 256 of a ring value, whatever the sign.
int shiftDown8(int aValue)
{
	return (int)std::floor((double)aValue / 256.0);
}
} // namespace

VizsnInstance::VizsnInstance(Vizsn *aParent) : mParent(aParent) {}

void VizsnInstance::loadPhoneme(VizsnFilterSet &aSet, unsigned int aSound) const
{
	// Only the coefficients change: the memories run on, so one sound flows into the next.
	for (Resonator &r : aSet.mR)
		r.mA = r.mB = r.mC = 0;
	for (float &e : aSet.mE)
		e = 0;
	aSet.mE[E_PITCH] = mPitchStep;
	if (aSound < (unsigned int)VIZSN_VOWELS)
	{
		const VowelRow &v = VOWELS[aSound];
		setCoefficients(aSet.mR[0], VOWEL_R0);
		setCoefficients(aSet.mR[1], VOWEL_R1);
		setCoefficients(aSet.mR[2], VOWEL_R2);
		setCoefficients(aSet.mR[3], VOWEL_R3);
		const float *pairs[4] = {v.mR4, v.mR5, v.mR6, v.mR7};
		for (int k = 0; k < 4; k++)
		{
			aSet.mR[4 + k].mA = pairs[k][0];
			aSet.mR[4 + k].mB = pairs[k][1];
			aSet.mR[4 + k].mC = VOWEL_C[k];
		}
		aSet.mE[E_VOICE] = VOICE_GAIN;
	}
	else if (aSound < (unsigned int)VIZSN_SOUNDS)
	{
		const float *record = CONSONANTS[aSound - VIZSN_VOWELS];
		aSet.mE[E_NOISE_VOICE] = record[RECORD_E3];
		aSet.mE[E_NOISE_SOURCE] = record[RECORD_E1];
		aSet.mE[E_BYPASS] = record[RECORD_E4];
		for (int k = 0; k < VIZSN_RESONATORS; k++)
			setCoefficients(aSet.mR[k], record + RECORD_RESONATORS + 3 * k);
		aSet.mE[E_VOICE] = VOICE_GAIN;
		aSet.mE[E_UNUSED] = CONSONANT_E5;
	}
	// A pause or the end of the text: no voice, no noise; the filters ring out into silence.
}

float VizsnInstance::vizsnSample()
{
	VizsnFilterSet &s = mCurrent;
	// The C library's rand() formula, but per voice: the library's own generator takes a lock.
	mNoiseSeed = mNoiseSeed * 1103515245u + 12345u;
	float n = (float)((mNoiseSeed >> 16) & 0x7FFF) * NOISE_SCALE;
	if (mSampleCounter > 0)
		n *= 0.5f;
	if (mStarted)
		mPhase += (uint32_t)(int32_t)std::floor(s.mE[E_PITCH]);
	else
	{
		mPhase = 0;
		mStarted = true;
	}
	const float source = (float)(mPhase & 0xFFFF) * PHASE_SCALE;
	const float v = s.mR[0].resonate(source);
	const float mix = n * s.mE[E_NOISE_VOICE] + v * s.mE[E_VOICE];
	const float a = s.mR[2].resonate(s.mR[1].antiresonate(mix));
	const float d = a - mPrevious + n * s.mE[E_NOISE_SOURCE];
	mPrevious = a;
	const float y = s.mR[3].resonate(d * s.mE[E_BYPASS] - s.mR[4].resonate(a) + s.mR[7].resonate(d) -
	                                 s.mR[6].resonate(d));

	const int old = mRing[mRingIndex];
	float next = std::floor((float)(old / 4) + y * RING_SCALE);
	if (!(next > -RING_LIMIT))
		next = -RING_LIMIT; // also catches a value that is not a number
	else if (next > RING_LIMIT)
		next = RING_LIMIT;
	const int value = (int)next;
	mRing[mRingIndex] = value;
	mRingIndex = (mRingIndex + 1) & (VIZSN_RING_SAMPLES - 1);

	int level = shiftDown8(value) + 128;
	level = level < 0 ? 0 : (level > 255 ? 255 : level);
	mSampleCounter++;
	return (float)level / 255.0f;
}

void VizsnInstance::synthesizeSound()
{
	const unsigned char *text = mParent->mText;
	if (mTextPosition + 2 >= mParent->mTextLength)
	{
		mEnded = true; // only an instance that outlived a change of its source's text gets here
		return;
	}
	const unsigned int sound = text[mTextPosition];
	const unsigned int following = text[mTextPosition + 1];
	loadPhoneme(mCurrent, sound);
	loadPhoneme(mNext, following);
	for (int k = 0; k < VIZSN_RESONATORS; k++)
	{
		mDelta.mR[k].mA = (mNext.mR[k].mA - mCurrent.mR[k].mA) / VIZSN_GLIDE_STEPS;
		mDelta.mR[k].mB = (mNext.mR[k].mB - mCurrent.mR[k].mB) / VIZSN_GLIDE_STEPS;
		mDelta.mR[k].mC = (mNext.mR[k].mC - mCurrent.mR[k].mC) / VIZSN_GLIDE_STEPS;
	}
	mDelta.mE[E_PITCH] = (mNext.mE[E_PITCH] - mCurrent.mE[E_PITCH]) / VIZSN_GLIDE_STEPS;
	mSampleCounter = 0;

	CANTABO_ASSERT(mBufferWrite + VIZSN_MAX_SOUND_SAMPLES <= VIZSN_BUFFER_SAMPLES);
	const int steady = isStop(sound) ? VIZSN_STOP_SAMPLES : VIZSN_SOUND_SAMPLES;
	for (int i = 0; i < steady; i++)
		mBuffer[mBufferWrite++] = vizsnSample();
	if (isStop(following))
	{
		for (int i = 0; i < VIZSN_BEFORE_STOP_SAMPLES; i++)
			mBuffer[mBufferWrite++] = vizsnSample();
	}
	else
	{
		for (int step = 0; step < VIZSN_GLIDE_STEPS; step++)
		{
			for (int i = 0; i < VIZSN_GLIDE_STEP_SAMPLES; i++)
				mBuffer[mBufferWrite++] = vizsnSample();
			for (int k = 0; k < VIZSN_RESONATORS; k++)
			{
				mCurrent.mR[k].mA += mDelta.mR[k].mA;
				mCurrent.mR[k].mB += mDelta.mR[k].mB;
				mCurrent.mR[k].mC += mDelta.mR[k].mC;
			}
			mCurrent.mE[E_PITCH] += mDelta.mE[E_PITCH];
		}
	}
	CANTABO_ASSERT(mBufferWrite < VIZSN_BUFFER_SAMPLES);
	mTextPosition++;
	if (following == VIZSN_END)
		mEnded = true;
}

unsigned int VizsnInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int)
{
	unsigned int written = 0;
	while (written < aSamplesToRead)
	{
		if (mBufferRead < mBufferWrite)
		{
			unsigned int n = mBufferWrite - mBufferRead;
			if (n > aSamplesToRead - written)
				n = aSamplesToRead - written;
			std::memcpy(aBuffer + written, mBuffer + mBufferRead, n * sizeof(float));
			mBufferRead += n;
			written += n;
			continue;
		}
		if (mEnded || !mParent->mText)
		{
			mEnded = true;
			break;
		}
		// A round fills the buffer with whole sounds, as many as the request needs and it holds.
		mBufferRead = mBufferWrite = 0;
		while (!mEnded && written + mBufferWrite < aSamplesToRead &&
		       mBufferWrite + VIZSN_MAX_SOUND_SAMPLES < VIZSN_BUFFER_SAMPLES)
			synthesizeSound();
	}
	return written;
}

bool VizsnInstance::hasFinished()
{
	return (mEnded || !mParent->mText) && mBufferRead >= mBufferWrite;
}

result VizsnInstance::restart()
{
	mCurrent = VizsnFilterSet();
	mNext = VizsnFilterSet();
	mDelta = VizsnFilterSet();
	mSampleCounter = 0;
	for (int &v : mRing)
		v = 0;
	mRingIndex = 0;
	mTextPosition = 0;
	mBufferWrite = mBufferRead = 0;
	mPhase = 0;
	mStarted = false;
	mEnded = false;
	mPrevious = 0;
	mNoiseSeed = 1;
	mStreamPosition = 0;
	return NO_ERROR;
}

Vizsn::Vizsn()
{
	mNativeRate = VIZSN_SAMPLE_RATE;
}

Vizsn::~Vizsn()
{
	stop();
	delete[] mText;
}

AudioSourceInstance *Vizsn::makeInstance()
{
	return new (std::nothrow) VizsnInstance(this);
}

void Vizsn::setText(const char *aText)
{
	if (!aText)
		return;
	stop();
	delete[] mText;
	mText = nullptr;
	mTextLength = 0;
	const size_t length = std::strlen(aText);
	if (length > (size_t)0x7FFFFFF0)
		return;
	unsigned char *text = new (std::nothrow) unsigned char[length + 3];
	if (!text)
		return;
	text[0] = VIZSN_PAUSE;
	for (size_t i = 0; i < length; i++)
	{
		unsigned int b = (unsigned char)aText[i];
		if (b == CP437_A_UMLAUT)
			b = 123;
		else if (b == CP437_O_UMLAUT)
			b = 124;
		text[i + 1] = (b >= 'a' && b <= 124) ? LETTER_SOUNDS[b - 'a'] : VIZSN_PAUSE;
	}
	text[length + 1] = VIZSN_END;
	text[length + 2] = 0;
	mText = text;
	mTextLength = (unsigned int)(length + 3);
}
} // namespace Cantabo
