// English text to the speech synthesizer's phoneme alphabet: letter-to-sound rules, numbers said in
// words, abbreviations spelled by letter names, punctuation as pauses, bracketed phonemes verbatim.
// Every function appends to its output and returns the number of bytes it appended.
#pragma once

#include "cantabo_growablebytearray.h"

namespace Cantabo
{
struct PhonemeRule;

// Whether the words said by the rules carry a stress mark before their stressed vowel (for the
// synthesizer's pitch), or come as the rules alone say them.
enum PhonemeStress
{
	STRESS_UNMARKED,
	STRESS_MARKED
};

// Appends the phonemes of the NUL-terminated aText to aOutput (nothing for null).
int textToPhonemes(const char *aText, GrowableByteArray &aOutput, PhonemeStress aStress = STRESS_UNMARKED);
// One word, or one bracketed phoneme group, of aLength characters. A character that no rule
// translates is reported on standard error and skipped. Bracketed phonemes are never marked.
int wordToPhonemes(const char *aWord, int aLength, GrowableByteArray &aOutput,
	PhonemeStress aStress = STRESS_UNMARKED);
// The value in English words ("minus", "billion", "million", "thousand", "hundred", "and").
int numberToPhonemes(int aValue, GrowableByteArray &aOutput, PhonemeStress aStress = STRESS_UNMARKED);
// Says each of aLength characters by its name; bytes above 127 have none and add nothing.
int spellToPhonemes(const char *aCharacters, int aLength, GrowableByteArray &aOutput);
// True when the word is to be spelled letter by letter (NASA, McDonald, Mrs).
bool isSpelledWord(const char *aWord, int aLength);

// How many characters of the upper-case, space-framed, NUL-terminated aWork a rule takes at
// aPosition (its match), or -1 when the match or a context does not fit. A context character the
// rules do not define is reported on standard error and fails the rule.
int phonemeRuleFits(const PhonemeRule &aRule, const char *aWork, int aPosition);
} // namespace Cantabo
