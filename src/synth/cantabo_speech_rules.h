// English text to the speech synthesizer's phoneme alphabet: letter-to-sound rules, numbers said in
// words, abbreviations spelled by letter names, punctuation as pauses, bracketed phonemes verbatim.
#pragma once

namespace Cantabo
{
// A heap byte buffer that grows in place; a failed growth empties it.
class GrowableByteArray
{
public:
	unsigned char *mData = nullptr;
	int mUsed = 0;
	int mAllocated = 0;
	int mGrowStep = 128;

	GrowableByteArray() = default;
	GrowableByteArray(const GrowableByteArray &) = delete;
	GrowableByteArray &operator=(const GrowableByteArray &) = delete;
	~GrowableByteArray();

	// The byte at aPosition, growing the buffer to hold it; null when the growth fails.
	unsigned char *slotAt(int aPosition);
	// Stores aByte after the last used byte; false when the growth fails.
	bool append(unsigned char aByte);
	void clear();
};

// Appends the phonemes of the NUL-terminated aText to aOutput; returns the sum of the pieces' counts.
int textToPhonemes(const char *aText, GrowableByteArray &aOutput);
// One word, or one bracketed phoneme group, of aLength characters.
int wordToPhonemes(const char *aWord, int aLength, GrowableByteArray &aOutput);
int numberToPhonemes(int aValue, GrowableByteArray &aOutput);
// Says each of aLength characters by its name.
int spellToPhonemes(const char *aCharacters, int aLength, GrowableByteArray &aOutput);
// True when the word is to be spelled letter by letter (NASA, McDonald, Mrs).
bool isSpelledWord(const char *aWord, int aLength);
} // namespace Cantabo
