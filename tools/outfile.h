// Writing an output of the offline tools without harming what is there.
// A regular file, or a name that does not exist yet, is written under a
// unique temporary name in the same directory and renamed into place only
// once everything was written: a failed run keeps the old file and leaves
// nothing behind under any name. Anything else (a device such as /dev/null,
// a pipe, "-" for standard output) is written directly, since renaming over
// it would replace the device or the pipe with a plain file. A symbolic link
// is followed: the file it points to is replaced, the link stays.
//
// A run of a tool writes its outputs as one: between out_run_begin and
// out_run_end every finished file waits under its temporary name, and they
// are renamed into place together only when the whole run succeeded. A run
// that fails, or ends by SIGINT, SIGTERM, SIGHUP or SIGPIPE, removes them
// and every folder it made, leaving all its outputs as they were (a signal
// then ends the tool by itself: status 128 + N).
//
// Every failure comes back as "cannot write PATH: reason" with PATH as the
// user gave it.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

struct out_file {
    FILE *file;          // null while closed
    std::string path;    // as given
    std::string target;  // the regular file the rename replaces; empty for direct writes
    std::string temp;    // the temporary name while open; empty for direct writes
    long start;          // offset of the first byte written, for out_patch; -1: cannot seek
    int error;           // errno of the first failure; 0 while all went well
};

// First thing of a tool's main: opens /dev/null on closed descriptors 0, 1
// and 2 (so that no output takes their numbers by accident; "-" is then
// refused), and installs the handlers that clean up after the signals.
void out_run_begin();

// A folder the run made for its outputs: removed, when empty, by a failed
// run or a signal.
void out_made_dir(const std::string &path);

// Ends the run: keep renames every finished file into place, else they are
// removed with the folders made. false with err when a rename failed (the
// files not yet renamed are then removed).
bool out_run_end(bool keep, std::string *err);

// A tool's body as one run: out_run_begin, the body, out_run_end keeping
// the outputs when it returned 0. A failed rename is reported as
// "TOOL: reason" and makes the status 1.
int out_run(const char *tool, int (*body)(int argc, char **argv), int argc, char **argv);

// Checks, without creating or changing anything, that path can be written
// and is not the file named input (same device and inode; input may be
// null): "-" and existing devices and pipes pass; "-" with standard output
// closed, a directory, a file whose directory is missing or not writable,
// an existing file that is not writable, and one that a sticky directory
// keeps from being replaced (another user's) are refused. Tools call it for
// every output before any work.
bool out_check(const std::string &path, const char *input, std::string *err);

// Whether two output names would land in one file, so that one output
// would replace the other: "-" twice, "-" and the file standard output
// really is (same device and inode), one existing file under two names
// (links followed), or one file still to be made (a.wav and ./a.wav).
bool out_same(const std::string &a, const std::string &b);

// The file a name lands in: an existing one's real path, links followed;
// for a name still to be made, its resolved directory and its last part.
std::string out_landing(const std::string &path);

// out_check, then opens the temporary file (mode: the replaced file's
// permission bits, or what the umask gives a new file) or the output itself.
bool out_open(out_file *f, const std::string &path, const char *input, std::string *err);

// Appends bytes; a failure is kept in f->error and reported by out_close.
void out_write(out_file *f, const void *data, size_t bytes);

// Overwrites bytes at offset (from the first byte written) where the output
// can seek: the temporary file, or standard output on a regular file not
// opened for appending. Returns false, writing nothing, elsewhere.
bool out_patch(out_file *f, long offset, const void *data, size_t bytes);

// Flushes and closes; for a regular file renames the temporary file into
// place, or within a run holds it for out_run_end. On any failure the
// temporary file is removed; false with err.
bool out_close(out_file *f, std::string *err);

// Closes and removes the temporary file, keeping whatever was there before.
void out_abandon(out_file *f);
