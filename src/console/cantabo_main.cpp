// The Cantabo console program.
#include "cantabo_console_session.h"

int main(int argc, char **argv) { return Cantabo::Console::runProgram(argc, argv); }
