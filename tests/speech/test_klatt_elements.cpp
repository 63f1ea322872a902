// The speech elements: the table's names, ranks and durations, the phoneme codes and the elements they
// give, and how ranks and transition lengths shape each junction.
#include "cantabo_klatt.h"
#include "cantabo_speech_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Cantabo;

namespace
{
struct Triple
{
	int mElement, mFrames, mStress;
	bool operator==(const Triple &aOther) const
	{
		return mElement == aOther.mElement && mFrames == aOther.mFrames && mStress == aOther.mStress;
	}
};

std::vector<Triple> elementsOf(const char *aPhonemes, int *aTotal = nullptr)
{
	GrowableByteArray out;
	const int total = phonemesToElements(aPhonemes, (int)strlen(aPhonemes), out);
	if (aTotal)
		*aTotal = total;
	std::vector<Triple> triples;
	for (int i = 0; i + 2 < out.mUsed; i += 3)
		triples.push_back({out.mData[i], out.mData[i + 1], out.mData[i + 2]});
	return triples;
}

int framesOf(int aElement)
{
	return elementFrames((unsigned int)aElement);
}
} // namespace

TEST(KlattElements, EachElementLastsTheMeanOfItsTwoDurations)
{
	// The rows of the design give the frames of these strings outright: AA 10/5, M 8/8, S 12/12, the
	// word pause Q 6/6 and END 5/5, each lasting (duration1 + duration2) / 2 frames.
	struct Case
	{
		const char *mPhonemes;
		int mFrames;
	} cases[] = {{"&", 7}, {"m", 8}, {"s", 12}, {" ", 6}, {".", 5}, {"m&s", 27}, {"& & .", 31},
		{"'&m+&", 22}, {"s%s", 24}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.mPhonemes);
		int total = -1;
		const std::vector<Triple> triples = elementsOf(c.mPhonemes, &total);
		EXPECT_EQ(total, c.mFrames);
		int sum = 0;
		for (const Triple &t : triples)
			sum += t.mFrames;
		EXPECT_EQ(sum, c.mFrames);
	}
	// Every other element as well, through every phoneme code: no scale is applied on the way.
	for (const PhonemeCode &code : PHONEME_CODES)
	{
		SCOPED_TRACE(code.mCode);
		const std::vector<Triple> triples = elementsOf(code.mCode);
		ASSERT_EQ(triples.size(), code.mCount);
		for (unsigned int k = 0; k < code.mCount; k++)
		{
			const SpeechElement &e = SPEECH_ELEMENTS[code.mElements[k]];
			EXPECT_EQ(triples[k].mFrames, (e.mDuration1 + e.mDuration2) / 2) << e.mName;
		}
	}
}

TEST(KlattElements, NamesRanksAndDurations)
{
	struct Row
	{
		const char *mName;
		int mRank, mDuration1, mDuration2;
	};
	const Row rows[SPEECH_ELEMENT_COUNT] = {{"END", 31, 5, 5}, {"Q", 29, 6, 6}, {"P", 23, 5, 5}, {"PY", 29, 1, 1},
		{"PZ", 23, 2, 2}, {"T", 23, 4, 4}, {"TY", 29, 1, 1}, {"TZ", 23, 2, 2}, {"K", 23, 5, 5}, {"KY", 29, 1, 1},
		{"KZ", 23, 3, 3}, {"B", 26, 8, 8}, {"BY", 29, 1, 1}, {"BZ", 26, 0, 0}, {"D", 26, 5, 5}, {"DY", 29, 1, 1},
		{"DZ", 26, 1, 1}, {"G", 26, 8, 8}, {"GY", 29, 1, 1}, {"GZ", 26, 2, 2}, {"M", 15, 8, 8}, {"N", 15, 5, 5},
		{"NG", 15, 5, 5}, {"F", 18, 8, 8}, {"TH", 18, 9, 9}, {"S", 18, 12, 12}, {"SH", 18, 8, 8},
		{"X", 18, 8, 8}, {"H", 9, 6, 6}, {"V", 20, 3, 3}, {"QQ", 30, 0, 0}, {"DH", 20, 3, 3}, {"DI", 20, 3, 3},
		{"Z", 20, 3, 3}, {"ZZ", 20, 3, 3}, {"ZH", 20, 3, 3}, {"CH", 23, 3, 3}, {"CI", 18, 5, 5}, {"J", 26, 3, 3},
		{"JY", 20, 2, 2}, {"L", 11, 5, 5}, {"LL", 11, 5, 5}, {"RX", 10, 6, 6}, {"R", 10, 7, 7}, {"W", 10, 5, 5},
		{"Y", 10, 4, 4}, {"I", 2, 9, 7}, {"E", 2, 9, 5}, {"AA", 2, 10, 5}, {"U", 2, 10, 7}, {"O", 2, 10, 7},
		{"OO", 2, 7, 5}, {"A", 2, 4, 4}, {"EE", 2, 12, 8}, {"ER", 2, 18, 18}, {"AR", 2, 17, 17}, {"AW", 2, 17, 11},
		{"UU", 2, 15, 10}, {"AI", 2, 10, 7}, {"IE", 2, 10, 7}, {"OI", 2, 10, 7}, {"OU", 2, 10, 7}, {"OV", 2, 9, 7},
		{"OA", 2, 10, 7}, {"IA", 2, 10, 7}, {"IB", 2, 9, 7}, {"AIR", 2, 10, 7}, {"OOR", 2, 10, 7}, {"OR", 2, 10, 7}};
	for (unsigned int i = 0; i < SPEECH_ELEMENT_COUNT; i++)
	{
		SCOPED_TRACE(rows[i].mName);
		const SpeechElement &e = SPEECH_ELEMENTS[i];
		EXPECT_STREQ(e.mName, rows[i].mName);
		EXPECT_EQ(e.mRank, rows[i].mRank);
		EXPECT_EQ(e.mDuration1, rows[i].mDuration1);
		EXPECT_EQ(e.mDuration2, rows[i].mDuration2);
		EXPECT_EQ(isVowelElement(i), i >= 46) << "vowel elements are 46 to 68";
		// Every value lies where the synthesizer can use it.
		for (unsigned int k = 0; k < ELEMENT_PARAMETER_COUNT; k++)
		{
			const ElementParameter &p = e.mParameters[k];
			EXPECT_LE(p.mProportion, 100) << k;
			if (k <= PARAM_B3)
			{
				EXPECT_GE(p.mSteady, 0) << k;
				EXPECT_LT(p.mSteady, KLATT_SAMPLE_RATE / 2) << k;
			}
			else
			{
				EXPECT_GE(p.mSteady, -30) << k;
				EXPECT_LT(p.mSteady, KLATT_DB_TABLE_SIZE) << k;
			}
		}
	}
}

TEST(KlattElements, RowsOfTheDesignStandAsWritten)
{
	auto expectRow = [](unsigned int aElement, const std::vector<ElementParameter> &aRow) {
		SCOPED_TRACE(SPEECH_ELEMENTS[aElement].mName);
		ASSERT_EQ(aRow.size(), ELEMENT_PARAMETER_COUNT);
		for (unsigned int k = 0; k < ELEMENT_PARAMETER_COUNT; k++)
		{
			const ElementParameter &p = SPEECH_ELEMENTS[aElement].mParameters[k];
			EXPECT_FLOAT_EQ(p.mSteady, aRow[k].mSteady) << k;
			EXPECT_FLOAT_EQ(p.mFixed, aRow[k].mFixed) << k;
			EXPECT_EQ(p.mProportion, aRow[k].mProportion) << k;
			EXPECT_EQ(p.mExternalFrames, aRow[k].mExternalFrames) << k;
			EXPECT_EQ(p.mInternalFrames, aRow[k].mInternalFrames) << k;
		}
	};
	std::vector<ElementParameter> end = {{270, 135, 50, 3, 3}, {490, 0, 100, 0, 0}, {1480, 0, 100, 0, 0},
		{2500, 0, 100, 0, 0}, {60, 0, 100, 0, 0}, {90, 0, 100, 0, 0}, {150, 0, 100, 0, 0}};
	for (int k = 7; k <= 11; k++)
		end.push_back({-30, -10.5f, 100, 3, 0});
	for (int k = 12; k <= 14; k++)
		end.push_back({-30, 0, 100, 3, 0});
	for (int k = 15; k <= 18; k++)
		end.push_back({0, 0, 50, 0, 0});
	expectRow(ELEMENT_END, end);
	std::vector<ElementParameter> q = end;
	for (int k = 1; k <= 6; k++)
		q[k].mExternalFrames = q[k].mInternalFrames = 3;
	expectRow(ELEMENT_Q, q);
	expectRow(ELEMENT_AA, {{270, 135, 50, 0, 0}, {790, 410, 50, 4, 4}, {1780, 950, 50, 4, 4}, {2500, 1220, 50, 4, 4},
		{130, 65, 50, 4, 4}, {90, 45, 50, 4, 4}, {150, 75, 50, 4, 4}, {-30, 0, 100, 4, 4}, {50.75f, 24.5f, 50, 4, 4},
		{47.25f, 24.5f, 50, 4, 4}, {38.5f, 17.5f, 50, 4, 4}, {31.5f, 14, 50, 4, 4}, {-30, -15, 50, 4, 4},
		{-30, -15, 50, 4, 4}, {-30, -15, 50, 4, 4}, {62, 31, 50, 0, 0}, {16, 8, 50, 0, 0}, {0, 0, 50, 0, 0},
		{0, 0, 50, 0, 0}});
	expectRow(20, {{360, 360, 0, 3, 0}, {480, 480, 0, 3, 0}, {1000, 350, 50, 3, 0}, {2200, 0, 100, 5, 0},
		{40, 20, 50, 3, 0}, {175, 87, 50, 3, 0}, {120, 0, 100, 5, 0}, {42, 21, 50, 3, 0}, {26, -10, 100, 3, 0},
		{30, -10, 100, 3, 0}, {33, -10, 100, 3, 0}, {-30, -10, 100, 3, 0}, {-30, 0, 100, 3, 0}, {-30, 0, 100, 3, 0},
		{-30, 0, 100, 3, 0}, {62, 31, 50, 2, 0}, {62, 31, 50, 2, 0}, {0, 0, 50, 2, 0}, {0, 0, 50, 2, 0}});
}

TEST(KlattElements, EachPhonemeCodeGivesItsElements)
{
	struct Case
	{
		const char *mCode;
		std::vector<int> mElements;
	};
	const Case cases[] = {{"tS", {36, 37}}, {"dZ", {38, 39, 30, 39}}, {"rr", {43, 30, 43}}, {"eI", {58, 46}},
		{"aI", {59, 46}}, {"oI", {60, 46}}, {"aU", {61, 62}}, {"@U", {63, 62}}, {"I@", {64, 65}}, {"e@", {66, 65}},
		{"U@", {67, 65}}, {"O@", {68, 65}}, {"oU", {60, 62}}, {" ", {1}}, {"p", {2, 3, 4}}, {"t", {5, 6, 7}},
		{"k", {8, 9, 10}}, {"b", {11, 12, 13}}, {"d", {14, 15, 16}}, {"g", {17, 18, 19}}, {"m", {20}}, {"n", {21}},
		{"N", {22}}, {"f", {23}}, {"T", {24}}, {"s", {25}}, {"S", {26}}, {"h", {28}}, {"v", {29, 30, 29}},
		{"D", {31, 30, 32}}, {"z", {33, 30, 34}}, {"Z", {35, 30, 35}}, {"l", {40}}, {"r", {43}}, {"R", {42}},
		{"w", {44}}, {"x", {27}}, {"%", {30}}, {"j", {45}}, {"I", {46}}, {"e", {47}}, {"&", {48}}, {"V", {49}},
		{"0", {50}}, {"U", {51}}, {"@", {52}}, {"i", {53}}, {"3", {54}}, {"A", {55}}, {"O", {56}}, {"u", {57}},
		{"o", {60}}, {".", {0}}};
	ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), PHONEME_CODE_COUNT);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.mCode);
		int total = 0;
		const std::vector<Triple> got = elementsOf(c.mCode, &total);
		ASSERT_EQ(got.size(), c.mElements.size());
		int frames = 0;
		for (size_t i = 0; i < got.size(); i++)
		{
			EXPECT_EQ(got[i].mElement, c.mElements[i]);
			EXPECT_EQ(got[i].mFrames, framesOf(c.mElements[i]));
			EXPECT_EQ(got[i].mStress, 0);
			frames += framesOf(c.mElements[i]);
		}
		EXPECT_EQ(total, frames);
	}
}

TEST(KlattElements, PhonemeStringsMatchTwoCharacterCodesFirstAndCarryStress)
{
	struct Case
	{
		const char *mPhonemes;
		std::vector<Triple> mTriples;
	};
	const Case cases[] = {
		// "eI" is one diphthong, "e" "s" two phonemes.
		{"eIes", {{58, 8, 0}, {46, 8, 0}, {47, 7, 0}, {25, 12, 0}}},
		// A stress mark travels to the vowel elements that follow, through an onset consonant, and ends
		// at the first consonant after them.
		{"'aIt", {{59, 8, 3}, {46, 8, 3}, {5, 4, 0}, {6, 1, 0}, {7, 2, 0}}},
		{"h@',loU", {{28, 6, 0}, {52, 4, 0}, {40, 5, 0}, {60, 8, 2}, {62, 8, 2}}},
		{"+Ii", {{46, 8, 1}, {53, 10, 1}}},
		// Characters that name no phoneme say nothing.
		{"#i?\x01\xff", {{53, 10, 0}}},
		{"", {}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.mPhonemes);
		const std::vector<Triple> got = elementsOf(c.mPhonemes);
		ASSERT_EQ(got.size(), c.mTriples.size());
		for (size_t i = 0; i < got.size(); i++)
			EXPECT_TRUE(got[i] == c.mTriples[i]) << i << ": " << got[i].mElement << " " << got[i].mFrames << " "
							     << got[i].mStress;
	}
	// The length bounds the scan even without a NUL.
	GrowableByteArray out;
	EXPECT_EQ(phonemesToElements("iiii", 1, out), framesOf(53));
	EXPECT_EQ(out.mUsed, 3);
}

namespace
{
// Synthesizes the triples and returns the frame each element ends with.
std::vector<KlattFrame> lastFrames(const std::vector<Triple> &aTriples)
{
	std::vector<unsigned char> bytes;
	for (const Triple &t : aTriples)
	{
		bytes.push_back((unsigned char)t.mElement);
		bytes.push_back((unsigned char)t.mFrames);
		bytes.push_back((unsigned char)t.mStress);
	}
	KlattSynthesizer synth;
	synth.setBaseParams(KLATT_DEFAULT_FREQUENCY, KLATT_DEFAULT_SPEED, KLATT_DEFAULT_DECLINATION, KW_SQUARE);
	synth.startElements((int)bytes.size(), bytes.data());
	std::vector<short> buffer(300 * synth.mSamplesPerFrame);
	std::vector<KlattFrame> frames;
	while (synth.synthesizeElement(buffer.data(), (int)buffer.size()) >= 0)
		frames.push_back(synth.mFrame);
	return frames;
}

float steady(int aElement, int aParameter)
{
	return SPEECH_ELEMENTS[aElement].mParameters[aParameter].mSteady;
}
const ElementParameter &param(int aElement, int aParameter)
{
	return SPEECH_ELEMENTS[aElement].mParameters[aParameter];
}
} // namespace

TEST(KlattElements, TheHigherRankDecidesEachJunction)
{
	constexpr int S = 25, M = 20, AA = ELEMENT_AA, I = 46;
	// A one-frame element shows its start boundary: the dominant side's fixed value plus its proportion
	// of the other side's steady value, whichever side the dominant element is on.
	struct Case
	{
		const char *mWhat;
		int mPrevious, mCurrent;
		float mF2;
	};
	const Case cases[] = {
		{"vowel after s: s ramps into the vowel", S, AA,
			param(S, PARAM_F2).mFixed + param(S, PARAM_F2).mProportion * steady(AA, PARAM_F2) / 100},
		{"s after a vowel: the same boundary from inside s", AA, S,
			param(S, PARAM_F2).mFixed + param(S, PARAM_F2).mProportion * steady(AA, PARAM_F2) / 100},
		{"vowel after m: m's locus", M, AA,
			param(M, PARAM_F2).mFixed + param(M, PARAM_F2).mProportion * steady(AA, PARAM_F2) / 100},
		{"m after a vowel: no internal ramp, m jumps to its own value", AA, M, steady(M, PARAM_F2)},
		{"two vowels: equal ranks, the earlier one decides with its external frames", AA, I,
			param(AA, PARAM_F2).mFixed + param(AA, PARAM_F2).mProportion * steady(I, PARAM_F2) / 100},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.mWhat);
		const std::vector<KlattFrame> frames = lastFrames({{c.mPrevious, 10, 0}, {c.mCurrent, 1, 0}});
		ASSERT_EQ(frames.size(), 2u);
		EXPECT_EQ(frames[1].mFormant2Hz, (int)c.mF2);
	}

	// A long vowel between s and END: it starts at s's boundary, holds its steady value, and ends at END's
	// (END's formants have no ramp: the vowel's value holds to its last frame).
	const std::vector<KlattFrame> vowel = lastFrames({{S, 10, 0}, {AA, 30, 0}});
	EXPECT_EQ(vowel[1].mFormant2Hz, (int)steady(AA, PARAM_F2));
	EXPECT_EQ(vowel[1].mFormant1Hz, (int)steady(AA, PARAM_F1));
	// Before END the amplitudes fall over END's external frames; before s (no amplitude ramps) they hold,
	// with the offset of the frame added.
	EXPECT_LT(vowel[1].mParallel1Db, (int)steady(AA, PARAM_A1) + KLATT_PARAMETER_DB_OFFSET);
	const std::vector<KlattFrame> between = lastFrames({{S, 10, 0}, {AA, 30, 0}, {S, 10, 0}});
	EXPECT_EQ(between[1].mParallel1Db, (int)steady(AA, PARAM_A1) + KLATT_PARAMETER_DB_OFFSET);
	EXPECT_EQ(between[1].mBypassDb, (int)steady(AA, PARAM_BYPASS) + KLATT_PARAMETER_DB_OFFSET);
	EXPECT_EQ(between[1].mVoicingDb, (int)steady(AA, PARAM_VOICING));
	EXPECT_EQ(between[0].mFricationDb, (int)steady(S, PARAM_FRICATION));

	// The vowel's last frame before s is on s's ramp: its external length decides how far it got.
	const std::vector<KlattFrame> before = lastFrames({{AA, 20, 0}, {S, 10, 0}});
	const float middle = steady(AA, PARAM_F2);
	const float target = param(S, PARAM_F2).mFixed + param(S, PARAM_F2).mProportion * middle / 100;
	const int ramp = param(S, PARAM_F2).mExternalFrames;
	EXPECT_EQ(before[0].mFormant2Hz, (int)(middle + (float)(ramp - 1) / (float)ramp * (target - middle)));
}

TEST(KlattElements, EachPlaceStartsTheSecondFormantAtItsLocus)
{
	// The vowel's first frame after a release: near the vowel's own second formant after a labial,
	// at or just above it after a velar, drawn towards 1.8 kHz after an alveolar.
	constexpr int PZ = 4, TZ = 7, KZ = 10, BZ = 13, DZ = 16, GZ = 19, EE = 53, UU = 57;
	enum Place
	{
		LABIAL,
		ALVEOLAR,
		VELAR
	};
	struct Release
	{
		int mElement;
		Place mPlace;
	};
	for (const Release release : {Release{PZ, LABIAL}, Release{BZ, LABIAL}, Release{TZ, ALVEOLAR}, Release{DZ, ALVEOLAR},
			 Release{KZ, VELAR}, Release{GZ, VELAR}})
		for (const int vowel : {EE, (int)ELEMENT_AA, UU})
		{
			SCOPED_TRACE(std::string(SPEECH_ELEMENTS[vowel].mName) + " after " + SPEECH_ELEMENTS[release.mElement].mName);
			const float onset = (float)lastFrames({{release.mElement, 2, 0}, {vowel, 1, 0}})[1].mFormant2Hz;
			const float own = steady(vowel, PARAM_F2);
			switch (release.mPlace)
			{
			case LABIAL:
				EXPECT_NEAR(onset, own, 0.12f * own);
				break;
			case VELAR:
				EXPECT_GE(onset, own);
				EXPECT_LE(onset, own + 300);
				break;
			case ALVEOLAR:
				// At least 40 % of the way from the vowel's own value towards 1.8 kHz.
				EXPECT_GE((onset - own) * (1800 - own), 0.4f * (1800 - own) * (1800 - own));
				break;
			}
		}
}

TEST(KlattElements, AStopClosesAsFastAsItOpens)
{
	// The second and third formants of the vowel beside a stop move over as many frames into its
	// closure (the closure's external frames) as out of its release (the release's external frames).
	constexpr int P = 2, PZ = 4, T = 5, TZ = 7, K = 8, KZ = 10, B = 11, BZ = 13, D = 14, DZ = 16, G = 17, GZ = 19,
				  CH = 36, CI = 37, J = 38, JY = 39;
	struct Stop
	{
		int mClosure, mRelease;
	};
	for (const Stop stop : {Stop{P, PZ}, Stop{T, TZ}, Stop{K, KZ}, Stop{B, BZ}, Stop{D, DZ}, Stop{G, GZ}, Stop{CH, CI},
			 Stop{J, JY}})
		for (const int formant : {(int)PARAM_F2, (int)PARAM_F3})
		{
			SCOPED_TRACE(std::string(SPEECH_ELEMENTS[stop.mClosure].mName) + " formant parameter " + std::to_string(formant));
			EXPECT_EQ(param(stop.mClosure, formant).mExternalFrames, param(stop.mRelease, formant).mExternalFrames);
		}
}

TEST(KlattElements, AVowelsFirstFormantFallsLessIntoAVoicelessConsonant)
{
	// The glottis opens as a voiceless closure or fricative forms, so the voice stops before the
	// first formant has fallen far; beside a voiced consonant it falls on towards the closure.
	constexpr int P = 2, T = 5, K = 8, B = 11, D = 14, G = 17, F = 23, TH = 24, SH = 26, V = 29, DH = 31, ZH = 35,
				  CH = 36, J = 38;
	struct Pair
	{
		int mVoiceless, mVoiced;
	};
	for (const Pair pair : {Pair{P, B}, Pair{T, D}, Pair{K, G}, Pair{CH, J}, Pair{F, V}, Pair{TH, DH}, Pair{SH, ZH}})
		for (const int vowel : {(int)ELEMENT_AA, 47, 49})
		{
			SCOPED_TRACE(std::string(SPEECH_ELEMENTS[vowel].mName) + " before " + SPEECH_ELEMENTS[pair.mVoiceless].mName);
			const int voiceless = lastFrames({{vowel, 20, 0}, {pair.mVoiceless, 10, 0}})[0].mFormant1Hz;
			const int voiced = lastFrames({{vowel, 20, 0}, {pair.mVoiced, 10, 0}})[0].mFormant1Hz;
			EXPECT_GT(voiceless, voiced);
			EXPECT_GE((float)voiceless, 0.8f * steady(vowel, PARAM_F1));
		}
}

TEST(KlattElements, AZeroLengthElementSaysNothingAndBecomesThePrevious)
{
	const unsigned char bytes[] = {ELEMENT_QQ, 0, 0};
	KlattSynthesizer synth;
	synth.setBaseParams(KLATT_DEFAULT_FREQUENCY, KLATT_DEFAULT_SPEED, KLATT_DEFAULT_DECLINATION, KW_SQUARE);
	synth.startElements(3, bytes);
	short buffer[16];
	EXPECT_EQ(synth.synthesizeElement(buffer, 16), 0);
	EXPECT_EQ(synth.mPreviousElement, &SPEECH_ELEMENTS[ELEMENT_QQ]);
	EXPECT_EQ(synth.synthesizeElement(buffer, 16), -1);
}

TEST(KlattElements, DbToLinear)
{
	struct Case
	{
		int mIndex;
		float mValue;
	};
	for (const Case c : {Case{-1000, 0}, Case{-16, 0}, Case{0, 0}, Case{12, 0}, Case{13, 0.006f}, Case{57, 1.024f},
			 Case{63, 2.048f}, Case{87, 32.767f}, Case{88, 32.767f}, Case{100000, 32.767f}})
		EXPECT_FLOAT_EQ(dbToLinear(c.mIndex), c.mValue) << c.mIndex;
}
