// One-dimensional discrete sets that map grid indexes differently: the
// both-sided set, whose grid has its own spacing on each side of a centre,
// and the compressed set, which stores only the stretch between its first
// and last non-zero degree.
#ifndef KYN_FUZZYSET_BOTHSIDED_H
#define KYN_FUZZYSET_BOTHSIDED_H

#include <iosfwd>

#include "fuzzyset/fuzzyset_discrete.h"

// nLeft points on [low, centre] and nRight points on [centre, high], sharing
// the centre: nLeft + nRight - 1 degrees, left side first; index nLeft - 1
// is the centre.
class CFuzzyDiscreteBothsidedSet : public CFuzzyDiscreteSet {
 public:
  // values (borrowed, nLeft + nRight - 1 entries) are copied; none stored
  // when null. Note the right-hand count comes first.
  CFuzzyDiscreteBothsidedSet(int nRight, int nLeft, const double* values, double univLow,
                             double univHigh, double centre);
  CFuzzyDiscreteBothsidedSet(int nRight, int nLeft, double value, double univLow, double univHigh,
                             double centre);
  CFuzzyDiscreteBothsidedSet(const CFuzzyDiscreteBothsidedSet& other);
  CFuzzyDiscreteBothsidedSet& operator=(const CFuzzyDiscreteBothsidedSet&) = delete;
  ~CFuzzyDiscreteBothsidedSet() override;

  const char* getTypeName() const override;
  // Interpolates linearly on the spacing of the side the point lies on. A
  // point outside [low, high] throws std::runtime_error like valueAt.
  double membership(const double* member) const override;
  int getMembNum(int d) const override { return m_rightMembNum[d] + m_leftMembNum[d] - 1; }

  int* m_leftMembNum;   // owned, 1 entry (new[]): points on [low, centre]
  int* m_rightMembNum;  // owned, 1 entry (new[]): points on [centre, high]
  double* m_center;     // owned, 1 entry (new[]): the centre point

 private:
  void initSides(int nRight, int nLeft, double centre);
};

// The degrees of a one-dimensional set between its first and last non-zero
// degree; every other grid point reads 0. m_membNum and m_totalMembNum
// describe the full grid, m_values holds m_last - m_first + 1 degrees.
// Operations that would treat m_values as the full grid (setValues, assign,
// takeData) are not offered: they fail an assertion.
class CCompressedFuzzyDiscreteSet : public CFuzzyDiscreteSet {
 public:
  explicit CCompressedFuzzyDiscreteSet(const CFuzzyDiscreteSet& f);
  CCompressedFuzzyDiscreteSet(const CCompressedFuzzyDiscreteSet& other);
  CCompressedFuzzyDiscreteSet& operator=(const CCompressedFuzzyDiscreteSet&) = delete;
  ~CCompressedFuzzyDiscreteSet() override;

  const char* getTypeName() const override;
  double valueAt(const int* index) const override;
  // The discrete set's interpolation, reading the degrees through valueAt.
  double membership(const double* member) const override;
  int firstNonZero() const override;
  int lastNonZero() const override;
  void setValues(const double* values) override;
  CFuzzyDiscreteSet& assign(CFuzzyDiscreteSet& src) override;
  void takeData(CFuzzyDiscreteSet& src) override;
  double sigmaCount(double alpha) const override;
  double sumOfSquares() const override;

  int m_first;  // index of the first stored degree
  int m_last;   // index of the last stored degree; -1 when none is stored
};

// Compressed sets are written through valueAt.
std::ostream& operator<<(std::ostream& os, const CCompressedFuzzyDiscreteSet& set);

#endif
