// The speech text rules on arbitrary bytes: as NUL-terminated text, and as one word of a given length.
#include "cantabo_speech_rules.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
	std::vector<char> text(aSize + 1, 0);
	if (aSize)
		std::memcpy(text.data(), aData, aSize);
	Cantabo::GrowableByteArray out;
	Cantabo::textToPhonemes(text.data(), out);
	const int length = (int)(aSize > 4096 ? 4096 : aSize);
	Cantabo::wordToPhonemes(text.data(), length, out);
	Cantabo::isSpelledWord(text.data(), length);
	return 0;
}
