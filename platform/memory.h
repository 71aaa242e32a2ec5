#pragma once

namespace qova {

// The C library's heap: one arena for all the program's threads, since a thread of a request
// that ended would otherwise leave its own arena behind for the rest of the run. Call first
// thing in main, before any thread starts.
void boundHeapArenas();

// Gives the pages that the heap holds free back to the system: after start-up, whose
// buffers are gone for good, and when the client goes to rest.
void releaseFreedMemory();

}  // namespace qova
