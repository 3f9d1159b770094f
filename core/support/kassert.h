// Internal invariants of the library. They stay active in every build type
// (independent of NDEBUG): a broken invariant means corrupted state, and a
// control engineer is better served by a stop naming the place than by a
// wrong number on a signal.
#ifndef KYN_KASSERT_H
#define KYN_KASSERT_H

// Called with the failed expression text, the source file and the line.
// Return true to ignore the failure and let the caller continue, false to stop
// the process. A handler may also throw (the tests do, to inspect the text).
typedef bool (*KynAssertHandler)(const char* expression, const char* file, int line);

// Installs a handler (null restores the default, which prints and aborts) and
// returns the previous one.
KynAssertHandler kynSetAssertHandler(KynAssertHandler handler);

// Reports a failed assertion through the installed handler. Returns only when
// the handler chose to ignore it.
void kynAssertFailed(const char* expression, const char* file, int line);

#define KYN_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : kynAssertFailed(#expr, __FILE__, __LINE__))

#endif
