// Expressions as the library reads and writes them back: rule-cell texts
// parsed by the context of a variable of examples/rulebases/heating.txt and
// printed in the long form (full names) and the short form (abbreviations).
// Run it from the folder that holds examples/.
#include <cstdio>
#include <exception>
#include <memory>

#include <kyn/lingset/lingset_base.h>               // CSettings::m_parser
#include <kyn/parser_expression/FEParser.h>         // CFEParser
#include <kyn/parser_expression/expression_base.h>  // ELingExprBase
#include <kyn/parser_expression/hedge_model.h>      // CExprModel
#include <kyn/rb_read.h>                            // loadRuleBase
#include <kyn/rulebase.h>                           // CRuleBase, CLingVariable
#include <kyn/support/counted_ptr.h>                // refc::CountedPtr
#include <kyn/support/syntax_error.h>               // syntax_expression

int main() {
  try {
    std::unique_ptr<CRuleBase> heating(
        loadRuleBase("examples/rulebases/heating.txt", CExprModel::getDefault()));
    // [print]
    // The parser of the context of input 1, the temperature trend (a
    // two-sided context, so a sign may stand). It belongs to the context;
    // the expression it returns is shared and lives while a pointer to it
    // does.
    CFEParser* parser = heating->getVariable(1)->m_context->m_parser;
    for (const char* text : {"-ve sm", "+ml bi", "no (sm and bi)", "atl me", "about 1"}) {
      refc::CountedPtr<ELingExprBase> expression = parser->parse(text);
      std::printf("%-15s long: %-24s short: %s\n", text, expression->toString(true).c_str(),
                  expression->toString(false).c_str());
    }
    // [print]
  } catch (const syntax_error& e) {
    std::fprintf(stderr, "expressions: %s\n", e.message());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "expressions: %s\n", e.what());
    return 1;
  }
  return 0;
}
