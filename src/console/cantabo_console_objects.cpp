// The console's object table.
#include "cantabo_console_objects.h"

namespace Cantabo
{
namespace Console
{
// A fresh table starts at 1; after 4294967295 the counter wraps to 0 and moves on.
uint32_t ObjectTable::add(Flat::Object aClass, void *aAddress, AudioSource *aSource, Filter *aFilter)
{
	// After a wrap, skip 0 and handles still in use.
	do
		++mLastHandle;
	while (mLastHandle == 0 || mObjects.count(mLastHandle));
	mObjects.emplace(mLastHandle, ConsoleObject{aClass, aAddress, aSource, aFilter, {}});
	return mLastHandle;
}

ConsoleObject *ObjectTable::find(uint32_t aHandle)
{
	auto it = mObjects.find(aHandle);
	// The pointer survives later adds, because unordered_map never moves its elements, but not
	// remove().
	return it == mObjects.end() ? nullptr : &it->second;
}

void ObjectTable::remove(uint32_t aHandle) { mObjects.erase(aHandle); }

void ObjectTable::keep(uint32_t aHandle, std::unique_ptr<unsigned char[]> aBlock)
{
	// With an unknown handle nothing takes over aBlock, so it is freed on return.
	if (ConsoleObject *object = find(aHandle))
		object->mKeptBlocks.push_back(std::move(aBlock));
}

ObjectTable &objects()
{
	// A plain pointer has no destructor to run at exit.
	static ObjectTable *table = new ObjectTable;
	return *table;
}
} // namespace Console
} // namespace Cantabo
