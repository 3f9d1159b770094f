/*
 * Builds the texts nodes throw for a wrong input type or count, naming the received object by its
 * dynamic type name.
 */
#include "framework/node_base.h"

namespace kyn {

std::string NodeBase::typeMismatchText(const char* expectedName, const WrapperBase* received) {
  std::string text = "'";
  text += expectedName;
  text += "' value expected. Received '";
  // Checked first because typeid on a dereferenced null pointer throws std::bad_typeid.
  if (received) {
    const char* name = typeid(*received).name();
    // Types local to one translation unit carry a leading '*'.
    if (*name == '*') ++name;
    text += name;
  } else {
    text += "null";
  }
  text += "'";
  return text;
}

std::string NodeBase::wrongCountMessage(const char* className) {
  return std::string("Wrong number of input values [class ") + className + "]";
}

}  // namespace kyn
