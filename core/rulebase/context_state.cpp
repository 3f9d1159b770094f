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

// Stamps of all states of the process: each new state takes the next one.
std::atomic<unsigned long long> g_lastStamp{0};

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

uint64_t bitsOf(double x) {
  uint64_t w;
  std::memcpy(&w, &x, sizeof w);
  return w;
}

uint64_t bitsOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

CContextState::CContextState(Scope scope)
    : m_scope(scope), m_stamp(NO_STAMP), m_describable(false), m_contextKinds(0) {}

void CContextState::forget() {
  m_stamp = NO_STAMP;
  m_describable = false;
  m_words.clear();
}

unsigned long long CContextState::refresh(const CLingVariable& var) {
  if (m_stamp != NO_STAMP && m_describable && walk(var, false)) return m_stamp;
  m_describable = walk(var, true);
  m_stamp = ++g_lastStamp;
  return m_stamp;
}

bool CContextState::walk(const CLingVariable& var, bool record) {
  size_t pos = 0;
  if (record) m_words.clear();
  // Appends a word, or compares it with the recorded one at the same place.
  auto same = [&](uint64_t w) {
    if (record) {
      m_words.push_back(w);
      return true;
    }
    return pos < m_words.size() && m_words[pos++] == w;
  };
  auto sameBounds = [&](const CUniverse& u) {
    if (!same(static_cast<uint64_t>(u.m_dim))) return false;
    for (int d = 0; d < u.m_dim; ++d)
      if (!same(bitsOf(u.m_bounds[d].low)) || !same(bitsOf(u.m_bounds[d].high))) return false;
    return true;
  };

  const CSettings* context = var.m_context;
  if (m_scope == WHOLE) {
    if (!same(static_cast<uint64_t>(var.m_discretization)) ||
        !same(static_cast<uint64_t>(var.m_discretizationLeft)))
      return false;
  }
  if (!same(bitsOf(context))) return false;
  if (context == nullptr) return pos == m_words.size() || record;
  // An object's dynamic type settles which casts below apply.
  if (!same(bitsOf(&typeid(*context)))) return false;
  if (record) {
    m_contextKinds = 0;
    if (dynamic_cast<const CBasicSettings*>(context)) m_contextKinds |= BASIC;
    if (dynamic_cast<const CNewLSettings*>(context)) m_contextKinds |= NEW;
    if (dynamic_cast<const CNewLBothsidedSettings*>(context)) m_contextKinds |= BOTHSIDED;
  }

  if (m_scope == WHOLE) {
    if (!same(static_cast<uint64_t>(context->getKind()))) return false;
    if (!sameBounds(context->m_mainUniv)) return false;
    if (m_contextKinds & NEW) {
      const CNewLSettings* fresh = static_cast<const CNewLSettings*>(context);
      if (!same(bitsOf(fresh->m_typical))) return false;
      const CExprContext* expr = fresh->m_exprContext;
      if (!same(bitsOf(expr))) return false;
      if (expr != nullptr) {
        if (!same(expr->m_bothsided ? 1 : 0) || !same(bitsOf(expr->m_model))) return false;
        const CExprModel* model = expr->m_model;
        if (model != nullptr) {
          // The generation stands for the lists and names; the shape
          // parameters are compared as well, since nothing stops a caller
          // from editing a hedge in place.
          if (!same(model->generation()) || !same(model->m_defaultHedge)) return false;
          if (!same(model->m_hedges.size()) || !same(model->m_atomics.size())) return false;
          for (const refc::CountedPtr<CHedge>& hedge : model->m_hedges) {
            const CHedge* h = hedge.get();
            if (!same(bitsOf(h))) return false;
            if (h != nullptr && (!same(bitsOf(h->m_params[0])) || !same(bitsOf(h->m_params[1])) ||
                                 !same(bitsOf(h->m_params[2])) || !same(bitsOf(h->m_weight))))
              return false;
          }
          for (const refc::CountedPtr<CAtomicTerm>& atomic : model->m_atomics) {
            const CAtomicTerm* a = atomic.get();
            if (!same(bitsOf(a))) return false;
            if (a != nullptr && (!same(static_cast<uint64_t>(a->m_horizon)) ||
                                 !same(bitsOf(a->m_weight)) || !same(a->m_hedges.size())))
              return false;
          }
        }
      }
      const ExprBuilderFactory* factory = context->m_builderFactory;
      if (!same(bitsOf(factory))) return false;
      if (factory != nullptr &&
          (!same(bitsOf(factory->m_settings)) || !same(bitsOf(factory->m_context))))
        return false;
    }
    if (m_contextKinds & BOTHSIDED) {
      const CNewLBothsidedSettings* both = static_cast<const CNewLBothsidedSettings*>(context);
      if (!sameBounds(both->m_leftUniv) || !same(bitsOf(both->m_leftTypical))) return false;
    }
  }

  if (m_contextKinds & BASIC) {
    const CBasicSettings* basic = static_cast<const CBasicSettings*>(context);
    if (m_scope == WHOLE) {
      if (!same(static_cast<uint64_t>(basic->m_symmetric))) return false;
      for (const CDynPtrArray* ops : {&basic->m_unaryOps, &basic->m_binaryOps}) {
        if (!same(static_cast<uint64_t>(ops->getSize()))) return false;
        for (int i = 0; i < ops->getSize(); ++i) {
          const void* op = ops->getAt(i);
          if (!same(bitsOf(op))) return false;
        }
      }
    }
    const int nTerms = basic->getUserTermCount();
    if (!same(static_cast<uint64_t>(nTerms))) return false;
    if (record) m_termKinds.assign(nTerms, TERM_OTHER);
    for (int t = 0; t < nTerms; ++t) {
      const CUserTerm* term = basic->getUserTerm(t);
      if (!same(bitsOf(term))) return false;
      if (term == nullptr) continue;
      // The first name is the word the expression parser knows the term by.
      const char* name = term->m_names != nullptr ? term->m_names[0] : nullptr;
      if (!same(bitsOf(name))) return false;
      if (name != nullptr) {
        const size_t length = std::strlen(name);
        if (!same(length)) return false;
        for (size_t i = 0; i < length; i += 8) {
          uint64_t w = 0;
          std::memcpy(&w, name + i, length - i < 8 ? length - i : 8);
          if (!same(w)) return false;
        }
      }
      const CFuzzySet* set = term->m_set;
      if (!same(bitsOf(set))) return false;
      if (set == nullptr) continue;
      if (!same(bitsOf(&typeid(*set)))) return false;
      if (record) {
        if (dynamic_cast<const CFuzzyParamSet*>(set) != nullptr)
          m_termKinds[t] = TERM_PARAM;
        else if (typeid(*set) == typeid(CFuzzyDiscreteSet))
          m_termKinds[t] = TERM_DISCRETE;
      }
      if (set->m_universe == nullptr || !sameBounds(*set->m_universe)) return false;
      switch (m_termKinds[t]) {
        case TERM_PARAM: {
          const CFuzzyParamSet* param = static_cast<const CFuzzyParamSet*>(set);
          const int n = param->getParamsN();
          if (n < 0 || n > MAX_PARAMS || !same(static_cast<uint64_t>(n))) return false;
          double params[MAX_PARAMS];
          param->getParams(params);
          for (int i = 0; i < n; ++i)
            if (!same(bitsOf(params[i]))) return false;
          break;
        }
        case TERM_DISCRETE: {
          const CFuzzyDiscreteSet* discrete = static_cast<const CFuzzyDiscreteSet*>(set);
          const int n = discrete->m_totalMembNum;
          if (!same(static_cast<uint64_t>(n)) || !same(bitsOf(discrete->m_values))) return false;
          if (discrete->m_values != nullptr)
            for (int i = 0; i < n; ++i)
              if (!same(bitsOf(discrete->m_values[i]))) return false;
          break;
        }
        default:
          // A shape this walk cannot see: the state is never the same.
          return false;
      }
    }
  }
  return record || pos == m_words.size();
}
