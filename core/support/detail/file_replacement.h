// Replacing a file as a whole, so that a save that fails half way (a full
// disk, a quota, a file-size limit) never leaves a fragment where the
// previous file was: the new contents go to a temporary file in the target's
// folder, and only a temporary that was written, closed and flushed to the
// disk without error is renamed over the target; the folder is then flushed
// too, so that the new name survives a power failure as the contents do.
// Readers of the target see the old file or the new one, never a mixture.
//
// What the target is decides what happens:
// - A symbolic link is followed, through any chain of links, to the file it
//   names; that file is replaced (or created, when the link dangles) and the
//   links stay as they are. In a folder where anyone may make links and only
//   owners remove them (sticky and writable by all, such as /tmp), a link is
//   followed only when it belongs to the saving user (effective user) or to
//   the folder's owner, as the kernel follows links there; another user's
//   link is refused: no stream, and nothing changes.
// - A path that names an open file (/dev/stdout, /dev/stderr, /dev/fd/N,
//   /proc/self/fd/N, or a link that leads to one of these) is written in
//   place: such a link stands for the file the descriptor has open, not for
//   a path. A descriptor of this process open for writing is written through
//   a copy of it, so the text lands where the program's next output would: a
//   file it was redirected to keeps what it held, followed by the text and
//   by what the program writes afterwards; a pipe receives the text.
// - An existing file that is no regular file (a device such as /dev/full, a
//   pipe, a socket) has no previous contents to protect and cannot be
//   replaced by a rename; it is written in place, through the path as given.
//   So is a file the process may write in a folder where it may not create
//   the temporary: such a save works as it did before replacements, without
//   their protection.
// - An existing file that the process may not write (a read-only file, or
//   another user's) is refused: no stream, and the file keeps its bytes.
// - An existing file keeps its permission bits, and its owner and group as
//   far as the process may set them (root keeps both; another user keeps
//   the group when it belongs to it). A replacement is a new file under the
//   target's name: other hard links of the previous file keep its contents.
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
  // opened (a null or empty path, no such folder, a loop of links, a link
  // that may not be followed, a target the process may not write, no room
  // for the temporary).
  FILE* stream() const { return m_file; }
  // Hands the stream over to a writer that closes it itself; commit() then
  // only finishes the replacement.
  FILE* release();

  // Closes the stream when still held, puts the temporary's contents on the
  // disk, renames it over the target and flushes the folder. False when any
  // of it fails: up to the rename the temporary is removed and the target
  // holds what it held before (a target written in place holds what reached
  // it); a folder that fails to flush after the rename leaves the new
  // contents in place, which a power failure may then undo.
  bool commit();

 private:
  // Removes the temporary, if any.
  void discard();

  std::string m_temp;    // the temporary's path; empty when writing in place or once done
  std::string m_target;  // the file the temporary replaces (links followed)
  FILE* m_file;          // owned until released or closed
};

// Writes bytes as the new contents of the file at path through a
// CFileReplacement. True when the whole text reached the file.
bool replaceFileContents(const std::string& path, const std::string& bytes);

}  // namespace kyn::detail

#endif
