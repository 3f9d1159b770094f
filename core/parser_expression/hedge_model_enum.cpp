// Listing every standard expression a context accepts. The words come from
// the hedge model; the parser over the context's own builder factory decides
// which hedge may modify which atomic term and whether a sign is allowed, so
// the list holds exactly what a user may write in a rule cell.
#include "parser_expression/hedge_model.h"

#include "parser_expression/FEParser.h"
#include "parser_expression/expression_base.h"
#include "parser_expression/expression_interfaces.h"
#include "support/counted_ptr.h"
#include "support/text_util.h"

namespace {

// One parse; a text the parser rejects (whatever it throws) gives false.
bool tryAppend(CFEParser& parser, const std::string& text,
               std::list<refc::CountedPtr<ELingExprBase> >& out) {
  // Syntax errors come as objects, counted-pointer and syntax errors of
  // older code as new'ed pointers (freed here, the catcher owns them): a
  // rejected text is simply left out, whatever form its error takes.
  try {
    out.push_back(parser.parse(text.c_str()));
    return true;
  } catch (refc::NullPointerException* error) {
    delete error;
  } catch (ESyntax* error) {
    delete error;
  } catch (...) {
  }
  return false;
}

}  // namespace

std::list<refc::CountedPtr<ELingExprBase> > CExprModel::enumerateTerms(
    const CExprContext& context, IExprBuilderFactory* factory) {
  std::list<refc::CountedPtr<ELingExprBase> > terms;
  // Without a factory no text can be parsed: nothing is accepted.
  if (factory == nullptr) return terms;
  refc::CountedPtr<CFEParser> parser(new CFEParser(factory));
  const CExprModel* model = context.m_model;
  if (model != nullptr) {
    for (const refc::CountedPtr<CHedge>& hedge : model->m_hedges) {
      for (const refc::CountedPtr<CAtomicTerm>& atomic : model->m_atomics) {
        // The default hedge has an empty abbreviation: " sm" parses as "sm".
        const std::string text = hedge->m_abbrev + " " + atomic->m_abbrev;
        if (tryAppend(*parser, text, terms)) tryAppend(*parser, "-" + text, terms);
      }
    }
  }
  tryAppend(*parser, "+ze", terms);
  terms.sort(lessSharedExpr);
  return terms;
}
