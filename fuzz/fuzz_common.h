// Shared by the loader fuzz targets: plays what a loader accepted for a bounded number of blocks,
// with seeks and restarts in between, so that decoding damaged data is exercised as well as probing.
#pragma once

#include "cantabo_audiosource.h"

#include <cstddef>
#include <cstdint>

namespace CantaboFuzz
{
constexpr unsigned int FUZZ_BLOCKS = 64;   // blocks of 512 samples decoded per input at most
constexpr unsigned int FUZZ_STRIDE = 512;

inline void play(Cantabo::AudioSource &aSource, const uint8_t *aData, size_t aSize)
{
	Cantabo::AudioSourceInstance *voice = aSource.makeInstance();
	if (!voice)
		return;
	voice->init(aSource, 0);
	static float buffer[FUZZ_STRIDE * Cantabo::MAX_CHANNELS];
	static float scratch[Cantabo::RESAMPLE_BUFFER_FLOATS];
	for (unsigned int b = 0; b < FUZZ_BLOCKS; b++)
	{
		// The input's own bytes choose request sizes and seek targets.
		uint8_t pick = aSize ? aData[(b * 7919u) % aSize] : 0;
		unsigned int want = 1 + (pick * 37u) % FUZZ_STRIDE;
		voice->getAudio(buffer, want, FUZZ_STRIDE);
		voice->hasFinished();
		if (pick % 17 == 0)
			voice->seek(pick / 97.0, scratch, Cantabo::RESAMPLE_BUFFER_FLOATS);
		else if (pick % 29 == 0)
			voice->restart();
	}
	delete voice;
}
} // namespace CantaboFuzz
