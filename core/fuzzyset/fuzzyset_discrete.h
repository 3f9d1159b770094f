// The discrete fuzzy set: degrees sampled on a regular grid over the
// universe. It is the working form of all computation (contexts, operations,
// inference and defuzzification), so the degrees live in one flat array and
// the hot accessors are inline.
#ifndef KYN_FUZZYSET_DISCRETE_H
#define KYN_FUZZYSET_DISCRETE_H

#include <cmath>
#include <iosfwd>
#include <stdexcept>

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/universe.h"

namespace kyn::detail {

// Position of a point `offset` past a grid's first point, on a grid of
// `steps` steps over `width` (a fractional index). The product is formed
// first, which keeps the grid's own points exact; on universes near the
// largest double, where it overflows, the quotient is formed first instead.
inline double gridPosition(double offset, int steps, double width) {
  const double pos = offset * steps / width;
  if (!std::isinf(pos)) return pos;  // finite, or NaN from a NaN point
  return offset / width * steps;
}

}  // namespace kyn::detail

// Degrees on a grid of m_membNum[d] points per dimension, evenly spaced from
// low to high with both ends included. A multi-index (i, j, k, ...) on a grid
// of (p, q, r, ...) points has the linear index i + p*(j + q*(k + ...)): the
// first dimension runs fastest, and m_values is stored in that order.
class CFuzzyDiscreteSet : public CFuzzySet, public CTempBase {
 public:
  // One dimension of n points over [univLow, univHigh]; values (borrowed,
  // n entries) are copied, none stored when null.
  CFuzzyDiscreteSet(int n, const double* values, double univLow, double univHigh);
  // One dimension of n points, every degree equal to value.
  CFuzzyDiscreteSet(int n, double value, double univLow, double univHigh);
  // universe->m_dim dimensions; membNum and values are borrowed and copied.
  CFuzzyDiscreteSet(const int* membNum, const double* values, const CUniverse& universe);
  // Deep copy; the copy is not temporary.
  CFuzzyDiscreteSet(const CFuzzyDiscreteSet& other);
  // Use assign(), which moves the data out of temporaries.
  CFuzzyDiscreteSet& operator=(const CFuzzyDiscreteSet&) = delete;
  ~CFuzzyDiscreteSet() override;

  const char* getTypeName() const override;
  void freeData() override;
  void detachData() override;
  double membership(const double* member) const override;
  CACut aCut(double alpha) const override;

  virtual int getMembNum(int d) const { return m_membNum[d]; }
  // Replaces the degrees with a copy of m_totalMembNum values (borrowed);
  // null leaves the set without degrees.
  virtual void setValues(const double* values);
  // Degree at a multi-index of m_dim entries. An entry outside its
  // dimension throws std::runtime_error. Membership, the counts, compare,
  // assign, the stream output and the operations of opers.h read every
  // degree through it, except on the classes whose m_values is the grid
  // itself (degreesReadInPlace).
  virtual double valueAt(const int* index) const {
    const int dim = m_universe->m_dim;
    int linear = 0;
    for (int d = dim - 1; d >= 0; --d) {
      // Unsigned compare: a negative entry is outside the grid too.
      if (static_cast<unsigned>(index[d]) >= static_cast<unsigned>(m_membNum[d]))
        throwIndexOutOfGrid();
      linear = linear * m_membNum[d] + index[d];
    }
    return m_values[linear];
  }
  // One-dimensional sets: the first/last degree that is not 0 (a NaN counts
  // as non-zero); m_totalMembNum / -1 when all are 0.
  virtual int firstNonZero() const;
  virtual int lastNonZero() const;
  // Odometer step over the grid, first dimension fastest. Returns false,
  // with every entry back at 0, after the last grid point.
  virtual bool nextIndex(int* index) const;
  // Assignment that honours temporaries: a temporary src hands its buffers
  // over and is deleted; a kept src is deep-copied and this set is then not
  // temporary. A src of another storage (see valueAt) is expanded to the
  // plain grid, and a temporary one deleted after the copy.
  virtual CFuzzyDiscreteSet& assign(CFuzzyDiscreteSet& src);
  // Takes src's universe, member counts and degrees without copying; the
  // caller must then stop src from freeing them (detachData).
  virtual void takeData(CFuzzyDiscreteSet& src);
  // Sum of the degrees that are at least alpha.
  virtual double sigmaCount(double alpha) const;
  // w1 * sigmaCount(1) / N + w2 * sigmaCount(0) / N.
  virtual double relativeCount(double w1, double w2) const;
  virtual double sumOfSquares() const;

  // 0 equal everywhere, 1 this nowhere greater than other, -1 nowhere
  // smaller, -100 neither, or not on the same grid.
  int compare(const CFuzzyDiscreteSet& other) const;

  int* m_membNum;      // owned, m_dim entries (new[])
  double* m_values;    // owned, m_totalMembNum entries (new[]); may be null
  int m_totalMembNum;  // product of the m_membNum entries

 protected:
  // Throws the std::runtime_error of an index outside the grid.
  [[noreturn]] static void throwIndexOutOfGrid();
  // One-dimensional membership: linear interpolation between the two grid
  // points around *member, reading the two degrees through valueAt or, when
  // throughValueAt is false, straight from m_values.
  double interpolate(const double* member, bool throughValueAt) const;
};

namespace kyn::detail {

// Whether the degrees of set may be read straight from m_values in linear
// grid order, as valueAt would give them: true only for the plain and the
// two-sided classes themselves, so that the common sets keep their direct
// path. Any other class, a compressed set or a subclass that maps its
// indexes, is read through its valueAt.
bool degreesReadInPlace(const CFuzzyDiscreteSet& set);

// What operator<< writes, reading each degree through valueAt: for
// one-dimensional sets whose storage is not the plain grid.
std::ostream& writeByIndex(std::ostream& os, const CFuzzyDiscreteSet& set);

}  // namespace kyn::detail

// One-dimensional sets: "low = L  high = H", then the degrees with 3
// decimals, ten per line.
std::ostream& operator<<(std::ostream& os, const CFuzzyDiscreteSet& set);

#endif
