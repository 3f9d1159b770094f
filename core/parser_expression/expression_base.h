// Root of the evaluative expression trees ("very small", "not (roughly big)",
// "at least medium and -small", "about 3", "undef", "0.7") and the record that
// ties every node to its linguistic context's vocabulary.
#ifndef KYN_EXPRESSION_BASE_H
#define KYN_EXPRESSION_BASE_H

#include <string>

#include "support/counted_ptr.h"

class CExprModel;

// Owned by a "new" linguistic context; shared (borrowed) by its builder
// factory, its parser and every expression parsed in it.
struct CExprContext {
  CExprContext() = default;
  CExprContext(bool bothsided, CExprModel* model) : m_bothsided(bothsided), m_model(model) {}

  bool m_bothsided = false;       // negative terms ("-small") are allowed only when true
  CExprModel* m_model = nullptr;  // hedge names and abbreviations; borrowed
};

// A node of an expression tree. A node owns its children and borrows its
// context; a finished tree is shared through refc::CountedPtr.
class ELingExprBase {
 public:
  explicit ELingExprBase(CExprContext* context);
  virtual ~ELingExprBase();
  ELingExprBase(const ELingExprBase&) = delete;
  ELingExprBase& operator=(const ELingExprBase&) = delete;

  // Identity: the very same node.
  virtual bool isSame(const ELingExprBase* other) const;
  // Full names ("very small") when longForm, abbreviations ("ve sm") otherwise.
  virtual std::string toString(bool longForm) const = 0;
  // Whether the node fits its context; throws syntax_expression when not.
  virtual bool check() const;
  // Range operations of crisp values; other nodes ignore them.
  virtual void rescale(double newLow, double newHigh, double oldLow, double oldHigh);
  virtual void clamp(double low, double high);
  virtual bool isInRange(double low, double high) const;
  // Contribution to a rule's specificity.
  virtual double getWeight() const;
  // Whether "not" may be put in front of this node.
  virtual bool canBeNegated() const;
  // Order and equality of expressions; the root compares the long texts.
  virtual bool lessThan(const ELingExprBase& other) const;
  virtual bool equals(const ELingExprBase& other) const;

  int m_type;               // type code of the concrete node; 0 only while under construction
  bool m_inBrackets;        // written in brackets; set by the parser
  CExprContext* m_context;  // borrowed; null only for a crisp singleton
};

// Strict order for sorting shared expressions: by type code, then by the
// node's own lessThan. Throws refc::NullPointerException* for a null pointer.
bool lessSharedExpr(const refc::CountedPtr<ELingExprBase>& a,
                    const refc::CountedPtr<ELingExprBase>& b);

// "(" text ")" for a node written in brackets, else the text.
std::string bracketed(const ELingExprBase* node, const std::string& text);

// 0 "and", 1 "or", 2 "atl", 3 "atm", anything else "".
std::string connectiveName(int connective);

// -1 "-", 1 "+", anything else "".
std::string signPrefix(int sign);

// value limited to [low, high]: low when value lies below low, otherwise the
// smaller of value and high (so an empty interval gives low or high).
double clampValue(double low, double value, double high);

#endif
