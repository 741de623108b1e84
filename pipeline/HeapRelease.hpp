#pragma once
// Gives the pages of freed heap memory back to the system.
//
// The allocator returns a freed block to the system only when it was mapped
// on its own or lies at the top of the heap; the space of the many small
// blocks freed between live ones stays resident. Between stages that free
// most of what they built (reading, the CDCL start) that space is worth
// handing back before the next stage allocates its own.
void releaseFreeHeapPages();
