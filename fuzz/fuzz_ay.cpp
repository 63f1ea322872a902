// Ay::loadMem on arbitrary bytes (stored and packed dumps), then playing what loaded. The chips'
// work grows with their clock, so dumps for clocks above 4 MHz (beyond the real chips) are played
// for one block only, which keeps each input within the fuzzer's time limit.
#include "cantabo_ay_player.h"
#include "fuzz_common.h"

namespace
{
constexpr uint32_t FULL_PLAY_CLOCK = 4000000;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	Cantabo::Ay source;
	if (source.loadMem(aData, (unsigned int)aSize, true, false) != Cantabo::NO_ERROR)
		return 0;
	if (source.mClock <= FULL_PLAY_CLOCK)
	{
		CantaboFuzz::play(source, aData, aSize);
		return 0;
	}
	Cantabo::AudioSourceInstance *voice = source.makeInstance();
	if (!voice)
		return 0;
	voice->init(source, 0);
	static float buffer[CantaboFuzz::FUZZ_STRIDE * 2];
	voice->getAudio(buffer, CantaboFuzz::FUZZ_STRIDE, CantaboFuzz::FUZZ_STRIDE);
	voice->hasFinished();
	delete voice;
	return 0;
}
