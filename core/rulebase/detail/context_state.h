// What the sampled sets of a variable's rule values are made of, remembered
// from one preparation to the next so that a rule base evaluates again only
// the values whose makings changed.
//
// Everything an evaluation reads is described: the variable's grid; its
// context's dynamic type, the bounds of its universes and its typical values;
// the parser, builder factory and expression context the texts go through;
// the user terms (the names the parser knows them by, their sets with their
// universes and parameters or degrees); the connectives' operations; and the
// hedge model (names, abbreviations, shape parameters, horizon kinds, the
// hedges each atomic term allows and the default hedge). Nothing is trusted to
// be announced: every field is read at every preparation, however it was
// written. A description is a sequence of words written into a scratch buffer
// and compared as a whole with the last one (CStateWords); nothing is kept
// anew while nothing changed.
#ifndef KYN_RULEBASE_DETAIL_CONTEXT_STATE_H
#define KYN_RULEBASE_DETAIL_CONTEXT_STATE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "fuzzyset/universe.h"
#include "support/stamp.h"

class CBasicSettings;
class CExprModel;
class CFuzzySet;
class CLingVariable;
class CSettings;

namespace kyn::detail {

// A state as a sequence of 64-bit words, written into a scratch buffer and
// compared as a whole with the sequence written last time; the new sequence
// is kept only when it differs.
class CStateWords {
 public:
  CStateWords() : m_next(nullptr), m_limit(nullptr), m_previous(false), m_opaque(false) {}
  // Moved only between descriptions (the write cursor is not carried).
  CStateWords(CStateWords&& other) noexcept
      : m_words(std::move(other.m_words)),
        m_scratch(std::move(other.m_scratch)),
        m_next(nullptr),
        m_limit(nullptr),
        m_previous(other.m_previous),
        m_opaque(false) {}
  CStateWords& operator=(CStateWords&& other) noexcept {
    m_words = std::move(other.m_words);
    m_scratch = std::move(other.m_scratch);
    m_next = m_limit = nullptr;
    m_previous = other.m_previous;
    m_opaque = false;
    return *this;
  }
  CStateWords(const CStateWords&) = delete;
  CStateWords& operator=(const CStateWords&) = delete;

  // Starts a description.
  void begin() {
    m_next = m_scratch.data();
    m_limit = m_next + m_scratch.size();
    m_opaque = false;
  }
  void put(uint64_t w) {
    if (m_next == m_limit) grow();
    *m_next++ = w;
  }
  void putDouble(double x) {
    uint64_t w;
    std::memcpy(&w, &x, sizeof w);
    put(w);
  }
  void putPointer(const void* p) { put(reinterpret_cast<uintptr_t>(p)); }
  // A text's content (its address does not matter); null differs from "".
  void putText(const char* text) {
    if (text == nullptr)
      put(~uint64_t(0));
    else
      putBytes(text, std::strlen(text));
  }
  void putText(const std::string& text) { putBytes(text.data(), text.size()); }
  // A universe's dimension and bounds; null differs from every universe.
  void putUniverse(const CUniverse* universe);
  // The state holds something no description here can see: it is never the
  // same as the last one.
  void opaque() { m_opaque = true; }
  // Ends the description: true when it is the same as the last one.
  bool end();
  // The next description is not the same as this one, whatever it holds.
  void forget() { m_previous = false; }

 private:
  void putBytes(const char* bytes, size_t length) {
    put(length);
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
      uint64_t w;
      std::memcpy(&w, bytes + i, 8);
      put(w);
    }
    if (i == length) return;
    uint64_t w = 0;
    for (size_t k = 0; i + k < length; ++k)
      w |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
    put(w);
  }
  void grow();

  std::vector<uint64_t> m_words;    // the last complete description
  std::vector<uint64_t> m_scratch;  // the description being written
  uint64_t* m_next;                 // next word of m_scratch to write
  uint64_t* m_limit;                // end of m_scratch
  bool m_previous;                  // m_words holds a comparable description
  bool m_opaque;                    // the description being written is not comparable
};

inline void CStateWords::putUniverse(const CUniverse* universe) {
  if (universe == nullptr) {
    put(~uint64_t(0));
    return;
  }
  const int dim = universe->m_dim;
  put(static_cast<uint64_t>(dim));
  if (dim > 0 && universe->m_bounds == nullptr) {
    opaque();
    return;
  }
  for (int d = 0; d < dim; ++d) {
    putDouble(universe->m_bounds[d].low);
    putDouble(universe->m_bounds[d].high);
  }
}

// Remembers the kind of an object's class while the object and its dynamic
// type stay the same, so that a description does not test its class again at
// every preparation.
struct CKindCache {
  const void* object = nullptr;          // the object the kind is for (only compared)
  const std::type_info* type = nullptr;  // its dynamic type then (only compared)
  int kind = 0;
};

// The hedge models that a rule base's contexts parse with, each described
// once per preparation whatever the number of contexts that share it.
class CModelStates {
 public:
  // Starts a preparation: every model is described again when first asked.
  void beginRound() { ++m_round; }
  // Forgets the models not asked for since beginRound.
  void endRound();
  // The stamp of model's current state (null: no model).
  CStamp stampOf(const CExprModel* model);

 private:
  struct Entry {
    const CExprModel* model;  // borrowed from the contexts, only compared
    unsigned long round;
    CStateWords words;
    CStamp stamp;
  };
  unsigned long m_round = 0;
  std::vector<Entry> m_entries;
};

// The state of one variable's grid and context, as the evaluation of its rule
// values reads them.
class CVariableState {
 public:
  // The stamp of var's current state: the previous one while the state is
  // the one seen then, otherwise a stamp no state had before. The hedge model
  // is described through models. var and its context are borrowed for the
  // call only.
  CStamp refresh(const CLingVariable& var, CModelStates& models);
  // The next refresh gives a new stamp.
  void forget() { m_words.forget(); }

 private:
  void describe(const CLingVariable& var, CModelStates& models);
  void describeNewContext(const CSettings& context, CModelStates& models);
  void describeVocabulary(const CBasicSettings& basic);

  CStateWords m_words;
  CStamp m_stamp;
  CKindCache m_context;                 // kinds of the context: bits of context_state.cpp
  std::vector<CKindCache> m_termSets;   // per user term, the kind of its set
  std::vector<CKindCache> m_operators;  // per connective, the kind of its operation
};

// The state of the sets of a context's user terms alone (their names do not
// matter): what sampling them depends on.
class CTermSetsState {
 public:
  // context as a context with user terms (null when it keeps none), and
  // whether it has a centre; found once per context object.
  const CBasicSettings* basic(const CSettings* context, bool& twoSided);
  // True when the sets of context's user terms (borrowed for the call) are
  // those of the last call. extra words describe the rest of what the
  // samples depend on (the grid they are taken on).
  bool same(const CBasicSettings& context, const uint64_t* extra, int extraCount);
  void forget() { m_words.forget(); }

 private:
  CStateWords m_words;
  std::vector<CKindCache> m_termSets;
  CKindCache m_context;  // kinds of the context: bits of context_state.cpp
};

// A user term's set of a kind known here, described by its universe and its
// parameters or degrees; any other kind makes the description opaque.
void putTermSet(CStateWords& words, const CFuzzySet* set, CKindCache& cache);

}  // namespace kyn::detail

#endif
