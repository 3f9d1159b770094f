// The node classes of evaluative expressions: special values (undef, ignor),
// crisp numbers, hedged atomic terms, fuzzy numbers, user terms and the
// compound nodes (and/or, not, at least, at most). They describe an
// expression; the concrete classes that sample themselves into fuzzy sets
// derive from them (expression_factory.h).
#ifndef KYN_EXPR_H
#define KYN_EXPR_H

#include <string>

#include "parser_expression/expression_base.h"

// Type codes stored in ELingExprBase::m_type; other code dispatches on them
// (a rule base recognises an ignored antecedent by EXPR_IGNOR).
enum EExprType {
  EXPR_UNDEF = 2,
  EXPR_IGNOR = 3,
  EXPR_SINGLETON = 4,
  EXPR_FUZZY_NUMBER = 5,
  EXPR_USER_TERM = 6,
  EXPR_MODIF_TERM = 8,
  EXPR_FUZZY_TERM = 10,
  EXPR_NEGATION = 11,
  EXPR_AT_LEAST = 12,
  EXPR_AT_MOST = 13,
  EXPR_BINARY = 14
};

// Hedge values of EModifTermBase::m_hedge besides the model's hedge indexes.
enum EHedgeSpecial { HEDGE_NONE = -1, HEDGE_ABOUT = -2, HEDGE_NOT = -3 };

// undef and ignor: they may stand only as a whole rule cell.
class ESpecialExprBase : public ELingExprBase {
 public:
  explicit ESpecialExprBase(CExprContext* context) : ELingExprBase(context) {}
  bool canBeNegated() const override;
};

// "undef": no knowledge; the heaviest cell of a rule.
class EUndefExprBase : public ESpecialExprBase {
 public:
  explicit EUndefExprBase(CExprContext* context);
  std::string toString(bool longForm) const override;
  double getWeight() const override;
};

// "ignor": a don't-care antecedent.
class EIgnorExprBase : public ESpecialExprBase {
 public:
  explicit EIgnorExprBase(CExprContext* context);
  std::string toString(bool longForm) const override;
  double getWeight() const override;
};

// A crisp number written as a whole cell ("0.7").
class ESingletonExprBase : public ELingExprBase {
 public:
  explicit ESingletonExprBase(double value);
  std::string toString(bool longForm) const override;
  void rescale(double newLow, double newHigh, double oldLow, double oldHigh) override;
  void clamp(double low, double high) override;
  bool isInRange(double low, double high) const override;
  double getWeight() const override;

  double m_value;
};

class EFuzzyExprBase : public ELingExprBase {
 public:
  explicit EFuzzyExprBase(CExprContext* context) : ELingExprBase(context) {}
};

class ETermBase : public EFuzzyExprBase {
 public:
  explicit ETermBase(CExprContext* context) : EFuzzyExprBase(context) {}
};

// A term carrying a hedge index of the context's model or an EHedgeSpecial.
class EModifTermBase : public ETermBase {
 public:
  EModifTermBase(CExprContext* context, int hedge);
  // The hedge part only ("very ", "about ", "" for the default hedge): a
  // piece of the derived classes' texts, never bracketed.
  std::string toString(bool longForm) const override;

  int m_hedge;
};

// "about 3": a crisp value widened into a fuzzy number.
class EFuzzyNumberBase : public EModifTermBase {
 public:
  EFuzzyNumberBase(CExprContext* context, int hedge, double value);
  std::string toString(bool longForm) const override;
  void rescale(double newLow, double newHigh, double oldLow, double oldHigh) override;
  void clamp(double low, double high) override;
  bool isInRange(double low, double high) const override;
  double getWeight() const override;
  bool lessThan(const ELingExprBase& other) const override;

  double m_value;
};

// A hedged atomic term with an optional sign: "-very small", "+ml bi", "medium".
class EFuzzyTermBase : public EModifTermBase {
 public:
  EFuzzyTermBase(CExprContext* context, int hedge, int atomic);
  EFuzzyTermBase(CExprContext* context, int sign, int hedge, int atomic);
  std::string toString(bool longForm) const override;
  // A negative term needs a both-sided context; throws syntax_expression.
  bool check() const override;
  double getWeight() const override;
  bool canBeNegated() const override;
  bool lessThan(const ELingExprBase& other) const override;
  bool equals(const ELingExprBase& other) const override;

  int m_sign;    // 0 none written, 1 "+", -1 "-"
  int m_atomic;  // index into the model's atomic terms
};

// One of the context's user terms; the concrete class prints its name.
class EUserTermBase : public ETermBase {
 public:
  EUserTermBase(CExprContext* context, int index);
  double getWeight() const override;

  int m_index;
};

// left and/or right.
class EBinaryExprBase : public EFuzzyExprBase {
 public:
  // Takes ownership of both operands.
  EBinaryExprBase(CExprContext* context, ELingExprBase* left, int connective, ELingExprBase* right);
  ~EBinaryExprBase() override;
  std::string toString(bool longForm) const override;
  double getWeight() const override;

  ELingExprBase* m_left;   // owned
  ELingExprBase* m_right;  // owned
  int m_connective;        // the context's named binary operator: 0 "and", 1 "or"
};

class ENegationExprBase : public EFuzzyExprBase {
 public:
  // Takes ownership of the operand.
  ENegationExprBase(CExprContext* context, ELingExprBase* operand);
  ~ENegationExprBase() override;
  std::string toString(bool longForm) const override;
  double getWeight() const override;
  bool canBeNegated() const override;
  bool lessThan(const ELingExprBase& other) const override;
  bool equals(const ELingExprBase& other) const override;

  ELingExprBase* m_expr;  // owned
};

class EAtLeastExprBase : public EFuzzyExprBase {
 public:
  // Takes ownership of the operand.
  EAtLeastExprBase(CExprContext* context, ELingExprBase* operand);
  ~EAtLeastExprBase() override;
  std::string toString(bool longForm) const override;
  bool lessThan(const ELingExprBase& other) const override;
  bool equals(const ELingExprBase& other) const override;

  ELingExprBase* m_expr;  // owned
};

class EAtMostExprBase : public EFuzzyExprBase {
 public:
  // Takes ownership of the operand.
  EAtMostExprBase(CExprContext* context, ELingExprBase* operand);
  ~EAtMostExprBase() override;
  std::string toString(bool longForm) const override;
  bool lessThan(const ELingExprBase& other) const override;
  bool equals(const ELingExprBase& other) const override;

  ELingExprBase* m_expr;  // owned
};

#endif
