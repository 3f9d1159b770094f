// Marks of a state or a content that no other state or content of the
// process has had. A stamp is the pair of its issuer (the counter of the copy
// of the library that made it) and that counter's value: every block plug-in
// carries a copy of its own, with counters of its own, and a rule base that
// one plug-in loaded is prepared by another, so a count alone could repeat.
#ifndef KYN_SUPPORT_STAMP_H
#define KYN_SUPPORT_STAMP_H

namespace kyn::detail {

class CStamp {
 public:
  // The empty stamp, which nothing is ever marked with.
  constexpr CStamp() : m_issuer(nullptr), m_count(0) {}

  // A stamp this process has not issued before. Safe on several threads.
  static CStamp next();

  bool isNone() const { return m_issuer == nullptr; }
  bool operator==(const CStamp& other) const {
    return m_issuer == other.m_issuer && m_count == other.m_count;
  }
  bool operator!=(const CStamp& other) const { return !(*this == other); }

  const void* issuer() const { return m_issuer; }
  unsigned long long count() const { return m_count; }

 private:
  CStamp(const void* issuer, unsigned long long count) : m_issuer(issuer), m_count(count) {}

  const void* m_issuer;  // the issuing counter (borrowed, only compared); null when empty
  unsigned long long m_count;
};

}  // namespace kyn::detail

#endif
