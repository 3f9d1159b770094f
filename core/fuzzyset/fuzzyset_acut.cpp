/*
 * Stores a fuzzy set as n rising levels, each paired with a cut (a CACut box), kept in two
 * parallel arrays that setUp allocates for both the constructor and the copy constructor.
 * Membership and aCut read these arrays. The four arithmetic operations combine two sets cut by
 * cut through one CACut operation. toACutSet builds this form from any set by sampling its aCut at
 * each level.
 */
#include "fuzzyset/fuzzyset_acut.h"

#include <algorithm>
#include <memory>

#include "support/kassert.h"

CFuzzyACutSet::CFuzzyACutSet(int n, const double* levels, const CACut* cuts, double univLow,
                             double univHigh)
    : CFuzzySet(univLow, univHigh), m_aCutsN(0), m_levels(nullptr), m_aCuts(nullptr) {
  setUp(n, levels, cuts);
}

CFuzzyACutSet::CFuzzyACutSet(const CFuzzyACutSet& other)
    : CFuzzySet(other), m_aCutsN(0), m_levels(nullptr), m_aCuts(nullptr) {
  setUp(other.m_aCutsN, other.m_levels, other.m_aCuts);
}

CFuzzyACutSet::~CFuzzyACutSet() {
  delete[] m_levels;
  delete[] m_aCuts;
}

void CFuzzyACutSet::setUp(int n, const double* levels, const CACut* cuts) {
  KYN_ASSERT(n >= 0);
  m_aCutsN = n;
  m_levels = new double[n];
  m_aCuts = new CACut[n];  // each one empty one-dimensional box
  // Without given levels they are spread evenly up to 1, e.g. n = 4 gives 0.25, 0.5, 0.75, 1.0;
  // with n = 0 both arrays are empty.
  for (int i = 0; i < n; ++i) m_levels[i] = levels ? levels[i] : static_cast<double>(i + 1) / n;
  if (cuts)
    for (int i = 0; i < n; ++i) m_aCuts[i] = cuts[i];
}

const char* CFuzzyACutSet::getTypeName() const { return "alfacut"; }

double CFuzzyACutSet::membership(const double* member) const { return membership(member, 0); }

CACut CFuzzyACutSet::aCut(double alpha) const { return aCut(alpha, 0); }

// Levels rise and cuts shrink: the degree is the last level reached before
// the first cut that misses the point.
double CFuzzyACutSet::membership(const double* point, int interpolation) const {
  KYN_ASSERT(interpolation == 0);
  int i = 0;
  while (i < m_aCutsN && m_aCuts[i].isIn(point)) ++i;
  // A point outside even the first, widest cut has degree 0.
  if (i == 0) return 0;
  return m_levels[i - 1];
}

CACut CFuzzyACutSet::getACut(int i) const {
  // Cut numbers here are 1-based: getACut(1) is the cut of the lowest level.
  KYN_ASSERT(i >= 1 && i <= m_aCutsN);
  return m_aCuts[i - 1];
}

CACut CFuzzyACutSet::aCut(double alpha, int interpolation) const {
  KYN_ASSERT(interpolation == 0);
  // Example: levels 0.25, 0.5, 0.75 and alpha 0.6 stop the loop at i = 1, giving the 0.5 cut;
  // alpha 0.1 gives an empty cut.
  if (m_aCutsN == 0 || alpha < m_levels[0]) return CACut();
  // Highest level that is not above alpha.
  int i = 0;
  while (i + 1 < m_aCutsN && m_levels[i + 1] <= alpha) ++i;
  return m_aCuts[i];
}

bool CFuzzyACutSet::isConvex() const {
  for (int i = 0; i < m_aCutsN; ++i)
    if (m_aCuts[i].m_intervalsN != 1) return false;
  return true;
}

bool CFuzzyACutSet::isNested() const {
  for (int i = 0; i + 1 < m_aCutsN; ++i)
    if (!m_aCuts[i + 1].isSubsetOf(m_aCuts[i])) return false;
  return true;
}

namespace {

typedef CACut (*CutOperation)(const CACut&, const CACut&);

// Level-wise interval arithmetic. The result lives on [0, 1] whatever the
// operands' universes: the operands' supports tell nothing reliable about
// where the result's support lies.
CFuzzyACutSet levelWise(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2, CutOperation op) {
  // The result takes fS1's levels, so both operands must use the same number of levels.
  KYN_ASSERT(fS1.m_aCutsN == fS2.m_aCutsN);
  CFuzzyACutSet result(fS1.m_aCutsN, fS1.m_levels, nullptr, 0.0, 1.0);
  for (int i = 0; i < fS1.m_aCutsN; ++i) result.m_aCuts[i] = op(fS1.m_aCuts[i], fS2.m_aCuts[i]);
  return result;
}

}  // namespace

CFuzzyACutSet CFuzzyACutSet::add(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2) {
  return levelWise(fS1, fS2, &CACut::add);
}

CFuzzyACutSet CFuzzyACutSet::subtract(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2) {
  return levelWise(fS1, fS2, &CACut::subtract);
}

CFuzzyACutSet CFuzzyACutSet::multiply(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2) {
  return levelWise(fS1, fS2, &CACut::multiply);
}

CFuzzyACutSet CFuzzyACutSet::divide(const CFuzzyACutSet& fS1, const CFuzzyACutSet& fS2) {
  return levelWise(fS1, fS2, &CACut::divide);
}

double CFuzzyACutSet::distance(const CFuzzyACutSet& fS2) const {
  const CFuzzyACutSet& fS1 = *this;
  KYN_ASSERT(fS1.m_aCutsN == fS2.m_aCutsN);
  // The distance is the largest cut distance over all levels; it is 0 for sets without levels.
  double largest = 0;
  for (int i = 0; i < fS1.m_aCutsN; ++i)
    largest = std::max(largest, fS1.m_aCuts[i].distance(fS2.m_aCuts[i]));
  return largest;
}

// Declared with the base class; defined here because it builds the alpha-cut
// form.
CFuzzyACutSet* CFuzzySet::toACutSet(int n, const double* levels) const {
  std::unique_ptr<CFuzzyACutSet> result(
      new CFuzzyACutSet(n, levels, nullptr, getUnivLow(), getUnivHigh()));
  // Each level, given or defaulted by setUp, takes this set's own cut at that level.
  for (int i = 0; i < n; ++i) result->m_aCuts[i] = aCut(result->m_levels[i]);
  return result.release();
}
