// Counts the heap calls of a test program, for tests that show a path allocates nothing.
//
// Only programs built from a test_*_alloc.cpp file link the counter (it stands in for the C
// library's malloc family and for operator new, which no other test should run on).
#pragma once

namespace CantaboTest
{
// Heap calls made while counting by the thread that started it (the one that mixes, in these tests;
// threads of the engine's own that work beside the mixer are not counted): malloc, calloc, realloc,
// aligned allocations and every form of operator new, and apart from them the frees. Sanitizer
// builds keep their runtime's malloc, so there only the C++ allocations and deletes are counted
// (cAllocationsCounted() is false).
namespace HeapCounter
{
void start();
// Stops counting and returns the number of allocations since start().
unsigned long stop();
// The frees between the last start() and stop().
unsigned long frees();
bool cAllocationsCounted();
} // namespace HeapCounter
} // namespace CantaboTest
