// The two seams between the expression parser and the classes that turn
// expressions into fuzzy sets. The parser creates every node through an
// IExprBuilderFactory and asks it for the context's user terms; a node that
// can sample itself on a grid offers IExprBuilder. Neither is ever deleted
// through its own type (nodes die through ELingExprBase, factories through
// their owner's concrete type), hence the protected, non-virtual destructors.
#ifndef KYN_EXPRESSION_INTERFACES_H
#define KYN_EXPRESSION_INTERFACES_H

#include <string>

class CFuzzyDiscreteSet;
class ELingExprBase;
struct CExprContext;

class IExprBuilder {
 public:
  // A new discrete set of the expression on count grid points; countLeft is
  // the number of left-hand points of a two-sided grid, or -1. The caller
  // owns the result.
  virtual CFuzzyDiscreteSet* build(int count, int countLeft) = 0;

 protected:
  ~IExprBuilder() = default;
};

class IExprBuilderFactory {
 public:
  // The user terms of the served context, matched by the scanner by their
  // first names.
  virtual int getUserTermCount() = 0;
  virtual std::string getUserTermName(int nIndex) = 0;

  // Each create returns a new node owned by the caller; operand arguments
  // pass their ownership to the new parent node.
  virtual ELingExprBase* createUndef() = 0;
  virtual ELingExprBase* createIgnor() = 0;
  virtual ELingExprBase* createNegation(ELingExprBase* operand) = 0;
  virtual ELingExprBase* createAtLeast(ELingExprBase* operand) = 0;
  virtual ELingExprBase* createAtMost(ELingExprBase* operand) = 0;
  virtual ELingExprBase* createBinary(ELingExprBase* left, int connective,
                                      ELingExprBase* right) = 0;
  virtual ELingExprBase* createUserTerm(int index) = 0;
  virtual ELingExprBase* createFuzzyTerm(int hedge, int atomic) = 0;
  virtual ELingExprBase* createFuzzyNumber(int hedge, double value) = 0;
  virtual ELingExprBase* createSingleton(double value) = 0;

  // The expression context (hedge model, both-sided flag) of the served
  // context; borrowed. Null when the factory serves none: the parser then
  // reads with the process-wide default hedge model, one-sided.
  virtual CExprContext* getContext() { return nullptr; }

 protected:
  ~IExprBuilderFactory() = default;
};

#endif
