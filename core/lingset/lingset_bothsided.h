// The two-sided "new" linguistic context: a universe [low, high] with a centre
// strictly inside. The left part [low, centre] and the right part [centre,
// high] have their own typical value and their own number of grid points and
// share the centre point. A positive expression lives on the right part, a
// negative one on the left part, mirrored about the centre, and the zero term
// without a sign spans both.
//
// Two-sided grid of n right and nLeft left points (both at least 2): N = n +
// nLeft - 1 points, index 0 at low, nLeft - 1 at the centre, N - 1 at high.
#ifndef KYN_LINGSET_BOTHSIDED_H
#define KYN_LINGSET_BOTHSIDED_H

#include "fuzzyset/universe.h"
#include "lingset/lingset_new.h"

class CNewLBothsidedSettings : public CNewLSettings {
 public:
  // Note the order: centre first, then high, then low. model is borrowed.
  // Any values are accepted; sets are refused (std::runtime_error) unless
  // low < leftTypical < centre < typical < high for the parts they use.
  CNewLBothsidedSettings(CExprModel* model, double centre, double high, double low, double typical,
                         double leftTypical);
  ~CNewLBothsidedSettings() override;

  int getKind() const override;  // 1

  double getCentre() const override;     // high bound of m_leftUniv
  double getUnivLow() const override;    // low bound of m_leftUniv
  void setUnivLow(double low) override;  // moves the low bound of m_leftUniv only
  // [low, high] becomes the interval around the same centre, which must lie
  // strictly inside it (std::runtime_error otherwise, nothing changed). The
  // right typical takes its relative place of the given geometry in
  // [centre, high], the left one in [low, centre], each computed from the
  // given geometry: a bound equal to the given one gives back its side's
  // given typical value bit for bit. The main universe follows the two bounds.
  void fitInterval(double low, double high) override;

  // Sets on the two-sided grid (CFuzzyDiscreteBothsidedSet); see lingset_new.h.
  CFuzzyDiscreteSet* createExprSet(int atomic, int hedge, int sign, int n, int nLeft) override;
  CFuzzyDiscreteSet* createSupportSet(int sign, int n, int nLeft) override;
  double defuzzify(const refc::CountedPtr<CExprRecord>& record) override;
  bool approximateExpr(double x, refc::CountedPtr<CExprRecord>& result, int mode) override;
  CFuzzyDiscreteSet* createConstantSet(int n, double value, int nLeft) override;
  CFuzzyDiscreteSet* discretize(CFuzzySet* set, int n, int nLeft) override;

  CUniverse m_leftUniv;  // [low, centre], one dimension
  double m_leftTypical;  // typical value of the left part: low < m_leftTypical < centre

  // The given geometry's centre and left typical value, beside m_givenLow,
  // m_givenHigh and m_givenTypical (see CNewLSettings).
  double m_givenCentre;
  double m_givenLeftTypical;

 private:
  // Whether the centre and both typical values are those that a fit from
  // the given geometry gives for the current bounds.
  bool followsGivenGeometry() const;
};

#endif
