// One of every filter the engine has, set up so that each audibly changes a sound, for tests,
// benchmarks and fuzzing that must cover them all.
#pragma once

#include "cantabo_bassboostfilter.h"
#include "cantabo_biquadresonantfilter.h"
#include "cantabo_dcremovalfilter.h"
#include "cantabo_duckfilter.h"
#include "cantabo_echofilter.h"
#include "cantabo_eqfilter.h"
#include "cantabo_fftfilter.h"
#include "cantabo_flangerfilter.h"
#include "cantabo_freeverbfilter.h"
#include "cantabo_lofifilter.h"
#include "cantabo_robotizefilter.h"
#include "cantabo_waveshaperfilter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace CantaboTest
{
struct NamedFilter
{
	std::string mName;
	std::unique_ptr<Cantabo::Filter> mFilter;
};

// A filter that changes nothing and counts the samples it saw that were not finite; put in the last
// global slot, it sees the main mix after every other filter, before clipping.
class FiniteProbe : public Cantabo::Filter
{
public:
	unsigned long mNonFinite = 0;
	unsigned long mSamples = 0;
	class Instance : public Cantabo::FilterInstance
	{
	public:
		FiniteProbe *mParent;
		explicit Instance(FiniteProbe *aParent) : mParent(aParent) { allocateParams(1); }
		void filter(float *aBuffer, unsigned int aSamples, unsigned int aBufferSize, unsigned int aChannels, float,
			Cantabo::time) override
		{
			for (unsigned int c = 0; c < aChannels; c++)
				for (unsigned int i = 0; i < aSamples; i++)
					mParent->mNonFinite += !std::isfinite(aBuffer[c * aBufferSize + i]);
			mParent->mSamples += (unsigned long)aSamples * aChannels;
		}
	};
	Cantabo::FilterInstance *makeInstance() override { return new Instance(this); }
};

// Every filter; the ducking filter listens to aBus on aEngine when both are given.
inline std::vector<NamedFilter> makeEveryFilter(Cantabo::Cantabo *aEngine = nullptr, Cantabo::handle aBus = 0)
{
	std::vector<NamedFilter> all;
	auto add = [&all](const char *aName, Cantabo::Filter *aFilter) {
		all.push_back(NamedFilter{aName, std::unique_ptr<Cantabo::Filter>(aFilter)});
	};
	add("BiquadResonantFilter", new Cantabo::BiquadResonantFilter);
	auto *echo = new Cantabo::EchoFilter;
	echo->setParams(0.05f, 0.5f);
	add("EchoFilter", echo);
	add("LofiFilter", new Cantabo::LofiFilter);
	add("FlangerFilter", new Cantabo::FlangerFilter);
	add("DCRemovalFilter", new Cantabo::DCRemovalFilter);
	auto *shaper = new Cantabo::WaveShaperFilter;
	shaper->setParams(0.7f);
	add("WaveShaperFilter", shaper);
	add("RobotizeFilter", new Cantabo::RobotizeFilter);
	add("FreeverbFilter", new Cantabo::FreeverbFilter);
	auto *duck = new Cantabo::DuckFilter;
	if (aEngine && aBus)
		duck->setParams(aEngine, aBus, 0.02f, 0.05f, 0.3f);
	add("DuckFilter", duck);
	auto *eq = new Cantabo::EqFilter;
	eq->setParam(3, 3.0f);
	eq->setParam(6, 0.2f);
	add("EqFilter", eq);
	add("BassboostFilter", new Cantabo::BassboostFilter);
	add("FFTFilter", new Cantabo::FFTFilter);
	return all;
}
} // namespace CantaboTest
