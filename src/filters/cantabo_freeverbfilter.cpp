// Freeverb-style reverb. The model and all its lines are one allocation made with the instance.
// Room size and damping in use are kept within [0, 1], so the comb feedback never exceeds 0.98
// (1 only while frozen, when nothing new enters).
#include "cantabo_freeverbfilter.h"
#include "cantabo_filterkernels.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

namespace Cantabo
{
namespace
{
// A tiny offset added and taken away again: it rounds memories that have decayed to nothing to
// exactly 0 instead of letting them crawl through the slow subnormal range.
constexpr float FLUSH_OFFSET = 1e-18f;

// Adds up both sides of each line pair: the right line is 23 floats longer, so the first comb pair
// takes 1116 + 1139 = 2255. Over the combs and all-passes this gives 25450 floats, and the
// constructor must hand out exactly that many.
constexpr unsigned int totalLineFloats()
{
	unsigned int n = 0;
	for (unsigned int i = 0; i < REVERB_COMBS; i++)
		n += 2 * REVERB_COMB_SIZES[i] + REVERB_STEREO_SPREAD;
	for (unsigned int i = 0; i < REVERB_ALLPASSES; i++)
		n += 2 * REVERB_ALLPASS_SIZES[i] + REVERB_STEREO_SPREAD;
	return n;
}
constexpr unsigned int LINE_FLOATS = totalLineFloats();

// The cell at the index was written mBufferSize steps ago, so reading before writing gives the
// full delay. The caller gets the raw delayed sample; only the part fed back passes the low-pass,
// with mDamp1 at 0.4 as 0.6 of the sample plus 0.4 of the last stored value.
inline float combStep(ReverbComb &aComb, float aInput)
{
	float out = aComb.mBuffer[aComb.mBufferIndex];
	float store = out * aComb.mDamp2 + aComb.mFilterStore * aComb.mDamp1;
	store += FLUSH_OFFSET;
	store -= FLUSH_OFFSET;
	aComb.mFilterStore = store;
	aComb.mBuffer[aComb.mBufferIndex] = aInput + store * aComb.mFeedback;
	if (++aComb.mBufferIndex >= aComb.mBufferSize)
		aComb.mBufferIndex = 0;
	return out;
}

// Stores the input plus half the delayed sample and returns the delayed sample minus the input. As
// b is read before its cell is overwritten, the delay is a full mBufferSize steps.
inline float allpassStep(ReverbAllpass &aAllpass, float aInput)
{
	float b = aAllpass.mBuffer[aAllpass.mBufferIndex];
	float written = aInput + b * aAllpass.mFeedback;
	written += FLUSH_OFFSET;
	written -= FLUSH_OFFSET;
	aAllpass.mBuffer[aAllpass.mBufferIndex] = written;
	if (++aAllpass.mBufferIndex >= aAllpass.mBufferSize)
		aAllpass.mBufferIndex = 0;
	return b - aInput;
}
} // namespace

void ReverbModel::update()
{
	// Width splits the wet level between a side's own output and the other side's: width 1 gives
	// mWet and 0, width 0 gives half of mWet to each, which makes the reverb equal on both sides.
	mWet1 = mWet * (mWidth / 2.0f + 0.5f);
	mWet2 = mWet * (1.0f - mWidth) / 2.0f;
	if (mMode >= REVERB_FREEZE_THRESHOLD)
	{
		// With feedback 1 and no damping each comb writes back what it reads, so the held sound
		// circulates without decay while the zero gain keeps new input out.
		mRoomSize1 = 1.0f;
		mDamp1 = 0.0f;
		mGain = 0.0f;
	}
	else
	{
		mRoomSize1 = mRoomSize;
		mDamp1 = mDamp;
		mGain = REVERB_FIXED_GAIN;
	}
	for (unsigned int i = 0; i < REVERB_COMBS; i++)
	{
		for (ReverbComb *comb : {&mCombL[i], &mCombR[i]})
		{
			comb->mFeedback = mRoomSize1;
			comb->mDamp1 = mDamp1;
			comb->mDamp2 = 1.0f - mDamp1;
		}
	}
	mDirty = false;
}

void ReverbModel::process(float *aLeft, float *aRight, unsigned int aSamples)
{
	const float gain = mGain, wet1 = mWet1, wet2 = mWet2, dry = mDry;
	for (unsigned int n = 0; n < aSamples; n++)
	{
		// Both inputs are copied before either output is written, because the dry part below still
		// needs them and the two pointers may be the same buffer.
		float l = aLeft[n], r = aRight[n];
		float input = (l + r) * gain;
		float outL = 0, outR = 0;
		for (unsigned int i = 0; i < REVERB_COMBS; i++)
		{
			outL += combStep(mCombL[i], input);
			outR += combStep(mCombR[i], input);
		}
		for (unsigned int i = 0; i < REVERB_ALLPASSES; i++)
		{
			outL = allpassStep(mAllpassL[i], outL);
			outR = allpassStep(mAllpassR[i], outR);
		}
		aLeft[n] = outL * wet1 + outR * wet2 + l * dry;
		aRight[n] = outR * wet1 + outL * wet2 + r * dry;
	}
}

void ReverbModel::clear()
{
	for (unsigned int i = 0; i < REVERB_COMBS; i++)
		for (ReverbComb *comb : {&mCombL[i], &mCombR[i]})
		{
			memset(comb->mBuffer, 0, (size_t)comb->mBufferSize * sizeof(float));
			// The low-pass memory feeds the line again on the next step, so a NaN left here would
			// bring back what the memset removed. The indices can stay where they are, as every
			// cell is now silent.
			comb->mFilterStore = 0;
		}
	for (unsigned int i = 0; i < REVERB_ALLPASSES; i++)
		for (ReverbAllpass *allpass : {&mAllpassL[i], &mAllpassR[i]})
			memset(allpass->mBuffer, 0, (size_t)allpass->mBufferSize * sizeof(float));
}

FreeverbFilterInstance::FreeverbFilterInstance(FreeverbFilter *aParent)
{
	allocateParams(PARAM_COUNT);
	if (mNumParams == PARAM_COUNT)
	{
		mParamValue[FREEZE] = aParent->mMode;
		mParamValue[ROOMSIZE] = aParent->mRoomSize;
		mParamValue[DAMP] = aParent->mDamp;
		mParamValue[WIDTH] = aParent->mWidth;
	}
	// The model's fields, then every line, in one block.
	const size_t bytes = sizeof(ReverbModel) + (size_t)LINE_FLOATS * sizeof(float);
	unsigned char *block = new (std::nothrow) unsigned char[bytes];
	if (!block)
		return;
	memset(block, 0, bytes);
	mModel = new (block) ReverbModel();
	float *line = reinterpret_cast<float *>(block + sizeof(ReverbModel));
	for (unsigned int i = 0; i < REVERB_COMBS; i++)
	{
		const unsigned int sizes[2] = {REVERB_COMB_SIZES[i], REVERB_COMB_SIZES[i] + REVERB_STEREO_SPREAD};
		ReverbComb *combs[2] = {&mModel->mCombL[i], &mModel->mCombR[i]};
		for (unsigned int side = 0; side < 2; side++)
		{
			*combs[side] = ReverbComb{0, 0, 0, 0, line, (int)sizes[side], 0};
			// Each line starts where the previous one ends, in the same sizes that totalLineFloats
			// added up; changing one without the other could overrun the block.
			line += sizes[side];
		}
	}
	for (unsigned int i = 0; i < REVERB_ALLPASSES; i++)
	{
		const unsigned int sizes[2] = {REVERB_ALLPASS_SIZES[i], REVERB_ALLPASS_SIZES[i] + REVERB_STEREO_SPREAD};
		ReverbAllpass *allpasses[2] = {&mModel->mAllpassL[i], &mModel->mAllpassR[i]};
		for (unsigned int side = 0; side < 2; side++)
		{
			*allpasses[side] = ReverbAllpass{REVERB_ALLPASS_FEEDBACK, line, (int)sizes[side], 0};
			line += sizes[side];
		}
	}
	mModel->mDirty = true;
}

FreeverbFilterInstance::~FreeverbFilterInstance()
{
	if (mModel)
	{
		// The model was built by placement new inside a byte array, so its destructor is called by
		// hand and the memory goes back as that array.
		mModel->~ReverbModel();
		delete[] reinterpret_cast<unsigned char *>(mModel);
	}
}

void FreeverbFilterInstance::filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
	float, time aTime)
{
	advanceParams(aTime);
	if (!mModel || mNumParams == 0 || aChannels == 0)
		return;
	if (mFirstBlock || mChangedMask)
	{
		const float wet = liveParam(*this, FREEVERB_TABLE, WET);
		mModel->mDamp = liveParam(*this, FREEVERB_TABLE, DAMP) * REVERB_SCALE_DAMP;
		mModel->mMode = liveParam(*this, FREEVERB_TABLE, FREEZE);
		// Room size 0 to 1 becomes a comb feedback of 0.7 to 0.98; 0.5 gives 0.84.
		mModel->mRoomSize = liveParam(*this, FREEVERB_TABLE, ROOMSIZE) * REVERB_SCALE_ROOM + REVERB_OFFSET_ROOM;
		mModel->mWidth = liveParam(*this, FREEVERB_TABLE, WIDTH);
		mModel->mWet = wet * REVERB_SCALE_WET;
		mModel->mDry = (1.0f - wet) * REVERB_SCALE_DRY;
		mModel->mDirty = true;
		mChangedMask = 0;
		mFirstBlock = false;
	}
	if (mModel->mDirty)
		mModel->update();

	float *left = aBuffer;
	if (aChannels == 1)
	{
		// The mono channel on both sides, in two halves of a small scratch so that the pair's
		// outputs can be folded back into one channel.
		constexpr unsigned int CHUNK = 256;
		float pair[2 * CHUNK];
		for (unsigned int start = 0; start < aSamples; start += CHUNK)
		{
			unsigned int count = aSamples - start < CHUNK ? aSamples - start : CHUNK;
			memcpy(pair, left + start, count * sizeof(float));
			memcpy(pair + CHUNK, left + start, count * sizeof(float));
			mModel->process(pair, pair + CHUNK, count);
			for (unsigned int n = 0; n < count; n++)
				left[start + n] = 0.5f * (pair[n] + pair[CHUNK + n]);
		}
		if (!keepFinite(left, aSamples))
			mModel->clear();
		return;
	}
	float *right = aBuffer + aBufferSize;
	mModel->process(left, right, aSamples);
	// Both results are taken before the test, since a short-circuit would skip silencing the right
	// channel. One bad side clears everything because the combs of both sides share the summed
	// input.
	bool leftFine = keepFinite(left, aSamples);
	bool rightFine = keepFinite(right, aSamples);
	if (!leftFine || !rightFine)
		mModel->clear();
}

result FreeverbFilter::setParams(float aMode, float aRoomSize, float aDamp, float aWidth)
{
	using I = FreeverbFilterInstance;
	if (!paramAccepts(FREEVERB_TABLE.at(I::FREEZE), aMode) || !paramAccepts(FREEVERB_TABLE.at(I::ROOMSIZE), aRoomSize) ||
	    !(aRoomSize > 0) || !paramAccepts(FREEVERB_TABLE.at(I::DAMP), aDamp) ||
	    !paramAccepts(FREEVERB_TABLE.at(I::WIDTH), aWidth) || !(aWidth > 0))
		return INVALID_PARAMETER;
	// Instances copy these in their constructor, so one already made keeps its own values.
	mMode = aMode;
	mRoomSize = aRoomSize;
	mDamp = aDamp;
	mWidth = aWidth;
	return NO_ERROR;
}

FilterInstance *FreeverbFilter::makeInstance()
{
	return new FreeverbFilterInstance(this);
}
} // namespace Cantabo
