// The documentation of the engine's functions (format in cantabo_flat_doc.h).
#pragma once

// Shared RESULT text of the ten play functions, from play to playBackgroundEx, so rewording it
// changes the documentation of all of them at once. The preprocessor replaces the name only where
// the table below is itself expanded, so this macro and the flags line must still be defined at
// that point. Keep the body to adjacent string literals, which the compiler joins into one; the
// commas inside the quotes do not split a macro argument, but one outside them could shift the
// fields of an entry. A play function with a failure of its own needs its own text instead of this
// one.
#define CANTABO_FLAT_DOC_PLAY_RESULT \
	"The new voice's handle, or 0 when the source could not make a voice (a Queue or Bus that is full, " \
	"or an empty source that plays as finished)."

// The flags line of every init function's parameters.
#define CANTABO_FLAT_DOC_INIT_FLAGS \
	"aFlags (flags): CANTABO_FLAG_ROUNDOFF_CLIP, CANTABO_FLAG_VISUALIZATION and CANTABO_FLAG_LEFT_HANDED_3D combined " \
	"with |\n"

// Nothing is emitted here: the caller passes a macro as D, which receives six arguments per entry.
// An entry overrides a shared parameter line where the meaning differs: setVolume leaves aVolume
// to the shared text, while playEx restates it because a negative value takes the source's volume,
// and oscillatePan restates aTime because a period must exceed 0 whereas a fade may last 0. The
// flags line already ends in a newline, so another parameter line must follow it, as aBackend does
// in initEx. Every line but the last needs its trailing backslash, and a // comment inside would
// swallow the entries after it.
#define CANTABO_FLAT_DOCS_ENGINE(D) \
	D(Cantabo, create, THREAD_CONTROL, "Makes a new engine, not yet initialised.", "", \
		"The new engine, owned by the caller; destroy it with Cantabo_destroy.") \
	D(Cantabo, destroy, THREAD_CONTROL, \
		"Stops every voice, deinitialises the engine and frees it; null is ignored.", \
		"aCantabo (engine): the engine, or null; destroy the sources it played afterwards, never before", "") \
	D(Cantabo, init, THREAD_CONTROL, \
		"Opens the default sound device at 44100 Hz, stereo, 2048-frame buffers, with soft clipping, and starts " \
		"the audio thread.", \
		"", \
		"CANTABO_NO_ERROR, or CANTABO_OTHER_ERROR when the device cannot be opened (the engine then mixes " \
		"nothing, but voices may still be started).") \
	D(Cantabo, initEx, THREAD_CONTROL, \
		"Deinitialises the engine if it runs, then opens the sound output with the given flags, backend, rate, " \
		"buffer and channels.", \
		CANTABO_FLAT_DOC_INIT_FLAGS \
		"aBackend (backend): CANTABO_BACKEND_AUTO (0) or CANTABO_BACKEND_ALSA; 0 to 16\n" \
		"aSamplerate (Hz): output rate; 0 takes 44100\n" \
		"aBufferSize (frames per channel): device buffer; 0 takes 2048\n" \
		"aChannels (channels): 1, 2, 4, 6 or 8 output channels (0 takes 2)", \
		"CANTABO_NO_ERROR; CANTABO_INVALID_PARAMETER for a backend above 16 or a channel count of 3, 5, 7 or " \
		"above 8 (nothing is changed then); CANTABO_NOT_IMPLEMENTED for a backend this build lacks; " \
		"CANTABO_OTHER_ERROR when the device cannot be opened.") \
	D(Cantabo, deinit, THREAD_CONTROL, \
		"Stops every voice, stops and joins the audio thread and closes the device; the engine can be " \
		"initialised again.", \
		"", "") \
	D(Cantabo, getVersion, THREAD_ANY, "Tells the engine's version number.", "", \
		"The version as one number, for example 202002.") \
	D(Cantabo, getBackendId, THREAD_ANY, "Tells which backend the engine opened.", "", \
		"CANTABO_BACKEND_ALSA when a device is open, 0 when none is.") \
	D(Cantabo, getBackendChannels, THREAD_ANY, "Tells the output's channel count.", "", \
		"Channels of the output, 0 before init.") \
	D(Cantabo, getBackendSamplerate, THREAD_ANY, "Tells the output's sample rate.", "", \
		"Hz; 0 before init.") \
	D(Cantabo, getBackendBufferSize, THREAD_ANY, "Tells the output's buffer size.", "", \
		"Frames per channel; 0 before init.") \
	D(Cantabo, setSpeakerPosition, THREAD_OBJECT, \
		"Places one output channel's speaker for 3D panning.", \
		"aChannel (channel): the output channel, below getBackendChannels\n" \
		"aX (units): x of the speaker, seen from the listener\n" \
		"aY (units): y of the speaker\n" \
		"aZ (units): z of the speaker", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for a channel the output lacks.") \
	D(Cantabo, play, THREAD_ANY, \
		"Starts a voice of a source at the source's own volume, centred, on the main output.", "", \
		CANTABO_FLAT_DOC_PLAY_RESULT) \
	D(Cantabo, playEx, THREAD_ANY, "Starts a voice of a source with a volume, pan, pause and bus.", \
		"aVolume (gain): linear volume; a negative value takes the source's own volume", \
		CANTABO_FLAT_DOC_PLAY_RESULT) \
	D(Cantabo, playClocked, THREAD_ANY, \
		"Starts a voice at an exact stream time, for sounds started many times a second (shots, steps).", "", \
		CANTABO_FLAT_DOC_PLAY_RESULT) \
	D(Cantabo, playClockedEx, THREAD_ANY, "Starts a voice at an exact stream time with a volume, pan and bus.", \
		"aVolume (gain): linear volume; a negative value takes the source's own volume", \
		CANTABO_FLAT_DOC_PLAY_RESULT) \
	D(Cantabo, play3d, THREAD_ANY, "Starts a 3D voice at a position, at rest, on the main output.", "", \
		CANTABO_FLAT_DOC_PLAY_RESULT) \
	D(Cantabo, play3dEx, THREAD_ANY, "Starts a 3D voice with a position, velocity, volume, pause and bus.", "", \
		CANTABO_FLAT_DOC_PLAY_RESULT) \
	D(Cantabo, play3dClocked, THREAD_ANY, "Starts a 3D voice at an exact stream time.", "", \
		CANTABO_FLAT_DOC_PLAY_RESULT) \
	D(Cantabo, play3dClockedEx, THREAD_ANY, \
		"Starts a 3D voice at an exact stream time with a velocity, volume and bus.", "", \
		CANTABO_FLAT_DOC_PLAY_RESULT) \
	D(Cantabo, playBackground, THREAD_ANY, \
		"Starts a voice that plays equally from every speaker (music, ambience), at the source's volume.", "", \
		CANTABO_FLAT_DOC_PLAY_RESULT) \
	D(Cantabo, playBackgroundEx, THREAD_ANY, "Starts a voice from every speaker with a volume, pause and bus.", \
		"aVolume (gain): linear volume; a negative value takes the source's own volume", \
		CANTABO_FLAT_DOC_PLAY_RESULT) \
	D(Cantabo, seek, THREAD_ANY, "Moves a voice (or each voice of a group) to a time in its sound.", \
		"aSeconds (seconds): the time from the start of the sound, 0 or more", \
		"CANTABO_NO_ERROR; CANTABO_NOT_IMPLEMENTED when the voice would have to go back and its source cannot " \
		"restart (synthesizers); a stale handle returns CANTABO_NO_ERROR and changes nothing.") \
	D(Cantabo, stop, THREAD_ANY, "Stops a voice, or every voice of a group.", "", "") \
	D(Cantabo, stopAll, THREAD_ANY, "Stops every voice.", "", "") \
	D(Cantabo, stopAudioSource, THREAD_ANY, "Stops every voice that plays the given source.", "", "") \
	D(Cantabo, countAudioSource, THREAD_ANY, "Counts the voices that play the given source.", "", \
		"The number of voices, 0 or more.") \
	D(Cantabo, setFilterParameter, THREAD_ANY, "Sets one parameter of a voice's filter.", \
		"aValue (value): the new value, within the parameter's range (getParamMin to getParamMax)", "") \
	D(Cantabo, getFilterParameter, THREAD_ANY, "Reads one parameter of a voice's filter.", "", \
		"The parameter's value; 0 for a stale handle or an empty slot.") \
	D(Cantabo, fadeFilterParameter, THREAD_ANY, "Fades one parameter of a voice's filter to a value.", "", "") \
	D(Cantabo, oscillateFilterParameter, THREAD_ANY, \
		"Swings one parameter of a voice's filter between two values.", \
		"aTime (seconds): the period of one full swing, more than 0", "") \
	D(Cantabo, getStreamTime, THREAD_ANY, "Tells how long a voice has played, loops included.", "", \
		"Seconds of the voice's own time; 0 for a stale handle.") \
	D(Cantabo, getStreamPosition, THREAD_ANY, "Tells where in its sound a voice is.", "", \
		"Seconds from the start of the sound; 0 for a stale handle.") \
	D(Cantabo, getPause, THREAD_ANY, "Tells whether a voice is paused.", "", "1 when paused, 0 otherwise.") \
	D(Cantabo, getVolume, THREAD_ANY, "Tells a voice's own volume.", "", "Linear gain; 0 for a stale handle.") \
	D(Cantabo, getOverallVolume, THREAD_ANY, \
		"Tells a voice's volume as heard: its own volume with the 3D attenuation applied.", "", \
		"Linear gain; 0 for a stale handle.") \
	D(Cantabo, getPan, THREAD_ANY, "Tells a voice's pan.", "", "-1 (left) to 1 (right); 0 for a stale handle.") \
	D(Cantabo, getSamplerate, THREAD_ANY, "Tells the sample rate a voice plays at.", "", \
		"Hz, before the relative speed; 0 for a stale handle.") \
	D(Cantabo, getProtectVoice, THREAD_ANY, "Tells whether a voice is protected from being stolen.", "", \
		"1 when protected, 0 otherwise.") \
	D(Cantabo, getActiveVoiceCount, THREAD_ANY, "Counts the voices that are mixed now.", "", \
		"The number of active voices, at most getMaxActiveVoiceCount.") \
	D(Cantabo, getVoiceCount, THREAD_ANY, "Counts every voice, mixed or not.", "", \
		"The number of voices, at most 1024.") \
	D(Cantabo, isValidVoiceHandle, THREAD_ANY, "Tells whether a handle names a voice that still plays.", "", \
		"1 for a live voice or a group that holds one, 0 otherwise.") \
	D(Cantabo, getRelativePlaySpeed, THREAD_ANY, "Tells a voice's relative speed.", "", \
		"The speed factor (1 is normal); 0 for a stale handle.") \
	D(Cantabo, getPostClipScaler, THREAD_ANY, "Tells the gain applied after clipping.", "", \
		"Linear gain (0.95 after init).") \
	D(Cantabo, getMainResampler, THREAD_ANY, "Tells the resampler new voices use.", "", \
		"CANTABO_RESAMPLE_NEAREST, CANTABO_RESAMPLE_LINEAR or CANTABO_RESAMPLE_CATMULL_ROM.") \
	D(Cantabo, getGlobalVolume, THREAD_ANY, "Tells the volume of the whole output.", "", "Linear gain.") \
	D(Cantabo, getMaxActiveVoiceCount, THREAD_ANY, "Tells how many voices are mixed at most.", "", \
		"1 to 255 (16 by default).") \
	D(Cantabo, getLooping, THREAD_ANY, "Tells whether a voice loops.", "", "1 when looping, 0 otherwise.") \
	D(Cantabo, getAutoStop, THREAD_ANY, "Tells whether a voice stops by itself when its sound ends.", "", \
		"1 when it stops by itself, 0 otherwise.") \
	D(Cantabo, getLoopPoint, THREAD_ANY, "Tells where a looping voice starts again.", "", \
		"Seconds from the start of the sound; 0 for a stale handle.") \
	D(Cantabo, setLoopPoint, THREAD_ANY, "Sets where a looping voice starts again.", "", "") \
	D(Cantabo, setLooping, THREAD_ANY, "Makes a voice loop or not.", \
		"aLooping (boolean): non-zero loops", "") \
	D(Cantabo, setAutoStop, THREAD_ANY, "Makes a voice stop by itself at the end of its sound, or not.", \
		"aAutoStop (boolean): non-zero stops it at the end; zero keeps a finished voice (silent) until stopped", \
		"") \
	D(Cantabo, setMaxActiveVoiceCount, THREAD_ANY, \
		"Sets how many voices are mixed at most; the loudest are chosen, the rest advance silently.", \
		"aVoiceCount (voices): 1 to 255", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER outside 1 to 255 (nothing changed).") \
	D(Cantabo, setInaudibleBehavior, THREAD_ANY, "Sets what a voice does while it is too quiet to be mixed.", "", \
		"") \
	D(Cantabo, setGlobalVolume, THREAD_OBJECT, "Sets the volume of the whole output.", \
		"aVolume (gain): linear volume of the mix, 0 or more", "") \
	D(Cantabo, setPostClipScaler, THREAD_OBJECT, "Sets the gain applied after clipping.", \
		"aScaler (gain): linear gain, normally 0 to 1", "") \
	D(Cantabo, setMainResampler, THREAD_OBJECT, "Sets the resampler of voices started from now on.", "", "") \
	D(Cantabo, setPause, THREAD_ANY, "Pauses or resumes a voice.", "aPause (boolean): non-zero pauses", "") \
	D(Cantabo, setPauseAll, THREAD_ANY, "Pauses or resumes every voice.", "aPause (boolean): non-zero pauses", \
		"") \
	D(Cantabo, setRelativePlaySpeed, THREAD_ANY, "Changes a voice's speed, and so its pitch.", \
		"aSpeed (factor): more than 0; 1 is normal, 2 an octave up", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for a speed of 0 or less (unchanged).") \
	D(Cantabo, setProtectVoice, THREAD_ANY, \
		"Protects a voice from being stolen when all voices are taken, or stops protecting it.", \
		"aProtect (boolean): non-zero protects", "") \
	D(Cantabo, setSamplerate, THREAD_ANY, "Sets the sample rate a voice plays at.", \
		"aSamplerate (Hz): the voice's rate, more than 0", "") \
	D(Cantabo, setPan, THREAD_ANY, "Pans a voice with constant power.", "", "") \
	D(Cantabo, setPanAbsolute, THREAD_ANY, "Sets the left and right volumes of a voice directly.", \
		"aLVolume (gain): linear volume of the left channel\naRVolume (gain): linear volume of the right channel", \
		"") \
	D(Cantabo, setChannelVolume, THREAD_ANY, "Sets the volume of one output channel of a voice.", \
		"aChannel (channel): output channel, 0 to 7", "") \
	D(Cantabo, setVolume, THREAD_ANY, "Sets a voice's volume.", "", "") \
	D(Cantabo, setDelaySamples, THREAD_ANY, "Delays the start of a voice by a number of output frames.", \
		"aSamples (frames per channel): frames of silence before the voice starts", "") \
	D(Cantabo, fadeVolume, THREAD_ANY, "Fades a voice's volume.", "aTo (gain): the final volume", "") \
	D(Cantabo, fadePan, THREAD_ANY, "Fades a voice's pan.", "aTo (pan): the final pan, -1 to 1", "") \
	D(Cantabo, fadeRelativePlaySpeed, THREAD_ANY, "Fades a voice's speed.", \
		"aTo (factor): the final speed, more than 0", "") \
	D(Cantabo, fadeGlobalVolume, THREAD_ANY, "Fades the volume of the whole output.", \
		"aTo (gain): the final volume", "") \
	D(Cantabo, schedulePause, THREAD_ANY, "Pauses a voice after a time.", \
		"aTime (seconds): time until the pause, 0 or more", "") \
	D(Cantabo, scheduleStop, THREAD_ANY, "Stops a voice after a time.", \
		"aTime (seconds): time until the stop, 0 or more", "") \
	D(Cantabo, oscillateVolume, THREAD_ANY, "Swings a voice's volume between two values.", \
		"aFrom (gain): one end of the swing\naTo (gain): the other end\naTime (seconds): the period, more than 0", \
		"") \
	D(Cantabo, oscillatePan, THREAD_ANY, "Swings a voice's pan between two values.", \
		"aFrom (pan): one end, -1 to 1\naTo (pan): the other end, -1 to 1\naTime (seconds): the period, more than " \
		"0", \
		"") \
	D(Cantabo, oscillateRelativePlaySpeed, THREAD_ANY, "Swings a voice's speed between two values.", \
		"aFrom (factor): one end, more than 0\naTo (factor): the other end, more than 0\naTime (seconds): the " \
		"period, more than 0", \
		"") \
	D(Cantabo, oscillateGlobalVolume, THREAD_ANY, "Swings the volume of the whole output between two values.", \
		"aFrom (gain): one end\naTo (gain): the other end\naTime (seconds): the period, more than 0", "") \
	D(Cantabo, setGlobalFilter, THREAD_ANY, "Puts a filter in one of the output's eight filter slots.", "", "") \
	D(Cantabo, setVisualizationEnable, THREAD_OBJECT, "Turns the gathering of the output's volume data on or off.", \
		"", "") \
	D(Cantabo, getApproximateVolume, THREAD_ANY, "Tells the loudness of one output channel in the last block.", \
		"", "The channel's peak, 0 to 1 or so; 0 unless visualization is on.") \
	D(Cantabo, getLoopCount, THREAD_ANY, "Counts how often a voice has looped.", "", \
		"The number of loops; 0 for a stale handle.") \
	D(Cantabo, getInfo, THREAD_ANY, "Reads a value that a voice's source reports about itself.", \
		"aInfoKey (key): what to read; the keys are the source's own", \
		"The value; 0 for an unknown key or a stale handle.") \
	D(Cantabo, createVoiceGroup, THREAD_ANY, \
		"Makes an empty voice group, whose handle then acts on all its voices at once.", "", \
		"The group's handle, or 0 when all 4096 groups are taken.") \
	D(Cantabo, destroyVoiceGroup, THREAD_ANY, "Ends a voice group; its voices play on.", \
		"aVoiceGroupHandle (handle): the group", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER when the handle is no group.") \
	D(Cantabo, addVoiceToGroup, THREAD_ANY, "Adds a voice to a group.", \
		"aVoiceGroupHandle (handle): the group\naVoiceHandle (handle): the voice; a stale one is ignored", \
		"CANTABO_NO_ERROR (also for a stale voice, which is not added), or CANTABO_INVALID_PARAMETER when the " \
		"first handle is no group.") \
	D(Cantabo, isVoiceGroup, THREAD_ANY, "Tells whether a handle names a voice group.", \
		"aVoiceGroupHandle (handle): the handle to test", "1 for a group, 0 otherwise.") \
	D(Cantabo, isVoiceGroupEmpty, THREAD_ANY, "Tells whether a group holds no live voice.", \
		"aVoiceGroupHandle (handle): the group", "1 when empty (or no group), 0 otherwise.") \
	D(Cantabo, update3dAudio, THREAD_OBJECT, \
		"Computes the volume, pan and doppler of every 3D voice from the listener and sources set so far; call " \
		"it once per frame of the program.", \
		"", "") \
	D(Cantabo, set3dSoundSpeed, THREAD_OBJECT, "Sets the speed of sound for the doppler shift and the delay.", \
		"aSpeed (units per second): more than 0; 343 by default (metres)", \
		"CANTABO_NO_ERROR, or CANTABO_INVALID_PARAMETER for 0 or less.") \
	D(Cantabo, get3dSoundSpeed, THREAD_ANY, "Tells the speed of sound.", "", "Units per second.") \
	D(Cantabo, set3dListenerParameters, THREAD_OBJECT, "Places the listener and turns it, at rest.", "", "") \
	D(Cantabo, set3dListenerParametersEx, THREAD_OBJECT, "Places, turns and moves the listener.", "", "") \
	D(Cantabo, set3dListenerPosition, THREAD_OBJECT, "Places the listener.", "", "") \
	D(Cantabo, set3dListenerAt, THREAD_OBJECT, "Turns the listener to face a direction.", "", "") \
	D(Cantabo, set3dListenerUp, THREAD_OBJECT, "Sets the listener's up direction.", "", "") \
	D(Cantabo, set3dListenerVelocity, THREAD_OBJECT, "Sets the listener's velocity.", "", "") \
	D(Cantabo, set3dSourceParameters, THREAD_ANY, "Places a 3D voice, at rest.", "", "") \
	D(Cantabo, set3dSourceParametersEx, THREAD_ANY, "Places and moves a 3D voice.", "", "") \
	D(Cantabo, set3dSourcePosition, THREAD_ANY, "Places a 3D voice.", "", "") \
	D(Cantabo, set3dSourceVelocity, THREAD_ANY, "Sets a 3D voice's velocity.", "", "") \
	D(Cantabo, set3dSourceMinMaxDistance, THREAD_ANY, "Sets the distances a 3D voice's attenuation spans.", "", \
		"") \
	D(Cantabo, set3dSourceAttenuation, THREAD_ANY, "Sets how a 3D voice grows quieter with distance.", "", "") \
	D(Cantabo, set3dSourceDopplerFactor, THREAD_ANY, "Sets the strength of a 3D voice's doppler shift.", "", "") \
	D(Cantabo, mix, THREAD_CONTROL, \
		"Mixes the next frames into a buffer of floats, for an engine without a sound device; not while the " \
		"engine's own audio thread runs.", \
		"aBuffer (memory): room for aSamples frames times the channel count, interleaved\n" \
		"aSamples (frames per channel): how many frames to mix", \
		"") \
	D(Cantabo, mixSigned16, THREAD_CONTROL, \
		"Mixes the next frames into a buffer of signed 16-bit samples, for an engine without a sound device.", \
		"aBuffer (memory): room for aSamples frames times the channel count, interleaved\n" \
		"aSamples (frames per channel): how many frames to mix", \
		"") \
	D(Cantabo, initDevice, THREAD_CONTROL, \
		"As initEx with the ALSA backend, on the PCM device of the given name.", \
		"aDevice (text): an ALSA PCM name (\"hw:1,0\", \"plughw:0\", \"null\", a name from .asoundrc); null or empty " \
		"opens what init opens, the device CANTABO_DEVICE names, else \"default\"\n" \
		CANTABO_FLAT_DOC_INIT_FLAGS \
		"aSamplerate (Hz): output rate; 0 takes 44100\n" \
		"aBufferSize (frames per channel): device buffer; 0 takes 2048\n" \
		"aChannels (channels): 1, 2, 4, 6 or 8 output channels (0 takes 2)", \
		"CANTABO_NO_ERROR; CANTABO_INVALID_PARAMETER for a channel count that is refused; CANTABO_OTHER_ERROR when " \
		"the device cannot be opened (CANTABO_LOG=1 logs why).") \
	D(Cantabo, initOffline, THREAD_CONTROL, \
		"Initialises without a sound device and without an audio thread: the caller pulls the mix with mix or " \
		"mixSigned16, any number of frames at a time.", \
		CANTABO_FLAT_DOC_INIT_FLAGS \
		"aSamplerate (Hz): the rate mixed at; 0 takes 44100\n" \
		"aBufferSize (frames per channel): the block the engine is sized for; 0 takes 2048\n" \
		"aChannels (channels): 1 to 8 output channels (0 takes 2)", \
		"The results of initEx; getBackendId then reports 0.") \
	D(Cantabo, initRender, THREAD_CONTROL, \
		"Initialises to write the mix into a WAV file instead of a device; nothing is mixed until render is " \
		"called, and the file gets its name at deinit.", \
		"aFilename (text): path of the WAV file to write\n" \
		"aFormat (render format): CANTABO_RENDER_PCM16 or CANTABO_RENDER_FLOAT32\n" \
		CANTABO_FLAT_DOC_INIT_FLAGS \
		"aSamplerate (Hz): the file's rate; 0 takes 44100\n" \
		"aBufferSize (frames per channel): the block mixed at a time; 0 takes 2048\n" \
		"aChannels (channels): 1, 2, 4, 6 or 8 channels (0 takes 2)", \
		"CANTABO_NO_ERROR; CANTABO_INVALID_PARAMETER for a format, rate, buffer or channel count that is refused; " \
		"CANTABO_FILE_NOT_FOUND when the file cannot be created.") \
	D(Cantabo, render, THREAD_CONTROL, \
		"Mixes the given seconds more into the render file, as fast as the machine mixes; the engine's clock " \
		"moves on by exactly that much.", \
		"aSeconds (seconds): how much more to mix, 0 to a day", \
		"CANTABO_NO_ERROR; CANTABO_INVALID_PARAMETER for an engine that does not render or a time that is " \
		"negative, not finite, above a day or beyond what a WAV file holds; CANTABO_OTHER_ERROR when the file " \
		"cannot be written.") \
	D(Cantabo, getMeterPeak, THREAD_ANY, "Tells the peak level of an output channel over the last 0.1 s mixed.", \
		"", "The peak, 1 being full scale.") \
	D(Cantabo, getMeterRms, THREAD_ANY, "Tells the RMS level of an output channel over the last 0.1 s mixed.", \
		"", "The RMS level, 1 being full scale.") \
	D(Cantabo, getClipCount, THREAD_ANY, "Tells how many samples were beyond full scale before clipping.", "", \
		"The count since init.") \
	D(Cantabo, getSilentTime, THREAD_ANY, "Tells how long the output has stayed below -90 dBFS.", "", \
		"Seconds; infinite when it has been silent since init.") \
	D(Cantabo, getMixerLoad, THREAD_ANY, "Tells the share of real time that mixing took.", \
		"aWorst (boolean): non-zero asks for the worst since init, zero for the last mix call", \
		"The share, 1 being all of the time the mixed frames last.") \
	D(Cantabo, getUnderrunCount, THREAD_ANY, \
		"Tells how often the device ran out of audio (each time recovered from: it is prepared again and plays " \
		"on).", \
		"", "The count since init.")
