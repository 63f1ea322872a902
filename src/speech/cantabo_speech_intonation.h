// The tune of the phrase, after the descriptions of English intonation by Pierrehumbert and by
// 't Hart, Collier and Cohen: each phrase starts again at the top of the voice's declining range,
// and a statement ends with a fall from its last accent, its nucleus, to the bottom of the range.
// Written into the third byte of the element triples, which the synthesizer's contour reads.
#pragma once

namespace Cantabo
{
class GrowableByteArray;

// The third byte of an element triple: a vowel's stress (0 to 3) in its low bits, and the marks of
// the phrase's tune above them.
constexpr unsigned char TRIPLE_STRESS_BITS = 0x03;
constexpr unsigned char TONE_LOW = 0x04;     // the pitch heads for the bottom of the voice's range here
constexpr unsigned char PHRASE_START = 0x10; // a new phrase: the declining top starts again

// Marks the phrases of the element triples in aElements, as setText makes them (stress marks on
// the vowels of content words, two word pauses after each word, three or more pauses or the end
// element at a phrase boundary): the first element after a boundary starts a phrase; in the last
// phrase of a sentence (before the end element or the end of the text) the vowels after the
// nucleus and the phrase's last element take the low tone. A phrase without a stressed vowel has
// its nucleus on its last vowel, which takes the light stress.
void applyIntonation(GrowableByteArray &aElements);
} // namespace Cantabo
