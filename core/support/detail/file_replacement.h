// Replacing a file as a whole, so that a save that fails half way (a full
// disk, a quota, a file-size limit) never leaves a fragment where the
// previous file was: the new contents go to a temporary file in the target's
// folder, and only a temporary that was written, closed and flushed to the
// disk without error is renamed over the target. Readers of the target see
// the old file or the new one, never a mixture.
//
// A target that exists and is no regular file (a device such as /dev/full or
// /dev/stdout, a pipe) has no previous contents to protect and cannot be
// replaced by a rename; it is written in place. A symbolic link is followed:
// the file it names is replaced and the link stays.
#ifndef KYN_SUPPORT_DETAIL_FILE_REPLACEMENT_H
#define KYN_SUPPORT_DETAIL_FILE_REPLACEMENT_H

#include <cstdio>
#include <string>

// Internal to the library, in its namespace for internals.
namespace kyn::detail {

class CFileReplacement {
 public:
  // Opens the stream for the new contents of target (a path, copied).
  explicit CFileReplacement(const char* target);
  // Closes a stream still held and removes a temporary that was not renamed:
  // the target keeps what it held.
  ~CFileReplacement();
  CFileReplacement(const CFileReplacement&) = delete;
  CFileReplacement& operator=(const CFileReplacement&) = delete;

  // The stream to write to, owned by this object; null when none could be
  // opened (no writable folder, no such folder, a null or empty path).
  FILE* stream() const { return m_file; }
  // Hands the stream over to a writer that closes it itself; commit() then
  // only finishes the replacement.
  FILE* release();

  // Closes the stream when still held, puts the temporary's contents on the
  // disk and renames it over the target. False when any of it fails: the
  // temporary is gone and the target holds what it held before (a target
  // written in place holds what reached it).
  bool commit();

 private:
  // Removes the temporary, if any.
  void discard();

  std::string m_temp;    // the temporary's path; empty when writing in place or once done
  std::string m_target;  // the file the temporary replaces (a link resolved)
  FILE* m_file;          // owned until released or closed
};

// Writes bytes as the new contents of the file at path through a
// CFileReplacement. True when the whole text reached the file.
bool replaceFileContents(const std::string& path, const std::string& bytes);

}  // namespace kyn::detail

#endif
