/*
 * Looks up result messages, keeps a float array's pointer and length in step, and ends the program
 * on a broken invariant.
 */
#include "cantabo_types.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace Cantabo
{
// Every code past the table is "Other error".
const char *resultMessage(result aErrorCode)
{
	return RESULT_CODE_TEXTS[aErrorCode < RESULT_CODE_COUNT ? aErrorCode : OTHER_ERROR].mMessage;
}

FloatBuffer::~FloatBuffer() { clear(); }

result FloatBuffer::init(unsigned int aFloats)
{
	// Clearing first means a failed allocation leaves an empty buffer with length 0.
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
	// Flushed explicitly because abort need not flush streams.
	fflush(stderr);
	abort();
}
} // namespace Cantabo
