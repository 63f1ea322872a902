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
constexpr unsigned int SFXR_PHASER_STEPS = 1024; // phaser ring, a power of two
constexpr unsigned int SFXR_NOISE_VALUES = 32;    // noise values per oscillator period
constexpr int SFXR_MIN_PERIOD_STEPS = 8;                // shortest oscillator period in steps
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

	// Pitch. The oscillator runs SFXR_SUPERSAMPLES steps per output sample; its period, in steps,
	// slides by a factor per sample that itself changes, and jumps once by the arpeggio.
	int mPhaseSteps = 0;                      // steps into the period
	double mPeriodSteps = 0;
	double mLongestPeriodSteps = 0;           // the frequency limit's period
	double mSlide = 0;                        // period factor per sample
	double mSlideChange = 0;                  // added to the slide per sample
	int mWholePeriodSteps = SFXR_MIN_PERIOD_STEPS;  // the period with vibrato, as the steps use it
	float mSquareDuty = 0;                    // part of the period the square is high
	float mDutySlide = 0;                     // per sample

	// Envelope: attack, sustain (with punch) and decay.
	int mEnvelopeStage = 0;                   // 0 to 2
	int mEnvelopeSamples = 0;                 // into the stage
	int mEnvelopeStageSamples[3] = {};        // length of each stage
	float mEnvelopeVolume = 0;

	// Phaser: the high-passed steps plus themselves a sliding delay earlier.
	float mPhaserOffsetSteps = 0;             // the delay, sliding
	float mPhaserOffsetChange = 0;            // per sample
	int mPhaserDelaySteps = 0;                // the delay as the ring uses it, 0 to 1023
	float mPhaserRing[SFXR_PHASER_STEPS];
	int mPhaserWrite = 0;                     // ring index of the next step

	float mNoise[SFXR_NOISE_VALUES];          // the noise shape's values over one period

	// Low-pass: a damped spring whose position follows the oscillator.
	float mLowPassPosition = 0;
	float mLowPassVelocity = 0;
	float mLowPassCutoff = 0;                 // how strongly the spring pulls, 0 to 0.1
	float mLowPassCutoffRamp = 0;             // cutoff factor per step
	float mLowPassDamping = 0;
	// High-pass: what the low-pass position changed by, leaking away.
	float mHighPassPosition = 0;
	float mHighPassCutoff = 0;                // the part that leaks per step
	float mHighPassCutoffRamp = 0;            // cutoff factor per sample

	float mVibratoPhase = 0;                  // radians
	float mVibratoSpeed = 0;                  // radians per sample
	float mVibratoDepth = 0;                  // period change at the vibrato's peak, as a part of it

	// Repeat (pitch set up again) and arpeggio (one jump of the period), in samples.
	int mRepeatSamples = 0;
	int mRepeatIntervalSamples = 0;           // 0: no repeat
	int mArpeggioSamples = 0;
	int mArpeggioIntervalSamples = 0;         // 0: no jump (or already made)
	double mArpeggioFactor = 0;               // the jump's period factor

	explicit SfxrInstance(Sfxr *aParent);
	// Once the sound has ended nothing more is produced.
	unsigned int getAudio(float *aBuffer, unsigned int aSamplesToRead, unsigned int aBufferSize) override;
	bool hasFinished() override;
	// Sets the synthesis up from the parameter copy; a restart (the repeat) resets only the pitch,
	// the duty and the arpeggio.
	void resetSynthesis(bool aRestart);

private:
	void fillNoise_internal();
	// One output sample's step of each part, in the order the sample takes them. The two that
	// can end the sound return false when it ends there.
	void stepRepeat_internal();
	void stepArpeggio_internal();
	bool stepSlide_internal();
	void stepVibrato_internal();
	bool stepEnvelope_internal();
	void stepPhaser_internal();
	void stepHighPassCutoff_internal();
	// The oversampled oscillator of the wave type: its steps of one output sample.
	float oversample_internal();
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
