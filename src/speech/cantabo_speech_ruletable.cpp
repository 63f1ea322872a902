// The letter-to-sound rules of American English, in the speech synthesizer's phoneme alphabet:
// vowels I (kit) e (dress) & (trap) V (strut) 0 (lot, father) U (foot) @ (schwa) i (fleece)
// 3 (nurse) A (start) O (thought) u (goose) eI aI oI aU oU; consonants as their letters, with
// N (sing) T (thin) D (this) S (ship) Z (measure) tS (church) dZ (judge) j (yes).
// Within a group the more particular spellings come first; the last rule of a letter's group says
// the letter alone.
// Where one spelling has several sounds, the contexts were weighed by how often the words they
// decide occur: a context stays when the words it says right outweigh, by use in speech, the words
// it says wrong (so "as" and "is" voice their s while "plus" and "us" do not, and "children" keeps
// the short i that "child" loses).
// "%" passes an E whatever follows it (the E of "model" or "honest" too), so a rule that wants a
// real ending writes "% ", the suffix and the end of the word.
#include "cantabo_speech_ruletable.h"

namespace Cantabo
{
#define CLOSE_GROUP {"", nullptr, "", ""}

constexpr PhonemeRule PHONEME_RULES[PHONEME_RULE_ENTRIES] = {
	// Characters that are not letters
	{"", " ", "", " "},
	{"", "-", "", ""},
	{".", "'S", "", "z"},
	{"#:.E", "'S", "", "z"},
	{"#", "'S", "", "z"},
	{"", "'", "", ""},
	{"", ",", "", " "},
	{"", ".", "", " "},
	{"", "?", "", " "},
	{"", "!", "", " "},
	CLOSE_GROUP,

	// A
	{"", "A", " ", "@"},
	{" ", "ARE", " ", "0r"},
	{" ", "AR", "O", "@r"},
	{"", "AR", "#", "er"},
	{"^", "AS", "#", "eIs"},
	{"", "A", "WA", "@"},
	{"", "AW", "", "O"},
	{" :", "ANY", "", "eni"},
	{"", "A", "^+#", "eI"},
	{"#:", "ALLY", "", "@li"},
	{" ", "AL", "#", "@l"},
	{"", "AGAIN", "", "@gen"},
	{"#:", "AG", "E", "IdZ"},
	{"", "A", "^+:#", "&"},
	{" :", "A", "^+ ", "eI"},
	{"", "A", "^%", "eI"},
	{" ", "ARR", "", "@r"},
	{"", "ARR", "", "&r"},
	{" :", "AR", " ", "0r"},
	{"", "AR", " ", "3"},
	{"", "AR", "", "0r"},
	{"", "AIR", "", "er"},
	{"", "AI", "", "eI"},
	{"", "AY", "", "eI"},
	{"", "AU", "", "O"},
	{"#:", "AL", " ", "@l"},
	{"#:", "ALS", " ", "@lz"},
	{"", "ALK", "", "Ok"},
	{"", "AL", "^", "Ol"},
	{" :", "ABLE", "", "eIb@l"},
	{"", "ABLE", "", "@b@l"},
	{"", "ANG", "+", "eIndZ"},
	{"^", "A", "^#", "eI"},
	{"", "A", "", "&"},
	CLOSE_GROUP,

	// B
	{" ", "BE", "^#", "bI"},        // begin, behind, because
	{"", "BEING", "", "biIN"},
	{" ", "BOTH", " ", "boUT"},
	{" ", "BUS", "#", "bIz"},       // busy, business
	{"", "BUIL", "", "bIl"},        // build, built
	{"", "B", "", "b"},
	CLOSE_GROUP,

	// C
	{" ", "CH", "^", "k"},          // Christmas, chrome
	{"^E", "CH", "", "k"},          // technical
	{"", "CH", "", "tS"},
	{" S", "CI", "#", "saI"},       // science
	{"", "CI", "A", "S"},           // special, social
	{"", "CI", "O", "S"},           // precious, delicious
	{"", "CI", "EN", "S"},          // ancient, efficient
	{"", "C", "+", "s"},
	{"", "CK", "", "k"},
	{"", "COM", "% ", "kVm"},       // come, coming, become
	{"", "C", "", "k"},
	CLOSE_GROUP,

	// D
	{"#:", "DED", " ", "dId"},      // added, needed
	{".E", "D", " ", "d"},          // called, moved
	{"#:^E", "D", " ", "t"},        // picked, jumped
	{" ", "DE", "^", "dI"},         // decide, depend, describe
	{" ", "DO", " ", "du"},
	{" ", "DOES", "", "dVz"},
	{"", "DOING", "", "duIN"},
	{" ", "DOW", "", "daU"},        // down
	{"#", "DU", ":A", "dZu"},       // education, individual, graduate: du after a vowel before an a
	{"", "D", "", "d"},
	CLOSE_GROUP,

	// E
	{"#:", "E", " ", ""},
	{"':^", "E", " ", ""},
	{" :", "E", " ", "i"},
	{"#", "ED", " ", "d"},
	{"#^", "E", "T+", ""},          // nineteen, ninety, safety
	{"R", "EV", "#", "iv"},         // previous, review
	{"^R", "E", "D ", "@"},         // hundred, sacred
	{"", "ERI", "#", "Iri"},        // serious, period
	{"", "ERI", ":#", "erI"},       // America, generic; not the -ering of considering
	{" :", "ER", "+", "er"},        // very, Jerry
	{" :", "ER", "#", "Ir"},        // zero, hero
	{"", "ER", "", "3"},
	{" ", "EVEN", "", "iv@n"},
	{"#:", "E", "D ", ""},          // the -ed ending after a consonant: D says d or t
	{"#:", "EW", ":#", "w"},        // homework, elsewhere, likewise: the silent e of a compound and w
	{"T", "EW", "", "u"},
	{"D", "EW", "", "u"},
	{"N", "EW", "", "u"},
	{"L", "EW", "", "u"},
	{"R", "EW", "", "u"},
	{"S", "EW", "", "u"},
	{"Z", "EW", "", "u"},
	{"CH", "EW", "", "u"},
	{"SH", "EW", "", "u"},
	{"J", "EW", "", "u"},
	{"", "EW", "", "ju"},           // few, view
	{"#:", "E", "N", "@"},          // open, seven, student, science
	{"#:S", "ES", " ", "Iz"},       // houses
	{"#:C", "ES", " ", "Iz"},       // places
	{"#:G", "ES", " ", "Iz"},       // pages
	{"^#:^", "ES", "T", "@s"},      // honest, forest, biggest; invest and arrest keep e
	{"#:X", "ES", " ", "Iz"},       // boxes
	{"#:^H", "ES", "", "@z"},       // matches, wishes
	{"N", "ES", "^", "@s"},         // business, goodness: the -ness ending
	{"#:.", "ES", " ", "z"},        // times, lives
	{"#:", "E", "S ", ""},          // makes: S says s
	{"#:", "ELY", " ", "li"},       // lately
	{"^#:", "EMENT", "", "m@nt"},   // movement, statement: a silent e and -ment after a syllable
	{"", "EFUL", "", "f@l"},        // careful
	{"", "EE", "", "i"},
	{"", "EARN", "", "3n"},         // learn
	{" ", "EAR", "^", "3"},         // early, earth
	{"", "EAD", "", "ed"},          // head, bread
	{"", "EA", "SU", "e"},          // measure, pleasure
	{"", "EA", "TH", "e"},          // feather, weather, breath
	{"", "EA", "", "i"},
	{"", "EIGH", "", "eI"},         // eight, weigh
	{"", "EI", "", "i"},            // receive
	{" ", "EYE", "", "aI"},
	{"", "EY", "", "i"},            // key, money
	{"", "EU", "", "jU"},           // Europe
	{"", "E", "", "e"},
	CLOSE_GROUP,

	// F
	{"#:", "FUL", "", "f@l"},       // beautiful, wonderful
	{"", "F", "", "f"},
	CLOSE_GROUP,

	// G
	{"", "GIV", "", "gIv"},
	{" ", "G", "I^", "g"},          // gift, girl
	{"", "GE", "T", "ge"},          // get, forget
	{"SU", "GGES", "", "gdZes"},    // suggest
	{"", "GG", "", "g"},
	{" B#", "G", "", "g"},          // begin, began
	{"", "G", "+", "dZ"},
	{"", "GREAT", "", "greIt"},
	{"#", "GH", "", ""},            // caught, daughter, straight
	{"", "G", "", "g"},
	CLOSE_GROUP,

	// H
	{" ", "HAV", "", "h&v"},
	{"", "HERE", "", "hIr"},
	{" ", "HOUR", "", "aU3"},
	{"", "HOW", "", "haU"},
	{"", "H", "#", "h"},
	{"", "H", "", ""},              // oh, John, ghost
	CLOSE_GROUP,

	// I
	{"", "IAIN", "", "i@n"},
	{"", "ING", " ", "IN"},
	{" ", "IN", "", "In"},
	{"#:", "I", "V%", "I"},         // active, positive, negative
	{"", "IN", "D", "aIn"},         // find, kind
	{"", "IER", "", "i3"},          // easier
	{"#:R", "IED", "", "id"},       // married, carried
	{"", "IED", " ", "aId"},        // tied, cried
	{"R", "IEN", "D", "en"},        // friend
	{"", "IE", "T", "aI@"},         // diet, quiet
	{" :", "I", "% ", "aI"},        // tie, lies, tries, skies: a first-syllable i before a final e or -es
	{"#:", "I", "CE", "@"},         // office, practice, justice
	{"", "IE", "", "i"},            // field, piece
	{"", "I", "^EN", "I"},          // president, evidence, driven
	{"", "IR", "#", "aIr"},         // fire, iron
	{"", "IZ", "%", "aIz"},         // size
	{" ", "IS", "L", "aI"},         // island, isle
	{"", "I", "^%", "aI"},          // time, like, writing
	{"#:", "I", "^Y", "@"},         // family, ability, policy, easily: -ity and -ily after a syllable say @
	{"#:L", "I", "#", "j"},         // million, familiar, Italian
	{" :", "I", "#", "aI"},         // trial, giant, violent, lion: a first-syllable i before a vowel
	{"#:", "I", "#", "i"},          // media, radio, period
	{"", "IR", "", "3"},            // bird, first
	{"", "IGH", "", "aI"},
	{"", "ILD", " ", "aIld"},       // child, wild; not children
	{"", "IGN", "%", "aIn"},        // signed, designed
	{"", "IGN", " ", "aIn"},        // sign
	{"", "IGN", "^", "aIn"},        // signs, assignment
	{"", "IQUE", "", "ik"},         // unique
	{" :", "I", " ", "aI"},         // I, hi
	{"", "I", "", "I"},
	CLOSE_GROUP,

	// J
	{"", "J", "", "dZ"},
	CLOSE_GROUP,

	// K
	{" ", "K", "N", ""},            // know, knife
	{"", "K", "", "k"},
	CLOSE_GROUP,

	// L
	{"", "LO", "C#", "loU"},        // local
	{"L", "L", "", ""},             // a doubled L is one sound
	{"#:^", "L", "% ", "@l"},       // table, little, candle
	{"", "LEAD", "", "lid"},
	{"", "L", "", "l"},
	CLOSE_GROUP,

	// M
	{"", "MOV", "", "muv"},
	{"", "MM", "", "m"},
	{"", "M", "", "m"},
	CLOSE_GROUP,

	// N
	{"", "NG", "ING", "N"},         // singing, bringing
	{"E", "NG", "+", "ndZ"},        // passenger, engine, challenges
	{"", "NG", "R", "Ng"},          // hungry, angry
	{"", "NGL", "%", "Ng@l"},       // single, angle
	{"", "NG", "#", "Ng"},          // finger, language
	{"", "NK", "", "Nk"},
	{" ", "NOW", " ", "naU"},
	{"", "NG", "", "N"},
	{"", "N", "", "n"},
	CLOSE_GROUP,

	// O
	{"", "OF", " ", "@v"},
	{"", "OROUGH", "", "3oU"},      // thorough
	{"#:", "OR", " ", "3"},         // doctor, color
	{"#:", "ORS", " ", "3z"},
	{"", "OR", "", "Or"},
	{" ", "ONE", "", "wVn"},
	{"", "OW", "", "oU"},           // show, know, pillow
	{" ", "OVER", "", "oUv3"},
	{"", "OV", "", "Vv"},           // love, glove, above
	{"FR", "O", "M", "V"},          // from
	{"", "O", "^EN", "oU"},         // open, spoken, moment
	{"", "O", " ", "oU"},           // go, no, so
	{"", "OL", "D", "oUl"},         // old, told
	{"", "OUGHT", "", "Ot"},        // thought
	{"", "OUGH", "", "Vf"},         // enough, rough
	{" ", "OU", "", "aU"},          // out, our
	{"H", "OU", "S#", "aU"},        // house
	{"", "OUS", "", "@s"},          // famous
	{"", "OUR", "", "Or"},          // your, four
	{"", "OULD", "", "Ud"},         // could, would
	{"^", "OU", "^L", "V"},         // double, trouble
	{"", "OUP", "", "up"},          // group, soup
	{"", "OU", "", "aU"},           // about, cloud
	{"", "OY", "", "oI"},
	{"", "OING", "", "oUIN"},
	{"", "OI", "", "oI"},
	{"", "OOR", "", "Or"},          // door, floor
	{"", "OOK", "", "Uk"},          // book, cook
	{"", "OOD", "", "Ud"},          // good, wood
	{"", "OO", "", "u"},
	{"", "O", "^% ", "oU"},         // home, notes: after OY, which takes the Y
	{"", "O", "E", "oU"},           // toe, goes
	{"", "OA", "", "oU"},           // boat, road
	{" ", "ONLY", "", "oUnli"},
	{" ", "ONCE", "", "wVns"},
	{"", "ON'T", "", "oUnt"},       // don't, won't
	{"C", "O", "N", "@"},           // control, condition
	{"", "O", "NG", "O"},           // long, song
	{" :^", "O", "N", "V"},         // son, month, front
	{"I", "ON", "", "@n"},          // nation, onion
	{"#:", "ON", " ", "@n"},        // lemon, button
	{"#^", "ON", "", "@n"},         // second, London
	{"", "O", "ST ", "oU"},         // most, post
	{"", "OF", "^", "Of"},          // soft, often
	{"", "OTHER", "", "VD3"},       // other, mother
	{"", "OSS", " ", "Os"},         // cross, loss
	{"#:^", "OM", "", "@m"},        // freedom, bottom
	{"", "O", "", "0"},
	CLOSE_GROUP,

	// P
	{"", "PH", "", "f"},
	{"", "PEOP", "", "pip"},
	{"", "POW", "", "paU"},
	{"", "PUT", " ", "pUt"},
	{"", "P", "", "p"},
	CLOSE_GROUP,

	// Q
	{"", "QUAR", "^+", "kwOr"},     // quarter; square says its AR
	{"", "QU", "", "kw"},
	{"", "Q", "", "k"},
	CLOSE_GROUP,

	// R
	{" ", "RE", "^#", "ri"},        // return, receive
	{"", "R", "", "r"},
	CLOSE_GROUP,

	// S
	{"", "SH", "", "S"},
	{"#", "SION", "", "Z@n"},       // vision, decision
	{"", "SOME", "", "sVm"},
	{"#", "SUR", "#", "Z3"},        // measure, treasure
	{"", "SUR", "#", "SUr"},        // sure, insurance
	{"#", "SU", "#", "Zu"},         // usual, casual
	{"#", "SSU", "#", "Su"},        // issue, tissue
	{"#", "SED", " ", "zd"},        // used, raised
	{"#", "S", "#", "z"},
	{"", "SAID", "", "sed"},
	{"^", "SION", "", "S@n"},       // mission, tension
	{"#E", "S", " ", "z"},          // cities, trees, goes
	{"#:^#", "S", " ", "s"},
	{"", "S", "S", ""},             // a doubled S is one sound
	{"", "S", "C+", ""},
	{"A", "S", " ", "z"},           // was, has, as
	{".", "S", " ", "z"},           // dogs, friends
	{"I", "S", " ", "z"},           // is, his
	{"", "SCH", "", "sk"},          // school
	{"Y", "S", " ", "z"},           // days, keys, boys
	{"#", "SM", " ", "z@m"},        // tourism
	{"#", "SN", "'", "z@n"},        // isn't, wasn't
	{"", "S", "", "s"},
	CLOSE_GROUP,

	// T
	{" ", "THE", " ", "D@"},
	{"", "TO", " ", "tu"},          // to, into, onto
	{" ", "THAT", " ", "D&t"},
	{" ", "THIS", " ", "DIs"},
	{" ", "THEY", "", "DeI"},
	{" ", "THERE", "", "Der"},
	{"", "THER", "", "D3"},         // father, weather
	{" ", "THEIR", "", "Der"},
	{" ", "THAN", " ", "D&n"},
	{" ", "THEM", " ", "Dem"},
	{"", "THESE", " ", "Diz"},
	{" ", "THEN", "", "Den"},
	{"", "THROUGH", "", "Tru"},
	{"", "THOSE", "", "DoUz"},
	{"", "THOUGH", " ", "DoU"},     // though, although
	{" ", "THUS", "", "DVs"},
	{"", "TH", "", "T"},
	{"#:", "TED", " ", "tId"},      // wanted, started
	{"S", "TI", "#N", "tS"},        // question, suggestion
	{"", "TI", "O", "S"},           // nation, action
	{"", "TI", "A", "S"},           // initial, potential
	{"", "TIEN", "", "S@n"},        // patient
	{"", "TUR", "#", "tS3"},        // nature, picture
	{"", "TU", "A", "tSu"},         // actual, situation
	{" ", "TWO", "", "tu"},
	{"", "T", "", "t"},
	CLOSE_GROUP,

	// U
	{" ", "UN", "I", "jun"},        // unit, union, university
	{" ", "UN", "", "Vn"},          // under, until
	{" ", "UPON", "", "@p0n"},
	{" ", "UR", "", "3"},           // urge, urban
	{"#:G", "UR", "E", "j3"},       // figure: an unstressed -ure
	{"#:L", "UR", "E", "j3"},       // failure
	{"#:J", "UR", "#", "3"},        // injure, injury
	{"J", "UR", "#", "Ur"},         // jury
	{"R", "UR", "#", "Ur"},         // rural
	{"L", "UR", "#", "Ur"},         // lure, plural
	{"D", "UR", "#", "Ur"},         // during, endure
	{"N", "UR", "#", "Ur"},         // manure
	{"#:C", "UR", "A", "j3"},       // accurate
	{"#:^", "UR", "Y", "3"},        // luxury, mercury
	{"", "UR", "#", "jUr"},         // pure, cure, fury
	{"", "UR", "", "3"},            // turn, church, purple
	{"P", "U", "SH", "U"},          // push
	{"^", "U", "LL", "U"},          // pull, full, bull: u before ll after a consonant is the u of foot
	{"", "UY", "", "aI"},           // buy, guy
	{"#G", "U", "%", ""},           // league, vague, plague, colleagues: the u of -gue after a vowel is silent
	{"", "U", "^^", "V"},           // just, much, number
	{"", "U", "^ ", "V"},           // but, up, cup
	{" G", "U", "#", ""},           // guess, guide
	{"#NG", "U", "#", "w"},         // language, penguin
	{"#:^", "U", "L#", "j@"},       // regular, popular, particular
	{"R", "U", "", "u"},            // rule, true
	{"L", "U", "", "u"},            // blue, flute
	{"J", "U", "", "u"},            // June, juice
	{"D", "U", "", "u"},            // duty
	{"T", "U", "", "u"},            // tune, student
	{"S", "U", "", "u"},            // super, suit
	{"", "U", " ", "ju"},           // menu: a final u
	{"", "U", "^#", "ju"},          // music, human, usual
	{"", "U", "#", "ju"},           // value, argue
	{"", "U", "", "V"},
	CLOSE_GROUP,

	// V
	{"", "VIEW", "", "vju"},
	{"", "V", "", "v"},
	CLOSE_GROUP,

	// W
	{" ", "WERE", "", "w3"},
	{"", "WA", "S", "w0"},          // was, wash
	{"", "WA", "T", "w0"},          // water, watch
	{"", "WHERE", "", "wer"},
	{"", "WHAT", "", "wVt"},
	{"", "WHOL", "", "hoUl"},       // whole
	{"", "WHO", "", "hu"},          // who, whom, whose
	{"", "WH", "", "w"},
	{" ", "WAR", "", "wOr"},        // war, warm
	{"", "WOR", "^", "w3"},         // work, world, word
	{"", "WR", "", "r"},            // write, wrong
	{"", "W", "", "w"},
	CLOSE_GROUP,

	// X
	{"", "X", "", "ks"},
	CLOSE_GROUP,

	// Y
	{"", "YOUNG", "", "jVN"},
	{" ", "YOU", " ", "ju"},
	{" ", "YES", "", "jes"},
	{" ", "Y", "", "j"},            // yellow, year
	{"IF", "Y", "", "aI"},          // identify, justify: the -ify verbs
	{"#:^", "Y", "", "i"},          // happy, city, everything, studying
	{" :", "Y", " ", "aI"},         // my, why, try
	{" :", "Y", "#", "aI"},         // dying, trying
	{"#", "Y", "#", ""},            // played, stayed, player: the vowel before says it
	{" :", "Y", "^%", "aI"},        // type, style; not physical
	{"", "Y", "", "I"},             // system, gym
	CLOSE_GROUP,

	// Z
	{"", "Z", "", "z"},
	CLOSE_GROUP,
};

#undef CLOSE_GROUP

namespace
{
struct GroupStarts
{
	int mStart[PHONEME_RULE_GROUPS];
};

// Where each group begins, found by walking the closing entries; -1 marks a missing group.
constexpr GroupStarts findGroupStarts()
{
	GroupStarts starts{};
	int group = 0;
	starts.mStart[0] = 0;
	for (int i = 0; i < PHONEME_RULE_ENTRIES; i++)
	{
		if (PHONEME_RULES[i].mMatch == nullptr)
		{
			group++;
			if (group < PHONEME_RULE_GROUPS)
				starts.mStart[group] = i + 1;
		}
	}
	return group == PHONEME_RULE_GROUPS ? starts : GroupStarts{{-1}};
}

constexpr GroupStarts GROUP_STARTS = findGroupStarts();
static_assert(GROUP_STARTS.mStart[0] == 0, "the rule table must hold 27 groups, each closed once");
static_assert(PHONEME_RULES[PHONEME_RULE_ENTRIES - 1].mMatch == nullptr,
              "the last group must be closed by the table's last entry");
} // namespace

const PhonemeRule *phonemeRuleGroup(int aGroup)
{
	if (aGroup < 0 || aGroup >= PHONEME_RULE_GROUPS)
		return nullptr;
	return &PHONEME_RULES[GROUP_STARTS.mStart[aGroup]];
}
} // namespace Cantabo
