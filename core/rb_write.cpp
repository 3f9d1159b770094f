// The rule-base writer: CRuleBase::save, write and writeVariable, and the
// method-key lookups.
#include "rb_write.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_param.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "lingset/lingset_std.h"
#include "rbfile/detail/rb_read_lexer.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"
#include "support/detail/file_replacement.h"
#include "support/detail/number_text.h"
#include "support/kassert.h"

namespace {

// The key of the first row of `table` (rows entries) whose function is
// `function`, or null.
const char* keyOf(const CMethodEntry* table, int rows, MethodFunction function) {
  for (int r = 0; r < rows; ++r)
    if (table[r].m_function == function) return table[r].m_key;
  return nullptr;
}

template <class T, int N>
constexpr int rowCount(const T (&)[N]) {
  return N;
}

// A file can only name the five crisp inference methods; the fuzzy-input
// methods, Takagi-Sugeno and a missing method have no key the writer may
// use. Checked before anything is opened or written.
const char* crispInfKey(InferenceFunction function) {
  const char* key = function == nullptr ? nullptr
                                        : keyOf(g_crispInfMethods, rowCount(g_crispInfMethods),
                                                kyn::detail::toMethodFunction(function));
  if (key == nullptr)
    throw std::runtime_error(
        "The rule base cannot be written: its inference method is not one of the crisp "
        "inference methods.");
  return key;
}

const char* defuzzKey(DefuzzFunction function) {
  const char* key = function == nullptr ? nullptr : getDefuzzMethodKey(function);
  if (key == nullptr)
    throw std::runtime_error(
        "The rule base cannot be written: its defuzzification method has no name.");
  return key;
}

// Writes to a borrowed stream. Texts of any length go out whole with fwrite;
// format() builds a line of any length before writing it. A failed write is
// remembered (and the stream's own error flag is set too).
class CFileWriter {
 public:
  explicit CFileWriter(FILE* file) : m_file(file) {}

  void text(const char* text) {
    if (text == nullptr) return;
    const size_t length = strlen(text);
    if (length > 0 && fwrite(text, 1, length, m_file) != length) m_failed = true;
  }

  [[gnu::format(printf, 2, 3)]] void format(const char* fmt, ...) {
    char small[256];
    va_list args;
    va_start(args, fmt);
    const int length = vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    if (length < 0) {
      m_failed = true;
      return;
    }
    if (static_cast<size_t>(length) < sizeof small) {
      write(small, static_cast<size_t>(length));
      return;
    }
    std::vector<char> big(static_cast<size_t>(length) + 1);
    va_start(args, fmt);
    vsnprintf(big.data(), big.size(), fmt, args);
    va_end(args);
    write(big.data(), static_cast<size_t>(length));
  }

  bool failed() const { return m_failed || ferror(m_file) != 0; }

 private:
  void write(const char* data, size_t length) {
    if (length > 0 && fwrite(data, 1, length, m_file) != length) m_failed = true;
  }

  FILE* m_file;  // borrowed
  bool m_failed = false;
};

// Closes a stream taken over by write() on every path out of it; close()
// reports whether the buffered data reached the file.
class CFileCloser {
 public:
  explicit CFileCloser(FILE* file) : m_file(file) {}
  ~CFileCloser() {
    if (m_file != nullptr) fclose(m_file);
  }
  bool close() {
    FILE* file = m_file;
    m_file = nullptr;
    return fclose(file) == 0;
  }
  CFileCloser(const CFileCloser&) = delete;
  CFileCloser& operator=(const CFileCloser&) = delete;

 private:
  FILE* m_file;  // owned until closed
};

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// True when the reader takes text for an integer numeral: an optional minus
// and digits only, no point and no exponent.
bool isIntegerNumeral(const std::string& text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// A number as the file holds it: the "%g" text when its six digits read back
// exactly, otherwise as many digits as reading it back exactly takes. Written
// with a decimal point whatever the process's locale. The reader reads an
// integer numeral as an int: minus zero would come back as plus zero, and a
// whole number beyond int's range (2147483648) would be refused, so these
// take a ".0" that makes them real numerals of the very same value.
std::string num(double value) {
  std::string text = kyn::detail::formatRoundTrip(value);
  const bool minusZero = value == 0 && std::signbit(value);
  const bool beyondInt =
      value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max();
  if ((minusZero || beyondInt) && isIntegerNumeral(text)) text += ".0";
  return text;
}

// The names of a user term as its name line holds them, joined by ", ".
std::string joinedNames(const CUserTerm& term) {
  std::string names;
  if (term.m_names != nullptr) {
    for (char** name = term.m_names; *name != nullptr; ++name) {
      if (name != term.m_names) names += ", ";
      names += *name;
    }
  }
  return names;
}

void writeUserTerms(CFileWriter& out, const CBasicSettings& context) {
  for (int t = 0; t < context.getUserTermCount(); ++t) {
    const CUserTerm* term = context.getUserTerm(t);
    out.text(" UserTerm\n");
    out.text("  name=");
    out.text(joinedNames(*term).c_str());
    out.text("\n");
    out.text("  type=");
    out.text(term->m_set != nullptr ? term->m_set->getTypeName() : "");
    out.text("\n");
    out.text("  parameters=");
    // Only parametric sets have parameters; any other set writes none.
    const CFuzzyParamSet* shape = dynamic_cast<const CFuzzyParamSet*>(term->m_set);
    const int count = shape != nullptr ? shape->getParamsN() : 0;
    if (count > 0) {
      std::vector<double> params(static_cast<size_t>(count));
      shape->getParams(params.data());
      for (double p : params) {
        out.text(" ");
        out.text(num(p).c_str());
      }
    }
    out.text("\n");
    out.text(" End_UserTerm\n");
  }
}

// The lines of a context that no earlier variable holds: settings, the
// context form of its class, the discretization and the user terms.
void writeContext(CFileWriter& out, const CSettings& context, const CLingVariable& var) {
  out.format(" settings=%s\n", orEmpty(context.getTypeName()));
  if (const CNewLBothsidedSettings* both = dynamic_cast<const CNewLBothsidedSettings*>(&context)) {
    out.format(" context=<%s,%s,%s,%s,%s>\n", num(both->getUnivLow()).c_str(),
               num(both->m_leftTypical).c_str(), num(both->getCentre()).c_str(),
               num(both->m_typical).c_str(), num(both->getUnivHigh()).c_str());
    out.format(" discretization=%i\n", var.m_discretization);
    out.format(" discretization_left=%i\n", var.m_discretizationLeft);
  } else if (const CNewLSettings* one = dynamic_cast<const CNewLSettings*>(&context)) {
    out.format(" context=<%s,%s,%s>\n", num(one->getUnivLow()).c_str(), num(one->m_typical).c_str(),
               num(one->getUnivHigh()).c_str());
    out.format(" discretization=%i\n", var.m_discretization);
  } else if (const CLinguisticSettings* ling = dynamic_cast<const CLinguisticSettings*>(&context)) {
    // The standard terms follow from the lingparams; the bounds are not written.
    out.format(" lingparams=%s %s %s %s\n", num(ling->m_smc2).c_str(), num(ling->m_mea1).c_str(),
               num(ling->m_centOfTerms).c_str(), num(ling->m_bic1).c_str());
    out.format(" discretization=%i\n", var.m_discretization);
  } else {
    out.format(" context=<%s,%s>\n", num(context.getUnivLow()).c_str(),
               num(context.getUnivHigh()).c_str());
    out.format(" discretization=%i\n", var.m_discretization);
  }
  if (const CBasicSettings* basic = dynamic_cast<const CBasicSettings*>(&context))
    writeUserTerms(out, *basic);
}

// A blank, then the cell's text between double quotes.
void writeCell(CFileWriter& out, const CValue* value) {
  out.text(" \"");
  if (value != nullptr) out.text(value->m_text);
  out.text("\"");
}

// --- what the reader takes back --------------------------------------------

[[noreturn]] void refuseSave(const std::string& reason) {
  throw std::runtime_error("The rule base cannot be saved: " + reason + ".");
}

std::string variableLabel(int i) {
  return i >= 0 ? "antecedent variable " + std::to_string(i + 1)
                : "succedent variable " + std::to_string(~i + 1);
}

// The reader holds a whole text in its buffer: a longer one cannot be read.
// The name of the text is asked for only when it is refused.
template <class What>
void checkLength(const char* text, int limit, What what) {
  const size_t length = text != nullptr ? strlen(text) : 0;
  if (length > static_cast<size_t>(limit))
    refuseSave(what() + " is " + std::to_string(length) +
               " characters long, and a rule-base file takes at most " + std::to_string(limit));
}

// The texts of variable i (signed index): its name, the names of the user
// terms written with its context, and its rule texts.
void checkVariableTexts(const CRuleBase& rb, int i, int nRules) {
  const CLingVariable* var = rb.getVariable(i);
  checkLength(var->m_name, RBLexer::MAX_LINE_VALUE_LENGTH,
              [i] { return "the name of " + variableLabel(i); });
  const CBasicSettings* basic = dynamic_cast<const CBasicSettings*>(var->m_context);
  if (basic != nullptr && rb.findContextOwner(var->m_context, i) == NOT_FOUND) {
    for (int t = 0; t < basic->getUserTermCount(); ++t)
      checkLength(
          joinedNames(*basic->getUserTerm(t)).c_str(), RBLexer::MAX_LINE_VALUE_LENGTH, [i, t] {
            return "the name of user term " + std::to_string(t + 1) + " of " + variableLabel(i);
          });
  }
  if (var->m_cells.getSize() != nRules)
    refuseSave("the " + variableLabel(i) + " has " + std::to_string(var->m_cells.getSize()) +
               " cells for " + std::to_string(nRules) + " rules");
  for (int r = 0; r < nRules; ++r) {
    const CValue* value = rb.getCellValue(i, r);
    checkLength(
        value != nullptr ? value->m_text : nullptr, RBLexer::MAX_QUOTED_TEXT_LENGTH, [i, r] {
          return "the text of rule " + std::to_string(r + 1) + " for the " + variableLabel(i);
        });
  }
}

// Refuses, before anything is written, a rule base whose file the reader
// would not load: one without antecedents, succedents or rules (the format
// needs at least one of each), and one with a text longer than the reader's
// buffer takes.
void checkLoadable(const CRuleBase& rb) {
  const int nAnt = rb.getAntecedentCount();
  const int nSuc = rb.getSuccedentCount();
  if (nAnt == 0)
    refuseSave("it has no antecedent variables, and a rule-base file needs at least one");
  if (nSuc == 0)
    refuseSave("it has no succedent variables, and a rule-base file needs at least one");
  const int nRules = rb.getRuleCount();
  if (nRules == 0) refuseSave("it has no rules, and a rule-base file needs at least one");
  checkLength(rb.m_description, RBLexer::MAX_DESCRIPTION_LENGTH,
              [] { return std::string("the description"); });
  for (int j = 0; j < nAnt + nSuc; ++j)
    checkVariableTexts(rb, kyn::detail::signedVariableIndex(j, nAnt), nRules);
}

}  // namespace

const char* getInfMethodKey(InferenceFunction function) {
  return keyOf(g_allInfMethods, rowCount(g_allInfMethods), kyn::detail::toMethodFunction(function));
}

const char* getDefuzzMethodKey(DefuzzFunction function) {
  return keyOf(g_defuzzMethods, rowCount(g_defuzzMethods), kyn::detail::toMethodFunction(function));
}

int CRuleBase::save(const char* path) {
  // Refuse an unwritable rule base, and one that the reader would not load
  // again, before anything is created.
  crispInfKey(m_infMethod);
  defuzzKey(m_defuzzMethod);
  checkLoadable(*this);
  // The previous file stays as it is until the new one is complete.
  kyn::detail::CFileReplacement target(path);
  if (target.stream() == nullptr)
    throw std::runtime_error(std::string("Cannot open the rule-base file for writing: ") +
                             orEmpty(path));
  write(target.release());
  if (!target.commit()) throw std::runtime_error("Error while writing the rule-base file.");
  return 0;
}

int CRuleBase::write(FILE* file) {
  KYN_ASSERT(file != nullptr);
  CFileCloser closer(file);
  const char* infKey = crispInfKey(m_infMethod);
  const char* defuzzKeyText = defuzzKey(m_defuzzMethod);

  {
    CFileWriter out(file);

    // The reader requires the comment block, so it is written even for an
    // empty description: a saved rule base must always load again.
    out.text("!COMMENT!\n");
    out.text(m_description != nullptr ? m_description : "");
    out.text("\n!END_COMMENT!\n\n");
    out.format("TypeOfDescription=%s\n",
               m_typeOfDescription == DESCRIPTION_LINGUISTIC  ? "linguistic"
               : m_typeOfDescription == DESCRIPTION_SINGLETON ? "singleton"
                                                              : "takagi_sugeno");
    out.format("InfMethod=%s\n", infKey);
    out.format("DefuzzMethod=%s\n", defuzzKeyText);
    out.format("UseFuzzyFilter=%s\n\n", m_useFuzzyFilter ? "true" : "false");

    const int nAnt = getAntecedentCount();
    const int nSuc = getSuccedentCount();
    const int nRules = getRuleCount();
    out.format("NumberOfAntecedentVariables=%i\n", nAnt);
    out.format("NumberOfSuccedentVariables=%i\n", nSuc);
    out.format("NumberOfRules=%i\n\n", nRules);

    for (int k = 0; k < nAnt; ++k) writeVariable(file, 0, k);
    for (int k = 0; k < nSuc; ++k) writeVariable(file, 1, k);

    out.text("RULES\n");
    for (int r = 0; r < nRules; ++r) {
      // Rules beyond the flag buffer have not been prepared yet: enabled.
      const bool enabled = m_ruleEnabled == nullptr || r >= m_ruleBuffers || m_ruleEnabled[r] != 0;
      if (!enabled) out.text("#");
      for (int k = 0; k < nAnt; ++k) writeCell(out, getCellValue(k, r));
      out.text(" |");
      for (int k = 0; k < nSuc; ++k) writeCell(out, getCellValue(~k, r));
      out.text("\n");
    }
    out.text("END_RULES\n");

    if (out.failed()) {
      throw std::runtime_error("Error while writing the rule-base file.");
    }
  }
  if (!closer.close()) throw std::runtime_error("Error while writing the rule-base file.");
  return 0;
}

int CRuleBase::writeVariable(FILE* file, int kind, int index) {
  KYN_ASSERT(file != nullptr);
  KYN_ASSERT((kind == 0) || (kind == 1));
  // A negative index would name a variable of the other kind through the
  // signed numbering; indices past the end are caught by the array.
  KYN_ASSERT(index >= 0);
  const int signedIndex = kind == 0 ? index : ~index;
  const CLingVariable* var = getVariable(signedIndex);
  const char* keyword = kind == 0 ? "AntVariable" : "SucVariable";

  CFileWriter out(file);
  out.format("%s%i\n", keyword, index + 1);
  out.text(" name=");
  out.text(var->m_name);
  out.text("\n");

  if (var->m_context != nullptr) {
    const int holder = findContextOwner(var->m_context, signedIndex);
    if (holder != NOT_FOUND) {
      out.text(" settings=alias(");
      out.text(getVariable(holder)->m_name);
      out.text(")\n");
    } else {
      writeContext(out, *var->m_context, *var);
    }
  } else {
    // A variable without a context still has a grid.
    out.format(" discretization=%i\n", var->m_discretization);
  }

  out.format("End_%s%i\n\n", keyword, index + 1);
  return 0;
}
