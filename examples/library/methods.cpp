// Compares the inference methods on one rule base: each of the five methods
// of the inference block, in block order (g_crispInfMethods), with the centre
// of gravity and its modified form as defuzzification.
//
// The rule base is read from a string through the stream overload of
// loadRuleBase: a fan whose speed falls from "slow" to "fast" as the room
// warms from "cold" to "warm".
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <sstream>

#include <kyn/inference.h>
#include <kyn/parser_expression/hedge_model.h>
#include <kyn/rb_read.h>
#include <kyn/rulebase.h>

namespace {

const char* const kFan = R"(!COMMENT!
Fan speed in percent from the room temperature in degrees C.
!END_COMMENT!
InfMethod=Logical_Deduction
DefuzzMethod=SimpleCenterOfGravity
NumberOfAntecedentVariables=1
NumberOfSuccedentVariables=1
NumberOfRules=2
AntVariable1
 name=temperature
 settings=new
 context=<0,5,10>
 discretization=11
 UserTerm
  name=cold
  type=triang
  parameters= 0 0 10
 End_UserTerm
 UserTerm
  name=warm
  type=triang
  parameters= 0 10 10
 End_UserTerm
End_AntVariable1
SucVariable1
 name=speed
 settings=new
 context=<0,40,100>
 discretization=101
 UserTerm
  name=slow
  type=triang
  parameters= 0 0 100
 End_UserTerm
 UserTerm
  name=fast
  type=triang
  parameters= 0 100 100
 End_UserTerm
End_SucVariable1
RULES
 "cold" | "slow"
 "warm" | "fast"
END_RULES
)";

}  // namespace

int main() {
  try {
    std::istringstream text(kFan);
    std::unique_ptr<CRuleBase> fan(loadRuleBase(text, "fan", CExprModel::getDefault()));

    // At 3 degrees "cold" holds to 0.7 and "warm" to 0.3.
    std::printf("number  key                             short name        COG      ModCOG\n");
    for (size_t i = 0; i < std::size(g_crispInfMethods); ++i) {
      const CMethodEntry& method = g_crispInfMethods[i];
      fan->m_infMethod = method.inference();
      double result[2];
      for (int d = 0; d < 2; ++d) {
        fan->m_defuzzMethod = d == 0 ? &SimpleCenterOfGravity : &ModifiedCenterOfGravity;
        double inputs[] = {3.0};
        result[d] = fan->computeOutput(inputs);
      }
      std::printf("%-7zu %-31s %-17s %-8.4f %.4f\n", i + 1, method.m_key, method.m_shortName,
                  result[0], result[1]);
    }
  } catch (const syntax_error& e) {
    std::fprintf(stderr, "methods: %s\n", e.message());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "methods: %s\n", e.what());
    return 1;
  }
  return 0;
}
