// The one declaration table of the flat interface: every console object and every flat function with
// its result type, operation name, how the console treats the call, and its parameters.
//
// Everything else is derived from it: the declarations in cantabo_flat.h, the console registry with
// the help texts, and the console handlers that convert typed tokens and store results.
//
// Making an object available to the console (class X, lower-case name x):
//   1. X is declared in cantabo_x.h in its subsystem folder (src/sources, src/synth or src/filters).
//   2. Write src/flat/cantabo_flat_x.cpp: include "cantabo_flat.h", "cantabo_flat_family.h" and
//      "cantabo_x.h"; inside namespace Cantabo write CANTABO_FLAT_DEFINE_SOURCE(X) (audio sources) or
//      CANTABO_FLAT_DEFINE_FILTER(X) (filters), which defines X_create, X_destroy and the family
//      functions, then define X's own functions listed below, exactly as declared here.
//
// An entry is F(OBJECT, RESULT, FUNCTION, CALL, (PARAMETERS)). CALL tells the console what the call
// does with objects and memory:
//   CALL_PLAIN      no object is made or ended, no memory block is passed
//   CALL_CREATE     returns a new object, which the console enters in its object table
//   CALL_DESTROY    ends the object given as the first parameter
//   CALL_MEM_GIVEN  the memory block (followed by its length) becomes the callee's, which frees it
//   CALL_MEM_COPIED the callee copies what it needs from the block during the call
//   CALL_MEM_FLAGS  the block is followed by its length, aCopy and aTakeOwnership, which decide
// A function that is given a block it owns frees it whatever it returns.
#pragma once

// X(ARG, OBJECT, KIND) for every console object in registration order; KIND is ENGINE, SOURCE or FILTER.
#define CANTABO_FLAT_OBJECTS(X, ARG) \
	X(ARG, Cantabo, ENGINE) \
	X(ARG, Ay, SOURCE) \
	X(ARG, BassboostFilter, FILTER) \
	X(ARG, BiquadResonantFilter, FILTER) \
	X(ARG, Bus, SOURCE) \
	X(ARG, DCRemovalFilter, FILTER) \
	X(ARG, EchoFilter, FILTER) \
	X(ARG, FFTFilter, FILTER) \
	X(ARG, FlangerFilter, FILTER) \
	X(ARG, FreeverbFilter, FILTER) \
	X(ARG, LofiFilter, FILTER) \
	X(ARG, Monotone, SOURCE) \
	X(ARG, Noise, SOURCE) \
	X(ARG, Openmpt, SOURCE) \
	X(ARG, Queue, SOURCE) \
	X(ARG, RobotizeFilter, FILTER) \
	X(ARG, Sfxr, SOURCE) \
	X(ARG, Speech, SOURCE) \
	X(ARG, TedSid, SOURCE) \
	X(ARG, Vic, SOURCE) \
	X(ARG, Vizsn, SOURCE) \
	X(ARG, Wav, SOURCE) \
	X(ARG, WaveShaperFilter, FILTER) \
	X(ARG, WavStream, SOURCE)

// Every object has these two.
#define CANTABO_FLAT_LIFECYCLE(F, X) \
	F(X, void, destroy, CALL_DESTROY, (X * a##X)) \
	F(X, X *, create, CALL_CREATE, ())

// The functions every audio source has.
#define CANTABO_FLAT_FAMILY_SOURCE(F, X) \
	F(X, void, setVolume, CALL_PLAIN, (X * a##X, float aVolume)) \
	F(X, void, setLooping, CALL_PLAIN, (X * a##X, int aLoop)) \
	F(X, void, setAutoStop, CALL_PLAIN, (X * a##X, int aAutoStop)) \
	F(X, void, set3dMinMaxDistance, CALL_PLAIN, (X * a##X, float aMinDistance, float aMaxDistance)) \
	F(X, void, set3dAttenuation, CALL_PLAIN, \
		(X * a##X, unsigned int aAttenuationModel, float aAttenuationRolloffFactor)) \
	F(X, void, set3dDopplerFactor, CALL_PLAIN, (X * a##X, float aDopplerFactor)) \
	F(X, void, set3dListenerRelative, CALL_PLAIN, (X * a##X, int aListenerRelative)) \
	F(X, void, set3dDistanceDelay, CALL_PLAIN, (X * a##X, int aDistanceDelay)) \
	F(X, void, set3dCollider, CALL_PLAIN, (X * a##X, AudioCollider * aCollider)) \
	F(X, void, set3dColliderEx, CALL_PLAIN, (X * a##X, AudioCollider * aCollider, int aUserData)) \
	F(X, void, set3dAttenuator, CALL_PLAIN, (X * a##X, AudioAttenuator * aAttenuator)) \
	F(X, void, setInaudibleBehavior, CALL_PLAIN, (X * a##X, int aMustTick, int aKill)) \
	F(X, void, setLoopPoint, CALL_PLAIN, (X * a##X, double aLoopPoint)) \
	F(X, double, getLoopPoint, CALL_PLAIN, (X * a##X)) \
	F(X, void, setFilter, CALL_PLAIN, (X * a##X, unsigned int aFilterId, Filter * aFilter)) \
	F(X, void, stop, CALL_PLAIN, (X * a##X))

// The functions every filter has.
#define CANTABO_FLAT_FAMILY_FILTER(F, X) \
	F(X, int, getParamCount, CALL_PLAIN, (X * a##X)) \
	F(X, unsigned int, getParamType, CALL_PLAIN, (X * a##X, unsigned int aParamIndex)) \
	F(X, float, getParamMax, CALL_PLAIN, (X * a##X, unsigned int aParamIndex)) \
	F(X, float, getParamMin, CALL_PLAIN, (X * a##X, unsigned int aParamIndex))

// Deliberately empty. CANTABO_FLAT_OBJECT_FUNCTIONS pastes the object's KIND onto
// CANTABO_FLAT_FAMILY_, so Cantabo, listed as ENGINE, needs a macro of this name; without it the
// unexpanded name would be left among the generated declarations. The engine therefore gets only
// its lifecycle pair and its own list. Its setVolume, setLooping or stop take a voice handle, so
// they have to be listed there and can't come from the source family, whose functions of the same
// names act on the source object itself.
#define CANTABO_FLAT_FAMILY_ENGINE(F, X)

// ---- Each object's own functions ----

#define CANTABO_FLAT_OWN_Cantabo(F) \
	F(Cantabo, int, init, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, int, initEx, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aFlags, unsigned int aBackend, unsigned int aSamplerate, \
			unsigned int aBufferSize, unsigned int aChannels)) \
	F(Cantabo, void, deinit, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, unsigned int, getVersion, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, unsigned int, getBackendId, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, unsigned int, getBackendChannels, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, unsigned int, getBackendSamplerate, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, unsigned int, getBackendBufferSize, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, int, setSpeakerPosition, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aChannel, float aX, float aY, float aZ)) \
	F(Cantabo, unsigned int, play, CALL_PLAIN, (Cantabo * aCantabo, AudioSource * aSound)) \
	F(Cantabo, unsigned int, playEx, CALL_PLAIN, \
		(Cantabo * aCantabo, AudioSource * aSound, float aVolume, float aPan, int aPaused, unsigned int aBus)) \
	F(Cantabo, unsigned int, playClocked, CALL_PLAIN, (Cantabo * aCantabo, double aSoundTime, AudioSource * aSound)) \
	F(Cantabo, unsigned int, playClockedEx, CALL_PLAIN, \
		(Cantabo * aCantabo, double aSoundTime, AudioSource * aSound, float aVolume, float aPan, unsigned int aBus)) \
	F(Cantabo, unsigned int, play3d, CALL_PLAIN, \
		(Cantabo * aCantabo, AudioSource * aSound, float aPosX, float aPosY, float aPosZ)) \
	F(Cantabo, unsigned int, play3dEx, CALL_PLAIN, \
		(Cantabo * aCantabo, AudioSource * aSound, float aPosX, float aPosY, float aPosZ, float aVelX, float aVelY, \
			float aVelZ, float aVolume, int aPaused, unsigned int aBus)) \
	F(Cantabo, unsigned int, play3dClocked, CALL_PLAIN, \
		(Cantabo * aCantabo, double aSoundTime, AudioSource * aSound, float aPosX, float aPosY, float aPosZ)) \
	F(Cantabo, unsigned int, play3dClockedEx, CALL_PLAIN, \
		(Cantabo * aCantabo, double aSoundTime, AudioSource * aSound, float aPosX, float aPosY, float aPosZ, \
			float aVelX, float aVelY, float aVelZ, float aVolume, unsigned int aBus)) \
	F(Cantabo, unsigned int, playBackground, CALL_PLAIN, (Cantabo * aCantabo, AudioSource * aSound)) \
	F(Cantabo, unsigned int, playBackgroundEx, CALL_PLAIN, \
		(Cantabo * aCantabo, AudioSource * aSound, float aVolume, int aPaused, unsigned int aBus)) \
	F(Cantabo, int, seek, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, double aSeconds)) \
	F(Cantabo, void, stop, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, void, stopAll, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, void, stopAudioSource, CALL_PLAIN, (Cantabo * aCantabo, AudioSource * aSound)) \
	F(Cantabo, int, countAudioSource, CALL_PLAIN, (Cantabo * aCantabo, AudioSource * aSound)) \
	F(Cantabo, void, setFilterParameter, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId, \
			float aValue)) \
	F(Cantabo, float, getFilterParameter, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId)) \
	F(Cantabo, void, fadeFilterParameter, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId, \
			float aTo, double aTime)) \
	F(Cantabo, void, oscillateFilterParameter, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, unsigned int aFilterId, unsigned int aAttributeId, \
			float aFrom, float aTo, double aTime)) \
	F(Cantabo, double, getStreamTime, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, double, getStreamPosition, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, int, getPause, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, float, getVolume, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, float, getOverallVolume, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, float, getPan, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, float, getSamplerate, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, int, getProtectVoice, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, unsigned int, getActiveVoiceCount, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, unsigned int, getVoiceCount, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, int, isValidVoiceHandle, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, float, getRelativePlaySpeed, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, float, getPostClipScaler, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, unsigned int, getMainResampler, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, float, getGlobalVolume, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, unsigned int, getMaxActiveVoiceCount, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, int, getLooping, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, int, getAutoStop, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, double, getLoopPoint, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, void, setLoopPoint, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, double aLoopPoint)) \
	F(Cantabo, void, setLooping, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, int aLooping)) \
	F(Cantabo, void, setAutoStop, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, int aAutoStop)) \
	F(Cantabo, int, setMaxActiveVoiceCount, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceCount)) \
	F(Cantabo, void, setInaudibleBehavior, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, int aMustTick, int aKill)) \
	F(Cantabo, void, setGlobalVolume, CALL_PLAIN, (Cantabo * aCantabo, float aVolume)) \
	F(Cantabo, void, setPostClipScaler, CALL_PLAIN, (Cantabo * aCantabo, float aScaler)) \
	F(Cantabo, void, setMainResampler, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aResampler)) \
	F(Cantabo, void, setPause, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, int aPause)) \
	F(Cantabo, void, setPauseAll, CALL_PLAIN, (Cantabo * aCantabo, int aPause)) \
	F(Cantabo, int, setRelativePlaySpeed, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, float aSpeed)) \
	F(Cantabo, void, setProtectVoice, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, int aProtect)) \
	F(Cantabo, void, setSamplerate, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, float aSamplerate)) \
	F(Cantabo, void, setPan, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, float aPan)) \
	F(Cantabo, void, setPanAbsolute, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aLVolume, float aRVolume)) \
	F(Cantabo, void, setChannelVolume, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, unsigned int aChannel, float aVolume)) \
	F(Cantabo, void, setVolume, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, float aVolume)) \
	F(Cantabo, void, setDelaySamples, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, unsigned int aSamples)) \
	F(Cantabo, void, fadeVolume, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aTo, double aTime)) \
	F(Cantabo, void, fadePan, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, float aTo, double aTime)) \
	F(Cantabo, void, fadeRelativePlaySpeed, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aTo, double aTime)) \
	F(Cantabo, void, fadeGlobalVolume, CALL_PLAIN, (Cantabo * aCantabo, float aTo, double aTime)) \
	F(Cantabo, void, schedulePause, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, double aTime)) \
	F(Cantabo, void, scheduleStop, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, double aTime)) \
	F(Cantabo, void, oscillateVolume, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aFrom, float aTo, double aTime)) \
	F(Cantabo, void, oscillatePan, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aFrom, float aTo, double aTime)) \
	F(Cantabo, void, oscillateRelativePlaySpeed, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aFrom, float aTo, double aTime)) \
	F(Cantabo, void, oscillateGlobalVolume, CALL_PLAIN, (Cantabo * aCantabo, float aFrom, float aTo, double aTime)) \
	F(Cantabo, void, setGlobalFilter, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aFilterId, Filter * aFilter)) \
	F(Cantabo, void, setVisualizationEnable, CALL_PLAIN, (Cantabo * aCantabo, int aEnable)) \
	F(Cantabo, float, getApproximateVolume, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aChannel)) \
	F(Cantabo, unsigned int, getLoopCount, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle)) \
	F(Cantabo, float, getInfo, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceHandle, unsigned int aInfoKey)) \
	F(Cantabo, unsigned int, createVoiceGroup, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, int, destroyVoiceGroup, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceGroupHandle)) \
	F(Cantabo, int, addVoiceToGroup, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceGroupHandle, unsigned int aVoiceHandle)) \
	F(Cantabo, int, isVoiceGroup, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceGroupHandle)) \
	F(Cantabo, int, isVoiceGroupEmpty, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aVoiceGroupHandle)) \
	F(Cantabo, void, update3dAudio, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, int, set3dSoundSpeed, CALL_PLAIN, (Cantabo * aCantabo, float aSpeed)) \
	F(Cantabo, float, get3dSoundSpeed, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, void, set3dListenerParameters, CALL_PLAIN, \
		(Cantabo * aCantabo, float aPosX, float aPosY, float aPosZ, float aAtX, float aAtY, float aAtZ, float aUpX, \
			float aUpY, float aUpZ)) \
	F(Cantabo, void, set3dListenerParametersEx, CALL_PLAIN, \
		(Cantabo * aCantabo, float aPosX, float aPosY, float aPosZ, float aAtX, float aAtY, float aAtZ, float aUpX, \
			float aUpY, float aUpZ, float aVelocityX, float aVelocityY, float aVelocityZ)) \
	F(Cantabo, void, set3dListenerPosition, CALL_PLAIN, (Cantabo * aCantabo, float aPosX, float aPosY, float aPosZ)) \
	F(Cantabo, void, set3dListenerAt, CALL_PLAIN, (Cantabo * aCantabo, float aAtX, float aAtY, float aAtZ)) \
	F(Cantabo, void, set3dListenerUp, CALL_PLAIN, (Cantabo * aCantabo, float aUpX, float aUpY, float aUpZ)) \
	F(Cantabo, void, set3dListenerVelocity, CALL_PLAIN, \
		(Cantabo * aCantabo, float aVelocityX, float aVelocityY, float aVelocityZ)) \
	F(Cantabo, void, set3dSourceParameters, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aPosX, float aPosY, float aPosZ)) \
	F(Cantabo, void, set3dSourceParametersEx, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aPosX, float aPosY, float aPosZ, float aVelocityX, \
			float aVelocityY, float aVelocityZ)) \
	F(Cantabo, void, set3dSourcePosition, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aPosX, float aPosY, float aPosZ)) \
	F(Cantabo, void, set3dSourceVelocity, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aVelocityX, float aVelocityY, float aVelocityZ)) \
	F(Cantabo, void, set3dSourceMinMaxDistance, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aMinDistance, float aMaxDistance)) \
	F(Cantabo, void, set3dSourceAttenuation, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, unsigned int aAttenuationModel, \
			float aAttenuationRolloffFactor)) \
	F(Cantabo, void, set3dSourceDopplerFactor, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aVoiceHandle, float aDopplerFactor)) \
	F(Cantabo, void, mix, CALL_PLAIN, (Cantabo * aCantabo, float * aBuffer, unsigned int aSamples)) \
	F(Cantabo, void, mixSigned16, CALL_PLAIN, (Cantabo * aCantabo, short * aBuffer, unsigned int aSamples)) \
	F(Cantabo, int, initDevice, CALL_PLAIN, \
		(Cantabo * aCantabo, const char * aDevice, unsigned int aFlags, unsigned int aSamplerate, \
			unsigned int aBufferSize, unsigned int aChannels)) \
	F(Cantabo, int, initOffline, CALL_PLAIN, \
		(Cantabo * aCantabo, unsigned int aFlags, unsigned int aSamplerate, unsigned int aBufferSize, \
			unsigned int aChannels)) \
	F(Cantabo, int, initRender, CALL_PLAIN, \
		(Cantabo * aCantabo, const char * aFilename, unsigned int aFormat, unsigned int aFlags, \
			unsigned int aSamplerate, unsigned int aBufferSize, unsigned int aChannels)) \
	F(Cantabo, int, render, CALL_PLAIN, (Cantabo * aCantabo, double aSeconds)) \
	F(Cantabo, float, getMeterPeak, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aChannel)) \
	F(Cantabo, float, getMeterRms, CALL_PLAIN, (Cantabo * aCantabo, unsigned int aChannel)) \
	F(Cantabo, unsigned int, getClipCount, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, double, getSilentTime, CALL_PLAIN, (Cantabo * aCantabo)) \
	F(Cantabo, float, getMixerLoad, CALL_PLAIN, (Cantabo * aCantabo, int aWorst)) \
	F(Cantabo, unsigned int, getUnderrunCount, CALL_PLAIN, (Cantabo * aCantabo))

// Empty, but required: the table builder forms CANTABO_FLAT_OWN_Ay from the name in
// CANTABO_FLAT_OBJECTS, and an object listed there without such a macro breaks every expansion of
// the table. Ay still gets 18 entries, 2 from the lifecycle and 16 from the source family. A
// function added here also needs a body in Ay's flat file, because the family macro defines only
// the shared ones.
#define CANTABO_FLAT_OWN_Ay(F)

// The first parameter is the object, spelled as its type and then "a" plus the object's name. Keep
// that spelling, since parameterText recognises the object parameter by it and parseParameters
// reads the list as it is written in the table. With the shared entries around it, BassboostFilter
// comes to 7 functions: destroy and create first, then setParams, then the four parameter queries
// of the filter family.
#define CANTABO_FLAT_OWN_BassboostFilter(F) \
	F(BassboostFilter, int, setParams, CALL_PLAIN, (BassboostFilter * aBassboostFilter, float aBoost))

// The parentheses around the parameter list are essential: they carry its commas through the
// preprocessor as one argument. F receives five arguments here (object, result, function, call
// kind, list); without the parentheses the four parameters would count separately and make eight,
// which a five-argument F rejects. A macro passed as F can then put the list straight after the
// function's name to form a declaration.
#define CANTABO_FLAT_OWN_BiquadResonantFilter(F) \
	F(BiquadResonantFilter, int, setParams, CALL_PLAIN, \
		(BiquadResonantFilter * aBiquadResonantFilter, int aType, float aFrequency, float aResonance))

// Bus is registered as a SOURCE, so these entries come on top of the source family: setVolume,
// setFilter or stop for a bus are found there, and a name already in the family must not be listed
// again with the same parameters. The play functions follow the engine's, without the trailing bus
// argument. Note that aBus is the object pointer here but an unsigned int in Cantabo's entries, so
// neither a handler nor a documentation text can go by the name alone. The clocked forms put
// aSoundTime before aSound and, as in the engine, have no aPaused.
#define CANTABO_FLAT_OWN_Bus(F) \
	F(Bus, unsigned int, play, CALL_PLAIN, (Bus * aBus, AudioSource * aSound)) \
	F(Bus, unsigned int, playEx, CALL_PLAIN, (Bus * aBus, AudioSource * aSound, float aVolume, float aPan, int aPaused)) \
	F(Bus, unsigned int, playClocked, CALL_PLAIN, (Bus * aBus, double aSoundTime, AudioSource * aSound)) \
	F(Bus, unsigned int, playClockedEx, CALL_PLAIN, \
		(Bus * aBus, double aSoundTime, AudioSource * aSound, float aVolume, float aPan)) \
	F(Bus, unsigned int, play3d, CALL_PLAIN, (Bus * aBus, AudioSource * aSound, float aPosX, float aPosY, float aPosZ)) \
	F(Bus, unsigned int, play3dEx, CALL_PLAIN, \
		(Bus * aBus, AudioSource * aSound, float aPosX, float aPosY, float aPosZ, float aVelX, float aVelY, float aVelZ, \
			float aVolume, int aPaused)) \
	F(Bus, unsigned int, play3dClocked, CALL_PLAIN, \
		(Bus * aBus, double aSoundTime, AudioSource * aSound, float aPosX, float aPosY, float aPosZ)) \
	F(Bus, unsigned int, play3dClockedEx, CALL_PLAIN, \
		(Bus * aBus, double aSoundTime, AudioSource * aSound, float aPosX, float aPosY, float aPosZ, float aVelX, \
			float aVelY, float aVelZ, float aVolume)) \
	F(Bus, int, setChannels, CALL_PLAIN, (Bus * aBus, unsigned int aChannels)) \
	F(Bus, void, setVisualizationEnable, CALL_PLAIN, (Bus * aBus, int aEnable)) \
	F(Bus, void, annexSound, CALL_PLAIN, (Bus * aBus, unsigned int aVoiceHandle)) \
	F(Bus, float, getApproximateVolume, CALL_PLAIN, (Bus * aBus, unsigned int aChannel)) \
	F(Bus, unsigned int, getActiveVoiceCount, CALL_PLAIN, (Bus * aBus)) \
	F(Bus, unsigned int, getResampler, CALL_PLAIN, (Bus * aBus)) \
	F(Bus, void, setResampler, CALL_PLAIN, (Bus * aBus, unsigned int aResampler))

// Variants get separate names instead of overloads or default arguments, because lookups such as
// findFunctionDoc take only an object and a function name and could not tell two setParams apart.
// The short form has no aLength, so its definition must settle the value itself; setParamsEx is
// the one through which a caller chooses it. A further optional parameter should likewise go into
// an Ex form, so that existing console commands keep their argument count.
#define CANTABO_FLAT_OWN_DCRemovalFilter(F) \
	F(DCRemovalFilter, int, setParams, CALL_PLAIN, (DCRemovalFilter * aDCRemovalFilter)) \
	F(DCRemovalFilter, int, setParamsEx, CALL_PLAIN, (DCRemovalFilter * aDCRemovalFilter, float aLength))

// aFilter is a plain float here, whereas in the setFilter functions of the sources the same name
// is a Filter pointer. The declared type decides how a console token must be converted, so a
// shared parameter description keyed on the name would fit only one of the two uses. In both
// entries aDelay comes directly after the object, so moving from the short form to the Ex form
// only appends arguments.
#define CANTABO_FLAT_OWN_EchoFilter(F) \
	F(EchoFilter, int, setParams, CALL_PLAIN, (EchoFilter * aEchoFilter, float aDelay)) \
	F(EchoFilter, int, setParamsEx, CALL_PLAIN, (EchoFilter * aEchoFilter, float aDelay, float aDecay, float aFilter))

// No functions of its own: the flat file holds nothing but CANTABO_FLAT_DEFINE_FILTER(FFTFilter),
// and the two have to stay in step. The table yields 6 entries, the lifecycle pair and the four
// parameter queries. The macro also defines FFTFilter_toFilter_internal, which no table entry
// covers. An entry added here without a body in the flat file would compile as a declaration and
// then fail at link time once a handler calls it.
#define CANTABO_FLAT_OWN_FFTFilter(F)

// Both settings are floats, so their order is a rule the compiler can't check: parameter names are
// not part of a C++ signature, and a definition that takes the frequency first would still match
// this declaration and silently swap the values. Keep the order here, in the flat definition and
// in the documentation the same.
#define CANTABO_FLAT_OWN_FlangerFilter(F) \
	F(FlangerFilter, int, setParams, CALL_PLAIN, (FlangerFilter * aFlangerFilter, float aDelay, float aFreq))

// aMode is a float like the three values after it, even though its name suggests a whole number.
// The definition must use float too: a body taking int aMode would be a different overload, and
// the function declared from this entry would be left without a body. With four floats in a row,
// the order mode, room size, damp, width is also something only the reader can verify.
#define CANTABO_FLAT_OWN_FreeverbFilter(F) \
	F(FreeverbFilter, int, setParams, CALL_PLAIN, \
		(FreeverbFilter * aFreeverbFilter, float aMode, float aRoomSize, float aDamp, float aWidth))

// The spelling aSampleRate is peculiar to this entry; the engine, Queue and Wav write aSamplerate.
// Parameter texts are looked up by name, so keep the documentation of this entry in the same
// spelling, and rename both together if at all. aBitdepth is a float, so the declaration itself
// does not limit it to whole numbers.
#define CANTABO_FLAT_OWN_LofiFilter(F) \
	F(LofiFilter, int, setParams, CALL_PLAIN, (LofiFilter * aLofiFilter, float aSampleRate, float aBitdepth))

// The call kinds matter most for the two memory loaders. With loadMem the block belongs to the
// callee from the moment of the call, even when the int result reports a failure, so the console
// must drop its own claim without looking at the result; freeing the block after an error would
// free it twice. load and loadFile are CALL_PLAIN because they get a file name or a File object,
// and neither is a block followed by its length. The aHardwareChannels value is needed in both
// setParams forms, while aWaveform is open to the caller only in the Ex form.
#define CANTABO_FLAT_OWN_Monotone(F) \
	F(Monotone, int, setParams, CALL_PLAIN, (Monotone * aMonotone, int aHardwareChannels)) \
	F(Monotone, int, setParamsEx, CALL_PLAIN, (Monotone * aMonotone, int aHardwareChannels, int aWaveform)) \
	F(Monotone, int, load, CALL_PLAIN, (Monotone * aMonotone, const char * aFilename)) \
	F(Monotone, int, loadMem, CALL_MEM_GIVEN, (Monotone * aMonotone, const unsigned char * aMem, unsigned int aLength)) \
	F(Monotone, int, loadMemEx, CALL_MEM_FLAGS, \
		(Monotone * aMonotone, const unsigned char * aMem, unsigned int aLength, int aCopy, int aTakeOwnership)) \
	F(Monotone, int, loadFile, CALL_PLAIN, (Monotone * aMonotone, File * aFile))

// The ten octave values are separate parameters and not an array, so each can be converted from
// one typed token like any other float. A call needs 11 arguments, the object and aOct0 to aOct9
// in ascending order, and there is no short form that leaves some out. Both functions return void,
// so there is no result for the console to store and no error code to report.
#define CANTABO_FLAT_OWN_Noise(F) \
	F(Noise, void, setOctaveScale, CALL_PLAIN, \
		(Noise * aNoise, float aOct0, float aOct1, float aOct2, float aOct3, float aOct4, float aOct5, float aOct6, \
			float aOct7, float aOct8, float aOct9)) \
	F(Noise, void, setType, CALL_PLAIN, (Noise * aNoise, int aType))

// The call kinds describe what the flat file does and must change together with it.
// Openmpt_loadMem passes false for the copy and true for the ownership, which is exactly
// CALL_MEM_GIVEN: loadMem(p, 1000) acts like loadMemEx(p, 1000, 0, 1). If only one side were
// changed, the block would be freed twice or not at all. In the Ex form any nonzero flag counts as
// true, because the definition compares with 0. The int results are the class's own result codes
// after a cast, which Cantabo_resultText turns into text.
#define CANTABO_FLAT_OWN_Openmpt(F) \
	F(Openmpt, int, load, CALL_PLAIN, (Openmpt * aOpenmpt, const char * aFilename)) \
	F(Openmpt, int, loadMem, CALL_MEM_GIVEN, (Openmpt * aOpenmpt, const unsigned char * aMem, unsigned int aLength)) \
	F(Openmpt, int, loadMemEx, CALL_MEM_FLAGS, \
		(Openmpt * aOpenmpt, const unsigned char * aMem, unsigned int aLength, int aCopy, int aTakeOwnership)) \
	F(Openmpt, int, loadFile, CALL_PLAIN, (Openmpt * aOpenmpt, File * aFile))

// Queue_play returns int, while the play functions of Bus and Cantabo return unsigned int, so
// don't treat its result as interchangeable with theirs. The aSound parameters are AudioSource
// pointers, although the console creates objects of the derived classes. The
// X_toAudioSource_internal functions of the source family do that conversion through the compiler,
// which adjusts the address when the base part does not start the object; reinterpreting the raw
// address would not.
#define CANTABO_FLAT_OWN_Queue(F) \
	F(Queue, int, play, CALL_PLAIN, (Queue * aQueue, AudioSource * aSound)) \
	F(Queue, unsigned int, getQueueCount, CALL_PLAIN, (Queue * aQueue)) \
	F(Queue, int, isCurrentlyPlaying, CALL_PLAIN, (Queue * aQueue, AudioSource * aSound)) \
	F(Queue, int, setParamsFromAudioSource, CALL_PLAIN, (Queue * aQueue, AudioSource * aSound)) \
	F(Queue, int, setParams, CALL_PLAIN, (Queue * aQueue, float aSamplerate)) \
	F(Queue, int, setParamsEx, CALL_PLAIN, (Queue * aQueue, float aSamplerate, unsigned int aChannels))

// This is the only setParams in the table that returns void, so a handler has no result code to
// store, and code shared by all setParams calls must allow for that. The result type has to match
// the flat definition exactly: C++ can't overload on the return type alone, so a difference is
// rejected when the flat file is compiled, whereas a difference in the parameters would quietly
// create a second function.
#define CANTABO_FLAT_OWN_RobotizeFilter(F) \
	F(RobotizeFilter, void, setParams, CALL_PLAIN, (RobotizeFilter * aRobotizeFilter, float aFreq, int aWaveform))

// The memory loaders are named loadParamsMem and loadParamsMemEx here, so ownership has to be read
// from the CALL column and not from a function being called loadMem. Their rules are those of the
// other loaders: the short form gives the block away, the Ex form lets the flags decide. aMem is
// not const, unlike in the Openmpt or Wav loadMem entries. That is part of the signature and of
// the type text parseParameters returns, so a handler that matches types has to know both
// spellings.
#define CANTABO_FLAT_OWN_Sfxr(F) \
	F(Sfxr, void, resetParams, CALL_PLAIN, (Sfxr * aSfxr)) \
	F(Sfxr, int, loadParams, CALL_PLAIN, (Sfxr * aSfxr, const char * aFilename)) \
	F(Sfxr, int, loadParamsMem, CALL_MEM_GIVEN, (Sfxr * aSfxr, unsigned char * aMem, unsigned int aLength)) \
	F(Sfxr, int, loadParamsMemEx, CALL_MEM_FLAGS, \
		(Sfxr * aSfxr, unsigned char * aMem, unsigned int aLength, int aCopy, int aTakeOwnership)) \
	F(Sfxr, int, loadParamsFile, CALL_PLAIN, (Sfxr * aSfxr, File * aFile)) \
	F(Sfxr, int, loadPreset, CALL_PLAIN, (Sfxr * aSfxr, int aPresetNo, int aRandSeed))

// setParams without arguments is not a no-op: the flat file passes the three KLATT defaults and
// SPEECH_FLAT_WAVEFORM, a full set of four values, so calling it after setParamsEx replaces what
// was chosen there. setParamsEx has no way to leave a value at its default; all four must be
// given. aBaseFrequency is an unsigned int, so a fraction is lost in conversion (1330.5 becomes
// 1330), while speed and declination are floats. setText takes a string without a length, which is
// why it is CALL_PLAIN.
#define CANTABO_FLAT_OWN_Speech(F) \
	F(Speech, int, setText, CALL_PLAIN, (Speech * aSpeech, const char * aText)) \
	F(Speech, int, setParams, CALL_PLAIN, (Speech * aSpeech)) \
	F(Speech, int, setParamsEx, CALL_PLAIN, \
		(Speech * aSpeech, unsigned int aBaseFrequency, float aBaseSpeed, float aBaseDeclination, int aBaseWaveform))

// For CALL_MEM_FLAGS the outcome depends on the arguments of the particular call, so the console
// can settle who owns the block only after converting them. Counting from the object as first, the
// block is second, its length third, aCopy fourth and aTakeOwnership fifth. This order is fixed
// for every entry of that kind. Inserting a parameter between the length and the flags would make
// a handler that goes by position read the wrong value as the ownership flag.
#define CANTABO_FLAT_OWN_TedSid(F) \
	F(TedSid, int, load, CALL_PLAIN, (TedSid * aTedSid, const char * aFilename)) \
	F(TedSid, int, loadMem, CALL_MEM_GIVEN, (TedSid * aTedSid, const unsigned char * aMem, unsigned int aLength)) \
	F(TedSid, int, loadMemEx, CALL_MEM_FLAGS, \
		(TedSid * aTedSid, const unsigned char * aMem, unsigned int aLength, int aCopy, int aTakeOwnership)) \
	F(TedSid, int, loadFile, CALL_PLAIN, (TedSid * aTedSid, File * aFile))

// model, reg and value have no "a" prefix, unlike the other parameters in the table, so
// documentation must name them exactly like this. value is an unsigned char and holds 0 to 255; a
// larger number wraps when converted, so 300 arrives as 44, and a range check has to come before
// the conversion. The unsigned char from getRegister is a number as well: widen it to an integer
// before printing, since C++ streams would write it as a character.
#define CANTABO_FLAT_OWN_Vic(F) \
	F(Vic, void, setModel, CALL_PLAIN, (Vic * aVic, int model)) \
	F(Vic, int, getModel, CALL_PLAIN, (Vic * aVic)) \
	F(Vic, void, setRegister, CALL_PLAIN, (Vic * aVic, int reg, unsigned char value)) \
	F(Vic, unsigned char, getRegister, CALL_PLAIN, (Vic * aVic, int reg))

// aText is a char pointer without const and the result is void, whereas Speech_setText takes const
// char * and returns int. C++ does not convert a const string to this type implicitly, so the
// handler needs its own case for "char *" and can't reuse the one for constant text. The type here
// must also stay identical to the one in the flat definition, because adding const on one side
// only would declare a different function.
#define CANTABO_FLAT_OWN_Vizsn(F) \
	F(Vizsn, void, setText, CALL_PLAIN, (Vizsn * aVizsn, char * aText))

// Two ownership rules meet in this list. loadMem takes the block over, so the caller must not
// touch or free it afterwards. loadRawWave8 and loadRawWave8Ex are CALL_MEM_COPIED: they are
// finished with the block when they return, and the caller still owns it and has to free it.
// Mixing up the two kinds gives a double free in one direction and a leak in the other. In the raw
// Ex forms the sample rate and channel count come after the length, which keeps block and length
// next to each other as the call kinds require. getLength returns a double, so a handler should
// not store it through a float or an integer.
#define CANTABO_FLAT_OWN_Wav(F) \
	F(Wav, int, load, CALL_PLAIN, (Wav * aWav, const char * aFilename)) \
	F(Wav, int, loadMem, CALL_MEM_GIVEN, (Wav * aWav, const unsigned char * aMem, unsigned int aLength)) \
	F(Wav, int, loadMemEx, CALL_MEM_FLAGS, \
		(Wav * aWav, const unsigned char * aMem, unsigned int aLength, int aCopy, int aTakeOwnership)) \
	F(Wav, int, loadFile, CALL_PLAIN, (Wav * aWav, File * aFile)) \
	F(Wav, int, loadRawWave8, CALL_MEM_COPIED, (Wav * aWav, unsigned char * aMem, unsigned int aLength)) \
	F(Wav, int, loadRawWave8Ex, CALL_MEM_COPIED, \
		(Wav * aWav, unsigned char * aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels)) \
	F(Wav, int, loadRawWave16, CALL_PLAIN, (Wav * aWav, short * aMem, unsigned int aLength)) \
	F(Wav, int, loadRawWave16Ex, CALL_PLAIN, \
		(Wav * aWav, short * aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels)) \
	F(Wav, int, loadRawWave, CALL_PLAIN, (Wav * aWav, float * aMem, unsigned int aLength)) \
	F(Wav, int, loadRawWaveEx, CALL_PLAIN, \
		(Wav * aWav, float * aMem, unsigned int aLength, float aSamplerate, unsigned int aChannels, int aCopy, \
			int aTakeOwnership)) \
	F(Wav, double, getLength, CALL_PLAIN, (Wav * aWav))

// The place of this macro among the others has no effect. CANTABO_FLAT_OBJECTS alone decides which
// objects are in the table and in what order, and macro bodies are expanded only when the table is
// used. An own list whose object is missing there is therefore ignored without any message, while
// an object listed there without an own list leaves an unexpanded name in the generated code.
#define CANTABO_FLAT_OWN_WaveShaperFilter(F) \
	F(WaveShaperFilter, int, setParams, CALL_PLAIN, (WaveShaperFilter * aWaveShaperFilter, float aAmount))

// The block and its length are called aData and aDataLen here instead of aMem and aLength, so a
// handler must find them by call kind and position, not by name. loadToMem and loadFileToMem are
// CALL_PLAIN despite their names: their inputs are a file name and a File object, and no block
// changes hands at the call. WavStream is the last registered object, so its 25 entries (2
// lifecycle, 7 own, 16 family) close the table, and WavStream_stop is the final function.
#define CANTABO_FLAT_OWN_WavStream(F) \
	F(WavStream, int, load, CALL_PLAIN, (WavStream * aWavStream, const char * aFilename)) \
	F(WavStream, int, loadMem, CALL_MEM_GIVEN, \
		(WavStream * aWavStream, const unsigned char * aData, unsigned int aDataLen)) \
	F(WavStream, int, loadMemEx, CALL_MEM_FLAGS, \
		(WavStream * aWavStream, const unsigned char * aData, unsigned int aDataLen, int aCopy, int aTakeOwnership)) \
	F(WavStream, int, loadToMem, CALL_PLAIN, (WavStream * aWavStream, const char * aFilename)) \
	F(WavStream, int, loadFile, CALL_PLAIN, (WavStream * aWavStream, File * aFile)) \
	F(WavStream, int, loadFileToMem, CALL_PLAIN, (WavStream * aWavStream, File * aFile)) \
	F(WavStream, double, getLength, CALL_PLAIN, (WavStream * aWavStream))

// ---- The whole table ----

#define CANTABO_FLAT_OBJECT_FUNCTIONS(F, X, KIND) \
	CANTABO_FLAT_LIFECYCLE(F, X) CANTABO_FLAT_OWN_##X(F) CANTABO_FLAT_FAMILY_##KIND(F, X)

// F(OBJECT, RESULT, FUNCTION, CALL, (PARAMETERS)) for all functions, object by object.
#define CANTABO_FLAT_FUNCTIONS(F) CANTABO_FLAT_OBJECTS(CANTABO_FLAT_OBJECT_FUNCTIONS, F)
