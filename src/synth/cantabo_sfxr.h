// Sfxr: short retro sound effects synthesized from 27 parameters, read from sfxr parameter files or
// made by seven seeded random presets. One channel at 44100 Hz.
#pragma once

#include "cantabo_audiosource.h"
#include "cantabo_file.h"
#include "cantabo_random.h"

namespace Cantabo
{
class Sfxr;

constexpr float SFXR_SAMPLERATE = 44100.0f;
constexpr unsigned int SFXR_PRESET_COUNT = 7;
constexpr uint32_t SFXR_INSTANCE_SEED = 0x792352; // every instance's noise starts here
constexpr unsigned int SFXR_SUPERSAMPLES = 8;     // oscillator steps per output sample
constexpr unsigned int SFXR_PHASER_LENGTH = 1024; // phaser ring, a power of two
constexpr unsigned int SFXR_NOISE_LENGTH = 32;    // noise values per oscillator period
constexpr int SFXR_MIN_PERIOD = 8;                // shortest oscillator period in steps
constexpr float SFXR_FILE_SOUND_VOLUME = 0.5f;    // sound volume of files that do not carry one
// Parameter file versions read: 100 is the first, 101 adds the slide change and the arpeggio,
// 102 the sound volume.
constexpr int SFXR_FILE_VERSION_FIRST = 100;
constexpr int SFXR_FILE_VERSION_LAST = 102;

// Presets, by number.
enum SFXR_PRESETS
{
	SFXR_COIN = 0,
	SFXR_LASER = 1,
	SFXR_EXPLOSION = 2,
	SFXR_POWERUP = 3,
	SFXR_HURT = 4,
	SFXR_JUMP = 5,
	SFXR_BLIP = 6
};

// Oscillator shapes; any other value is silent.
enum SFXR_WAVES
{
	SFXR_SQUARE = 0,
	SFXR_SAWTOOTH = 1,
	SFXR_SINE = 2,
	SFXR_NOISE = 3
};

struct SfxrSettings
{
	int waveType;
	float baseFrequency;      // start pitch
	float frequencyLimit;     // lowest pitch; ends the sound when reached (if above 0)
	float frequencyRamp;      // pitch slide
	float frequencyDeltaRamp; // change of the slide
	float squareDuty;
	float dutyRamp;
	float vibratoStrength;
	float vibratoSpeed;
	float vibratoDelay;       // kept, not heard
	float envelopeAttack;
	float envelopeSustain;
	float envelopeDecay;
	float envelopePunch;
	bool filterOn;            // kept, not heard
	float lowPassResonance;
	float lowPassFrequency;   // exactly 1 passes the oscillator through
	float lowPassRamp;
	float highPassFrequency;
	float highPassRamp;
	float phaserOffset;
	float phaserRamp;
	float repeatSpeed;        // 0 = no repeat
	float arpeggioSpeed;      // 1 = no arpeggio jump
	float arpeggioModulation;
	float masterVolume;
	float soundVolume;
};

// What resetParams writes.
constexpr SfxrSettings SFXR_DEFAULTS = {
	0,     // waveType
	0.3f,  // baseFrequency
	0,     // frequencyLimit
	0,     // frequencyRamp
	0,     // frequencyDeltaRamp
	0,     // squareDuty
	0,     // dutyRamp
	0,     // vibratoStrength
	0,     // vibratoSpeed
	0,     // vibratoDelay
	0,     // envelopeAttack
	0.3f,  // envelopeSustain
	0.4f,  // envelopeDecay
	0,     // envelopePunch
	false, // filterOn
	0,     // lowPassResonance
	1.0f,  // lowPassFrequency
	0,     // lowPassRamp
	0,     // highPassFrequency
	0,     // highPassRamp
	0,     // phaserOffset
	0,     // phaserRamp
	0,     // repeatSpeed
	0,     // arpeggioSpeed
	0,     // arpeggioModulation
	0.05f, // masterVolume
	0.5f   // soundVolume
};

class SfxrInstance : public AudioSourceInstance
{
public:
	Sfxr *mParent;
	RandomGenerator mRand;
	SfxrSettings mParams;
	bool mPlaying = true;

	int mPhase = 0;
	double mFperiod = 0;
	double mFmaxperiod = 0;
	double mFslide = 0;
	double mFdslide = 0;
	int mPeriod = SFXR_MIN_PERIOD;
	float mSquareDuty = 0;
	float mSquareSlide = 0;
	int mEnvStage = 0;
	int mEnvTime = 0;
	int mEnvLength[3] = {};
	float mEnvVol = 0;
	float mFphase = 0;
	float mFdphase = 0;
	int mIphase = 0;
	float mPhaserBuffer[SFXR_PHASER_LENGTH];
	int mIpp = 0;
	float mNoiseBuffer[SFXR_NOISE_LENGTH];
	float mFltp = 0;    // low-pass position
	float mFltdp = 0;   // low-pass velocity
	float mFltw = 0;    // low-pass cutoff weight
	float mFltwD = 0;   // its multiplier per step
	float mFltdmp = 0;  // low-pass damping
	float mFltphp = 0;  // high-pass position
	float mFlthp = 0;   // high-pass cutoff
	float mFlthpD = 0;  // its multiplier per sample
	float mVibPhase = 0;
	float mVibSpeed = 0;
	float mVibAmp = 0;
	int mRepTime = 0;
	int mRepLimit = 0;
	int mArpTime = 0;
	int mArpLimit = 0;
	double mArpMod = 0;

	explicit SfxrInstance(Sfxr *aParent);
	// Once the sound has ended nothing more is produced.
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	bool hasFinished() override;
	// Sets the synthesis up from the parameter copy; a restart (the repeat) resets only the pitch,
	// the duty and the arpeggio.
	void resetSynthesis(bool aRestart);

private:
	void fillNoise_internal();
	// The eight oscillator steps of one output sample through the filters and the phaser, for
	// oscillator shape W (another value: silence); returns their sum weighted by the envelope.
	template <int W> float oscillate_internal();
	// True when the sound ends here; a looping voice starts it again instead.
	bool endOfSound_internal();
};

class Sfxr : public AudioSource
{
public:
	SfxrSettings mParams;
	RandomGenerator mRand; // draws the presets

	Sfxr();
	~Sfxr() override;
	AudioSourceInstance *makeInstance() override;

	void resetParams();
	// Reads a parameter file of version 100, 101 or 102 from the rest of a file; bytes after the
	// record are ignored. A file of another version, one shorter than its version's record, or one
	// holding a value that is not finite is FILE_LOAD_FAILED and changes nothing. Fields a version does not carry keep their
	// values; the sound volume is 0.5 unless the file gives one.
	result loadParamsFile(File *aFile);
	// As loadParamsFile on a named file; the open's result when it cannot be opened.
	result loadParams(const char *aFilename);
	// As loadParamsFile on a memory block, with the copy and ownership flags of every loader.
	result loadParamsMem(unsigned char *aMem, unsigned int aLength, bool aCopy = false, bool aTakeOwnership = true);
	// Makes the parameters of preset aPresetNo (0 to 6) from aRandSeed; INVALID_PARAMETER, and
	// nothing changed, for any other preset number.
	result loadPreset(int aPresetNo, int aRandSeed);

	// A value in [0, aRange] from the preset generator.
	float randomRange_internal(float aRange);
	bool coin_internal();
	bool oneIn_internal(uint32_t aN);
};
} // namespace Cantabo
