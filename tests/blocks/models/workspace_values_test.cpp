// What the MEX workspaces hold cannot reach the blocks' registry of live
// values. Any plug-in and any user may store anything there: here a number,
// the address of a stack variable, a matrix of doubles and a text, under the
// name that once held the registry's address and under names like it, in
// every workspace. Stored before the first block of a fresh process is made
// and again between two runs, they leave the heater example running as it
// does alone, and a forged handle is still refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "mex.h"

#include "fresh_process.h"
#include "models/model_runner.h"

namespace {

const char* const kNames[] = {"kyn_handle_registry_1", "kyn_handle_registry",
                              "kyn_handle_registry_2", "kyn_handles", "kynHandleRegistry"};
const char* const kWorkspaces[] = {"global", "base", "caller"};

enum ValueKind { NUMBER_ONE, STACK_ADDRESS, DOUBLE_MATRIX, TEXT, VALUE_KINDS };

mxArray* makeValue(int kind, const void* stackAddress) {
  if (kind == DOUBLE_MATRIX) {
    mxArray* matrix = mxCreateDoubleMatrix(2, 2, mxREAL);
    for (int i = 0; i < 4; ++i) mxGetPr(matrix)[i] = 1.0 + i;
    return matrix;
  }
  if (kind == TEXT) return mxCreateString("kyn_handle_registry_1");
  mxArray* number = mxCreateNumericMatrix(1, 1, mxUINT64_CLASS, mxREAL);
  *static_cast<std::uint64_t*>(mxGetData(number)) =
      kind == NUMBER_ONE ? 1u : reinterpret_cast<std::uintptr_t>(stackAddress);
  return number;
}

void storeEverywhere(int kind) {
  const int onTheStack = 0;
  mxArray* value = makeValue(kind, &onTheStack);
  for (const char* workspace : kWorkspaces) {
    for (const char* name : kNames) ASSERT_EQ(mexPutVariable(workspace, name, value), 0);
  }
  mxDestroyArray(value);
}

// A constant that forges a handle into the levels block.
const char* const kForgedModel = R"({"steps": 1, "blocks": [
    {"name": "forged", "kind": "constant", "value": [4096, 314159265355.0]},
    {"name": "y_levels", "kind": "levels", "params": [{"int8": 3}]},
    {"name": "levels", "kind": "sink"}],
  "lines": [{"from": "forged", "to": "y_levels"}, {"from": "y_levels", "to": "levels"}]})";

void runWith(int kind) {
  const std::string heater = std::string(KYN_SOURCE_DIR) + "/examples/models/heater.json";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    storeEverywhere(kind);
    kyntest::expectHeaterLevels(kyntest::runSink(kyn::sim::loadModelFile(heater), "levels"));
    EXPECT_EQ(kyntest::runError(kForgedModel), "y_levels: Bad magic number.");
  }
}

TEST(WorkspaceValues, ReachNoBlock) {
  if (const char* role = kyntest::freshProcessRole()) {
    runWith(std::atoi(role));
    return;
  }
  const char* const kinds[] = {"the number 1", "a stack address", "a 2-by-2 double matrix",
                               "a text"};
  for (int kind = 0; kind < VALUE_KINDS; ++kind) {
    const kyntest::FreshRun run = kyntest::runFresh(std::to_string(kind));
    EXPECT_TRUE(run.passed()) << kinds[kind] << " in the workspaces: the process ended with status "
                              << run.status << ":\n"
                              << run.output;
  }
}

}  // namespace
