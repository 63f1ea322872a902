// What every filter here shares: its parameter table and the clamping of live values to that table.
#pragma once

#include "cantabo_filter.h"

#include <cmath>

namespace Cantabo
{
// One parameter as getParamLabel, getParamType, getParamMin and getParamMax report it.
struct FilterParamInfo
{
	const char *mLabel;
	unsigned int mType;
	float mMin;
	float mMax;
};

// A filter's parameters, and what it reports for an index beyond them.
struct FilterParamTable
{
	const FilterParamInfo *mParams;
	unsigned int mCount;
	FilterParamInfo mBeyond;

	constexpr const FilterParamInfo &at(unsigned int aIndex) const
	{
		return aIndex < mCount ? mParams[aIndex] : mBeyond;
	}
};

constexpr FilterParamInfo WET_PARAM = {"Wet", Filter::PARAM_FLOAT, 0.0f, 1.0f};
// What most filters report for an index beyond their parameters: no label, a float from 0 to 1.
constexpr FilterParamInfo NO_PARAM = {nullptr, Filter::PARAM_FLOAT, 0.0f, 1.0f};

// aValue limited to [aMin, aMax]; a NaN becomes aMin.
inline float clampParam(float aValue, float aMin, float aMax)
{
	return !(aValue >= aMin) ? aMin : (aValue > aMax ? aMax : aValue);
}

// True when aValue is finite and within the parameter's advertised range.
inline bool paramAccepts(const FilterParamInfo &aInfo, float aValue)
{
	return std::isfinite(aValue) && aValue >= aInfo.mMin && aValue <= aInfo.mMax;
}

// Live parameter aIndex of aInstance, limited to its advertised range (its minimum if missing).
inline float liveParam(const FilterInstance &aInstance, const FilterParamTable &aTable, unsigned int aIndex)
{
	const FilterParamInfo &info = aTable.at(aIndex);
	float value = aIndex < aInstance.mNumParams ? aInstance.mParamValue[aIndex] : info.mMin;
	return clampParam(value, info.mMin, info.mMax);
}

// A filter whose parameter queries are answered from its table.
template <class Base>
class TableFilter : public Base
{
public:
	explicit TableFilter(const FilterParamTable &aTable) : mTable(&aTable) {}
	int getParamCount() override { return (int)mTable->mCount; }
	const char *getParamLabel(unsigned int aParamIndex) override { return mTable->at(aParamIndex).mLabel; }
	unsigned int getParamType(unsigned int aParamIndex) override { return mTable->at(aParamIndex).mType; }
	float getParamMax(unsigned int aParamIndex) override { return mTable->at(aParamIndex).mMax; }
	float getParamMin(unsigned int aParamIndex) override { return mTable->at(aParamIndex).mMin; }

private:
	const FilterParamTable *mTable;
};

} // namespace Cantabo
