// The console program: its command line, where its lines come from, and how it ends.
#pragma once

namespace Cantabo
{
namespace Console
{
// Runs the console as the command line asks (see USAGE in cantabo_console_options.h) and returns
// the exit status, or ends the process itself when the console quits.
int runProgram(int aCount, char **aArguments);
} // namespace Console
} // namespace Cantabo
