// Vic: the sound part of the MOS VIC, the VIC-20's video and sound chip. Three square-wave
// channels an octave apart (bass, alto, soprano) and one noise channel, each set by one 8-bit
// register that every playing voice reads live. One channel at 44100 Hz.
#pragma once

#include "cantabo_audiosource.h"

#include <atomic>

namespace Cantabo
{
class Vic;

constexpr unsigned int VIC_CHANNELS = 4;   // bass, alto, soprano, noise
constexpr unsigned int VIC_SQUARES = 3;    // the first three are square waves
constexpr unsigned int VIC_NOISE_TABLE = 8192;
constexpr uint16_t VIC_NOISE_SEED = 0xACE1;
constexpr uint16_t VIC_NOISE_TAPS = 0xB400; // the shift register's feedback mask
constexpr uint8_t VIC_CHANNEL_ON = 0x80;    // register bit that switches a channel on
constexpr float VIC_SAMPLERATE = 44100.0f;
constexpr float VIC_PHASE_UNITS = 65536.0f; // phase units of one oscillator period
constexpr float VIC_OUTPUT_SCALE = 0.25f;

enum VIC_MODELS
{
	VIC_PAL = 0,
	VIC_NTSC = 1
};
constexpr unsigned int VIC_MODEL_COUNT = 2;
// Base frequency in Hz of each channel, by model.
constexpr float VIC_CLOCKS[VIC_MODEL_COUNT][VIC_CHANNELS] = {
	{4329.0f, 8659.0f, 17320.0f, 34640.0f}, // PAL
	{3995.0f, 7990.0f, 15980.0f, 31960.0f}, // NTSC
};

// The frequency divisor of register value aValue (with bit 7 set): 255 - value, at least 1.
inline unsigned int vicDivisor(uint8_t aValue) { return aValue >= 254 ? 1u : 255u - aValue; }

class VicInstance : public AudioSourceInstance
{
public:
	Vic *mParent;
	uint16_t mPhase[VIC_SQUARES] = {};
	uint32_t mNoisePhase = 0;
	unsigned int mNoisePos = 0;

	explicit VicInstance(Vic *aParent);
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	bool hasFinished() override;
};

class Vic : public AudioSource
{
public:
	// Written by the caller while voices read them on the audio thread.
	std::atomic<int> mModel{VIC_PAL};
	std::atomic<float> mClocks[VIC_CHANNELS];
	std::atomic<uint8_t> mRegisters[VIC_CHANNELS];
	uint8_t mNoiseTable[VIC_NOISE_TABLE];

	Vic();
	~Vic() override;
	AudioSourceInstance *makeInstance() override;
	// 0 loads the PAL frequencies, 1 the NTSC ones; any other model only changes the number.
	void setModel(int model);
	int getModel();
	// Registers 0 to 3: bass, alto, soprano, noise. Other numbers are ignored (and read as 0).
	void setRegister(int reg, unsigned char value);
	unsigned char getRegister(int reg);
};
} // namespace Cantabo
