// The documentation of the lifecycle, the audio-source family and each source's own functions (format
// in cantabo_flat_doc.h).
#pragma once

// Supplies the texts for creating, playing and loading audio sources as macro lists, which stay
// inert until a caller passes an entry macro as D. Shared rows sit under the keys LIFECYCLE and
// SOURCE, while rows under a source's own name take precedence in findFunctionDoc. Texts that
// several functions share are macros of their own, so that their wording stays the same
// everywhere. This one serves loading by name, by memory block and by File alike, which is why it
// lists a null name, file or block together, although a single function can meet only some of
// these cases.
#define CANTABO_FLAT_DOC_LOAD_RESULT \
	"CANTABO_NO_ERROR; CANTABO_INVALID_PARAMETER for a null name, file or block or a length of 0; " \
	"CANTABO_FILE_NOT_FOUND when the file cannot be opened; CANTABO_FILE_LOAD_FAILED when the data is not " \
	"in a format the object reads."

// Writes the four loading rows for one source. X is the source's name and becomes the key; WHAT
// must be a string literal, as it is joined into the middle of the summary: "a Monotone song"
// gives "Stops the source's voices and loads a Monotone song from a file." The rows belong to the
// single source and not to SOURCE because the accepted formats differ. The memory forms differ in
// ownership: a block given to loadMem must come from new[] and is gone even after a failed load,
// while the caller of loadMemEx keeps its block.
#define CANTABO_FLAT_DOC_LOADS(D, X, WHAT) \
	D(X, load, THREAD_OBJECT, "Stops the source's voices and loads " WHAT " from a file.", "", \
		CANTABO_FLAT_DOC_LOAD_RESULT) \
	D(X, loadMem, THREAD_OBJECT, \
		"Stops the source's voices and loads " WHAT " from a memory block that the source frees with delete[] " \
		"whatever the call returns (C programs use loadMemEx and keep their block).", \
		"", \
		CANTABO_FLAT_DOC_LOAD_RESULT) \
	D(X, loadMemEx, THREAD_OBJECT, "Stops the source's voices and loads " WHAT " from a memory block.", "", \
		CANTABO_FLAT_DOC_LOAD_RESULT) \
	D(X, loadFile, THREAD_OBJECT, "Stops the source's voices and loads " WHAT " from a File.", "", \
		CANTABO_FLAT_DOC_LOAD_RESULT)

// These rows are found by fallback: findFunctionDoc looks under the object's own name, then under
// SOURCE or FILTER by its kind, and last under LIFECYCLE. For a Wav, setVolume therefore comes
// from SOURCE and create from LIFECYCLE. A row under LIFECYCLE can be reached by objects of any
// kind, so its text must hold for all of them; destroy stands under SOURCE because its text speaks
// of voices. In X_destroy the X is replaced too, as forObject does not count the underscore as
// part of a word, which gives Wav_destroy. The setters describe voices started later, while stop
// acts on those already playing.
#define CANTABO_FLAT_DOCS_FAMILIES(D) \
	D(LIFECYCLE, create, THREAD_OBJECT, "Makes a new X with its default settings.", "", \
		"The new X, owned by the caller; destroy it with X_destroy.") \
	D(SOURCE, destroy, THREAD_OBJECT, "Stops every voice that plays the X and frees it; null is ignored.", "", \
		"") \
	D(SOURCE, setVolume, THREAD_OBJECT, "Sets the volume that voices started from now on begin with.", \
		"aVolume (gain): linear volume, 1 is unchanged", "") \
	D(SOURCE, setLooping, THREAD_OBJECT, "Makes voices started from now on loop, or not.", \
		"aLoop (boolean): non-zero loops", "") \
	D(SOURCE, setAutoStop, THREAD_OBJECT, "Makes voices started from now on stop when their sound ends, or not.", \
		"aAutoStop (boolean): non-zero (the default) stops them; zero keeps a finished voice until it is stopped", \
		"") \
	D(SOURCE, set3dMinMaxDistance, THREAD_OBJECT, "Sets the distances that 3D attenuation spans for new voices.", \
		"", "") \
	D(SOURCE, set3dAttenuation, THREAD_OBJECT, "Sets how new 3D voices grow quieter with distance.", "", "") \
	D(SOURCE, set3dDopplerFactor, THREAD_OBJECT, "Sets the strength of the doppler shift of new 3D voices.", "", \
		"") \
	D(SOURCE, set3dListenerRelative, THREAD_OBJECT, \
		"Makes the positions of new 3D voices relative to the listener (a sound that moves with the player).", \
		"aListenerRelative (boolean): non-zero makes positions relative", "") \
	D(SOURCE, set3dDistanceDelay, THREAD_OBJECT, \
		"Makes new 3D voices start late by the time sound takes to travel their distance.", \
		"aDistanceDelay (boolean): non-zero delays", "") \
	D(SOURCE, set3dCollider, THREAD_OBJECT, \
		"Gives new 3D voices a collider, an object the program writes whose volume replaces the distance " \
		"attenuation.", \
		"aCollider (collider): the collider, kept by the caller while voices use it; null removes it", "") \
	D(SOURCE, set3dColliderEx, THREAD_OBJECT, "Gives new 3D voices a collider with a value passed to it.", \
		"aCollider (collider): the collider, kept by the caller while voices use it; null removes it\n" \
		"aUserData (number): passed to the collider on every call", \
		"") \
	D(SOURCE, set3dAttenuator, THREAD_OBJECT, \
		"Gives new 3D voices an attenuator, an object the program writes that computes the distance " \
		"attenuation instead of the model.", \
		"aAttenuator (attenuator): the attenuator, kept by the caller while voices use it; null removes it", "") \
	D(SOURCE, setInaudibleBehavior, THREAD_OBJECT, \
		"Sets what new voices do while they are too quiet to be mixed: keep advancing, stop, or wait.", "", "") \
	D(SOURCE, setLoopPoint, THREAD_OBJECT, "Sets where looping voices started from now on start again.", "", "") \
	D(SOURCE, getLoopPoint, THREAD_OBJECT, "Tells where looping voices start again.", "", \
		"Seconds from the start of the sound.") \
	D(SOURCE, setFilter, THREAD_OBJECT, "Puts a filter in one of the eight filter slots of voices started from now on.", \
		"", "") \
	D(SOURCE, stop, THREAD_ANY, "Stops every voice that plays this source.", "", "")

// Joins the four groups without commas between them, because the entry macro in
// cantabo_flat_docs.cpp ends its own row with one. The group macros may be defined further down,
// since the preprocessor looks them up only when this list is used. The order of the groups
// matters only if two rows share key and function: findEntry returns the first. The family rows
// above are not part of this list and have to be expanded separately. A new group of sources must
// be added here to reach whoever expands this list.
#define CANTABO_FLAT_DOCS_SOURCES(D) \
	CANTABO_FLAT_DOCS_BUS(D) CANTABO_FLAT_DOCS_QUEUE(D) CANTABO_FLAT_DOCS_SYNTHS(D) CANTABO_FLAT_DOCS_FILES(D)

// Shared by the eight play functions of the bus. A result of 0 covers two causes that the caller
// cannot tell apart by the value: a bus that is not playing, and a voice that could not be made.
// The bus is itself a source, so it must have a voice on the engine before anything can be started
// on it.
#define CANTABO_FLAT_DOC_BUS_RESULT \
	"The new voice's handle, or 0 when the bus is not playing (play it on the engine first) or the voice " \
	"cannot be made."

// The rows keyed Bus add to the SOURCE rows, which still answer for functions such as setVolume
// and destroy. Starting, moving and counting voices is marked THREAD_ANY, while the calls that
// configure the bus are marked THREAD_OBJECT; keep that split in mind when adding a row. Two rules
// of order are in the texts: a channel count set while the bus plays waits for its next start, and
// getApproximateVolume gives 0 until setVisualizationEnable has turned the gathering on. Channel
// counts are a fixed set, so 3 is refused; a stereo bus has the channels 0 and 1.
#define CANTABO_FLAT_DOCS_BUS(D) \
	D(Bus, play, THREAD_ANY, "Starts a voice of a source on this bus, at volume 1, centred.", "", \
		CANTABO_FLAT_DOC_BUS_RESULT) \
	D(Bus, playEx, THREAD_ANY, "Starts a voice on this bus with a volume, pan and pause.", "", \
		CANTABO_FLAT_DOC_BUS_RESULT) \
	D(Bus, playClocked, THREAD_ANY, "Starts a voice on this bus at an exact stream time.", "", \
		CANTABO_FLAT_DOC_BUS_RESULT) \
	D(Bus, playClockedEx, THREAD_ANY, "Starts a voice on this bus at an exact stream time with a volume and pan.", \
		"", CANTABO_FLAT_DOC_BUS_RESULT) \
	D(Bus, play3d, THREAD_ANY, "Starts a 3D voice on this bus at a position, at rest.", "", \
		CANTABO_FLAT_DOC_BUS_RESULT) \
	D(Bus, play3dEx, THREAD_ANY, "Starts a 3D voice on this bus with a position, velocity, volume and pause.", "", \
		CANTABO_FLAT_DOC_BUS_RESULT) \
	D(Bus, play3dClocked, THREAD_ANY, "Starts a 3D voice on this bus at an exact stream time.", "", \
		CANTABO_FLAT_DOC_BUS_RESULT) \
	D(Bus, play3dClockedEx, THREAD_ANY, \
		"Starts a 3D voice on this bus at an exact stream time with a velocity and volume.", "", \
		CANTABO_FLAT_DOC_BUS_RESULT) \
	D(Bus, setChannels, THREAD_OBJECT, "Sets the bus's channel count, used when the bus is next played.", \
		"aChannels (channels): 1, 2, 4, 6 or 8", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for any other count.") \
	D(Bus, setVisualizationEnable, THREAD_OBJECT, "Turns the gathering of the bus's volume data on or off.", "", \
		"") \
	D(Bus, annexSound, THREAD_ANY, "Moves a playing voice onto this bus.", \
		"aVoiceHandle (handle): the voice, or a group whose voices all move", "") \
	D(Bus, getApproximateVolume, THREAD_ANY, "Tells the loudness of one of the bus's channels in the last block.", \
		"aChannel (channel): the bus's channel, 0 to its channel count minus 1", \
		"The channel's peak; 0 unless visualization is on.") \
	D(Bus, getActiveVoiceCount, THREAD_ANY, "Counts the voices that play on this bus.", "", \
		"The number of voices, 0 when the bus is not playing.") \
	D(Bus, getResampler, THREAD_OBJECT, "Tells the resampler of voices on this bus.", "", \
		"CANTABO_RESAMPLE_NEAREST, CANTABO_RESAMPLE_LINEAR or CANTABO_RESAMPLE_CATMULL_ROM.") \
	D(Bus, setResampler, THREAD_OBJECT, "Sets the resampler of voices on this bus.", "", "")

// The texts imply an order: set the rate and channel count, start the queue, then add sources with
// play, which refuses them while the queue is not playing. Sources have to match the queue's
// format, and setParamsFromAudioSource copies it from one of them. The source being played counts
// towards the limit of 32, so when getQueueCount gives 32 the next play returns
// CANTABO_OUT_OF_MEMORY. setParams means stereo, as setParamsEx with 2 channels would. In the text
// of setParamsEx the \n separates two parameters; without it parameterText would not find
// aChannels, because it matches names only at the start of a line.
#define CANTABO_FLAT_DOCS_QUEUE(D) \
	D(Queue, play, THREAD_ANY, "Adds a source to the end of the queue.", \
		"aSound (audio source): a source of the queue's sample rate and channel count", \
		"CANTABO_NO_ERROR; CANTABO_INVALID_PARAMETER when the queue is not playing yet; CANTABO_OUT_OF_MEMORY " \
		"when 32 sources wait already or the source makes no voice.") \
	D(Queue, getQueueCount, THREAD_ANY, "Counts the sources waiting in the queue, the one playing included.", "", \
		"0 to 32.") \
	D(Queue, isCurrentlyPlaying, THREAD_ANY, "Tells whether the given source is the one the queue plays now.", \
		"", "1 when it is, 0 otherwise.") \
	D(Queue, setParamsFromAudioSource, THREAD_OBJECT, \
		"Takes the sample rate and channel count of a source as the queue's own.", \
		"aSound (audio source): the source to copy them from", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for a channel count outside 1 to 8.") \
	D(Queue, setParams, THREAD_OBJECT, "Sets the queue's sample rate, in stereo.", \
		"aSamplerate (Hz): the rate of the sources to be queued", "CANTABO_NO_ERROR.") \
	D(Queue, setParamsEx, THREAD_OBJECT, "Sets the queue's sample rate and channel count.", \
		"aSamplerate (Hz): the rate of the sources to be queued\naChannels (channels): 1 to 8", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for a channel count outside 1 to 8.")

// Bad input is handled differently from source to source, so check the text before copying a row.
// Monotone takes 13 oscillators as 12 but refuses 0; Noise turns an unknown type into white noise;
// Speech reports a null text, whereas Vizsn ignores it and has no result. The base pitch of Speech
// is in tenths of a hertz, so 1330 means 133 Hz. Vic's parameters are called model, reg and value,
// without the leading a, and the names here must match those the caller looks up. A register value
// of 192 has bit 7 set, so it switches the channel on, with 64 in the low bits.
#define CANTABO_FLAT_DOCS_SYNTHS(D) \
	D(Monotone, setParams, THREAD_OBJECT, "Sets how many oscillators play the song's tracks, with square waves.", \
		"aHardwareChannels (channels): oscillators, 1 to 12 (more are taken as 12)", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for 0 or less.") \
	D(Monotone, setParamsEx, THREAD_OBJECT, "Sets the oscillators and the waveform that play the song.", \
		"aHardwareChannels (channels): oscillators, 1 to 12 (more are taken as 12)\n" \
		"aWaveform (waveform): one of the CANTABO_WAVE_ constants", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for a channel count of 0 or less or a negative waveform.") \
	CANTABO_FLAT_DOC_LOADS(D, Monotone, "a Monotone song") \
	D(Noise, setOctaveScale, THREAD_OBJECT, "Sets the weight of each of the ten octave bands for new voices.", \
		"aOct0 (weight): the lowest octave's weight, 0 or more\naOct1 (weight): the next octave\n" \
		"aOct2 (weight): octave 2\naOct3 (weight): octave 3\naOct4 (weight): octave 4\naOct5 (weight): octave 5\n" \
		"aOct6 (weight): octave 6\naOct7 (weight): octave 7\naOct8 (weight): octave 8\n" \
		"aOct9 (weight): the highest octave", \
		"") \
	D(Noise, setType, THREAD_OBJECT, "Sets the octave weights of one noise colour for new voices.", \
		"aType (noise type): CANTABO_NOISE_WHITE, CANTABO_NOISE_PINKISH, CANTABO_NOISE_BROWNISH or " \
		"CANTABO_NOISE_BLUEISH; other values give white noise", \
		"") \
	CANTABO_FLAT_DOC_LOADS(D, Openmpt, "a tracker module (MOD, XM, S3M, IT and the other libopenmpt formats)") \
	D(Sfxr, resetParams, THREAD_OBJECT, "Sets every synthesis parameter back to its default.", "", "") \
	D(Sfxr, loadParams, THREAD_OBJECT, "Loads an sfxr parameter file (versions 100 to 102).", "", \
		CANTABO_FLAT_DOC_LOAD_RESULT) \
	D(Sfxr, loadParamsMem, THREAD_OBJECT, \
		"Loads sfxr parameters from a memory block that the source frees with delete[] whatever the call " \
		"returns (C programs use loadParamsMemEx and keep their block).", \
		"", \
		CANTABO_FLAT_DOC_LOAD_RESULT) \
	D(Sfxr, loadParamsMemEx, THREAD_OBJECT, "Loads sfxr parameters from a memory block.", "", \
		CANTABO_FLAT_DOC_LOAD_RESULT) \
	D(Sfxr, loadParamsFile, THREAD_OBJECT, "Loads sfxr parameters from a File.", "", CANTABO_FLAT_DOC_LOAD_RESULT) \
	D(Sfxr, loadPreset, THREAD_OBJECT, "Generates the parameters of one kind of effect, varied by a seed.", \
		"aPresetNo (preset): CANTABO_SFXR_COIN, _LASER, _EXPLOSION, _POWERUP, _HURT, _JUMP or _BLIP (0 to 6)\n" \
		"aRandSeed (seed): any number; the same seed gives the same effect", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for a preset outside 0 to 6 (nothing changed).") \
	D(Speech, setText, THREAD_OBJECT, "Stops the source's voices and prepares an English text to be spoken.", \
		"aText (text): the words; needed only during the call", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for a null text (the old text stays).") \
	D(Speech, setParams, THREAD_OBJECT, "Sets the voice back to its usual pitch, speed and sawtooth voicing.", "", \
		"CANTABO_NO_ERROR.") \
	D(Speech, setParamsEx, THREAD_OBJECT, "Sets the voice's pitch, speed, fall of pitch and voicing waveform.", \
		"aBaseFrequency (Hz times 10): the voice's base pitch, 1330 by default\n" \
		"aBaseSpeed (factor): speaking speed, 10 by default\n" \
		"aBaseDeclination (factor): how far the pitch falls over a sentence, 0.5 by default\n" \
		"aBaseWaveform (waveform): one of the CANTABO_SPEECH_WAVE_ constants; others give a triangle", \
		"CANTABO_NO_ERROR.") \
	CANTABO_FLAT_DOC_LOADS(D, TedSid, "a SID/TED register dump") \
	D(Vic, setModel, THREAD_OBJECT, "Chooses the PAL or NTSC chip, whose channels are tuned differently.", \
		"model (model): CANTABO_VIC_PAL or CANTABO_VIC_NTSC", "") \
	D(Vic, getModel, THREAD_OBJECT, "Tells the chip model.", "", "CANTABO_VIC_PAL or CANTABO_VIC_NTSC.") \
	D(Vic, setRegister, THREAD_ANY, \
		"Writes one sound register; every playing voice hears it at once.", \
		"reg (register): 0 bass, 1 alto, 2 soprano, 3 noise; others are ignored\n" \
		"value (byte): bit 7 switches the channel on, the low bits set its pitch", \
		"") \
	D(Vic, getRegister, THREAD_ANY, "Reads one sound register.", "reg (register): 0 to 3", \
		"The register's value; 0 for another register.") \
	D(Vizsn, setText, THREAD_OBJECT, "Stops the source's voices and prepares a text to be spoken letter by letter.", \
		"aText (text): the words; null is ignored; needed only during the call", "")

// Ownership and units are what matter in these rows. The 8-bit and 16-bit loaders copy their
// samples, so the caller keeps the block, but loadRawWave takes the float block over, which is why
// it must come from new[]. Lengths count samples across all channels, not frames: one second of
// stereo at 44100 Hz is 88200. Unsigned 8-bit sound rests at 128, so a block of zeros is not
// silence there. WavStream's loadToMem reads a file from its start, while loadFileToMem reads only
// what is left of an open File. Both getLength rows use 0 for nothing loaded.
#define CANTABO_FLAT_DOCS_FILES(D) \
	CANTABO_FLAT_DOC_LOADS(D, Wav, "a WAV, Ogg Vorbis, FLAC or MP3 sound") \
	D(Wav, loadRawWave8, THREAD_OBJECT, "Copies 8-bit unsigned mono samples at 44100 Hz into the sound.", \
		"aMem (memory): the samples, 128 being silence\naLength (samples): the number of samples", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for null memory or no samples.") \
	D(Wav, loadRawWave8Ex, THREAD_OBJECT, "Copies 8-bit unsigned interleaved samples into the sound.", \
		"aMem (memory): the samples, 128 being silence\naLength (samples interleaved): the number of samples\n" \
		"aSamplerate (Hz): their rate, more than 0\naChannels (channels): 1 to 8", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for null memory, no samples, a rate of 0 or less or no " \
		"channels.") \
	D(Wav, loadRawWave16, THREAD_OBJECT, "Copies 16-bit signed mono samples at 44100 Hz into the sound.", \
		"aMem (memory): the samples\naLength (samples): the number of samples", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for null memory or no samples.") \
	D(Wav, loadRawWave16Ex, THREAD_OBJECT, "Copies 16-bit signed interleaved samples into the sound.", \
		"aMem (memory): the samples\naLength (samples interleaved): the number of samples\n" \
		"aSamplerate (Hz): their rate, more than 0\naChannels (channels): 1 to 8", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for null memory, no samples, a rate of 0 or less or no " \
		"channels.") \
	D(Wav, loadRawWave, THREAD_OBJECT, \
		"Takes float mono samples at 44100 Hz, from a block that becomes the sound's.", \
		"aMem (memory): the samples, -1 to 1, allocated with new[]\naLength (samples): the number of samples", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for null memory or no samples.") \
	D(Wav, loadRawWaveEx, THREAD_OBJECT, "Takes or copies float interleaved samples.", \
		"aMem (memory): the samples, -1 to 1\naLength (samples interleaved): the number of samples\n" \
		"aSamplerate (Hz): their rate, more than 0\naChannels (channels): 1 to 8", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for null memory, no samples, a rate of 0 or less or no " \
		"channels.") \
	D(Wav, getLength, THREAD_OBJECT, "Tells the sound's length.", "", "Seconds; 0 when nothing is loaded.") \
	CANTABO_FLAT_DOC_LOADS(D, WavStream, "a WAV, Ogg Vorbis, FLAC or MP3 file to stream") \
	D(WavStream, loadToMem, THREAD_OBJECT, \
		"Stops the source's voices and reads a whole file into memory, to stream it from there.", "", \
		CANTABO_FLAT_DOC_LOAD_RESULT) \
	D(WavStream, loadFileToMem, THREAD_OBJECT, \
		"Stops the source's voices and reads the rest of a File into memory, to stream it from there.", "", \
		CANTABO_FLAT_DOC_LOAD_RESULT) \
	D(WavStream, getLength, THREAD_OBJECT, "Tells the stream's length.", "", \
		"Seconds; 0 when nothing is loaded.")
