#include "lingset/lingset_std.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_param.h"
#include "fuzzyset/universe.h"
#include "lingset/lingset_base.h"
#include "opers.h"
#include "parser_expression/expression_factory.h"
#include "support/kassert.h"
#include "support/text_util.h"

// ---------------------------------------------------------------------------
// Built-in vocabulary

const char* const CLinguisticSettings::termShortNames[STD_TERM_COUNT] = {
    "sm", "me", "bi", "ze", "+sm", "+me", "+bi", "+ze", "-sm", "-me", "-bi", "-ze"};
const char* const CLinguisticSettings::termLongNames[STD_TERM_COUNT] = {
    "small", "medium", "big",    "zero",    "+small", "+medium",
    "+big",  "+zero",  "-small", "-medium", "-big",   "-zero"};
const char* const CLinguisticSettings::hedgeShortNames[STD_HEDGE_COUNT] = {"ex", "si", "ve", "ra",
                                                                           "ml", "ro", "qr", "vr"};
const char* const CLinguisticSettings::hedgeLongNames[STD_HEDGE_COUNT] = {
    "extremely",    "significantly", "very",          "rather",
    "more or less", "roughly",       "quite roughly", "very roughly"};
const char* const CLinguisticSettings::connectiveShortNames[CONNECTIVE_COUNT] = {"land", "lor"};
const char* const CLinguisticSettings::connectiveLongNames[CONNECTIVE_COUNT] = {"and", "or"};

const double CLinguisticSettings::kDefaultSmc2 = 0.05;
const double CLinguisticSettings::kDefaultBic1 = 0.94;
const double CLinguisticSettings::kDefaultMea1 = 0.304;
const double CLinguisticSettings::kDefaultCentOfTerms = 0.4;

namespace {

enum {
  SMALL = CLingTerm::TERM_SMALL,
  MEDIUM = CLingTerm::TERM_MEDIUM,
  BIG = CLingTerm::TERM_BIG,
  ZERO = CLingTerm::TERM_ZERO
};
enum {
  NONE = CLingTerm::HEDGE_NONE,
  EX = CLingTerm::HEDGE_EX,
  SI = CLingTerm::HEDGE_SI,
  VE = CLingTerm::HEDGE_VE,
  RA = CLingTerm::HEDGE_RA,
  ML = CLingTerm::HEDGE_ML,
  RO = CLingTerm::HEDGE_RO,
  QR = CLingTerm::HEDGE_QR,
  VR = CLingTerm::HEDGE_VR
};

// The 25 standard expressions, in the order of the term list.
const int kStandardTerms[][2] = {
    {SMALL, NONE}, {SMALL, EX},  {SMALL, SI},  {SMALL, VE},    {SMALL, RA},
    {SMALL, ML},   {SMALL, RO},  {SMALL, QR},  {SMALL, VR},    {BIG, NONE},
    {BIG, EX},     {BIG, SI},    {BIG, VE},    {BIG, RA},      {BIG, ML},
    {BIG, RO},     {BIG, QR},    {BIG, VR},    {MEDIUM, NONE}, {MEDIUM, ML},
    {MEDIUM, RO},  {MEDIUM, QR}, {MEDIUM, VR}, {ZERO, NONE},   {ZERO, RO}};

// A name matches when the text at the cursor begins with it and continues
// with a blank or ends there; the cursor then moves past it and one blank.
bool matchWord(const char* word, char** cursor) {
  const size_t length = std::strlen(word);
  if (std::strncmp(*cursor, word, length) != 0) return false;
  const char next = (*cursor)[length];
  if (next != ' ' && next != '\0') return false;
  *cursor += length;
  if (**cursor == ' ') ++*cursor;
  return true;
}

// Index order, long name before short name: the first match wins, so a long
// name that begins with an earlier long name and a blank ("very roughly"
// after "very") is read as two words.
int matchTable(const char* const* longNames, const char* const* shortNames, int count,
               char** cursor) {
  for (int i = 0; i < count; ++i) {
    if (matchWord(longNames[i], cursor) || matchWord(shortNames[i], cursor)) return 100 + i;
  }
  return -1;
}

// Character as the case-blind text order sees it: codes from 'a' up fold
// onto the upper-case range; bytes above 127 stay negative.
int foldChar(char ch) {
  const signed char c = static_cast<signed char>(ch);
  return c >= 'a' ? c - 32 : c;
}

// A quadratic shape must be ordered and lie on its scale before it becomes a
// set; NaN fails every comparison and so fails here too.
void checkShape(const double* p, double scaleLow, double scaleHigh) {
  bool ordered = true;
  for (int k = 1; k < 6; ++k) ordered = ordered && p[k - 1] <= p[k];
  if (!ordered) {
    throw std::runtime_error(
        "linguistic context: the standard expression has no valid shape (lingparams out of "
        "order?)");
  }
  if (!(scaleLow <= p[0] && p[5] <= scaleHigh)) {
    throw std::runtime_error(
        "linguistic context: the standard expression does not fit the normalised scale "
        "(signed expressions need an interval symmetric about zero)");
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// CLinguisticSettings: construction and lingparams

CLinguisticSettings::CLinguisticSettings(double low, double high)
    : CBasicSettings(low, high),
      m_smc2(kDefaultSmc2),
      m_bic1(kDefaultBic1),
      m_mea1(kDefaultMea1),
      m_centOfTerms(kDefaultCentOfTerms) {
  updateSymmetric();
  for (int k = 0; k < 6; ++k) {
    m_smallShape[k] = m_mediumShape[k] = m_bigShape[k] = m_zeroShape[k] = 0.0;
  }
  computeShapes();
  try {
    for (const int* entry : kStandardTerms) {
      std::unique_ptr<CLingTerm> term(new CLingTerm(entry[0], entry[1], 0.0, 0.0));
      m_terms.putAt(m_terms.getSize(), term.get());
      term.release();
    }
    computeHedgeFactors();
  } catch (...) {
    // A constructor that throws does not run its own class's destructor.
    releaseTerms();
    throw;
  }
}

CLinguisticSettings::~CLinguisticSettings() { releaseTerms(); }

void CLinguisticSettings::releaseTerms() {
  for (int i = 0; i < m_terms.getSize(); ++i) delete static_cast<CLingTerm*>(m_terms.getAt(i));
  m_terms.setSize(0);
}

const char* CLinguisticSettings::getTypeName() const { return "linguistic"; }

int CLinguisticSettings::getKind() const { return CONTEXT_LINGUISTIC; }

void CLinguisticSettings::computeShapes() {
  const double S = m_smc2;
  const double Me = m_mea1;
  const double T = m_centOfTerms;
  const double Bi = m_bic1;

  // The constants are the default shapes' own points: the lingparams stretch
  // the default geometry rather than replace it.
  double* sm = m_smallShape;
  sm[0] = sm[1] = sm[2] = 0.0;
  sm[3] = S;
  sm[5] = T - ((T - 0.36) / (T - 0.304)) * (T - Me);
  sm[4] = sm[5] - (T - S) * (0.12 / (T - 0.05));

  double* me = m_mediumShape;
  me[0] = Me;
  const double f = ((T - 0.392) * 0.5 / T) * (T + T);
  me[2] = T - f;
  me[3] = T + f;
  me[1] = (Me + me[2]) * 0.5;
  me[5] = ((1.0 - T) + (1.0 - T)) * ((T - Me) / (T + T)) + T;
  me[4] = (me[3] + me[5]) * 0.5;

  double* bi = m_bigShape;
  bi[0] = (me[5] - T) * ((0.44 - T) / (0.544 - T)) + T;
  bi[1] = (Bi - T) * ((0.6 - 0.44) / (0.94 - T)) + bi[0];
  bi[2] = Bi;
  bi[3] = bi[4] = bi[5] = 1.0;

  const double zero[6] = {-0.05, -0.025, 0.0, 0.0, 0.025, 0.05};
  for (int k = 0; k < 6; ++k) m_zeroShape[k] = zero[k];
}

void CLinguisticSettings::computeHedgeFactors() {
  KYN_ASSERT((m_smc2 < m_mea1) && (m_mea1 < m_centOfTerms) && (m_centOfTerms < m_bic1));
  const double T = m_centOfTerms;
  const double* sm = m_smallShape;
  const double* me = m_mediumShape;
  const double* bi = m_bigShape;
  // n*k + 1 for n = 1..4 (ml, ro, qr, vr) takes a kernel edge a quarter, a
  // half, three quarters and all the way to the midpoint of the neighbour's
  // flank.
  const double kS = ((me[0] + me[1]) / (sm[3] + sm[3]) - 1.0) * 0.25;
  const double kB =
      ((me[5] + me[4] - (bi[3] + bi[3])) / ((bi[2] - bi[3]) + (bi[2] - bi[3])) - 1.0) * 0.25;
  const double kML = ((sm[5] + sm[4] - (T + T)) / ((me[2] - T) + (me[2] - T)) - 1.0) * 0.25;
  const double kMR = ((bi[0] + bi[1] - (T + T)) / ((me[3] - T) + (me[3] - T)) - 1.0) * 0.25;

  for (int i = 0; i < m_terms.getSize(); ++i) {
    CLingTerm* term = static_cast<CLingTerm*>(m_terms.getAt(i));
    double left = 0.0;
    double right = 0.0;
    const int hedge = term->m_hedge;
    if (term->m_term == SMALL || term->m_term == BIG) {
      if (hedge >= EX && hedge <= VE) {
        // Literal factors: 0.2 * 3 would be one ulp above 0.6.
        static const double kNarrowing[3] = {0.2, 0.4, 0.6};
        left = right = kNarrowing[hedge - EX];
      } else if (hedge == RA) {
        left = right = 2.5;
      } else if (hedge >= ML && hedge <= VR) {
        const double k = term->m_term == SMALL ? kS : kB;
        left = right = (hedge - ML + 1) * k + 1.0;
      }
    } else if (term->m_term == MEDIUM && hedge >= ML && hedge <= VR) {
      left = (hedge - ML + 1) * kML + 1.0;
      right = (hedge - ML + 1) * kMR + 1.0;
    }
    term->m_leftFactor = left;
    term->m_rightFactor = right;
  }
}

void CLinguisticSettings::setLingParams(double smc2, double bic1, double mea1, double centOfTerms) {
  m_smc2 = smc2;
  m_bic1 = bic1;
  m_mea1 = mea1;
  m_centOfTerms = centOfTerms;
  computeShapes();
}

void CLinguisticSettings::getLingParams(double& smc2, double& bic1, double& mea1,
                                        double& centOfTerms) const {
  smc2 = m_smc2;
  bic1 = m_bic1;
  mea1 = m_mea1;
  centOfTerms = m_centOfTerms;
}

const CLingTerm* CLinguisticSettings::findTerm(int atomic, int hedge) const {
  for (int i = 0; i < m_terms.getSize(); ++i) {
    const CLingTerm* term = static_cast<const CLingTerm*>(m_terms.getAt(i));
    if (term->m_term == atomic && term->m_hedge == hedge) return term;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Sets of the standard expressions

namespace {

// Quadratic shape parameters P0..P5: ends of the support, equilibrium points
// and ends of the kernel, left to right.
const int kShapeSize = 6;

// The atomic term of a standard expression index: 4..7 carry a '+' sign,
// 8..11 a '-' sign, whose set is mirrored about zero.
int atomicOfIndex(int index, bool* mirrored) {
  *mirrored = false;
  if (index >= 4 && index <= 7) return index - 4;
  if (index >= 8 && index <= 11) {
    *mirrored = true;
    return index - 8;
  }
  return index;
}

// Zero has its own halves: the unsigned zero keeps both sides on a
// symmetric scale, '+' keeps the right half, '-' the left one; roughly
// doubles the width.
void shapeZero(double* p, int index, int hedge, bool symmetric) {
  const double w = hedge == RO ? 2.0 : 1.0;
  double q[kShapeSize];
  if (symmetric && index == 3) {
    for (int k = 0; k < kShapeSize; ++k) q[k] = w * p[k];
  } else if (symmetric && index == 11) {
    q[0] = w * p[0];
    q[1] = w * p[1];
    q[2] = w * p[2];
    q[3] = q[4] = q[5] = 0.0;
  } else {
    q[0] = q[1] = q[2] = 0.0;
    q[3] = w * p[3];
    q[4] = w * p[4];
    q[5] = w * p[5];
  }
  for (int k = 0; k < kShapeSize; ++k) p[k] = q[k];
}

// Slope ratios of the two flanks of a shape, taken before a hedge moves its
// kernel edges, so that a moved edge keeps its flank's shape.
struct FlankRatios {
  explicit FlankRatios(const double* p)
      : left((p[2] - p[1]) / (p[2] - p[0])), right((p[4] - p[5]) / (p[3] - p[5])) {}
  double left;
  double right;
};

// "rather small": the kernel's right edge and the support's end scaled by
// the hedge factor.
void shapeRatherSmall(double* p, double rf) {
  const FlankRatios ratio(p);
  p[3] = p[3] * rf;
  p[5] = (rf / 3.0) * p[5];
  p[4] = (p[3] - p[5]) * ratio.right + p[5];
}

// "rather big": the left part pulled towards the kernel's right end.
void shapeRatherBig(double* p, double lf) {
  const FlankRatios ratio(p);
  const double k = lf / 3.0;
  p[2] = (1.0 - lf) * p[3] + lf * p[2];
  p[0] = (1.0 - k) * p[3] + p[0] * k;
  p[1] = p[2] - (p[2] - p[0]) * ratio.left;
}

// small with any other hedge: the right part scaled, no further than the
// centre of the scale.
void shapeHedgedSmall(double* p, const double* small, double rf, double centre) {
  const FlankRatios ratio(p);
  for (int k = 3; k < kShapeSize; ++k) p[k] = small[k] * rf;
  if (p[5] > centre) {
    p[5] = centre;
    p[4] = (p[3] - centre) * ratio.right + centre;
  }
}

// medium with a widening hedge: both parts moved away from the centre, no
// further than the middle of the neighbours' flanks.
void shapeHedgedMedium(double* p, const double* small, const double* medium, const double* big,
                       double lf, double rf, double centre) {
  const FlankRatios ratio(p);
  for (int k = 0; k < 3; ++k) p[k] = medium[k] * lf + (1.0 - lf) * centre;
  double m = (small[3] + small[4]) * 0.5;
  if (m > p[0]) {
    p[1] = p[2] - (p[2] - m) * ratio.left;
    p[0] = m;
  }
  for (int k = 3; k < kShapeSize; ++k) p[k] = medium[k] * rf + (1.0 - rf) * centre;
  m = (big[2] + big[1]) * 0.5;
  if (p[5] > m) {
    p[4] = (p[3] - m) * ratio.right + m;
    p[5] = m;
  }
}

// big with any other hedge: the left part scaled about the kernel's right
// end, no further than the centre of the scale.
void shapeHedgedBig(double* p, const double* big, double lf, double centre) {
  const FlankRatios ratio(p);
  for (int k = 0; k < 3; ++k) p[k] = big[k] * lf + (1.0 - lf) * big[3];
  if (centre > p[0]) {
    p[1] = p[2] - (p[2] - centre) * ratio.left;
    p[0] = centre;
  }
}

}  // namespace

const CLingTerm& CLinguisticSettings::standardEntry(int atomic, int hedge) const {
  // The list is searched as a whole: i is where the search stopped, j its end.
  const int j = m_terms.getSize();
  int i = 0;
  while (i < j) {
    const CLingTerm* term = static_cast<const CLingTerm*>(m_terms.getAt(i));
    if (term->m_term == atomic && term->m_hedge == hedge) break;
    ++i;
  }
  KYN_ASSERT(i < j);
  if (i >= j) {
    throw std::runtime_error("linguistic context: no standard expression for this term and hedge");
  }
  return *static_cast<const CLingTerm*>(m_terms.getAt(i));
}

const double* CLinguisticSettings::atomicShape(int atomic) const {
  return atomic == SMALL    ? m_smallShape
         : atomic == MEDIUM ? m_mediumShape
         : atomic == BIG    ? m_bigShape
                            : m_zeroShape;
}

void CLinguisticSettings::applyHedge(int atomic, int hedge, const CLingTerm& entry,
                                     double* p) const {
  const double lf = entry.m_leftFactor;
  const double rf = entry.m_rightFactor;
  if (hedge == RA && atomic == SMALL) {
    shapeRatherSmall(p, rf);
  } else if (hedge == RA && atomic == BIG) {
    shapeRatherBig(p, lf);
  } else if (atomic == SMALL) {
    shapeHedgedSmall(p, m_smallShape, rf, m_centOfTerms);
  } else if (atomic == MEDIUM) {
    shapeHedgedMedium(p, m_smallShape, m_mediumShape, m_bigShape, lf, rf, m_centOfTerms);
  } else {
    shapeHedgedBig(p, m_bigShape, lf, m_centOfTerms);
  }
}

CFuzzySet* CLinguisticSettings::createLingTermSet(int index, int hedge) {
  if (getUnivLow() == 0 && index > 2) {
    throw std::runtime_error(
        "Not satisfied condition: (m_mainUniv.m_bounds->low == 0) && (term > 2)");
  }
  const double scaleLow = m_symmetric ? -1.0 : 0.0;
  const double scaleHigh = 1.0;

  bool mirrored = false;
  const int atomic = atomicOfIndex(index, &mirrored);
  const CLingTerm& entry = standardEntry(atomic, hedge);

  const double* shape = atomicShape(atomic);
  double p[kShapeSize];
  for (int k = 0; k < kShapeSize; ++k) p[k] = shape[k];
  if (atomic == ZERO) {
    shapeZero(p, index, hedge, m_symmetric != 0);
    mirrored = false;  // the sign picked the half already
  } else if (hedge != NONE) {
    applyHedge(atomic, hedge, entry, p);
  }

  double q[kShapeSize];
  for (int k = 0; k < kShapeSize; ++k) q[k] = mirrored ? -p[kShapeSize - 1 - k] : p[k];
  checkShape(q, scaleLow, scaleHigh);
  return new CFuzzyQuadraticSet(q[0], q[1], q[2], q[3], q[4], q[5], scaleLow, scaleHigh);
}

double CLinguisticSettings::representativeValue(const CLingTerm& term) {
  if (!findTerm(term.m_term, term.m_hedge)) {
    throw std::runtime_error(
        "linguistic context: the expression is not one of the standard expressions");
  }
  double alpha = 0.8;
  double k = 0.7;
  const bool small = term.m_term == SMALL;
  switch (term.m_hedge) {
    case EX:
      alpha = 0.95;
      break;
    case SI:
    case RA:
      alpha = 0.8;
      break;
    case VE:
      alpha = small ? 0.8 : 0.85;
      break;
    case ML:
      alpha = 0.7;
      k = small ? 0.8 : 0.7;
      break;
    case RO:
    case QR:
    case VR:
      alpha = 0.8;
      k = 0.9;
      break;
    default:
      break;
  }
  CFuzzySet* set = createLingTermSet(term.m_term, term.m_hedge);
  CACut cut = set->aCut(alpha);
  delete set;
  const CInterval& interval = cut.interval(1, 1);
  const double lo = interval.low;
  const double hi = interval.high;
  // Small leans towards its inner end, where it meets medium.
  if (small) return lo + (hi - lo) * k;
  return (lo + hi) * 0.5;
}

// ---------------------------------------------------------------------------
// Approximation of crisp values

bool CLinguisticSettings::normalise(double x, double* c, int* sign) const {
  const double low = getUnivLow();
  const double high = getUnivHigh();
  if (!(low < high)) {
    throw std::runtime_error("linguistic context: the interval is empty (low must lie below high)");
  }
  if (std::isnan(x)) throw std::runtime_error("linguistic context: the value is not a number");
  if (m_symmetric) {
    if (x < 0) {
      *c = x / low;
      *sign = -1;
    } else {
      *c = x / high;
      *sign = 1;
    }
  } else {
    *c = (x - low) / (high - low);
    *sign = 0;
  }
  if (*c > 1.0) *c = 1.0;
  return *c == 0.0 || (*c < 0.0 && !m_symmetric);
}

double CLinguisticSettings::cappedDegree(int atomic, int hedge, double c) {
  CFuzzySet* set = createLingTermSet(atomic, hedge);
  double degree = set->membership(&c);
  delete set;
  return degree < 0.9 ? degree : 0.9;
}

namespace {

// Hedges of the first pass tried in a mode; keepRather keeps "rather" in
// mode 3 (the search with user terms does).
bool firstPassHedge(int hedge, int mode, bool keepRather) {
  switch (mode) {
    case 0:
      return hedge == NONE;
    case 1:
      return hedge == NONE || hedge == VE || hedge == ML;
    case 3:
      return keepRather || hedge != RA;
    default:
      return true;
  }
}

bool mediumPassHedge(int hedge, int mode) {
  switch (mode) {
    case 0:
      return hedge == NONE;
    case 1:
      return hedge == NONE || hedge == ML;
    default:
      return true;
  }
}

// Keeps the best candidate: a higher degree wins; an equal degree wins only
// with a strictly lower (preferred) priority.
struct BestSoFar {
  double degree = 0.0;
  int priority = 0;

  bool offer(double candidateDegree, int candidatePriority) {
    if (candidateDegree > degree || (candidateDegree == degree && candidatePriority < priority)) {
      degree = candidateDegree;
      priority = candidatePriority;
      return true;
    }
    return false;
  }

  // Offers the standard expression (t, h) with its degree; when it wins, it
  // becomes the answer in *term.
  void offerExpression(CLingTerm* term, int t, int h, double candidateDegree) {
    if (offer(candidateDegree, CLingTerm(t, h, 0.0, 0.0).priority())) {
      term->m_term = t;
      term->m_hedge = h;
    }
  }
};

}  // namespace

double CLinguisticSettings::findBestExpression(CLingTerm* term, double c, int atomic, int mode) {
  BestSoFar best;
  for (int hedge = NONE; hedge <= VR; ++hedge)
    if (firstPassHedge(hedge, mode, false))
      best.offerExpression(term, atomic, hedge, cappedDegree(atomic, hedge, c));
  for (int hedge : {NONE, ML, RO, QR, VR})
    if (mediumPassHedge(hedge, mode))
      best.offerExpression(term, MEDIUM, hedge, cappedDegree(MEDIUM, hedge, c));
  return best.degree;
}

double CLinguisticSettings::findBestExpressionWithUserTerms(CLingTerm* term, double c, double x,
                                                            int atomic, int mode) {
  BestSoFar best;
  for (int hedge = NONE; hedge <= RO; ++hedge)
    if (firstPassHedge(hedge, mode, true))
      best.offerExpression(term, atomic, hedge, cappedDegree(atomic, hedge, c));
  for (int hedge : {NONE, ML, RO})
    if (mediumPassHedge(hedge, mode))
      best.offerExpression(term, MEDIUM, hedge, cappedDegree(MEDIUM, hedge, c));
  // User terms live on the context's interval, so they are read at the crisp
  // value itself; outside a term's universe its degree is 0.
  const int userPriority = 10;
  for (int i = 0; i < getUserTermCount(); ++i) {
    const CFuzzySet* set = getUserTerm(i)->m_set;
    double degree = 0.0;
    if (set->getUnivLow() <= x && x <= set->getUnivHigh()) degree = set->membership(&x);
    if (degree > 0.9) degree = 0.9;
    if (best.offer(degree, userPriority)) {
      term->m_term = CLingTerm::TERM_USER;
      term->m_userTerm = i;
      term->m_hedge = NONE;
    }
  }
  return best.degree;
}

int CLinguisticSettings::approximate(double x, CLingTerm* term, int mode) {
  double c;
  int sign;
  if (normalise(x, &c, &sign)) {
    term->m_term = ZERO;
    term->m_hedge = NONE;
  } else {
    findBestExpression(term, c, c >= m_centOfTerms ? BIG : SMALL, mode);
  }
  term->m_sign = sign;
  return 0;
}

int CLinguisticSettings::approximateWithUserTerms(double x, CLingTerm* term, int mode) {
  // A value beyond the interval is described as its nearest bound, by the
  // user terms as by the standard expressions (whose scale ends at 1).
  if (x > getUnivHigh()) x = getUnivHigh();
  if (x < getUnivLow()) x = getUnivLow();
  double c;
  int sign;
  if (normalise(x, &c, &sign)) {
    term->m_term = ZERO;
    term->m_hedge = NONE;
  } else {
    findBestExpressionWithUserTerms(term, c, x, c >= m_centOfTerms ? BIG : SMALL, mode);
  }
  term->m_sign = sign;
  return 0;
}

// ---------------------------------------------------------------------------
// Texts

bool CLinguisticSettings::lessThan(const char* a, const char* b) {
  const char* textA = a ? a : "";
  const char* textB = b ? b : "";
  // Only a context whose factory is linked has an expression language to
  // check the texts against; this kind normally has none.
  if (m_builderFactory->m_context != nullptr && m_builderFactory->m_settings != nullptr) {
    CLingTerm scratch;
    if (tryParseTerm(textA, &scratch) || tryParseTerm(textB, &scratch)) return true;
  }

  CLingTerm termA;
  CLingTerm termB;
  bool standard = false;
  try {
    standard = parseTerm(textA, &termA) == 0 && parseTerm(textB, &termB) == 0;
  } catch (ESyntax* error) {
    // Conflicting signs: the text holds no standard term to order by.
    delete error;
    standard = false;
  }
  if (standard) return termA.less(termB);

  for (size_t i = 0;; ++i) {
    if (textA[i] == '\0') return textB[i] != '\0';  // a proper prefix comes first
    if (textB[i] == '\0') return false;
    const int ca = foldChar(textA[i]);
    const int cb = foldChar(textB[i]);
    if (ca != cb) return ca < cb;
  }
}

int CLinguisticSettings::matchTermName(char** cursor) {
  const int index = matchTable(termLongNames, termShortNames, STD_TERM_COUNT, cursor);
  return index >= 0 ? index : CBasicSettings::matchTermName(cursor);
}

int CLinguisticSettings::matchHedgeName(char** cursor) {
  const int index = matchTable(hedgeLongNames, hedgeShortNames, STD_HEDGE_COUNT, cursor);
  return index >= 0 ? index : CBasicSettings::matchHedgeName(cursor);
}

int CLinguisticSettings::matchConnectiveName(char** cursor) {
  const int index = matchTable(connectiveLongNames, connectiveShortNames, CONNECTIVE_COUNT, cursor);
  return index >= 0 ? index : CBasicSettings::matchConnectiveName(cursor);
}

// ---------------------------------------------------------------------------
// CTriangSettings

namespace {

void addTriangle(CBasicSettings* context, const char* shortName, const char* longName, double left,
                 double peak, double right) {
  CFuzzySet* set =
      new CFuzzyTriangSet(left, peak, right, context->getUnivLow(), context->getUnivHigh());
  char** names = nullptr;
  try {
    names = kyn::makeNameList(shortName, longName);
  } catch (...) {
    delete set;
    throw;
  }
  context->addUserTerm(names, set);
}

}  // namespace

CTriangSettings::CTriangSettings(double low, double high) : CBasicSettings(low, high) {
  kyn::detail::appendNamedOperator(m_unaryOps, "ve", "very", new CModifier(0.5));
  kyn::detail::appendNamedOperator(m_unaryOps, "ro", "roughly", new CModifier(2.0));
  if (low == 0) {
    // NaN fails this test too.
    if (!(high >= 0)) {
      throw std::runtime_error("triang context: an interval starting at 0 needs high of 0 or more");
    }
    const double m = (high + low) * 0.5;
    addTriangle(this, "sm", "small", low, low, m);
    addTriangle(this, "me", "medium", low + 0.25 * (high - low), m, low + 0.75 * (high - low));
    addTriangle(this, "bi", "big", m, high, high);
  } else if (low < 0 && 0 < high) {
    const double low2 = (low + low) / 3;
    const double high2 = (high + high) / 3;
    addTriangle(this, "-bi", "-big", low, low, low2);
    addTriangle(this, "-me", "-medium", low, low2, low / 3);
    addTriangle(this, "-sm", "-small", low2, low / 3, 0);
    addTriangle(this, "ze", "zero", low / 3, 0, high / 3);
    addTriangle(this, "+sm", "+small", 0, high / 3, high2);
    addTriangle(this, "+me", "+medium", high / 3, high2, high);
    addTriangle(this, "+bi", "+big", high2, high, high);
  }
}

const char* CTriangSettings::getTypeName() const { return "triang"; }

int CTriangSettings::getKind() const { return CONTEXT_BASIC; }
