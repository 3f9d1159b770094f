// Runs of models through real dlopen'ed test plug-ins: the order of the
// methods, objects passed by handle between plug-ins, propagated widths, and
// the way errors stop a run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "model.h"
#include "simulation.h"

namespace {

using kyn::sim::Model;
using kyn::sim::ModelError;
using kyn::sim::SimError;
using kyn::sim::Simulation;

Model model(const std::string& text) { return kyn::sim::parseModel(text, "test.json", "."); }

// The test plug-ins, and the method calls kept for callsOf.
kyn::sim::SimOptions options() {
  kyn::sim::SimOptions o;
  o.pluginDirs.push_back(KYN_TEST_PLUGIN_DIR);
  o.keepTrace = true;
  return o;
}

// Calls of one method in the trace, as block names in call order.
std::vector<std::string> callsOf(const Simulation& sim, const std::string& method) {
  std::vector<std::string> blocks;
  for (const std::string& entry : sim.trace()) {
    size_t dot = entry.rfind('.');
    if (entry.substr(dot + 1) == method) blocks.push_back(entry.substr(0, dot));
  }
  return blocks;
}

size_t count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

// The first error of a run, or a SimError with an empty text when none.
SimError runError(Simulation& sim, int steps = -1) {
  try {
    sim.run(steps);
  } catch (const SimError& e) {
    return e;
  }
  return SimError("", "", "", -1, 0.0, "");
}

std::string modelErrorOf(const std::string& text) {
  try {
    Simulation sim(model(text), options());
    sim.initialize();
  } catch (const ModelError& e) {
    return e.what();
  }
  return "";
}

// Two producers in other plug-ins than the consumer; a mux puts their handle
// pairs on the consumer's one input, listed so that model order and data-flow
// order differ.
const char* const kHandles = R"({"steps": 3, "blocks": [
    {"name": "values", "kind": "sink"},
    {"name": "c", "kind": "kyntest_consumer"},
    {"name": "m", "kind": "mux", "inputs": 2},
    {"name": "a", "kind": "kyntest_producer", "params": [2]},
    {"name": "b", "kind": "kyntest_producer", "params": [3]},
    {"name": "u", "kind": "source", "values": [1, 2, 0.25]},
    {"name": "v", "kind": "constant", "value": -1}],
  "lines": [{"from": "u", "to": "a"}, {"from": "v", "to": "b"}, {"from": "a", "to": "m:0"},
            {"from": "b", "to": "m:1"}, {"from": "m", "to": "c"}, {"from": "c", "to": "values"}]})";

TEST(Simulation, ObjectsCrossPluginsByHandle) {
  Simulation sim(model(kHandles), options());
  sim.run();
  const kyn::sim::SinkRecord& r = sim.sink("values");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.width, 2);
  EXPECT_EQ(r.rows[0], (std::vector<double>{2, -3}));
  EXPECT_EQ(r.rows[1], (std::vector<double>{4, -3}));
  EXPECT_EQ(r.rows[2], (std::vector<double>{0.5, -3}));
  EXPECT_EQ(r.times, (std::vector<double>{0, 1, 2}));
}

TEST(Simulation, DynamicWidthsThroughAMux) {
  Simulation sim(model(kHandles), options());
  sim.initialize();
  EXPECT_EQ(sim.outputWidth("m", 0), 4);
  EXPECT_EQ(sim.inputWidth("c", 0), 4);
  EXPECT_EQ(sim.outputWidth("c", 0), 2);
  EXPECT_EQ(sim.inputWidth("values", 0), 2);
}

TEST(Simulation, WidthsAlsoPropagateBackwards) {
  // The ground has no width of its own: it takes the producer's input width.
  Simulation sim(model(R"({"steps": 1, "blocks": [
      {"name": "g", "kind": "ground"}, {"name": "a", "kind": "kyntest_producer", "params": [1]}],
      "lines": [{"from": "g", "to": "a"}]})"),
                 options());
  sim.initialize();
  EXPECT_EQ(sim.outputWidth("g", 0), 1);
  // Frame data was inherited and resolved to "not frame-based".
  EXPECT_EQ(sim.inputFrameData("a", 0), 0);
}

TEST(Simulation, PortsDeclaredWithOpenDimensionsSettleAlongTheLines) {
  // The block declares input width 2 and output width 3 with open
  // dimensions: the ground takes width 2 backwards, the sink 3 forwards.
  Simulation grounded(model(R"({"steps": 1, "blocks": [
      {"name": "g", "kind": "ground"}, {"name": "d", "kind": "kyntest_dims", "params": [{"int8": 3}]},
      {"name": "y", "kind": "sink"}],
      "lines": [{"from": "g", "to": "d"}, {"from": "d", "to": "y"}]})"),
                      options());
  grounded.run();
  EXPECT_EQ(grounded.outputWidth("g", 0), 2);
  EXPECT_EQ(grounded.inputWidth("y", 0), 3);
  EXPECT_EQ(grounded.sink("y").rows, (std::vector<std::vector<double>>{{0, 0, 0}}));
  EXPECT_EQ(count(callsOf(grounded, "mdlSetOutputPortDimensionInfo"), "d"), 1u);

  Simulation fed(model(R"({"steps": 1, "blocks": [
      {"name": "k", "kind": "constant", "value": [4, 5]},
      {"name": "d", "kind": "kyntest_dims", "params": [{"int8": 3}]}, {"name": "y", "kind": "sink"}],
      "lines": [{"from": "k", "to": "d"}, {"from": "d", "to": "y"}]})"),
                 options());
  fed.run();
  EXPECT_EQ(fed.sink("y").rows, (std::vector<std::vector<double>>{{4, 5, 4}}));
  EXPECT_EQ(count(callsOf(fed, "mdlSetInputPortDimensionInfo"), "d"), 1u);
}

TEST(Simulation, OpenDataTypesComeFromTheLinesOrTheDefaults) {
  // Driven by a double output: the input takes double through the block's
  // method. The output drives nothing, so the block's default method
  // settles it.
  Simulation alone(model(R"({"steps": 1, "blocks": [
      {"name": "g", "kind": "ground"}, {"name": "d", "kind": "kyntest_dims", "params": [{"int8": 1}, "typed"]}],
      "lines": [{"from": "g", "to": "d"}]})"),
                   options());
  alone.initialize();
  EXPECT_EQ(callsOf(alone, "mdlSetInputPortDataType"), std::vector<std::string>{"d"});
  EXPECT_EQ(callsOf(alone, "mdlSetDefaultPortDataTypes"), std::vector<std::string>{"d"});
  EXPECT_TRUE(callsOf(alone, "mdlSetOutputPortDataType").empty());

  // Driving a sink (double): the output takes the type backwards.
  Simulation driving(model(R"({"steps": 1, "blocks": [
      {"name": "g", "kind": "ground"}, {"name": "d", "kind": "kyntest_dims", "params": [{"int8": 1}, "typed"]},
      {"name": "y", "kind": "sink"}],
      "lines": [{"from": "g", "to": "d"}, {"from": "d", "to": "y"}]})"),
                     options());
  driving.run();
  EXPECT_EQ(callsOf(driving, "mdlSetOutputPortDataType"), std::vector<std::string>{"d"});
  EXPECT_TRUE(callsOf(driving, "mdlSetDefaultPortDataTypes").empty());
  EXPECT_EQ(driving.sink("y").rows, (std::vector<std::vector<double>>{{0}}));
}

TEST(Simulation, MethodsRunInThePlatformOrder) {
  Simulation sim(model(kHandles), options());
  sim.run(2);
  const std::vector<std::string>& t = sim.trace();
  auto at = [&t](const std::string& entry) {
    return static_cast<size_t>(std::find(t.begin(), t.end(), entry) - t.begin());
  };

  // Sizes in model order, each block once, before anything else.
  std::vector<std::string> sizes = callsOf(sim, "mdlInitializeSizes");
  EXPECT_EQ(sizes, (std::vector<std::string>{"values", "c", "m", "a", "b", "u", "v"}));
  EXPECT_EQ(at("values.mdlInitializeSizes"), 0u);
  // Port propagation reached the consumer's dimension method before the
  // sample times, and those before the start.
  EXPECT_LT(at("b.mdlInitializeSizes"), at("c.mdlSetInputPortDimensionInfo"));
  EXPECT_LT(at("c.mdlSetInputPortDimensionInfo"), at("values.mdlInitializeSampleTimes"));
  EXPECT_LT(at("v.mdlInitializeSampleTimes"), at("values.mdlStart"));
  EXPECT_LT(at("c.mdlStart"), at("u.mdlOutputs"));

  // Outputs in data-flow order, once per block and step.
  EXPECT_EQ(sim.sortedOrder(), (std::vector<std::string>{"u", "a", "v", "b", "m", "c", "values"}));
  std::vector<std::string> outputs = callsOf(sim, "mdlOutputs");
  std::vector<std::string> twice = sim.sortedOrder();
  std::vector<std::string> once = twice;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(outputs, twice);

  // Terminate once per block, last.
  std::vector<std::string> terminates = callsOf(sim, "mdlTerminate");
  EXPECT_EQ(terminates, sizes);
  EXPECT_EQ(t.back(), "v.mdlTerminate");
  EXPECT_LT(at("values.mdlOutputs") + 1, at("values.mdlTerminate"));
}

TEST(Simulation, BadMagicNumberReachesTheHostWithBlockAndMethod) {
  Simulation sim(model(R"({"steps": 2, "blocks": [
      {"name": "k", "kind": "constant", "value": [1, 314159265355.5]},
      {"name": "c", "kind": "kyntest_consumer"}, {"name": "y", "kind": "sink"}],
      "lines": [{"from": "k", "to": "c"}, {"from": "c", "to": "y"}]})"),
                 options());
  SimError e = runError(sim);
  EXPECT_EQ(e.block(), "c");
  EXPECT_EQ(e.kind(), "kyntest_consumer");
  EXPECT_EQ(e.method(), "mdlOutputs");
  EXPECT_EQ(e.step(), 0);
  EXPECT_EQ(e.text(), "Bad magic number.");
  EXPECT_STREQ(e.what(),
               "block 'c' (kyntest_consumer), mdlOutputs at step 0 (t = 0): Bad magic number.");
}

TEST(Simulation, ACastToAnotherClassFailsAcrossPlugins) {
  Simulation sim(model(R"({"steps": 1, "blocks": [
      {"name": "u", "kind": "constant", "value": 1},
      {"name": "a", "kind": "kyntest_producer", "params": [1, "other"]},
      {"name": "c", "kind": "kyntest_consumer"}, {"name": "y", "kind": "sink"}],
      "lines": [{"from": "u", "to": "a"}, {"from": "a", "to": "c"}, {"from": "c", "to": "y"}]})"),
                 options());
  SimError e = runError(sim);
  // The text was assembled in the callback and read after it returned.
  EXPECT_EQ(e.text(), "Item 0 is not a SharedValue.");
}

#if defined(__SANITIZE_ADDRESS__)
// The host reads the error status right after the callback; a block that
// hands over a text it has already freed is caught there.
TEST(SimulationDeathTest, AFreedErrorTextIsCaughtByAddressSanitizer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Simulation sim(model(R"({"steps": 1, "blocks": [
            {"name": "f", "kind": "kyntest_failer", "params": ["dangling", 0]}, {"name": "y", "kind": "sink"}],
            "lines": [{"from": "f", "to": "y"}]})"),
                       options());
        runError(sim);
      },
      "heap-use-after-free");
}
#endif

TEST(Simulation, ErrorStatusStopsTheRunAndTerminatesEveryBlock) {
  Simulation sim(model(R"({"steps": 5, "blocks": [
      {"name": "a", "kind": "kyntest_failer", "params": ["none", 0]},
      {"name": "f", "kind": "kyntest_failer", "params": ["mdlOutputs", 2]},
      {"name": "y", "kind": "sink"}, {"name": "z", "kind": "sink"}],
      "lines": [{"from": "a", "to": "y"}, {"from": "f", "to": "z"}]})"),
                 options());
  SimError e = runError(sim);
  EXPECT_EQ(e.block(), "f");
  EXPECT_EQ(e.method(), "mdlOutputs");
  EXPECT_EQ(e.step(), 2);
  EXPECT_EQ(e.text(), "Failing in mdlOutputs as asked.");
  EXPECT_EQ(sim.stepsDone(), 2);
  // The blocks after f in the step did not run; everything was terminated.
  EXPECT_EQ(count(callsOf(sim, "mdlOutputs"), "z"), 2u);
  EXPECT_EQ(callsOf(sim, "mdlTerminate"), (std::vector<std::string>{"a", "f", "y", "z"}));
  EXPECT_EQ(sim.trace().back(), "z.mdlTerminate");
  EXPECT_EQ(sim.sink("y").rows.size(), 2u);
}

TEST(Simulation, ErrorInStartTerminatesAlsoTheBlocksNotStarted) {
  Simulation sim(model(R"({"steps": 5, "blocks": [
      {"name": "f", "kind": "kyntest_failer", "params": ["mdlStart", 0]},
      {"name": "g", "kind": "kyntest_failer", "params": ["none", 0]},
      {"name": "y", "kind": "sink"}],
      "lines": [{"from": "f", "to": "y"}]})"),
                 options());
  SimError e = runError(sim);
  EXPECT_EQ(e.method(), "mdlStart");
  EXPECT_EQ(e.step(), -1);
  EXPECT_EQ(count(callsOf(sim, "mdlStart"), "g"), 0u);
  EXPECT_EQ(callsOf(sim, "mdlTerminate"), (std::vector<std::string>{"f", "g", "y"}));
  EXPECT_TRUE(callsOf(sim, "mdlOutputs").empty());
}

TEST(Simulation, ErrorInSizesTerminatesOnlyTheBlocksInitializedBefore) {
  Simulation sim(model(R"({"steps": 5, "blocks": [
      {"name": "a", "kind": "kyntest_failer", "params": ["none", 0]},
      {"name": "f", "kind": "kyntest_failer", "params": ["mdlInitializeSizes", 0]},
      {"name": "b", "kind": "kyntest_failer", "params": ["none", 0]}]})"),
                 options());
  SimError e = runError(sim);
  EXPECT_EQ(e.block(), "f");
  EXPECT_EQ(e.method(), "mdlInitializeSizes");
  EXPECT_EQ(callsOf(sim, "mdlInitializeSizes"), (std::vector<std::string>{"a", "f"}));
  EXPECT_EQ(callsOf(sim, "mdlTerminate"), (std::vector<std::string>{"a"}));
}

TEST(Simulation, ErrorInTerminateIsReportedAfterAllTerminates) {
  Simulation sim(model(R"({"steps": 1, "blocks": [
      {"name": "f", "kind": "kyntest_failer", "params": ["mdlTerminate", 0]},
      {"name": "g", "kind": "kyntest_failer", "params": ["none", 0]}]})"),
                 options());
  SimError e = runError(sim);
  EXPECT_EQ(e.method(), "mdlTerminate");
  EXPECT_EQ(callsOf(sim, "mdlTerminate"), (std::vector<std::string>{"f", "g"}));
}

TEST(Simulation, ErrorsInOtherMethodsNameThem) {
  for (const char* method : {"mdlCheckParameters", "mdlInitializeSampleTimes"}) {
    SCOPED_TRACE(method);
    Simulation sim(
        model(
            std::string(
                R"({"steps": 1, "blocks": [{"name": "f", "kind": "kyntest_failer", "params": [")") +
            method + R"(", 0]}]})"),
        options());
    SimError e = runError(sim);
    // The parameter check runs inside mdlInitializeSizes.
    EXPECT_EQ(e.method(),
              std::string(method) == "mdlCheckParameters" ? "mdlInitializeSizes" : method);
    EXPECT_EQ(e.text(), std::string("Failing in ") + method + " as asked.");
  }
}

TEST(Simulation, MexErrMsgTxtUnwindsToTheHost) {
  for (const char* method : {"mdlStart", "mdlOutputs"}) {
    SCOPED_TRACE(method);
    Simulation sim(
        model(
            std::string(
                R"({"steps": 3, "blocks": [{"name": "x", "kind": "kyntest_mexerr", "params": [")") +
            method +
            R"("]}, {"name": "y", "kind": "sink"}], "lines": [{"from": "x", "to": "y"}]})"),
        options());
    SimError e = runError(sim);
    EXPECT_EQ(e.block(), "x");
    EXPECT_EQ(e.method(), method);
    // The text lived in a string that the unwinding destroyed.
    EXPECT_EQ(e.text(), std::string("mexErrMsgTxt in ") + method + " of x.");
    EXPECT_EQ(callsOf(sim, "mdlTerminate"), (std::vector<std::string>{"x", "y"}));
  }
}

TEST(Simulation, MexErrMsgTxtInTheParameterCheck) {
  Simulation sim(
      model(R"({"steps": 1, "blocks": [{"name": "x", "kind": "kyntest_mexerr", "params": [7]}]})"),
      options());
  SimError e = runError(sim);
  EXPECT_EQ(e.method(), "mdlInitializeSizes");
  EXPECT_EQ(e.text(), "First parameter must be a string.");
  EXPECT_TRUE(callsOf(sim, "mdlTerminate").empty());
}

TEST(Simulation, ParameterCountIsCheckedByTheHost) {
  Simulation sim(model(R"({"steps": 1, "blocks": [{"name": "a", "kind": "kyntest_producer"}]})"),
                 options());
  SimError e = runError(sim);
  EXPECT_EQ(e.method(), "mdlInitializeSizes");
  EXPECT_EQ(e.text(), "the block expects 1 dialog parameters, the model gives 0");
}

TEST(Simulation, ParameterCheckWithNewParameters) {
  Simulation sim(model(R"({"steps": 1, "blocks": [
      {"name": "a", "kind": "kyntest_producer", "params": [2]},
      {"name": "x", "kind": "kyntest_mexerr", "params": ["none"]},
      {"name": "u", "kind": "constant", "value": 1}, {"name": "y", "kind": "sink"}],
      "lines": [{"from": "u", "to": "a"}, {"from": "a", "to": "y"}]})"),
                 options());
  sim.initialize();
  using kyn::sim::makeParam;
  EXPECT_EQ(sim.checkParameters("a", {makeParam(mxCreateDoubleMatrix(1, 1, mxCOMPLEX))}),
            "The scale must be a real double.");
  EXPECT_EQ(sim.checkParameters("a", {makeParam(mxCreateLogicalScalar(1))}),
            "The scale must be a real double.");
  EXPECT_EQ(sim.checkParameters("a", {makeParam(mxCreateDoubleScalar(5))}), "");
  EXPECT_EQ(sim.checkParameters("x", {makeParam(mxCreateDoubleScalar(1))}),
            "First parameter must be a string.");
  EXPECT_EQ(sim.checkParameters("x", {makeParam(mxCreateString("none"))}), "");
  EXPECT_EQ(count(callsOf(sim, "mdlCheckParameters"), "a"), 3u);
  // A refused check leaves the simulation usable.
  sim.start();
  sim.step();
  sim.terminate();
}

TEST(Simulation, SampleTimeHitsOfADiscreteBlock) {
  // The mexerr block runs every 1.0; with steps of 0.5 it runs every other
  // step and its output holds in between.
  Simulation sim(model(R"({"steps": 4, "step_size": 0.5, "blocks": [
      {"name": "x", "kind": "kyntest_mexerr", "params": ["none"]}, {"name": "y", "kind": "sink"}],
      "lines": [{"from": "x", "to": "y"}]})"),
                 options());
  sim.run();
  EXPECT_EQ(count(callsOf(sim, "mdlOutputs"), "x"), 2u);
  EXPECT_EQ(sim.sink("y").times, (std::vector<double>{0, 0.5, 1, 1.5}));
  EXPECT_EQ(sim.sink("y").rows[1], std::vector<double>{1.0});
}

struct ModelFault {
  const char* model;
  const char* message;
};

TEST(Simulation, ModelFaultsAreErrorsNamingThePlace) {
  const ModelFault faults[] = {
      {R"({"steps": 1, "blocks": [{"name": "a", "kind": "nosuchplugin"}]})",
       "test.json: blocks[0] 'a': unknown block kind or plug-in 'nosuchplugin' (no nosuchplugin.so "
       "in "},
      {R"({"steps": 1, "blocks": [{"name": "y", "kind": "sink"}]})",
       "test.json: blocks[0] 'y': input port 0 is not connected"},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "constant", "value": 1}, {"name": "y", "kind": "sink"}],
          "lines": [{"from": "u", "to": "y"}, {"from": "u", "to": "y"}]})",
       "test.json: lines[1]: input port 0 of block 'y' is already driven by lines[0]"},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "constant", "value": 1}, {"name": "y", "kind": "sink"}],
          "lines": [{"from": "u:1", "to": "y"}]})",
       "test.json: lines[0]: block 'u' has no output port 1 (it has 1)"},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "constant", "value": 1}, {"name": "y", "kind": "sink"}],
          "lines": [{"from": "u", "to": "y:3"}]})",
       "test.json: lines[0]: block 'y' has no input port 3 (it has 1)"},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "constant", "value": [1, 2]},
          {"name": "a", "kind": "kyntest_producer", "params": [1]}], "lines": [{"from": "u", "to": "a"}]})",
       "test.json: lines[0] ('u:0' -> 'a:0'): width 2 at the output, 1 at the input"},
      {R"({"steps": 1, "blocks": [{"name": "u", "kind": "constant", "value": [1, 2, 3]},
          {"name": "d", "kind": "kyntest_dims", "params": [{"int8": 1}]}], "lines": [{"from": "u", "to": "d"}]})",
       "test.json: lines[0] ('u:0' -> 'd:0'): width 3 at the output, 2 at the input"},
      {R"({"steps": 1, "blocks": [{"name": "m", "kind": "mux", "inputs": 1}, {"name": "y", "kind": "sink"}],
          "lines": [{"from": "m", "to": "m:0"}, {"from": "m", "to": "y"}]})",
       "test.json: a data-flow loop: 'm' -> 'm'"},
      {R"({"steps": 1, "blocks": [{"name": "m", "kind": "mux", "inputs": 2},
          {"name": "u", "kind": "constant", "value": 1}, {"name": "y", "kind": "sink"}],
          "lines": [{"from": "m", "to": "m:0"}, {"from": "u", "to": "m:1"}, {"from": "m", "to": "y"}]})",
       "test.json: lines[0] ('m:0' -> 'm:0'): width 2 at the output, 1 at the input"},
      // Every dimension the block is handed reopens its other port, its
      // defaults included: the passes must give up rather than cycle.
      {R"({"steps": 1, "blocks": [{"name": "k", "kind": "constant", "value": [1, 2]},
          {"name": "d", "kind": "kyntest_dims", "params": [{"int8": 1}, "reopen"]}, {"name": "y", "kind": "sink"}],
          "lines": [{"from": "k", "to": "d"}, {"from": "d", "to": "y"}]})",
       "test.json: the port dimensions do not settle"},
  };
  for (const ModelFault& f : faults) {
    SCOPED_TRACE(f.model);
    std::string message = modelErrorOf(f.model);
    EXPECT_NE(message.find(f.message), std::string::npos) << message;
  }
}

TEST(Simulation, AWidthRefusedByABlockIsItsError) {
  // The consumer refuses an odd width in its dimension method.
  Simulation sim(
      model(R"({"steps": 1, "blocks": [{"name": "u", "kind": "constant", "value": [1, 2, 3]},
      {"name": "c", "kind": "kyntest_consumer"}, {"name": "y", "kind": "sink"}],
      "lines": [{"from": "u", "to": "c"}, {"from": "c", "to": "y"}]})"),
      options());
  SimError e = runError(sim);
  EXPECT_EQ(e.block(), "c");
  EXPECT_EQ(e.method(), "mdlSetInputPortDimensionInfo");
  EXPECT_EQ(e.text(), "The input carries handle pairs: its width must be even.");
  EXPECT_EQ(callsOf(sim, "mdlTerminate"), (std::vector<std::string>{"u", "c", "y"}));
}

TEST(Simulation, LongerLoopIsNamedInDataFlowOrder) {
  std::string message = modelErrorOf(R"({"steps": 1, "blocks": [
      {"name": "p", "kind": "kyntest_producer", "params": [1]},
      {"name": "c", "kind": "kyntest_consumer"},
      {"name": "m", "kind": "mux", "inputs": 1}],
      "lines": [{"from": "m", "to": "c"}, {"from": "c", "to": "p"}, {"from": "p", "to": "m:0"}]})");
  EXPECT_NE(message.find("test.json: a data-flow loop: 'p' -> 'm' -> 'c' -> 'p'"),
            std::string::npos)
      << message;
}

// A loop of many blocks is named by its first ten and the count of the
// others: a loop through a whole large model once made a message of
// megabytes.
TEST(Simulation, ALongLoopIsNamedByItsFirstBlocks) {
  const int count = 25;
  std::string blocks;
  std::string lines;
  for (int i = 0; i < count; ++i) {
    blocks += std::string(i ? "," : "") + R"({"name": "b)" + std::to_string(i) +
              R"(", "kind": "mux", "inputs": 1})";
    lines += std::string(i ? "," : "") + R"({"from": "b)" + std::to_string(i) + R"(", "to": "b)" +
             std::to_string((i + 1) % count) + R"("})";
  }
  EXPECT_EQ(
      modelErrorOf(R"({"steps": 1, "blocks": [)" + blocks + R"(], "lines": [)" + lines + "]}"),
      "test.json: a data-flow loop: 'b0' -> 'b1' -> 'b2' -> 'b3' -> 'b4' -> 'b5' -> 'b6' -> "
      "'b7' -> 'b8' -> 'b9' -> ... 15 more blocks ... -> 'b0' (every input has direct "
      "feedthrough, so no block of the loop can run first)");
}

// The signals are counted against what the model's tables leave of its
// memory budget before any buffer is made, eight bytes a value at every
// output and, for a plug-in, at every input: three muxes that would make a
// signal of gigabytes from a constant of one number are refused, the block
// and the width named.
TEST(Simulation, SignalsBeyondTheMemoryBudgetAreRefusedBeforeTheyAreMade) {
  auto muxes = [](int first, int second) {
    std::string lines;
    for (int i = 0; i < first; ++i)
      lines += R"({"from": "c", "to": "m0:)" + std::to_string(i) + R"("},)";
    for (int i = 0; i < second; ++i)
      lines += R"({"from": "m0", "to": "m1:)" + std::to_string(i) + R"("},)";
    return R"({"steps": 1, "blocks": [{"name": "c", "kind": "constant", "value": 1},
        {"name": "m0", "kind": "mux", "inputs": )" +
           std::to_string(first) + R"(}, {"name": "m1", "kind": "mux", "inputs": )" +
           std::to_string(second) + R"(}, {"name": "y", "kind": "sink"}], "lines": [)" + lines +
           R"({"from": "m1", "to": "y"}]})";
  };
  // The constant's table and output (8 + 8), the first mux's 64 values and
  // the second's 4096.
  const std::size_t needs = 8 + 8 + 64 * 8 + 4096 * 8;
  auto run = [&](std::size_t budget) {
    Simulation sim(kyn::sim::parseModel(muxes(64, 64), "test.json", ".",
                                        {kyn::sim::kMaxModelFileBytes, budget}),
                   options());
    sim.run();
    return sim.sink("y").rows.at(0).size();
  };
  EXPECT_EQ(run(needs), 4096u);
  try {
    run(needs - 1);
    FAIL() << "accepted";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()),
              "test.json: blocks[2] 'm1': output port 0 of width 4096 would take the model beyond "
              "its memory budget of 33295 bytes");
  }

  // With the budget a model file is read with by default: a signal of 512
  // or 1024 x 1024 x 1024 values (4 or 8 GB) is refused before the run.
  for (int last : {512, 1024}) {
    std::string lines;
    for (int i = 0; i < 1024; ++i) {
      lines += R"({"from": "c", "to": "m0:)" + std::to_string(i) + R"("},)";
      lines += R"({"from": "m0", "to": "m1:)" + std::to_string(i) + R"("},)";
      if (i < last) lines += R"({"from": "m1", "to": "m2:)" + std::to_string(i) + R"("},)";
    }
    const std::string text = R"({"steps": 1, "blocks": [{"name": "c", "kind": "constant",
        "value": 1}, {"name": "m0", "kind": "mux", "inputs": 1024},
        {"name": "m1", "kind": "mux", "inputs": 1024},
        {"name": "m2", "kind": "mux", "inputs": )" +
                             std::to_string(last) + R"(}, {"name": "y", "kind": "sink"}],
        "lines": [)" + lines +
                             R"({"from": "m2", "to": "y"}]})";
    EXPECT_EQ(modelErrorOf(text), "test.json: blocks[3] 'm2': output port 0 of width " +
                                      std::to_string(last * 1024 * 1024) +
                                      " would take the model beyond its memory budget of 1024 MB");
  }

  // A plug-in's input takes a pointer a value: four values in and two out
  // take 48 bytes beside the constant's 64.
  const std::string fed = R"({"steps": 1, "blocks": [
      {"name": "u", "kind": "constant", "value": [1, 2, 3, 4]}, {"name": "k", "kind": "kyntest_consumer"}],
      "lines": [{"from": "u", "to": "k"}]})";
  Simulation fits(kyn::sim::parseModel(fed, "test.json", ".", {kyn::sim::kMaxModelFileBytes, 112}),
                  options());
  EXPECT_NO_THROW(fits.initialize());
  try {
    Simulation beyond(
        kyn::sim::parseModel(fed, "test.json", ".", {kyn::sim::kMaxModelFileBytes, 111}),
        options());
    beyond.initialize();
    FAIL() << "accepted";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()),
              "test.json: blocks[1] 'k': input port 0 of width 4 would take the model beyond its "
              "memory budget of 111 bytes");
  }
}

TEST(Simulation, PluginMustBeNamedAfterItsBlock) {
  std::string dir = ::testing::TempDir() + "kyn_renamed_plugin_" + std::to_string(getpid());
  std::string copy = "mkdir -p '" + dir + "' && cp '" KYN_TEST_PLUGIN_DIR "/kyntest_failer.so' '" +
                     dir + "/renamed.so'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  kyn::sim::SimOptions o;
  o.pluginDirs.push_back(dir);
  try {
    Simulation sim(model(R"({"steps": 1, "blocks": [{"name": "a", "kind": "renamed"}]})"), o);
    sim.initialize();
    FAIL() << "a renamed plug-in was accepted";
  } catch (const ModelError& e) {
    EXPECT_NE(std::string(e.what()).find(
                  "it holds the block 'kyntest_failer'; the file must be named after its block"),
              std::string::npos)
        << e.what();
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Simulation, SimulationWithoutRunCleansUp) {
  // Destroying an initialized or started simulation terminates its blocks
  // (the leak checker would see the failer's object otherwise).
  {
    Simulation sim(
        model(
            R"({"steps": 1, "blocks": [{"name": "f", "kind": "kyntest_failer", "params": ["none", 0]}]})"),
        options());
    sim.initialize();
    sim.start();
    sim.step();
  }
  Simulation sim(
      model(
          R"({"steps": 1, "blocks": [{"name": "f", "kind": "kyntest_failer", "params": ["none", 0]}]})"),
      options());
  sim.initialize();
}

TEST(Simulation, ARunKeepsTheTraceOnlyWhenAsked) {
  // Kept by every call of every step, the trace would grow without bound in
  // a long run; by default nothing is kept, and a caller that wants to see
  // the calls can take them one by one instead.
  const char* const text = R"({"steps": 3, "blocks": [
      {"name": "u", "kind": "source", "values": [1, 2, 3]}, {"name": "y", "kind": "sink"}],
      "lines": [{"from": "u", "to": "y"}]})";
  kyn::sim::SimOptions quiet = options();
  quiet.keepTrace = false;
  Simulation plain(model(text), quiet);
  plain.run();
  EXPECT_TRUE(plain.trace().empty());
  EXPECT_EQ(plain.sink("y").rows.size(), 3u);

  std::vector<std::string> seen;
  kyn::sim::SimOptions streamed = quiet;
  streamed.onCall = [&seen](const std::string& call) { seen.push_back(call); };
  Simulation watched(model(text), streamed);
  watched.run();
  EXPECT_TRUE(watched.trace().empty());
  Simulation kept(model(text), options());
  kept.run();
  EXPECT_EQ(seen, kept.trace());
  EXPECT_EQ(count(seen, "y.mdlOutputs"), 3u);
}

TEST(Simulation, StepTimesBeyondTheLargestNumberAreRefusedBeforeTheRun) {
  // 2 steps of 1e308 end at 1e308; a third step would run at infinity.
  const char* const text = R"({"steps": 2, "step_size": 1e308, "blocks": [
      {"name": "u", "kind": "constant", "value": 1}, {"name": "y", "kind": "sink"}],
      "lines": [{"from": "u", "to": "y"}]})";
  Simulation fits(model(text), options());
  fits.run();
  EXPECT_EQ(fits.sink("y").times, (std::vector<double>{0, 1e308}));
  Simulation beyond(model(text), options());
  try {
    beyond.run(3);
    FAIL() << "ran to infinity";
  } catch (const ModelError& e) {
    EXPECT_EQ(std::string(e.what()),
              "test.json: step_size: the time of the last of 3 steps is beyond the largest number");
  }
  EXPECT_TRUE(callsOf(beyond, "mdlStart").empty());
}

TEST(Simulation, MuxWidthsThatAddUpBeyondAnIntAreAnError) {
  // 1024 inputs of 2048 give 2097152; 1024 of those give 2^31, one more than
  // the largest int: the sum must not wrap around into a small width.
  std::string values = "0";
  for (int i = 1; i < 2048; ++i) values += ",0";
  std::string lines;
  for (int i = 0; i < 1024; ++i) {
    lines += R"({"from": "c", "to": "m1:)" + std::to_string(i) + R"("},)";
    lines += R"({"from": "m1", "to": "m2:)" + std::to_string(i) + R"("},)";
  }
  const std::string text =
      R"({"steps": 1, "blocks": [{"name": "c", "kind": "constant", "value": [)" + values +
      R"(]}, {"name": "m1", "kind": "mux", "inputs": 1024},
      {"name": "m2", "kind": "mux", "inputs": 1024}, {"name": "y", "kind": "sink"}],
      "lines": [)" +
      lines + R"({"from": "m2", "to": "y"}]})";
  Simulation sim(model(text), options());
  const SimError e = runError(sim);
  EXPECT_EQ(e.block(), "m2");
  EXPECT_EQ(e.text(), "the widths of the mux inputs add up to more than a signal can hold");
}

}  // namespace
