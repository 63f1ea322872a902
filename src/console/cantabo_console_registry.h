// The console's view of the flat declaration table: every function with its handler, and the
// declaration text that help prints for it.
#pragma once

#include "cantabo_console.h"
#include "cantabo_flat.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Cantabo
{
namespace Console
{
struct FlatFunction
{
	Flat::Object mObject;
	const char *mName;       // the operation, as registered
	const char *mResult;     // the result type as declared
	const char *mParameters; // the parenthesised parameter list as declared
	Flat::Call mCall;
	CommandHandler mHandler;
};

// All flat functions the console registers, object by object in registration order.
const FlatFunction *flatFunctions(size_t &aCount);
// The declaration as help shows it, for example "int Wav_load( \n    Wav * aWav,\n    const char * aFilename)".
std::string infoText(const FlatFunction &aFunction);
// The number of declared parameters (the object itself included).
size_t parameterCount(const FlatFunction &aFunction);
// The declared parameters in order, each as "TYPE NAME" with single spaces (e.g. "const char * aFilename").
std::vector<std::string> parameterDeclarations(const FlatFunction &aFunction);
} // namespace Console
} // namespace Cantabo
