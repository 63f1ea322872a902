/*
 * Synthesizes three square waves and one noise channel from four registers that the caller may
 * change during playback. The source holds the state that voices share: registers, base
 * frequencies and a noise table built once in the constructor. Each voice keeps only its own
 * phases and noise position, and getAudio turns the registers into phase steps before it mixes the
 * block.
 */
#include "cantabo_vic.h"

namespace Cantabo
{
VicInstance::VicInstance(Vic *aParent) : mParent(aParent) {}

unsigned int VicInstance::getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int)
{
	// The registers are read once a block, so a change is heard from the next block on.
	uint32_t step[VIC_CHANNELS];
	for (unsigned int i = 0; i < VIC_CHANNELS; i++)
	{
		const uint8_t reg = mParent->mRegisters[i].load(std::memory_order_relaxed);
		const float clock = mParent->mClocks[i].load(std::memory_order_relaxed);
		// PAL bass at register 0x80 has divisor 127, about 34.1 Hz, which rounds to a step of 51
		// units per sample. A step of 0 marks a channel that is off, and its phase then stands
		// still.
		step[i] = reg & VIC_CHANNEL_ON
		              ? (uint32_t)(clock / (float)vicDivisor(reg) * VIC_PHASE_UNITS / VIC_SAMPLERATE + 0.5f)
		              : 0;
	}
	const uint8_t *noise = mParent->mNoiseTable;
	for (unsigned int n = 0; n < aSamplesToRead; n++)
	{
		float s = 0;
		for (unsigned int i = 0; i < VIC_SQUARES; i++)
		{
			if (!step[i])
				continue;
			s += mPhase[i] < 0x8000 ? 0.5f : -0.5f;
			// The cast to 16 bits wraps the phase at the end of a period.
			mPhase[i] = (uint16_t)(mPhase[i] + step[i]);
		}
		if (step[3])
		{
			const uint8_t b = noise[mNoisePos];
			mNoisePhase += step[3];
			if (mNoisePhase > 0x7FFF)
			{
				mNoisePos = (mNoisePos + 1) & (VIC_NOISE_TABLE - 1);
				mNoisePhase &= 0x7FFF;
			}
			s += (float)b / 255.0f - 0.5f;
		}
		aBuffer[n] = s * VIC_OUTPUT_SCALE;
	}
	return aSamplesToRead;
}

bool VicInstance::hasFinished() { return false; }

Vic::Vic()
{
	mNativeRate = VIC_SAMPLERATE;
	for (std::atomic<uint8_t> &reg : mRegisters)
		reg.store(0, std::memory_order_relaxed);
	setModel(VIC_PAL);
	uint32_t s = VIC_NOISE_SEED;
	for (uint8_t &entry : mNoiseTable)
	{
		// The bit shifted out decides whether the mask is applied: 0xACE1 becomes 0x5670 ^ 0xB400
		// = 0xE270, and the first entry is 0x70 ^ 0xE2 = 0x92.
		s = ((s & 1) * VIC_NOISE_TAPS) ^ (s >> 1);
		entry = (uint8_t)((s ^ (s >> 8)) & 0xFF);
	}
}

Vic::~Vic() { stop(); }

AudioSourceInstance *Vic::makeInstance() { return new VicInstance(this); }

void Vic::setModel(int model)
{
	mModel.store(model, std::memory_order_relaxed);
	if (model >= 0 && model < (int)VIC_MODEL_COUNT)
		for (unsigned int i = 0; i < VIC_CHANNELS; i++)
			mClocks[i].store(VIC_CLOCKS[model][i], std::memory_order_relaxed);
}

int Vic::getModel() { return mModel.load(std::memory_order_relaxed); }

void Vic::setRegister(int reg, unsigned char value)
{
	if (reg >= 0 && reg < (int)VIC_CHANNELS)
		mRegisters[reg].store(value, std::memory_order_relaxed);
}

unsigned char Vic::getRegister(int reg) { return reg >= 0 && reg < (int)VIC_CHANNELS ? mRegisters[reg].load(std::memory_order_relaxed) : 0; }
} // namespace Cantabo
