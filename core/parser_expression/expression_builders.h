// Expression nodes that sample themselves into discrete fuzzy sets.
//
// Each class joins an abstract node of expr.h with IExprBuilder and keeps the
// "new" linguistic context that makes its sets. The parser creates them
// through ExprBuilderFactory; callers reach a node's builder only through
// asExprBuilder (expression_factory.h).
#ifndef KYN_EXPRESSION_BUILDERS_H
#define KYN_EXPRESSION_BUILDERS_H

#include <string>

#include "parser_expression/expr.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/expression_interfaces.h"

class CFuzzyDiscreteSet;
class CNewLSettings;

// undef: no restriction, the constant set 1.
class EUndefExpr : public EUndefExprBase, public IExprBuilder {
 public:
  EUndefExpr(CExprContext* context, CNewLSettings* settings);
  CFuzzyDiscreteSet* build(int count, int countLeft) override;

  CNewLSettings* m_settings;  // borrowed: the context that samples the set
};

// ignor: the cell is ignored, the constant set 1.
class EIgnorExpr : public EIgnorExprBase, public IExprBuilder {
 public:
  EIgnorExpr(CExprContext* context, CNewLSettings* settings);
  CFuzzyDiscreteSet* build(int count, int countLeft) override;

  CNewLSettings* m_settings;  // borrowed
};

// A crisp number written as a whole cell ("0.5"). It has no context and no
// sampled form: build throws syntax_expression.
class ESingletonExpr : public ESingletonExprBase, public IExprBuilder {
 public:
  explicit ESingletonExpr(double value);
  CFuzzyDiscreteSet* build(int count, int countLeft) override;
};

// "about x": the context's fuzzy number of relative width 0.2.
class EFuzzyNumber : public EFuzzyNumberBase, public IExprBuilder {
 public:
  EFuzzyNumber(CExprContext* context, int hedge, double value, CNewLSettings* settings);
  // True when the value lies in the context's main universe; otherwise
  // throws syntax_expression "fuzzy number out of context".
  bool check() const override;
  CFuzzyDiscreteSet* build(int count, int countLeft) override;

  CNewLSettings* m_settings;  // borrowed
};

// A user term of the context, by index.
class EUserTerm : public EUserTermBase, public IExprBuilder {
 public:
  EUserTerm(CExprContext* context, int index, CNewLSettings* settings);
  // The user term's first name (in brackets when written so).
  std::string toString(bool longForm) const override;
  CFuzzyDiscreteSet* build(int count, int countLeft) override;

  CNewLSettings* m_settings;  // borrowed
};

// A hedge on its own. The parser never makes one; the type exists so that
// asExprBuilder knows it. build throws std::runtime_error.
class EModifTerm : public EModifTermBase, public IExprBuilder {
 public:
  EModifTerm(CExprContext* context, int hedge, CNewLSettings* settings);
  CFuzzyDiscreteSet* build(int count, int countLeft) override;

  CNewLSettings* m_settings;  // borrowed
};

// A signed, hedged atomic term ("-very small").
class EFuzzyTerm : public EFuzzyTermBase, public IExprBuilder {
 public:
  EFuzzyTerm(CExprContext* context, int hedge, int atomic, CNewLSettings* settings);
  // Crisp value of the term: the context's defuzzification of it.
  double getValue();
  CFuzzyDiscreteSet* build(int count, int countLeft) override;

  CNewLSettings* m_settings;  // borrowed
};

// not x: 1 - x; a fuzzy term's negation is cut to the side its sign selects.
class ENegationExpr : public ENegationExprBase, public IExprBuilder {
 public:
  ENegationExpr(CExprContext* context, ELingExprBase* operand, CNewLSettings* settings);
  CFuzzyDiscreteSet* build(int count, int countLeft) override;  // temporary result

  CNewLSettings* m_settings;  // borrowed
};

class EAtLeastExpr : public EAtLeastExprBase, public IExprBuilder {
 public:
  EAtLeastExpr(CExprContext* context, ELingExprBase* operand, CNewLSettings* settings);
  CFuzzyDiscreteSet* build(int count, int countLeft) override;  // temporary result

  CNewLSettings* m_settings;  // borrowed
};

class EAtMostExpr : public EAtMostExprBase, public IExprBuilder {
 public:
  EAtMostExpr(CExprContext* context, ELingExprBase* operand, CNewLSettings* settings);
  CFuzzyDiscreteSet* build(int count, int countLeft) override;  // temporary result

  CNewLSettings* m_settings;  // borrowed
};

// left and/or right, by the context's named connective.
class EBinaryExpr : public EBinaryExprBase, public IExprBuilder {
 public:
  EBinaryExpr(CExprContext* context, ELingExprBase* left, int connective, ELingExprBase* right,
              CNewLSettings* settings);
  CFuzzyDiscreteSet* build(int count, int countLeft) override;  // temporary result

  CNewLSettings* m_settings;  // borrowed
};

#endif
