#include "parser_expression/hedge_model.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <istream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "support/detail/file_replacement.h"
#include "support/detail/number_text.h"

CHedge::CHedge(const std::string& name, const std::string& abbrev, double p1, double p2, double p3)
    : m_name(name), m_abbrev(abbrev), m_weight(p1 + p3), m_params{p1, p2, p3} {}

CAtomicTerm::CAtomicTerm(const std::string& name, const std::string& abbrev, double weight,
                         int horizon)
    : m_name(name), m_abbrev(abbrev), m_weight(weight), m_horizon(horizon) {}

bool CAtomicTerm::hasHedge(const refc::CountedPtr<CHedge>& hedge) const {
  if (hedge == 0) throw new refc::NullPointerException();
  for (const refc::CountedPtr<CHedge>& own : m_hedges)
    if (own == hedge) return true;
  return false;
}

void CAtomicTerm::removeHedge(const refc::CountedPtr<CHedge>& hedge) {
  for (auto it = m_hedges.begin(); it != m_hedges.end(); ++it) {
    if (*it == hedge) {
      m_hedges.erase(it);
      return;
    }
  }
}

CExprRecord::CExprRecord() : m_sign(0) {}

CExprRecord::CExprRecord(const refc::CountedPtr<CHedge>& hedge,
                         const refc::CountedPtr<CAtomicTerm>& atomic, int sign)
    : m_hedge(hedge), m_atomic(atomic), m_sign(sign) {}

double CExprRecord::getSpecificity() const {
  const double atomicWeight = m_atomic->m_weight;  // the atomic term is checked first
  const double hedgeWeight = m_hedge->m_weight;
  return atomicWeight - 5.0 * hedgeWeight;
}

std::string CExprRecord::toShortText() const {
  std::string text = m_atomic->m_abbrev;
  const std::string& hedge = m_hedge->m_abbrev;
  if (!hedge.empty()) text = hedge + " " + text;
  if (m_sign == -1) text = "-" + text;
  return text;
}

namespace {

// The class table of every pipe_is_space facet: only NUL, line feed and '|'
// are marked, every other byte (the blank included) belongs to a field.
struct PipeClassTable {
  std::ctype_base::mask m_masks[std::ctype<char>::table_size] = {};
  PipeClassTable() {
    m_masks[0] = std::ctype_base::space;
    m_masks[static_cast<unsigned char>('\n')] = std::ctype_base::space;
    m_masks[static_cast<unsigned char>('|')] = std::ctype_base::space;
  }
};

}  // namespace

const std::ctype_base::mask* pipe_is_space::classTable() {
  // Filled once, by the first facet, however many threads make facets at the
  // same time; afterwards only read.
  static const PipeClassTable table;
  return table.m_masks;
}

pipe_is_space::pipe_is_space(std::size_t refs) : std::ctype<char>(classTable(), false, refs) {}

pipe_is_space::~pipe_is_space() {}

namespace {

// Index of the first entry whose name or abbreviation is text, or -1.
template <class Entry>
int findEntry(const std::vector<refc::CountedPtr<Entry> >& list, const std::string& text) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->m_name == text || list[i]->m_abbrev == text) return static_cast<int>(i);
  return -1;
}

// Length of the name (preferred) or abbreviation that begins text; an empty
// form never matches.
// The first byte is compared inline: the scanner calls this for every entry
// at every token, and most entries fail on it.
size_t prefixScore(const std::string& name, const std::string& abbrev, const char* text) {
  if (!name.empty() && name[0] == text[0] && std::strncmp(text, name.c_str(), name.size()) == 0)
    return name.size();
  if (!abbrev.empty() && abbrev[0] == text[0] &&
      std::strncmp(text, abbrev.c_str(), abbrev.size()) == 0)
    return abbrev.size();
  return 0;
}

// Translation of text within one list: kind 1 and the abbreviation for a
// name, kind 0 and the name for an abbreviation. False when no entry has it.
template <class Entry>
bool translateIn(const std::vector<refc::CountedPtr<Entry> >& list, const std::string& text,
                 int* kind, std::string* result) {
  for (const refc::CountedPtr<Entry>& entry : list) {
    if (entry->m_name == text) {
      *kind = 1;
      *result = entry->m_abbrev;
      return true;
    }
    if (entry->m_abbrev == text) {
      *kind = 0;
      *result = entry->m_name;
      return true;
    }
  }
  return false;
}

// The failure of opening a hedge file. Its text is exactly the message (the
// standard failure would append the category's description).
class HedgeFileOpenError : public std::ios_base::failure {
 public:
  explicit HedgeFileOpenError(const std::string& message)
      : std::ios_base::failure(message), m_message(message) {}
  const char* what() const noexcept override { return m_message.c_str(); }

 private:
  std::string m_message;
};

// The process-wide default model; released (and the model deleted) when the
// library is unloaded. g_defaultExprModelLock guards the pointer, so that the
// first uses from several threads build one model, not one each.
refc::CountedPtr<CExprModel> g_defaultExprModel;
std::mutex g_defaultExprModelLock;

}  // namespace

CExprModel::CExprModel() : m_defaultHedge(~0u), m_generation() {
  changed();
  std::istringstream in(defaultHedgeText());
  read(in);
}

CExprModel::CExprModel(const std::string& fileName) : m_defaultHedge(~0u), m_generation() {
  changed();
  // A hedge file has a decimal point whatever the process's locale, as
  // write() writes it; readHedges reads its numbers so.
  std::ifstream in(fileName.c_str());
  if (!in.good()) throw HedgeFileOpenError("Error during opening file '" + fileName + "'.");
  try {
    read(in);
  } catch (const std::exception& e) {
    throw std::runtime_error("Error in file: '" + fileName + "': " + e.what());
  }
}

CExprModel::~CExprModel() {}

namespace {

// Of three parameters each of which fits on its own, the one out of order:
// the one that breaks the most of the relations a < b, b < c and a < c (a
// above both b and c is the wrong one, not b), the later one when two break
// as many; -1 when they are in order.
int wrongHedgeParameter(const double* p) {
  const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  int broken[3] = {0, 0, 0};
  for (const auto& pair : pairs) {
    if (p[pair[0]] < p[pair[1]]) continue;
    ++broken[pair[0]];
    ++broken[pair[1]];
  }
  int wrong = -1;
  for (int i = 0; i < 3; ++i)
    if (broken[i] > 0 && (wrong < 0 || broken[i] >= broken[wrong])) wrong = i;
  return wrong;
}

// The hedge function is evaluated at horizons y in [0, 1]: 0 at and beyond
// the typical value, 1 at the extreme. Its parameters are places on that
// scale: a where the degree starts to rise, c where it reaches 1, b where its
// two quadratic pieces meet. Within 0 <= a < b < c <= 1 its pieces divide by
// (b - a)(c - a) and (c - b)(c - a), which must not vanish, and every degree
// then lies in [0, 1]. Anything else (a huge or infinite parameter, a NaN, a
// disordered or cut-short line) gives NaN or meaningless degrees, which would
// only fail later, deep inside an inference.
//
// The message names the parameter that is wrong: the first that is missing
// or lies where no values of the others could fit it (a in [0, 1), b in
// (0, 1), c in (0, 1]), else the one out of order.
void checkHedgeParameters(const double* p, int count, const std::string& abbrev, int line) {
  static const char* const kNames[3] = {"a", "b", "c"};
  const std::string where = "Hedge '" + abbrev + "' on line " + std::to_string(line) + ": ";
  const std::string need = "; the hedge function needs 0 <= a < b < c <= 1";
  const auto refuse = [&](int i) {
    throw std::runtime_error(where + "parameter " + kNames[i] + " is " +
                             kyn::detail::formatRoundTrip(p[i]) + need);
  };
  for (int i = 0; i < 3; ++i) {
    if (i >= count)
      throw std::runtime_error(where + "parameter " + kNames[i] + " is missing or not a number" +
                               need);
    const bool fits = (i == 0 ? 0.0 <= p[i] : 0.0 < p[i]) && (i == 2 ? p[i] <= 1.0 : p[i] < 1.0);
    if (!fits) refuse(i);
  }
  const int wrong = wrongHedgeParameter(p);
  if (wrong >= 0) refuse(wrong);
  // Differences so small that their products underflow to 0.
  if (!((p[1] - p[0]) * (p[2] - p[0]) > 0.0))
    throw std::runtime_error(where + "parameter b lies too close to a" + need);
  if (!((p[2] - p[1]) * (p[2] - p[0]) > 0.0))
    throw std::runtime_error(where + "parameter c lies too close to b" + need);
}

// A hedge parameter in the stream's default (%g-like) format with as many
// digits as reading it back exactly takes, six at least: the parameters of
// the built-in text keep their short form.
void writeParameter(std::ostream& out, double value) {
  out.precision(kyn::detail::roundTripPrecision(value));
  out << value;
}

}  // namespace

bool CExprModel::write(const std::string& fileName) const {
  // The whole text first, then one replacement of the file: a write that
  // fails leaves the previous file whole. Numbers with a decimal point and
  // no grouping, whatever the process's locale.
  std::ostringstream text;
  text.imbue(std::locale::classic());
  for (const refc::CountedPtr<CHedge>& hedge : m_hedges) {
    text << hedge->m_name << '|' << hedge->m_abbrev;
    for (double p : hedge->m_params) {
      text << '|';
      writeParameter(text, p);
    }
    for (const refc::CountedPtr<CAtomicTerm>& atomic : m_atomics)
      if (atomic->hasHedge(hedge)) text << '|' << atomic->m_abbrev;
    text << '\n';
  }
  return !kyn::detail::replaceFileContents(fileName, text.str());
}

void CExprModel::changed() { m_generation = kyn::detail::CStamp::next(); }

void CExprModel::removeHedge(const refc::CountedPtr<CHedge>& hedge) {
  changed();
  const size_t atomicCount = m_atomics.size();
  for (size_t i = 0; i < atomicCount; ++i)
    if (m_atomics[i]->hasHedge(hedge)) m_atomics[i]->removeHedge(hedge);
  for (auto it = m_hedges.begin(); it != m_hedges.end(); ++it) {
    if (*it == hedge) {
      m_hedges.erase(it);
      break;
    }
  }
  // Positions behind the removed hedge have moved: find the default hedge
  // again rather than keep an index that may name another hedge or none.
  m_defaultHedge = static_cast<unsigned int>(indexOf("", 1));
}

void CExprModel::read(std::istream& in) {
  changed();
  m_atomics.push_back(refc::CountedPtr<CAtomicTerm>(new CAtomicTerm("zero", "ze", 8.0, 3)));
  m_atomics.push_back(refc::CountedPtr<CAtomicTerm>(new CAtomicTerm("small", "sm", 12.0, 0)));
  m_atomics.push_back(refc::CountedPtr<CAtomicTerm>(new CAtomicTerm("medium", "me", 15.0, 1)));
  m_atomics.push_back(refc::CountedPtr<CAtomicTerm>(new CAtomicTerm("big", "bi", 12.0, 2)));
  readHedges(in);
}

void CExprModel::readHedges(std::istream& in) {
  // Taken before the first line: a line that fails leaves what it appended.
  changed();
  // Fields are split at '|' only; numbers have a decimal point and no
  // grouping, whatever the locale of the process or of the stream. The
  // facet lives as long as the program (a locale that fails to take over a
  // new one would lose it).
  static pipe_is_space splitAtPipes(1);
  const std::locale fieldLocale(std::locale::classic(), &splitAtPipes);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::istringstream fields(line);
    fields.imbue(fieldLocale);

    std::string name;
    std::string abbrev;
    if (line.empty() || line[0] != '|') fields >> name >> abbrev;
    double params[3] = {0.0, 0.0, 0.0};
    // An empty line is a hedge without name, parameters or atomic terms (it
    // takes the default hedge's place when it comes first); any other line
    // needs three parameters that the hedge function can use.
    if (!line.empty()) {
      int count = 0;
      while (count < 3 && fields >> params[count]) ++count;
      checkHedgeParameters(params, count, abbrev, lineNumber);
    }
    refc::CountedPtr<CHedge> hedge(new CHedge(name, abbrev, params[0], params[1], params[2]));
    m_hedges.push_back(hedge);

    std::string word;
    while (fields >> word) {
      const int atomic = indexOf(word, 0);
      if (atomic < 0)
        throw std::runtime_error("Unknown atomic expression '" + word + "' for hedge '" + abbrev +
                                 "'");
      m_atomics[atomic]->m_hedges.push_back(hedge);
    }
  }
  m_defaultHedge = static_cast<unsigned int>(indexOf("", 1));
}

int CExprModel::indexOf(const std::string& text, int list) const {
  if (list == 0) return findEntry(m_atomics, text);
  if (list == 1) return findEntry(m_hedges, text);
  return -1;
}

int CExprModel::matchPrefix(const char* text, int* kind, int* index) const {
  if (!text) return 0;
  size_t best = 0;
  for (size_t i = 0; i < m_atomics.size(); ++i) {
    const size_t score = prefixScore(m_atomics[i]->m_name, m_atomics[i]->m_abbrev, text);
    if (score > best) {
      best = score;
      *kind = 0;
      *index = static_cast<int>(i);
    }
  }
  for (size_t i = 0; i < m_hedges.size(); ++i) {
    const size_t score = prefixScore(m_hedges[i]->m_name, m_hedges[i]->m_abbrev, text);
    if (score > best) {
      best = score;
      *kind = 1;
      *index = static_cast<int>(i);
    }
  }
  return static_cast<int>(best);
}

int CExprModel::kindOf(const std::string& text) const {
  if (findEntry(m_atomics, text) >= 0) return 2;
  if (findEntry(m_hedges, text) >= 0) return 1;
  return 0;
}

std::string CExprModel::translate(const std::string& text, int* kind) const {
  std::string result;
  if (kindOf(text) == 0) {
    *kind = 2;
    return result;
  }
  if (!translateIn(m_atomics, text, kind, &result)) translateIn(m_hedges, text, kind, &result);
  return result;
}

std::string CExprModel::toShort(const std::string& text) const {
  int kind = 2;
  const std::string other = translate(text, &kind);
  if (kind == 2) return "FAILED";
  return kind == 1 ? other : text;
}

std::string CExprModel::toLong(const std::string& text) const {
  int kind = 2;
  const std::string other = translate(text, &kind);
  if (kind == 2) return "FAILED";
  return kind == 1 ? text : other;
}

bool CExprModel::isAllowed(const std::string& hedge, const std::string& atomic, int mode) const {
  const int atomicIndex = indexOf(atomic, 0);
  const int hedgeIndex = indexOf(hedge, 1);
  if (atomicIndex < 0 || hedgeIndex < 0) return false;
  if (!m_atomics[atomicIndex]->hasHedge(m_hedges[hedgeIndex])) return false;
  switch (mode) {
    case 0:
      return true;
    case 1:
      return hedge.empty();
    case 2:
      return hedge.empty() || hedge == "ml" || hedge == toLong("ml") || hedge == "ve" ||
             hedge == toLong("ve");
    default:
      return false;
  }
}

bool CExprModel::isNoneOrRoughly(const std::string& hedge) const {
  return hedge.empty() || hedge == toLong("") || hedge == "ro" || hedge == toLong("ro");
}

bool CExprModel::isWidening(const std::string& hedge) const {
  return hedge.empty() || hedge == toLong("") || hedge == "ml" || hedge == toLong("ml") ||
         hedge == "ro" || hedge == toLong("ro") || hedge == "qr" ||
         hedge == toLong("quite roughly") || hedge == "vr" || hedge == toLong("very roughly");
}

refc::CountedPtr<CExprRecord> CExprModel::makeExprRecord(int atomic, int hedge) const {
  // at(): an index outside the lists is an error, not a read past the end.
  return refc::CountedPtr<CExprRecord>(
      new CExprRecord(m_hedges.at(hedge), m_atomics.at(atomic), 1));
}

CExprModel* CExprModel::getDefault() {
  const std::lock_guard<std::mutex> lock(g_defaultExprModelLock);
  if (g_defaultExprModel == 0) g_defaultExprModel = refc::CountedPtr<CExprModel>(new CExprModel());
  return g_defaultExprModel.get();
}

void CExprModel::setDefault(CExprModel* model) {
  const std::lock_guard<std::mutex> lock(g_defaultExprModelLock);
  // Installing the held model again would give it a second, independent
  // count and delete it under its borrowers.
  if (!model || model == g_defaultExprModel.get()) return;
  g_defaultExprModel = refc::CountedPtr<CExprModel>(model);
}

bool writeDefaultHedgeFile(const std::string& fileName) {
  return !kyn::detail::replaceFileContents(fileName, defaultHedgeText());
}

std::string defaultHedgeText() {
  std::ostringstream text;
  text << "extremely|ex|0.77|0.9|0.99|sm|bi\n"
       << "significantly|si|0.71|0.85|0.962|sm|bi\n"
       << "very|ve|0.66|0.79|0.915|sm|bi\n"
       << "||0.45|0.68|0.851|ze|sm|me|bi\n"
       << "more or less|ml|0.43|0.6|0.727|ze|sm|me|bi\n"
       << "roughly|ro|0.4|0.52|0.619|ze|sm|me|bi\n"
       << "quite roughly|qr|0.3|0.42|0.528|sm|me|bi\n"
       << "very roughly|vr|0.1|0.2|0.421|sm|me|bi\n"
       << "rather|ra|0.55|0.65|0.82|sm|me|bi\n"
       << "typically|ty|0.88|0.95|1|me\n"
       << "very very roughly|vv|0.05|0.18|0.209|sm|me|bi\n";
  return text.str();
}
