// A class hierarchy that two test plug-ins share, each with its own copy of
// the type records (all members are inline), and the handle codec they use
// to pass objects on a double signal of width 2.
#ifndef KYNTEST_SHARED_VALUE_H
#define KYNTEST_SHARED_VALUE_H

#include <cstdint>

namespace kyntest {

class SharedBase {
 public:
  virtual ~SharedBase() {}
};

class SharedValue : public SharedBase {
 public:
  explicit SharedValue(double value) : m_value(value) {}
  double m_value;
};

// Made by the producer on request, to show that a consumer's cast rejects it.
class OtherValue : public SharedBase {};

const double kHandleMagic = 314159265355.0;

inline void encodeHandle(const SharedBase* p, double* y) {
  y[0] = static_cast<double>(reinterpret_cast<std::int64_t>(p));
  y[1] = kHandleMagic;
}

// Null when the magic number is wrong.
inline SharedBase* decodeHandle(const double* u) {
  if (!(u[1] == kHandleMagic)) return nullptr;
  return reinterpret_cast<SharedBase*>(static_cast<std::int64_t>(u[0]));
}

}  // namespace kyntest

#endif
