// Running a piece of a test as a user without privileges, for what such a
// user may not do to files (write a read-only file, create a file in
// another user's folder). Tests often run as root, who may do it all.
#ifndef KYN_TESTS_UNPRIVILEGED_CHILD_H
#define KYN_TESTS_UNPRIVILEGED_CHILD_H

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include "child_process.h"

// The user and group a root process becomes: nobody and nogroup.
const uid_t kUnprivilegedUid = 65534;
const gid_t kUnprivilegedGid = 65534;

// The status of a child that could not give up root's privileges.
const int kCannotDropPrivileges = 77;

// Runs body in a forked child as a user without privileges: root's child
// becomes kUnprivilegedUid in group kUnprivilegedGid, with no supplementary
// groups; any other user's child stays that user. The child exits with
// body's result (0 to 76); the parent returns it, kCannotDropPrivileges
// when root's child could not change user, or -1 when the child could not
// run or ended otherwise.
template <class Body>
int runUnprivileged(Body body) {
  return runInChild(
      [] {
        if (geteuid() != 0) return 0;
        const bool dropped = setgroups(0, nullptr) == 0 && setgid(kUnprivilegedGid) == 0 &&
                             setuid(kUnprivilegedUid) == 0 && geteuid() != 0;
        return dropped ? 0 : kCannotDropPrivileges;
      },
      body);
}

#endif
