// What the documentation generator writes about: the console objects with their functions (from the
// declaration table and the documentation table) and the named constants (from the engine's own).
#pragma once

#include "cantabo_flat_docs.h"

#include <string>
#include <vector>

namespace DocGen
{
using Cantabo::Flat::FunctionDoc;
using Cantabo::Flat::Kind;
using Cantabo::Flat::Parameter;

struct DocumentedParameter
{
	std::string mType;
	std::string mName;
	std::string mUnit;    // "seconds"
	std::string mMeaning; // the text after the unit
};

struct Function
{
	std::string mObject;
	std::string mName;   // "loadMem"
	std::string mResult; // "int"
	std::vector<DocumentedParameter> mParameters;
	const FunctionDoc *mDoc;
	std::string mSummary; // the documentation's texts with the family placeholder filled in
	std::string mResultText;
	std::string mThreadText;

	std::string cName() const { return mObject + "_" + mName; }
	// "int Wav_load(Wav *aWav, const char *aFilename)"
	std::string prototype() const;
	// "DEST Wav load WAV FILENAME"-like: the console line that calls it.
	std::string consoleLine() const;
};

struct FilterParameter
{
	unsigned int mIndex;
	std::string mLabel;
	std::string mConstant; // CANTABO_BIQUADRESONANTFILTER_FREQUENCY
	unsigned int mType;
	float mMin;
	float mMax;

	// "float", "integer" or "boolean", as the filter's getParamType tells.
	const char *typeName() const;
};

struct Object
{
	std::string mName;
	Kind mKind;
	std::string mText;
	std::vector<Function> mFunctions;
	std::vector<FilterParameter> mFilterParameters; // filters only
};

struct Constant
{
	std::string mName;
	std::string mValue;
	std::string mComment;
};

struct ConstantGroup
{
	std::string mTitle;
	std::string mText;
	std::vector<Constant> mConstants;
};

std::vector<Object> objects();
std::vector<ConstantGroup> constantGroups();
const char *kindName(Kind aKind);

// The functions outside the declaration table that the C header also declares.
struct ExtraFunction
{
	std::string mPrototype;
	std::string mSummary;
	std::string mResult;
};
std::vector<ExtraFunction> extraFunctions();
} // namespace DocGen
