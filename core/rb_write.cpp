// The rule-base writer: CRuleBase::save, write and writeVariable, and the
// method-key lookups.
#include "rb_write.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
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

// A number as the file holds it: the "%g" text when its six digits read back
// exactly, otherwise as many digits as reading it back exactly takes. Written
// with a decimal point whatever the process's locale.
std::string num(double value) { return kyn::detail::formatRoundTrip(value); }

void writeUserTerms(CFileWriter& out, const CBasicSettings& context) {
  for (int t = 0; t < context.getUserTermCount(); ++t) {
    const CUserTerm* term = context.getUserTerm(t);
    out.text(" UserTerm\n");
    out.text("  name=");
    if (term->m_names != nullptr) {
      for (char** name = term->m_names; *name != nullptr; ++name) {
        if (name != term->m_names) out.text(", ");
        out.text(*name);
      }
    }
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

}  // namespace

const char* getInfMethodKey(InferenceFunction function) {
  return keyOf(g_allInfMethods, rowCount(g_allInfMethods), kyn::detail::toMethodFunction(function));
}

const char* getDefuzzMethodKey(DefuzzFunction function) {
  return keyOf(g_defuzzMethods, rowCount(g_defuzzMethods), kyn::detail::toMethodFunction(function));
}

int CRuleBase::save(const char* path) {
  // Refuse an unwritable rule base before anything is created.
  crispInfKey(m_infMethod);
  defuzzKey(m_defuzzMethod);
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
    out.format("TypeOfDescription=%s\n", m_typeOfDescription == 0   ? "linguistic"
                                         : m_typeOfDescription == 2 ? "singleton"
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
