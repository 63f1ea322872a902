// Flat functions of Queue: the short setParams gives the queue two channels.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_queue.h"

namespace Cantabo
{
namespace
{
// Queue_setParams supplies this count, so a call with 48000 does the same as Queue_setParamsEx
// with 48000 and 2.
constexpr unsigned int QUEUE_DEFAULT_CHANNELS = 2;
} // namespace

CANTABO_FLAT_DEFINE_SOURCE(Queue)

int Queue_play(Queue *aQueue, AudioSource *aSound)
{
	// The table gives this call an int result, while play of Cantabo and Bus is declared with
	// unsigned int.
	return (int)aQueue->play(*aSound);
}

unsigned int Queue_getQueueCount(Queue *aQueue)
{
	return aQueue->getQueueCount();
}

int Queue_isCurrentlyPlaying(Queue *aQueue, AudioSource *aSound)
{
	// The flat interface passes truth values as int, so the answer is exactly 1 or 0.
	return aQueue->isCurrentlyPlaying(*aSound) ? 1 : 0;
}

int Queue_setParamsFromAudioSource(Queue *aQueue, AudioSource *aSound)
{
	return (int)aQueue->setParamsFromAudioSource(*aSound);
}

int Queue_setParams(Queue *aQueue, float aSamplerate)
{
	return (int)aQueue->setParams(aSamplerate, QUEUE_DEFAULT_CHANNELS);
}

int Queue_setParamsEx(Queue *aQueue, float aSamplerate, unsigned int aChannels)
{
	return (int)aQueue->setParams(aSamplerate, aChannels);
}
} // namespace Cantabo
