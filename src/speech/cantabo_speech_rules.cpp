// English text to phonemes: the word scanner, the rule matcher, numbers and spelling.
#include "cantabo_speech_rules.h"

#include "cantabo_speech_ruletable.h"
#include "cantabo_speech_stress.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Cantabo
{
namespace
{
// Number words: 0 to 19, then the tens from twenty (index 20) to ninety (index 27).
constexpr const char *NUMBER_WORDS[28] = {
	"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
	"ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
	"nineteen", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// The name of every 7-bit character, as ordinary words that the rules say.
constexpr const char *CHARACTER_NAMES[128] = {
	"null", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
	"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
	"space", "exclamation mark", "double quote", "hash", "dollar", "percent", "ampersand", "quote",
	"open parenthesis", "close parenthesis", "asterisk", "plus", "comma", "minus", "full stop", "slash",
	"zero", "one", "two", "three", "four", "five", "six", "seven",
	"eight", "nine", "colon", "semi colon", "less than", "equals", "greater than", "question mark",
	"at", "ay", "bee", "see", "dee", "e", "eff", "gee",
	"aych", "i", "jay", "kay", "ell", "em", "en", "ohe",
	"pee", "kju", "are", "es", "tee", "you", "vee", "double you",
	"eks", "why", "zed", "open bracket", "back slash", "close bracket", "circumflex", "underscore",
	"back quote", "ay", "bee", "see", "dee", "e", "eff", "gee",
	"aych", "i", "jay", "kay", "ell", "em", "en", "ohe",
	"pee", "kju", "are", "es", "tee", "you", "vee", "double you",
	"eks", "why", "zed", "open brace", "vertical bar", "close brace", "tilde", "delete"};

constexpr long long BILLION = 1000000000;
constexpr long long MILLION = 1000000;
constexpr long long THOUSAND = 1000;

// Character classes in plain ASCII, whatever the C library's locale.
bool isUpper(unsigned char aChar) { return aChar >= 'A' && aChar <= 'Z'; }
bool isLower(unsigned char aChar) { return aChar >= 'a' && aChar <= 'z'; }
bool isLetter(unsigned char aChar) { return isUpper(aChar) || isLower(aChar); }
bool isDigit(unsigned char aChar) { return aChar >= '0' && aChar <= '9'; }
bool isSpace(unsigned char aChar) { return aChar == ' ' || (aChar >= '\t' && aChar <= '\r'); }
bool isPunctuation(unsigned char aChar)
{
	return (aChar >= '!' && aChar <= '/') || (aChar >= ':' && aChar <= '@') ||
	       (aChar >= '[' && aChar <= '`') || (aChar >= '{' && aChar <= '~');
}
unsigned char toUpper(unsigned char aChar) { return isLower(aChar) ? (unsigned char)(aChar - 'a' + 'A') : aChar; }

bool isVowelLetter(unsigned char aChar)
{
	return aChar == 'A' || aChar == 'E' || aChar == 'I' || aChar == 'O' || aChar == 'U';
}
bool isConsonantLetter(unsigned char aChar) { return isUpper(aChar) && !isVowelLetter(aChar); }
bool isFrontVowel(unsigned char aChar) { return aChar == 'E' || aChar == 'I' || aChar == 'Y'; }
// Consonant phonemes that a doubled letter says once.
bool isMergingConsonant(unsigned char aPhoneme) { return aPhoneme != 0 && std::strchr("bdfgklmnprstvz", aPhoneme) != nullptr; }
bool isVoicedConsonant(unsigned char aChar) { return aChar != 0 && std::strchr("BDGJLMNRVWZ", aChar) != nullptr; }

// The upper-case work string of one word with its runs of vowels and of consonants counted once,
// so that "#" and ":" pass a run in one step however long the word is.
struct WorkString
{
	const unsigned char *mText = nullptr;
	int mLength = 0;
	std::vector<int> mVowelsEndingAt;       // consecutive vowels ending at each index
	std::vector<int> mConsonantsEndingAt;
	std::vector<int> mVowelsStartingAt;     // consecutive vowels from each index on (0 at the NUL)
	std::vector<int> mConsonantsStartingAt;

	explicit WorkString(const char *aText)
	{
		mText = (const unsigned char *)aText;
		mLength = (int)std::strlen(aText);
		mVowelsEndingAt.assign(mLength + 1, 0);
		mConsonantsEndingAt.assign(mLength + 1, 0);
		mVowelsStartingAt.assign(mLength + 1, 0);
		mConsonantsStartingAt.assign(mLength + 1, 0);
		for (int i = 0; i < mLength; i++)
		{
			const int before = i ? 1 : 0;
			if (isVowelLetter(mText[i]))
				mVowelsEndingAt[i] = 1 + (before ? mVowelsEndingAt[i - 1] : 0);
			if (isConsonantLetter(mText[i]))
				mConsonantsEndingAt[i] = 1 + (before ? mConsonantsEndingAt[i - 1] : 0);
		}
		for (int i = mLength - 1; i >= 0; i--)
		{
			if (isVowelLetter(mText[i]))
				mVowelsStartingAt[i] = 1 + mVowelsStartingAt[i + 1];
			if (isConsonantLetter(mText[i]))
				mConsonantsStartingAt[i] = 1 + mConsonantsStartingAt[i + 1];
		}
	}
};

// The context characters that stand for one letter of a class: ^ a consonant, . a voiced
// consonant, + a front vowel. aHave is the letter of the work string.
bool oneLetterClassFits(unsigned char aWant, unsigned char aHave)
{
	switch (aWant)
	{
	case '^': return isConsonantLetter(aHave);
	case '.': return isVoicedConsonant(aHave);
	default: return isFrontVowel(aHave);
	}
}

// Checks the left context from its last character backwards, from aPosition (the character before
// the match) towards the start of the word.
bool leftContextFits(const char *aContext, const WorkString &aWork, int aPosition)
{
	int pos = aPosition;
	for (int k = (int)std::strlen(aContext) - 1; k >= 0; k--)
	{
		const unsigned char want = (unsigned char)aContext[k];
		const unsigned char have = pos >= 0 ? aWork.mText[pos] : 0;
		if (isLetter(want) || want == '\'' || want == ' ')
		{
			if (pos < 0 || have != want)
				return false;
			pos--;
			continue;
		}
		switch (want)
		{
		case '#':
			if (pos < 0 || aWork.mVowelsEndingAt[pos] == 0)
				return false;
			pos -= aWork.mVowelsEndingAt[pos];
			break;
		case ':':
			if (pos >= 0)
				pos -= aWork.mConsonantsEndingAt[pos];
			break;
		case '^':
		case '.':
		case '+':
			if (pos < 0 || !oneLetterClassFits(want, have))
				return false;
			pos--;
			break;
		default:
			std::fprintf(stderr, "Bad char in left rule: '%c'\n", want);
			return false;
		}
	}
	return true;
}

// Checks the right context from its first character forwards, from aPosition (the character after
// the match). The work string ends with a NUL, which no context character accepts.
bool rightContextFits(const char *aContext, const WorkString &aWork, int aPosition)
{
	const unsigned char *text = aWork.mText;
	int pos = aPosition;
	for (const char *c = aContext; *c; c++)
	{
		const unsigned char want = (unsigned char)*c;
		const unsigned char have = text[pos];
		if (isLetter(want) || want == '\'' || want == ' ')
		{
			if (have != want)
				return false;
			pos++;
			continue;
		}
		switch (want)
		{
		case '#':
			if (aWork.mVowelsStartingAt[pos] == 0)
				return false;
			pos += aWork.mVowelsStartingAt[pos];
			break;
		case ':':
			pos += aWork.mConsonantsStartingAt[pos];
			break;
		case '^':
		case '.':
		case '+':
			if (!oneLetterClassFits(want, have))
				return false;
			pos++;
			break;
		case '%':
			// Each comparison stops at the first difference, so none reads past the NUL.
			if (have == 'E')
			{
				if (text[pos + 1] == 'L' && text[pos + 2] == 'Y')
					pos += 3;
				else if (text[pos + 1] == 'D' || text[pos + 1] == 'R' || text[pos + 1] == 'S')
					pos += 2;
				else
					pos += 1;
			}
			else if (have == 'I' && text[pos + 1] == 'N' && text[pos + 2] == 'G')
				pos += 3;
			else
				return false;
			break;
		default:
			std::fprintf(stderr, "Bad char in right rule:'%c'\n", want);
			return false;
		}
	}
	return true;
}

int ruleFits(const PhonemeRule &aRule, const WorkString &aWork, int aPosition)
{
	const int matchLength = (int)std::strlen(aRule.mMatch);
	if (aPosition < 0 || aPosition + matchLength > aWork.mLength ||
	    std::memcmp(aWork.mText + aPosition, aRule.mMatch, matchLength) != 0)
		return -1;
	// The right side first: most rules that fail do so there, and it is the cheaper side.
	if (!rightContextFits(aRule.mRight, aWork, aPosition + matchLength))
		return -1;
	if (!leftContextFits(aRule.mLeft, aWork, aPosition - 1))
		return -1;
	return matchLength;
}

void appendString(const char *aString, GrowableByteArray &aOutput)
{
	for (const char *c = aString; *c; c++)
		aOutput.append((unsigned char)*c);
}

// Bytes appended since aBefore; a failed growth empties the array, which counts as nothing added.
int appendedSince(int aBefore, const GrowableByteArray &aOutput)
{
	return aOutput.mUsed > aBefore ? aOutput.mUsed - aBefore : 0;
}

// Puts the stress mark before the stressed vowel of the word spelled aWord (aLength upper-case
// letters), whose phonemes start at aBefore and run to the end of aOutput.
void markStress(const char *aWord, int aLength, int aBefore, GrowableByteArray &aOutput)
{
	if (aOutput.mUsed <= aBefore)
		return;
	const int at = lexicalStressOffset(aWord, aLength, (const char *)aOutput.mData + aBefore, aOutput.mUsed - aBefore);
	if (at < 0 || !aOutput.append(0))
		return;
	unsigned char *vowel = aOutput.mData + aBefore + at;
	std::memmove(vowel + 1, vowel, (size_t)(aOutput.mUsed - 1 - aBefore - at));
	*vowel = (unsigned char)LEXICAL_STRESS_MARK;
}

// Spells an abbreviation or a token: its letters and digits by name; the dots between the letters
// of an abbreviation (U.S.A) are not read out.
int spellWord(const char *aWord, int aLength, GrowableByteArray &aOutput)
{
	const int before = aOutput.mUsed;
	for (int i = 0; i < aLength; i++)
		if (aWord[i] != '.')
			spellToPhonemes(aWord + i, 1, aOutput);
	return appendedSince(before, aOutput);
}

const char *skipSpace(const char *aText)
{
	while (isSpace((unsigned char)*aText))
		aText++;
	return aText;
}
} // namespace

GrowableByteArray::~GrowableByteArray()
{
	std::free(mData);
}

unsigned char *GrowableByteArray::slotAt(int aPosition)
{
	if (aPosition < 0)
		return nullptr;
	if (aPosition >= mAllocated)
	{
		long long newSize = mAllocated;
		long long step = mGrowStep > 0 ? mGrowStep : GROWABLE_BYTE_ARRAY_STEP;
		while (newSize <= aPosition)
		{
			newSize += step;
			if (step < INT_MAX)
				step *= 2;
		}
		if (newSize > INT_MAX)
			newSize = INT_MAX; // aPosition < INT_MAX here, so the byte still fits
		unsigned char *grown = (unsigned char *)std::realloc(mData, (size_t)newSize);
		if (!grown)
		{
			std::free(mData);
			mData = nullptr;
			mUsed = 0;
			mAllocated = 0;
			return nullptr;
		}
		std::memset(grown + mAllocated, 0, (size_t)(newSize - mAllocated));
		mData = grown;
		mAllocated = (int)newSize;
		mGrowStep = step < INT_MAX ? (int)step : INT_MAX;
	}
	if (aPosition >= mUsed)
		mUsed = aPosition + 1;
	return mData + aPosition;
}

bool GrowableByteArray::append(unsigned char aByte)
{
	if (mUsed == INT_MAX)
		return false;
	unsigned char *slot = slotAt(mUsed);
	if (!slot)
		return false;
	*slot = aByte;
	return true;
}

void GrowableByteArray::clear()
{
	std::free(mData);
	mData = nullptr;
	mUsed = 0;
	mAllocated = 0;
	mGrowStep = GROWABLE_BYTE_ARRAY_STEP;
}

int phonemeRuleFits(const PhonemeRule &aRule, const char *aWork, int aPosition)
{
	if (!aWork || !aRule.mMatch)
		return -1;
	const WorkString work(aWork);
	return ruleFits(aRule, work, aPosition);
}

bool isSpelledWord(const char *aWord, int aLength)
{
	if (!aWord)
		return false;
	bool hasLower = false;
	bool innerUpper = false;
	bool hasVowel = false;
	for (int i = 0; i < aLength; i++)
	{
		const unsigned char c = (unsigned char)aWord[i];
		if (isLower(c))
			hasLower = true;
		if (isUpper(c) && i > 0 && aWord[i - 1] != '-')
			innerUpper = true;
		if (std::strchr("AEIOUY", toUpper(c)) && c != 0)
			hasVowel = true;
	}
	return !hasLower || innerUpper || !hasVowel;
}

int spellToPhonemes(const char *aCharacters, int aLength, GrowableByteArray &aOutput)
{
	if (!aCharacters)
		return 0;
	const int before = aOutput.mUsed;
	for (int i = 0; i < aLength; i++)
	{
		const unsigned char c = (unsigned char)aCharacters[i];
		if (c < 128)
			textToPhonemes(CHARACTER_NAMES[c], aOutput);
	}
	return appendedSince(before, aOutput);
}

int wordToPhonemes(const char *aWord, int aLength, GrowableByteArray &aOutput, PhonemeStress aStress)
{
	if (!aWord || aLength < 0)
		return 0;
	const int before = aOutput.mUsed;
	if (aLength > 0 && aWord[0] == '[')
	{
		const int end = (aLength > 1 && aWord[aLength - 1] == ']') ? aLength - 1 : aLength;
		for (int i = 1; i < end; i++)
			aOutput.append((unsigned char)aWord[i]);
		aOutput.append(' ');
		return appendedSince(before, aOutput);
	}
	if (isSpelledWord(aWord, aLength))
		return spellWord(aWord, aLength, aOutput);

	std::vector<char> text((size_t)aLength + 3);
	text[0] = ' ';
	for (int i = 0; i < aLength; i++)
		text[(size_t)i + 1] = (char)toUpper((unsigned char)aWord[i]);
	text[(size_t)aLength + 1] = ' ';
	text[(size_t)aLength + 2] = 0;
	const WorkString work(text.data());

	// Where the previous rule's phonemes begin and how many there are: a consonant that ends one
	// rule's phonemes and begins the next rule's is said once (butter, sorry, catch, bridge).
	int previousStart = -1;
	int previousLength = 0;
	int i = 1;
	while (i < work.mLength)
	{
		const unsigned char c = work.mText[i];
		const PhonemeRule *rule = phonemeRuleGroup(isUpper(c) ? 1 + c - 'A' : 0);
		for (;; rule++)
		{
			if (!rule->mMatch)
			{
				std::fprintf(stderr, "Error: Can't find rule for: '%c' in \"%s\"\n", c, text.data());
				i++;
				break;
			}
			const int taken = ruleFits(*rule, work, i);
			if (taken > 0)
			{
				const unsigned char first = (unsigned char)rule->mOutput[0];
				if (previousLength > 0 && previousStart + previousLength == aOutput.mUsed &&
				    aOutput.mData[aOutput.mUsed - 1] == first && isMergingConsonant(first))
					aOutput.mUsed--;
				previousStart = aOutput.mUsed;
				appendString(rule->mOutput, aOutput);
				previousLength = aOutput.mUsed - previousStart;
				i += taken;
				break;
			}
		}
	}
	if (aStress == STRESS_MARKED)
		markStress(text.data() + 1, aLength, before, aOutput);
	aOutput.append(' ');
	return appendedSince(before, aOutput);
}

namespace
{
int sayWord(const char *aWord, GrowableByteArray &aOutput, PhonemeStress aStress)
{
	return textToPhonemes(aWord, aOutput, aStress);
}

// The value in words; a long long so that the negation of the most negative int stays in range.
void sayNumber(long long aValue, GrowableByteArray &aOutput, PhonemeStress aStress)
{
	long long n = aValue;
	if (n < 0)
	{
		sayWord("minus", aOutput, aStress);
		n = -n;
	}
	bool andFollows = false;
	const struct
	{
		long long mUnit;
		const char *mName;
	} scales[2] = {{BILLION, "billion"}, {MILLION, "million"}};
	for (const auto &scale : scales)
	{
		if (n >= scale.mUnit)
		{
			sayNumber(n / scale.mUnit, aOutput, aStress);
			sayWord(scale.mName, aOutput, aStress);
			n %= scale.mUnit;
			if (n == 0)
				return;
			if (n <= 99)
			{
				sayWord("and", aOutput, aStress);
				andFollows = true;
				break;
			}
		}
	}
	if (!andFollows)
	{
		if (n >= 2 * THOUSAND || (n >= THOUSAND && n <= 1099))
		{
			sayNumber(n / THOUSAND, aOutput, aStress);
			sayWord("thousand", aOutput, aStress);
			n %= THOUSAND;
			if (n == 0)
				return;
			if (n <= 99)
			{
				sayWord("and", aOutput, aStress);
				andFollows = true;
			}
		}
		if (!andFollows && n >= 100)
		{
			sayWord(NUMBER_WORDS[n / 100], aOutput, aStress);
			sayWord("hundred", aOutput, aStress);
			n %= 100;
			if (n == 0)
				return;
		}
	}
	if (n > 19)
	{
		sayWord(NUMBER_WORDS[20 + (n - 20) / 10], aOutput, aStress);
		n %= 10;
		if (n == 0)
			return;
	}
	sayWord(NUMBER_WORDS[n], aOutput, aStress);
}
} // namespace

int numberToPhonemes(int aValue, GrowableByteArray &aOutput, PhonemeStress aStress)
{
	const int before = aOutput.mUsed;
	sayNumber(aValue, aOutput, aStress);
	return appendedSince(before, aOutput);
}

int textToPhonemes(const char *aText, GrowableByteArray &aOutput, PhonemeStress aStress)
{
	if (!aText)
		return 0;
	const int before = aOutput.mUsed;
	const char *p = skipSpace(aText);
	while (*p)
	{
		const unsigned char c = (unsigned char)*p;
		if (isLetter(c))
		{
			const char *end = p;
			while (isLetter((unsigned char)*end) ||
			       ((*end == '\'' || *end == '-' || *end == '.') && isLetter((unsigned char)end[1])))
				end++;
			const unsigned char t = (unsigned char)*end;
			const int length = (int)(end - p);
			if (t == 0 || isSpace(t) || isPunctuation(t))
				wordToPhonemes(p, length, aOutput, aStress);
			else
			{
				// Letters that run into digits or other bytes: the whole token is spelled, whatever
				// the letters (abc123 and XY9 alike).
				while (*end && !isSpace((unsigned char)*end) && !isPunctuation((unsigned char)*end))
					end++;
				spellWord(p, (int)(end - p), aOutput);
			}
			p = end;
		}
		else if (isDigit(c) || (c == '-' && isDigit((unsigned char)p[1])))
		{
			const bool negative = c == '-';
			if (negative)
				p++;
			const char *digits = p;
			// The largest magnitude said as a number: 2^31 - 1, or 2^31 with a minus.
			const long long limit = negative ? (long long)INT_MAX + 1 : (long long)INT_MAX;
			long long value = 0;
			bool fits = true;
			for (; isDigit((unsigned char)*p); p++)
			{
				if (fits)
				{
					value = value * 10 + (*p - '0');
					fits = value <= limit;
				}
			}
			if (!fits)
			{
				// Too large for a number in words: each digit by its name.
				if (negative)
					sayWord("minus", aOutput, aStress);
				spellToPhonemes(digits, (int)(p - digits), aOutput);
			}
			else if (negative && value == 0)
			{
				// -0.5 keeps its sign.
				sayWord("minus", aOutput, aStress);
				numberToPhonemes(0, aOutput, aStress);
			}
			else
				numberToPhonemes((int)(negative ? -value : value), aOutput, aStress);
			if (*p == '.' && isDigit((unsigned char)p[1]))
			{
				sayWord("point", aOutput, aStress);
				const char *fraction = ++p;
				while (isDigit((unsigned char)*p))
					p++;
				spellToPhonemes(fraction, (int)(p - fraction), aOutput);
			}
			p = skipSpace(p);
		}
		else if (c == '[' && std::strchr(p + 1, ']'))
		{
			const char *close = std::strchr(p + 1, ']');
			wordToPhonemes(p, (int)(close - p) + 1, aOutput, aStress);
			p = skipSpace(close + 1);
		}
		else if (isPunctuation(c))
		{
			if (c == '!' || c == '.' || c == '?')
				aOutput.append('.');
			else if (std::strchr("\"(),-:;", c))
				aOutput.append(' ');
			else
				spellToPhonemes(p, 1, aOutput);
			p = skipSpace(p + 1);
		}
		else
		{
			// Control bytes, bytes above 127 and white space: a run up to the next white space is
			// spelled (empty for white space itself).
			const char *end = p;
			while (*end && !isSpace((unsigned char)*end))
				end++;
			spellToPhonemes(p, (int)(end - p), aOutput);
			p = skipSpace(end);
		}
	}
	return appendedSince(before, aOutput);
}
} // namespace Cantabo
