// Shared types, result codes and fixed capacities of the Cantabo engine.
#pragma once

#include <cstdint>
#include <cstddef>

namespace Cantabo
{
class Cantabo;
class AudioSource;
class AudioSourceInstance;
class Filter;
class FilterInstance;
class AudioCollider;
class AudioAttenuator;

typedef unsigned int result; // error code of every fallible operation
typedef double time;         // seconds
typedef unsigned int handle; // voice or voice-group handle; 0 is no voice

enum RESULT : result
{
	NO_ERROR = 0,
	INVALID_PARAMETER = 1,
	FILE_NOT_FOUND = 2,
	FILE_LOAD_FAILED = 3,
	DLL_NOT_FOUND = 4,
	OUT_OF_MEMORY = 5,
	NOT_IMPLEMENTED = 6,
	OTHER_ERROR = 7
};

// Each result code in words, indexed by code: its name, the message resultMessage gives, and what it
// means to the one who made the call, as the console and the documentation say it.
struct ResultCodeText
{
	const char *mName;
	const char *mMessage;
	const char *mMeaning;
};
constexpr ResultCodeText RESULT_CODE_TEXTS[] = {
	{"NO_ERROR", "No error", "the call succeeded"},
	{"INVALID_PARAMETER", "Some parameter is invalid", "a parameter is out of range or not allowed here"},
	{"FILE_NOT_FOUND", "File not found", "the file could not be opened"},
	{"FILE_LOAD_FAILED", "File found, but could not be loaded", "the file was read but holds nothing this object can load"},
	{"DLL_NOT_FOUND", "DLL not found, or wrong DLL", "a library that the call needs is missing"},
	{"OUT_OF_MEMORY", "Out of memory", "there was not enough memory"},
	{"NOT_IMPLEMENTED", "Feature not implemented", "this build cannot do that"},
	{"OTHER_ERROR", "Other error", "the call failed (for init: no sound device could be opened)"},
};
constexpr result RESULT_CODE_COUNT = sizeof(RESULT_CODE_TEXTS) / sizeof(RESULT_CODE_TEXTS[0]);
static_assert(RESULT_CODE_COUNT == OTHER_ERROR + 1, "one text per result code");

// Initialisation flags (bits of aFlags).
enum FLAGS : unsigned int
{
	FLAG_ROUNDOFF_CLIP = 0x1,  // soft cubic clipping instead of hard clipping
	FLAG_VISUALIZATION = 0x2,  // record visualization data every block
	FLAG_LEFT_HANDED_3D = 0x4  // left-handed 3D listener basis
};

enum BACKENDS : unsigned int
{
	BACKEND_AUTO = 0,
	BACKEND_ALSA = 7,
	BACKEND_MAX = 16, // ids above this are invalid for initEx
	// Reported by getBackendId of an engine that writes its mix into a file (initRender); no id
	// that initEx takes opens it.
	BACKEND_RENDER = 17
};

// Sample formats of a file that initRender writes.
enum RENDER_FORMAT : unsigned int
{
	RENDER_PCM16 = 0,  // signed 16-bit PCM, as the sound device is given
	RENDER_FLOAT32 = 1 // 32-bit IEEE float, the mix as it left the clip stage
};

enum RESAMPLER : unsigned int
{
	RESAMPLE_NEAREST = 0,
	RESAMPLE_LINEAR = 1,
	RESAMPLE_CATMULL_ROM = 2
};

constexpr unsigned int VERSION = 202002;
constexpr unsigned int VOICE_COUNT = 1024;         // voice slots
constexpr unsigned int FILTERS_PER_STREAM = 8;     // filter slots of a source and global slots
constexpr unsigned int MAX_CHANNELS = 8;           // channels of a voice, bus or output
constexpr unsigned int VISUALIZATION_SAMPLES = 256; // visualization array length
constexpr unsigned int MAX_VOICE_GROUPS = 4096;
constexpr unsigned int MAX_ACTIVE_VOICES = 255;    // largest setMaxActiveVoiceCount
constexpr unsigned int DEFAULT_ACTIVE_VOICES = 16;
constexpr unsigned int SAMPLE_GRANULARITY = 512;   // samples per channel fetched from a source at a time
constexpr unsigned int RESAMPLE_BUFFER_FLOATS = SAMPLE_GRANULARITY * MAX_CHANNELS; // 4096
constexpr unsigned int FIXPOINT_FRAC_BITS = 20;    // fraction bits of a source position
constexpr unsigned int FIXPOINT_FRAC_MUL = 1u << FIXPOINT_FRAC_BITS;
constexpr unsigned int FIXPOINT_FRAC_MASK = FIXPOINT_FRAC_MUL - 1;
constexpr float MAX_RESAMPLE_STEP = 4096.0f;       // largest voice/output rate ratio that is resampled
// Largest magnitude of a voice's overall volume and of each of its channel gains (80 dB): louder
// than any sound needs, and small enough that the two multiplied, on every voice of a mix, stay far
// inside the float range (a product that overflowed would turn a silent sample into not-a-number
// and erase every voice mixed with it).
constexpr float VOICE_GAIN_LIMIT = 1e4f;
// aGain bounded to +-VOICE_GAIN_LIMIT, not-a-number to 0.
inline float boundedVoiceGain(float aGain)
{
	if (!(aGain == aGain))
		return 0;
	return aGain > VOICE_GAIN_LIMIT ? VOICE_GAIN_LIMIT : (aGain < -VOICE_GAIN_LIMIT ? -VOICE_GAIN_LIMIT : aGain);
}
constexpr unsigned int MIN_WORK_FRAMES = 4096;     // the work buffers hold at least this many frames per channel
constexpr unsigned int DEFAULT_SAMPLERATE = 44100;
constexpr unsigned int DEFAULT_BUFFER_FRAMES = 2048;
constexpr unsigned int MAX_BUFFER_FRAMES = 1u << 20; // largest buffer initEx accepts
// Sample rates initEx accepts (Hz; 0 asks for the default): the range of real sound devices, so
// that a device set to a rate nothing can play (1 Hz) is never opened.
constexpr unsigned int MIN_SAMPLERATE = 8000;
constexpr unsigned int MAX_SAMPLERATE = 192000;
// The sound device that init opens when no name is given: the environment variable's value when it
// is set and not empty, else ALSA's "default".
constexpr const char *DEVICE_VARIABLE = "CANTABO_DEVICE";
constexpr const char *DEFAULT_DEVICE_NAME = "default";
constexpr unsigned int PLAY_SERIAL_WRAP = 0xFFFFF; // play indexes run 0 .. PLAY_SERIAL_WRAP - 1
constexpr unsigned int VOICE_GROUP_MASK = 0xFFFFF000; // bits that are all set in a group handle
constexpr unsigned int MAX_CLOCKED_DELAY = 2048;   // largest delay of a clocked play, in samples

// Message of a result code; codes above 6 are "Other error".
const char *resultMessage(result aErrorCode);

// An owned float array with its length.
class FloatBuffer
{
public:
	float *mData = nullptr;
	unsigned int mFloats = 0;
	FloatBuffer() = default;
	FloatBuffer(const FloatBuffer &) = delete;
	FloatBuffer &operator=(const FloatBuffer &) = delete;
	~FloatBuffer();
	// Frees the old array and allocates aFloats floats (contents undefined). OUT_OF_MEMORY on failure.
	result init(unsigned int aFloats);
	void clear();
};

// Violated internal invariants end the program with the condition's text on standard error.
[[noreturn]] void invariantFailed(const char *aCondition, const char *aFile, int aLine);
} // namespace Cantabo

#define CANTABO_ASSERT(cond) \
	do { if (!(cond)) ::Cantabo::invariantFailed(#cond, __FILE__, __LINE__); } while (0)
