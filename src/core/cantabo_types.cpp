#include "cantabo_types.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace Cantabo
{
namespace
{
// Messages and names of the result codes, indexed by code; every code past the table is "Other error".
constexpr const char *RESULT_MESSAGES[] = {
#define CANTABO_RESULT_MESSAGE(NAME, VALUE, MESSAGE) MESSAGE,
	CANTABO_RESULT_CODES(CANTABO_RESULT_MESSAGE)
#undef CANTABO_RESULT_MESSAGE
};
constexpr const char *RESULT_NAMES[] = {
#define CANTABO_RESULT_NAME(NAME, VALUE, MESSAGE) #NAME,
	CANTABO_RESULT_CODES(CANTABO_RESULT_NAME)
#undef CANTABO_RESULT_NAME
};
constexpr result RESULT_MESSAGE_COUNT = sizeof(RESULT_MESSAGES) / sizeof(RESULT_MESSAGES[0]);
} // namespace

const char *resultMessage(result aErrorCode)
{
	return RESULT_MESSAGES[aErrorCode < RESULT_MESSAGE_COUNT ? aErrorCode : OTHER_ERROR];
}

const char *resultName(result aErrorCode)
{
	return RESULT_NAMES[aErrorCode < RESULT_MESSAGE_COUNT ? aErrorCode : OTHER_ERROR];
}

FloatBuffer::~FloatBuffer() { clear(); }

result FloatBuffer::init(unsigned int aFloats)
{
	clear();
	mData = new (std::nothrow) float[aFloats];
	if (!mData)
		return OUT_OF_MEMORY;
	mFloats = aFloats;
	return NO_ERROR;
}

void FloatBuffer::clear()
{
	delete[] mData;
	mData = nullptr;
	mFloats = 0;
}

void invariantFailed(const char *aCondition, const char *aFile, int aLine)
{
	fprintf(stderr, "%s:%d: invariant failed: %s\n", aFile, aLine, aCondition);
	fflush(stderr);
	abort();
}
} // namespace Cantabo
