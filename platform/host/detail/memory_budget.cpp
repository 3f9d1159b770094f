/*
 * Builds the end of a refusal message, naming the budget's limit through sizeText.
 */
#include "detail/memory_budget.h"

#include "detail/bounded_file.h"

namespace kyn::detail {

std::string beyondBudget(std::size_t limit) {
  return " would take the model beyond its memory budget of " + sizeText(limit);
}

}  // namespace kyn::detail
