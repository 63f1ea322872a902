// A stereo reverb of the Freeverb kind: per side eight low-pass-feedback combs in parallel and four
// all-passes in series, fed with the sum of both input channels.
#pragma once

#include "cantabo_filterparams.h"

#include <iterator>

namespace Cantabo
{
class FreeverbFilter;

constexpr float FREEVERB_DEFAULT_MODE = 0.0f;
constexpr float FREEVERB_DEFAULT_ROOMSIZE = 0.5f;
constexpr float FREEVERB_DEFAULT_DAMP = 0.5f;
constexpr float FREEVERB_DEFAULT_WIDTH = 1.0f;

constexpr unsigned int REVERB_COMBS = 8;          // per side
constexpr unsigned int REVERB_ALLPASSES = 4;      // per side
constexpr unsigned int REVERB_STEREO_SPREAD = 23; // frames the right side's lines are longer
// Line lengths of the left side in frames, in processing order.
constexpr unsigned int REVERB_COMB_SIZES[REVERB_COMBS] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr unsigned int REVERB_ALLPASS_SIZES[REVERB_ALLPASSES] = {556, 441, 341, 225};
constexpr float REVERB_FIXED_GAIN = 0.015f;  // input gain
constexpr float REVERB_SCALE_WET = 3.0f;
constexpr float REVERB_SCALE_DRY = 2.0f;
constexpr float REVERB_SCALE_DAMP = 0.4f;
constexpr float REVERB_SCALE_ROOM = 0.28f;
constexpr float REVERB_OFFSET_ROOM = 0.7f;
constexpr float REVERB_ALLPASS_FEEDBACK = 0.5f;
constexpr float REVERB_FREEZE_THRESHOLD = 0.5f;

constexpr FilterParamInfo FREEVERB_PARAMS[] = {
	WET_PARAM,
	{"Freeze", Filter::PARAM_BOOL, 0.0f, 1.0f},
	{"Room size", Filter::PARAM_FLOAT, 0.0f, 1.0f},
	{"Damp", Filter::PARAM_FLOAT, 0.0f, 1.0f},
	{"Width", Filter::PARAM_FLOAT, 0.0f, 1.0f},
};
constexpr FilterParamTable FREEVERB_TABLE = {FREEVERB_PARAMS, std::size(FREEVERB_PARAMS), WET_PARAM};

struct ReverbComb
{
	float mFeedback;
	float mFilterStore; // the low-pass memory
	float mDamp1, mDamp2;
	float *mBuffer;
	int mBufferSize;
	int mBufferIndex;
};

struct ReverbAllpass
{
	float mFeedback;
	float *mBuffer;
	int mBufferSize;
	int mBufferIndex;
};

// The reverb's state: its settings, the values derived from them, and the 24 lines.
struct ReverbModel
{
	float mGain;
	float mRoomSize, mRoomSize1; // the set value and the comb feedback in use
	float mDamp, mDamp1;         // the set value and the damping in use
	float mWet, mWet1, mWet2;
	float mDry;
	float mWidth;
	float mMode;
	bool mDirty;
	ReverbComb mCombL[REVERB_COMBS], mCombR[REVERB_COMBS];
	ReverbAllpass mAllpassL[REVERB_ALLPASSES], mAllpassR[REVERB_ALLPASSES];

	// Recomputes the derived values.
	void update();
	// Runs aSamples frames; the right channel may be the left one itself (a mono block).
	void process(float *aLeft, float *aRight, unsigned int aSamples);
	// Clears every line and memory, as after a sound that could not be held.
	void clear();
};

// The parameter indices, named on the filter and on its instance.
struct FreeverbFilterParams
{
	enum PARAMS : unsigned int
	{
		WET,
		FREEZE,
		ROOMSIZE,
		DAMP,
		WIDTH,
		PARAM_COUNT
	};
};
static_assert(FreeverbFilterParams::PARAM_COUNT == std::size(FREEVERB_PARAMS), "a name for every parameter");

class FreeverbFilterInstance : public FilterInstance, public FreeverbFilterParams
{
public:
	ReverbModel *mModel = nullptr; // with all its lines in one block; null if it could not be made
	bool mFirstBlock = true;

	explicit FreeverbFilterInstance(FreeverbFilter *aParent);
	~FreeverbFilterInstance() override;
	// Stereo: the pair's reverb. Mono: the reverb of the channel heard on both sides, folded back.
	// More channels: channels 0 and 1 as the pair, the others unchanged.
	void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels,
		float aSamplerate, time aTime) override;
};

class FreeverbFilter : public TableFilter<Filter>, public FreeverbFilterParams
{
public:
	float mMode = FREEVERB_DEFAULT_MODE;
	float mRoomSize = FREEVERB_DEFAULT_ROOMSIZE;
	float mDamp = FREEVERB_DEFAULT_DAMP;
	float mWidth = FREEVERB_DEFAULT_WIDTH;

	FreeverbFilter() : TableFilter(FREEVERB_TABLE) {}
	~FreeverbFilter() override { detach_internal(); }
	// INVALID_PARAMETER, changing nothing, unless every value is within [0, 1] and the room size
	// and width are above 0.
	result setParams(float aMode, float aRoomSize, float aDamp, float aWidth);
	FilterInstance *makeInstance() override;
};
} // namespace Cantabo
