// The handler family run on stand-in flat functions: parameter conversion, object checks, memory
// blocks and result storage, independent of which engine classes are built.
#include "cantabo_console_handlers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

using namespace Cantabo;
using namespace Cantabo::Console;

namespace
{
// What the last stand-in function was called with.
struct Seen
{
	// Stays false when a handler refuses its line, because only called() sets it. Tests that
	// expect a refusal clear gSeen first, so a true left by an earlier call cannot mislead them.
	bool mCalled = false;
	int mInt = 0;
	unsigned int mUnsigned = 0;
	unsigned char mByte = 0;
	float mFloat = 0;
	double mDouble = 0;
	std::string mText;
	const void *mObject = nullptr;
	const void *mOther = nullptr;
	// Compare this address, but read the bytes from mText: loadGiven() has already freed the block
	// by the time a test looks.
	const unsigned char *mBlock = nullptr;
	unsigned int mLength = 0;
} gSeen;

double gRealResult = 0;

// Forgets the previous call and notes a new one.
Seen &called()
{
	gSeen = Seen();
	gSeen.mCalled = true;
	return gSeen;
}

// Has one parameter of each numeric type, so a single line exercises every conversion. The
// negative result shows that DEST keeps the sign.
int numbers(Wav *aWav, int aInt, unsigned int aUnsigned, unsigned char aByte, float aFloat, double aDouble)
{
	called();
	gSeen.mObject = aWav;
	gSeen.mInt = aInt;
	gSeen.mUnsigned = aUnsigned;
	gSeen.mByte = aByte;
	gSeen.mFloat = aFloat;
	gSeen.mDouble = aDouble;
	return -7;
}
void text(Wav *aWav, const char *aText)
{
	called();
	gSeen.mObject = aWav;
	gSeen.mText = aText;
}
void mutableText(Vizsn *, char *aText)
{
	called();
	aText[0] = 'X'; // the callee may write into its own copy of the text
	gSeen.mText = aText;
}
void play(::Cantabo::Cantabo *aEngine, AudioSource *aSound)
{
	called();
	gSeen.mObject = aEngine;
	gSeen.mOther = aSound;
}
void setFilter(Wav *aWav, unsigned int, Filter *aFilter)
{
	called();
	gSeen.mObject = aWav;
	gSeen.mOther = aFilter;
}
void collider(Wav *, AudioCollider *aCollider)
{
	called();
	gSeen.mOther = aCollider;
}
// Its float * has no counterpart in the console, so the handler must refuse the line; called()
// would reveal a call that got through. loadFile() does the same for File *.
void mix(::Cantabo::Cantabo *, float *, unsigned int)
{
	called();
}
int loadFile(Wav *, File *)
{
	called();
	return 0;
}
double real(Wav *) { return gRealResult; }
// Echoes the low byte of its argument, so the line itself picks the result to be stored.
unsigned char byte(Vic *, int aReg) { return (unsigned char)aReg; }
unsigned int count(Queue *) { return 0xFFFFFFFFu; }

// Copies the bytes while the block is still alive, since the caller may free it right after. A
// null block leaves mText empty, and mBlock then shows the null.
void recordBlock(const unsigned char *aMem, unsigned int aLength)
{
	called();
	gSeen.mBlock = aMem;
	gSeen.mLength = aLength;
	if (aMem)
		gSeen.mText.assign((const char *)aMem, aLength);
}
// Takes ownership as a short loadMem variant does.
int loadGiven(Wav *, const unsigned char *aMem, unsigned int aLength)
{
	recordBlock(aMem, aLength);
	// Requires the handler to pass a block made with new[] and not to free it again. For a length
	// of 0 the pointer is null, and delete[] does nothing.
	delete[] aMem;
	return 0;
}
// Copies during the call as a raw 8-bit loader does.
int loadCopied(Wav *, unsigned char *aMem, unsigned int aLength)
{
	recordBlock(aMem, aLength);
	return 0;
}
// Follows aCopy and aTakeOwnership as a loadMemEx does.
int loadFlags(WavStream *, const unsigned char *aMem, unsigned int aLength, int aCopy, int aTakeOwnership)
{
	recordBlock(aMem, aLength);
	// Ownership counts only when nothing is copied. With both flags 0 the block is neither copied
	// nor freed here, so the caller has to keep it alive.
	if (aMem && !aCopy && aTakeOwnership)
		delete[] aMem;
	return 0;
}

// A non-null address to recognise, never a usable Wav. Resetting gSeen assigns over it in place,
// so the address stays the same through a test.
Wav *fakeWav() { return reinterpret_cast<Wav *>(&gSeen.mInt); }

class ConsoleHandlers : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Variables and gSeen are shared by all tests in the program, so each test starts by
		// emptying them. The object table is not cleared here; without their variables, earlier
		// entries have no name left to reach them by.
		gVariables.clear();
		gSeen = Seen();
	}
	// Runs aHandler on aLine and returns what it printed.
	std::string run(CommandHandler aHandler, const std::string &aLine)
	{
		// A handler takes no arguments and reads its line from gTokens, so the tokens must be in
		// place before it is called.
		gTokens = tokenize(aLine);
		::testing::internal::CaptureStdout();
		aHandler();
		// Moves text still held in the stdio buffer to the redirected output before the capture is
		// read back.
		std::fflush(stdout);
		return ::testing::internal::GetCapturedStdout();
	}
	// Enters an object of aClass in the console's table under the variable aName.
	uint32_t enter(const char *aName, Flat::Object aClass, void *aAddress, AudioSource *aSource = nullptr,
		Filter *aFilter = nullptr)
	{
		// The variable holds the table's handle, not the address. aSource and aFilter are the base
		// pointers handed to AudioSource * and Filter * parameters; an object entered without one
		// is refused there.
		uint32_t handle = objects().add(aClass, aAddress, aSource, aFilter);
		gVariables.enter(Token(aName)).setIntValue((int32_t)handle);
		return handle;
	}
	// Null means that no such variable exists, which is how the tests see that a line stored no
	// result.
	const VariableValue *variable(const char *aName) { return gVariables.find(Token(aName)); }
};
} // namespace

TEST_F(ConsoleHandlers, NumbersAreConvertedByDeclaredType)
{
	enter("w", Flat::Object::Wav, fakeWav());
	auto handler = &FlatCall<&numbers, Flat::CALL_PLAIN>::run;
	// -1 wraps to 0xFFFFFFFF as unsigned, and 258 (0x102) keeps only 0x02 as a byte. The two 0.1
	// tokens must each be rounded to their own type: a double that passed through float would
	// differ from 0.1.
	EXPECT_EQ(run(handler, "r Wav numbers w -3 -1 258 0.1 0.1"), "");
	ASSERT_TRUE(gSeen.mCalled);
	EXPECT_EQ(gSeen.mObject, fakeWav());
	EXPECT_EQ(gSeen.mInt, -3);
	EXPECT_EQ(gSeen.mUnsigned, 0xFFFFFFFFu);
	EXPECT_EQ(gSeen.mByte, 2); // low 8 bits
	EXPECT_EQ(gSeen.mFloat, 0.1f);
	EXPECT_EQ(gSeen.mDouble, 0.1);
	ASSERT_NE(variable("r"), nullptr);
	EXPECT_EQ(variable("r")->intValue(), -7);

	// A variable reads as its value even when the token looks like a number; integers read intValue,
	// reals realValue (for a small integer set with "set", practically 0).
	gVariables.enter(Token("5")).setIntValue(9);
	gVariables.enter(Token("v")).setRealValue(2.5);
	// The token 5 names a variable holding 9, so the integers arrive as 9 and not 5.
	run(handler, "r Wav numbers w 5 5 5 v v");
	EXPECT_EQ(gSeen.mInt, 9);
	EXPECT_EQ(gSeen.mFloat, 2.5f);
	EXPECT_EQ(gSeen.mDouble, 2.5);
	run(handler, "r Wav numbers w x y z 5 5");
	// The previous run left 9 here, so 0 also proves that this call took place: a name that is
	// neither a variable nor a number reads as 0 and is not refused.
	EXPECT_EQ(gSeen.mInt, 0);
	// Here 5 is read as a real: the variable's integer 9 sits in the low bits of the double, which
	// makes a value of about 4.4e-323.
	EXPECT_LT(std::fabs(gSeen.mDouble), 1e-300);
}

TEST_F(ConsoleHandlers, WrongTokenCountCallsNothing)
{
	enter("w", Flat::Object::Wav, fakeWav());
	struct Case
	{
		CommandHandler mHandler;
		const char *mLine;
		const char *mPrinted;
	};
	// The expected count includes the object but not DEST, OBJ and FUNC. In the first line "w 1 2
	// 3 4" gives 5 parameters where numbers() takes 6; the second gives 7.
	const Case cases[] = {
		{&FlatCall<&numbers, Flat::CALL_PLAIN>::run, "r Wav numbers w 1 2 3 4", "Invalid number of parameters (6 expected)\n"},
		{&FlatCall<&numbers, Flat::CALL_PLAIN>::run, "r Wav numbers w 1 2 3 4 5 6", "Invalid number of parameters (6 expected)\n"},
		{&FlatCall<&text, Flat::CALL_PLAIN>::run, "r Wav text", "Invalid number of parameters (2 expected)\n"},
		{&FlatCall<&count, Flat::CALL_PLAIN>::run, "r Queue count", "Invalid number of parameters (1 expected)\n"},
	};
	for (const Case &c : cases)
	{
		gSeen = Seen();
		EXPECT_EQ(run(c.mHandler, c.mLine), c.mPrinted) << c.mLine;
		EXPECT_FALSE(gSeen.mCalled) << c.mLine;
		EXPECT_EQ(variable("r"), nullptr) << c.mLine;
	}
}

TEST_F(ConsoleHandlers, TextIsPassedAsTyped)
{
	enter("w", Flat::Object::Wav, fakeWav());
	gTokens = tokenize("x Wav text w \"SOUND FILE.WAV\"");
	// The quotes make one token of the file name and are not part of it; its space and capitals
	// must survive, although variable names are matched without regard to case.
	run(&FlatCall<&text, Flat::CALL_PLAIN>::run, "x Wav text w \"SOUND FILE.WAV\"");
	EXPECT_EQ(gSeen.mText, "SOUND FILE.WAV");
	// A void function stores nothing, though DEST must be there.
	EXPECT_EQ(variable("x"), nullptr);

	enter("v", Flat::Object::Vizsn, fakeWav());
	// The function is fixed by the handler's template argument, so the word setText only fills its
	// place in the line.
	run(&FlatCall<&mutableText, Flat::CALL_PLAIN>::run, "x Vizsn setText v hello");
	EXPECT_EQ(gSeen.mText, "Xello");
}

TEST_F(ConsoleHandlers, ObjectParametersAreCheckedBeforeAnything)
{
	// Plain integers that lend distinct addresses, so that a mixed-up pointer shows in the
	// comparisons below.
	int engineStorage = 0, sourceStorage = 0, filterStorage = 0;
	void *engineAddress = &engineStorage;
	AudioSource *source = reinterpret_cast<AudioSource *>(&sourceStorage);
	Filter *filter = reinterpret_cast<Filter *>(&filterStorage);
	enter("e", Flat::Object::Cantabo, engineAddress);
	enter("w", Flat::Object::Wav, fakeWav(), source);
	enter("f", Flat::Object::EchoFilter, &filterStorage, nullptr, filter);
	const uint32_t gone = enter("gone", Flat::Object::Wav, fakeWav(), source);
	// The variable still holds the old handle, so the handler has to look it up in the table and
	// cannot rely on its being non-zero.
	objects().remove(gone);
	// Zero means "none" for a Filter * or AudioCollider *, but is refused for an engine or a
	// sound. It must come from a variable: the bare token 0 is looked up as a name and not found.
	gVariables.enter(Token("zero")).setIntValue(0);
	gVariables.enter(Token("number")).setIntValue(12345);

	const CommandHandler playHandler = &FlatCall<&play, Flat::CALL_PLAIN>::run;
	const CommandHandler filterHandler = &FlatCall<&setFilter, Flat::CALL_PLAIN>::run;
	const CommandHandler colliderHandler = &FlatCall<&collider, Flat::CALL_PLAIN>::run;
	struct Case
	{
		CommandHandler mHandler;
		const char *mLine;
		const char *mPrinted; // empty: the call goes through
	};
	const Case cases[] = {
		{playHandler, "h Cantabo play e w", ""},
		{playHandler, "h Cantabo play e nosuch", "Variable \"nosuch\" not found\n"},
		{playHandler, "h Cantabo play nosuch1 nosuch2", "Variable \"nosuch1\" not found\n"},
		// Existence of every variable is checked before any class.
		{playHandler, "h Cantabo play w nosuch", "Variable \"nosuch\" not found\n"},
		{playHandler, "h Cantabo play w w", "Variable \"w\" does not hold a live Cantabo object\n"},
		{playHandler, "h Cantabo play e e", "Variable \"e\" does not hold a live AudioSource object\n"},
		{playHandler, "h Cantabo play e f", "Variable \"f\" does not hold a live AudioSource object\n"},
		{playHandler, "h Cantabo play e gone", "Variable \"gone\" does not hold a live AudioSource object\n"},
		{playHandler, "h Cantabo play e zero", "Variable \"zero\" does not hold a live AudioSource object\n"},
		{playHandler, "h Cantabo play zero w", "Variable \"zero\" does not hold a live Cantabo object\n"},
		{playHandler, "h Cantabo play number w", "Variable \"number\" does not hold a live Cantabo object\n"},
		{filterHandler, "h Wav setFilter w 0 f", ""},
		{filterHandler, "h Wav setFilter w 0 zero", ""},
		{filterHandler, "h Wav setFilter w 0 w", "Variable \"w\" does not hold a live Filter object (or 0 for none)\n"},
		{filterHandler, "h Wav setFilter f 0 f", "Variable \"f\" does not hold a live Wav object\n"},
		{filterHandler, "h Wav setFilter w 0 0", "Variable \"0\" not found\n"},
		{colliderHandler, "h Wav set3dCollider w zero", ""},
		{colliderHandler, "h Wav set3dCollider w e",
			"Variable \"e\" must hold 0 for AudioCollider *: the console has no such objects\n"},
		{&FlatCall<&mix, Flat::CALL_PLAIN>::run, "h Cantabo mix e zero 10",
			"Variable \"zero\" cannot be passed as float *: the console has no such objects\n"},
		{&FlatCall<&loadFile, Flat::CALL_PLAIN>::run, "h Wav loadFile w e",
			"Variable \"e\" cannot be passed as File *: the console has no such objects\n"},
	};
	for (const Case &c : cases)
	{
		gSeen = Seen();
		EXPECT_EQ(run(c.mHandler, c.mLine), c.mPrinted) << c.mLine;
		// An empty expected message stands for a call that went through, so the message and the
		// call are checked against each other.
		EXPECT_EQ(gSeen.mCalled, *c.mPrinted == 0) << c.mLine;
		EXPECT_EQ(variable("h"), nullptr) << c.mLine;
	}
	run(playHandler, "h Cantabo play e w");
	EXPECT_EQ(gSeen.mObject, engineAddress);
	// The callee must get the AudioSource pointer from the table, not the address of the Wav
	// itself, which differs here.
	EXPECT_EQ(gSeen.mOther, source);
	run(filterHandler, "h Wav setFilter w 0 f");
	EXPECT_EQ(gSeen.mOther, filter);
	run(filterHandler, "h Wav setFilter w 0 zero");
	EXPECT_EQ(gSeen.mOther, nullptr);
}

TEST_F(ConsoleHandlers, RealResultsKeepTheirIntegerPart)
{
	enter("w", Flat::Object::Wav, fakeWav());
	struct Case
	{
		double mResult;
		double mStored;
	};
	// Fractions are cut toward zero, so -2.5 gives -2. Values outside the 32-bit integer range,
	// infinity included, stop at its nearest end, and NaN becomes 0.
	const Case cases[] = {{0.75, 0.0}, {2.5, 2.0}, {-2.5, -2.0}, {1e12, 2147483647.0}, {-1e12, -2147483648.0},
		{std::numeric_limits<double>::quiet_NaN(), 0.0}, {std::numeric_limits<double>::infinity(), 2147483647.0}};
	for (const Case &c : cases)
	{
		gVariables.enter(Token("r")).setIntValue(-1); // all 64 bits are replaced
		gRealResult = c.mResult;
		run(&FlatCall<&real, Flat::CALL_PLAIN>::run, "r Wav real w");
		EXPECT_EQ(variable("r")->realValue(), c.mStored) << c.mResult;
	}
	gRealResult = 2.0;
	run(&FlatCall<&real, Flat::CALL_PLAIN>::run, "r Wav real w");
	// 2.0 is 0x4000000000000000, so its low 32 bits are all zero.
	EXPECT_EQ(variable("r")->intValue(), 0); // low bits of 2.0's pattern
}

TEST_F(ConsoleHandlers, IntegerResultsKeepTheHighBits)
{
	enter("q", Flat::Object::Queue, fakeWav());
	enter("v", Flat::Object::Vic, fakeWav());
	gVariables.enter(Token("r")).setRealValue(1.5); // high bits 0x3FF80000
	// Capital R finds the existing r. Only the low half is replaced, turning 0x3FF8000000000000
	// into 0x3FF80000FFFFFFFF.
	run(&FlatCall<&count, Flat::CALL_PLAIN>::run, "R Queue count q");
	EXPECT_EQ(variable("r")->intValue(), -1);
	const double expected = []() {
		VariableValue value;
		value.setRealValue(1.5);
		value.setIntValue(-1);
		return value.realValue();
	}();
	double stored = variable("r")->realValue();
	// Compares the bit patterns, so that a difference in any of the 64 bits counts.
	EXPECT_EQ(std::memcmp(&stored, &expected, sizeof(double)), 0);
	// The variable keeps the spelling it was created with.
	for (const auto &entry : gVariables)
	{
		if (entry.first.lower == "r")
		{
			EXPECT_EQ(entry.first.text, "r");
		}
	}

	run(&FlatCall<&byte, Flat::CALL_PLAIN>::run, "b Vic getRegister v 200");
	// 200 is 0xC8; sign extension would have given -56.
	EXPECT_EQ(variable("b")->intValue(), 200); // zero-extended
}

TEST_F(ConsoleHandlers, DestAssignedAfterTheCall)
{
	// A DEST that is also the object parameter receives the result after the object was read.
	enter("w", Flat::Object::Wav, fakeWav());
	// Storing into w before reading it would destroy the handle, and the object check would then
	// fail.
	EXPECT_EQ(run(&FlatCall<&numbers, Flat::CALL_PLAIN>::run, "w Wav numbers w 1 2 3 4 5"), "");
	EXPECT_EQ(gSeen.mObject, fakeWav());
	EXPECT_EQ(variable("w")->intValue(), -7);
}

TEST_F(ConsoleHandlers, MemoryBlocksAreSeparateCopies)
{
	const uint32_t w = enter("w", Flat::Object::Wav, fakeWav());
	const uint32_t s = enter("s", Flat::Object::WavStream, fakeWav());
	// The three kinds differ in who frees the block: the callee for given, the handler for copied,
	// and whoever the line's last two parameters decide for flags.
	const CommandHandler given = &FlatCall<&loadGiven, Flat::CALL_MEM_GIVEN>::run;
	const CommandHandler copied = &FlatCall<&loadCopied, Flat::CALL_MEM_COPIED>::run;
	const CommandHandler flags = &FlatCall<&loadFlags, Flat::CALL_MEM_FLAGS>::run;

	// The callee gets the typed bytes in a block of its own, never the token's storage.
	run(given, "r Wav loadMem w \"ab cd\" 5");
	ASSERT_TRUE(gSeen.mCalled);
	EXPECT_EQ(gSeen.mText, "ab cd");
	EXPECT_EQ(gSeen.mLength, 5u);
	EXPECT_NE((const void *)gSeen.mBlock, (const void *)gTokens[3].text.data());
	run(copied, "r Wav loadRawWave8 w abcdef 3");
	// A length shorter than the text is accepted and passes just the leading bytes.
	EXPECT_EQ(gSeen.mText, "abc");

	// A length beyond the typed bytes is refused before the call.
	struct Refused
	{
		CommandHandler mHandler;
		const char *mLine;
		const char *mPrinted;
	};
	const Refused refused[] = {
		{given, "r Wav loadMem w abc 4", "Length 4 is larger than the 3 bytes of \"abc\"\n"},
		{copied, "r Wav loadRawWave8 w abc -1", "Length 4294967295 is larger than the 3 bytes of \"abc\"\n"},
		{flags, "r WavStream loadMemEx s abc 99 0 0", "Length 99 is larger than the 3 bytes of \"abc\"\n"},
	};
	for (const Refused &c : refused)
	{
		// The successful runs above stored a result in r, which would hide whether a refused line
		// creates it.
		gVariables.erase(Token("r"));
		gSeen = Seen();
		EXPECT_EQ(run(c.mHandler, c.mLine), c.mPrinted) << c.mLine;
		EXPECT_FALSE(gSeen.mCalled) << c.mLine;
		EXPECT_EQ(variable("r"), nullptr) << c.mLine;
	}

	// A length of 0 passes no block at all.
	run(given, "r Wav loadMem w abc 0");
	ASSERT_TRUE(gSeen.mCalled);
	EXPECT_EQ(gSeen.mBlock, nullptr);

	// Copied or given blocks are not kept; a block the callee neither copies nor owns lives until
	// its object is destroyed.
	run(flags, "r WavStream loadMemEx s abc 3 1 0");
	run(flags, "r WavStream loadMemEx s abc 3 0 1");
	EXPECT_EQ(objects().find(s)->mKeptBlocks.size(), 0u);
	run(flags, "r WavStream loadMemEx s abc 3 0 0");
	ASSERT_EQ(objects().find(s)->mKeptBlocks.size(), 1u);
	// The kept block must be the very one the callee saw, since the callee may still be reading
	// from it; a second copy would not do.
	EXPECT_EQ(objects().find(s)->mKeptBlocks[0].get(), gSeen.mBlock);
	// Blocks belong to the object they were loaded into, so w has none.
	EXPECT_EQ(objects().find(w)->mKeptBlocks.size(), 0u);
	objects().remove(s);
	EXPECT_EQ(objects().find(s), nullptr);
}
