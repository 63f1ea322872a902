// The documentation of the flat interface, keyed like the declaration table (cantabo_flat_table.h):
// the man page, the HTML reference, the installed C header, the console's terminal help and other
// generated bindings all read it from here, so a function is described once.
//
// D(KEY, FUNCTION, THREAD, SUMMARY, PARAMETERS, RESULT) documents one function:
//   KEY        the object (Cantabo, Wav, ...); SOURCE for the audio-source family, FILTER for the
//              filter family, LIFECYCLE for create and destroy. An object's own entry wins over the
//              family's, so Cantabo's create and destroy say what is particular to the engine.
//   THREAD     THREAD_ANY, THREAD_OBJECT or THREAD_CONTROL (see CANTABO_FLAT_DOC_THREADS).
//   SUMMARY    one sentence saying what the call does.
//   PARAMETERS one line per parameter, "aName (unit or kind): meaning and accepted range", lines
//              separated by "\n". A parameter described in CANTABO_FLAT_DOC_PARAMETERS may be left
//              out (a line here overrides it); the object parameter (aWav, aCantabo) always may.
//   RESULT     what the result is and, for result codes, which codes come back when; "" exactly when
//              the function returns void.
// In texts of family and lifecycle entries, "X" stands for the class the function is shown for.
#pragma once

// T(NAME, TEXT): what each thread kind allows.
#define CANTABO_FLAT_DOC_THREADS(T) \
	T(THREAD_ANY, \
		"Safe while the engine plays, from any thread: a call that touches voices takes the engine's audio " \
		"mutex, so its change takes effect at the next mixed block.") \
	T(THREAD_OBJECT, \
		"Safe while the engine plays this object's voices; not at the same time as another call on the same " \
		"object from a second thread (objects have no locks of their own).") \
	T(THREAD_CONTROL, \
		"Call from the thread that owns the engine, never at the same time as another call on the same " \
		"object; the engine's audio thread is started or stopped here.")

// P(NAME, TEXT): parameters that mean the same wherever they appear, "(unit or kind): meaning".
#define CANTABO_FLAT_DOC_PARAMETERS(P) \
	P(aVoiceHandle, \
		"(handle) a voice handle returned by a play function, or a voice group handle; a handle whose voice " \
		"has ended is ignored") \
	P(aSound, "(audio source) any audio source object (Wav, WavStream, Bus, Sfxr, ...)") \
	P(aBus, "(handle) the voice handle of a playing Bus to play on; 0 plays on the main output") \
	P(aVolume, "(gain) linear volume, 1 is unchanged, 0 is silent; values above 1 amplify") \
	P(aPan, "(pan) -1 is fully left, 0 centre, 1 fully right") \
	P(aPaused, "(boolean) non-zero starts the voice paused") \
	P(aSoundTime, \
		"(seconds) the engine's stream time at which the voice starts, so that sounds started in one block " \
		"land at their exact sample; a time already past starts at once") \
	P(aPosX, "(units) x of the position, in the units of the listener's world") \
	P(aPosY, "(units) y of the position") \
	P(aPosZ, "(units) z of the position") \
	P(aVelX, "(units per second) x of the velocity, used for the doppler shift") \
	P(aVelY, "(units per second) y of the velocity") \
	P(aVelZ, "(units per second) z of the velocity") \
	P(aVelocityX, "(units per second) x of the velocity, used for the doppler shift") \
	P(aVelocityY, "(units per second) y of the velocity") \
	P(aVelocityZ, "(units per second) z of the velocity") \
	P(aAtX, "(direction) x of the direction the listener faces") \
	P(aAtY, "(direction) y of the direction the listener faces") \
	P(aAtZ, "(direction) z of the direction the listener faces") \
	P(aUpX, "(direction) x of the listener's up direction") \
	P(aUpY, "(direction) y of the listener's up direction") \
	P(aUpZ, "(direction) z of the listener's up direction") \
	P(aTime, "(seconds) the length of the change, 0 or more") \
	P(aTo, "(value) the value reached at the end of the fade") \
	P(aFrom, "(value) the value the oscillation swings from; it swings between aFrom and aTo") \
	P(aFilterId, "(slot) filter slot, 0 to 7") \
	P(aAttributeId, \
		"(parameter index) index of the filter's parameter; 0 is Wet on every filter (the CANTABO_X_NAME " \
		"constants)") \
	P(aChannel, "(channel) output channel, 0 to the channel count minus 1") \
	P(aFilename, "(text) path of the file to read; needed only during the call") \
	P(aFile, "(File) an open File object; the caller keeps it") \
	P(aMem, "(memory) the first byte of the data") \
	P(aData, "(memory) the first byte of the data") \
	P(aLength, "(bytes) the length of the data, more than 0") \
	P(aDataLen, "(bytes) the length of the data, more than 0") \
	P(aCopy, "(boolean) non-zero makes the callee copy the data, so the caller keeps its block") \
	P(aTakeOwnership, \
		"(boolean) without aCopy, non-zero hands the block (allocated with new[]) to the callee, which frees " \
		"it with delete[] when done, whatever the call returns; zero leaves it the caller's, to keep alive while it " \
		"is used (the choice for C programs)") \
	P(aParamIndex, "(parameter index) index of the filter's parameter, 0 to getParamCount minus 1") \
	P(aFilter, "(filter) any filter object, or null to clear the slot") \
	P(aResampler, "(resampler) CANTABO_RESAMPLE_NEAREST, CANTABO_RESAMPLE_LINEAR or CANTABO_RESAMPLE_CATMULL_ROM") \
	P(aEnable, "(boolean) non-zero gathers visualization data, zero stops it") \
	P(aMustTick, "(boolean) non-zero keeps an inaudible voice advancing") \
	P(aKill, "(boolean) non-zero stops a voice as soon as it is inaudible") \
	P(aMinDistance, "(units) distance within which the sound is at full volume, more than 0") \
	P(aMaxDistance, "(units) distance beyond which the sound gets no quieter") \
	P(aAttenuationModel, \
		"(attenuation model) CANTABO_ATTEN_NONE, CANTABO_ATTEN_INVERSE, CANTABO_ATTEN_LINEAR or " \
		"CANTABO_ATTEN_EXPONENTIAL") \
	P(aAttenuationRolloffFactor, "(factor) how steeply the volume falls with distance; 1 is the model's own slope") \
	P(aDopplerFactor, "(factor) scale of the doppler shift; 0 turns it off, 1 is physical") \
	P(aLoopPoint, "(seconds) where a looping voice starts again, from the start of the sound") \
	P(aChannels, "(channels) the channel count")

// O(OBJECT, TEXT): a paragraph about each console object.
#define CANTABO_FLAT_DOC_OBJECTS(O) \
	O(Cantabo, \
		"The engine: it plays audio sources as voices, mixes them to the sound device from its own audio " \
		"thread, and holds the voice attributes, the 3D listener and the global filters. Create one, init it, " \
		"play sources, and deinit and destroy it after every source it played.") \
	O(Ay, "A player of CHIPTUNE register dumps for the AY-3-8910 and YM2149F sound chips.") \
	O(BassboostFilter, "A spectral filter that lifts the lowest frequencies by a boost factor.") \
	O(BiquadResonantFilter, "A resonant two-pole low-pass, high-pass or band-pass filter.") \
	O(Bus, \
		"A sub-mix: sources played on a bus are mixed together and the mix plays as one voice of the engine, " \
		"so a filter or a volume on the bus acts on all of them. Play the bus first, then play sources on it.") \
	O(DCRemovalFilter, "Removes a constant offset (DC) from the signal by subtracting its running average.") \
	O(EchoFilter, "A single-tap echo with feedback and a low-pass in the loop.") \
	O(FFTFilter, "The spectral filter framework's plain filter: it transforms each block and back.") \
	O(FlangerFilter, "Mixes the signal with a copy whose short delay sweeps up and down.") \
	O(FreeverbFilter, "A room reverb of comb and all-pass filters with room size, damping and width.") \
	O(LofiFilter, "Lowers the sample rate and the bit depth of the signal for a lo-fi sound.") \
	O(Monotone, "A player of Monotone song files (square-wave tracker music of up to 12 tracks).") \
	O(Noise, "A noise generator with ten octave bands whose weights shape its colour.") \
	O(Openmpt, "Plays tracker modules (MOD, XM, S3M, IT and more) in stereo at the engine's rate, through libopenmpt.") \
	O(Queue, \
		"Plays sources one after another without a gap, as one voice. Play the queue first, then queue sources " \
		"of the queue's sample rate and channel count.") \
	O(RobotizeFilter, "Gives voices a robotic sound by imposing a periodic waveform on the signal.") \
	O(Sfxr, "An effect synthesizer that plays sfxr parameter files and generates seven kinds of preset.") \
	O(Speech, "Speaks English text with a formant synthesizer.") \
	O(TedSid, "A player of CHIPTUNE register dumps for the SID and TED sound chips.") \
	O(Vic, "The VIC-20 sound chip: four channels driven by writing its registers.") \
	O(Vizsn, "A letter-by-letter speech synthesizer.") \
	O(Wav, "A sound fully decoded into memory: WAV, Ogg Vorbis, FLAC and MP3 files, or raw samples.") \
	O(WaveShaperFilter, "Bends the signal's curve, from softening (negative amounts) to hard distortion.") \
	O(WavStream, "A sound file decoded while it plays, for long music: WAV, Ogg Vorbis, FLAC and MP3.")

#include "cantabo_flat_doc_engine.h"
#include "cantabo_flat_doc_sources.h"
#include "cantabo_flat_doc_filters.h"

// D(KEY, FUNCTION, THREAD, SUMMARY, PARAMETERS, RESULT) for every entry.
#define CANTABO_FLAT_DOCS(D) \
	CANTABO_FLAT_DOCS_FAMILIES(D) CANTABO_FLAT_DOCS_ENGINE(D) CANTABO_FLAT_DOCS_SOURCES(D) \
		CANTABO_FLAT_DOCS_FILTERS(D)
