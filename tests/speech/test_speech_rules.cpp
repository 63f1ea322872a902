// English text to phonemes: the rule table's shape, the rule matcher, words, numbers, spelling,
// punctuation, bracketed phonemes, the diagnostics, and odd or very long text.
#include "cantabo_speech_rules.h"
#include "cantabo_speech_ruletable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Cantabo;

namespace
{
std::string say(const char *aText, PhonemeStress aStress = STRESS_UNMARKED)
{
	GrowableByteArray out;
	textToPhonemes(aText, out, aStress);
	return std::string((const char *)out.mData, (size_t)out.mUsed);
}

std::string sayStressed(const char *aText) { return say(aText, STRESS_MARKED); }

std::string sayWord(const char *aWord)
{
	GrowableByteArray out;
	wordToPhonemes(aWord, (int)std::strlen(aWord), out);
	return std::string((const char *)out.mData, (size_t)out.mUsed);
}

int groupSize(int aGroup)
{
	int n = 0;
	for (const PhonemeRule *rule = phonemeRuleGroup(aGroup); rule->mMatch; rule++)
		n++;
	return n;
}

struct Row
{
	const char *mLeft, *mMatch, *mRight, *mOutput;
};

void expectRow(const PhonemeRule &aRule, const Row &aRow)
{
	ASSERT_NE(aRule.mMatch, nullptr);
	EXPECT_STREQ(aRule.mLeft, aRow.mLeft) << aRow.mMatch;
	EXPECT_STREQ(aRule.mMatch, aRow.mMatch);
	EXPECT_STREQ(aRule.mRight, aRow.mRight) << aRow.mMatch;
	EXPECT_STREQ(aRule.mOutput, aRow.mOutput) << aRow.mMatch;
}
} // namespace

TEST(SpeechRuleTable, GroupsHaveTheirSizesAndEndWithTheLetterAlone)
{
	const int sizes[PHONEME_RULE_GROUPS] = {10, 34, 6, 11, 10, 52, 2, 10, 6, 31, 1, 2, 5, 3,
	                                        9,  48, 5, 3,  2,  23, 26, 35, 2, 12, 1, 11, 1};
	int total = 0;
	for (int g = 0; g < PHONEME_RULE_GROUPS; g++)
	{
		EXPECT_EQ(groupSize(g), sizes[g]) << "group " << g;
		total += groupSize(g);
		const PhonemeRule *rule = phonemeRuleGroup(g);
		for (const PhonemeRule *r = rule; r->mMatch; r++)
		{
			// Match strings are upper case and belong to their group's letter.
			if (g > 0)
			{
				EXPECT_EQ(r->mMatch[0], 'A' + g - 1) << r->mMatch;
			}
			for (const char *c = r->mMatch; *c; c++)
				EXPECT_FALSE(*c >= 'a' && *c <= 'z') << r->mMatch;
		}
		if (g > 0)
		{
			const PhonemeRule &last = rule[sizes[g] - 1];
			const char letter[2] = {(char)('A' + g - 1), 0};
			EXPECT_STREQ(last.mMatch, letter);
			EXPECT_STREQ(last.mLeft, "");
			EXPECT_STREQ(last.mRight, "");
		}
	}
	EXPECT_EQ(total, PHONEME_RULE_COUNT);
	EXPECT_EQ(phonemeRuleGroup(-1), nullptr);
	EXPECT_EQ(phonemeRuleGroup(PHONEME_RULE_GROUPS), nullptr);
}

TEST(SpeechRuleTable, StatedRowsStandAsGiven)
{
	const Row group0[] = {{"", " ", "", " "},      {"", "-", "", ""},     {".", "'S", "", "z"},
	                      {"#:.E", "'S", "", "z"}, {"#", "'S", "", "z"},  {"", "'", "", ""},
	                      {"", ",", "", " "},      {"", ".", "", " "},    {"", "?", "", " "},
	                      {"", "!", "", " "}};
	for (int i = 0; i < 10; i++)
		expectRow(phonemeRuleGroup(0)[i], group0[i]);

	const Row groupA[] = {
		{"", "A", " ", "@"},         {" ", "ARE", " ", "0r"},    {" ", "AR", "O", "@r"},
		{"", "AR", "#", "er"},       {"^", "AS", "#", "eIs"},    {"", "A", "WA", "@"},
		{"", "AW", "", "O"},         {" :", "ANY", "", "eni"},   {"", "A", "^+#", "eI"},
		{"#:", "ALLY", "", "@li"},   {" ", "AL", "#", "@l"},     {"", "AGAIN", "", "@gen"},
		{"#:", "AG", "E", "IdZ"},    {"", "A", "^+:#", "&"},     {" :", "A", "^+ ", "eI"},
		{"", "A", "^%", "eI"},       {" ", "ARR", "", "@r"},     {"", "ARR", "", "&r"},
		{" :", "AR", " ", "0r"},     {"", "AR", " ", "3"},       {"", "AR", "", "0r"},
		{"", "AIR", "", "er"},       {"", "AI", "", "eI"},       {"", "AY", "", "eI"},
		{"", "AU", "", "O"},         {"#:", "AL", " ", "@l"},    {"#:", "ALS", " ", "@lz"},
		{"", "ALK", "", "Ok"},       {"", "AL", "^", "Ol"},      {" :", "ABLE", "", "eIb@l"},
		{"", "ABLE", "", "@b@l"},    {"", "ANG", "+", "eIndZ"},  {"^", "A", "^#", "eI"},
		{"", "A", "", "&"}};
	for (int i = 0; i < 34; i++)
		expectRow(phonemeRuleGroup(1)[i], groupA[i]);

	const PhonemeRule *e = phonemeRuleGroup(5);
	expectRow(e[0], {"#:", "E", " ", ""});
	expectRow(e[1], {"':^", "E", " ", ""});
	expectRow(e[2], {" :", "E", " ", "i"});
	expectRow(e[3], {"#", "ED", " ", "d"});
	expectRow(e[51], {"", "E", "", "e"});

	// The S rows stand in this order among the group's rules; the last one closes the group.
	const Row sRows[] = {{"#", "S", "#", "z"}, {"#:^#", "S", " ", "s"}, {"", "S", "C+", ""}, {"", "S", "", "s"}};
	const PhonemeRule *s = phonemeRuleGroup(19);
	int found = 0;
	for (int i = 0; i < 23 && found < 4; i++)
		if (!std::strcmp(s[i].mLeft, sRows[found].mLeft) && !std::strcmp(s[i].mRight, sRows[found].mRight) &&
		    !std::strcmp(s[i].mMatch, "S") && !std::strcmp(s[i].mOutput, sRows[found].mOutput))
			found++;
	EXPECT_EQ(found, 4);
	expectRow(s[22], sRows[3]);

	// Every letter group's match strings, in their order: the contexts and outputs of groups B to Z
	// may be tuned, but which letters each rule takes and in what order stay as they are.
	const char *matches[26] = {
		nullptr,
		"BE BEING BOTH BUS BUIL B",
		"CH CH CH CI CI CI CI C CK COM C",
		"DED D D DE DO DOES DOING DOW DU D",
		"E E E ED E EV E ERI ERI ER ER ER EVEN E EW EW EW EW EW EW EW EW EW EW EW EW E ES ES ES ES "
		"ES ES ES ES E ELY EMENT EFUL EE EARN EAR EAD EA EA EA EIGH EI EYE EY EU E",
		"FUL F",
		"GIV G GE GGES GG G G GREAT GH G",
		"HAV HERE HOUR HOW H H",
		"IAIN ING IN I IN IER IED IED IEN IE I I IE I IR IZ IS I I I I I IR IGH ILD IGN IGN IGN "
		"IQUE I I",
		"J",
		"K K",
		"LO L L LEAD L",
		"MOV MM M",
		"NG NG NG NGL NG NK NOW NG N",
		"OF OROUGH OR ORS OR ONE OW OVER OV O O O OL OUGHT OUGH OU OU OUS OUR OULD OU OUP OU OY "
		"OING OI OOR OOK OOD OO O O OA ONLY ONCE ON'T O O O ON ON ON O OF OTHER OSS OM O",
		"PH PEOP POW PUT P",
		"QUAR QU Q",
		"RE R",
		"SH SION SOME SUR SUR SU SSU SED S SAID SION S S S S S S S SCH S SM SN S",
		"THE TO THAT THIS THEY THERE THER THEIR THAN THEM THESE THEN THROUGH THOSE THOUGH THUS TH "
		"TED TI TI TI TIEN TUR TU TWO T",
		"UN UN UPON UR UR UR UR UR UR UR UR UR UR UR UR UR U U UY U U U U U U U U U U U U U U U U",
		"VIEW V",
		"WERE WA WA WHERE WHAT WHOL WHO WH WAR WOR WR W",
		"X",
		"YOUNG YOU YES Y Y Y Y Y Y Y Y",
		"Z",
	};
	for (int g = 2; g <= 26; g++)
	{
		std::string joined;
		for (const PhonemeRule *r = phonemeRuleGroup(g); r->mMatch; r++)
			joined += (joined.empty() ? "" : " ") + std::string(r->mMatch);
		EXPECT_EQ(joined, matches[g - 1]) << "group " << (char)('A' + g - 1);
	}
}

TEST(SpeechRuleMatcher, ContextCharactersPassWhatTheyStandFor)
{
	struct Case
	{
		PhonemeRule mRule;
		const char *mWork;
		int mPosition;
		int mExpected;
	};
	const Case cases[] = {
		{{"#", "S", "#", ""}, " EASY ", 3, -1},      // Y is not a vowel
		{{"#", "S", "#", ""}, " ROSE ", 3, 1},
		{{"#", "S", "#", ""}, " AEIOUSA ", 6, 1},    // # passes every vowel of a run
		{{" #", "S", "", ""}, " AEIOUS ", 6, 1},
		{{" :", "A", "", ""}, " STRAP ", 4, 1},      // : passes every consonant of a run
		{{" :", "A", "", ""}, " AP ", 1, 1},         // ... or none
		{{" ^", "A", "", ""}, " STRAP ", 4, -1},     // ^ is exactly one consonant
		{{"", "A", "^^^", ""}, " ASTR ", 1, 1},
		{{".", "A", "", ""}, " BA ", 2, 1},          // . a voiced consonant
		{{".", "A", "", ""}, " PA ", 2, -1},
		{{"", "C", "+", ""}, " CY ", 1, 1},          // + a front vowel: E, I, Y
		{{"", "C", "+", ""}, " CA ", 1, -1},
		{{"", "L", "%", ""}, " LE ", 1, 1},          // % a suffix: E, ED, ER, ES, ELY, ING
		{{"", "L", "% ", ""}, " LELY ", 1, 1},
		{{"", "L", "% ", ""}, " LED ", 1, 1},
		{{"", "L", "% ", ""}, " LER ", 1, 1},
		{{"", "L", "% ", ""}, " LES ", 1, 1},
		{{"", "L", "% ", ""}, " LING ", 1, 1},
		{{"", "L", "% ", ""}, " LEX ", 1, -1},
		{{"", "L", "%", ""}, " LIN ", 1, -1},
		{{"", "L", "%", ""}, " L", 1, -1},           // the suffix test stops at the end
		{{"'", "S", "", ""}, " IT'S ", 4, 1},
		{{"", "ARE", " ", ""}, " ARE ", 1, 3},
		{{"", "ARE", "", ""}, " AR", 1, -1},         // a match longer than what is left
		{{"X", "A", "", ""}, " A ", 1, -1},          // a left context before the word's start
	};
	for (const Case &c : cases)
		EXPECT_EQ(phonemeRuleFits(c.mRule, c.mWork, c.mPosition), c.mExpected)
			<< c.mRule.mLeft << "|" << c.mRule.mMatch << "|" << c.mRule.mRight << " in '" << c.mWork << "'";
}

TEST(SpeechRules, WordsAndBracketsGiveTheirPhonemes)
{
	struct Case
	{
		const char *mText;
		const char *mPhonemes;
	};
	const Case cases[] = {
		{"a", "@  "},                     // the first A rule
		{"[h@'loU]", "h@'loU "},          // bracketed phonemes verbatim
		{"Hello, world!", "heloU   w3ld  ."},
		{"the cat", "D@  k&t  "},
		{"make", "meIk  "},
		{"makes", "meIks  "},
		{"times", "taImz  "},
		{"places", "pleIsIz  "},
		{"called", "kOld  "},
		{"picked", "pIkt  "},
		{"needed", "nidId  "},
		{"nation", "neIS@n  "},
		{"thousand", "TaUz&nd  "},
		{"hundred", "hVndr@d  "},
		{"nineteen", "naIntin  "},
		{"seven", "sev@n  "},
		{"butter", "bVt3  "},             // a doubled consonant is said once
		{"catch", "k&tS  "},
		{"don't", "doUnt  "},
		{"John's", "dZ0nz  "},
		{"well-known", "welknoUn  "},
	};
	for (const Case &c : cases)
		EXPECT_EQ(say(c.mText), c.mPhonemes) << c.mText;
	// In text a group without its ] is not verbatim: its [ is spelled; a word given alone still is.
	EXPECT_EQ(say("[abc"), say("open bracket") + say("abc"));
	EXPECT_EQ(sayWord("[h@'loU"), "h@'loU ");
	EXPECT_EQ(sayWord("[]"), " ");
}

TEST(SpeechRules, MarkedStressFallsOnTheSyllableEnglishStresses)
{
	struct Case
	{
		const char *mText;
		const char *mPhonemes;
	};
	const Case cases[] = {
		{"kettle", "k+et@l  "},             // the first syllable of a root
		{"the kettle is", "D@  k+et@l  Iz  "}, // words of grammar stay unstressed
		{"about", "&b+aUt  "},              // a prefix seldom stressed
		{"tonight", "tVn+aIt  "},
		{"anything", "+eniTIN  "},          // a- before a consonant and a y is none
		{"remembering", "rim+emb3IN  "},    // neutral endings do not move it
		{"information", "InfOrm+eIS@n  "}, // the syllable before -tion
		{"economic", "ek@n+@mIk  "},       // and before -ic
		{"cities", "s+Itiz  "},             // a plural in -ies keeps its y's syllable
		{"places", "pl+eIsIz  "},           // the -es of places is a syllable of its own
		{"fourteen", "fOrt+in  "},          // -teen, -self, -ee take it themselves
		{"themselves", "Tems+elvz  "},
		{"however", "haU+ev3  "},
		{"14", "fOrt+in  "},                // numbers said in words are words too
		{"[h@loU]", "h@loU "},              // phonemes in brackets come as they are
	};
	for (const Case &c : cases)
		EXPECT_EQ(sayStressed(c.mText), c.mPhonemes) << c.mText;
	// Letters spelled by name stay unstressed; unmarked, the rules alone speak.
	EXPECT_EQ(sayStressed("NASA"), say("NASA"));
	EXPECT_EQ(say("information"), "InfOrmeIS@n  ");
}

// Spellings whose sound depends on the letters around them, each case standing for a family of
// words: these catch a rule that fires too early or too late in its group.
TEST(SpeechRules, SpellingPatternsGiveAmericanSounds)
{
	struct Case
	{
		const char *mWord;
		const char *mPhonemes;
	};
	const Case cases[] = {
		// long o is oU; a suffix must end the word before a vowel is said long or a final -le as @l
		{"throw", "TroU  "}, {"pillow", "pIloU  "}, {"zero", "zIroU  "}, {"open", "oUp@n  "},
		{"moment", "moUm@nt  "}, {"model", "m0del  "}, {"problem", "pr0blem  "}, {"table", "teIb@l  "},
		// u of foot; a y that belongs to the vowel before it
		{"push", "pUS  "}, {"pull", "pUl  "}, {"full", "fUl  "}, {"buy", "baI  "}, {"guy", "gaI  "},
		{"boy", "boI  "},
		// a y after a consonant inside a word: ee, and eye in the -ify verbs
		{"everything", "ev3iTIN  "}, {"justify", "dZVst@faI  "},
		// a final s after a vowel letter: voiced in the short words that end in -as and -is
		{"as", "&z  "}, {"is", "Iz  "}, {"plus", "plVs  "}, {"us", "Vs  "},
		// short and reduced vowels after a stressed syllable
		{"active", "&ktIv  "}, {"office", "Of@s  "}, {"president", "prezId@nt  "}, {"forest", "fOr@st  "},
		{"biggest", "bIg@st  "}, {"figure", "fIgj3  "}, {"failure", "feIlj3  "}, {"injured", "IndZ3d  "},
		{"popular", "p0pj@l3  "}, {"different", "dIf3@nt  "}, {"every", "ev3i  "}, {"answered", "&nsw3d  "},
		{"careful", "kerf@l  "}, {"helpful", "helpf@l  "}, {"control", "k@ntr0l  "}, {"goodness", "gUdn@s  "},
		{"matches", "m&tS@z  "}, {"answering", "&nsw3IN  "},
		// ... and the first syllable's own vowel
		{"very", "veri  "}, {"from", "frVm  "}, {"quiet", "kwaI@t  "}, {"signed", "saInd  "},
		{"island", "aIl&nd  "}, {"rise", "raIz  "}, {"rising", "raIzIN  "}, {"child", "tSaIld  "},
		{"children", "tSIldr@n  "},
		// i before a vowel, silent gh, ng before a front vowel, war-
		{"million", "mIlj@n  "}, {"radio", "reIdioU  "}, {"caught", "kOt  "},
		{"daughter", "dOt3  "}, {"passenger", "p&s@ndZ3  "}, {"war", "wOr  "}, {"aware", "@wer  "},
		{"software", "sOftwer  "},
		// weighed against the pronouncing dictionary by word use: -ity and -ily after a syllable are
		// reduced, a first-syllable i before y is not
		{"family", "feIm@li  "}, {"ability", "&bIl@ti  "}, {"easily", "iz@li  "}, {"city", "sIti  "},
		// the u of -gue after a vowel is silent, that of argue is not; u before ll after a consonant
		// is the u of foot
		{"league", "lig  "}, {"colleagues", "k0ligz  "}, {"argue", "0rgju  "}, {"bull", "bUl  "},
		// du after a vowel before an a says dZu; at the start of a word it stays du
		{"education", "edZukeIS@n  "}, {"individual", "IndIvIdZu@l  "}, {"gradual", "greIdZu@l  "},
		{"dual", "du@l  "},
		// a first-syllable i before a final e or -es says aI; ie within a word says i
		{"tie", "taI  "}, {"lies", "laIz  "}, {"tries", "traIz  "}, {"field", "fild  "},
		// ew between two syllables is the silent e that ends a compound's first part, and w
		{"homework", "h0mwOrk  "}, {"likewise", "laIkwaIz  "}, {"few", "fju  "}, {"news", "nuz  "},
		// a first-syllable i before another vowel says aI, a later one i (radio above)
		{"trial", "traI@l  "}, {"giant", "dZaI&nt  "}, {"opinion", "0pIni@n  "},
		// -ment after a syllable that ends in a silent e; the e of element is said
		{"movement", "muvm@nt  "}, {"element", "elem@nt  "},
		// -est after a syllable that begins with a consonant is reduced; after a prefix that
		// begins the word with a vowel it keeps its e
		{"honest", "hVn@st  "}, {"interest", "Int3@st  "}, {"invest", "Invest  "}, {"arrest", "@rest  "},
	};
	for (const Case &c : cases)
		EXPECT_EQ(sayWord(c.mWord), c.mPhonemes) << c.mWord;
}

TEST(SpeechRules, NumbersAreSaidInWords)
{
	struct Case
	{
		const char *mText;
		const char *mWords;
	};
	const Case cases[] = {
		{"-12.05", "minus twelve point zero five"},
		{"1984", "nineteen hundred eighty four"},
		{"2001", "two thousand and one"},
		{"1000000", "one million"},
		{"105", "one hundred five"},
		{"-0.5", "minus zero point five"},
		{"1999", "nineteen hundred ninety nine"},
		{"3.14", "three point one four"},
		{"0", "zero"},
		{"007", "seven"},
		{"1050", "one thousand and fifty"},
		{"1100", "eleven hundred"},
		{"2000", "two thousand"},
		{"1000000005", "one billion and five"},
		{"2000000100", "two billion one hundred"},
		{"1000099", "one million and ninety nine"},
		{"2147483647", "two billion one hundred forty seven million four hundred eighty three thousand "
		               "six hundred forty seven"},
		{"-2147483648", "minus two billion one hundred forty seven million four hundred eighty three "
		                "thousand six hundred forty eight"},
		// Beyond 32 bits: digit by digit, the sign kept.
		{"2147483648", "two one four seven four eight three six four eight"},
		{"-2147483649", "minus two one four seven four eight three six four nine"},
		{"3.", "three ."},
		{"1.2.3", "one point two . three"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(say(c.mText), say(c.mWords)) << c.mText;

	GrowableByteArray out;
	EXPECT_GT(numberToPhonemes(INT32_MIN, out), 0);
	EXPECT_EQ(std::string((const char *)out.mData, (size_t)out.mUsed), say("-2147483648"));
}

TEST(SpeechRules, AbbreviationsAndOddCharactersAreSpelled)
{
	struct Case
	{
		const char *mText;
		const char *mNames;
	};
	const Case cases[] = {
		{"USA", "you es ay"},
		{"U.S.A.", "you es ay."},          // the dots between the letters are not read out
		{"NASA", "en ay es ay"},
		{"McDonald", "em see dee ohe en ay ell dee"},
		{"Mrs", "em are es"},
		{"abc123", "ay bee see one two three"},
		{"XY9", "eks why nine"},
		{"#", "hash"},
		{"a+b", "a plus b"},
		{"caf\xc3\xa9", "see ay eff"},     // bytes above 127 have no name
		{"\x80\xff", ""},
		{"\x01\x02\x1f", ""},               // control bytes neither
		{"tab\there", "tab here"},
		{"x;z", "eks zed"},
		{"(one) \"two\": three - four", "one two three four"},
	};
	for (const Case &c : cases)
	{
		// Pauses of the punctuation aside, the spelling says the names.
		std::string got = say(c.mText), want = say(c.mNames);
		auto squeeze = [](std::string aText) {
			std::string out;
			for (char ch : aText)
				if (ch != ' ')
					out += ch;
			return out;
		};
		EXPECT_EQ(squeeze(got), squeeze(want)) << c.mText;
	}
	EXPECT_EQ(say("USA"), "ju  es  eI  ");
	EXPECT_EQ(say("a, b"), say("a") + " " + say("b"));
	EXPECT_EQ(say("yes!no?maybe."), say("yes") + "." + say("no") + "." + say("maybe") + ".");

	struct Spelled
	{
		const char *mWord;
		bool mSpelled;
	};
	const Spelled words[] = {{"NASA", true},  {"McDonald", true}, {"Mrs", true},   {"Hello", false},
	                         {"well-Known", false}, {"hello", false}, {"rhythm", false}, {"nth", true},
	                         {"I", true},     {"a", false}};
	for (const Spelled &w : words)
		EXPECT_EQ(isSpelledWord(w.mWord, (int)std::strlen(w.mWord)), w.mSpelled) << w.mWord;
}

TEST(SpeechRules, EveryWordEndsWithTwoSpacesAndCountsWhatItAdds)
{
	for (const char *word : {"cat", "house", "strength", "a", "i"})
	{
		GrowableByteArray out;
		const int n = wordToPhonemes(word, (int)std::strlen(word), out);
		ASSERT_GE(out.mUsed, 2);
		EXPECT_EQ(n, out.mUsed);
		EXPECT_EQ(out.mData[out.mUsed - 1], ' ');
		EXPECT_EQ(out.mData[out.mUsed - 2], ' ');
	}
	GrowableByteArray out;
	const int first = textToPhonemes("one two", out);
	const int second = textToPhonemes("three", out);
	EXPECT_EQ(first + second, out.mUsed);
	EXPECT_EQ(textToPhonemes(nullptr, out), 0);
	EXPECT_EQ(textToPhonemes("", out), 0);
}

TEST(SpeechRules, DiagnosticsGoToStandardError)
{
	testing::internal::CaptureStderr();
	const std::string phonemes = sayWord("x#y");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Can't find rule for: '#' in \" X#Y \"\n");
	EXPECT_EQ(phonemes, "ksI  ");  // the letters either side are still said

	const PhonemeRule badLeft = {"&", "A", "", "x"};
	const PhonemeRule badRight = {"", "A", "=", "x"};
	testing::internal::CaptureStderr();
	EXPECT_EQ(phonemeRuleFits(badLeft, " A ", 1), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad char in left rule: '&'\n");
	testing::internal::CaptureStderr();
	EXPECT_EQ(phonemeRuleFits(badRight, " A ", 1), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad char in right rule:'='\n");

	// Ordinary text never reaches a diagnostic: the table's own contexts are all defined.
	testing::internal::CaptureStderr();
	say("The quick brown fox jumps over the lazy dog's back; don't you think so, Mr. O'Neil?");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SpeechRules, AnyTextEndsInPhonemesOfTheAlphabet)
{
	// What the synthesizer reads: phoneme letters, spaces and the end mark. Bracketed groups aside,
	// nothing of the text's own bytes leaks through.
	const std::string alphabet = " .%&@03ADINORSTUVZabdefghijklmnoprstuvwxz";
	uint32_t seed = 12345;
	std::string text(100000, ' ');
	for (char &c : text)
	{
		seed = seed * 1664525u + 1013904223u;
		c = (char)(1 + (seed >> 24) % 255);
		if (c == '[')
			c = '{';
	}
	const std::string digits(100000, '7');
	const std::string letters = std::string(50000, 'a') + std::string(50000, 'i');
	for (const std::string &t : {text, digits, letters, std::string(100000, '-'), std::string(100000, ']')})
	{
		testing::internal::CaptureStderr();
		const std::string out = say(t.c_str());
		const std::string stressed = sayStressed(t.c_str());
		testing::internal::GetCapturedStderr();
		EXPECT_FALSE(out.empty());
		EXPECT_EQ(out.find_first_not_of(alphabet), std::string::npos);
		EXPECT_EQ(stressed.find_first_not_of(alphabet + "+"), std::string::npos);
	}
	// Unbalanced brackets: an open one without a close is spelled, a close one too.
	EXPECT_EQ(say("[[[").find_first_not_of(alphabet), std::string::npos);
	EXPECT_EQ(say("]"), say("close bracket"));
	EXPECT_EQ(say("[a] [b"), "a " + say("open bracket") + say("b"));
}

TEST(GrowableByteArray, GrowsByDoublingStepsAndZeroesNewBytes)
{
	GrowableByteArray bytes;
	EXPECT_EQ(bytes.slotAt(-1), nullptr);
	unsigned char *slot = bytes.slotAt(0);
	ASSERT_NE(slot, nullptr);
	EXPECT_EQ(bytes.mAllocated, 128);
	EXPECT_EQ(bytes.mUsed, 1);
	// 128 + 256 + 512 = 896 is the first size past position 500.
	ASSERT_NE(bytes.slotAt(500), nullptr);
	EXPECT_EQ(bytes.mAllocated, 896);
	EXPECT_EQ(bytes.mGrowStep, 1024);
	EXPECT_EQ(bytes.mUsed, 501);
	for (int i = 0; i < bytes.mAllocated; i++)
		EXPECT_EQ(bytes.mData[i], 0) << i;
	ASSERT_NE(bytes.slotAt(10), nullptr);
	EXPECT_EQ(bytes.mUsed, 501);  // a slot inside leaves the used count
	for (int i = 0; i < 1000; i++)
		ASSERT_TRUE(bytes.append((unsigned char)i));
	EXPECT_EQ(bytes.mUsed, 1501);
	EXPECT_EQ(bytes.mData[501 + 999], (unsigned char)999);
	bytes.clear();
	EXPECT_EQ(bytes.mData, nullptr);
	EXPECT_EQ(bytes.mUsed, 0);
	EXPECT_EQ(bytes.mAllocated, 0);
	EXPECT_EQ(bytes.mGrowStep, 128);
}
