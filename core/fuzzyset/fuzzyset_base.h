// The abstract fuzzy set and the temporaries mix-in.
//
// Temporaries protocol: a set made only to be consumed (a result of an
// operation, an inference result...) is marked temporary. A consumer deletes
// a temporary operand once its own result is complete; a holder that keeps a
// returned set clears the mark at once so that nothing deletes it later.
#ifndef KYN_FUZZYSET_BASE_H
#define KYN_FUZZYSET_BASE_H

#include "fuzzyset/universe.h"

class CFuzzyDiscreteSet;
class CFuzzyACutSet;

// A fuzzy set: a membership degree in [0, 1] for every point of its
// universe. Every set owns its universe.
class CFuzzySet {
 public:
  virtual const char* getTypeName() const;

  // Makes this set use the other set's universe pointer; nothing is copied
  // or freed, so the caller settles the ownership of both pointers (this is
  // the primitive under moving data between sets).
  virtual void takeUniverse(CFuzzySet& other);
  // Deletes what the set owns; afterwards it owns nothing.
  virtual void freeData();
  // Forgets the owned pointers without freeing them (their new owner has
  // taken them).
  virtual void detachData();

  virtual ~CFuzzySet();

  // Degree of the point `member` (one coordinate per dimension).
  virtual double membership(const double* member) const = 0;

  // Bounds of a one-dimensional universe.
  virtual void setUnivLow(double low);
  virtual void setUnivHigh(double high);
  virtual double getUnivLow() const;
  virtual double getUnivHigh() const;

  // Samples the set on a grid of membNum[d] (at least 2) points per
  // dimension. The new set belongs to the caller and is not temporary.
  virtual CFuzzyDiscreteSet* toDiscrete(const int* membNum) const;

  virtual CACut aCut(double alpha) const = 0;

  // The set as n alpha-cuts, at `levels` or, when null, at 1/n, 2/n, ..., 1.
  // The new set belongs to the caller.
  virtual CFuzzyACutSet* toACutSet(int n, const double* levels = nullptr) const;

  CUniverse* m_universe;  // owned (null only after freeData/detachData)

 protected:
  CFuzzySet() : m_universe(nullptr) {}
  explicit CFuzzySet(const CUniverse& universe);  // copies the universe
  CFuzzySet(double univLow, double univHigh);     // one dimension
  CFuzzySet(const CFuzzySet& other);              // deep copy of the universe
  // Sets are handed around by pointer; assignment of discrete sets goes
  // through CFuzzyDiscreteSet::assign, which honours temporaries.
  CFuzzySet& operator=(const CFuzzySet&) = delete;
};

// Marks an object as a temporary result that its next consumer deletes.
// Never deleted through this base (hence the protected destructor).
class CTempBase {
 public:
  CTempBase() : m_temp(false) {}

  virtual void setTemp() { m_temp = true; }
  virtual void clearTemp() { m_temp = false; }
  virtual bool isTemp() const { return m_temp; }
  virtual void detachData() = 0;

  bool m_temp;

 protected:
  CTempBase(const CTempBase&) = default;
  CTempBase& operator=(const CTempBase&) = default;
  ~CTempBase() = default;
};

#endif
