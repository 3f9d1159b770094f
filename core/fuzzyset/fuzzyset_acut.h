// A one-dimensional fuzzy set held as its alpha-cuts at a list of levels: the
// form for fuzzy-number arithmetic, where sets are added, subtracted,
// multiplied and divided level by level with interval arithmetic.
#ifndef KYN_FUZZYSET_ACUT_H
#define KYN_FUZZYSET_ACUT_H

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/universe.h"

class CFuzzyACutSet : public CFuzzySet {
 public:
  // n levels over [univLow, univHigh]. levels (borrowed, n entries, increasing)
  // may be null for the even levels 1/n, 2/n, ..., 1; cuts (borrowed, n
  // entries) may be null to leave every cut empty.
  CFuzzyACutSet(int n, const double* levels, const CACut* cuts, double univLow, double univHigh);
  CFuzzyACutSet(const CFuzzyACutSet& other);
  CFuzzyACutSet& operator=(const CFuzzyACutSet& other) = delete;
  ~CFuzzyACutSet() override;

  const char* getTypeName() const override;  // "alfacut"
  // Stepwise membership: the highest level whose cut, and every cut below it,
  // contains the point.
  double membership(const double* member) const override;
  CACut aCut(double alpha) const override;

  virtual double membership(const double* point, int interpolation) const;
  virtual CACut getACut(int i) const;  // copy of cut i, counted from 1
  virtual CACut aCut(double alpha, int interpolation) const;

  bool isConvex() const;  // every cut is a single box
  bool isNested() const;  // every cut lies inside the one of the level below

  static CFuzzyACutSet add(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2);
  static CFuzzyACutSet subtract(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2);
  static CFuzzyACutSet multiply(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2);
  static CFuzzyACutSet divide(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2);

  // Largest distance between the cuts of equal level.
  double distance(const CFuzzyACutSet& fS2) const;

  int m_aCutsN;
  double* m_levels;  // owned, m_aCutsN entries (new[])
  CACut* m_aCuts;    // owned, m_aCutsN cuts (new[])

 private:
  void setUp(int n, const double* levels, const CACut* cuts);
};

#endif
