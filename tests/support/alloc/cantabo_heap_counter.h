// Counts the heap calls of a test program, for tests that show a path allocates nothing.
//
// Only programs built from a test_*_alloc.cpp file link the counter (it stands in for the C
// library's malloc family and for operator new, which no other test should run on).
#pragma once

namespace CantaboTest
{
// Heap calls made by any thread while counting: malloc, calloc, realloc, aligned allocations and
// every form of operator new. Sanitizer builds keep their runtime's malloc, so there only the C++
// allocations are counted (cAllocationsCounted() is false).
namespace HeapCounter
{
void start();
// Stops counting and returns the number of calls since start().
unsigned long stop();
bool cAllocationsCounted();
} // namespace HeapCounter
} // namespace CantaboTest
