// Counts the heap allocations of the program that links allocation_count.cpp,
// which replaces the global allocation functions.
#pragma once

namespace bench {

// Allocations made so far, by any thread.
long HeapAllocations();

} // namespace bench
