// The filters' flat functions: the short variants' fixed values, the family functions answering as
// the classes do, and every filter object available at the console.
#include "test_filters_support.h"
#include "cantabo_console_runner.h"
#include "cantabo_every_filter.h"
#include "cantabo_flat.h"

#include <cstdio>
#include <string>

using namespace Cantabo;

// Exercises the flat create, setParams, query and destroy functions at three levels. Direct calls
// check the values a filter stores, a table of function pointers compares the family functions
// with the class methods on the same object, and a generated script makes similar calls through
// the console. The console test builds all its input first, runs it once, then searches the
// captured output for each named result. Every filter made directly is released through its own
// destroy function.
TEST(FiltersFlat, ShortVariantsPassTheirFixedValues)
{
	EchoFilter *echo = EchoFilter_create();
	// Values unlike the fixed ones go in first, so the check below proves the short call overwrote
	// them: decay goes from 0.2 to 0.7 and filter factor from 0.5 to 0.
	ASSERT_EQ(EchoFilter_setParamsEx(echo, 1.0f, 0.2f, 0.5f), 0);
	EXPECT_EQ(EchoFilter_setParams(echo, 0.5f), 0);
	EXPECT_TRUE(echo->mDelay == 0.5f && echo->mDecay == 0.7f && echo->mFilterFactor == 0.0f);
	EXPECT_EQ(EchoFilter_setParams(echo, -1.0f), (int)INVALID_PARAMETER);
	EchoFilter_destroy(echo);

	DCRemovalFilter *dc = DCRemovalFilter_create();
	// 0.5 is stored first so that the 0.1 read below can only come from the short call.
	ASSERT_EQ(DCRemovalFilter_setParamsEx(dc, 0.5f), 0);
	EXPECT_EQ(DCRemovalFilter_setParams(dc), 0);
	EXPECT_EQ(dc->mLength, 0.1f);
	EXPECT_EQ(DCRemovalFilter_setParamsEx(dc, 0.0f), (int)INVALID_PARAMETER);
	DCRemovalFilter_destroy(dc);

	RobotizeFilter *robot = RobotizeFilter_create();
	RobotizeFilter_setParams(robot, 12.5f, 2);
	EXPECT_TRUE(robot->mFreq == 12.5f && robot->mWaveform == 2);
	RobotizeFilter_destroy(robot);

	BiquadResonantFilter *bq = BiquadResonantFilter_create();
	EXPECT_EQ(BiquadResonantFilter_setParams(bq, 1, 2000, 4), 0);
	// Only the type differs from the accepted call, so mFilterType still being 1 is what shows
	// that a refused call stores nothing.
	EXPECT_EQ(BiquadResonantFilter_setParams(bq, -1, 2000, 4), (int)INVALID_PARAMETER);
	EXPECT_TRUE(bq->mFilterType == 1 && bq->mFrequency == 2000.0f && bq->mResonance == 4.0f);
	BiquadResonantFilter_destroy(bq);
	BiquadResonantFilter_destroy(nullptr);
}

TEST(FiltersFlat, FamilyFunctionsAnswerAsTheClassesDo)
{
	// The pointers take the base Filter so that nine unrelated signatures fit one array.
	struct Family
	{
		Filter *mFilter;
		int (*mCount)(Filter *);
		unsigned int (*mType)(Filter *, unsigned int);
		float (*mMax)(Filter *, unsigned int);
		float (*mMin)(Filter *, unsigned int);
		void (*mDestroy)(Filter *);
	};
// Lambdas without captures convert to plain function pointers. The downcasts hold because each
// entry's filter comes from the same X's create function.
#define FAMILY(X) \
	Family{X##_create(), [](Filter *f) { return X##_getParamCount(static_cast<X *>(f)); }, \
		[](Filter *f, unsigned int i) { return X##_getParamType(static_cast<X *>(f), i); }, \
		[](Filter *f, unsigned int i) { return X##_getParamMax(static_cast<X *>(f), i); }, \
		[](Filter *f, unsigned int i) { return X##_getParamMin(static_cast<X *>(f), i); }, \
		[](Filter *f) { X##_destroy(static_cast<X *>(f)); }}
	const Family families[] = {FAMILY(BiquadResonantFilter), FAMILY(EchoFilter), FAMILY(LofiFilter),
		FAMILY(FlangerFilter), FAMILY(DCRemovalFilter), FAMILY(WaveShaperFilter), FAMILY(RobotizeFilter),
		FAMILY(FreeverbFilter), FAMILY(BassboostFilter)};
#undef FAMILY
	// Same order as families; a filter added to one needs its count at the same place in the
	// other. The count includes parameter 0, "Wet".
	const int counts[] = {4, 4, 3, 3, 1, 2, 3, 5, 2};
	for (size_t k = 0; k < sizeof families / sizeof families[0]; k++)
	{
		const Family &f = families[k];
		EXPECT_EQ(f.mCount(f.mFilter), counts[k]) << k;
		EXPECT_EQ(f.mCount(f.mFilter), f.mFilter->getParamCount());
		// The largest count is 5, so going up to 11 also compares the answers for indices past the
		// end.
		for (unsigned int i = 0; i < 12; i++)
		{
			EXPECT_EQ(f.mType(f.mFilter, i), f.mFilter->getParamType(i));
			EXPECT_EQ(f.mMax(f.mFilter, i), f.mFilter->getParamMax(i));
			EXPECT_EQ(f.mMin(f.mFilter, i), f.mFilter->getParamMin(i));
		}
		EXPECT_STREQ(f.mFilter->getParamLabel(0), "Wet");
		f.mDestroy(f.mFilter);
	}
}

TEST(FiltersFlat, EveryFilterObjectIsAvailableAtTheConsole)
{
	struct Line
	{
		const char *mClass;
		const char *mGood;     // setParams arguments that are accepted
		const char *mBad;      // and ones that are refused
		unsigned int mParams;  // getParamCount
	} lines[] = {{"BiquadResonantFilter", "2 440 3", "4 440 3", 4}, {"EchoFilter", "0.5", "0", 4},
		{"LofiFilter", "8000 8", "0 8", 3}, {"FlangerFilter", "0.01 2", "0 2", 3}, {"DCRemovalFilter", "", "", 1},
		{"WaveShaperFilter", "0.5", "1.5", 2}, {"FreeverbFilter", "0 0.7 0.3 1", "2 0.7 0.3 1", 5},
		{"BassboostFilter", "4", "-1", 2}};
	std::string input;
	for (const Line &l : lines)
	{
		std::string name = l.mClass;
		// Each line starts with the name its result is kept under, which later lines use as an
		// argument: "fEchoFilter EchoFilter create", then "cEchoFilter EchoFilter getParamCount
		// fEchoFilter". The create line must therefore come first.
		input += "f" + name + " " + name + " create\n";
		input += "c" + name + " " + name + " getParamCount f" + name + "\n";
		input += "g" + name + " " + name + " setParams f" + name + (*l.mGood ? " " : "") + l.mGood + "\n";
		if (*l.mBad)
			input += "b" + name + " " + name + " setParams f" + name + " " + l.mBad + "\n";
	}
	// RobotizeFilter stays out of the table, and only its parameter count is checked below.
	input += "fr RobotizeFilter create\nx RobotizeFilter setParams fr 15 1\ncr RobotizeFilter getParamCount fr\n";
	input += "fe EchoFilter create\nge EchoFilter setParamsEx fe 0.2 0.5 0.5\nbe EchoFilter setParamsEx fe 0.2 1 0\n";
	input += "list\nquit\n";
	int status = -1;
	const std::string out = CantaboTest::runConsole(input, &status);
	EXPECT_EQ(status, 0);
	auto holds = [&out](const std::string &aName, unsigned int aValue) {
		char expected[64];
		// For EchoFilter's count this looks for "cEchoFilter" - 0x00000004, quotes included, so a
		// name cannot match as the tail of a longer one.
		snprintf(expected, sizeof expected, "\"%s\" - 0x%08X", aName.c_str(), aValue);
		return out.find(expected) != std::string::npos;
	};
	for (const Line &l : lines)
	{
		std::string name = l.mClass;
		EXPECT_TRUE(holds("c" + name, l.mParams)) << name << "\n" << out;
		EXPECT_TRUE(holds("g" + name, NO_ERROR)) << name << "\n" << out;
		if (*l.mBad)
		{
			EXPECT_TRUE(holds("b" + name, INVALID_PARAMETER)) << name << "\n" << out;
		}
	}
	EXPECT_TRUE(holds("cr", 3)) << out;
	EXPECT_TRUE(holds("ge", NO_ERROR)) << out;
	EXPECT_TRUE(holds("be", INVALID_PARAMETER)) << out;
}
