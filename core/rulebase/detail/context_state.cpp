/*
 * Describes a variable's grid and context, a hedge model, or a context's user-term sets as
 * sequences of words in CStateWords, and hands out a stamp that stays the same while the
 * description does. CVariableState::refresh writes the variable, its context's type, bounds and
 * typical values, the parser chain, the user terms and the binary connectives. The hedge model is
 * not written inline but as the stamp CModelStates gives it, so each model is described once per
 * round between beginRound and endRound. Kinds of contexts, sets and operations are found once per
 * object and dynamic type through CKindCache. Anything whose shape is not known here marks the
 * description opaque, so it never compares equal.
 */
#include "rulebase/detail/context_state.h"

#include <cstddef>

#include "fuzzyset/fuzzyset_bothsided.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "fuzzyset/fuzzyset_param.h"
#include "fuzzyset/universe.h"
#include "lingset/lingset_basic.h"
#include "lingset/lingset_bothsided.h"
#include "lingset/lingset_new.h"
#include "opers.h"
#include "parser_expression/FEParser.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/expression_factory.h"
#include "parser_expression/hedge_model.h"
#include "rulebase/rulebase_variable.h"

namespace kyn::detail {

// --- CStateWords ---------------------------------------------------------------

void CStateWords::grow() {
  // The cursor is kept as an offset because resize may move the buffer; the size grows 0, 64, 192,
  // 448 words.
  const size_t used = static_cast<size_t>(m_next - m_scratch.data());
  m_scratch.resize(2 * m_scratch.size() + 64);
  m_next = m_scratch.data() + used;
  m_limit = m_scratch.data() + m_scratch.size();
}

// Same only when the previous description is comparable, this one is not opaque, and the words
// match in count and content; memcmp is skipped when both are empty.
bool CStateWords::end() {
  const size_t n = static_cast<size_t>(m_next - m_scratch.data());
  const bool same =
      m_previous && !m_opaque && n == m_words.size() &&
      (n == 0 || std::memcmp(m_words.data(), m_scratch.data(), n * sizeof(uint64_t)) == 0);
  // m_words is rewritten only on a change; an opaque description is still stored, but with
  // m_previous false the next end cannot match it.
  if (!same) m_words.assign(m_scratch.data(), m_scratch.data() + n);
  m_previous = !m_opaque;
  // Clearing the cursor ends writing; the next description must start with begin.
  m_next = m_limit = nullptr;
  return same;
}

namespace {

// Kinds of a context (bits).
const int BASIC = 1;      // CBasicSettings: user terms, connectives
const int NEW = 2;        // CNewLSettings: typical value, expression context, hedge model
const int BOTHSIDED = 4;  // CNewLBothsidedSettings: left universe and typical value

// Kinds of a user term's set.
const int SET_OTHER = 0;     // nothing known of what its membership reads: opaque
const int SET_TRIANGLE = 1;  // the built-in parametric shapes: their parameters
const int SET_TRAPEZOID = 2;
const int SET_QUADRATIC = 3;
const int SET_GAUSSIAN = 4;
const int SET_DISCRETE = 5;   // a plain discrete set: its grid and degrees
const int SET_BOTHSIDED = 6;  // a two-sided discrete set: also the parts and the centre

// Kinds of a connective's operation.
const int OPER_OTHER = 0;      // unknown: opaque
const int OPER_STATELESS = 1;  // its class says all
const int OPER_FRANK = 2;      // Frank's t-norm: its parameter too

// Exact dynamic types only: a class derived from one of these shapes is SET_OTHER and makes the
// description opaque.
int setKind(const std::type_info& type) {
  if (type == typeid(CFuzzyTriangSet)) return SET_TRIANGLE;
  if (type == typeid(CFuzzyTrapezoidSet)) return SET_TRAPEZOID;
  if (type == typeid(CFuzzyQuadraticSet)) return SET_QUADRATIC;
  if (type == typeid(CFuzzyGaussianSet)) return SET_GAUSSIAN;
  if (type == typeid(CFuzzyDiscreteSet)) return SET_DISCRETE;
  if (type == typeid(CFuzzyDiscreteBothsidedSet)) return SET_BOTHSIDED;
  return SET_OTHER;
}

// Only exact types count; the stateless ones add no words beyond their type, and Frank's adds its
// parameter.
int operatorKind(const std::type_info& type) {
  if (type == typeid(CMinTNorm) || type == typeid(CMaxTConorm) || type == typeid(CProductTNorm) ||
      type == typeid(CLukasiewiczTNorm) || type == typeid(CLukasiewiczImplication))
    return OPER_STATELESS;
  if (type == typeid(CFrankTNorm)) return OPER_FRANK;
  return OPER_OTHER;
}

// The bits are tested independently, so one context may be of several kinds.
int contextKind(const CSettings* context) {
  int kinds = 0;
  if (dynamic_cast<const CBasicSettings*>(context)) kinds |= BASIC;
  if (dynamic_cast<const CNewLSettings*>(context)) kinds |= NEW;
  if (dynamic_cast<const CNewLBothsidedSettings*>(context)) kinds |= BOTHSIDED;
  return kinds;
}

// The kind of `object` of dynamic type `type`, found by `find` unless the
// cache holds it.
template <class Find>
int cachedKind(CKindCache& cache, const void* object, const std::type_info* type, Find find) {
  // find runs only when the object's address or dynamic type differs from the cached pair.
  if (cache.object != object || cache.type != type) {
    cache.kind = find();
    cache.object = object;
    cache.type = type;
  }
  return cache.kind;
}

void putDiscrete(CStateWords& words, const CFuzzyDiscreteSet& set) {
  // A missing universe counts as dimension 0, so no per-dimension counts are read.
  const CUniverse* universe = set.m_universe;
  const int dim = universe != nullptr ? universe->m_dim : 0;
  // The per-dimension counts are needed to describe the grid; without them the set cannot be seen.
  if (dim > 0 && set.m_membNum == nullptr) {
    words.opaque();
    return;
  }
  // The per-dimension counts, the total count, the degree array's address and then each degree: a
  // 3-by-4 grid writes 3, 4, 12, the address and 12 degrees.
  for (int d = 0; d < dim; ++d) words.put(static_cast<uint64_t>(set.m_membNum[d]));
  words.put(static_cast<uint64_t>(set.m_totalMembNum));
  words.putPointer(set.m_values);
  if (set.m_values == nullptr) return;
  for (int i = 0; i < set.m_totalMembNum; ++i) words.putDouble(set.m_values[i]);
}

}  // namespace

// A null set writes only the word 0, which no type's address equals.
void putTermSet(CStateWords& words, const CFuzzySet* set, CKindCache& cache) {
  // What the set is matters, not where it lives.
  if (set == nullptr) {
    words.put(0);
    return;
  }
  const std::type_info* type = &typeid(*set);
  words.putPointer(type);
  const int kind = cachedKind(cache, set, type, [&] { return setKind(*type); });
  // The universe is written for every kind, even one that turns out opaque.
  words.putUniverse(set->m_universe);
  // The parametric shapes' membership reads their parameters and universe.
  switch (kind) {
    case SET_TRIANGLE: {
      const CFuzzyTriangSet& t = static_cast<const CFuzzyTriangSet&>(*set);
      words.putDouble(t.m_leftSupp);
      words.putDouble(t.m_kernel);
      words.putDouble(t.m_rightSupp);
      return;
    }
    case SET_TRAPEZOID: {
      const CFuzzyTrapezoidSet& t = static_cast<const CFuzzyTrapezoidSet&>(*set);
      words.putDouble(t.m_leftSupp);
      words.putDouble(t.m_leftKernel);
      words.putDouble(t.m_rightKernel);
      words.putDouble(t.m_rightSupp);
      return;
    }
    case SET_QUADRATIC: {
      const CFuzzyQuadraticSet& q = static_cast<const CFuzzyQuadraticSet&>(*set);
      words.putDouble(q.m_leftSupp);
      words.putDouble(q.m_leftEquilib);
      words.putDouble(q.m_leftKernel);
      words.putDouble(q.m_rightKernel);
      words.putDouble(q.m_rightEquilib);
      words.putDouble(q.m_rightSupp);
      return;
    }
    case SET_GAUSSIAN: {
      const CFuzzyGaussianSet& g = static_cast<const CFuzzyGaussianSet&>(*set);
      words.putDouble(g.m_leftSpread);
      words.putDouble(g.m_leftKernel);
      words.putDouble(g.m_rightKernel);
      words.putDouble(g.m_rightSpread);
      return;
    }
    case SET_BOTHSIDED: {
      const CFuzzyDiscreteBothsidedSet& both = static_cast<const CFuzzyDiscreteBothsidedSet&>(*set);
      // Without the part counts and the centre the two-sided set cannot be described.
      if (both.m_leftMembNum == nullptr || both.m_rightMembNum == nullptr ||
          both.m_center == nullptr) {
        words.opaque();
        return;
      }
      // Only the first entry of the left and right counts and of the centre is read; the grid and
      // degrees follow as for a plain discrete set.
      words.put(static_cast<uint64_t>(both.m_leftMembNum[0]));
      words.put(static_cast<uint64_t>(both.m_rightMembNum[0]));
      words.putDouble(both.m_center[0]);
      putDiscrete(words, both);
      return;
    }
    case SET_DISCRETE:
      putDiscrete(words, static_cast<const CFuzzyDiscreteSet&>(*set));
      return;
    default:
      words.opaque();
      return;
  }
}

// --- CModelStates ----------------------------------------------------------------

namespace {

// The weights of hedges and atomic terms rank expressions (approximation,
// specificity of records); no rule value's set or specificity reads them.
void describeModel(CStateWords& words, const CExprModel& model) {
  // The default hedge, then each hedge's address, name, abbreviation and shape parameters, then
  // each atomic term's address, name, abbreviation, horizon and the addresses of the hedges it
  // allows; a null entry writes only its address 0.
  words.put(model.m_defaultHedge);
  words.put(model.m_hedges.size());
  for (const refc::CountedPtr<CHedge>& entry : model.m_hedges) {
    const CHedge* hedge = entry.get();
    words.putPointer(hedge);
    if (hedge == nullptr) continue;
    words.putText(hedge->m_name);
    words.putText(hedge->m_abbrev);
    for (double p : hedge->m_params) words.putDouble(p);
  }
  words.put(model.m_atomics.size());
  for (const refc::CountedPtr<CAtomicTerm>& entry : model.m_atomics) {
    const CAtomicTerm* atomic = entry.get();
    words.putPointer(atomic);
    if (atomic == nullptr) continue;
    words.putText(atomic->m_name);
    words.putText(atomic->m_abbrev);
    words.put(static_cast<uint64_t>(atomic->m_horizon));
    words.put(atomic->m_hedges.size());
    for (const refc::CountedPtr<CHedge>& allowed : atomic->m_hedges)
      words.putPointer(allowed.get());
  }
}

}  // namespace

void CModelStates::endRound() {
  // Iterates from the end so that erasing does not skip the entry moved into place; a dropped
  // model asked again later starts with no stamp and gets a new one.
  for (size_t i = m_entries.size(); i-- > 0;)
    if (m_entries[i].round != m_round)
      m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
}

// A null model gets the empty stamp. A model seen for the first time gets an entry with round
// m_round - 1, so it is described on this ask; later asks in the same round return the stamp
// without describing again.
CStamp CModelStates::stampOf(const CExprModel* model) {
  if (model == nullptr) return CStamp();
  Entry* entry = nullptr;
  // A linear search; the last matching entry is the one used.
  for (Entry& e : m_entries)
    if (e.model == model) entry = &e;
  if (entry == nullptr) {
    m_entries.push_back(Entry{model, m_round - 1, CStateWords(), CStamp()});
    entry = &m_entries.back();
  }
  if (entry->round != m_round) {
    entry->words.begin();
    describeModel(entry->words, *model);
    // A new stamp is issued when the words differ or are opaque, or when the entry never had one;
    // otherwise the old stamp stands.
    if (!entry->words.end() || entry->stamp.isNone()) entry->stamp = CStamp::next();
    entry->round = m_round;
  }
  return entry->stamp;
}

// --- CVariableState --------------------------------------------------------------

CStamp CVariableState::refresh(const CLingVariable& var, CModelStates& models) {
  // Every refresh writes the full description and compares it with the last; the stamp changes
  // only when end reports a difference or none was issued yet.
  m_words.begin();
  describe(var, models);
  if (!m_words.end() || m_stamp.isNone()) m_stamp = CStamp::next();
  return m_stamp;
}

void CVariableState::describe(const CLingVariable& var, CModelStates& models) {
  // The variable itself: after a removal, another one may sit at its place.
  m_words.putPointer(&var);
  // The grid sizes of both sides, then the context's address; a null context ends the description
  // here.
  m_words.put(static_cast<uint64_t>(var.m_discretization));
  m_words.put(static_cast<uint64_t>(var.m_discretizationLeft));
  const CSettings* context = var.m_context;
  m_words.putPointer(context);
  if (context == nullptr) return;
  // The dynamic type settles which operations the evaluation calls.
  const std::type_info* type = &typeid(*context);
  m_words.putPointer(type);
  // The kind bits are found again only when the context's address or dynamic type changes.
  const int kinds = cachedKind(m_context, context, type, [&] { return contextKind(context); });
  m_words.put(static_cast<uint64_t>(context->getKind()));
  m_words.putUniverse(&context->m_mainUniv);
  // When both bits are set, the new-context part and then the two-sided part are written, in that
  // order.
  if (kinds & NEW) describeNewContext(*context, models);
  if (kinds & BOTHSIDED) {
    const CNewLBothsidedSettings& both = static_cast<const CNewLBothsidedSettings&>(*context);
    m_words.putUniverse(&both.m_leftUniv);
    m_words.putDouble(both.m_leftTypical);
  }
  if (kinds & BASIC) describeVocabulary(static_cast<const CBasicSettings&>(*context));
}

void CVariableState::describeNewContext(const CSettings& context, CModelStates& models) {
  const CNewLSettings& fresh = static_cast<const CNewLSettings&>(context);
  m_words.putDouble(fresh.m_typical);
  // Texts are parsed by the context's parser through its own builder factory
  // into nodes that sample themselves in this context: any other linking is
  // not described here.
  const CFEParser* parser = fresh.m_parser;
  const ExprBuilderFactory* factory = fresh.m_builderFactory;
  const CExprContext* expr = fresh.m_exprContext;
  // The three addresses are written before the linking check, so a change of any of them is seen
  // even when the description turns opaque.
  m_words.putPointer(parser);
  m_words.putPointer(factory);
  m_words.putPointer(expr);
  // Opaque unless the parser uses this factory, the factory builds for this very context, and the
  // expression context it holds is the one the context names.
  if (parser == nullptr || factory == nullptr || expr == nullptr ||
      parser->m_factory != static_cast<const IExprBuilderFactory*>(factory) ||
      factory->m_settings != &fresh || factory->m_context != expr) {
    m_words.opaque();
    return;
  }
  m_words.put(expr->m_bothsided ? 1 : 0);
  // A context without a model of its own parses with the default one.
  const CExprModel* model = expr->m_model != nullptr ? expr->m_model : CExprModel::getDefault();
  // The model's own address is written, so setting the default model explicitly differs from
  // having none, though both are then described by the same stamp.
  m_words.putPointer(expr->m_model);
  // The model's state enters as its stamp's issuer and count: any change CModelStates sees in the
  // model changes these two words.
  const CStamp stamp = models.stampOf(model);
  m_words.putPointer(stamp.issuer());
  m_words.put(stamp.count());
}

void CVariableState::describeVocabulary(const CBasicSettings& basic) {
  const int nTerms = basic.getUserTermCount();
  // The term count comes first, so adding or removing a term changes the words even when the rest
  // lines up.
  m_words.put(static_cast<uint64_t>(nTerms));
  // resize keeps the cached kinds of the terms that remain at their index.
  if (static_cast<int>(m_termSets.size()) != nTerms) m_termSets.resize(nTerms);
  for (int t = 0; t < nTerms; ++t) {
    const CUserTerm* term = basic.getUserTerm(t);
    if (term == nullptr) {
      m_words.put(~uint64_t(1));  // no text length nor null text
      continue;
    }
    // The parser knows a user term by its first name.
    m_words.putText(term->m_names != nullptr ? term->m_names[0] : nullptr);
    // The kind cache is per term index, so a set that moves to another index is examined again
    // there.
    putTermSet(m_words, term->m_set, m_termSets[t]);
  }
  // The connectives "and" and "or" combine sets with their operations.
  const int nOps = basic.m_binaryOps.getSize();
  m_words.put(static_cast<uint64_t>(nOps));
  if (static_cast<int>(m_operators.size()) != nOps) m_operators.resize(nOps);
  for (int i = 0; i < nOps; ++i) {
    const CNamedBinaryOper* op = static_cast<const CNamedBinaryOper*>(basic.m_binaryOps.getAt(i));
    const C2ArgOper* oper = op != nullptr ? op->m_oper : nullptr;
    // A null entry or operation writes the word 0, which no type's address equals.
    if (oper == nullptr) {
      m_words.put(0);
      continue;
    }
    const std::type_info* type = &typeid(*oper);
    m_words.putPointer(type);
    const int kind = cachedKind(m_operators[i], oper, type, [&] { return operatorKind(*type); });
    // Frank's t-norm adds its parameter, stateless operations add nothing after their type, and
    // any other operation makes the whole description opaque.
    if (kind == OPER_FRANK)
      m_words.putDouble(static_cast<const CFrankTNorm*>(oper)->m_s);
    else if (kind == OPER_OTHER)
      m_words.opaque();
  }
}

// --- CTermSetsState --------------------------------------------------------------

const CBasicSettings* CTermSetsState::basic(const CSettings* context, bool& twoSided) {
  // twoSided is cleared first, so every early return reports false.
  twoSided = false;
  if (context == nullptr) return nullptr;
  // typeid is applied only after the null check; the kind bits are reused while the context's
  // address and dynamic type stay the same.
  const int kinds =
      cachedKind(m_context, context, &typeid(*context), [&] { return contextKind(context); });
  if (!(kinds & BASIC)) return nullptr;
  twoSided = (kinds & BOTHSIDED) != 0;
  return static_cast<const CBasicSettings*>(context);
}

bool CTermSetsState::same(const CBasicSettings& context, const uint64_t* extra, int extraCount) {
  // The extra words go first, so a different grid differs even when the sets match; only the sets
  // are written, not the names.
  m_words.begin();
  for (int i = 0; i < extraCount; ++i) m_words.put(extra[i]);
  const int nTerms = context.getUserTermCount();
  m_words.put(static_cast<uint64_t>(nTerms));
  if (static_cast<int>(m_termSets.size()) != nTerms) m_termSets.resize(nTerms);
  for (int t = 0; t < nTerms; ++t) {
    const CUserTerm* term = context.getUserTerm(t);
    // A null term is written like a null set, as the single word 0.
    putTermSet(m_words, term != nullptr ? term->m_set : nullptr, m_termSets[t]);
  }
  // false on the first call, after forget, and after any opaque description, as CStateWords::end
  // decides.
  return m_words.end();
}

}  // namespace kyn::detail
