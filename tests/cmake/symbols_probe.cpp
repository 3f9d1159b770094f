// A library as tests/cmake/check_library_symbols.cmake must judge it: helpers
// at global scope that a user's program could clash with, next to the forms
// that stay out of its way. check_symbols_probe.cmake runs the check on it
// and compares the names it reports with those marked "reported" here.
#include <ostream>
#include <vector>

struct CUniverse;  // a class of the allow-list, as an operand

// reported: a helper function at global scope
int trimSpaces(int n) { return n + 1; }

// reported: a variable at global scope
int g_probeCounter = 1;

// reported: a helper class at global scope, through its member
struct ProbeHelper {
  int value() const;
};
int ProbeHelper::value() const { return g_probeCounter; }

// reported: an operator whose operands are none of the library's classes
std::ostream& operator<<(std::ostream& os, const std::vector<double>& values) {
  return os << values.size();
}

// reported: an inline function, whose out-of-line copy is a weak symbol
inline int probeInline(int n) { return n * 2; }

// not reported: an operator on a class of the allow-list
std::ostream& operator<<(std::ostream& os, const CUniverse* universe) {
  return os << (universe != nullptr);
}

// not reported: a name of the allow-list
int countWords(const char* text) { return text != nullptr ? 1 : 0; }

namespace {
// not reported: internal linkage
int localHelper(int n) { return n - 1; }
}  // namespace

// not reported: internal linkage
static int fileHelper(int n) { return n + 2; }

namespace kyn::detail {
// not reported: the library's namespace for internals
int sharedHelper(int n) { return localHelper(n) + fileHelper(n); }
// Keeps an out-of-line copy of probeInline.
int (*probeInlineAddress())(int) { return &probeInline; }
}  // namespace kyn::detail
