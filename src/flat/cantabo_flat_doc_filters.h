// The documentation of the filter family and each filter's own functions (format in
// cantabo_flat_doc.h). A filter's settings reach voices started after the call; a playing voice's
// filter is changed through Cantabo_setFilterParameter and its fades.
#pragma once

#define CANTABO_FLAT_DOC_SETPARAMS_RESULT(WHEN) \
	"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER " WHEN " (nothing is changed then)."

// D takes key, function, thread, summary, parameters and result. Key and function become strings
// that are compared exactly, so a misspelt name is simply not found. In the parameters text each
// line reads "aName (unit): text", with \n between lines; parameterText needs the space after the
// name and the "): " after the unit, and parameterUnit ends the unit at the first closing bracket.
// An empty text sends the lookup to the common parameters. The bass figure fits a gain of 1 plus
// the boost: 2 gives 3, and 20 * log10(3) is about 9.5 dB. A standalone X is the placeholder that
// forObject replaces.
#define CANTABO_FLAT_DOCS_FILTERS(D) \
	D(FILTER, destroy, THREAD_OBJECT, \
		"Frees the X; null is ignored. Take it out of every slot it was set in and let the voices that use it " \
		"end first.", \
		"", "") \
	D(FILTER, getParamCount, THREAD_OBJECT, "Tells how many live parameters the filter's voices have.", "", \
		"The count, 1 or more (parameter 0 is always Wet).") \
	D(FILTER, getParamType, THREAD_OBJECT, "Tells the kind of one parameter.", "", \
		"0 for a float, 1 for an integer, 2 for a boolean (the CANTABO_PARAM_ constants).") \
	D(FILTER, getParamMax, THREAD_OBJECT, "Tells the largest value one parameter takes.", "", \
		"The largest value; live values beyond it are limited to it.") \
	D(FILTER, getParamMin, THREAD_OBJECT, "Tells the smallest value one parameter takes.", "", \
		"The smallest value; live values below it are limited to it.") \
	D(BassboostFilter, setParams, THREAD_OBJECT, "Sets the boost of the lowest frequencies.", \
		"aBoost (factor): 0 leaves the sound as it is, 2 lifts the bass about 9.5 dB; 0 to 10", \
		CANTABO_FLAT_DOC_SETPARAMS_RESULT("for a negative boost")) \
	D(BiquadResonantFilter, setParams, THREAD_OBJECT, "Sets the filter's type, cutoff and resonance.", \
		"aType (filter type): CANTABO_BIQUAD_LOWPASS, CANTABO_BIQUAD_HIGHPASS or CANTABO_BIQUAD_BANDPASS\n" \
		"aFrequency (Hz): the cutoff or centre frequency, more than 0 (10 to 8000 live)\n" \
		"aResonance (factor): the sharpness of the peak, more than 0 (0.1 to 20 live)", \
		CANTABO_FLAT_DOC_SETPARAMS_RESULT("for an unknown type, a frequency or a resonance of 0 or less")) \
	D(DCRemovalFilter, setParams, THREAD_OBJECT, "Sets the averaging window to 0.1 seconds.", "", \
		"CANTABO_NO_ERROR.") \
	D(DCRemovalFilter, setParamsEx, THREAD_OBJECT, "Sets the length of the window whose average is removed.", \
		"aLength (seconds): more than 0; longer windows touch the low frequencies less", \
		CANTABO_FLAT_DOC_SETPARAMS_RESULT("for a length of 0 or less")) \
	D(EchoFilter, setParams, THREAD_OBJECT, "Sets the echo's delay, with decay 0.7 and no low-pass.", \
		"aDelay (seconds): the time between echoes, more than 0", \
		CANTABO_FLAT_DOC_SETPARAMS_RESULT("for a delay of 0 or less")) \
	D(EchoFilter, setParamsEx, THREAD_OBJECT, "Sets the echo's delay, decay and low-pass.", \
		"aDelay (seconds): the time between echoes, more than 0\n" \
		"aDecay (factor): the gain of each repeat, more than 0, below 1 to die away\n" \
		"aFilter (factor): how much each repeat is dulled, 0 (not at all) to below 1", \
		CANTABO_FLAT_DOC_SETPARAMS_RESULT("for a delay or decay of 0 or less or a filter outside 0 to below 1")) \
	D(FlangerFilter, setParams, THREAD_OBJECT, "Sets the flanger's longest delay and its sweep rate.", \
		"aDelay (seconds): the longest delay of the copy, more than 0 (0.001 to 0.1 live)\n" \
		"aFreq (Hz): how often the delay sweeps, more than 0", \
		CANTABO_FLAT_DOC_SETPARAMS_RESULT("for a value of 0 or less")) \
	D(FreeverbFilter, setParams, THREAD_OBJECT, "Sets the reverb's freeze, room size, damping and width.", \
		"aMode (boolean as float): 1 freezes the reverb's tail, 0 lets it decay; 0 to 1\n" \
		"aRoomSize (factor): the size of the room, more than 0 up to 1\n" \
		"aDamp (factor): how much high frequencies are absorbed, 0 to 1\n" \
		"aWidth (factor): the stereo width, more than 0 up to 1", \
		CANTABO_FLAT_DOC_SETPARAMS_RESULT("for a mode outside 0 to 1, a room size or width of 0 or less, or a " \
										"negative damp")) \
	D(LofiFilter, setParams, THREAD_OBJECT, "Sets the rate and bit depth the signal is reduced to.", \
		"aSampleRate (Hz): the reduced rate, more than 0 (100 to 22000 live)\n" \
		"aBitdepth (bits): the reduced depth, more than 0 (0.5 to 16 live)", \
		CANTABO_FLAT_DOC_SETPARAMS_RESULT("for a value of 0 or less")) \
	D(RobotizeFilter, setParams, THREAD_OBJECT, "Sets the robot voice's frequency and waveform.", \
		"aFreq (Hz): the frequency imposed on the sound, 0.1 to 100\n" \
		"aWaveform (waveform): one of the CANTABO_WAVE_ constants", \
		"") \
	D(WaveShaperFilter, setParams, THREAD_OBJECT, "Sets how strongly the signal's curve is bent.", \
		"aAmount (amount): -1 to 1; 0 leaves the sound as it is, towards 1 distorts more", \
		CANTABO_FLAT_DOC_SETPARAMS_RESULT("for an amount outside -1 to 1"))
