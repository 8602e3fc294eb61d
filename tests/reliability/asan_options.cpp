// The load test reads the resident memory of this process: a small
// quarantine of freed blocks keeps that figure close to the live heap.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif
