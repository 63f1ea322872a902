// What Tab offers for each place in a console line.
#include "cantabo_console.h"
#include "cantabo_console_completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Cantabo::Console;

namespace
{
class ConsoleCompletion : public ::testing::Test
{
protected:
	void SetUp() override
	{
		static bool filled = false;
		if (!filled)
			startUp(false);
		filled = true;
		for (const char *name : VARIABLES)
			gVariables.enter(Token(name)).setIntValue(1);
	}
	void TearDown() override
	{
		for (const char *name : VARIABLES)
			gVariables.erase(Token(name));
	}
	static constexpr const char *VARIABLES[] = {"engine", "Echo", "wave", "level"};
};

typedef std::vector<std::string> Names;
} // namespace

TEST_F(ConsoleCompletion, EachPlaceOffersWhatCanGoThere)
{
	const struct
	{
		const char *mBefore;
		Names mNames;
	} cases[] = {
		// The first word: a global command or a variable (as DEST).
		{"", {"Echo", "engine", "help", "level", "list", "quit", "set", "sleep", "status", "unset", "wave"}},
		{"h", {"help"}},
		{"E", {"Echo", "engine"}},
		// Object names, in any case; then the object's functions.
		{"x Wa", {"Wav", "WaveShaperFilter", "WavStream"}},
		{"x WAVS", {"WavStream"}},
		{"x nothing", {}},
		{"x Cantabo getVoiceC", {"getVoiceCount"}},
		{"x cantabo CREATE", {"create", "createVoiceGroup"}},
		{"x   Cantabo   setGlobalV", {"setGlobalVolume"}},
		{"x Nothing cr", {}},
		// Variables where a parameter goes, as many as the function takes.
		{"x Cantabo play e", {"Echo", "engine"}},
		{"x Cantabo play engine w", {"wave"}},
		{"x Cantabo play engine wave w", {}},
		{"x Cantabo nothing e", {}},
		{"x Cantabo create e", {}},
		// help: commands and objects, then the object's functions.
		{"help q", {"Queue", "quit"}},
		{"HELP Bus playC", {"playClocked", "playClockedEx"}},
		{"help quit q", {}},
		{"help Bus play x", {}},
		// set takes a variable and a value (which may be a variable); unset a variable.
		{"set l", {"level"}},
		{"set level w", {"wave"}},
		{"set level wave w", {}},
		{"unset WA", {"wave"}},
		{"unset wave w", {}},
		{"list w", {}},
		// Names hold no spaces: nothing inside a quote, where a name is not wanted either.
		{"x Cantabo play \"e", {}},
		{"\"se", {}},
	};
	for (const auto &c : cases)
	{
		Completion completion = complete(c.mBefore);
		EXPECT_EQ(completion.mNames, c.mNames) << "'" << c.mBefore << "'";
		EXPECT_FALSE(completion.mFileNames) << "'" << c.mBefore << "'";
	}
}

TEST_F(ConsoleCompletion, TextParametersOfferFileNames)
{
	// The word a file name completes begins after the last space, or at a quote not closed yet.
	const struct
	{
		const char *mBefore;
		size_t mWordStart;
		bool mQuoted;
	} cases[] = {
		{"r Wav load wave ", 16, false},
		{"r WavStream load wave my", 22, false},
		{"x Vizsn setText v ", 18, false},
		{"r Wav load wave \"my w", 16, true},
		{"r Wav load wave \"", 16, true},
		{"r Wav load  wave   \"a b", 19, true},
		{"r Wav load \"w\" ", 15, false},
		{"x Vizsn setText \"v\" \"two words", 20, true},
	};
	for (const auto &c : cases)
	{
		Completion completion = complete(c.mBefore);
		EXPECT_TRUE(completion.mFileNames) << c.mBefore;
		EXPECT_TRUE(completion.mNames.empty()) << c.mBefore;
		EXPECT_EQ(completion.mWordStart, c.mWordStart) << c.mBefore;
		EXPECT_EQ(completion.mQuoted, c.mQuoted) << c.mBefore;
	}
	// The object before it is still a variable.
	EXPECT_FALSE(complete("r Wav load w").mFileNames);
}

TEST(ConsoleCompletionFileName, ANameWithASpaceIsQuoted)
{
	const struct
	{
		const char *mName;
		bool mQuoted;
		bool mWhole;
		const char *mText;
	} cases[] = {
		{"tone.wav", false, true, "tone.wav"},
		{"my sound.wav", false, true, "\"my sound.wav\""},
		{"my ", false, false, "\"my "},             // two names share "my "
		{"my folder/", false, false, "\"my folder/"}, // a folder, still to be gone into
		{"tone.wav", true, true, "\"tone.wav\""},
		{"sounds/", true, false, "\"sounds/"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(fileNameText(c.mName, c.mQuoted, c.mWhole), c.mText) << c.mName;
}

TEST(ConsoleCompletionPrefix, TheReplacementKeepsTheCaseWhereTheNamesDisagree)
{
	const struct
	{
		Names mNames;
		const char *mTyped;
		const char *mPrefix;
	} cases[] = {
		{{"Wav", "WaveShaperFilter", "WavStream"}, "wa", "Wav"},
		{{"create", "createVoiceGroup"}, "CR", "create"},
		{{"Queue", "quit"}, "q", "qu"},
		{{"Queue", "quit"}, "Q", "Qu"},
		{{"Echo", "engine"}, "e", "e"},
		{{"level"}, "LE", "level"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(commonPrefix(c.mNames, c.mTyped), c.mPrefix) << c.mTyped;
}
