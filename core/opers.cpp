#include "opers.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "fuzzyset/detail/grid_degrees.h"
#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/universe.h"
#include "support/kassert.h"

// Operations run once per rule and expression on every inference step, so the
// loops below work on the flat degree arrays and the concrete operators
// (final classes) are called without virtual dispatch.

namespace {

// The common case, told apart without the cost of a dynamic_cast.
inline bool isPlain(const CFuzzyDiscreteSet& fs) { return typeid(fs) == typeid(CFuzzyDiscreteSet); }

// Read-only view of a set's degrees in linear grid order. The plain and
// two-sided sets are read in place; any other set (a compressed one, which
// keeps only part of the grid, or one that maps its indexes) is expanded once
// through its own valueAt.
class DegreeView {
 public:
  explicit DegreeView(const CFuzzyDiscreteSet& fs)
      : m_data(kyn::detail::linearDegrees(fs, m_expanded)) {
    KYN_ASSERT(m_data != nullptr || fs.m_totalMembNum == 0);
  }
  DegreeView(const DegreeView&) = delete;
  DegreeView& operator=(const DegreeView&) = delete;

  const double* data() const { return m_data; }

 private:
  std::vector<double> m_expanded;  // the degrees when the set is not read in place
  const double* m_data;            // borrowed from the set, or m_expanded's
};

// A new set on the grid of `shape`, with room for its degrees (not yet set).
// A two-sided grid stays two-sided: as a plain set the same degrees would
// claim even spacing and answer membership at the wrong points.
std::unique_ptr<CFuzzyDiscreteSet> newSetOnGrid(const CFuzzyDiscreteSet& shape) {
  std::unique_ptr<CFuzzyDiscreteSet> result;
  const CFuzzyDiscreteBothsidedSet* twoSided =
      isPlain(shape) ? nullptr : dynamic_cast<const CFuzzyDiscreteBothsidedSet*>(&shape);
  if (twoSided) {
    result.reset(new CFuzzyDiscreteBothsidedSet(
        twoSided->m_rightMembNum[0], twoSided->m_leftMembNum[0], nullptr,
        shape.m_universe->m_bounds->low, shape.m_universe->m_bounds->high, twoSided->m_center[0]));
  } else {
    result.reset(new CFuzzyDiscreteSet(shape.m_membNum, nullptr, *shape.m_universe));
  }
  result->m_values = new double[result->m_totalMembNum];
  return result;
}

// Deletes the operands that are temporary; one object passed twice goes once.
void consume(CFuzzyDiscreteSet& fs) {
  if (fs.isTemp()) delete &fs;
}

void consume(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) {
  const bool same = &fs1 == &fs2;
  consume(fs1);
  if (!same) consume(fs2);
}

CFuzzyDiscreteSet* handOver(std::unique_ptr<CFuzzyDiscreteSet>& result) {
  result->setTemp();
  return result.release();
}

template <class Op>
CFuzzyDiscreteSet* mapDegrees(const Op& op, CFuzzyDiscreteSet& fs) {
  std::unique_ptr<CFuzzyDiscreteSet> result = newSetOnGrid(fs);
  {
    const DegreeView in(fs);
    const double* a = in.data();
    double* r = result->m_values;
    const int n = result->m_totalMembNum;
    for (int k = 0; k < n; ++k) r[k] = op(a[k]);
  }
  consume(fs);
  return handOver(result);
}

template <class Op>
CFuzzyDiscreteSet* pointwise(const Op& op, CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) {
  KYN_ASSERT(*(fs1.m_universe) == *(fs2.m_universe));
  KYN_ASSERT(fs1.m_totalMembNum == fs2.m_totalMembNum);
  KYN_ASSERT(!memcmp(fs1.m_membNum, fs2.m_membNum, fs1.m_universe->m_dim * sizeof(int)));
  std::unique_ptr<CFuzzyDiscreteSet> result = newSetOnGrid(fs1);
  {
    const DegreeView in1(fs1);
    const DegreeView in2(fs2);
    const double* a = in1.data();
    const double* b = in2.data();
    double* r = result->m_values;
    const int n = result->m_totalMembNum;
    for (int k = 0; k < n; ++k) r[k] = op(a[k], b[k]);
  }
  consume(fs1, fs2);
  return handOver(result);
}

// A set on a one-dimensional set's grid whose degree at each point is the
// highest degree of fs from one end of the grid up to that point (the low end
// when fromLow, else the high end). Consumes fs like every operation.
CFuzzyDiscreteSet* runningMaximum(CFuzzyDiscreteSet& fs, bool fromLow) {
  KYN_ASSERT(fs.m_universe->m_dim == 1);
  std::unique_ptr<CFuzzyDiscreteSet> result = newSetOnGrid(fs);
  {
    const DegreeView in(fs);
    const double* d = in.data();
    double* r = result->m_values;
    const int n = result->m_totalMembNum;
    const int step = fromLow ? 1 : -1;
    int i = fromLow ? 0 : n - 1;
    if (n > 0) r[i] = d[i];
    for (int k = 1; k < n; ++k) {
      i += step;
      r[i] = d[i] > r[i - step] ? d[i] : r[i - step];
    }
  }
  consume(fs);
  return handOver(result);
}

inline void checkDegrees(double a, double b) {
  KYN_ASSERT((a >= 0) && (a <= 1));
  KYN_ASSERT((b >= 0) && (b <= 1));
}

}  // namespace

// ---------------------------------------------------------------- one argument

CFuzzyDiscreteSet* C1ArgOper::apply(CFuzzyDiscreteSet& fs) const {
  return mapDegrees([this](double a) { return (*this)(a); }, fs);
}

CFuzzyDiscreteSet* C1ArgOper::apply(CFuzzyDiscreteSet* fs) const {
  KYN_ASSERT(fs != nullptr);
  return apply(*fs);
}

CFuzzyDiscreteSet* CNegation::apply(CFuzzyDiscreteSet& fs) const { return mapDegrees(*this, fs); }

double CModifier::operator()(double a) const { return std::pow(a, m_exponent); }

CFuzzyDiscreteSet* CModifier::apply(CFuzzyDiscreteSet& fs) const { return mapDegrees(*this, fs); }

// Running maximum from the low end: the degree of "at least x" is the highest
// degree at or below x.
CFuzzyDiscreteSet* CAtLeast::apply(CFuzzyDiscreteSet& fs) const { return runningMaximum(fs, true); }

// Running maximum from the high end.
CFuzzyDiscreteSet* CAtMost::apply(CFuzzyDiscreteSet& fs) const { return runningMaximum(fs, false); }

// ---------------------------------------------------------------- two arguments

CFuzzyDiscreteSet* C2ArgOper::apply(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) const {
  KYN_ASSERT(fs1 != nullptr && fs2 != nullptr);
  return apply(*fs1, *fs2);
}

CFuzzyDiscreteSet* C2ArgOper::apply(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) const {
  return pointwise([this](double a, double b) { return (*this)(a, b); }, fs1, fs2);
}

CFuzzyDiscreteSet* C2ArgOper::apply(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet& fs2) const {
  KYN_ASSERT(fs1 != nullptr);
  return apply(*fs1, fs2);
}

CFuzzyDiscreteSet* C2ArgOper::apply(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet* fs2) const {
  KYN_ASSERT(fs2 != nullptr);
  return apply(fs1, *fs2);
}

// fs1's dimensions come first and the first dimension runs fastest, so the
// product's linear index is i + n1 * j for linear indexes i of fs1 and j of fs2.
CFuzzyDiscreteSet* C2ArgOper::applyCartesian(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) const {
  const int dim1 = fs1.m_universe->m_dim;
  const int dim2 = fs2.m_universe->m_dim;
  std::unique_ptr<CInterval[]> bounds(new CInterval[dim1 + dim2]);
  std::unique_ptr<int[]> membNum(new int[dim1 + dim2]);
  for (int d = 0; d < dim1; ++d) {
    bounds[d] = fs1.m_universe->m_bounds[d];
    membNum[d] = fs1.m_membNum[d];
  }
  for (int d = 0; d < dim2; ++d) {
    bounds[dim1 + d] = fs2.m_universe->m_bounds[d];
    membNum[dim1 + d] = fs2.m_membNum[d];
  }
  const CUniverse universe(bounds.get(), dim1 + dim2);
  std::unique_ptr<CFuzzyDiscreteSet> result(
      new CFuzzyDiscreteSet(membNum.get(), nullptr, universe));
  result->m_values = new double[result->m_totalMembNum];
  {
    const DegreeView in1(fs1);
    const DegreeView in2(fs2);
    const double* a = in1.data();
    const double* b = in2.data();
    double* r = result->m_values;
    const int n1 = fs1.m_totalMembNum;
    const int n2 = fs2.m_totalMembNum;
    for (int j = 0; j < n2; ++j)
      for (int i = 0; i < n1; ++i) r[i + n1 * j] = (*this)(a[i], b[j]);
  }
  consume(fs1, fs2);
  return handOver(result);
}

// The one-argument result is our own intermediate: it is held here and freed
// once, whatever happens. A temporary passed as both operands must outlive
// both readings, so it is kept until the result is complete.
CFuzzyDiscreteSet* C2ArgOper::apply(const C1ArgOper& op, CFuzzyDiscreteSet& fs1,
                                    CFuzzyDiscreteSet& fs2) const {
  const bool consumeShared = &fs1 == &fs2 && fs1.isTemp();
  if (consumeShared) fs1.clearTemp();
  CFuzzyDiscreteSet* result = nullptr;
  try {
    std::unique_ptr<CFuzzyDiscreteSet> second(op.apply(fs2));
    second->clearTemp();
    result = apply(fs1, *second);
  } catch (...) {
    if (consumeShared) fs1.setTemp();
    throw;
  }
  if (consumeShared) delete &fs1;
  return result;
}

double CMinTNorm::operator()(double a, double b) const {
  checkDegrees(a, b);
  return b < a ? b : a;
}

CFuzzyDiscreteSet* CMinTNorm::apply(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) const {
  return pointwise(*this, fs1, fs2);
}

double CMaxTConorm::operator()(double a, double b) const {
  checkDegrees(a, b);
  return b > a ? b : a;
}

CFuzzyDiscreteSet* CMaxTConorm::apply(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) const {
  return pointwise(*this, fs1, fs2);
}

double CFrankTNorm::operator()(double a, double b) const {
  checkDegrees(a, b);
  const double s = m_s;
  if (s == 0) return b < a ? b : a;
  if (s == 1) return a * b;
  return std::log(1 + (std::pow(s, a) - 1) * (std::pow(s, b) - 1) / (s - 1)) / std::log(s);
}

double CProductTNorm::operator()(double a, double b) const {
  checkDegrees(a, b);
  return a * b;
}

double CLukasiewiczTNorm::operator()(double a, double b) const {
  checkDegrees(a, b);
  const double t = a + b - 1;
  return t > 0 ? t : 0;
}

double CLukasiewiczImplication::operator()(double a, double b) const {
  checkDegrees(a, b);
  const double t = 1 - a + b;
  return t < 1 ? t : 1;
}

// ---------------------------------------------------------------- set differences

CFuzzyDiscreteSet* absDifference(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) {
  return pointwise([](double a, double b) { return std::fabs(a - b); }, fs1, fs2);
}

CFuzzyDiscreteSet* boundedDifference(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) {
  return pointwise(
      [](double a, double b) {
        const double t = a - b;
        return t > 0 ? t : 0;
      },
      fs1, fs2);
}

CFuzzyDiscreteSet* outsideSupport(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) {
  return pointwise([](double a, double b) { return b > 0 ? 0.0 : a; }, fs1, fs2);
}
