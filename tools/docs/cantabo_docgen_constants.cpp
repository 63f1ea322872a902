// The named constants of the C header, each value read from the engine's own constant, so that a
// renumbering in the engine reaches the header at the next build.
#include "cantabo_docgen_model.h"

#include "cantabo_3d.h"
#include "cantabo_biquadresonantfilter.h"
#include "cantabo_filter.h"
#include "cantabo_speechvoice.h"
#include "cantabo_monotone.h"
#include "cantabo_noise.h"
#include "cantabo_openmpt.h"
#include "cantabo_sfxr.h"
#include "cantabo_tedsid.h"
#include "cantabo_types.h"
#include "cantabo_vic.h"
#include "cantabo_waveform.h"

#include <cstdio>

namespace DocGen
{
namespace
{
// Enumerators and plain integers both convert implicitly to long long, so this one function serves
// the whole table, and a 32-bit value, signed or unsigned, arrives unchanged.
std::string number(long long aValue) { return std::to_string(aValue); }

// Used for the flags, where hexadecimal shows which bit each one occupies: 16 becomes 0x10.
std::string hex(unsigned int aValue)
{
	// Enough for "0x", the eight digits of a 32-bit value and the terminating zero, 11 characters
	// in all.
	char text[16];
	std::snprintf(text, sizeof(text), "0x%X", aValue);
	return text;
}

// Turns a finite float into a C literal of type float. 44100 is printed as "44100", gains ".0" and
// then the suffix, giving 44100.0f; 0.5 already has its point and becomes 0.5f.
std::string floating(float aValue)
{
	char text[32];
	// Nine significant digits are enough for any float to be read back as exactly the same value;
	// fewer could give the C program a neighbouring one.
	std::snprintf(text, sizeof(text), "%.9g", aValue);
	std::string out = text;
	// Looks for either character, not for the two in sequence. The suffix f is only valid after a
	// point or an exponent, so "44100f" would not compile, while "1e+10f" would and is left
	// without the ".0".
	if (out.find_first_of(".e") == std::string::npos)
		out += ".0";
	return out + "f";
}
} // namespace

// Builds the groups in the order writeHeader prints them. Each constant is a macro name, its value
// already turned into text, and a comment. Because the value comes from the engine's symbol,
// removing or renaming that symbol stops the build here instead of leaving an old number in the
// header. Names are written as they stand, so each must be a complete C identifier that no other
// group uses.
std::vector<ConstantGroup> constantGroups()
{
	using namespace Cantabo;
	std::vector<ConstantGroup> groups;

	ConstantGroup results{"Result codes", "What the int results of loading, initialising and setting functions mean; "
										  "Cantabo_resultText gives the message.", {}};
	// The code is both the printed value and the index into RESULT_CODE_TEXTS, so that table needs
	// an entry for every code below RESULT_CODE_COUNT, in numeric order. An entry out of place
	// would pair a name with another code's number.
	for (result code = 0; code < RESULT_CODE_COUNT; code++)
		results.mConstants.push_back(
			{std::string("CANTABO_") + RESULT_CODE_TEXTS[code].mName, number(code), RESULT_CODE_TEXTS[code].mMessage});
	// push_back stores a copy, so the loop has to fill the group first; a constant added to
	// results after this would not reach the header.
	groups.push_back(results);

	// These are combined with |, hence hex() here where the other integer groups use number().
	groups.push_back({"Initialisation flags", "Bits of Cantabo_initEx's aFlags, combined with |.",
		{{"CANTABO_FLAG_ROUNDOFF_CLIP", hex(FLAG_ROUNDOFF_CLIP), "soft clipping instead of hard clipping"},
			{"CANTABO_FLAG_VISUALIZATION", hex(FLAG_VISUALIZATION), "gather volume data every block"},
			{"CANTABO_FLAG_LEFT_HANDED_3D", hex(FLAG_LEFT_HANDED_3D), "a left-handed 3D coordinate system"}}});
	groups.push_back({"Backends", "Cantabo_initEx's aBackend and Cantabo_getBackendId's result.",
		{{"CANTABO_BACKEND_AUTO", number(BACKEND_AUTO), "the best backend there is"},
			{"CANTABO_BACKEND_ALSA", number(BACKEND_ALSA), "ALSA's default device"},
			{"CANTABO_BACKEND_RENDER", number(BACKEND_RENDER), "Cantabo_initRender: the mix goes into a file"}}});
	groups.push_back({"Render formats", "Sample formats of the file Cantabo_initRender writes (aFormat).",
		{{"CANTABO_RENDER_PCM16", number(RENDER_PCM16), "signed 16-bit PCM, as the sound device is given"},
			{"CANTABO_RENDER_FLOAT32", number(RENDER_FLOAT32), "32-bit float, the mix as it left the clip stage"}}});
	groups.push_back({"Resamplers", "How a voice is brought to the output's rate (setMainResampler, Bus_setResampler).",
		{{"CANTABO_RESAMPLE_NEAREST", number(RESAMPLE_NEAREST), "the nearest sample; fastest, roughest"},
			{"CANTABO_RESAMPLE_LINEAR", number(RESAMPLE_LINEAR), "straight lines between samples"},
			{"CANTABO_RESAMPLE_CATMULL_ROM", number(RESAMPLE_CATMULL_ROM), "a cubic curve through four samples"}}});
	groups.push_back({"Attenuation models", "How a 3D voice grows quieter with distance (set3dAttenuation).",
		{{"CANTABO_ATTEN_NONE", number(ATTEN_NONE), "no attenuation"},
			{"CANTABO_ATTEN_INVERSE", number(ATTEN_INVERSE), "inverse distance"},
			{"CANTABO_ATTEN_LINEAR", number(ATTEN_LINEAR), "linear between the minimum and maximum distance"},
			{"CANTABO_ATTEN_EXPONENTIAL", number(ATTEN_EXPONENTIAL), "exponential distance"}}});
	// Filter's enumerators are nested in the class, so the using directive above does not reach
	// them and they need the Filter:: prefix; the biquad types below are the same.
	groups.push_back({"Filter parameter types", "What X_getParamType tells.",
		{{"CANTABO_PARAM_FLOAT", number(Filter::PARAM_FLOAT), "any value in the range"},
			{"CANTABO_PARAM_INT", number(Filter::PARAM_INT), "whole numbers"},
			{"CANTABO_PARAM_BOOL", number(Filter::PARAM_BOOL), "0 or 1"}}});
	groups.push_back({"Biquad filter types", "BiquadResonantFilter_setParams's aType.",
		{{"CANTABO_BIQUAD_LOWPASS", number(BiquadResonantFilter::LOWPASS), "passes what lies below the frequency"},
			{"CANTABO_BIQUAD_HIGHPASS", number(BiquadResonantFilter::HIGHPASS), "passes what lies above it"},
			{"CANTABO_BIQUAD_BANDPASS", number(BiquadResonantFilter::BANDPASS), "passes what lies around it"}}});

	// Begun with no constants, since they are gathered from the object tables below and not listed
	// by hand.
	ConstantGroup parameters{"Filter parameters",
		"The parameter indices of each filter, for Cantabo_setFilterParameter and its fades (aAttributeId).", {}};
	// A filter parameter added to an object's table appears in the header without an edit here,
	// and objects with no filter parameters add nothing. Two filters may use the same index, but
	// their mConstant names must differ, as all of them become macros in one header.
	for (const Object &object : objects())
		for (const FilterParameter &p : object.mFilterParameters)
			parameters.mConstants.push_back({p.mConstant, number(p.mIndex), object.mName + "'s " + p.mLabel});
	groups.push_back(parameters);

	groups.push_back({"Waveforms", "Monotone_setParamsEx's aWaveform and RobotizeFilter_setParams's aWaveform.",
		{{"CANTABO_WAVE_SQUARE", number(WAVE_SQUARE), "square"}, {"CANTABO_WAVE_SAW", number(WAVE_SAW), "sawtooth"},
			{"CANTABO_WAVE_SIN", number(WAVE_SIN), "sine"}, {"CANTABO_WAVE_TRIANGLE", number(WAVE_TRIANGLE), "triangle"},
			{"CANTABO_WAVE_BOUNCE", number(WAVE_BOUNCE), "rectified sine"},
			{"CANTABO_WAVE_JAWS", number(WAVE_JAWS), "quarter sine"},
			{"CANTABO_WAVE_HUMPS", number(WAVE_HUMPS), "half sine"},
			{"CANTABO_WAVE_FSQUARE", number(WAVE_FSQUARE), "band-limited square"},
			{"CANTABO_WAVE_FSAW", number(WAVE_FSAW), "band-limited sawtooth"}}});
	groups.push_back({"Sfxr presets", "Sfxr_loadPreset's aPresetNo.",
		{{"CANTABO_SFXR_COIN", number(SFXR_COIN), "a coin picked up"},
			{"CANTABO_SFXR_LASER", number(SFXR_LASER), "a laser shot"},
			{"CANTABO_SFXR_EXPLOSION", number(SFXR_EXPLOSION), "an explosion"},
			{"CANTABO_SFXR_POWERUP", number(SFXR_POWERUP), "a power-up"},
			{"CANTABO_SFXR_HURT", number(SFXR_HURT), "a hit taken"}, {"CANTABO_SFXR_JUMP", number(SFXR_JUMP), "a jump"},
			{"CANTABO_SFXR_BLIP", number(SFXR_BLIP), "a menu blip"}}});
	groups.push_back({"Noise types", "Noise_setType's aType.",
		{{"CANTABO_NOISE_WHITE", number(NOISE_WHITE), "the lowest octave only, which sounds white"},
			{"CANTABO_NOISE_PINKISH", number(NOISE_PINKISH), "every octave alike"},
			{"CANTABO_NOISE_BROWNISH", number(NOISE_BROWNISH), "rising towards the high octaves"},
			{"CANTABO_NOISE_BLUEISH", number(NOISE_BLUEISH), "falling towards the high octaves"}}});
	// The speech waveforms have their own KW_ numbering, separate from the WAVE_ one. The SPEECH_
	// part of the name also keeps macros such as CANTABO_SPEECH_WAVE_SAW from clashing with
	// CANTABO_WAVE_SAW.
	groups.push_back({"Speech waveforms", "Speech_setParamsEx's aBaseWaveform.",
		{{"CANTABO_SPEECH_WAVE_TRIANGLE", number(KW_TRIANGLE), "triangle"},
			{"CANTABO_SPEECH_WAVE_SAW", number(KW_SAW), "sawtooth"}, {"CANTABO_SPEECH_WAVE_SIN", number(KW_SIN), "sine"},
			{"CANTABO_SPEECH_WAVE_SQUARE", number(KW_SQUARE), "square"},
			{"CANTABO_SPEECH_WAVE_PULSE", number(KW_PULSE), "pulse"},
			{"CANTABO_SPEECH_WAVE_NOISE", number(KW_NOISE), "noise"},
			{"CANTABO_SPEECH_WAVE_WARBLE", number(KW_WARBLE), "sparse noise"}}});
	groups.push_back({"Vic models", "Vic_setModel's model.",
		{{"CANTABO_VIC_PAL", number(VIC_PAL), "the European chip"},
			{"CANTABO_VIC_NTSC", number(VIC_NTSC), "the American chip"}}});
	// TEDSID_SAMPLE_RATE goes through floating() because number() would cut off any fraction and
	// give the macro an integer type.
	groups.push_back({"Player settings", "Limits of the tracker and chip players.",
		{{"CANTABO_MONOTONE_MAX_HARDWARE_CHANNELS", number(MONOTONE_MAX_TRACKS),
			 "Monotone_setParams's largest aHardwareChannels"},
			{"CANTABO_OPENMPT_CHANNELS", number(OPENMPT_CHANNELS), "channels an Openmpt voice plays"},
			{"CANTABO_OPENMPT_MIN_SAMPLERATE", number(OPENMPT_MIN_SAMPLERATE), "lowest rate an Openmpt voice renders at"},
			{"CANTABO_OPENMPT_MAX_SAMPLERATE", number(OPENMPT_MAX_SAMPLERATE), "highest rate an Openmpt voice renders at"},
			{"CANTABO_TEDSID_SAMPLE_RATE", floating(TEDSID_SAMPLE_RATE), "Hz, the rate TedSid's chips are rendered at"}}});
	groups.push_back({"Engine limits", "Fixed capacities of the engine.",
		{{"CANTABO_VERSION", number(VERSION), "what Cantabo_getVersion returns"},
			{"CANTABO_VOICE_COUNT", number(VOICE_COUNT), "voices that can exist at once"},
			{"CANTABO_MAX_ACTIVE_VOICES", number(MAX_ACTIVE_VOICES), "largest setMaxActiveVoiceCount"},
			{"CANTABO_FILTERS_PER_STREAM", number(FILTERS_PER_STREAM), "filter slots of a source and of the output"},
			{"CANTABO_MAX_CHANNELS", number(MAX_CHANNELS), "channels of a voice, a bus or the output"}}});
	return groups;
}
} // namespace DocGen
