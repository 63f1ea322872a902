// The Cantabo console program.
#include "cantabo_console.h"

int main() { Cantabo::Console::run(); }
