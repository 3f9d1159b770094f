// Every public call of the rule base, its analysis and the rule-list learning
// on the three states a user meets: a new rule base, one left empty by a read
// that failed, and a loaded one. Each call returns or throws the error its
// interface names; none fails a library invariant (which stops the host
// process). A call that names a rule or a variable runs where one exists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/AproxLearnSTL.h"
#include "analysis/rule_analysis.h"
#include "assert_throw.h"
#include "fuzzyset/fuzzyset_discrete.h"
#include "inference/defuzz.h"
#include "inference/inference_methods.h"
#include "lingset/lingset_new.h"
#include "rb_read.h"
#include "rb_write.h"
#include "rulebase/rule_value.h"
#include "rulebase/rulebase_fixture.h"
#include "support/counted_ptr.h"
#include "support/syntax_error.h"
#include "support/text_util.h"  // ESyntax
#include "temp_file.h"

namespace {

using namespace rulebase_test;

// Two antecedents and one succedent over [0, 1], 11 points each. Rules 1 and
// 2 conflict; rule 4 has rule 1's conclusion and covers its antecedents.
const char* const kRuleBaseText =
    "!COMMENT!\nStates\n!END_COMMENT!\n"
    "TypeOfDescription=linguistic\n"
    "InfMethod=Fuzzy_Approximation-functional\n"
    "DefuzzMethod=SimpleCenterOfGravity\n"
    "UseFuzzyFilter=false\n"
    "NumberOfAntecedentVariables=2\n"
    "NumberOfSuccedentVariables=1\n"
    "NumberOfRules=4\n"
    "AntVariable1\n name=x\n settings=new\n context=<0,0.4,1>\n discretization=11\n"
    "End_AntVariable1\n"
    "AntVariable2\n name=y\n settings=new\n context=<0,0.4,1>\n discretization=11\n"
    "End_AntVariable2\n"
    "SucVariable1\n name=z\n settings=new\n context=<0,0.4,1>\n discretization=11\n"
    "End_SucVariable1\n"
    "RULES\n"
    " \"sm\" \"sm\" | \"sm\"\n"
    " \"sm\" \"sm\" | \"bi\"\n"
    " \"bi\" \"ignor\" | \"me\"\n"
    " \"sm or me\" \"sm\" | \"sm\"\n"
    "END_RULES\n";

// Cut short after the succedent: the read fails at its end.
std::string brokenText() {
  // Keeps everything before the RULES header, which is the first "RULES\n" in the text, then
  // starts one rule that stops right after the bar. The read therefore meets the end of input
  // where a succedent text and END_RULES should follow.
  const std::string all = kRuleBaseText;
  return all.substr(0, all.find("RULES\n")) + "RULES\n \"sm\" \"sm\" |";
}

// Any error of readRuleBase reaches the caller. The state loop relies on this to expect a
// syntax_error from the broken text.
void load(CRuleBase& rb, const std::string& text) {
  std::istringstream in(text);
  readRuleBase(&rb, &in, model());
}

// How a call ended, as text: its result, or the kind and text of its error.
// A broken invariant reads "INVARIANT ...", which no row expects.
std::string outcome(const std::function<std::string()>& call) {
  // The handlers are tried in order, and each general std::exception handler comes after the
  // specific kinds. The label therefore names the first kind that matches, and the expected
  // strings in the table depend on that order.
  try {
    return call();
  } catch (const KynAssertion& e) {
    // The expression, file and line are put into the text, so a row that breaks an invariant shows
    // where it broke. The text never equals any expected string.
    return "INVARIANT " + e.expression + " (" + e.file + ":" + std::to_string(e.line) + ")";
  } catch (const std::invalid_argument& e) {
    return std::string("invalid_argument: ") + e.what();
  } catch (const syntax_error& e) {
    return std::string("syntax_error: ") + e.what();
  } catch (const std::runtime_error& e) {
    return std::string("runtime_error: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  } catch (ESyntax* e) {
    // These errors are thrown as pointers, so the handler owns the object and must delete it
    // before returning its label.
    delete e;
    return "ESyntax";
  } catch (refc::NullPointerException* e) {
    delete e;
    return "NullPointerException";
  } catch (...) {
    return "unknown exception";
  }
}

// The kind of error of an outcome (the outcome itself when it is a result).
std::string kindOf(const std::string& outcome) { return outcome.substr(0, outcome.find(':')); }

// Taking the array into a RuleGroupsPtr frees it on every path, including the early "null" return.
// Each group prints as its rule indices in braces, so groups {0,2} and {1,3} read "{0,2}{1,3}".
std::string groupsText(CDynPtrArray* groups) {
  kyn::RuleGroupsPtr held(groups);
  if (!held) return "null";
  std::string text;
  for (int g = 0; g < held->getSize(); ++g) {
    // ruleGroupAt gives group g of the held array as an int array of rule indices.
    const CDynArray<int>& group = *kyn::ruleGroupAt(held.get(), g);
    text += "{";
    for (int k = 0; k < group.getSize(); ++k)
      text += (k > 0 ? "," : "") + std::to_string(group.getAt(k));
    text += "}";
  }
  return text;
}

// Every term of a rule is followed by "|" and every rule ends with ";", so the rule "sm","sm","bi"
// reads "sm|sm|bi|;". A list with no rules gives the empty string, which is what the new and
// failed-read rows expect.
std::string termsText(const CRuleList& list) {
  std::string text;
  for (const CRuleStrings& rule : list.m_rules) {
    for (const std::string& term : rule.m_terms) text += term + "|";
    text += ";";
  }
  return text;
}

// Adds the unit so a count cannot be confused with another numeric outcome in the table.
std::string ruleCount(const CRuleBase& rb) { return std::to_string(rb.getRuleCount()) + " rules"; }

// Scratch files of one test, removed at its end.
struct Files {
  // Runs when a single call on a single state ends, so no scratch file outlives its row.
  ~Files() {
    for (const std::string& path : paths) std::remove(path.c_str());
  }
  // Writes the text to a new temporary file with the test's prefix and records the path for the
  // destructor. An empty text gives an empty file, which save, write and writeVariable then fill.
  std::string make(const std::string& text) {
    paths.push_back(writeTempFile("kyn_states_", text));
    return paths.back();
  }
  std::vector<std::string> paths;
};

// Marks the calls that name a rule or a variable: they do not apply to a
// rule base without any.
const char* const kNone = nullptr;

// One row of the table: the call, its expected outcome on a rule base with no variables, and its
// expected outcome on the loaded one.
struct Call {
  const char* name;
  // Gets a rule base in the state under test and the scratch files of this run, and returns the
  // outcome text. The caller wraps it in outcome, so a throw becomes text as well.
  std::function<std::string(CRuleBase&, Files&)> run;
  // A new rule base and one whose read failed must behave alike, so a single string covers both.
  const char* empty;  // new and failed-read rule base; kNone: not applicable
  const char* loaded;
};

}  // namespace

// Each call runs on a fresh rule base in each of the three states and is compared with the
// expected outcome text.
TEST(RuleBaseStates, EveryPublicCallReturnsOrThrowsItsErrorOnNewFailedAndLoadedRuleBases) {
  const std::vector<Call> calls = {
      // --- variables
      {"getAntecedentCount",
       [](CRuleBase& rb, Files&) { return std::to_string(rb.getAntecedentCount()); }, "0", "2"},
      {"getSuccedentCount",
       [](CRuleBase& rb, Files&) { return std::to_string(rb.getSuccedentCount()); }, "0", "1"},
      {"getRuleCount", [](CRuleBase& rb, Files&) { return ruleCount(rb); }, "0 rules", "4 rules"},
      {"getVariable", [](CRuleBase& rb, Files&) { return std::string(rb.getVariable(-1)->m_name); },
       kNone, "z"},
      {"findVariable", [](CRuleBase& rb, Files&) { return std::to_string(rb.findVariable("z")); },
       "16777216", "-1"},
      {"findContextOwner",
       [](CRuleBase& rb, Files&) { return std::to_string(rb.findContextOwner(nullptr, 0)); },
       "16777216", "16777216"},
      {"removeVariable",
       [](CRuleBase& rb, Files&) {
         // On the loaded base, removing antecedent x returns 0 and leaves only y, so the count
         // drops from 2 to 1.
         const int result = rb.removeVariable(0);
         return std::to_string(result) + ", " + std::to_string(rb.getAntecedentCount());
       },
       kNone, "0, 1"},
      {"appendAntecedent",
       [](CRuleBase& rb, Files&) {
         // The second argument names the antecedent whose rule texts the new variable takes, here
         // y. New antecedent 2 therefore holds y's text of rule 3, which is "ignor".
         rb.appendAntecedent(
             new CLingVariable(strdup("w"), new CNewLSettings(model(), 0, 1, 0.4), 11, 0), 1);
         return std::string(rb.getCellValue(2, 2)->m_text);
       },
       kNone, "ignor"},
      {"getPointCount",
       [](CRuleBase& rb, Files&) {
         // x and z each have 11 points. z's context has no left side, so its left point count is
         // 0.
         return std::to_string(rb.getPointCount(0)) + " " +
                std::to_string(rb.getRightPointCount(-1)) + " " +
                std::to_string(rb.getLeftPointCount(-1));
       },
       kNone, "11 11 0"},
      // --- values and rules
      {"addValue", [](CRuleBase& rb, Files&) { return std::to_string(rb.addValue("me", 0)); },
       kNone, "8"},
      {"getCellValue",
       [](CRuleBase& rb, Files&) { return std::string(rb.getCellValue(-1, 1)->m_text); }, kNone,
       "bi"},
      {"setRulesByRows",
       [](CRuleBase& rb, Files&) {
         // A null table with zero rows clears the loaded rules instead of failing.
         rb.setRulesByRows(nullptr, 0);
         return ruleCount(rb);
       },
       "0 rules", "0 rules"},
      {"setRulesByColumns",
       [](CRuleBase& rb, Files&) {
         rb.setRulesByColumns(nullptr, 0);
         return ruleCount(rb);
       },
       "0 rules", "0 rules"},
      {"setRules (no rules)",
       [](CRuleBase& rb, Files&) {
         // An empty list removes all four loaded rules as well.
         rb.setRules(CRuleList());
         return ruleCount(rb);
       },
       "0 rules", "0 rules"},
      {"setRules (one rule)",
       [](CRuleBase& rb, Files&) {
         // Three texts fit the loaded x, y and z. On a rule base with no variables, the length
         // check refuses the rule with a runtime_error before anything is installed.
         CRuleList list;
         list.m_rules.push_back(ruleOf({"sm", "sm", "me"}));
         rb.setRules(list);
         return ruleCount(rb);
       },
       "runtime_error: Rule 1 has 3 texts, the rule base has 0 variables.", "1 rules"},
      // --- inference support
      {"prepare",
       [](CRuleBase& rb, Files&) {
         // On a new base, each of these steps must cope with no variables, no rules and an empty
         // input array.
         rb.prepare();
         rb.ruleValuesChanged();
         rb.computeRuleSpecificity();
         return ruleCount(rb);
       },
       "0 rules", "4 rules"},
      {"setInputs and clampInputs",
       [](CRuleBase& rb, Files&) {
         // setInputs copies the values. clampInputs then raises -1 to x's low bound 0 on the
         // loaded base. With no antecedent to clamp against, a new base leaves x[0] at -1.
         double x[2] = {-1, 0.5};
         rb.setInputs(x);
         rb.clampInputs(x);
         return std::to_string(x[0]);
       },
       "-1.000000", "0.000000"},
      {"computeOutput",
       [](CRuleBase& rb, Files&) {
         // Only the range is checked: the exact value depends on the inference and defuzzification
         // methods named in the text.
         double x[2] = {0.1, 0.1};
         const double y = rb.computeOutput(x);
         return std::string(0 <= y && y <= 1 ? "in [0, 1]" : "outside [0, 1]");
       },
       "runtime_error: No inference method is set.", "in [0, 1]"},
      {"the crisp inference methods",
       [](CRuleBase& rb, Files&) {
         // Every crisp method must give the same outcome as the first one. The first method that
         // differs is returned with its short name, so the failure message names it. On the loaded
         // base, 11 points is z's discretization.
         const double x[2] = {0.1, 0.1};
         std::string all;
         for (const CMethodEntry& row : g_crispInfMethods) {
           const std::string one = outcome([&] {
             // The method returns a set the caller owns, and the unique_ptr frees it even when
             // reading its size throws.
             std::unique_ptr<CFuzzyDiscreteSet> set(row.inference()(&rb, x));
             return std::to_string(set->m_totalMembNum) + " points";
           });
           if (all.empty()) all = one;
           if (one != all) return std::string(row.m_shortName) + ": " + one;
         }
         return all;
       },
       "runtime_error: The rule base has no succedent variable to infer.", "11 points"},
      {"the sampled defuzzifications",
       [](CRuleBase& rb, Files&) {
         // Each function gets its own outcome call, so an error in one still lets the others
         // report theirs. out starts at -1, so a defuzzification that never writes shows as
         // "outside".
         double x[2] = {0.1, 0.1};
         CFuzzyDiscreteSet* sets[1] = {nullptr};
         double out[1] = {-1};
         return outcome([&] {
                  SmoothDeffuzLingExpr(&rb, sets, out);
                  return std::string(0 <= out[0] && out[0] <= 1 ? "in [0, 1]" : "outside");
                }) +
                "; " + outcome([&] {
                  // Only whether a set comes back is checked, and it is deleted at once.
                  delete SampledPerceptionDeduction(&rb, x);
                  return std::string("a set");
                }) +
                "; " + outcome([&] {
                  delete SampledPerceptionDeductionFirst(&rb, x);
                  return std::string("a set");
                });
       },
       "runtime_error: No inference method is set.; runtime_error: The rule base has no succedent "
       "variable to infer.; runtime_error: The rule base has no input to sample.",
       "in [0, 1]; a set; a set"},
      {"ruleToText",
       [](CRuleBase& rb, Files&) {
         // Rule index 3 is the fourth rule. Antecedent texts are joined by " | " and the succedent
         // follows " => ".
         char text[64];
         rb.ruleToText(3, text, sizeof text);
         return std::string(text);
       },
       kNone, "sm or me | sm => sm"},
      {"readFile (good)",
       [](CRuleBase& rb, Files& files) {
         // Reading a good file over loaded rules replaces them, so both states end with the file's
         // 4 rules.
         rb.readFile(files.make(kRuleBaseText).c_str(), model());
         return ruleCount(rb);
       },
       "4 rules", "4 rules"},
      {"readFile (bad)",
       [](CRuleBase& rb, Files& files) {
         // A read that fails leaves the rule base empty whatever it held before. Both states end
         // with 0 rules next to the error kind.
         const std::string result = outcome([&] {
           rb.readFile(files.make(brokenText()).c_str(), model());
           return std::string("read");
         });
         return kindOf(result) + ", " + ruleCount(rb);
       },
       "syntax_error, 0 rules", "syntax_error, 0 rules"},
      // The writer's own tests name its refusals; here only their kind.
      {"save",
       [](CRuleBase& rb, Files& files) {
         // The file is created empty first so that save has a path under Files' cleanup.
         const std::string path = files.make("");
         return kindOf(outcome([&] { return std::to_string(rb.save(path.c_str())); }));
       },
       "runtime_error", "0"},
      {"write",
       [](CRuleBase& rb, Files& files) {
         // The writer's result is 0 on the loaded base; on an empty base only the error kind is
         // compared.
         FILE* file = std::fopen(files.make("").c_str(), "w");
         return kindOf(outcome([&] { return std::to_string(rb.write(file)); }));
       },
       "runtime_error", "0"},
      {"writeVariable",
       [](CRuleBase& rb, Files& files) {
         // The unique_ptr closes the stream with fclose when the lambda returns, after
         // writeVariable has finished.
         std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(files.make("").c_str(), "w"),
                                                    &std::fclose);
         return std::to_string(rb.writeVariable(file.get(), 1, 0));
       },
       kNone, "0"},
      {"setUseFuzzyFilter",
       [](CRuleBase& rb, Files&) {
         // Both states accept the flag, and reading it back gives 1.
         rb.setUseFuzzyFilter(true);
         return std::to_string(rb.m_useFuzzyFilter);
       },
       "1", "1"},
      {"matchUserTerms",
       [](CRuleBase& rb, Files&) {
         CFuzzyDiscreteSet set(11, 1.0, 0.0, 1.0);
         // Matches a set on an 11-point grid, the size of z's grid on the loaded base, against the
         // terms of succedent z. The loaded base yields no degrees.
         return std::to_string(matchUserTerms(*rb.getVariable(-1), set).size()) + " degrees";
       },
       kNone, "0 degrees"},
      // --- rule analysis
      {"compareCellSets and compareCells",
       [](CRuleBase& rb, Files&) {
         // Both compare antecedent 0 of rule 0 ("sm") with that of rule 3 ("sm or me") and give 1
         // on the loaded base.
         return std::to_string(rb.compareCellSets(0, 0, 3)) + " " +
                std::to_string(rb.compareCells(0, 0, 0, 3));
       },
       kNone, "1 1"},
      {"compareRules and compareRulesCovering",
       [](CRuleBase& rb, Files&) {
         // The loaded base gives 0 for both: rules 0 and 1 compared on variable 1, and rules 0 and
         // 3 with the covering comparison on variable 2.
         return std::to_string(rb.compareRules(0, 1, 1)) + " " +
                std::to_string(rb.compareRulesCovering(0, 3, 2));
       },
       kNone, "0 0"},
      {"compareAntecedents",
       [](CRuleBase& rb, Files&) { return std::to_string(rb.compareAntecedents(0, 3)); }, kNone,
       "1"},
      {"hasConflict", [](CRuleBase& rb, Files&) { return std::to_string(rb.hasConflict(0)); },
       kNone, "1"},
      {"isRedundant", [](CRuleBase& rb, Files&) { return std::to_string(rb.isRedundant(0)); },
       kNone, "1"},
      {"findRuleGroups (0)", [](CRuleBase& rb, Files&) { return groupsText(rb.findRuleGroups(0)); },
       "null", "null"},
      {"findRuleGroups (1)", [](CRuleBase& rb, Files&) { return groupsText(rb.findRuleGroups(1)); },
       "null", "{0,1}"},
      {"findRuleGroups (2)", [](CRuleBase& rb, Files&) { return groupsText(rb.findRuleGroups(2)); },
       "null", "{0,3}"},
      {"findRuleGroups (-1)",
       [](CRuleBase& rb, Files&) { return groupsText(rb.findRuleGroups(-1)); }, "null",
       "{0,2}{1,3}"},
      {"findCoveringRules",
       [](CRuleBase& rb, Files&) { return groupsText(rb.findCoveringRules()); }, "null", "{0,3}"},
      {"findConflictTermGroups",
       [](CRuleBase& rb, Files&) { return groupsText(rb.findConflictTermGroups()); }, "null",
       "null"},
      {"getRuleStrings",
       [](CRuleBase& rb, Files&) {
         // Rule index 1 is the second loaded rule, whose conclusion is "bi".
         CRuleList list;
         list.m_rules.push_back(rb.getRuleStrings(1));
         return termsText(list);
       },
       kNone, "sm|sm|bi|;"},
      {"getRuleList",
       [](CRuleBase& rb, Files&) {
         // The list holds one entry per rule. Its unique flag reads 1 in both states.
         std::unique_ptr<CRuleList> list(rb.getRuleList());
         return std::to_string(list->m_rules.size()) + " " + std::to_string(list->m_unique);
       },
       "0 1", "4 1"},
      {"CRuleList of a rule base", [](CRuleBase& rb, Files&) { return termsText(CRuleList(rb)); },
       "", "sm|sm|sm|;sm|sm|bi|;bi|ignor|me|;sm or me|sm|sm|;"},
      {"rulesToText",
       [](CRuleBase& rb, Files&) {
         // Only the first row is kept: a tab-separated line with the rule number, "&" between
         // columns and " --> " before the succedent text.
         const std::string text = rb.rulesToText();
         return text.substr(0, text.find('\n'));
       },
       "", "\t1\t&\tsm\t&\tsm\t&\t --> \t&\tsm"},
      {"createSubRuleBase",
       [](CRuleBase& rb, Files&) {
         // New contexts are not copied: every rule stays, without cells.
         std::unique_ptr<CRuleBase> sub(rb.createSubRuleBase(nullptr, nullptr));
         // With no contexts given, the sub rule base has no antecedents and no succedents in
         // either state.
         return std::to_string(sub->getAntecedentCount()) + " " +
                std::to_string(sub->getSuccedentCount());
       },
       "0 0", "0 0"},
      {"mergeConflicts",
       [](CRuleBase& rb, Files&) { return std::string(rb.mergeConflicts() ? "true" : "false"); },
       "false", "runtime_error: merging conflicting rules needs a linguistic consequent context"},
      // --- rule-list learning
      {"removeBounds",
       [](CRuleBase& rb, Files&) {
         // None of the loaded texts carries a bound, so removing bounds changes nothing.
         CRuleList list(rb);
         list.removeBounds(&rb);
         return termsText(list);
       },
       "", "sm|sm|sm|;sm|sm|bi|;bi|ignor|me|;sm or me|sm|sm|;"},
      {"applyBounds",
       [](CRuleBase& rb, Files&) {
         // Antecedent texts get "atl" and succedent texts get "atm", while "ignor" is left alone.
         // Removing them afterwards returns every text except the "sm or me" one, shown by the
         // second half of the loaded string.
         CRuleList list(rb);
         list.applyBounds(&rb, 12, 13);
         const std::string bounded = termsText(list);
         list.removeBounds(&rb);
         return bounded + " " + termsText(list);
       },
       " ",
       // The prefix binds to the first operand of "sm or me": its bound is
       // no "at least" expression that removeBounds could take away.
       "atl sm|atl sm|atm sm|;atl sm|atl sm|atm bi|;atl bi|ignor|atm me|;"
       "atl sm or me|atl sm|atm sm|; "
       "sm|sm|sm|;sm|sm|bi|;bi|ignor|me|;atl sm or me|sm|sm|;"},
      {"CAproxLearner::learn",
       [](CRuleBase& rb, Files&) {
         // A rule list built from the empty states holds no rules. The loaded one holds texts that
         // are no grid terms, so both states throw invalid_argument before anything is learnt.
         CAproxLearner learner;
         learner.learn(CRuleList(rb));
         return std::string("learnt");
       },
       "invalid_argument: the rule list holds no rules",
       "invalid_argument: no grid term 'sm' in rule 1"},
      {"WriteRuleList",
       [](CRuleBase& rb, Files& files) {
         // The file starts with content so the test shows that WriteRuleList replaces it. The
         // first line has the terms separated by tabs, followed by the rule's count, 1.
         const std::string path = files.make("old");
         WriteRuleList(CRuleList(rb), path.c_str());
         const std::string text = readFileBytes(path);
         return text.substr(0, text.find('\n'));
       },
       "", "sm\tsm\tsm\t1"},
  };

  // Each call runs in the three states: new, failed read and loaded.
  for (const Call& call : calls) {
    for (int state = 0; state < 3; ++state) {
      static const char* const kStates[] = {"new", "failed read", "loaded"};
      // States 0 and 1 share the empty expectation; state 2 uses the loaded one.
      const char* expected = state < 2 ? call.empty : call.loaded;
      // Calls that need a rule or a variable are skipped on a rule base with none.
      if (expected == kNone) continue;
      // A fresh rule base for each run keeps changes such as removeVariable or setRules from
      // reaching the next call or state.
      CRuleBase rb;
      // The failed-read state loads the good text first, so the broken read must also clear what
      // was there.
      if (state > 0) load(rb, kRuleBaseText);
      if (state == 1) {
        // The broken text must fail as a syntax_error here. Otherwise the failed-read runs would
        // not test a failed read.
        EXPECT_THROW(load(rb, brokenText()), syntax_error);
      }
      // Declared after rb, so its files are removed before the rule base is destroyed.
      Files files;
      // The streamed message names the call and the state, because a single test body covers every
      // row.
      EXPECT_EQ(expected, outcome([&] { return call.run(rb, files); }))
          << call.name << " on a " << kStates[state] << " rule base";
    }
  }
}
