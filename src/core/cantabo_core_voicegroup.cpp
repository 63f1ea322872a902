// Voice groups: user-built lists of voice handles that one call can address together.
//
// A group is an array of words: word 0 holds the capacity C, words 1 to C - 1 the member handles in
// insertion order ended by the first 0, and word C is spare so that a full list still ends in 0.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"

#include <new>

namespace Cantabo
{
namespace
{
constexpr unsigned int GROUP_INDEX_MASK = 0xFFF;   // group index bits of a group handle
constexpr unsigned int NEW_GROUP_CAPACITY = 16;    // capacity word of a new group
constexpr unsigned int FIRST_GROUP_TABLE_SIZE = 8; // entries of the group table when it first grows

inline bool isGroupHandle(handle aHandle)
{
	return (aHandle & VOICE_GROUP_MASK) == VOICE_GROUP_MASK;
}

// A zeroed group array of capacity aCapacity (aCapacity + 1 words), or null.
unsigned int *newGroupArray(unsigned int aCapacity)
{
	unsigned int *words = new (std::nothrow) unsigned int[aCapacity + 1]();
	if (words)
		words[0] = aCapacity;
	return words;
}
} // namespace

unsigned int *Cantabo::groupMembers_internal(handle aVoiceGroupHandle)
{
	if (!isGroupHandle(aVoiceGroupHandle))
		return nullptr;
	const unsigned int index = aVoiceGroupHandle & GROUP_INDEX_MASK;
	if (index >= mGroupCount || !mGroups[index])
		return nullptr;
	return mGroups[index] + 1;
}

handle Cantabo::createVoiceGroup()
{
	AudioMutexLock lock(this);
	unsigned int index = 0;
	while (index < mGroupCount && mGroups[index])
		index++;
	if (index == mGroupCount)
	{
		if (mGroupCount >= MAX_VOICE_GROUPS)
			return 0;
		const unsigned int grown = mGroupCount ? mGroupCount * 2 : FIRST_GROUP_TABLE_SIZE;
		unsigned int **table = new (std::nothrow) unsigned int *[grown]();
		if (!table)
			return 0;
		for (unsigned int i = 0; i < mGroupCount; i++)
			table[i] = mGroups[i];
		delete[] mGroups;
		mGroups = table;
		mGroupCount = grown;
	}
	mGroups[index] = newGroupArray(NEW_GROUP_CAPACITY);
	const bool made = mGroups[index] != nullptr;
	return made ? VOICE_GROUP_MASK + index : 0;
}

bool Cantabo::isVoiceGroup(handle aVoiceGroupHandle)
{
	if (!isGroupHandle(aVoiceGroupHandle))
		return false;
	AudioMutexLock lock(this);
	const bool exists = groupMembers_internal(aVoiceGroupHandle) != nullptr;
	return exists;
}

result Cantabo::destroyVoiceGroup(handle aVoiceGroupHandle)
{
	if (!isGroupHandle(aVoiceGroupHandle))
		return INVALID_PARAMETER;
	AudioMutexLock lock(this);
	result outcome = INVALID_PARAMETER;
	if (groupMembers_internal(aVoiceGroupHandle))
	{
		const unsigned int index = aVoiceGroupHandle & GROUP_INDEX_MASK;
		delete[] mGroups[index];
		mGroups[index] = nullptr;
		outcome = NO_ERROR;
	}
	return outcome;
}

// Drops the members whose voices have ended. The whole walk runs under the mutex: releasing it
// between members would let another thread destroy or regrow the array under the walk.
void Cantabo::pruneVoiceGroup_internal(handle aVoiceGroupHandle)
{
	AudioMutexLock lock(this);
	unsigned int *members = groupMembers_internal(aVoiceGroupHandle);
	if (members)
	{
		unsigned int *words = members - 1;
		const unsigned int capacity = words[0];
		unsigned int i = 1;
		while (i < capacity && words[i] != 0)
		{
			if (slotOfHandle_internal(words[i]) >= 0)
			{
				i++;
				continue;
			}
			for (unsigned int j = i; j + 1 < capacity; j++)
				words[j] = words[j + 1];
			words[capacity - 1] = 0;
		}
	}
}

result Cantabo::addVoiceToGroup(handle aVoiceGroupHandle, handle aVoiceHandle)
{
	if (!isVoiceGroup(aVoiceGroupHandle))
		return INVALID_PARAMETER;
	if (!isValidVoiceHandle(aVoiceHandle))
		return NO_ERROR;
	pruneVoiceGroup_internal(aVoiceGroupHandle);

	AudioMutexLock lock(this);
	unsigned int *members = groupMembers_internal(aVoiceGroupHandle);
	if (!members) // destroyed meanwhile by another thread
	{
		return INVALID_PARAMETER;
	}
	const unsigned int index = aVoiceGroupHandle & GROUP_INDEX_MASK;
	unsigned int *words = mGroups[index];
	const unsigned int capacity = words[0];
	for (unsigned int i = 1; i < capacity; i++)
	{
		if (words[i] == aVoiceHandle)
			break;
		if (words[i] == 0)
		{
			words[i] = aVoiceHandle;
			words[i + 1] = 0; // word capacity is spare, so this stays inside the array
			break;
		}
		if (i + 1 == capacity)
		{
			unsigned int *grown = newGroupArray(capacity * 2);
			if (!grown)
				return OUT_OF_MEMORY;
			for (unsigned int j = 1; j < capacity; j++)
				grown[j] = words[j];
			grown[capacity] = aVoiceHandle;
			delete[] words;
			mGroups[index] = grown;
			break;
		}
	}
	return NO_ERROR;
}

bool Cantabo::isVoiceGroupEmpty(handle aVoiceGroupHandle)
{
	if (!isVoiceGroup(aVoiceGroupHandle))
		return true;
	pruneVoiceGroup_internal(aVoiceGroupHandle);
	AudioMutexLock lock(this);
	const unsigned int *members = groupMembers_internal(aVoiceGroupHandle);
	const bool empty = !members || members[0] == 0;
	return empty;
}
} // namespace Cantabo
