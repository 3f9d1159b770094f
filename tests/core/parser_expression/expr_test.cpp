/*
 * Checks the base expression nodes built over a hedge model: how each node prints in long and
 * short form, which type code, context and weight it carries, how it frees its children, when it
 * can be negated, how nodes order and compare, how crisp values rescale and clamp, and when a
 * negative term is refused. The fixture holds two contexts over the default model, one one-sided
 * and one both-sided, and its helpers build fuzzy terms tied to the one-sided one. Compound nodes
 * take ownership of the children passed to them, so the tests hand them heap terms from newTerm
 * and never delete those separately.
 */
#include "parser_expression/expr.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "assert_throw.h"
#include "counting_factory.h"
#include "parser_expression/hedge_model.h"
#include "support/syntax_error.h"

namespace {

// Indexes of the built-in hedge model.
enum { EX = 0, VE = 2, DEF = 3, ML = 4, RO = 5, TY = 9 };
// Atomic-term indexes of the built-in model, in scale order from zero up to big.
enum { ZERO = 0, SMALL = 1, MEDIUM = 2, BIG = 3 };

class ExprTest : public ::testing::Test {
 protected:
  // The first argument selects two-sided terms; only bothSided accepts a negative sign, as
  // NegativeTermsNeedABothSidedContext checks.
  ExprTest()
      : oneSided(false, CExprModel::getDefault()), bothSided(true, CExprModel::getDefault()) {}

  // Value term for comparison tables; sign -1 is negative, 1 an explicit plus and 0 no sign.
  EFuzzyTermBase term(int sign, int hedge, int atomic) {
    return EFuzzyTermBase(&oneSided, sign, hedge, atomic);
  }
  // Heap term for handing to a compound node, which deletes it together with itself.
  EFuzzyTermBase* newTerm(int sign, int hedge, int atomic) {
    return new EFuzzyTermBase(&oneSided, sign, hedge, atomic);
  }

  CExprContext oneSided;
  CExprContext bothSided;
};

// The long form spells hedges and terms in full, while the short form uses their abbreviations.
void expectTexts(const ELingExprBase& e, const std::string& longForm,
                 const std::string& shortForm) {
  EXPECT_EQ(longForm, e.toString(true));
  EXPECT_EQ(shortForm, e.toString(false));
}

TEST_F(ExprTest, PrintsLongAndShortForms) {
  // Sign -1 prints "-" and sign 1 prints "+", both before the hedge.
  expectTexts(EFuzzyTermBase(&oneSided, -1, VE, SMALL), "-very small", "-ve sm");
  expectTexts(EFuzzyTermBase(&oneSided, 1, ML, BIG), "+more or less big", "+ml bi");
  // The three-argument constructor takes no sign and prints none.
  expectTexts(EFuzzyTermBase(&oneSided, DEF, SMALL), "small", "sm");
  expectTexts(EFuzzyTermBase(&oneSided, 1, DEF, SMALL), "+small", "+sm");
  // HEDGE_NONE and the default hedge both print no hedge word.
  expectTexts(EFuzzyTermBase(&oneSided, HEDGE_NONE, MEDIUM), "medium", "me");
  expectTexts(EFuzzyTermBase(&oneSided, HEDGE_NOT, MEDIUM), "not medium", "no me");
  expectTexts(EFuzzyTermBase(&oneSided, HEDGE_ABOUT, ZERO), "about zero", "about ze");

  EFuzzyTermBase bracketedTerm(&oneSided, VE, SMALL);
  // The bracket flag wraps the node's whole text, long or short.
  bracketedTerm.m_inBrackets = true;
  expectTexts(bracketedTerm, "(very small)", "(ve sm)");

  // The negation built below takes this node over and deletes it.
  EBinaryExprBase* both =
      new EBinaryExprBase(&oneSided, newTerm(0, DEF, SMALL), 0, newTerm(0, DEF, BIG));
  both->m_inBrackets = true;
  // The parentheses come only from the operand's own bracket flag.
  expectTexts(ENegationExprBase(&oneSided, both), "not (small and big)", "no (sm and bi)");
  // Connective 0 prints "and" and connective 1 prints "or".
  expectTexts(EBinaryExprBase(&oneSided, newTerm(0, VE, SMALL), 0, newTerm(0, DEF, BIG)),
              "very small and big", "ve sm and bi");
  expectTexts(EBinaryExprBase(&oneSided, newTerm(0, DEF, SMALL), 1, newTerm(0, DEF, BIG)),
              "small or big", "sm or bi");
  expectTexts(EAtLeastExprBase(&oneSided, newTerm(0, DEF, MEDIUM)), "at least medium", "atl me");
  expectTexts(EAtMostExprBase(&oneSided, newTerm(0, RO, BIG)), "at most roughly big", "atm ro bi");
  // Numbers print the same in both forms, without trailing zeros; the default hedge adds no word.
  expectTexts(EFuzzyNumberBase(&oneSided, HEDGE_ABOUT, 3), "about 3", "about 3");
  expectTexts(EFuzzyNumberBase(&oneSided, HEDGE_ABOUT, 0.25), "about 0.25", "about 0.25");
  expectTexts(EFuzzyNumberBase(&oneSided, DEF, 1.5), "1.5", "1.5");
  expectTexts(EUndefExprBase(&oneSided), "undef", "undef");
  expectTexts(EIgnorExprBase(&oneSided), "ignor", "ignor");
}

TEST_F(ExprTest, SingletonsPrintSixSignificantDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.7, "0.7"},      {3, "3"}, {-2.5, "-2.5"}, {1.0 / 3, "0.333333"}, {1234567, "1.23457e+06"},
      {0.0001, "0.0001"}};
  // 1234567 has seven significant digits, so it prints in exponent form cut to six: 1.23457e+06.
  for (const auto& c : cases) expectTexts(ESingletonExprBase(c.value), c.text, c.text);
  // A singleton is built without a context, so its context pointer stays null.
  EXPECT_EQ(nullptr, ESingletonExprBase(1).m_context);
}

TEST_F(ExprTest, NullModelEntriesThrowOnPrinting) {
  CExprModel model;
  // Reset to an empty counted pointer, so printing "very" has no hedge object to read.
  model.m_hedges[VE] = refc::CountedPtr<CHedge>();
  model.m_atomics[BIG] = refc::CountedPtr<CAtomicTerm>();
  CExprContext context(false, &model);
  // veSmall reaches the null hedge and big the null atomic term; each is checked alone to show
  // that either null is enough to throw.
  const EFuzzyTermBase veSmall(&context, VE, SMALL);
  const EFuzzyTermBase big(&context, DEF, BIG);
  for (const ELingExprBase* e :
       {static_cast<const ELingExprBase*>(&veSmall), static_cast<const ELingExprBase*>(&big)}) {
    try {
      e->toString(true);
      ADD_FAILURE() << "no exception";
    } catch (refc::NullPointerException* x) {
      delete x;
    }
  }
}

// Codes checked here: 2 undef, 3 ignor, 4 singleton, 5 fuzzy number, 6 user term, 8 modifier, 10
// fuzzy term, 11 negation, 12 at least, 13 at most, 14 binary.
TEST_F(ExprTest, ConstructorsSetTypeCodeContextAndNoBrackets) {
  // The counting factory tracks how many nodes it made and how many are still alive.
  CountingFactory f(&oneSided);
  // One user term, so createUserTerm(0) has a valid index.
  f.m_userTerms = {"warm"};
  const struct {
    ELingExprBase* node;
    int type;
  } cases[] = {{f.createUndef(), 2},
               {f.createIgnor(), 3},
               {f.createSingleton(1), 4},
               {f.createFuzzyNumber(HEDGE_ABOUT, 1), 5},
               {f.createUserTerm(0), 6},
               {new EModifTermBase(&oneSided, VE), 8},
               {f.createFuzzyTerm(DEF, SMALL), 10},
               {f.createNegation(f.createFuzzyTerm(DEF, SMALL)), 11},
               {f.createAtLeast(f.createFuzzyTerm(DEF, SMALL)), 12},
               {f.createAtMost(f.createFuzzyTerm(DEF, SMALL)), 13},
               {f.createBinary(f.createFuzzyTerm(DEF, SMALL), 1, f.createFuzzyTerm(DEF, BIG)), 14}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.type, c.node->m_type);
    EXPECT_FALSE(c.node->m_inBrackets);
    // Only the singleton, code 4, has no context.
    EXPECT_EQ(c.type == 4 ? nullptr : &oneSided, c.node->m_context);
    delete c.node;
  }
  // Deleting each root also freed the children it was given, so nothing is left alive.
  EXPECT_EQ(0, f.alive());
  // A modifier prints its hedge with a trailing space, and the default hedge prints nothing.
  EXPECT_EQ("very ", EModifTermBase(&oneSided, VE).toString(true));
  EXPECT_EQ("ve ", EModifTermBase(&oneSided, VE).toString(false));
  EXPECT_EQ("", EModifTermBase(&oneSided, DEF).toString(true));
}

// Weights checked: undef 1000, ignor -1, user term 10, singleton and fuzzy number 20, negation and
// binary 20, at least and at most 0. Fuzzy terms here give zero 0, very small 1, medium 2 and
// roughly big 1.
TEST_F(ExprTest, WeightsFollowTheNodeKind) {
  CountingFactory f(&oneSided);
  f.m_userTerms = {"warm"};
  const struct {
    ELingExprBase* node;
    double weight;
  } cases[] = {
      {f.createUndef(), 1000},
      {f.createIgnor(), -1},
      {f.createUserTerm(0), 10},
      {f.createSingleton(0.5), 20},
      {f.createFuzzyNumber(HEDGE_ABOUT, 3), 20},
      {f.createFuzzyTerm(DEF, ZERO), 0},
      {f.createFuzzyTerm(VE, SMALL), 1},
      {f.createFuzzyTerm(DEF, MEDIUM), 2},
      {f.createFuzzyTerm(RO, BIG), 1},
      {f.createNegation(f.createFuzzyTerm(DEF, SMALL)), 20},
      {f.createBinary(f.createFuzzyTerm(DEF, SMALL), 0, f.createFuzzyTerm(DEF, BIG)), 20},
      {f.createAtLeast(f.createFuzzyTerm(DEF, SMALL)), 0},
      {f.createAtMost(f.createFuzzyTerm(DEF, BIG)), 0},
  };
  for (const auto& c : cases) {
    // Labels any failure with the node's long text.
    SCOPED_TRACE(c.node->toString(true));
    EXPECT_EQ(c.weight, c.node->getWeight());
    delete c.node;
  }
  EXPECT_EQ(0, f.alive());

  // Atomic index 7 lies past the model's four terms, so getWeight reaches its assertion on false.
  EFuzzyTermBase strange(&oneSided, DEF, 7);
  EXPECT_KYN_ASSERT(strange.getWeight(), "false");
}

TEST_F(ExprTest, NodesDeleteTheirChildrenOnce) {
  CountingFactory f(&oneSided);
  // Six nodes in all: the binary node, the negation, the at most, the at least and two terms.
  delete f.createBinary(f.createNegation(f.createFuzzyTerm(DEF, SMALL)), 1,
                        f.createAtMost(f.createAtLeast(f.createFuzzyTerm(VE, BIG))));
  // Deleting the root freed all six exactly once.
  EXPECT_EQ(6, f.created());
  EXPECT_EQ(0, f.alive());
  // A null child is skipped.
  delete new EBinaryExprBase(&oneSided, nullptr, 0, nullptr);
  // As with the binary node above, a null operand is skipped on delete.
  delete new ENegationExprBase(&oneSided, nullptr);
}

TEST_F(ExprTest, NegatabilityNeedsTheDefaultHedgeOrBrackets) {
  EFuzzyTermBase plain(&oneSided, DEF, SMALL);
  EFuzzyTermBase hedged(&oneSided, VE, SMALL);
  // A term with the default hedge can be negated as it stands, but a hedged term needs brackets
  // first.
  EXPECT_TRUE(plain.canBeNegated());
  EXPECT_FALSE(hedged.canBeNegated());
  hedged.m_inBrackets = true;
  EXPECT_TRUE(hedged.canBeNegated());

  // A negation also needs brackets before it can be negated again.
  ENegationExprBase negation(&oneSided, newTerm(0, DEF, SMALL));
  EXPECT_FALSE(negation.canBeNegated());
  negation.m_inBrackets = true;
  EXPECT_TRUE(negation.canBeNegated());

  EXPECT_FALSE(EUndefExprBase(&oneSided).canBeNegated());
  EXPECT_FALSE(EIgnorExprBase(&oneSided).canBeNegated());
  // Singletons, fuzzy numbers, at least and binary nodes can be negated without brackets, whatever
  // hedge their operands carry.
  EXPECT_TRUE(ESingletonExprBase(1).canBeNegated());
  EXPECT_TRUE(EFuzzyNumberBase(&oneSided, HEDGE_ABOUT, 1).canBeNegated());
  EXPECT_TRUE(EAtLeastExprBase(&oneSided, newTerm(0, VE, SMALL)).canBeNegated());
  EXPECT_TRUE(
      EBinaryExprBase(&oneSided, newTerm(0, VE, SMALL), 0, newTerm(0, DEF, BIG)).canBeNegated());
}

TEST_F(ExprTest, FuzzyTermsOrderAlongTheScale) {
  // -big ... -zero, zero ... big; within big the hedge indexes descend, within
  // small and medium they ascend; the negative side mirrors it.
  const EFuzzyTermBase scale[] = {
      term(-1, VE, BIG),   term(-1, DEF, BIG),   term(-1, RO, MEDIUM), term(-1, DEF, MEDIUM),
      term(-1, ML, SMALL), term(-1, DEF, SMALL), term(-1, VE, SMALL),  term(-1, DEF, ZERO),
      term(0, DEF, ZERO),  term(1, EX, SMALL),   term(0, VE, SMALL),   term(1, DEF, SMALL),
      term(0, ML, SMALL),  term(0, DEF, MEDIUM), term(0, TY, MEDIUM),  term(0, RO, BIG),
      term(1, DEF, BIG),   term(0, VE, BIG),     term(0, EX, BIG)};
  // 19 terms, so the loops below check 361 ordered pairs.
  const int n = sizeof scale / sizeof scale[0];
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      SCOPED_TRACE(scale[i].toString(true) + " vs " + scale[j].toString(true));
      // Every pair is checked in both directions, so the array position alone fixes both lessThan
      // and equals.
      EXPECT_EQ(i < j, scale[i].lessThan(scale[j]));
      EXPECT_EQ(i == j, scale[i].equals(scale[j]));
    }
  }
  // No sign and "+" are the same side.
  EXPECT_TRUE(term(0, VE, SMALL).equals(term(1, VE, SMALL)));
  // The negative side is a different term even with the same hedge and atomic.
  EXPECT_FALSE(term(0, VE, SMALL).equals(term(-1, VE, SMALL)));
}

TEST_F(ExprTest, StructuralComparisonNeedsTheSameClass) {
  const EFuzzyTermBase small = term(0, DEF, SMALL);
  const EFuzzyNumberBase about3(&oneSided, HEDGE_ABOUT, 3);
  // Structural comparison downcasts the other node to its own class, so a node of another class
  // throws std::bad_cast.
  EXPECT_THROW(small.lessThan(about3), std::bad_cast);
  EXPECT_THROW(small.equals(about3), std::bad_cast);
  EXPECT_THROW(about3.lessThan(small), std::bad_cast);
}

TEST_F(ExprTest, FuzzyNumbersCompareByValueAndText) {
  const EFuzzyNumberBase about3(&oneSided, HEDGE_ABOUT, 3);
  const EFuzzyNumberBase about20(&oneSided, HEDGE_ABOUT, 20);
  const EFuzzyNumberBase plain3(&oneSided, DEF, 3);
  EXPECT_TRUE(about3.lessThan(about20));  // by value, though "about 20" < "about 3" as text
  EXPECT_FALSE(about20.lessThan(about3));
  // The same value with a different hedge is neither less nor equal, so the text decides here.
  EXPECT_FALSE(about3.lessThan(plain3));
  EXPECT_FALSE(about3.equals(plain3));  // "about 3" and "3"
  EXPECT_TRUE(about3.equals(EFuzzyNumberBase(&oneSided, HEDGE_ABOUT, 3)));
}

TEST_F(ExprTest, UnaryNodesCompareTheirOperands) {
  ENegationExprBase notSmall(&oneSided, newTerm(0, DEF, SMALL));
  ENegationExprBase notBig(&oneSided, newTerm(0, DEF, BIG));
  ENegationExprBase notUndef(&oneSided, new EUndefExprBase(&oneSided));
  EXPECT_TRUE(notSmall.lessThan(notBig));
  EXPECT_FALSE(notBig.lessThan(notSmall));
  EXPECT_TRUE(notUndef.lessThan(notSmall));  // code 2 before code 10
  EXPECT_FALSE(notSmall.lessThan(notUndef));
  // Sign 0 and sign 1 lie on the same side, so these two negations are equal.
  EXPECT_TRUE(notSmall.equals(ENegationExprBase(&oneSided, newTerm(1, DEF, SMALL))));
  EXPECT_FALSE(notSmall.equals(notUndef));
  // A negation compared with an at-least node throws, just as two leaves of different classes do.
  EXPECT_THROW(notSmall.lessThan(EAtLeastExprBase(&oneSided, newTerm(0, DEF, SMALL))),
               std::bad_cast);

  EAtLeastExprBase atlSmall(&oneSided, newTerm(0, DEF, SMALL));
  EAtLeastExprBase atlMedium(&oneSided, newTerm(0, DEF, MEDIUM));
  EXPECT_TRUE(atlSmall.lessThan(atlMedium));
  EXPECT_TRUE(atlSmall.equals(EAtLeastExprBase(&oneSided, newTerm(0, DEF, SMALL))));
  EAtMostExprBase atmBig(&oneSided, newTerm(0, DEF, BIG));
  EAtMostExprBase atmVeryBig(&oneSided, newTerm(0, VE, BIG));
  // This follows the scale above, where big comes before very big.
  EXPECT_TRUE(atmBig.lessThan(atmVeryBig));
  EXPECT_FALSE(atmBig.equals(atmVeryBig));
}

TEST_F(ExprTest, BinaryNodesAndTheRootCompareTexts) {
  EBinaryExprBase smallOrBig(&oneSided, newTerm(0, DEF, SMALL), 1, newTerm(0, DEF, BIG));
  EBinaryExprBase bigAndSmall(&oneSided, newTerm(0, DEF, BIG), 0, newTerm(0, DEF, SMALL));
  EXPECT_TRUE(bigAndSmall.lessThan(smallOrBig));  // "big and small" < "small or big"
  EXPECT_FALSE(smallOrBig.lessThan(bigAndSmall));
  EXPECT_TRUE(smallOrBig.equals(
      EBinaryExprBase(&oneSided, newTerm(0, DEF, SMALL), 1, newTerm(0, DEF, BIG))));
  // The root's order: a proper prefix is less.
  const EUndefExprBase undef(&oneSided);
  const EIgnorExprBase ignor(&oneSided);
  // Called on the base class to use the root's text order, where "ignor" comes before "undef".
  EXPECT_TRUE(ignor.ELingExprBase::lessThan(undef));
  const ESingletonExprBase one(1), ten(10);
  // "1" is a proper prefix of "10", so one is less than ten and not the other way round.
  EXPECT_TRUE(one.lessThan(ten));
  EXPECT_FALSE(ten.lessThan(one));
  EXPECT_FALSE(one.lessThan(one));
  // isSame is true for the node itself and false for a singleton of another value.
  EXPECT_TRUE(one.isSame(&one));
  EXPECT_FALSE(one.isSame(&ten));
}

TEST_F(ExprTest, CrispValuesRescaleClampAndTestTheirRange) {
  ESingletonExprBase s(0.25);
  // The target range comes first and the source range second: 0.25 in [0, 1] becomes 2.5 in [0,
  // 10].
  s.rescale(0, 10, 0, 1);
  EXPECT_DOUBLE_EQ(2.5, s.m_value);
  EFuzzyNumberBase n(&oneSided, HEDGE_ABOUT, 0.25);
  n.rescale(0, 10, 0, 1);
  EXPECT_DOUBLE_EQ(2.5, n.m_value);

  const double values[] = {1.5, -0.5, 0.5};
  const double clamped[] = {1, 0, 0.5};
  // 1.5 clamps to the upper bound 1, -0.5 to the lower bound 0, and 0.5 is kept.
  for (int i = 0; i < 3; ++i) {
    ESingletonExprBase a(values[i]);
    EFuzzyNumberBase b(&oneSided, HEDGE_ABOUT, values[i]);
    a.clamp(0, 1);
    b.clamp(0, 1);
    EXPECT_EQ(clamped[i], a.m_value);
    EXPECT_EQ(clamped[i], b.m_value);
  }
  // Both bounds count as inside; 1.0001 falls just outside.
  EXPECT_TRUE(ESingletonExprBase(0).isInRange(0, 1));
  EXPECT_TRUE(ESingletonExprBase(1).isInRange(0, 1));
  EXPECT_FALSE(ESingletonExprBase(1.0001).isInRange(0, 1));
  EXPECT_TRUE(EFuzzyNumberBase(&oneSided, HEDGE_ABOUT, 1).isInRange(0, 1));
  EXPECT_FALSE(EFuzzyNumberBase(&oneSided, HEDGE_ABOUT, -1).isInRange(0, 1));

  // Other nodes ignore the range operations.
  EFuzzyTermBase small(&oneSided, DEF, SMALL);
  // On a fuzzy term rescale and clamp change nothing, and isInRange is true for any range.
  small.rescale(0, 10, 0, 1);
  small.clamp(0, 1);
  EXPECT_TRUE(small.isInRange(5, 6));
  EXPECT_EQ("small", small.toString(true));
}

// check returns true on success; on failure it throws syntax_expression with position 0, the
// message and the node's long text.
TEST_F(ExprTest, NegativeTermsNeedABothSidedContext) {
  EXPECT_TRUE(EFuzzyTermBase(&bothSided, -1, VE, SMALL).check());
  EXPECT_TRUE(EFuzzyTermBase(&oneSided, 1, VE, SMALL).check());
  EXPECT_TRUE(EUndefExprBase(&oneSided).check());
  try {
    EFuzzyTermBase(&oneSided, -1, VE, SMALL).check();
    FAIL() << "no exception";
  } catch (const syntax_expression& e) {
    EXPECT_EQ(0, e.m_position);
    EXPECT_STREQ("negative term is not allowed in this context", e.what());
    EXPECT_EQ("-very small", e.getText());
  }
}

}  // namespace
