#include "lingset/lingset_base.h"

#include <cstring>

#include "parser_expression/FEParser.h"
#include "parser_expression/expression_factory.h"
#include "support/syntax_error.h"

// ---------------------------------------------------------------------------
// CLingTerm

CLingTerm::CLingTerm()
    : m_term(TERM_SMALL),
      m_userTerm(-1),
      m_hedge(0),
      m_leftFactor(0.0),
      m_rightFactor(0.0),
      m_sign(0) {}

CLingTerm::CLingTerm(int term, int hedge, double leftFactor, double rightFactor)
    : m_term(term),
      m_userTerm(-1),
      m_hedge(hedge),
      m_leftFactor(leftFactor),
      m_rightFactor(rightFactor),
      m_sign(0) {}

CLingTerm::~CLingTerm() {}

namespace {

const char* termShortName(int term) {
  switch (term) {
    case CLingTerm::TERM_UNDEFINED:
      return "undef";
    case CLingTerm::TERM_SMALL:
      return "sm";
    case CLingTerm::TERM_MEDIUM:
      return "me";
    case CLingTerm::TERM_BIG:
      return "bi";
    case CLingTerm::TERM_ZERO:
      return "ze";
    default:
      return nullptr;
  }
}

const char* hedgeShortName(int hedge) {
  static const char* const names[] = {"ex", "si", "ve", "ra", "ml", "ro", "qr", "vr", "no"};
  if (hedge == CLingTerm::HEDGE_NONE) return "";
  if (hedge >= 0 && hedge <= CLingTerm::HEDGE_NO) return names[hedge];
  return nullptr;
}

// Size of the caller's buffer that getName may rely on.
const size_t kNameCapacity = 10;

// Appends part to the text of *length characters in out, which holds
// nCapacity bytes; the text is cut at nCapacity - 1 characters and always
// ends with a NUL.
void appendBounded(char* out, size_t nCapacity, size_t* length, const char* part) {
  while (*part && *length + 1 < nCapacity) out[(*length)++] = *part++;
  out[*length] = '\0';
}

// Position of a hedge on the scale of narrowing and widening: the narrowing
// hedges (ex, si, ve) rank below no hedge, the widening ones above it.
int hedgeRank(int hedge) {
  if (hedge == CLingTerm::HEDGE_NONE) return 3;
  if (hedge <= CLingTerm::HEDGE_VE) return hedge;
  return hedge + 1;
}

}  // namespace

int CLingTerm::getName(char* out) const {
  if (m_term == TERM_USER) {
    std::strcpy(out, "user_ex");
    return 0;
  }
  int result = 0;
  const char* termPart = termShortName(m_term);
  if (!termPart) {
    termPart = "N/A";
    result = -1;
  }
  const char* hedgePart = hedgeShortName(m_hedge);
  if (!hedgePart) {
    hedgePart = "N/A";
    result = -1;
  }
  // Only codes without a name can make the text longer than the 9 characters
  // the caller's buffer is guaranteed to hold; such a text is cut there.
  size_t length = 0;
  if (m_sign == -1) appendBounded(out, kNameCapacity, &length, "-");
  if (*hedgePart) {
    appendBounded(out, kNameCapacity, &length, hedgePart);
    appendBounded(out, kNameCapacity, &length, " ");
  }
  appendBounded(out, kNameCapacity, &length, termPart);
  return result;
}

bool CLingTerm::less(const CLingTerm& other) const {
  if (m_sign != other.m_sign) return m_sign < other.m_sign;
  if (m_term != other.m_term) {
    // Mirrored scale: negative big lies left of negative small.
    return m_sign == -1 ? m_term > other.m_term : m_term < other.m_term;
  }
  int rank = hedgeRank(m_hedge);
  int otherRank = hedgeRank(other.m_hedge);
  if (rank == otherRank) return false;
  bool negative = m_sign == -1;
  if (m_term == TERM_SMALL || m_term == TERM_MEDIUM) {
    // A narrowing hedge pulls small towards the low end.
    return negative ? rank > otherRank : rank < otherRank;
  }
  if (m_term == TERM_BIG) {
    // A narrowing hedge pushes big towards the high end.
    return negative ? rank < otherRank : rank > otherRank;
  }
  return false;
}

bool CLingTerm::isSame(const CLingTerm& other) const {
  return m_hedge == other.m_hedge && m_sign == other.m_sign && m_term == other.m_term;
}

int CLingTerm::compareSpecificity(const CLingTerm& other) const {
  if (isSame(other)) return 0;
  if (m_term < 0 || m_term >= 3 || other.m_term < 0 || other.m_term > 2 || m_term != other.m_term ||
      m_sign != other.m_sign) {
    return 100;
  }
  int rank = hedgeRank(m_hedge);
  int otherRank = hedgeRank(other.m_hedge);
  if (rank < otherRank) return 1;
  if (rank > otherRank) return 2;
  return 100;
}

int CLingTerm::priority() const {
  // Rows: hedge none, ex, si, ve, ra, ml, ro, qr, vr, no; columns: small,
  // medium, big, zero. -1 marks a pair that is no standard expression.
  static const int table[10][4] = {
      {19, 29, 19, 8},  {12, -1, 12, -1}, {17, -1, 17, -1}, {18, -1, 18, -1}, {20, -1, 20, -1},
      {22, 32, 22, -1}, {24, 34, 24, 12}, {26, 36, 26, -1}, {28, 38, 28, -1}, {50, 45, 50, 60}};
  switch (m_term) {
    case TERM_USER:
      return 10;
    case TERM_UNDEFINED:
      return 65;
    case -4:
      return 30;
    case -5:
      return 8;
    case -6:
      return 0;
    default:
      break;
  }
  if (m_term < 0 || m_term > 3) return -1;
  if (m_hedge < HEDGE_NONE || m_hedge > HEDGE_NO) return -1;
  return table[m_hedge + 1][m_term];
}

// ---------------------------------------------------------------------------
// CSettings

CSettings::CSettings(double low, double high)
    : m_mainUniv(low, high, 1), m_parser(nullptr), m_builderFactory(new ExprBuilderFactory()) {
  try {
    m_parser = new CFEParser(m_builderFactory);
  } catch (...) {
    delete m_builderFactory;
    throw;
  }
}

CSettings::~CSettings() {
  delete m_parser;
  delete m_builderFactory;
}

bool CSettings::isLinC() const { return false; }

void CSettings::parseExpression(const char* text, CLingTerm* /*term*/) {
  const char* input = text ? text : "";
  // The parser reads user terms and the hedge model through the factory's
  // links; without them there is no expression language to check against.
  if (m_builderFactory->m_context == nullptr || m_builderFactory->m_settings == nullptr) {
    throw syntax_expression(0, "expressions cannot be parsed in this context", input);
  }
  m_parser->checkSyntax(input);
}

double CSettings::getCentre() const { return 0.0; }

bool CSettings::lessThan(const char* /*a*/, const char* /*b*/) { return false; }

bool CSettings::isEqual(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

double CSettings::getUnivLow() const { return m_mainUniv.m_bounds[0].low; }

double CSettings::getUnivHigh() const { return m_mainUniv.m_bounds[0].high; }

void CSettings::setUnivLow(double low) { m_mainUniv.m_bounds[0].low = low; }

void CSettings::setUnivHigh(double high) { m_mainUniv.m_bounds[0].high = high; }

void CSettings::fitInterval(double low, double high) {
  setUnivLow(low);
  setUnivHigh(high);
}

int CSettings::tryParseTerm(const char* text, CLingTerm* term) {
  term->m_term = CLingTerm::TERM_NOT_PARSED;
  term->m_userTerm = -1;
  term->m_hedge = CLingTerm::HEDGE_NONE;
  try {
    parseExpression(text, term);
  } catch (const syntax_expression&) {
    return 1;
  }
  return 0;
}
