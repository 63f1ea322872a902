// The console's command handlers, one family for every flat function: a handler checks the line,
// converts each parameter token by its declared type, calls the flat function and stores its result.
// Everything a handler needs is deduced from the flat function's type and the table's call kind.
#pragma once

#include "cantabo_console.h"
#include "cantabo_console_objects.h"
#include "cantabo_console_output.h"
#include "cantabo_flat.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Cantabo
{
namespace Console
{
constexpr const char *MSG_PARAMETER_COUNT = "Invalid number of parameters (%u expected)\n";
constexpr const char *MSG_VARIABLE_NOT_FOUND = "Variable \"%s\" not found\n";
constexpr const char *MSG_WRONG_OBJECT = "Variable \"%s\" does not hold a live %s object\n";
constexpr const char *MSG_WRONG_FILTER = "Variable \"%s\" does not hold a live Filter object (or 0 for none)\n";
constexpr const char *MSG_NO_SUCH_OBJECTS = "Variable \"%s\" cannot be passed as %s: the console has no such objects\n";
constexpr const char *MSG_ONLY_NONE = "Variable \"%s\" must hold 0 for %s: the console has no such objects\n";
constexpr const char *MSG_LENGTH_TOO_LARGE = "Length %u is larger than the %u bytes of \"%s\"\n";

// The state one call carries from converting its parameters to storing its result.
struct CallState
{
	std::unique_ptr<unsigned char[]> mBlock; // the copy of a memory block given as text
	size_t mBlockParameter = 0;              // which parameter it is
};

inline const Token &parameterToken(size_t aParameter) { return gTokens[aParameter + 3]; }

// The object a variable names, or null when the variable holds no live console object.
inline ConsoleObject *objectOf(const Token &aToken)
{
	return objects().find((uint32_t)gVariables.find(aToken)->intValue());
}

// ---- Conversion of one parameter, by declared type ----
// NEEDS_VARIABLE: the token must name a variable. prepare() converts the token into aValue, or prints
// why it cannot and answers false.

template <class T> struct Parameter
{
	static_assert(std::is_arithmetic<T>::value, "no conversion for this parameter type");
	static constexpr bool NEEDS_VARIABLE = false;
	static bool prepare(CallState &, size_t aParameter, T &aValue)
	{
		const Token &token = parameterToken(aParameter);
		if constexpr (std::is_floating_point<T>::value)
			aValue = (T)readReal(token);
		else
			aValue = (T)readInteger(token); // unsigned types take the integer's low bits
		return true;
	}
};

// A console object of one class.
template <class T> struct Parameter<T *>
{
	static constexpr bool NEEDS_VARIABLE = true;
	static bool prepare(CallState &, size_t aParameter, T *&aValue)
	{
		const Token &token = parameterToken(aParameter);
		ConsoleObject *object = objectOf(token);
		if (!object || object->mClass != Flat::ClassOf<T>::ID)
		{
			failure(MSG_WRONG_OBJECT, token.text.c_str(), Flat::OBJECTS[(unsigned int)Flat::ClassOf<T>::ID].mName);
			return false;
		}
		aValue = static_cast<T *>(object->mAddress);
		return true;
	}
};

// Any audio source object.
template <> struct Parameter<AudioSource *>
{
	static constexpr bool NEEDS_VARIABLE = true;
	static bool prepare(CallState &, size_t aParameter, AudioSource *&aValue)
	{
		const Token &token = parameterToken(aParameter);
		ConsoleObject *object = objectOf(token);
		if (!object || !object->mSource)
		{
			failure(MSG_WRONG_OBJECT, token.text.c_str(), "AudioSource");
			return false;
		}
		aValue = object->mSource;
		return true;
	}
};

// Any filter object, or 0 for none (clearing a filter slot).
template <> struct Parameter<Filter *>
{
	static constexpr bool NEEDS_VARIABLE = true;
	static bool prepare(CallState &, size_t aParameter, Filter *&aValue)
	{
		const Token &token = parameterToken(aParameter);
		if (gVariables.find(token)->intValue() == 0)
		{
			aValue = nullptr;
			return true;
		}
		ConsoleObject *object = objectOf(token);
		if (!object || !object->mFilter)
		{
			failure(MSG_WRONG_FILTER, token.text.c_str());
			return false;
		}
		aValue = object->mFilter;
		return true;
	}
};

// Types the console can never make a value of.
inline bool refuseUnreachable(size_t aParameter, const char *aTypeName)
{
	failure(MSG_NO_SUCH_OBJECTS, parameterToken(aParameter).text.c_str(), aTypeName);
	return false;
}
#define CANTABO_CONSOLE_UNREACHABLE(TYPE) \
	template <> struct Parameter<TYPE> \
	{ \
		static constexpr bool NEEDS_VARIABLE = true; \
		static bool prepare(CallState &, size_t aParameter, TYPE &) { return refuseUnreachable(aParameter, #TYPE); } \
	};
CANTABO_CONSOLE_UNREACHABLE(float *)
CANTABO_CONSOLE_UNREACHABLE(short *)
CANTABO_CONSOLE_UNREACHABLE(File *)
#undef CANTABO_CONSOLE_UNREACHABLE

// Callback interfaces without console objects: 0 (none) is the only value.
template <class T> struct NoneOnly
{
	static constexpr bool NEEDS_VARIABLE = true;
	static bool prepare(CallState &, size_t aParameter, T *&aValue, const char *aTypeName)
	{
		const Token &token = parameterToken(aParameter);
		if (gVariables.find(token)->intValue() != 0)
		{
			failure(MSG_ONLY_NONE, token.text.c_str(), aTypeName);
			return false;
		}
		aValue = nullptr;
		return true;
	}
};
template <> struct Parameter<AudioCollider *> : NoneOnly<AudioCollider>
{
	static bool prepare(CallState &aState, size_t aParameter, AudioCollider *&aValue)
	{
		return NoneOnly<AudioCollider>::prepare(aState, aParameter, aValue, "AudioCollider *");
	}
};
template <> struct Parameter<AudioAttenuator *> : NoneOnly<AudioAttenuator>
{
	static bool prepare(CallState &aState, size_t aParameter, AudioAttenuator *&aValue)
	{
		return NoneOnly<AudioAttenuator>::prepare(aState, aParameter, aValue, "AudioAttenuator *");
	}
};

// Text: the token's own characters, valid during the call.
template <> struct Parameter<const char *>
{
	static constexpr bool NEEDS_VARIABLE = false;
	static bool prepare(CallState &, size_t aParameter, const char *&aValue)
	{
		aValue = parameterToken(aParameter).text.c_str();
		return true;
	}
};
template <> struct Parameter<char *>
{
	static constexpr bool NEEDS_VARIABLE = false;
	static bool prepare(CallState &, size_t aParameter, char *&aValue)
	{
		aValue = &gTokens[aParameter + 3].text[0];
		return true;
	}
};

// A memory block given as text, followed by its length: a separate new[] copy of that many bytes of
// the token (none for a length of 0). What happens to the copy after the call depends on the call.
template <class T> struct MemoryBlock
{
	static constexpr bool NEEDS_VARIABLE = false;
	static bool prepare(CallState &aState, size_t aParameter, T *&aValue)
	{
		const Token &token = parameterToken(aParameter);
		const unsigned int length = (unsigned int)readInteger(parameterToken(aParameter + 1));
		if (length > token.text.size())
		{
			failure(MSG_LENGTH_TOO_LARGE, length, (unsigned int)token.text.size(), token.text.c_str());
			return false;
		}
		aValue = nullptr;
		if (length == 0)
			return true;
		aState.mBlock.reset(new unsigned char[length]);
		std::memcpy(aState.mBlock.get(), token.text.data(), length);
		aState.mBlockParameter = aParameter;
		aValue = aState.mBlock.get();
		return true;
	}
};
template <> struct Parameter<const unsigned char *> : MemoryBlock<const unsigned char>
{
};
template <> struct Parameter<unsigned char *> : MemoryBlock<unsigned char>
{
};

template <class T> constexpr bool isMemoryBlock()
{
	return std::is_same<T, const unsigned char *>::value || std::is_same<T, unsigned char *>::value;
}

// ---- Storing a result into DEST ----

inline VariableValue &destination() { return gVariables.enter(Token(gTokens[0].text)); }

// A real result keeps its integer part: truncated toward zero, saturated to 32 bits, NaN as 0.
inline double integerPart(double aValue)
{
	if (std::isnan(aValue))
		return 0.0;
	if (aValue >= 2147483647.0)
		return 2147483647.0;
	if (aValue <= -2147483648.0)
		return -2147483648.0;
	return (double)(int32_t)aValue;
}

// The result as a line in words, when the console gives answers: a decimal as the function returned
// it, a result code by name and meaning, a new object by class, any other number in decimal.
// aStored is what DEST now holds.
bool returnsResultCode(const Token &aFunction);
template <class R> void answerResult(R aResult, const VariableValue &aStored)
{
	if (!reporting().mAnswers)
		return;
	const char *destination = gTokens[0].text.c_str();
	if constexpr (std::is_floating_point<R>::value)
	{
		const std::string value = decimalText((double)aResult, std::is_same<R, float>::value);
		if (aStored.realValue() == (double)aResult)
			message("%s = %s\n", destination, value.c_str());
		else
			message("%s = %s  (%s keeps %s)\n", destination, value.c_str(), destination,
				decimalText(aStored.realValue(), false).c_str());
	}
	else if constexpr (std::is_pointer<R>::value)
	{
		const char *name = Flat::OBJECTS[(unsigned int)Flat::ClassOf<typename std::remove_pointer<R>::type>::ID].mName;
		if (aResult)
			message("%s = %u  a new %s\n", destination, (unsigned int)aStored.intValue(), name);
		else
			message("%s = 0  no %s could be made\n", destination, name);
	}
	else if constexpr (std::is_same<R, int>::value)
	{
		if (returnsResultCode(gTokens[2]) && aResult >= 0 && (result)aResult < RESULT_CODE_COUNT)
			message("%s = %d  %s: %s\n", destination, aResult, RESULT_CODE_TEXTS[aResult].mName,
				RESULT_CODE_TEXTS[aResult].mMeaning);
		else
			message("%s = %d\n", destination, aResult);
	}
	else
		message("%s = %u\n", destination, (unsigned int)aResult);
}

template <class R> const VariableValue &storeResult(R aResult)
{
	VariableValue &stored = destination();
	if constexpr (std::is_floating_point<R>::value)
		stored.setRealValue(integerPart((double)aResult));
	else if constexpr (std::is_pointer<R>::value)
	{
		// A new object: enter it and store its handle.
		typedef typename std::remove_pointer<R>::type Class;
		uint32_t handle = 0;
		if (aResult)
			handle = objects().add(Flat::ClassOf<Class>::ID, aResult, Flat::ClassOf<Class>::source(aResult),
				Flat::ClassOf<Class>::filter(aResult));
		stored.setIntValue((int32_t)handle);
	}
	else
		stored.setIntValue((int32_t)(uint32_t)aResult); // unsigned char zero-extends
	return stored;
}

// ---- The handlers ----

template <class F> struct Signature;
template <class R, class... A> struct Signature<R (*)(A...)>
{
	typedef R Result;
	typedef std::tuple<A...> Arguments;
	static constexpr size_t COUNT = sizeof...(A);
};

template <class F> bool checkParameterCount()
{
	constexpr size_t count = Signature<F>::COUNT;
	if (gTokens.size() == count + 3)
		return true;
	failure(MSG_PARAMETER_COUNT, (unsigned int)count);
	return false;
}

// Every parameter that must be a variable is one; otherwise names the first that is not.
template <class A, size_t I> bool checkVariable()
{
	if (!Parameter<A>::NEEDS_VARIABLE || gVariables.find(parameterToken(I)))
		return true;
	failure(MSG_VARIABLE_NOT_FOUND, parameterToken(I).text.c_str());
	return false;
}

template <auto FUNCTION, Flat::Call CALL> struct FlatCall
{
	typedef decltype(FUNCTION) Function;
	typedef typename Signature<Function>::Result Result;
	typedef typename Signature<Function>::Arguments Arguments;
	template <size_t I> using Argument = typename std::tuple_element<I, Arguments>::type;

	static void run() { runWith(std::make_index_sequence<Signature<Function>::COUNT>()); }

	template <size_t... I> static void runWith(std::index_sequence<I...>)
	{
		constexpr size_t blocks = (0 + ... + (isMemoryBlock<Argument<I>>() ? 1 : 0));
		constexpr bool memoryCall = CALL == Flat::CALL_MEM_GIVEN || CALL == Flat::CALL_MEM_COPIED ||
			CALL == Flat::CALL_MEM_FLAGS;
		static_assert(blocks == (memoryCall ? 1 : 0), "memory calls take exactly one block, others none");
		static_assert(CALL != Flat::CALL_CREATE || std::is_pointer<Result>::value, "create returns an object");

		if (!checkParameterCount<Function>())
			return;
		if (!(true && ... && checkVariable<Argument<I>, I>()))
			return;
		CallState state;
		Arguments arguments;
		if (!(true && ... && Parameter<Argument<I>>::prepare(state, I, std::get<I>(arguments))))
			return;
		// The handle of the object parameter, read before DEST may change it.
		const uint32_t self = sizeof...(I) ? (uint32_t)readInteger(gTokens[3]) : 0;

		if constexpr (std::is_void<Result>::value)
			Route<FUNCTION>::CALL(std::get<I>(arguments)...);
		else
		{
			Result result = Route<FUNCTION>::CALL(std::get<I>(arguments)...);
			finish(state, self);
			answerResult<Result>(result, storeResult<Result>(result));
			return;
		}
		finish(state, self);
	}

	static void finish(CallState &aState, uint32_t aSelf)
	{
		if constexpr (CALL == Flat::CALL_DESTROY)
			objects().remove(aSelf);
		else if constexpr (CALL == Flat::CALL_MEM_GIVEN)
			aState.mBlock.release(); // the callee frees it
		else if constexpr (CALL == Flat::CALL_MEM_FLAGS)
		{
			// The block is followed by its length, aCopy and aTakeOwnership.
			if (!aState.mBlock)
				return;
			const bool copy = readInteger(parameterToken(aState.mBlockParameter + 2)) != 0;
			const bool takeOwnership = readInteger(parameterToken(aState.mBlockParameter + 3)) != 0;
			if (copy)
				return; // the callee made its own copy; ours goes now
			if (takeOwnership)
				aState.mBlock.release();
			else
				objects().keep(aSelf, std::move(aState.mBlock)); // the object reads it until destroyed
		}
		// CALL_MEM_COPIED: the callee copied what it needs; the copy goes with aState.
		(void)aState;
		(void)aSelf;
	}
};
} // namespace Console
} // namespace Cantabo
