// Flat functions of the engine object: each forwards to one engine operation, the short variants
// filling in the fixed values of the omitted parameters.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_engine.h"

namespace Cantabo
{
namespace
{
// What the short variants pass for the parameters they omit.
constexpr unsigned int INIT_FLAGS = FLAG_ROUNDOFF_CLIP;
constexpr unsigned int INIT_BACKEND = BACKEND_AUTO;
constexpr unsigned int INIT_SAMPLERATE = 0; // the engine's default rate
constexpr unsigned int INIT_BUFFER_SIZE = 0; // the engine's default buffer
constexpr unsigned int INIT_CHANNELS = 2;
// Passed by the short 2D and background variants. A caller of an Ex variant can give the same
// negative value to get the same effect.
constexpr float PLAY_VOLUME = -1.0f; // the source's own volume
constexpr float PLAY_PAN = 0.0f;
// The short 3D variants pass full volume here, not the negative value that stands for the source's
// own volume.
constexpr float PLAY3D_VOLUME = 1.0f;
// Fills each of the three velocity components, both for voices and for the listener.
constexpr float NO_VELOCITY = 0.0f;
// The bus the short play variants name; only the Ex variants let the caller choose another handle.
constexpr handle MAIN_BUS = 0;
} // namespace

// The create and destroy pair of the engine object comes from this macro; the functions below take
// the pointer that Cantabo_create returned.
CANTABO_FLAT_DEFINE_LIFECYCLE(Cantabo)

// ---- Lifecycle and global settings ----

int Cantabo_init(Cantabo *aCantabo)
{
	// Goes to the same engine call as Cantabo_initEx, so the two differ only in who supplies the
	// five values. As in every function below, aCantabo must point to a live engine object,
	// because the call is made straight through it.
	return aCantabo->initEx(INIT_FLAGS, INIT_BACKEND, INIT_SAMPLERATE, INIT_BUFFER_SIZE, INIT_CHANNELS);
}

// The C linkage comes from the earlier declaration made from the table, so the parameter types
// here must match it exactly. With a different list this would become a separate C++ overload, and
// the declared C function would stay undefined. The five settings share one type, so swapped
// arguments still compile.
int Cantabo_initEx(Cantabo *aCantabo, unsigned int aFlags, unsigned int aBackend, unsigned int aSamplerate,
	unsigned int aBufferSize, unsigned int aChannels)
{
	return aCantabo->initEx(aFlags, aBackend, aSamplerate, aBufferSize, aChannels);
}

// Leaves the object itself in place: the caller still owns it and ends it with Cantabo_destroy.
void Cantabo_deinit(Cantabo *aCantabo) { aCantabo->deinit(); }
unsigned int Cantabo_getVersion(Cantabo *aCantabo) { return aCantabo->getVersion(); }
// The number is to be compared with the CANTABO_BACKEND_ values of cantabo_c.h, for example 17
// after the output was set to a file.
unsigned int Cantabo_getBackendId(Cantabo *aCantabo) { return aCantabo->getBackendId(); }
unsigned int Cantabo_getBackendChannels(Cantabo *aCantabo) { return aCantabo->getBackendChannels(); }
unsigned int Cantabo_getBackendSamplerate(Cantabo *aCantabo) { return aCantabo->getBackendSamplerate(); }
unsigned int Cantabo_getBackendBufferSize(Cantabo *aCantabo) { return aCantabo->getBackendBufferSize(); }

int Cantabo_setSpeakerPosition(Cantabo *aCantabo, unsigned int aChannel, float aX, float aY, float aZ)
{
	return aCantabo->setSpeakerPosition(aChannel, aX, aY, aZ);
}

float Cantabo_getPostClipScaler(Cantabo *aCantabo) { return aCantabo->getPostClipScaler(); }
void Cantabo_setPostClipScaler(Cantabo *aCantabo, float aScaler) { aCantabo->setPostClipScaler(aScaler); }
unsigned int Cantabo_getMainResampler(Cantabo *aCantabo) { return aCantabo->getMainResampler(); }
void Cantabo_setMainResampler(Cantabo *aCantabo, unsigned int aResampler) { aCantabo->setMainResampler(aResampler); }
float Cantabo_getGlobalVolume(Cantabo *aCantabo) { return aCantabo->getGlobalVolume(); }
void Cantabo_setGlobalVolume(Cantabo *aCantabo, float aVolume) { aCantabo->setGlobalVolume(aVolume); }
unsigned int Cantabo_getMaxActiveVoiceCount(Cantabo *aCantabo) { return aCantabo->getMaxActiveVoiceCount(); }

int Cantabo_setMaxActiveVoiceCount(Cantabo *aCantabo, unsigned int aVoiceCount)
{
	return aCantabo->setMaxActiveVoiceCount(aVoiceCount);
}

// Flags cross the C interface as int, and any nonzero value counts as true: 2 and -1 both switch
// the feature on. The other setters with a flag convert in the same way.
void Cantabo_setVisualizationEnable(Cantabo *aCantabo, int aEnable) { aCantabo->setVisualizationEnable(aEnable != 0); }

// ---- Choosing the output: a named device, none (the caller mixes), or a file ----

int Cantabo_initDevice(Cantabo *aCantabo, const char *aDevice, unsigned int aFlags, unsigned int aSamplerate,
	unsigned int aBufferSize, unsigned int aChannels)
{
	// There is no backend parameter here, unlike Cantabo_initEx; the device is chosen by its text.
	// The interface promises callers that a text need only be valid during the call, so the
	// pointer must not be kept beyond it.
	return aCantabo->initDevice(aDevice, aFlags, aSamplerate, aBufferSize, aChannels);
}

int Cantabo_initOffline(Cantabo *aCantabo, unsigned int aFlags, unsigned int aSamplerate, unsigned int aBufferSize,
	unsigned int aChannels)
{
	// With this choice no device asks for sound: the caller fetches it through Cantabo_mix or
	// Cantabo_mixSigned16.
	return aCantabo->initOffline(aFlags, aSamplerate, aBufferSize, aChannels);
}

int Cantabo_initRender(Cantabo *aCantabo, const char *aFilename, unsigned int aFormat, unsigned int aFlags,
	unsigned int aSamplerate, unsigned int aBufferSize, unsigned int aChannels)
{
	// The sample format, CANTABO_RENDER_PCM16 (0) or CANTABO_RENDER_FLOAT32 (1), comes before the
	// flags. Both are unsigned int, so the compiler does not notice an exchange.
	return aCantabo->initRender(aFilename, aFormat, aFlags, aSamplerate, aBufferSize, aChannels);
}

// The length is in seconds, whereas the mix functions count in samples.
int Cantabo_render(Cantabo *aCantabo, double aSeconds) { return aCantabo->render(aSeconds); }

// ---- What the output plays ----

float Cantabo_getMeterPeak(Cantabo *aCantabo, unsigned int aChannel) { return aCantabo->getMeterPeak(aChannel); }
float Cantabo_getMeterRms(Cantabo *aCantabo, unsigned int aChannel) { return aCantabo->getMeterRms(aChannel); }
unsigned int Cantabo_getClipCount(Cantabo *aCantabo) { return aCantabo->getClipCount(); }
double Cantabo_getSilentTime(Cantabo *aCantabo) { return aCantabo->getSilentTime(); }
// aWorst picks which load figure is returned; any nonzero value selects the worst one.
float Cantabo_getMixerLoad(Cantabo *aCantabo, int aWorst) { return aCantabo->getMixerLoad(aWorst != 0); }
unsigned int Cantabo_getUnderrunCount(Cantabo *aCantabo) { return aCantabo->getUnderrunCount(); }

// ---- Voices, handles and groups ----

unsigned int Cantabo_play(Cantabo *aCantabo, AudioSource *aSound)
{
	// The engine takes a reference, so aSound must not be null: it is dereferenced right here. The
	// same holds for every function below that takes an AudioSource. The false starts the voice
	// unpaused; the result is the handle that the voice functions further down expect.
	return aCantabo->play(*aSound, PLAY_VOLUME, PLAY_PAN, false, MAIN_BUS);
}

unsigned int Cantabo_playEx(Cantabo *aCantabo, AudioSource *aSound, float aVolume, float aPan, int aPaused,
	unsigned int aBus)
{
	// aPaused nonzero starts the voice held, which leaves room to set its attributes before
	// Cantabo_setPause(aCantabo, handle, 0) lets it run.
	return aCantabo->play(*aSound, aVolume, aPan, aPaused != 0, aBus);
}

unsigned int Cantabo_playClocked(Cantabo *aCantabo, double aSoundTime, AudioSource *aSound)
{
	// The time comes before the source, unlike in Cantabo_play. The clocked calls have no paused
	// argument, so neither this function nor its Ex variant can ask for a paused start.
	return aCantabo->playClocked(aSoundTime, *aSound, PLAY_VOLUME, PLAY_PAN, MAIN_BUS);
}

unsigned int Cantabo_playClockedEx(Cantabo *aCantabo, double aSoundTime, AudioSource *aSound, float aVolume,
	float aPan, unsigned int aBus)
{
	return aCantabo->playClocked(aSoundTime, *aSound, aVolume, aPan, aBus);
}

unsigned int Cantabo_play3d(Cantabo *aCantabo, AudioSource *aSound, float aPosX, float aPosY, float aPosZ)
{
	// The three positions come first, then three zero velocities. The 3D calls take no pan, so
	// PLAY_PAN has no place here.
	return aCantabo->play3d(*aSound, aPosX, aPosY, aPosZ, NO_VELOCITY, NO_VELOCITY, NO_VELOCITY, PLAY3D_VOLUME,
		false, MAIN_BUS);
}

unsigned int Cantabo_play3dEx(Cantabo *aCantabo, AudioSource *aSound, float aPosX, float aPosY, float aPosZ,
	float aVelX, float aVelY, float aVelZ, float aVolume, int aPaused, unsigned int aBus)
{
	// The order is position, velocity, volume, paused, bus. Seven floats stand in a row, so a
	// misplaced one compiles without a warning.
	return aCantabo->play3d(*aSound, aPosX, aPosY, aPosZ, aVelX, aVelY, aVelZ, aVolume, aPaused != 0, aBus);
}

unsigned int Cantabo_play3dClocked(Cantabo *aCantabo, double aSoundTime, AudioSource *aSound, float aPosX,
	float aPosY, float aPosZ)
{
	// Combines the leading time of Cantabo_playClocked with the zero velocity and full volume of
	// Cantabo_play3d.
	return aCantabo->play3dClocked(aSoundTime, *aSound, aPosX, aPosY, aPosZ, NO_VELOCITY, NO_VELOCITY, NO_VELOCITY,
		PLAY3D_VOLUME, MAIN_BUS);
}

unsigned int Cantabo_play3dClockedEx(Cantabo *aCantabo, double aSoundTime, AudioSource *aSound, float aPosX,
	float aPosY, float aPosZ, float aVelX, float aVelY, float aVelZ, float aVolume, unsigned int aBus)
{
	return aCantabo->play3dClocked(aSoundTime, *aSound, aPosX, aPosY, aPosZ, aVelX, aVelY, aVelZ, aVolume, aBus);
}

unsigned int Cantabo_playBackground(Cantabo *aCantabo, AudioSource *aSound)
{
	// Background play takes no pan, so only the volume, the paused flag and the bus are filled in.
	return aCantabo->playBackground(*aSound, PLAY_VOLUME, false, MAIN_BUS);
}

unsigned int Cantabo_playBackgroundEx(Cantabo *aCantabo, AudioSource *aSound, float aVolume, int aPaused,
	unsigned int aBus)
{
	return aCantabo->playBackground(*aSound, aVolume, aPaused != 0, aBus);
}

void Cantabo_stop(Cantabo *aCantabo, unsigned int aVoiceHandle) { aCantabo->stop(aVoiceHandle); }
void Cantabo_stopAll(Cantabo *aCantabo) { aCantabo->stopAll(); }
// Works from the source, not from a handle, so the caller need not have kept the handles that the
// play functions returned.
void Cantabo_stopAudioSource(Cantabo *aCantabo, AudioSource *aSound) { aCantabo->stopAudioSource(*aSound); }
int Cantabo_countAudioSource(Cantabo *aCantabo, AudioSource *aSound) { return aCantabo->countAudioSource(*aSound); }
unsigned int Cantabo_getVoiceCount(Cantabo *aCantabo) { return aCantabo->getVoiceCount(); }
unsigned int Cantabo_getActiveVoiceCount(Cantabo *aCantabo) { return aCantabo->getActiveVoiceCount(); }

int Cantabo_isValidVoiceHandle(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	// Turns the engine's bool into exactly 1 or 0, so a C caller can compare with 1. The other
	// yes-or-no queries do the same.
	return aCantabo->isValidVoiceHandle(aVoiceHandle) ? 1 : 0;
}

// Returns a handle of the same C type as a voice handle, so only the caller's care keeps the two
// kinds apart in the group functions.
unsigned int Cantabo_createVoiceGroup(Cantabo *aCantabo) { return aCantabo->createVoiceGroup(); }

int Cantabo_destroyVoiceGroup(Cantabo *aCantabo, unsigned int aVoiceGroupHandle)
{
	return aCantabo->destroyVoiceGroup(aVoiceGroupHandle);
}

int Cantabo_addVoiceToGroup(Cantabo *aCantabo, unsigned int aVoiceGroupHandle, unsigned int aVoiceHandle)
{
	// The group comes first and the voice second; the compiler accepts them the other way round.
	return aCantabo->addVoiceToGroup(aVoiceGroupHandle, aVoiceHandle);
}

int Cantabo_isVoiceGroup(Cantabo *aCantabo, unsigned int aVoiceGroupHandle)
{
	return aCantabo->isVoiceGroup(aVoiceGroupHandle) ? 1 : 0;
}

int Cantabo_isVoiceGroupEmpty(Cantabo *aCantabo, unsigned int aVoiceGroupHandle)
{
	return aCantabo->isVoiceGroupEmpty(aVoiceGroupHandle) ? 1 : 0;
}

// ---- Mixer ----

void Cantabo_mix(Cantabo *aCantabo, float *aBuffer, unsigned int aSamples) { aCantabo->mix(aBuffer, aSamples); }

void Cantabo_mixSigned16(Cantabo *aCantabo, short *aBuffer, unsigned int aSamples)
{
	// Same call as Cantabo_mix but with short samples in place of float. The caller provides the
	// memory for the result.
	aCantabo->mixSigned16(aBuffer, aSamples);
}

float Cantabo_getApproximateVolume(Cantabo *aCantabo, unsigned int aChannel)
{
	return aCantabo->getApproximateVolume(aChannel);
}

// ---- Voice attributes, faders and scheduling ----

void Cantabo_setVolume(Cantabo *aCantabo, unsigned int aVoiceHandle, float aVolume)
{
	aCantabo->setVolume(aVoiceHandle, aVolume);
}

void Cantabo_setPan(Cantabo *aCantabo, unsigned int aVoiceHandle, float aPan) { aCantabo->setPan(aVoiceHandle, aPan); }

void Cantabo_setPanAbsolute(Cantabo *aCantabo, unsigned int aVoiceHandle, float aLVolume, float aRVolume)
{
	// Takes a volume for the left and one for the right in place of the single position that
	// Cantabo_setPan takes.
	aCantabo->setPanAbsolute(aVoiceHandle, aLVolume, aRVolume);
}

void Cantabo_setChannelVolume(Cantabo *aCantabo, unsigned int aVoiceHandle, unsigned int aChannel, float aVolume)
{
	aCantabo->setChannelVolume(aVoiceHandle, aChannel, aVolume);
}

int Cantabo_setRelativePlaySpeed(Cantabo *aCantabo, unsigned int aVoiceHandle, float aSpeed)
{
	// Returns a result code, unlike most setters around it, so a caller can tell whether the speed
	// was accepted. Cantabo_setSamplerate reports nothing.
	return aCantabo->setRelativePlaySpeed(aVoiceHandle, aSpeed);
}

void Cantabo_setSamplerate(Cantabo *aCantabo, unsigned int aVoiceHandle, float aSamplerate)
{
	aCantabo->setSamplerate(aVoiceHandle, aSamplerate);
}

void Cantabo_setPause(Cantabo *aCantabo, unsigned int aVoiceHandle, int aPause)
{
	// The number itself is lost in the conversion: a pause value of 5 goes in as true, and
	// Cantabo_getPause can only answer 1 or 0.
	aCantabo->setPause(aVoiceHandle, aPause != 0);
}

void Cantabo_setPauseAll(Cantabo *aCantabo, int aPause) { aCantabo->setPauseAll(aPause != 0); }

void Cantabo_setProtectVoice(Cantabo *aCantabo, unsigned int aVoiceHandle, int aProtect)
{
	aCantabo->setProtectVoice(aVoiceHandle, aProtect != 0);
}

void Cantabo_setLooping(Cantabo *aCantabo, unsigned int aVoiceHandle, int aLooping)
{
	aCantabo->setLooping(aVoiceHandle, aLooping != 0);
}

void Cantabo_setAutoStop(Cantabo *aCantabo, unsigned int aVoiceHandle, int aAutoStop)
{
	aCantabo->setAutoStop(aVoiceHandle, aAutoStop != 0);
}

void Cantabo_setInaudibleBehavior(Cantabo *aCantabo, unsigned int aVoiceHandle, int aMustTick, int aKill)
{
	// The two flags are converted separately, so all four combinations reach the engine. Their
	// order matters: 1, 0 asks for ticking without killing, 0, 1 for the reverse.
	aCantabo->setInaudibleBehavior(aVoiceHandle, aMustTick != 0, aKill != 0);
}

void Cantabo_setLoopPoint(Cantabo *aCantabo, unsigned int aVoiceHandle, double aLoopPoint)
{
	aCantabo->setLoopPoint(aVoiceHandle, aLoopPoint);
}

void Cantabo_setDelaySamples(Cantabo *aCantabo, unsigned int aVoiceHandle, unsigned int aSamples)
{
	// The delay is a count of samples, while the schedule functions below take a time as a double.
	aCantabo->setDelaySamples(aVoiceHandle, aSamples);
}

int Cantabo_seek(Cantabo *aCantabo, unsigned int aVoiceHandle, double aSeconds)
{
	// The position is in seconds. The result code is the caller's only direct sign that the seek
	// failed.
	return aCantabo->seek(aVoiceHandle, aSeconds);
}

float Cantabo_getVolume(Cantabo *aCantabo, unsigned int aVoiceHandle) { return aCantabo->getVolume(aVoiceHandle); }

float Cantabo_getOverallVolume(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	return aCantabo->getOverallVolume(aVoiceHandle);
}

float Cantabo_getPan(Cantabo *aCantabo, unsigned int aVoiceHandle) { return aCantabo->getPan(aVoiceHandle); }

float Cantabo_getSamplerate(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	return aCantabo->getSamplerate(aVoiceHandle);
}

float Cantabo_getRelativePlaySpeed(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	return aCantabo->getRelativePlaySpeed(aVoiceHandle);
}

// Mirrors Cantabo_setPause: bool inside, 1 or 0 outside.
int Cantabo_getPause(Cantabo *aCantabo, unsigned int aVoiceHandle) { return aCantabo->getPause(aVoiceHandle) ? 1 : 0; }

int Cantabo_getProtectVoice(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	return aCantabo->getProtectVoice(aVoiceHandle) ? 1 : 0;
}

int Cantabo_getLooping(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	return aCantabo->getLooping(aVoiceHandle) ? 1 : 0;
}

int Cantabo_getAutoStop(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	return aCantabo->getAutoStop(aVoiceHandle) ? 1 : 0;
}

double Cantabo_getLoopPoint(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	return aCantabo->getLoopPoint(aVoiceHandle);
}

double Cantabo_getStreamTime(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	return aCantabo->getStreamTime(aVoiceHandle);
}

double Cantabo_getStreamPosition(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	return aCantabo->getStreamPosition(aVoiceHandle);
}

unsigned int Cantabo_getLoopCount(Cantabo *aCantabo, unsigned int aVoiceHandle)
{
	return aCantabo->getLoopCount(aVoiceHandle);
}

float Cantabo_getInfo(Cantabo *aCantabo, unsigned int aVoiceHandle, unsigned int aInfoKey)
{
	// aInfoKey selects which value is read, and whatever it selects comes back as a float.
	return aCantabo->getInfo(aVoiceHandle, aInfoKey);
}

void Cantabo_fadeVolume(Cantabo *aCantabo, unsigned int aVoiceHandle, float aTo, double aTime)
{
	// Only the target and the time are given; the starting volume is not a parameter. The
	// oscillate functions below differ in taking both ends.
	aCantabo->fadeVolume(aVoiceHandle, aTo, aTime);
}

void Cantabo_fadePan(Cantabo *aCantabo, unsigned int aVoiceHandle, float aTo, double aTime)
{
	aCantabo->fadePan(aVoiceHandle, aTo, aTime);
}

void Cantabo_fadeRelativePlaySpeed(Cantabo *aCantabo, unsigned int aVoiceHandle, float aTo, double aTime)
{
	aCantabo->fadeRelativePlaySpeed(aVoiceHandle, aTo, aTime);
}

void Cantabo_oscillateVolume(Cantabo *aCantabo, unsigned int aVoiceHandle, float aFrom, float aTo, double aTime)
{
	// Both ends come before the time. All three are numbers that convert to one another silently,
	// so the order has to be watched when a call is changed.
	aCantabo->oscillateVolume(aVoiceHandle, aFrom, aTo, aTime);
}

void Cantabo_oscillatePan(Cantabo *aCantabo, unsigned int aVoiceHandle, float aFrom, float aTo, double aTime)
{
	aCantabo->oscillatePan(aVoiceHandle, aFrom, aTo, aTime);
}

void Cantabo_oscillateRelativePlaySpeed(Cantabo *aCantabo, unsigned int aVoiceHandle, float aFrom, float aTo,
	double aTime)
{
	aCantabo->oscillateRelativePlaySpeed(aVoiceHandle, aFrom, aTo, aTime);
}

void Cantabo_schedulePause(Cantabo *aCantabo, unsigned int aVoiceHandle, double aTime)
{
	aCantabo->schedulePause(aVoiceHandle, aTime);
}

void Cantabo_scheduleStop(Cantabo *aCantabo, unsigned int aVoiceHandle, double aTime)
{
	aCantabo->scheduleStop(aVoiceHandle, aTime);
}

// Needs no voice handle, as it acts on the engine's global volume and not on one voice.
void Cantabo_fadeGlobalVolume(Cantabo *aCantabo, float aTo, double aTime) { aCantabo->fadeGlobalVolume(aTo, aTime); }

void Cantabo_oscillateGlobalVolume(Cantabo *aCantabo, float aFrom, float aTo, double aTime)
{
	aCantabo->oscillateGlobalVolume(aFrom, aTo, aTime);
}

void Cantabo_setGlobalFilter(Cantabo *aCantabo, unsigned int aFilterId, Filter *aFilter)
{
	// The pointer is handed on as it is, without being dereferenced, so null reaches the engine
	// too. aFilterId says which filter position is meant.
	aCantabo->setGlobalFilter(aFilterId, aFilter);
}

void Cantabo_setFilterParameter(Cantabo *aCantabo, unsigned int aVoiceHandle, unsigned int aFilterId,
	unsigned int aAttributeId, float aValue)
{
	// Three numbers of the same type lead to the value: the voice, the filter's position, then the
	// parameter within that filter. The last is a parameter index, for instance 1 for the
	// frequency of the robotize filter, whose index 0 is the wet amount.
	aCantabo->setFilterParameter(aVoiceHandle, aFilterId, aAttributeId, aValue);
}

float Cantabo_getFilterParameter(Cantabo *aCantabo, unsigned int aVoiceHandle, unsigned int aFilterId,
	unsigned int aAttributeId)
{
	return aCantabo->getFilterParameter(aVoiceHandle, aFilterId, aAttributeId);
}

void Cantabo_fadeFilterParameter(Cantabo *aCantabo, unsigned int aVoiceHandle, unsigned int aFilterId,
	unsigned int aAttributeId, float aTo, double aTime)
{
	// Names the parameter by the same three ids as Cantabo_setFilterParameter, followed by the
	// target and the time.
	aCantabo->fadeFilterParameter(aVoiceHandle, aFilterId, aAttributeId, aTo, aTime);
}

void Cantabo_oscillateFilterParameter(Cantabo *aCantabo, unsigned int aVoiceHandle, unsigned int aFilterId,
	unsigned int aAttributeId, float aFrom, float aTo, double aTime)
{
	aCantabo->oscillateFilterParameter(aVoiceHandle, aFilterId, aAttributeId, aFrom, aTo, aTime);
}

// ---- 3D audio ----

void Cantabo_update3dAudio(Cantabo *aCantabo) { aCantabo->update3dAudio(); }
// The setter returns a result code, so check it before relying on the new speed; the getter below
// reads the value back.
int Cantabo_set3dSoundSpeed(Cantabo *aCantabo, float aSpeed) { return aCantabo->set3dSoundSpeed(aSpeed); }
float Cantabo_get3dSoundSpeed(Cantabo *aCantabo) { return aCantabo->get3dSoundSpeed(); }

void Cantabo_set3dListenerParameters(Cantabo *aCantabo, float aPosX, float aPosY, float aPosZ, float aAtX,
	float aAtY, float aAtZ, float aUpX, float aUpY, float aUpZ)
{
	// Passes a velocity of zero; it does not leave the velocity out. To move the listener without
	// sending a velocity, use Cantabo_set3dListenerPosition, Cantabo_set3dListenerAt and
	// Cantabo_set3dListenerUp.
	aCantabo->set3dListenerParameters(aPosX, aPosY, aPosZ, aAtX, aAtY, aAtZ, aUpX, aUpY, aUpZ, NO_VELOCITY,
		NO_VELOCITY, NO_VELOCITY);
}

void Cantabo_set3dListenerParametersEx(Cantabo *aCantabo, float aPosX, float aPosY, float aPosZ, float aAtX,
	float aAtY, float aAtZ, float aUpX, float aUpY, float aUpZ, float aVelocityX, float aVelocityY, float aVelocityZ)
{
	// The engine has one call for both variants; here the last three values are the caller's own
	// velocity.
	aCantabo->set3dListenerParameters(aPosX, aPosY, aPosZ, aAtX, aAtY, aAtZ, aUpX, aUpY, aUpZ, aVelocityX,
		aVelocityY, aVelocityZ);
}

void Cantabo_set3dListenerPosition(Cantabo *aCantabo, float aPosX, float aPosY, float aPosZ)
{
	aCantabo->set3dListenerPosition(aPosX, aPosY, aPosZ);
}

void Cantabo_set3dListenerAt(Cantabo *aCantabo, float aAtX, float aAtY, float aAtZ)
{
	aCantabo->set3dListenerAt(aAtX, aAtY, aAtZ);
}

void Cantabo_set3dListenerUp(Cantabo *aCantabo, float aUpX, float aUpY, float aUpZ)
{
	aCantabo->set3dListenerUp(aUpX, aUpY, aUpZ);
}

void Cantabo_set3dListenerVelocity(Cantabo *aCantabo, float aVelocityX, float aVelocityY, float aVelocityZ)
{
	aCantabo->set3dListenerVelocity(aVelocityX, aVelocityY, aVelocityZ);
}

void Cantabo_set3dSourceParameters(Cantabo *aCantabo, unsigned int aVoiceHandle, float aPosX, float aPosY,
	float aPosZ)
{
	// As with the listener, a zero velocity is sent along with the position. Code that moves a
	// voice each frame and sets its velocity separately should call Cantabo_set3dSourcePosition,
	// which sends the position alone.
	aCantabo->set3dSourceParameters(aVoiceHandle, aPosX, aPosY, aPosZ, NO_VELOCITY, NO_VELOCITY, NO_VELOCITY);
}

void Cantabo_set3dSourceParametersEx(Cantabo *aCantabo, unsigned int aVoiceHandle, float aPosX, float aPosY,
	float aPosZ, float aVelocityX, float aVelocityY, float aVelocityZ)
{
	aCantabo->set3dSourceParameters(aVoiceHandle, aPosX, aPosY, aPosZ, aVelocityX, aVelocityY, aVelocityZ);
}

void Cantabo_set3dSourcePosition(Cantabo *aCantabo, unsigned int aVoiceHandle, float aPosX, float aPosY, float aPosZ)
{
	aCantabo->set3dSourcePosition(aVoiceHandle, aPosX, aPosY, aPosZ);
}

void Cantabo_set3dSourceVelocity(Cantabo *aCantabo, unsigned int aVoiceHandle, float aVelocityX, float aVelocityY,
	float aVelocityZ)
{
	aCantabo->set3dSourceVelocity(aVoiceHandle, aVelocityX, aVelocityY, aVelocityZ);
}

void Cantabo_set3dSourceMinMaxDistance(Cantabo *aCantabo, unsigned int aVoiceHandle, float aMinDistance,
	float aMaxDistance)
{
	// The minimum comes first; both distances are floats and are forwarded without being compared
	// or reordered here.
	aCantabo->set3dSourceMinMaxDistance(aVoiceHandle, aMinDistance, aMaxDistance);
}

void Cantabo_set3dSourceAttenuation(Cantabo *aCantabo, unsigned int aVoiceHandle, unsigned int aAttenuationModel,
	float aAttenuationRolloffFactor)
{
	// The attenuation model is a plain number in the C interface and goes to the engine unchecked
	// by this function, together with its rolloff factor.
	aCantabo->set3dSourceAttenuation(aVoiceHandle, aAttenuationModel, aAttenuationRolloffFactor);
}

void Cantabo_set3dSourceDopplerFactor(Cantabo *aCantabo, unsigned int aVoiceHandle, float aDopplerFactor)
{
	// Applies to the one voice named by the handle, whereas Cantabo_set3dSoundSpeed takes no
	// handle and concerns the engine as a whole.
	aCantabo->set3dSourceDopplerFactor(aVoiceHandle, aDopplerFactor);
}
} // namespace Cantabo
