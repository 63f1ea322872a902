// The English letter-to-sound rules: 27 ordered groups (group 0 for characters that are not letters,
// groups 1 to 26 for A to Z), each closed by an entry without a match string.
#pragma once

namespace Cantabo
{
// One rule: where the match string stands in the upper-case work string and both contexts fit, the
// output phonemes replace it. Context characters: a letter, "'" or a space stands for itself;
// "#" one or more vowels; ":" zero or more consonants; "^" one consonant; "." one voiced consonant;
// "+" one front vowel (E, I, Y); "%" (right context only) a suffix E, ED, ER, ES, ELY or ING.
struct PhonemeRule
{
	const char *mLeft;
	const char *mMatch; // null closes a group
	const char *mRight;
	const char *mOutput;
};

constexpr int PHONEME_RULE_GROUPS = 27;  // group 0, then A to Z
constexpr int PHONEME_RULE_COUNT = 361;  // rules in all groups, closing entries not counted
constexpr int PHONEME_RULE_ENTRIES = PHONEME_RULE_COUNT + PHONEME_RULE_GROUPS;

// Every group in order, each followed by its closing entry.
extern const PhonemeRule PHONEME_RULES[PHONEME_RULE_ENTRIES];

// The first rule of aGroup (0 for non-letters, 1 + letter - 'A' for a letter); null out of range.
const PhonemeRule *phonemeRuleGroup(int aGroup);
} // namespace Cantabo
