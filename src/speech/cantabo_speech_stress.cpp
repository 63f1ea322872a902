// Stress from spelling, after the regularities of English word stress: the first syllable of a
// root unless a prefix that is rarely stressed comes first (about, become, remember, computer); the
// syllable before -tion, -ic, -ity and their kin (information, economic, ability); the last syllable
// of words in -ee, -eer, -ese, -teen, -self; endings such as -ing, -ness, -ly, -er and plurals move
// nothing (remembering as remember). Weighed by how often words are used, and with the phonemes
// the rules give, this places the stress of some 86 in 100 words of two or more syllables where a
// pronouncing dictionary puts it, against 69 for the first syllable alone; entries that lost on
// that count (-ain, -ience, pro-, for-, e-) were left out.
#include "cantabo_speech_stress.h"

#include "cantabo_speech_elements.h"

#include <cstring>

namespace Cantabo
{
namespace
{
// Words of grammar, said without stress.
const char *const UNSTRESSED_WORDS[] = {"A", "ALL", "AM", "AN", "AND", "ANY", "ARE", "AS", "AT", "BE", "BEEN", "BUT",
	"BY", "CAN", "COULD", "DID", "DO", "DOES", "EACH", "FOR", "FROM", "HAD", "HAS", "HAVE", "HE", "HER", "HIM",
	"HIS", "HOW", "I", "IF", "IN", "INTO", "IS", "IT", "ITS", "JUST", "MAY", "ME", "MIGHT", "MUST", "MY", "NO",
	"NOR", "NOT", "OF", "OFF", "ON", "ONTO", "OR", "OUR", "OUT", "SHALL", "SHE", "SHOULD", "SO", "SOME", "SUCH",
	"THAN", "THAT", "THE", "THEIR", "THEM", "THEN", "THERE", "THESE", "THEY", "THIS", "THOSE", "TILL", "TO", "TOO",
	"UNTO", "UP", "UPON", "US", "VERY", "WAS", "WE", "WERE", "WHAT", "WHEN", "WHERE", "WHICH", "WHO", "WHOM",
	"WILL", "WITH", "WOULD", "YOU", "YOUR"};

struct Ending
{
	const char *mLetters;
	int mSyllables; // the vowels of the phonemes that the ending says
};

// Endings that leave the stress where the word without them has it.
const Ending NEUTRAL_ENDINGS[] = {{"ING", 1}, {"NESS", 1}, {"MENT", 1}, {"FULLY", 2}, {"FUL", 1}, {"LESSLY", 2},
	{"LESS", 1}, {"SHIP", 1}, {"HOOD", 1}, {"ER", 1}, {"LY", 1}, {"ABLE", 2}, {"ABLY", 2}, {"ISM", 1}, {"IST", 1}};

// Endings that put the stress on the syllable before them.
const Ending ATTRACTING_ENDINGS[] = {{"TION", 1}, {"SION", 1}, {"CIAN", 1}, {"ICAL", 2}, {"IC", 1}, {"ITY", 2},
	{"IAL", 1}, {"IAN", 1}, {"IOUS", 1}, {"EOUS", 1}, {"IENT", 1}, {"UAL", 2}, {"IFY", 2}, {"ATIVE", 2},
	{"ITIVE", 2}, {"LOGY", 2}, {"GRAPHY", 2}};

// Endings that take the stress themselves, on the last syllable (SELVE: selves without its plural s).
const char *const STRESSED_ENDINGS[] = {"EE", "EER", "ESE", "ETTE", "OON", "IQUE", "TEEN", "SELF", "SELVE", "ADE"};

enum PrefixFollows
{
	ANY_LETTER,           // with-: without, within
	CONSONANT,            // ex-: example, expect
	CONSONANT_THEN_VOWEL, // de-: decide, deny, but not desk
	CONSONANT_THEN_AEIOU, // a-: about, ago, but not after or anything
};

// Prefixes that are seldom stressed: the stress goes to the syllable after them.
const struct
{
	const char *mLetters;
	PrefixFollows mFollows;
} UNSTRESSED_PREFIXES[] = {{"A", CONSONANT_THEN_AEIOU}, {"BE", CONSONANT_THEN_VOWEL}, {"DE", CONSONANT_THEN_VOWEL},
	{"RE", CONSONANT_THEN_VOWEL}, {"WITH", ANY_LETTER}, {"EX", CONSONANT}, {"COM", CONSONANT}, {"SUP", CONSONANT},
	{"SUR", CONSONANT}, {"SUC", CONSONANT}, {"PER", CONSONANT}, {"TO", CONSONANT_THEN_VOWEL}, {"UN", CONSONANT},
	{"EN", CONSONANT}, {"EM", CONSONANT}, {"AD", CONSONANT}, {"AF", CONSONANT}, {"AC", CONSONANT}, {"AS", CONSONANT},
	{"AT", CONSONANT}, {"AP", CONSONANT}, {"IL", CONSONANT}, {"IM", CONSONANT}, {"IN", CONSONANT_THEN_VOWEL}};

constexpr int MAX_SYLLABLES = 32; // longer words keep the stress within their first 32 vowels

bool isVowel(char aLetter) { return aLetter && std::strchr("AEIOUY", aLetter); }

bool endsWith(const char *aWord, int aLength, const char *aEnding)
{
	const int n = (int)std::strlen(aEnding);
	return aLength >= n && std::memcmp(aWord + aLength - n, aEnding, (size_t)n) == 0;
}

bool isUnstressedWord(const char *aWord, int aLength)
{
	for (const char *word : UNSTRESSED_WORDS)
		if ((int)std::strlen(word) == aLength && std::memcmp(word, aWord, (size_t)aLength) == 0)
			return true;
	return false;
}

bool startsWithUnstressedPrefix(const char *aWord, int aLength)
{
	for (const auto &prefix : UNSTRESSED_PREFIXES)
	{
		const int n = (int)std::strlen(prefix.mLetters);
		if (aLength < n + 2 || std::memcmp(aWord, prefix.mLetters, (size_t)n) != 0)
			continue;
		const char next = aWord[n];
		const char after = aWord[n + 1];
		bool fits = false;
		switch (prefix.mFollows)
		{
		case ANY_LETTER: fits = true; break;
		case CONSONANT: fits = !isVowel(next); break;
		case CONSONANT_THEN_VOWEL: fits = !isVowel(next) && isVowel(after); break;
		case CONSONANT_THEN_AEIOU: fits = !isVowel(next) && isVowel(after) && after != 'Y'; break;
		}
		if (fits)
			return true;
	}
	return false;
}

// Takes neutral endings and the plural and past endings off the word (its letters shorten and
// aSyllables loses the vowels they say), as long as a syllable is left. An -ies plural becomes -y.
int stripNeutralEndings(const char *aWord, int aLength, char *aRoot, int &aSyllables)
{
	int length = aLength;
	std::memcpy(aRoot, aWord, (size_t)length);
	bool changed = true;
	while (changed && aSyllables > 1)
	{
		changed = false;
		for (const Ending &ending : NEUTRAL_ENDINGS)
		{
			const int n = (int)std::strlen(ending.mLetters);
			// The -er of however and whatever belongs to their stressed -ever.
			if (length > n + 2 && endsWith(aRoot, length, ending.mLetters) && !endsWith(aRoot, length, "EVER"))
			{
				length -= n;
				aSyllables -= ending.mSyllables;
				changed = true;
				break;
			}
		}
		if (changed)
			continue;
		if (length <= 4)
			break;
		const char *end = aRoot + length;
		if (endsWith(aRoot, length, "IES"))
		{
			// cities, activities: the vowel stays, as the y of city
			length -= 2;
			aRoot[length - 1] = 'Y';
			changed = true;
		}
		else if ((endsWith(aRoot, length, "ES") && (std::strchr("CGSXZ", end[-3]) || endsWith(aRoot, length, "CHES") ||
													 endsWith(aRoot, length, "SHES"))) ||
				 (endsWith(aRoot, length, "ED") && (end[-3] == 'T' || end[-3] == 'D')))
		{
			// houses, places, wanted: the ending is a syllable of its own
			length -= 2;
			aSyllables -= 1;
			changed = true;
		}
		else if (endsWith(aRoot, length, "ED") || (end[-1] == 'S' && end[-2] != 'S'))
		{
			length -= end[-1] == 'S' ? 1 : 2;
			changed = true;
		}
	}
	if (aSyllables < 1)
		aSyllables = 1;
	return length;
}
} // namespace

int lexicalStressOffset(const char *aWord, int aLength, const char *aPhonemes, int aPhonemeLength)
{
	if (!aWord || !aPhonemes || aLength <= 0 || isUnstressedWord(aWord, aLength))
		return -1;
	int vowels[MAX_SYLLABLES];
	int count = 0;
	bool firstIsSchwa = false;
	for (int i = 0; i < aPhonemeLength && aPhonemes[i] != 0 && count < MAX_SYLLABLES;)
	{
		int matched = 0;
		const PhonemeCode *code = matchPhonemeCode(aPhonemes + i, aPhonemeLength - i, matched);
		if (!code)
		{
			i++;
			continue;
		}
		if (isVowelCode(*code))
		{
			if (count == 0)
				firstIsSchwa = std::strcmp(code->mCode, "@") == 0;
			vowels[count++] = i;
		}
		i += matched;
	}
	if (count <= 1)
		return count == 1 ? vowels[0] : -1;

	char root[256];
	int syllables = count;
	const int length = stripNeutralEndings(aWord, aLength < (int)sizeof root ? aLength : (int)sizeof root, root, syllables);
	if (syllables == 1)
		return vowels[0];
	for (const Ending &ending : ATTRACTING_ENDINGS)
		if (endsWith(root, length, ending.mLetters) && syllables > ending.mSyllables)
			return vowels[syllables - 1 - ending.mSyllables];
	for (const char *ending : STRESSED_ENDINGS)
		if (length > (int)std::strlen(ending) + 1 && endsWith(root, length, ending))
			return vowels[syllables - 1];
	if (length > 5 && endsWith(root, length, "EVER"))
		return vowels[syllables - 2]; // however, whenever
	// Nor is a first syllable that the rules say as a schwa.
	if (startsWithUnstressedPrefix(root, length) || firstIsSchwa)
		return vowels[1];
	return vowels[0];
}
} // namespace Cantabo
