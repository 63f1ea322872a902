// Which syllable of an English word carries its stress, guessed from its spelling and its phonemes.
// The synthesizer raises the pitch of a stressed vowel a little; words of grammar (the, of, could)
// stay unstressed, so that the content words of a sentence stand out from them.
#pragma once

namespace Cantabo
{
// The stress mark put before the stressed vowel: the lightest of the three. A vowel at the pitch
// of a full stress is heard as another vowel by a recogniser (pocket as bucket, dance as bright),
// and the light mark brought the same gain on sentences without that loss on single words.
constexpr char LEXICAL_STRESS_MARK = '+';

// The offset in aPhonemes (one word's phonemes, aPhonemeLength bytes) of the vowel that carries the
// stress of the word spelled aWord (aLength upper-case letters), or -1 when it is said unstressed:
// a word of grammar, or phonemes without a vowel.
int lexicalStressOffset(const char *aWord, int aLength, const char *aPhonemes, int aPhonemeLength);
} // namespace Cantabo
