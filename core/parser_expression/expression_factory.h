// The factory through which a context's parser creates expression nodes that
// can sample themselves, the dispatch from a node to its builder, and the
// builder classes themselves (expression_builders.h).
#ifndef KYN_EXPRESSION_FACTORY_H
#define KYN_EXPRESSION_FACTORY_H

#include <string>

#include "parser_expression/expression_builders.h"
#include "parser_expression/expression_interfaces.h"

class CNewLSettings;
struct CExprContext;

// Every context owns one; only a "new" context links it to itself. Unlinked,
// it reports no user terms and refuses to create nodes that would need a
// context (syntax_expression), so parsing there fails cleanly. A create that
// throws has not taken its operands: they stay with the caller.
class ExprBuilderFactory final : public IExprBuilderFactory {
 public:
  ExprBuilderFactory();  // both links null
  ~ExprBuilderFactory();
  ExprBuilderFactory(const ExprBuilderFactory&) = delete;
  ExprBuilderFactory& operator=(const ExprBuilderFactory&) = delete;

  int getUserTermCount() override;
  // First name of user term nIndex; an index outside [0, count) fails the
  // array's index assertion.
  std::string getUserTermName(int nIndex) override;

  ELingExprBase* createUndef() override;
  ELingExprBase* createIgnor() override;
  ELingExprBase* createNegation(ELingExprBase* operand) override;
  ELingExprBase* createAtLeast(ELingExprBase* operand) override;
  ELingExprBase* createAtMost(ELingExprBase* operand) override;
  ELingExprBase* createBinary(ELingExprBase* left, int connective, ELingExprBase* right) override;
  ELingExprBase* createUserTerm(int index) override;
  ELingExprBase* createFuzzyTerm(int hedge, int atomic) override;  // sign 0
  ELingExprBase* createFuzzyNumber(int hedge, double value) override;
  ELingExprBase* createSingleton(double value) override;  // uses neither link
  CExprContext* getContext() override;                    // m_context

  CExprContext* m_context;    // borrowed from the linked context; null until linked
  CNewLSettings* m_settings;  // borrowed: the linked context; null until linked

 private:
  // Throws syntax_expression when no context is linked.
  void requireLink() const;
};

// The builder of a node, chosen by the node's exact dynamic type. An unknown
// type fails the assertion "false"; a null node throws std::bad_typeid.
IExprBuilder* asExprBuilder(ELingExprBase* node);

// Numeric helpers kept with the builders.
double midpoint(double a, double b);
double linearMap(double x, double fromLow, double fromHigh, double toLow, double toHigh);
// x rounded to n decimal places, halves away from zero.
double roundTo(double x, int n);
// rand() % n.
int randomBelow(int n);

#endif
