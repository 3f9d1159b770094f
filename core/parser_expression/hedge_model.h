// The hedge model: the vocabulary of evaluative linguistic expressions. Four
// fixed atomic terms (zero, small, medium, big) and the hedges read from a
// line-oriented hedge text ("very|ve|0.66|0.79|0.915|sm|bi"), each with the
// three shape parameters of its hedge function, a weight and the atomic terms
// it may modify. Expressions store indexes into the two lists; the new
// linguistic contexts build their fuzzy sets from the parameters found there.
#ifndef KYN_HEDGE_MODEL_H
#define KYN_HEDGE_MODEL_H

#include <iosfwd>
#include <list>
#include <locale>
#include <string>
#include <vector>

#include "support/counted_ptr.h"
#include "support/stamp.h"

class ELingExprBase;
class IExprBuilderFactory;
struct CExprContext;

class CHedge {
 public:
  // The weight is p1 + p3.
  CHedge(const std::string& name, const std::string& abbrev, double p1, double p2, double p3);

  std::string m_name;    // "very", "more or less"; empty for the default hedge
  std::string m_abbrev;  // "ve", "ml"; empty for the default hedge
  double m_weight;       // p1 + p3
  double m_params[3];    // (a, b, c) of the hedge function, a < b < c when built in
};

class CAtomicTerm {
 public:
  CAtomicTerm(const std::string& name, const std::string& abbrev, double weight, int horizon);

  // True when the hedge list holds this very hedge object (identity, not
  // name). Throws refc::NullPointerException* when hedge is null.
  bool hasHedge(const refc::CountedPtr<CHedge>& hedge) const;
  // Removes the first entry that holds this very hedge object; none, nothing.
  void removeHedge(const refc::CountedPtr<CHedge>& hedge);

  std::string m_name;    // "zero", "small", "medium", "big"
  std::string m_abbrev;  // "ze", "sm", "me", "bi"
  double m_weight;       // 8 zero, 12 small, 15 medium, 12 big
  int m_horizon;         // horizon kind: 0 small, 1 medium, 2 big, 3 zero
  // The hedges that may modify this term, in hedge-text order; shared with
  // the model's hedge list.
  std::vector<refc::CountedPtr<CHedge> > m_hedges;
};

// One expression in model terms: a hedge applied to an atomic term, with a
// sign for two-sided contexts.
class CExprRecord {
 public:
  CExprRecord();
  CExprRecord(const refc::CountedPtr<CHedge>& hedge, const refc::CountedPtr<CAtomicTerm>& atomic,
              int sign);

  // Atomic weight minus 5 times the hedge weight: wider expressions score
  // higher. Throws refc::NullPointerException* for a null atomic term or hedge.
  double getSpecificity() const;

  // "ve sm", "-ve sm", "sm" (default hedge). Throws like getSpecificity.
  std::string toShortText() const;

  refc::CountedPtr<CHedge> m_hedge;        // shared with the model
  refc::CountedPtr<CAtomicTerm> m_atomic;  // shared with the model
  int m_sign;                              // -1 negative side, 0 or 1 otherwise
};

// Character classification that makes NUL, line feed and '|' the only white
// space, so that stream extraction splits a hedge line into its fields while
// blanks stay inside them ("more or less" is one field).
class pipe_is_space : public std::ctype<char> {
 public:
  // refs 0: the locale that receives the facet deletes it.
  explicit pipe_is_space(std::size_t refs = 0);
  ~pipe_is_space() override;

 private:
  static const mask* classTable();
};

class CExprModel {
 public:
  // The model of the built-in hedge text (defaultHedgeText).
  CExprModel();
  // A model read from a hedge-text file. Throws std::ios_base::failure when
  // the file does not open and std::runtime_error, naming the file, when its
  // text names an unknown atomic term or a hedge has unusable parameters.
  explicit CExprModel(const std::string& fileName);
  ~CExprModel();
  CExprModel(const CExprModel&) = delete;
  CExprModel& operator=(const CExprModel&) = delete;

  // Appends the four atomic terms, then the hedges of the stream.
  void read(std::istream& in);
  // Appends one hedge per line up to the end of the stream, then sets the
  // default index. Numbers have a decimal point whatever the locale of the
  // process or the stream. Every line but an empty one needs three
  // parameters with 0 <= a < b < c <= 1, the places on the horizon scale
  // that the hedge function needs. Throws std::runtime_error, naming the
  // line and the parameter, for parameters that break this, and for an
  // atomic-term word the model does not know; the lines before stay read.
  void readHedges(std::istream& in);

  // Position of the first entry whose name or abbreviation equals text in
  // list 0 (atomic terms) or 1 (hedges); -1 when none or for another list.
  int indexOf(const std::string& text, int list) const;
  // Length of the longest name or abbreviation that begins text; kind 0
  // atomic term, 1 hedge. Nothing matched: 0, kind and index untouched.
  int matchPrefix(const char* text, int* kind, int* index) const;
  // 2 atomic term, 1 hedge, 0 unknown.
  int kindOf(const std::string& text) const;
  // The other form of a name (kind 1, gives the abbreviation) or of an
  // abbreviation (kind 0, gives the name); unknown: kind 2 and "".
  std::string translate(const std::string& text, int* kind) const;
  std::string toShort(const std::string& text) const;  // "FAILED" when unknown
  std::string toLong(const std::string& text) const;   // "FAILED" when unknown
  // Mode 0: any hedge the term lists; 1: only the default hedge; 2: the
  // default hedge, more or less and very; any other mode: never.
  bool isAllowed(const std::string& hedge, const std::string& atomic, int mode) const;
  bool isNoneOrRoughly(const std::string& hedge) const;
  bool isWidening(const std::string& hedge) const;
  // A new record {hedge, atomic, sign 1}; the indexes must lie in the lists.
  refc::CountedPtr<CExprRecord> makeExprRecord(int atomic, int hedge) const;

  // Writes the model as hedge text, each parameter with the digits it takes
  // to read back exactly (six at least) and a decimal point whatever the
  // process's locale. True when the file could not be written (no such
  // folder, a full disk); the previous file is then left as it was.
  bool write(const std::string& fileName) const;
  // Removes a hedge (a pointer taken from this model: identity counts) from
  // every atomic term and from the hedge list; later hedges move forward.
  void removeHedge(const refc::CountedPtr<CHedge>& hedge);

  // Gives the model a new generation. Reading and removing hedges call it;
  // code that edits the lists, a hedge or an atomic term in place calls it
  // afterwards, so that contexts sample their sets from the model again.
  void changed();
  // A number that identifies the model's current content: no other model of
  // the process, and no earlier content of this one, ever had it.
  kyn::detail::CStamp generation() const { return m_generation; }

  // Every "hedge atomic" text of context's model (and its "-" form) that a
  // parser over factory (borrowed) accepts, plus "+ze", sorted with
  // lessSharedExpr. Texts the parser rejects are left out; nothing thrown by
  // a parse leaves this function. A null factory accepts nothing.
  static std::list<refc::CountedPtr<ELingExprBase> > enumerateTerms(const CExprContext& context,
                                                                    IExprBuilderFactory* factory);

  // The process-wide default model, built from the built-in text on first
  // use. Callers borrow it; it lives until setDefault replaces it or the
  // program ends. Threads may call it at the same time: the model is built
  // once, and contexts on different threads may share it, since nothing but
  // the counts of its hedges changes while it is used.
  static CExprModel* getDefault();
  // Makes model (new'ed, owned by no counted pointer) the default one; the
  // previous default is deleted. Null, or the current default, changes nothing.
  // The model is taken over from the call on: should its count not be made,
  // it is deleted and the previous default stays.
  // Not while another thread still uses the previous default.
  static void setDefault(CExprModel* model);

  unsigned int
      m_defaultHedge;  // first hedge with an empty name or abbreviation; all bits when none
  std::vector<refc::CountedPtr<CHedge> > m_hedges;  // hedge-text order; the index expressions store
  std::vector<refc::CountedPtr<CAtomicTerm> > m_atomics;  // 0 zero, 1 small, 2 medium, 3 big

 private:
  kyn::detail::CStamp m_generation;  // see generation()
};

// The built-in hedge text: 11 lines, each ending in a line feed.
std::string defaultHedgeText();

// Writes the built-in hedge text to a file; true when the file could not be
// written, the previous file then left as it was.
bool writeDefaultHedgeFile(const std::string& fileName);

#endif
