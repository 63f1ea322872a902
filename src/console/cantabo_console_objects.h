// The console's table of the objects it created. A variable holds a 32-bit handle from this table
// rather than an address, so that handles fit a variable on every machine and every object
// parameter can be checked for the right class before anything is called.
#pragma once

#include "cantabo_flat.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Cantabo
{
namespace Console
{
struct ConsoleObject
{
	Flat::Object mClass;
	void *mAddress;         // the object as its own class
	AudioSource *mSource;   // the object as an audio source, or null
	Filter *mFilter;        // the object as a filter, or null
	// Memory blocks the object reads without owning them; freed after the object is destroyed.
	std::vector<std::unique_ptr<unsigned char[]>> mKeptBlocks;
};

class ObjectTable
{
public:
	// aLastHandle: the handle before the first one given out.
	explicit ObjectTable(uint32_t aLastHandle = 0) : mLastHandle(aLastHandle) {}
	// Enters a new object and returns its handle, which is never 0 and not reused.
	uint32_t add(Flat::Object aClass, void *aAddress, AudioSource *aSource, Filter *aFilter);
	// The live object with this handle, or null.
	ConsoleObject *find(uint32_t aHandle);
	// Forgets the object (after it was destroyed) and frees the blocks kept for it.
	void remove(uint32_t aHandle);
	// Keeps aBlock alive until the object aHandle is removed.
	void keep(uint32_t aHandle, std::unique_ptr<unsigned char[]> aBlock);
	size_t size() const { return mObjects.size(); }
	// Calls aVisit(handle, object) for every live object; the visit must not add or remove objects.
	template <class Visit> void forEach(Visit aVisit)
	{
		for (auto &entry : mObjects)
			aVisit(entry.first, entry.second);
	}

private:
	std::unordered_map<uint32_t, ConsoleObject> mObjects;
	uint32_t mLastHandle;
};

// The process's table. It is never destroyed: at exit, objects that are still alive (and voices that
// may still be reading their blocks) keep everything they refer to.
ObjectTable &objects();
} // namespace Console
} // namespace Cantabo
