// An engine for benchmarks: on the offline backend, mixed block by block by the benchmark itself.
#pragma once

#include "cantabo_engine.h"

#include <memory>
#include <vector>

namespace CantaboBench
{
struct OfflineEngine
{
	std::unique_ptr<Cantabo::Cantabo> mEngine{new Cantabo::Cantabo};
	unsigned int mFrames;
	std::vector<float> mOut;

	OfflineEngine(unsigned int aSamplerate, unsigned int aFrames, unsigned int aChannels, unsigned int aActiveVoices)
		: mFrames(aFrames), mOut((size_t)aFrames * aChannels)
	{
		mEngine->initOffline_internal(0, aSamplerate, aFrames, aChannels);
		mEngine->setMaxActiveVoiceCount(aActiveVoices);
	}
	Cantabo::Cantabo &engine() { return *mEngine; }
	// Mixes one block of mFrames frames into mOut.
	void block() { mEngine->mix(mOut.data(), mFrames); }
};
} // namespace CantaboBench
