// The filter framework: parameter queries, live parameters with fades and oscillations, the
// channel split of the base filter call, and the list of live filters.
#include "cantabo_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Cantabo;

namespace
{
struct ChannelCall
{
	// Kept to compare addresses; the samples behind it are not read.
	float *buffer;
	unsigned int samples;
	float samplerate;
	::Cantabo::time when;
	unsigned int channel;
	unsigned int channels;
};

class ProbeInstance : public FilterInstance
{
public:
	std::vector<ChannelCall> mCalls;
	// The default of 4 gives the valid indices 0 to 3, so the tests use 4 as the first index
	// beyond the count.
	explicit ProbeInstance(int aParams = 4) { allocateParams(aParams); }
	void filterOneChannel(float *aBuffer, unsigned int aSamples, float aSamplerate, ::Cantabo::time aTime,
	                      unsigned int aChannel, unsigned int aChannels) override
	{
		mCalls.push_back({aBuffer, aSamples, aSamplerate, aTime, aChannel, aChannels});
	}
};

class ProbeFilter : public Filter
{
public:
	FilterInstance *makeInstance() override { return new ProbeInstance; }
};
} // namespace

TEST(FilterFramework, BaseFilterDescribesOneWetParameter)
{
	ProbeFilter filter;
	EXPECT_EQ(filter.getParamCount(), 1);
	// The index does not matter to the base filter: even the largest unsigned value gets the
	// description of the wet parameter.
	for (unsigned int index : {0u, 1u, 9u, 0xFFFFFFFFu})
	{
		EXPECT_EQ(std::string(filter.getParamLabel(index)), "Wet") << index;
		EXPECT_EQ(filter.getParamType(index), (unsigned)Filter::PARAM_FLOAT) << index;
		EXPECT_FLOAT_EQ(filter.getParamMax(index), 1.0f) << index;
		EXPECT_FLOAT_EQ(filter.getParamMin(index), 0.0f) << index;
	}
	std::unique_ptr<FilterInstance> instance(filter.makeInstance());
	EXPECT_FLOAT_EQ(instance->getFilterParameter(0), 1.0f) << "a fresh instance is fully wet";
}

TEST(FilterFramework, AllocatingParametersStartsFromWetAndZeros)
{
	struct Case
	{
		int count;
		result outcome;
		unsigned int params;
	};
	// A count of zero is accepted, while a negative one is an error that also leaves the instance
	// with no parameters instead of its former six.
	const Case cases[] = {
	    {4, NO_ERROR, 4}, {1, NO_ERROR, 1}, {9, NO_ERROR, 9}, {0, NO_ERROR, 0}, {-3, INVALID_PARAMETER, 0}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.count);
		// Starts with six parameters, one changed value and one running fade, so anything that
		// survives the new allocation shows up below.
		ProbeInstance instance(6);
		instance.setFilterParameter(2, 0.5f);
		instance.fadeFilterParameter(1, 0.5f, 1.0, 0.0);
		// Cleared because the set call above raised a flag; the later check then tells whether the
		// allocation itself raises any.
		instance.mChangedMask = 0;
		EXPECT_EQ(instance.allocateParams(c.count), c.outcome);
		ASSERT_EQ(instance.mNumParams, c.params);
		for (unsigned int i = 0; i < c.params; i++)
		{
			EXPECT_FLOAT_EQ(instance.getFilterParameter(i), i == 0 ? 1.0f : 0.0f) << i;
			EXPECT_EQ(instance.mParamFade[i].mActive, (int)Fader::IDLE) << i;
		}
		EXPECT_EQ(instance.mChangedMask, 0u);
		EXPECT_FLOAT_EQ(instance.getFilterParameter(c.params), 0.0f) << "beyond the count reads 0";
		instance.setFilterParameter(c.params, 0.25f); // ignored, and must not write out of bounds
		instance.advanceParams(1.0);
	}
}

TEST(FilterFramework, SetParameterStoresFiniteValuesInRange)
{
	struct Case
	{
		unsigned int id;
		float value;
		bool stored;
	};
	const Case cases[] = {{0, 0.25f, true},          {3, -7.0f, true} /* ranges are advisory */,
	                      {3, 1e30f, true},          {4, 1.0f, false},
	                      {0xFFFFFFFF, 1.0f, false}, {1, NAN, false},
	                      {2, INFINITY, false},      {2, -INFINITY, false}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.id << " = " << c.value);
		ProbeInstance instance;
		// Index 4 and the largest index are beyond the count and read 0, so the comparison after a
		// refused set works for them as well.
		const float before = instance.getFilterParameter(c.id);
		instance.setFilterParameter(c.id, c.value);
		if (c.stored)
		{
			EXPECT_FLOAT_EQ(instance.getFilterParameter(c.id), c.value);
			// The mask has one bit per parameter index: setting parameter 3 gives 8.
			EXPECT_EQ(instance.mChangedMask, 1u << c.id);
		}
		else
		{
			EXPECT_EQ(instance.getFilterParameter(c.id), before);
			EXPECT_EQ(instance.mChangedMask, 0u);
		}
	}

	// Only the first 32 parameters can be flagged; the rest are still stored.
	ProbeInstance wide(40);
	// Index 35 has no bit in a 32-bit mask, and shifting by it would be undefined, so the value is
	// stored without a flag.
	wide.setFilterParameter(35, 0.5f);
	EXPECT_FLOAT_EQ(wide.getFilterParameter(35), 0.5f);
	EXPECT_EQ(wide.mChangedMask, 0u);
	wide.setFilterParameter(31, 0.5f);
	EXPECT_EQ(wide.mChangedMask, 0x80000000u);
}

TEST(FilterFramework, FadesThatChangeNothingAreRefused)
{
	struct Case
	{
		const char *name;
		unsigned int id;
		float to;
		::Cantabo::time duration;
	};
	const Case cases[] = {{"index beyond the count", 4, 0.5f, 1.0}, {"zero time", 1, 0.5f, 0.0},
	                      {"negative time", 1, 0.5f, -1.0},         {"time not a number", 1, 0.5f, NAN},
	                      {"endless time", 1, 0.5f, INFINITY},      {"to the current value", 0, 1.0f, 1.0},
	                      {"target not a number", 1, NAN, 1.0}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		ProbeInstance instance;
		instance.fadeFilterParameter(c.id, c.to, c.duration, 0.0);
		// Runs the same bad input through the oscillation. The second end is chosen to keep the
		// row meaningful: a target of 1 gets an equal end and is refused for that, other targets
		// get a different end, and NAN + 1 remains NAN.
		instance.oscillateFilterParameter(c.id, c.to, c.to == 1.0f ? 1.0f : c.to + 1.0f, c.duration, 0.0);
		for (unsigned int i = 0; i < instance.mNumParams; i++)
			EXPECT_EQ(instance.mParamFade[i].mActive, (int)Fader::IDLE);
		instance.advanceParams(0.5);
		EXPECT_FLOAT_EQ(instance.getFilterParameter(0), 1.0f);
		EXPECT_FLOAT_EQ(instance.getFilterParameter(1), 0.0f) << "unlike voice fades, nothing is set either";
		EXPECT_EQ(instance.mChangedMask, 0u);
	}

	// Covers what the table leaves out: equal ends that differ from the current value, and a
	// second end that is not a number while the first is fine.
	ProbeInstance equalEnds;
	equalEnds.oscillateFilterParameter(1, 0.5f, 0.5f, 1.0, 0.0);
	EXPECT_EQ(equalEnds.mParamFade[1].mActive, (int)Fader::IDLE);
	equalEnds.oscillateFilterParameter(1, 0.0f, NAN, 1.0, 0.0);
	EXPECT_EQ(equalEnds.mParamFade[1].mActive, (int)Fader::IDLE);
}

TEST(FilterFramework, FadeAdvancesOnTheCallersClockAndFinishesOnce)
{
	ProbeInstance instance;
	instance.fadeFilterParameter(0, 0.0f, 1.0, 10.0);
	EXPECT_FLOAT_EQ(instance.getFilterParameter(0), 1.0f) << "values move only when advanced";
	struct Step
	{
		::Cantabo::time when;
		float value;
		bool flagged;
	};
	// The fade runs from 1 to 0 between 10 and 11, so 10.75 gives 0.25. The first step past the
	// end still stores the final value and raises the flag; the one after it changes nothing and
	// must not.
	const Step steps[] = {{10.5, 0.5f, true}, {10.75, 0.25f, true}, {11.01, 0.0f, true}, {12.0, 0.0f, false}};
	for (const Step &s : steps)
	{
		// Flags add up until someone clears them, so each step starts from an empty mask.
		instance.mChangedMask = 0;
		instance.advanceParams(s.when);
		EXPECT_NEAR(instance.getFilterParameter(0), s.value, 1e-6) << s.when;
		EXPECT_EQ(instance.mChangedMask != 0, s.flagged) << s.when;
	}
	EXPECT_EQ(instance.mParamFade[0].mActive, (int)Fader::FINISHED);

	// Setting a parameter while it fades stops the fade; the set value stays.
	instance.fadeFilterParameter(2, 1.0f, 1.0, 0.0);
	instance.advanceParams(0.5);
	instance.setFilterParameter(2, 0.125f);
	EXPECT_EQ(instance.mParamFade[2].mActive, (int)Fader::IDLE);
	// 0.9 is still within the fade's one second, so a fade left running would overwrite the 0.125
	// here.
	instance.advanceParams(0.9);
	EXPECT_FLOAT_EQ(instance.getFilterParameter(2), 0.125f);
}

TEST(FilterFramework, OscillationSwingsBetweenItsEnds)
{
	ProbeInstance instance;
	instance.oscillateFilterParameter(1, 0.0f, 1.0f, 2.0, 0.0);
	struct Step
	{
		::Cantabo::time when;
		float value;
	};
	// The swing starts at the midpoint and rises first; 2.5 is one full period of 2 after 0.5 and
	// must give the same value.
	const Step steps[] = {{0.0, 0.5f}, {0.5, 1.0f}, {1.0, 0.5f}, {1.5, 0.0f}, {2.5, 1.0f}};
	for (const Step &s : steps)
	{
		instance.advanceParams(s.when);
		EXPECT_NEAR(instance.getFilterParameter(1), s.value, 1e-5) << s.when;
	}
	instance.setFilterParameter(1, 0.3f);
	// A running oscillation would be back at its midpoint of 0.5 here, clearly different from the
	// 0.3 that was set.
	instance.advanceParams(3.0);
	EXPECT_FLOAT_EQ(instance.getFilterParameter(1), 0.3f) << "a set value stops the oscillation";
}

TEST(FilterFramework, AFaderValueThatIsNotFiniteIsIgnored)
{
	ProbeInstance instance;
	instance.setFilterParameter(1, 0.4f);
	// Starts the fader directly, because fadeFilterParameter offers no way to give it a broken
	// delta. Advancing then yields a value that is not a number, and the last finite one must
	// stay.
	instance.mParamFade[1].startFade(0.4f, 1.0f, 1.0, 0.0);
	instance.mParamFade[1].mDelta = NAN; // as a fade whose arithmetic went wrong would give
	instance.advanceParams(0.5);
	EXPECT_FLOAT_EQ(instance.getFilterParameter(1), 0.4f);
}

TEST(FilterFramework, BaseFilterCallsEachChannelInOrderAtItsStride)
{
	ProbeInstance instance;
	std::vector<float> block(3 * 16);
	// Just 5 of the 16 samples per channel are in use, so the channels must begin at 0, 16 and 32
	// by the stride and not at 0, 5 and 10 by the length.
	instance.filter(block.data(), 5, 16, 3, 22050.0f, 2.5);
	ASSERT_EQ(instance.mCalls.size(), 3u);
	for (unsigned int c = 0; c < 3; c++)
	{
		const ChannelCall &call = instance.mCalls[c];
		EXPECT_EQ(call.buffer, block.data() + c * 16) << c;
		EXPECT_EQ(call.samples, 5u);
		EXPECT_FLOAT_EQ(call.samplerate, 22050.0f);
		EXPECT_DOUBLE_EQ(call.when, 2.5);
		EXPECT_EQ(call.channel, c);
		EXPECT_EQ(call.channels, 3u);
	}
	instance.mCalls.clear();
	// Zero channels must lead to no call at all; the records were cleared so that earlier calls do
	// not count.
	instance.filter(block.data(), 5, 16, 0, 22050.0f, 2.5);
	EXPECT_TRUE(instance.mCalls.empty());
}

TEST(FilterFramework, LiveFilterListFollowsConstructionAndDestruction)
{
	auto a = std::make_unique<ProbeFilter>();
	auto b = std::make_unique<ProbeFilter>();
	// These plain pointers outlive their filters on purpose. After the reset they serve as
	// addresses to look up and must not be dereferenced.
	Filter *first = a.get();
	Filter *second = b.get();
	EXPECT_TRUE(Filter::isLive_internal(first));
	EXPECT_TRUE(Filter::isLive_internal(second));
	// The filter created first goes first, which shows that removing it from the list leaves the
	// later one registered.
	a.reset();
	EXPECT_FALSE(Filter::isLive_internal(first));
	EXPECT_TRUE(Filter::isLive_internal(second));
	b.reset();
	EXPECT_FALSE(Filter::isLive_internal(second));
	EXPECT_FALSE(Filter::isLive_internal(nullptr));
}
