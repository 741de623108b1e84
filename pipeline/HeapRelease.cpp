/*
 * Hands free heap pages back through glibc's malloc_trim, with no top padding.
 */
#include "pipeline/HeapRelease.hpp"

#include <malloc.h>

void releaseFreeHeapPages() { malloc_trim(0); }
