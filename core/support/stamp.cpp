#include "support/stamp.h"

#include <atomic>

namespace kyn::detail {

CStamp CStamp::next() {
  // The counter's address tells this copy of the library from the others.
  static std::atomic<unsigned long long> counter{0};
  return CStamp(&counter, ++counter);
}

}  // namespace kyn::detail
