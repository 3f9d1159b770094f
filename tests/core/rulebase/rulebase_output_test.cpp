// CRuleBase::computeOutput on rule bases whose file asks for an inference it
// cannot answer with a crisp number.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rulebase/rulebase_base.h"

namespace {

std::unique_ptr<CRuleBase> load(const std::string& type, const std::string& method) {
  std::istringstream in(
      "!COMMENT!\nx\n!END_COMMENT!\n"
      "TypeOfDescription=" +
      type + "\nInfMethod=" + method +
      "\n"
      "DefuzzMethod=SimpDefuzzLingExpression\n"
      "NumberOfAntecedentVariables=1\nNumberOfSuccedentVariables=1\nNumberOfRules=2\n"
      "AntVariable1\n name=x\n settings=new\n context=<0,0.5,1>\n discretization=11\n"
      "End_AntVariable1\n"
      "SucVariable1\n name=y\n settings=new\n context=<0,0.5,1>\n discretization=11\n"
      "End_SucVariable1\n"
      "RULES\n \"sm\" | \"bi\"\n \"bi\" | \"sm\"\nEND_RULES\n");
  return std::unique_ptr<CRuleBase>(loadRuleBase(in, "t", CExprModel::getDefault()));
}

TEST(ComputeOutput, TakagiSugenoOnALinguisticRuleBaseIsAnError) {
  // The method's "no linear consequents" answer (infinity) must not come back
  // as the crisp output of a successful call.
  std::unique_ptr<CRuleBase> rb = load("linguistic", "LLinCInfCrisp");
  double x = 0.3;
  try {
    rb->computeOutput(&x);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("linguistic"), std::string::npos) << e.what();
  }
}

TEST(ComputeOutput, TheSameRuleBaseWithACrispMethodAnswers) {
  std::unique_ptr<CRuleBase> rb = load("linguistic", "LZadInfCrisp");
  double x = 0.3;
  const double y = rb->computeOutput(&x);
  EXPECT_TRUE(y >= 0 && y <= 1) << y;
}

}  // namespace
