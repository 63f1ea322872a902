// Flat functions of Bus: the short play variants play at volume 1, centred, not paused, standing still.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_bus.h"

namespace Cantabo
{
namespace
{
constexpr float BUS_PLAY_VOLUME = 1.0f;
constexpr float BUS_PLAY_PAN = 0.0f;
constexpr float NO_VELOCITY = 0.0f;
} // namespace

// Adds the functions sources have in common, including Bus_toAudioSource_internal, whose result
// lets one bus be passed as aSound to another play function.
CANTABO_FLAT_DEFINE_SOURCE(Bus)

unsigned int Bus_play(Bus *aBus, AudioSource *aSound)
{
	// aSound is dereferenced for the call, so it must not be null; the other play variants have
	// the same precondition.
	return aBus->play(*aSound, BUS_PLAY_VOLUME, BUS_PLAY_PAN, false);
}

unsigned int Bus_playEx(Bus *aBus, AudioSource *aSound, float aVolume, float aPan, int aPaused)
{
	return aBus->play(*aSound, aVolume, aPan, aPaused != 0);
}

// Neither clocked form has a pause argument: the sound time takes the first place, and only volume
// and pan follow the sound.
unsigned int Bus_playClocked(Bus *aBus, double aSoundTime, AudioSource *aSound)
{
	return aBus->playClocked(aSoundTime, *aSound, BUS_PLAY_VOLUME, BUS_PLAY_PAN);
}

unsigned int Bus_playClockedEx(Bus *aBus, double aSoundTime, AudioSource *aSound, float aVolume, float aPan)
{
	return aBus->playClocked(aSoundTime, *aSound, aVolume, aPan);
}

unsigned int Bus_play3d(Bus *aBus, AudioSource *aSound, float aPosX, float aPosY, float aPosZ)
{
	// The three zero velocities stand between the position and the volume, in the order
	// Bus_play3dEx uses. All of these are floats, so a swapped pair would still compile.
	return aBus->play3d(*aSound, aPosX, aPosY, aPosZ, NO_VELOCITY, NO_VELOCITY, NO_VELOCITY, BUS_PLAY_VOLUME, false);
}

unsigned int Bus_play3dEx(Bus *aBus, AudioSource *aSound, float aPosX, float aPosY, float aPosZ, float aVelX,
                          float aVelY, float aVelZ, float aVolume, int aPaused)
{
	return aBus->play3d(*aSound, aPosX, aPosY, aPosZ, aVelX, aVelY, aVelZ, aVolume, aPaused != 0);
}

unsigned int Bus_play3dClocked(Bus *aBus, double aSoundTime, AudioSource *aSound, float aPosX, float aPosY, float aPosZ)
{
	return aBus->play3dClocked(aSoundTime, *aSound, aPosX, aPosY, aPosZ, NO_VELOCITY, NO_VELOCITY, NO_VELOCITY,
	                           BUS_PLAY_VOLUME);
}

unsigned int Bus_play3dClockedEx(Bus *aBus, double aSoundTime, AudioSource *aSound, float aPosX, float aPosY,
                                 float aPosZ, float aVelX, float aVelY, float aVelZ, float aVolume)
{
	return aBus->play3dClocked(aSoundTime, *aSound, aPosX, aPosY, aPosZ, aVelX, aVelY, aVelZ, aVolume);
}

int Bus_setChannels(Bus *aBus, unsigned int aChannels)
{
	return (int)aBus->setChannels(aChannels);
}

void Bus_setVisualizationEnable(Bus *aBus, int aEnable)
{
	// Any non-zero aEnable, such as 1 or -1, turns into true; 0 turns into false.
	aBus->setVisualizationEnable(aEnable != 0);
}

void Bus_annexSound(Bus *aBus, unsigned int aVoiceHandle)
{
	// Takes the handle of a voice, not a sound, and reports no result.
	aBus->annexSound(aVoiceHandle);
}

float Bus_getApproximateVolume(Bus *aBus, unsigned int aChannel)
{
	return aBus->getApproximateVolume(aChannel);
}

unsigned int Bus_getActiveVoiceCount(Bus *aBus)
{
	return aBus->getActiveVoiceCount();
}

unsigned int Bus_getResampler(Bus *aBus)
{
	return aBus->getResampler();
}

void Bus_setResampler(Bus *aBus, unsigned int aResampler)
{
	aBus->setResampler(aResampler);
}
} // namespace Cantabo
