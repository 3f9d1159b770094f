#include "lingset/lingset_basic.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "fuzzyset/fuzzyset_base.h"
#include "fuzzyset/fuzzyset_param.h"
#include "opers.h"
#include "support/text_util.h"

// ---------------------------------------------------------------------------
// Name lists and records

char** kyn::makeNameList(const char* first, const char* second) {
  char** names = new char*[3];
  names[0] = strdup(first);
  names[1] = second && names[0] ? strdup(second) : nullptr;
  names[2] = nullptr;
  if (names[0] == nullptr || (second && names[1] == nullptr)) {
    // No memory for a copy: a list cut short would lose a name unnoticed.
    freeNameList(names);
    throw std::bad_alloc();
  }
  return names;
}

void kyn::freeNameList(char** names) {
  if (!names) return;
  for (char** p = names; *p; ++p) free(*p);
  delete[] names;
}

CUserTerm::CUserTerm() : m_names(nullptr), m_set(nullptr) {}

CUserTerm::CUserTerm(char** names, CFuzzySet* set) : m_names(names), m_set(set) {}

CUserTerm::~CUserTerm() {
  kyn::freeNameList(m_names);
  delete m_set;
}

CNamedUnaryOper::CNamedUnaryOper(char** names, C1ArgOper* oper) : m_names(names), m_oper(oper) {}

CNamedUnaryOper::~CNamedUnaryOper() {
  kyn::freeNameList(m_names);
  delete m_oper;
}

CNamedBinaryOper::CNamedBinaryOper(char** names, C2ArgOper* oper) : m_names(names), m_oper(oper) {}

CNamedBinaryOper::~CNamedBinaryOper() {
  kyn::freeNameList(m_names);
  delete m_oper;
}

namespace {

struct FreeNameList {
  void operator()(char** names) const { kyn::freeNameList(names); }
};

template <class Named, class Oper>
void appendNamed(CDynPtrArray& ops, const char* first, const char* second, Oper* oper) {
  std::unique_ptr<Oper> ownOper(oper);
  std::unique_ptr<char*, FreeNameList> names(kyn::makeNameList(first, second));
  std::unique_ptr<Named> named(new Named(names.get(), ownOper.get()));
  names.release();
  ownOper.release();
  ops.putAt(ops.getSize(), named.get());
  named.release();
}

}  // namespace

void kyn::detail::appendNamedOperator(CDynPtrArray& ops, const char* first, const char* second,
                                      C1ArgOper* oper) {
  appendNamed<CNamedUnaryOper>(ops, first, second, oper);
}

void kyn::detail::appendNamedOperator(CDynPtrArray& ops, const char* first, const char* second,
                                      C2ArgOper* oper) {
  appendNamed<CNamedBinaryOper>(ops, first, second, oper);
}

// ---------------------------------------------------------------------------
// CBasicSettings

CBasicSettings::CBasicSettings(double low, double high) : CSettings(low, high), m_symmetric(0) {
  updateSymmetric();
  try {
    kyn::detail::appendNamedOperator(m_unaryOps, "not", "no", new CNegation());
    kyn::detail::appendNamedOperator(m_binaryOps, "and", nullptr, new CMinTNorm());
    kyn::detail::appendNamedOperator(m_binaryOps, "or", nullptr, new CMaxTConorm());
  } catch (...) {
    // A constructor that throws does not run its own class's destructor.
    releaseVocabulary();
    throw;
  }
}

CBasicSettings::~CBasicSettings() { releaseVocabulary(); }

void CBasicSettings::releaseVocabulary() {
  for (int i = 0; i < m_userTerms.getSize(); ++i) {
    delete static_cast<CUserTerm*>(m_userTerms.getAt(i));
  }
  for (int i = 0; i < m_unaryOps.getSize(); ++i) {
    delete static_cast<CNamedUnaryOper*>(m_unaryOps.getAt(i));
  }
  for (int i = 0; i < m_binaryOps.getSize(); ++i) {
    delete static_cast<CNamedBinaryOper*>(m_binaryOps.getAt(i));
  }
  m_userTerms.setSize(0);
  m_unaryOps.setSize(0);
  m_binaryOps.setSize(0);
}

const char* CBasicSettings::getTypeName() const { return "basic"; }

int CBasicSettings::getKind() const { return CONTEXT_BASIC; }

void CBasicSettings::fitInterval(double low, double high) {
  CSettings::fitInterval(low, high);
  // Fuzzy numbers and the standard expressions are laid on [-1, 1] or [0, 1]
  // by whether the interval is symmetric: that follows the new interval.
  updateSymmetric();
}

CFuzzySet* CBasicSettings::createLingTermSet(int /*term*/, int /*hedge*/) { return nullptr; }

CFuzzySet* CBasicSettings::createFuzzyNumber(double x) {
  const double low = getUnivLow();
  const double high = getUnivHigh();
  if (!(low < high)) {
    throw std::runtime_error("fuzzy number needs an interval with low below high");
  }
  // On the normalised scale the number has a kernel half-width of 0.04 and a
  // support half-width of 0.2, whatever the interval's length.
  double scaleLow, d;
  if (m_symmetric == 0) {
    scaleLow = 0.0;
    d = (x - low) / (high - low);
  } else {
    scaleLow = -1.0;
    d = x / high;
  }
  const double scaleHigh = 1.0;
  // Written so that NaN fails too; a d on the scale keeps the six points in order.
  if (!(scaleLow <= d && d <= scaleHigh)) {
    throw std::runtime_error("fuzzy number out of context");
  }
  auto lower = [scaleLow](double v) { return v < scaleLow ? scaleLow : v; };
  auto upper = [scaleHigh](double v) { return v > scaleHigh ? scaleHigh : v; };
  return new CFuzzyQuadraticSet(lower(d - 0.2), lower(d - 0.12), lower(d - 0.04), upper(d + 0.04),
                                upper(d + 0.12), upper(d + 0.2), scaleLow, scaleHigh);
}

int CBasicSettings::parseTerm(const char* text, CLingTerm* term) {
  // The working copy goes on every path, also when a matcher or the sign
  // check throws.
  std::unique_ptr<char[]> workCopy(spaceTokens(text ? text : ""));
  char* const work = workCopy.get();
  char* cursor = work;
  term->m_sign = 0;
  int result = -1;
  while (*cursor) {
    int hedgeNumber = -1;  // a hedge applies only to the term of its own pass
    int number = matchTermName(&cursor);
    if (number == -1) {
      int sign = 0;
      if (*cursor == '+') {
        sign = 1;
        ++cursor;
      }
      if (*cursor == '-') {
        sign = -1;
        ++cursor;
      }
      if (*cursor == ' ') ++cursor;
      hedgeNumber = matchHedgeName(&cursor);
      if ((*cursor == '+' && sign == -1) || (*cursor == '-' && sign == 1)) {
        throw new ESyntax("bad sign", static_cast<int>(cursor - work), work);
      }
      if (sign != 0 && *cursor != '+' && *cursor != '-') {
        // Put the sign back in front of the term so that the signed term
        // names ("+sm", "-bi") can match. A sign was read, so at least one
        // character precedes the cursor.
        --cursor;
        *cursor = sign == 1 ? '+' : '-';
      }
      number = matchTermName(&cursor);
      if (number == -1) break;
    }
    if (number >= 100) {
      term->m_term = number - 100;
      term->m_hedge = hedgeNumber >= 100 ? hedgeNumber - 100 : CLingTerm::HEDGE_NONE;
      result = 0;
    }
  }
  // Standard terms 8 to 11 are the negative group.
  if (term->m_term > 7) term->m_sign = -1;
  term->m_term = term->m_term % 4;
  return result;
}

namespace {

// Parametric kinds that a user term can be copied as, by type-name prefix.
struct ParamKind {
  const char* name;
  int paramsN;
  bool ordered;  // parameters are points of the universe, in ascending order
  CFuzzySet* (*make)(const double* p, double low, double high);
};

const ParamKind kParamKinds[] = {
    {"triang", 3, true,
     [](const double* p, double low, double high) -> CFuzzySet* {
       return new CFuzzyTriangSet(p[0], p[1], p[2], low, high);
     }},
    {"trapezoid", 4, true,
     [](const double* p, double low, double high) -> CFuzzySet* {
       return new CFuzzyTrapezoidSet(p[0], p[1], p[2], p[3], low, high);
     }},
    {"quadratic", 6, true,
     [](const double* p, double low, double high) -> CFuzzySet* {
       return new CFuzzyQuadraticSet(p[0], p[1], p[2], p[3], p[4], p[5], low, high);
     }},
    {"gaussian", 4, false,
     [](const double* p, double low, double high) -> CFuzzySet* {
       return new CFuzzyGaussianSet(p[0], p[1], p[2], p[3], low, high);
     }},
};

const ParamKind* paramKindOf(const CFuzzySet* set) {
  const CFuzzyParamSet* params = dynamic_cast<const CFuzzyParamSet*>(set);
  if (!params) return nullptr;
  const char* typeName = set->getTypeName();
  for (const ParamKind& kind : kParamKinds) {
    if (std::strncmp(typeName, kind.name, std::strlen(kind.name)) == 0) {
      return params->getParamsN() == kind.paramsN ? &kind : nullptr;
    }
  }
  return nullptr;
}

std::string termLabel(const CUserTerm* userTerm) {
  return userTerm->m_names && userTerm->m_names[0] ? userTerm->m_names[0] : "";
}

}  // namespace

int CBasicSettings::copyUserTerms(const CBasicSettings* source) {
  const double low = getUnivLow();
  const double high = getUnivHigh();
  const int count = source->getUserTermCount();
  // Check every term first, so that a failure appends nothing.
  for (int i = 0; i < count; ++i) {
    const CUserTerm* userTerm = source->getUserTerm(i);
    const ParamKind* kind = paramKindOf(userTerm->m_set);
    if (!kind) {
      throw std::runtime_error("user term '" + termLabel(userTerm) +
                               "' has no parametric shape to copy");
    }
    if (!(low < high)) {
      throw std::runtime_error("user terms need an interval with low below high");
    }
    if (kind->ordered) {
      double params[6];
      static_cast<const CFuzzyParamSet*>(userTerm->m_set)->getParams(params);
      bool fits = low <= params[0] && params[kind->paramsN - 1] <= high;
      for (int k = 1; k < kind->paramsN; ++k) fits = fits && params[k - 1] <= params[k];
      if (!fits) {
        throw std::runtime_error("user term '" + termLabel(userTerm) +
                                 "' does not fit the interval of the context");
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    const CUserTerm* userTerm = source->getUserTerm(i);
    const ParamKind* kind = paramKindOf(userTerm->m_set);
    double params[6];
    static_cast<const CFuzzyParamSet*>(userTerm->m_set)->getParams(params);
    std::unique_ptr<CFuzzySet> set(kind->make(params, low, high));
    // Names are copied up to their first comma or control character.
    std::unique_ptr<char*, FreeNameList> names(new char*[3]);
    names.get()[0] = names.get()[1] = names.get()[2] = nullptr;
    char** sourceNames = userTerm->m_names;
    if (sourceNames && sourceNames[0]) {
      dupToken(&names.get()[0], sourceNames[0], nullptr);
      if (sourceNames[1]) dupToken(&names.get()[1], sourceNames[1], nullptr);
    } else {
      names.get()[0] = strdup("");
      if (names.get()[0] == nullptr) throw std::bad_alloc();
    }
    addUserTerm(names.release(), set.release());
  }
  return 0;
}

int CBasicSettings::approximateByUserTerm(double x, CLingTerm* term) {
  const int count = getUserTermCount();
  if (count == 0) return 0;
  double best = -1.0;
  int bestIndex = 0;
  for (int i = 0; i < count; ++i) {
    const CFuzzySet* set = getUserTerm(i)->m_set;
    // A value outside a term's universe lies outside its support.
    double degree = 0.0;
    if (set->getUnivLow() <= x && x <= set->getUnivHigh()) degree = set->membership(&x);
    if (degree > best) {
      best = degree;
      bestIndex = i;
    }
  }
  term->m_term = CLingTerm::TERM_USER;
  term->m_userTerm = bestIndex;
  return 1;
}

namespace {

// Matches one of the names of the records of a list at the cursor: a name
// matches when the text begins with it and continues with a blank or ends.
template <class Record>
int matchRecordName(const CDynPtrArray& list, char** cursor) {
  const char* text = *cursor;
  const size_t n = std::strlen(text);
  for (int i = 0; i < list.getSize(); ++i) {
    char** names = static_cast<Record*>(list.getAt(i))->m_names;
    for (int k = 0; names && names[k]; ++k) {
      const size_t length = std::strlen(names[k]);
      if (n < length) continue;
      if (n > length && text[length] != ' ') continue;
      if (std::strncmp(text, names[k], length) != 0) continue;
      *cursor += length;
      if (**cursor == ' ') ++*cursor;
      return i;
    }
  }
  return -1;
}

}  // namespace

int CBasicSettings::matchTermName(char** cursor) {
  return matchRecordName<CUserTerm>(m_userTerms, cursor);
}

int CBasicSettings::matchHedgeName(char** cursor) {
  return matchRecordName<CNamedUnaryOper>(m_unaryOps, cursor);
}

int CBasicSettings::matchConnectiveName(char** cursor) {
  return matchRecordName<CNamedBinaryOper>(m_binaryOps, cursor);
}

char* CBasicSettings::termToText(const CLingTerm* term, char* out, int nCapacity) {
  if (!out || nCapacity <= 0) return out;
  char shortName[16];
  const char* text;
  if (term->m_term == CLingTerm::TERM_USER) {
    char** names = getUserTerm(term->m_userTerm)->m_names;
    text = names && names[0] ? names[0] : "";
  } else {
    term->getName(shortName);
    text = shortName;
  }
  // Copy at most nCapacity - 1 characters: the NUL always fits.
  int length = 0;
  while (text[length] && length + 1 < nCapacity) {
    out[length] = text[length];
    ++length;
  }
  out[length] = '\0';
  return out;
}

char* CBasicSettings::overlayTerm(char* text, int nCapacity, const char* other) {
  CLingTerm first;
  CLingTerm second;
  tryParseTerm(text, &first);
  tryParseTerm(other, &second);
  if (second.m_term != CLingTerm::TERM_NOT_PARSED) {
    first.m_term = second.m_term;
    first.m_userTerm = second.m_userTerm;
    first.m_sign = second.m_sign;
  }
  if (second.m_hedge != CLingTerm::HEDGE_NONE) first.m_hedge = second.m_hedge;
  return termToText(&first, text, nCapacity);
}

int CBasicSettings::updateSymmetric() {
  m_symmetric = getUnivLow() == -getUnivHigh() ? 1 : 0;
  return m_symmetric;
}

int CBasicSettings::addUserTerm(char** names, CFuzzySet* set) {
  // Both are this context's from the call on, also when it fails.
  std::unique_ptr<char*, FreeNameList> ownNames(names);
  std::unique_ptr<CFuzzySet> ownSet(set);
  std::unique_ptr<CUserTerm> userTerm(new CUserTerm(names, set));
  ownNames.release();
  ownSet.release();
  const int index = m_userTerms.getSize();
  m_userTerms.putAt(index, userTerm.get());
  userTerm.release();
  return index;
}
