// The registry made from the flat declaration table: its content, counts and help texts.
#include "cantabo_console_registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

using namespace Cantabo;
using namespace Cantabo::Console;

namespace
{
// The value of mObject is used as an index, so Flat::OBJECTS must keep the order of the
// Flat::Object values.
std::string objectName(const FlatFunction &aFunction) { return Flat::OBJECTS[(unsigned int)aFunction.mObject].mName; }

// Looks through the table for an exact match, case included. The result points into the table
// itself and is null when nothing matches, so a caller has to check it before use.
const FlatFunction *findFunction(const std::string &aObject, const std::string &aName)
{
	// Left unset on purpose of the call below: flatFunctions stores the table's length in it.
	size_t count;
	const FlatFunction *functions = flatFunctions(count);
	for (size_t i = 0; i < count; ++i)
		if (objectName(functions[i]) == aObject && aName == functions[i].mName)
			return &functions[i];
	return nullptr;
}
} // namespace

// The result type is not read from a field but cut out of the help text, so this checks the table
// and the wording of infoText together.
TEST(ConsoleRegistry, CountsByResultType)
{
	size_t count;
	const FlatFunction *functions = flatFunctions(count);
	std::map<std::string, size_t> byResult;
	size_t pointers = 0;
	for (size_t i = 0; i < count; ++i)
	{
		std::string result = infoText(functions[i]);
		// Cuts the text before the function's full name: "int Wav_load( ..." leaves "int", and
		// "Cantabo * Cantabo_create()" leaves "Cantabo *". The space in front of the object name
		// belongs to the search, because otherwise the result would end in a space and the test
		// for '*' would miss it. If the name is not found, the whole text becomes a key and the
		// size check at the end fails.
		result = result.substr(0, result.find(" " + objectName(functions[i]) + "_"));
		if (!result.empty() && result.back() == '*')
			++pointers;
		else
			++byResult[result];
	}
	// The numbers below add up to this total: 280 + 86 + 44 + 1 + 35 + 19 = 465 plain results, and
	// 24 pointers make 489. A new function changes the total and one of the others.
	EXPECT_EQ(count, 489u);
	EXPECT_EQ(byResult["void"], 280u);
	EXPECT_EQ(byResult["int"], 86u);
	EXPECT_EQ(byResult["unsigned int"], 44u);
	EXPECT_EQ(byResult["unsigned char"], 1u);
	EXPECT_EQ(byResult["float"], 35u);
	EXPECT_EQ(byResult["double"], 19u);
	// One for each object: its create function, which returns a pointer to the new object.
	EXPECT_EQ(pointers, 24u);
	// Looking up a missing key adds it with a count of 0, so after the six lookups above the size
	// is at least 6. A seventh key means a type that was not asked for.
	EXPECT_EQ(byResult.size(), 6u) << "no other result types";
}

TEST(ConsoleRegistry, FunctionsPerObject)
{
	// These counts add up to the 489 of the test above. An object that takes the shared sound
	// functions has 16 of them besides its own: Ay has destroy, create and those 16, which makes
	// 18.
	const std::map<std::string, size_t> expected = {{"Cantabo", 115}, {"Ay", 18}, {"BassboostFilter", 7},
		{"BiquadResonantFilter", 7}, {"Bus", 33}, {"DCRemovalFilter", 8}, {"EchoFilter", 8}, {"FFTFilter", 6},
		{"FlangerFilter", 7}, {"FreeverbFilter", 7}, {"LofiFilter", 7}, {"Monotone", 24}, {"Noise", 20},
		{"Openmpt", 22}, {"Queue", 24}, {"RobotizeFilter", 7}, {"Sfxr", 24}, {"Speech", 21}, {"TedSid", 22},
		{"Vic", 22}, {"Vizsn", 19}, {"Wav", 29}, {"WaveShaperFilter", 7}, {"WavStream", 25}};
	size_t count;
	const FlatFunction *functions = flatFunctions(count);
	std::map<std::string, size_t> actual;
	for (size_t i = 0; i < count; ++i)
		++actual[objectName(functions[i])];
	// Comparing whole maps also catches an object that is missing or not expected, not just a
	// wrong count.
	EXPECT_EQ(actual, expected);
	// An object without functions would never enter the map, so the length of the object table is
	// checked as well.
	ASSERT_EQ(Flat::OBJECT_COUNT, 24u);
}

// The console finds objects and functions without regard to case, so two names that differ only in
// case could not be told apart there. That is why uniqueness is checked twice, as written and in
// lower case.
TEST(ConsoleRegistry, NamesAreUniqueAndObjectParameterComesFirst)
{
	size_t count;
	const FlatFunction *functions = flatFunctions(count);
	std::set<std::string> names;
	std::set<std::string> lowerNames;
	std::set<size_t> parameterCounts;
	for (size_t i = 0; i < count; ++i)
	{
		const FlatFunction &function = functions[i];
		const std::string object = objectName(function);
		const std::string name = object + "_" + function.mName;
		EXPECT_TRUE(names.insert(name).second) << name;
		std::string lower = name;
		// The cast to unsigned char matters because std::tolower is undefined for negative values
		// other than EOF, and char may be signed.
		for (char &c : lower)
			c = (char)std::tolower((unsigned char)c);
		EXPECT_TRUE(lowerNames.insert(lower).second) << name << " clashes when case is ignored";
		EXPECT_NE(function.mHandler, nullptr) << name;
		const size_t parameters = parameterCount(function);
		parameterCounts.insert(parameters);
		// For functions other than create, the check below cuts this text at its first comma and
		// keeps what starts at the bracket: Wav_load leaves "( \n    Wav * aWav". With a single
		// parameter there is no comma, so the text runs to its end and the closing bracket is
		// expected too.
		const std::string info = infoText(function);
		if (std::string(function.mName) == "create")
		{
			// There is no object yet to pass, so create is the one function here without the
			// object as its first parameter.
			EXPECT_EQ(parameters, 0u) << name;
			EXPECT_EQ(info, object + " * " + name + "()");
		}
		else
			EXPECT_EQ(info.substr(0, info.find(",")).substr(info.find("(")),
				"( \n    " + object + " * a" + object + (parameters == 1 ? ")" : ""))
				<< name;
	}
	// The exact set of parameter counts in use, with the object counted as one. No function has 9
	// or 12, so adding one that does fails here until the set is changed.
	EXPECT_EQ(parameterCounts, (std::set<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13}));
}

TEST(ConsoleRegistry, InfoTexts)
{
	struct Case
	{
		const char *mObject;
		const char *mFunction;
		const char *mInfo;
	};
	// The expected texts fix the layout as well as the types: an empty list prints as "()", while
	// otherwise the bracket is followed by a space and each parameter starts on a new line after
	// four spaces. The help command shows this same text.
	const Case cases[] = {
		{"Cantabo", "create", "Cantabo * Cantabo_create()"},
		{"Cantabo", "destroy", "void Cantabo_destroy( \n    Cantabo * aCantabo)"},
		{"Cantabo", "initEx",
			"int Cantabo_initEx( \n    Cantabo * aCantabo,\n    unsigned int aFlags,\n    unsigned int aBackend,\n"
			"    unsigned int aSamplerate,\n    unsigned int aBufferSize,\n    unsigned int aChannels)"},
		{"Cantabo", "playEx",
			"unsigned int Cantabo_playEx( \n    Cantabo * aCantabo,\n    AudioSource * aSound,\n    float aVolume,\n"
			"    float aPan,\n    int aPaused,\n    unsigned int aBus)"},
		{"Cantabo", "getStreamTime",
			"double Cantabo_getStreamTime( \n    Cantabo * aCantabo,\n    unsigned int aVoiceHandle)"},
		{"Vic", "getRegister", "unsigned char Vic_getRegister( \n    Vic * aVic,\n    int reg)"},
		{"Vizsn", "setText", "void Vizsn_setText( \n    Vizsn * aVizsn,\n    char * aText)"},
		{"Wav", "loadRawWaveEx",
			"int Wav_loadRawWaveEx( \n    Wav * aWav,\n    float * aMem,\n    unsigned int aLength,\n"
			"    float aSamplerate,\n    unsigned int aChannels,\n    int aCopy,\n    int aTakeOwnership)"},
		{"Wav", "load", "int Wav_load( \n    Wav * aWav,\n    const char * aFilename)"},
		// Thirteen parameters.
		{"Cantabo", "set3dListenerParametersEx",
			"void Cantabo_set3dListenerParametersEx( \n    Cantabo * aCantabo,\n    float aPosX,\n    float aPosY,\n"
			"    float aPosZ,\n    float aAtX,\n    float aAtY,\n    float aAtZ,\n    float aUpX,\n    float aUpY,\n"
			"    float aUpZ,\n    float aVelocityX,\n    float aVelocityY,\n    float aVelocityZ)"},
		{"EchoFilter", "create", "EchoFilter * EchoFilter_create()"},
		{"DCRemovalFilter", "setParams", "int DCRemovalFilter_setParams( \n    DCRemovalFilter * aDCRemovalFilter)"},
		{"Noise", "setType", "void Noise_setType( \n    Noise * aNoise,\n    int aType)"},
		{"Bus", "setFilter",
			"void Bus_setFilter( \n    Bus * aBus,\n    unsigned int aFilterId,\n    Filter * aFilter)"},
		{"WavStream", "set3dColliderEx",
			"void WavStream_set3dColliderEx( \n    WavStream * aWavStream,\n    AudioCollider * aCollider,\n"
			"    int aUserData)"},
		{"LofiFilter", "getParamMax",
			"float LofiFilter_getParamMax( \n    LofiFilter * aLofiFilter,\n    unsigned int aParamIndex)"},
		{"Sfxr", "loadParamsMemEx",
			"int Sfxr_loadParamsMemEx( \n    Sfxr * aSfxr,\n    unsigned char * aMem,\n    unsigned int aLength,\n"
			"    int aCopy,\n    int aTakeOwnership)"},
		{"Monotone", "loadMem",
			"int Monotone_loadMem( \n    Monotone * aMonotone,\n    const unsigned char * aMem,\n    unsigned int aLength)"},
		{"Cantabo", "mixSigned16",
			"void Cantabo_mixSigned16( \n    Cantabo * aCantabo,\n    short * aBuffer,\n    unsigned int aSamples)"},
		{"Queue", "getQueueCount", "unsigned int Queue_getQueueCount( \n    Queue * aQueue)"},
		{"RobotizeFilter", "setParams",
			"void RobotizeFilter_setParams( \n    RobotizeFilter * aRobotizeFilter,\n    float aFreq,\n    int aWaveform)"},
	};
	for (const Case &c : cases)
	{
		const FlatFunction *function = findFunction(c.mObject, c.mFunction);
		// Has to be an ASSERT: it leaves the test when the name is not in the table, before the
		// null pointer is dereferenced below.
		ASSERT_NE(function, nullptr) << c.mObject << "_" << c.mFunction;
		EXPECT_EQ(infoText(*function), c.mInfo);
	}
}

// Checks that the kind of call stored in mCall agrees with the parameters in the help text, in
// both directions.
TEST(ConsoleRegistry, MemoryCallsNameTheirFlags)
{
	// A block is followed by its length; a block whose fate the call decides also by aCopy and aTakeOwnership.
	size_t count;
	const FlatFunction *functions = flatFunctions(count);
	for (size_t i = 0; i < count; ++i)
	{
		const FlatFunction &function = functions[i];
		const std::string info = infoText(function);
		// Finds const and plain blocks alike, because "const unsigned char * aMem" contains this
		// text too. The result type of Vic_getRegister does not match, as no star follows it, and
		// neither does the "char * aText" of a setText.
		const bool block = info.find("unsigned char * ") != std::string::npos;
		// The closing bracket is part of the search, so the two flags must be the last parameters,
		// in this order.
		const bool flags = info.find("int aCopy,\n    int aTakeOwnership)") != std::string::npos;
		const std::string name = objectName(function) + "_" + function.mName;
		if (function.mCall == Flat::CALL_MEM_FLAGS)
		{
			EXPECT_TRUE(block && flags) << name;
		}
		else if (function.mCall == Flat::CALL_MEM_GIVEN || function.mCall == Flat::CALL_MEM_COPIED)
		{
			// These calls take a block but leave the caller no choice over it, so showing the
			// flags would be wrong.
			EXPECT_TRUE(block && !flags) << name;
		}
		else
		{
			// A new function that takes a byte block fails here until it gets one of the three
			// memory kinds. The flags are not checked, because Wav_loadRawWaveEx has them with a
			// float block and so belongs in this branch.
			EXPECT_FALSE(block) << name;
		}
	}
}

// Unlike the counts above, this fixes the order of the functions within each object, which is the
// order in which help lists them.
TEST(ConsoleRegistry, FunctionNamesOfEveryObject)
{
	// The shared endings start with a space so that they can be added straight to an object's own
	// names.
	const std::string source = " setVolume setLooping setAutoStop set3dMinMaxDistance set3dAttenuation set3dDopplerFactor "
							   "set3dListenerRelative set3dDistanceDelay set3dCollider set3dColliderEx set3dAttenuator "
							   "setInaudibleBehavior setLoopPoint getLoopPoint setFilter stop";
	const std::string filter = " getParamCount getParamType getParamMax getParamMin";
	const std::map<std::string, std::string> expected = {
		{"Cantabo",
			"destroy create init initEx deinit getVersion getBackendId getBackendChannels getBackendSamplerate "
			"getBackendBufferSize setSpeakerPosition play playEx playClocked playClockedEx play3d play3dEx "
			"play3dClocked play3dClockedEx playBackground playBackgroundEx seek stop stopAll stopAudioSource "
			"countAudioSource setFilterParameter getFilterParameter fadeFilterParameter oscillateFilterParameter "
			"getStreamTime getStreamPosition getPause getVolume getOverallVolume getPan getSamplerate getProtectVoice "
			"getActiveVoiceCount getVoiceCount isValidVoiceHandle getRelativePlaySpeed getPostClipScaler "
			"getMainResampler getGlobalVolume getMaxActiveVoiceCount getLooping getAutoStop getLoopPoint setLoopPoint "
			"setLooping setAutoStop setMaxActiveVoiceCount setInaudibleBehavior setGlobalVolume setPostClipScaler "
			"setMainResampler setPause setPauseAll setRelativePlaySpeed setProtectVoice setSamplerate setPan "
			"setPanAbsolute setChannelVolume setVolume setDelaySamples fadeVolume fadePan fadeRelativePlaySpeed "
			"fadeGlobalVolume schedulePause scheduleStop oscillateVolume oscillatePan oscillateRelativePlaySpeed "
			"oscillateGlobalVolume setGlobalFilter setVisualizationEnable getApproximateVolume getLoopCount getInfo "
			"createVoiceGroup destroyVoiceGroup addVoiceToGroup isVoiceGroup isVoiceGroupEmpty update3dAudio "
			"set3dSoundSpeed get3dSoundSpeed set3dListenerParameters set3dListenerParametersEx set3dListenerPosition "
			"set3dListenerAt set3dListenerUp set3dListenerVelocity set3dSourceParameters set3dSourceParametersEx "
			"set3dSourcePosition set3dSourceVelocity set3dSourceMinMaxDistance set3dSourceAttenuation "
			"set3dSourceDopplerFactor mix mixSigned16 initDevice initOffline initRender render getMeterPeak getMeterRms "
			"getClipCount getSilentTime getMixerLoad getUnderrunCount"},
		{"Ay", "destroy create" + source},
		{"BassboostFilter", "destroy create setParams" + filter},
		{"BiquadResonantFilter", "destroy create setParams" + filter},
		{"Bus", "destroy create play playEx playClocked playClockedEx play3d play3dEx play3dClocked play3dClockedEx "
				"setChannels setVisualizationEnable annexSound getApproximateVolume getActiveVoiceCount getResampler "
				"setResampler" +
				source},
		{"DCRemovalFilter", "destroy create setParams setParamsEx" + filter},
		{"EchoFilter", "destroy create setParams setParamsEx" + filter},
		{"FFTFilter", "destroy create" + filter},
		{"FlangerFilter", "destroy create setParams" + filter},
		{"FreeverbFilter", "destroy create setParams" + filter},
		{"LofiFilter", "destroy create setParams" + filter},
		{"Monotone", "destroy create setParams setParamsEx load loadMem loadMemEx loadFile" + source},
		{"Noise", "destroy create setOctaveScale setType" + source},
		{"Openmpt", "destroy create load loadMem loadMemEx loadFile" + source},
		{"Queue", "destroy create play getQueueCount isCurrentlyPlaying setParamsFromAudioSource setParams setParamsEx" +
					  source},
		{"RobotizeFilter", "destroy create setParams" + filter},
		{"Sfxr", "destroy create resetParams loadParams loadParamsMem loadParamsMemEx loadParamsFile loadPreset" +
					 source},
		{"Speech", "destroy create setText setParams setParamsEx" + source},
		{"TedSid", "destroy create load loadMem loadMemEx loadFile" + source},
		{"Vic", "destroy create setModel getModel setRegister getRegister" + source},
		{"Vizsn", "destroy create setText" + source},
		{"Wav", "destroy create load loadMem loadMemEx loadFile loadRawWave8 loadRawWave8Ex loadRawWave16 "
				"loadRawWave16Ex loadRawWave loadRawWaveEx getLength" +
				source},
		{"WaveShaperFilter", "destroy create setParams" + filter},
		{"WavStream", "destroy create load loadMem loadMemEx loadToMem loadFile loadFileToMem getLength" + source},
	};
	size_t count;
	const FlatFunction *functions = flatFunctions(count);
	std::map<std::string, std::string> actual;
	for (size_t i = 0; i < count; ++i)
	{
		// The first lookup of an object creates an empty string, and the reference lets the next
		// line extend it in place.
		std::string &names = actual[objectName(functions[i])];
		// Only the first name goes in without a space before it: Ay grows from "" to "destroy" and
		// then to "destroy create".
		names += (names.empty() ? "" : " ") + std::string(functions[i].mName);
	}
	// An object missing from the registry is added by this lookup as an empty string and so fails
	// the comparison.
	for (const auto &object : expected)
		EXPECT_EQ(actual[object.first], object.second) << object.first;
	// Catches the opposite case, an object in the registry that has no expected list.
	EXPECT_EQ(actual.size(), expected.size());
}

// The README's table of result codes says what the console answers: every code with its name and
// meaning as the one table of the engine gives them.
TEST(ConsoleRegistry, TheReadmeGivesEveryResultCodeAsTheConsoleAnswersIt)
{
	// A file that cannot be opened raises no exception here. It gives an empty text, which the
	// ASSERT below reports once instead of letting every row fail.
	std::ifstream in(std::string(CANTABO_TEST_SOURCE_DIR) + "/../README.md");
	// The extra brackets around the first iterator are needed: without them the line would declare
	// a function and not a string.
	const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_FALSE(readme.empty());
	// The code is also the index into RESULT_CODE_TEXTS, so the table must hold its entries in the
	// order of the codes, from 0 up to RESULT_CODE_COUNT - 1.
	for (::Cantabo::result code = 0; code < ::Cantabo::RESULT_CODE_COUNT; code++)
	{
		// Builds the row exactly as the README must write it, with single spaces around the bars
		// and the name in backquotes. Padding a column to line it up would break the match.
		const std::string row = "| " + std::to_string(code) + " | `" + ::Cantabo::RESULT_CODE_TEXTS[code].mName + "` | " +
			::Cantabo::RESULT_CODE_TEXTS[code].mMeaning + " |";
		// The row may stand anywhere in the file, so the order of the rows is not checked.
		EXPECT_NE(readme.find(row), std::string::npos) << row;
	}
}
