// The console's object table.
#include "cantabo_console_objects.h"

#include <algorithm>
#include <utility>

namespace Cantabo
{
namespace Console
{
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
	return it == mObjects.end() ? nullptr : &it->second;
}

void ObjectTable::remove(uint32_t aHandle) { mObjects.erase(aHandle); }

void ObjectTable::keep(uint32_t aHandle, std::unique_ptr<unsigned char[]> aBlock)
{
	if (ConsoleObject *object = find(aHandle))
		object->mKeptBlocks.push_back(std::move(aBlock));
}

std::vector<ConsoleObject *> ObjectTable::ofClass(Flat::Object aClass)
{
	std::vector<std::pair<uint32_t, ConsoleObject *>> found;
	for (auto &object : mObjects)
		if (object.second.mClass == aClass)
			found.emplace_back(object.first, &object.second);
	// Handles count up from the first one given out (wrapping after 2^32 of them).
	std::sort(found.begin(), found.end(), [this](const auto &aLeft, const auto &aRight) {
		return aLeft.first - mLastHandle - 1 < aRight.first - mLastHandle - 1;
	});
	std::vector<ConsoleObject *> result;
	for (const auto &object : found)
		result.push_back(object.second);
	return result;
}

ObjectTable &objects()
{
	static ObjectTable *table = new ObjectTable;
	return *table;
}
} // namespace Console
} // namespace Cantabo
