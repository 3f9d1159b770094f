/*
 * Builds a word-by-word description of a linguistic variable's grid and context and compares it
 * with the one seen at the previous refresh, handing back the old stamp while they match and a new
 * one otherwise. refresh calls describe, which writes the grid, the context's address and dynamic
 * type, its bounds, its new-context parts, its operators and its user terms, as far as the scope
 * asks. The kinds found by dynamic_cast are cached per context and per user term, keyed by object
 * address and dynamic type. Words are compared by position, so the order of writes in describe is
 * part of the format. Doubles and pointers enter as their raw bits.
 */
#include "rulebase/context_state.h"

#include <atomic>
#include <cstring>

#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/expression_factory.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rulebase_variable.h"

namespace {

// Context kinds (bits of m_contextKinds).
const int BASIC = 1;      // CBasicSettings: user terms, operators
const int NEW = 2;        // CNewLSettings: typical value, hedge model
const int BOTHSIDED = 4;  // CNewLBothsidedSettings: left universe and typical value

// User-term set kinds.
const int TERM_OTHER = 0;     // nothing known of its shape: not describable
const int TERM_PARAM = 1;     // CFuzzyParamSet: its parameters
const int TERM_DISCRETE = 2;  // plain CFuzzyDiscreteSet: its degrees

// The parameters of a parametric set fit here (the quadratic S-curve has 6).
const int MAX_PARAMS = 16;

// The raw bit pattern, so 0.0 and -0.0 differ and two NaNs match only when their bits do.
uint64_t bitsOf(double x) {
  uint64_t w;
  std::memcpy(&w, &x, sizeof w);
  return w;
}

// The address as a word; null gives 0.
uint64_t bitsOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

namespace kyn::detail {

// With no stamp yet, the first refresh always issues a new one; the kind cache starts keyed on
// null, so the first real context is examined.
CContextState::CContextState(Scope scope)
    : m_scope(scope),
      m_stamp(),
      m_describable(false),
      m_kindsContext(nullptr),
      m_kindsContextType(nullptr),
      m_contextKinds(0) {}

// Clearing the stamp and m_describable makes the next refresh skip the comparison whatever it
// describes; the cached kinds are kept, since they depend only on object and type.
void CContextState::forget() {
  m_stamp = CStamp();
  m_describable = false;
  m_words.clear();
}

// Describes into m_current and keeps the old stamp only when one exists, both the old and the new
// descriptions were describable, and the words are equal. Otherwise the new words become m_words
// by swap, leaving the old buffer in m_current for the next describe to clear and reuse.
CStamp CContextState::refresh(const CLingVariable& var) {
  const bool describable = describe(var, m_current);
  if (!m_stamp.isNone() && m_describable && describable && m_current == m_words) return m_stamp;
  m_words.swap(m_current);
  m_describable = describable;
  m_stamp = CStamp::next();
  return m_stamp;
}

namespace {

void put(std::vector<uint64_t>& out, uint64_t w) { out.push_back(w); }

// Writes the dimension, then low and high of each dimension, so a 2-dimensional universe takes 5
// words.
void putBounds(std::vector<uint64_t>& out, const CUniverse& u) {
  put(out, static_cast<uint64_t>(u.m_dim));
  for (int d = 0; d < u.m_dim; ++d) {
    put(out, bitsOf(u.m_bounds[d].low));
    put(out, bitsOf(u.m_bounds[d].high));
  }
}

// Writes the address, then, for a non-null text, its length and the bytes packed 8 per word with
// the last word zero-padded: a 10-character text takes 1 + 1 + 2 words. Both address and content
// count, so the same characters at a new address make a different description, and null is the
// single word 0.
void putText(std::vector<uint64_t>& out, const char* text) {
  put(out, bitsOf(text));
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  put(out, length);
  for (size_t i = 0; i < length; i += 8) {
    uint64_t w = 0;
    std::memcpy(&w, text + i, length - i < 8 ? length - i : 8);
    put(out, w);
  }
}

// The generation stands for the lists and names; the shape parameters are
// written as well, since nothing stops a caller from editing a hedge in place.
void putHedgeModel(std::vector<uint64_t>& out, const CExprModel& model) {
  put(out, bitsOf(model.generation().issuer()));
  put(out, model.generation().count());
  put(out, model.m_defaultHedge);
  put(out, model.m_hedges.size());
  // Each hedge writes its address and, when not null, its three shape parameters and its weight; a
  // null hedge is just the word 0.
  for (const refc::CountedPtr<CHedge>& hedge : model.m_hedges) {
    const CHedge* h = hedge.get();
    put(out, bitsOf(h));
    if (h == nullptr) continue;
    put(out, bitsOf(h->m_params[0]));
    put(out, bitsOf(h->m_params[1]));
    put(out, bitsOf(h->m_params[2]));
    put(out, bitsOf(h->m_weight));
  }
  put(out, model.m_atomics.size());
  for (const refc::CountedPtr<CAtomicTerm>& atomic : model.m_atomics) {
    const CAtomicTerm* a = atomic.get();
    put(out, bitsOf(a));
    if (a == nullptr) continue;
    put(out, static_cast<uint64_t>(a->m_horizon));
    put(out, bitsOf(a->m_weight));
    put(out, a->m_hedges.size());
  }
}

// What expressions of a new context are sampled with: its typical value, its
// expression context with the hedge model, and the factory its parser uses.
void putNewContext(std::vector<uint64_t>& out, const CNewLSettings& context) {
  // The typical value first, then the expression context's address with its two-sidedness and
  // model, then the factory's address with the settings and context it points to; a null pointer
  // ends its part after the word 0.
  put(out, bitsOf(context.m_typical));
  const CExprContext* expr = context.m_exprContext;
  put(out, bitsOf(expr));
  if (expr != nullptr) {
    put(out, expr->m_bothsided ? 1 : 0);
    put(out, bitsOf(expr->m_model));
    if (expr->m_model != nullptr) putHedgeModel(out, *expr->m_model);
  }
  const ExprBuilderFactory* factory = context.m_builderFactory;
  put(out, bitsOf(factory));
  if (factory != nullptr) {
    put(out, bitsOf(factory->m_settings));
    put(out, bitsOf(factory->m_context));
  }
}

// A user term's set of a known kind; false for a shape this description
// cannot see, whose state is then never the same.
bool putTermSet(std::vector<uint64_t>& out, const CFuzzySet& set, int kind) {
  switch (kind) {
    case TERM_PARAM: {
      const CFuzzyParamSet& param = static_cast<const CFuzzyParamSet&>(set);
      const int n = param.getParamsN();
      // Counts outside 0..MAX_PARAMS would not fit params, so such a set makes the state not
      // describable.
      if (n < 0 || n > MAX_PARAMS) return false;
      put(out, static_cast<uint64_t>(n));
      double params[MAX_PARAMS];
      // getParams is expected to fill the first n entries; only those are written.
      param.getParams(params);
      for (int i = 0; i < n; ++i) put(out, bitsOf(params[i]));
      return true;
    }
    case TERM_DISCRETE: {
      const CFuzzyDiscreteSet& discrete = static_cast<const CFuzzyDiscreteSet&>(set);
      // The degree count, the array's address, then each degree; a null array writes only the
      // address 0 after the count.
      const int n = discrete.m_totalMembNum;
      put(out, static_cast<uint64_t>(n));
      put(out, bitsOf(discrete.m_values));
      if (discrete.m_values != nullptr)
        for (int i = 0; i < n; ++i) put(out, bitsOf(discrete.m_values[i]));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void CContextState::findContextKinds(const CSettings* context, const std::type_info* type) {
  // Kinds are found again only when the context's address or dynamic type differs from the pair
  // they were found for; another object at the same address with the same type reuses them.
  if (context == m_kindsContext && type == m_kindsContextType) return;
  m_contextKinds = 0;
  // The three tests are independent, so a context may carry several bits at once.
  if (dynamic_cast<const CBasicSettings*>(context)) m_contextKinds |= BASIC;
  if (dynamic_cast<const CNewLSettings*>(context)) m_contextKinds |= NEW;
  if (dynamic_cast<const CNewLBothsidedSettings*>(context)) m_contextKinds |= BOTHSIDED;
  m_kindsContext = context;
  m_kindsContextType = type;
}

int CContextState::termKind(int t, const CFuzzySet* set, const std::type_info* type) {
  // Keyed by both the set's address and its dynamic type, so a set replaced at the same address by
  // one of another class is examined again.
  if (set != m_termSets[t] || type != m_termTypes[t]) {
    m_termKinds[t] = TERM_OTHER;
    // Any class derived from CFuzzyParamSet counts as parametric, while discrete needs the exact
    // dynamic type; other subclasses of CFuzzyDiscreteSet stay TERM_OTHER.
    if (dynamic_cast<const CFuzzyParamSet*>(set) != nullptr)
      m_termKinds[t] = TERM_PARAM;
    else if (*type == typeid(CFuzzyDiscreteSet))
      m_termKinds[t] = TERM_DISCRETE;
    m_termSets[t] = set;
    m_termTypes[t] = type;
  }
  return m_termKinds[t];
}

bool CContextState::describeUserTerms(const CBasicSettings& basic, std::vector<uint64_t>& out) {
  const int nTerms = basic.getUserTermCount();
  put(out, static_cast<uint64_t>(nTerms));
  // A change in the term count resets every cached kind, so all terms are examined again.
  if (static_cast<int>(m_termKinds.size()) != nTerms) {
    m_termSets.assign(nTerms, nullptr);
    m_termTypes.assign(nTerms, nullptr);
    m_termKinds.assign(nTerms, TERM_OTHER);
  }
  for (int t = 0; t < nTerms; ++t) {
    const CUserTerm* term = basic.getUserTerm(t);
    put(out, bitsOf(term));
    if (term == nullptr) continue;
    // The first name is the word the expression parser knows the term by.
    putText(out, term->m_names != nullptr ? term->m_names[0] : nullptr);
    const CFuzzySet* set = term->m_set;
    put(out, bitsOf(set));
    if (set == nullptr) continue;
    // The dynamic type is written as a word, so a change of the set's class shows in the
    // description.
    const std::type_info* setType = &typeid(*set);
    put(out, bitsOf(setType));
    // The kind is looked up before the universe check, so the cache stays current even when the
    // description stops here.
    const int kind = termKind(t, set, setType);
    // A set without a universe, or of a kind putTermSet cannot describe, makes the whole state not
    // describable and ends the description early.
    if (set->m_universe == nullptr) return false;
    putBounds(out, *set->m_universe);
    if (!putTermSet(out, *set, kind)) return false;
  }
  return true;
}

bool CContextState::describe(const CLingVariable& var, std::vector<uint64_t>& out) {
  // In USER_TERMS scope only the context's address and type and the user terms are written, so
  // grid, bounds, new-context parts and operators do not affect the stamp.
  out.clear();
  if (m_scope == WHOLE) {
    put(out, static_cast<uint64_t>(var.m_discretization));
    put(out, static_cast<uint64_t>(var.m_discretizationLeft));
  }
  const CSettings* context = var.m_context;
  // A null context ends the description after the word 0 and still counts as describable.
  put(out, bitsOf(context));
  if (context == nullptr) return true;
  // An object's dynamic type settles which casts below apply.
  const std::type_info* type = &typeid(*context);
  put(out, bitsOf(type));
  findContextKinds(context, type);

  if (m_scope == WHOLE) {
    put(out, static_cast<uint64_t>(context->getKind()));
    putBounds(out, context->m_mainUniv);
    if (m_contextKinds & NEW) putNewContext(out, static_cast<const CNewLSettings&>(*context));
    if (m_contextKinds & BOTHSIDED) {
      const CNewLBothsidedSettings* both = static_cast<const CNewLBothsidedSettings*>(context);
      putBounds(out, both->m_leftUniv);
      put(out, bitsOf(both->m_leftTypical));
    }
  }

  // A context that is not basic has no user terms, so what is written so far describes it fully.
  if (!(m_contextKinds & BASIC)) return true;
  const CBasicSettings* basic = static_cast<const CBasicSettings*>(context);
  if (m_scope == WHOLE) {
    put(out, static_cast<uint64_t>(basic->m_symmetric));
    // For unary and then binary operators: the count, then each entry's address, so replacing or
    // reordering an operator changes the state.
    for (const CDynPtrArray* ops : {&basic->m_unaryOps, &basic->m_binaryOps}) {
      put(out, static_cast<uint64_t>(ops->getSize()));
      for (int i = 0; i < ops->getSize(); ++i) put(out, bitsOf(ops->getAt(i)));
    }
  }
  return describeUserTerms(*basic, out);
}

}  // namespace kyn::detail
