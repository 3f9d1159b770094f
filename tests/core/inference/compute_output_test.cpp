// CRuleBase::computeOutput on rule bases whose file asks for an inference it
// cannot answer with a crisp number.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_base.h"
#include "parser_expression/hedge_model.h"
#include "rb_read.h"
#include "rulebase/rulebase_base.h"
#include "rulebase/rulebase_variable.h"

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

namespace {

// A rule base on the steering example's two-sided contexts or the fan's
// one-sided ones, with every crisp method and every defuzzification of one
// set: computeOutput (which infers into a set the rule base keeps) must give
// what the method's own new set gives to the defuzzification, call after
// call, also when the output grid changes in between.
struct Crisp {
  InferenceFunction method;
  DefuzzFunction defuzz;
};

double byNewSet(CRuleBase& rb, const Crisp& c, double* x) {
  rb.clampInputs(x);
  CFuzzyDiscreteSet* sets[1] = {c.method(&rb, x)};
  double out[1] = {0};
  c.defuzz(&rb, sets, out);  // deletes the temporary set
  return out[0];
}

}  // namespace

TEST(ComputeOutput, KeptResultSetGivesTheOutputsOfANewSetForEveryMethod) {
  const InferenceFunction methods[] = {&LLogInfPreCrisp, &LLogInfCrisp, &LZadInfCrisp,
                                       &LZadInfCrispProd, &LZadInfCrispLuk};
  const DefuzzFunction defuzz[] = {&SimpleCenterOfGravity,    &ModifiedCenterOfGravity,
                                   &SimpDefuzzLingExpression, &SimpDefuzzLingExpression_COG,
                                   &DefuzzLingExpression,     &MeanOfMaxima};
  for (const char* file : {"examples/rulebases/steering.txt", "examples/rulebases/fan_speed.txt"}) {
    std::unique_ptr<CRuleBase> kept(loadRuleBase(file, CExprModel::getDefault()));
    std::unique_ptr<CRuleBase> fresh(loadRuleBase(file, CExprModel::getDefault()));
    const int nAnt = kept->getAntecedentCount();
    for (int round = 0; round < 2; ++round) {
      if (round == 1) {
        // A coarser output grid: the kept set no longer fits and is made anew.
        for (CRuleBase* rb : {kept.get(), fresh.get()}) {
          CLingVariable* y = rb->getVariable(-1);
          y->m_discretization = (y->m_discretization + 1) / 2;
          if (y->m_discretizationLeft > 0)
            y->m_discretizationLeft = (y->m_discretizationLeft + 1) / 2;
          rb->prepare();
        }
      }
      for (const InferenceFunction method : methods)
        for (const DefuzzFunction d : defuzz)
          for (double t : {0.1, 0.45, 0.8}) {
            std::vector<double> x(nAnt), y(nAnt);
            for (int k = 0; k < nAnt; ++k) {
              const CSettings* context = kept->getVariable(k)->m_context;
              const double low = context->getUnivLow(), high = context->getUnivHigh();
              x[k] = y[k] = low + (high - low) * (k % 2 == 0 ? t : 1 - t);
            }
            kept->m_infMethod = method;
            kept->m_defuzzMethod = d;
            std::string keptText, freshText;
            double keptValue = 0, freshValue = 0;
            try {
              keptValue = kept->computeOutput(x.data());
            } catch (const std::exception& e) {
              keptText = e.what();
            }
            try {
              freshValue = byNewSet(*fresh, Crisp{method, d}, y.data());
            } catch (const std::exception& e) {
              freshText = e.what();
            }
            EXPECT_EQ(freshText, keptText) << file << " round " << round << " t " << t;
            EXPECT_EQ(freshValue, keptValue) << file << " round " << round << " t " << t;
            for (int r = 0; r < kept->getRuleCount(); ++r)
              EXPECT_EQ(fresh->m_fired[r], kept->m_fired[r]) << file << " rule " << r;
            EXPECT_EQ(fresh->m_firedCount, kept->m_firedCount) << file;
          }
    }
  }
}
