// A block structure filled in by hand, for tests of framework functions that
// need one without a host: one output port of width 2, two pointer work
// elements and the dialog parameters the test gives.
#ifndef KYN_TESTS_BLOCKS_TEST_SIMSTRUCT_H
#define KYN_TESTS_BLOCKS_TEST_SIMSTRUCT_H

#include <vector>

#include "simstruc.h"

namespace kyntest {

class TestSimStruct {
 public:
  explicit TestSimStruct(std::vector<mxArray*> params = {}) : m_params(params) {
    m_ops.setNumPorts = [](SimStruct*, int_T, int_T) -> boolean_T { return 1; };
    m_ops.fail = [](SimStruct* S, const char* message) { S->kynErrorStatus = message; };
    m_s.kynOps = &m_ops;
    m_s.kynNumOutputPorts = 1;
    m_s.kynOutputPorts = &m_out;
    m_out.width = 2;
    m_out.kynOutput = m_y;
    m_s.kynNumPWork = 2;
    m_s.kynPWork = m_pwork;
    m_s.kynSFcnParamsCount = static_cast<int_T>(m_params.size());
    m_s.kynSFcnParams = m_params.data();
  }
  ~TestSimStruct() {
    for (mxArray* p : m_params) mxDestroyArray(p);
  }
  TestSimStruct(const TestSimStruct&) = delete;
  TestSimStruct& operator=(const TestSimStruct&) = delete;

  SimStruct* S() { return &m_s; }
  const char* status() const { return m_s.kynErrorStatus; }
  void clearStatus() { m_s.kynErrorStatus = nullptr; }
  double* y() { return m_y; }
  void** pwork() { return m_pwork; }

 private:
  std::vector<mxArray*> m_params;  // owned
  kynHostOps m_ops{};
  SimStruct m_s{};
  kynPort m_out{};
  double m_y[2] = {0.0, 0.0};
  void* m_pwork[2] = {nullptr, nullptr};
};

}  // namespace kyntest

#endif
