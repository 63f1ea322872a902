// Every filter on an offline engine, in voice slots, on a bus and in the global slots, with its
// parameters set, faded and oscillated to values taken from the input (NaN, infinities, huge and
// negative values included) while voices play. The main mix before clipping must stay finite.
#include "../tests/support/cantabo_every_filter.h"
#include "../tests/support/cantabo_test_engine.h"
#include "cantabo_bus.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr unsigned int MAX_BLOCKS = 16;
constexpr unsigned int MAX_FRAMES = 1024;
constexpr unsigned int RATES[] = {8000, 11025, 22050, 44100, 48000, 96000, 192000};
constexpr unsigned int CHANNELS[] = {1, 2, 4, 6, 8};
constexpr unsigned int SOURCE_CHANNELS[] = {1, 2, 3, 8};
constexpr float SPECIAL[] = {NAN, INFINITY, -INFINITY, 3.4e38f, -3.4e38f, 0.0f, -1.0f, 1.0f, 1e-38f, 0.5f, 1e6f, 200.0f};

// Reads the input a byte or a float at a time; past its end everything reads as 0.
class Input
{
public:
	Input(const uint8_t *aData, size_t aSize) : mData(aData), mSize(aSize) {}
	uint8_t byte() { return mPos < mSize ? mData[mPos++] : 0; }
	unsigned int pick(unsigned int aCount) { return byte() % aCount; }
	// Half the time one of the special values, otherwise the raw bits of four bytes.
	float value()
	{
		uint8_t kind = byte();
		if (kind & 1)
			return SPECIAL[(kind >> 1) % (sizeof SPECIAL / sizeof SPECIAL[0])];
		uint32_t bits = 0;
		for (int i = 0; i < 4; i++)
			bits = bits << 8 | byte();
		float v;
		memcpy(&v, &bits, sizeof v);
		return v;
	}
	bool done() const { return mPos >= mSize; }

private:
	const uint8_t *mData;
	size_t mSize;
	size_t mPos = 0;
};

void failIf(bool aBad, const char *aWhat)
{
	if (aBad)
	{
		fprintf(stderr, "fuzz_filters: %s\n", aWhat);
		abort();
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	Input in(aData, aSize);
	const unsigned int rate = RATES[in.pick(sizeof RATES / sizeof RATES[0])];
	const unsigned int channels = CHANNELS[in.pick(sizeof CHANNELS / sizeof CHANNELS[0])];
	Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, rate, MAX_FRAMES, channels);
	engine.setPostClipScaler(1.0f);
	Cantabo::Bus bus;
	bus.setVisualizationEnable(true);
	Cantabo::handle busVoice = engine.play(bus);
	CantaboTest::FiniteProbe probe;
	auto filters = CantaboTest::makeEveryFilter(&engine, busVoice);
	const unsigned int kinds = (unsigned int)filters.size();

	// The sound: a sine whose level (possibly huge) and pitch come from the input.
	const float level = in.byte() / 64.0f;
	const float step = 0.001f + in.byte() / 255.0f;
	const unsigned int sourceChannels = SOURCE_CHANNELS[in.pick(sizeof SOURCE_CHANNELS / sizeof SOURCE_CHANNELS[0])];
	const float sourceRate = (float)RATES[in.pick(sizeof RATES / sizeof RATES[0])];
	CantaboTest::TestSource sound(
		[level, step](unsigned long long n, unsigned int c) { return level * sinf(step * (float)n * (float)(c + 1)); }, 0,
		sourceChannels, sourceRate);
	for (unsigned int slot = 0; slot < 3; slot++)
		sound.setFilter(slot, filters[in.pick(kinds)].mFilter.get());
	bus.setFilter(0, filters[in.pick(kinds)].mFilter.get());
	for (unsigned int slot = 0; slot < 3; slot++)
		engine.setGlobalFilter(slot, filters[in.pick(kinds)].mFilter.get());
	engine.setGlobalFilter(Cantabo::FILTERS_PER_STREAM - 1, &probe);
	Cantabo::handle voices[3] = {engine.play(sound, 0.7f), bus.play(sound, 0.7f), busVoice};

	float out[MAX_FRAMES * Cantabo::MAX_CHANNELS];
	for (unsigned int block = 0; block < MAX_BLOCKS && !in.done(); block++)
	{
		// A few parameter operations on a voice's, the bus's or a global filter.
		unsigned int operations = in.pick(6);
		for (unsigned int k = 0; k < operations; k++)
		{
			uint8_t where = in.byte();
			Cantabo::handle voice = (where & 3) == 3 ? 0 : voices[where & 3];
			unsigned int slot = (where >> 2) % 4;
			unsigned int attribute = (where >> 4) % 10;
			switch (in.pick(4))
			{
			case 0:
				engine.setFilterParameter(voice, slot, attribute, in.value());
				break;
			case 1:
				engine.fadeFilterParameter(voice, slot, attribute, in.value(), in.value());
				break;
			case 2:
			{
				float from = in.value(), to = in.value();
				engine.oscillateFilterParameter(voice, slot, attribute, from, to, in.value());
				break;
			}
			default:
				engine.getFilterParameter(voice, slot, attribute);
				break;
			}
		}
		unsigned int frames = 1 + (unsigned int)in.byte() * 4;
		if (frames > MAX_FRAMES)
			frames = MAX_FRAMES;
		engine.mix(out, frames);
		for (unsigned int i = 0; i < frames * channels; i++)
			failIf(!std::isfinite(out[i]), "the output is not finite");
		failIf(probe.mNonFinite != 0, "the main mix before clipping is not finite");
	}
	engine.stopAll();
	engine.setGlobalFilter(Cantabo::FILTERS_PER_STREAM - 1, nullptr);
	return 0;
}
