#include "tools/outfile.h"
#include "demo/process.h"
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What writing path means: standard output, a direct write (an existing
// device, pipe or socket) or a regular file written through a temporary
// name in target's directory.
enum out_kind { out_stdout, out_direct, out_regular };

struct out_plan {
    out_kind kind;
    std::string target;
    mode_t mode;  // for the temporary file
};

// The run (out_run_begin to out_run_end): what a signal must remove, and
// the finished files waiting to be renamed into place together.
static bool stdout_closed;
static bool run_open;
static std::vector<std::string> hidden;     // temporary files not renamed yet
static std::vector<std::string> made_dirs;  // folders made for the run
struct held_file {
    std::string path, temp, target;  // path as given
};
static std::vector<held_file> held;

static const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Keeps the ending signals out while the lists change or the finished files
// are renamed: a handler never sees a list half changed, nor a run half
// renamed into place.
struct signals_held {
    sigset_t old;
    signals_held() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : ending_signals) sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~signals_held() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

static void forget_hidden(const std::string &name) {
    signals_held hold;
    for (size_t i = 0; i < hidden.size(); i++)
        if (hidden[i] == name) {
            hidden.erase(hidden.begin() + (ptrdiff_t)i);
            return;
        }
}

// Only unlink and rmdir, both safe in a handler; then the signal's own end,
// so that the caller sees status 128 + N.
static void on_ending_signal(int sig) {
    for (const std::string &name : hidden) unlink(name.c_str());
    for (size_t i = made_dirs.size(); i-- > 0;) rmdir(made_dirs[i].c_str());
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void out_run_begin() {
    stdout_closed = fill_closed_std_streams() & 2;
    {
        signals_held hold;
        hidden.clear();
        made_dirs.clear();
        held.clear();
    }
    run_open = true;
    for (int sig : ending_signals) {
        struct sigaction now;
        // A signal ignored by whoever started the tool stays ignored.
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        catch_signal(sig, on_ending_signal);
    }
}

void out_made_dir(const std::string &path) {
    signals_held hold;
    made_dirs.push_back(path);
}

bool out_run_end(bool keep, std::string *err) {
    bool ok = true;
    {
        signals_held hold;
        for (const held_file &h : held) {
            if (keep && ok && std::rename(h.temp.c_str(), h.target.c_str()) != 0) {
                *err =
                    "cannot write " + h.path + ": cannot rename the finished file into place: " + std::strerror(errno);
                ok = false;
            }
            if (!keep || !ok) unlink(h.temp.c_str());
        }
        held.clear();
        hidden.clear();
        // Only what is empty goes: a folder that was there keeps its files.
        if (!keep || !ok)
            for (size_t i = made_dirs.size(); i-- > 0;) rmdir(made_dirs[i].c_str());
        made_dirs.clear();
    }
    run_open = false;
    return ok;
}

int out_run(const char *tool, int (*body)(int argc, char **argv), int argc, char **argv) {
    out_run_begin();
    int status = body(argc, argv);
    std::string err;
    if (!out_run_end(status == 0, &err)) {
        std::fprintf(stderr, "%s: %s\n", tool, err.c_str());
        status = 1;
    }
    return status;
}

static std::string dir_of(const std::string &p) {
    size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

static std::string base_of(const std::string &p) {
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

static bool fail(std::string *err, const std::string &path, const std::string &why) {
    *err = "cannot write " + path + ": " + why;
    return false;
}

static bool same_file(const struct stat &a, const char *input) {
    struct stat b;
    return input && stat(input, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name that does not exist may still be a dangling symbolic link: the
// file to create is at the end of the chain.
static bool link_end(const std::string &path, std::string *end) {
    std::string p = path;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *end = p;
            return true;
        }
        char buf[PATH_MAX];
        ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return false;
        std::string to(buf, (size_t)n);
        p = to[0] == '/' ? to : dir_of(p) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

static bool plan(const std::string &path, const char *input, out_plan *pl, std::string *err) {
    struct stat st;
    uid_t owner = geteuid();  // of the file the rename replaces
    if (path == "-") {
        pl->kind = out_stdout;
        if (stdout_closed) return fail(err, path, "standard output is closed");
        if (fstat(1, &st) == 0 && same_file(st, input)) return fail(err, path, "standard output is the input file");
        return true;
    }
    if (path.empty()) return fail(err, "''", "no name given");
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(err, path, "it is a directory");
        if (same_file(st, input)) return fail(err, path, "it is the input file");
        if (access(path.c_str(), W_OK) != 0) return fail(err, path, std::strerror(errno));
        if (!S_ISREG(st.st_mode)) {
            pl->kind = out_direct;
            return true;
        }
        char real[PATH_MAX];
        if (!realpath(path.c_str(), real)) return fail(err, path, std::strerror(errno));
        pl->kind = out_regular;
        pl->target = real;
        // Not set-uid, set-gid nor sticky: a set-uid file replaced by root
        // would become a set-uid root program.
        pl->mode = st.st_mode & 0777;
        owner = st.st_uid;
    } else {
        if (errno != ENOENT) return fail(err, path, std::strerror(errno));
        if (path.back() == '/') return fail(err, path, "names a directory");
        if (!link_end(path, &pl->target)) return fail(err, path, std::strerror(errno));
        pl->kind = out_regular;
        mode_t mask = umask(0);
        umask(mask);
        pl->mode = 0666 & ~mask;
    }
    std::string dir = dir_of(pl->target);
    if (stat(dir.c_str(), &st) != 0) return fail(err, path, dir + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail(err, path, dir + " is not a directory");
    if (access(dir.c_str(), W_OK | X_OK) != 0) return fail(err, path, dir + ": " + std::strerror(errno));
    // In a sticky folder (/tmp) only the owner of a file, or of the folder,
    // may rename another file over it.
    uid_t me = geteuid();
    if ((st.st_mode & S_ISVTX) && me != 0 && owner != me && st.st_uid != me)
        return fail(err, path, dir + " is sticky and the file belongs to another user, so it cannot be replaced");
    return true;
}

bool out_check(const std::string &path, const char *input, std::string *err) {
    out_plan pl;
    return plan(path, input, &pl, err);
}

// Where a name not yet made would be created: its directory as the system
// resolves it, and its own last part.
static std::string made_at(const std::string &path) {
    std::string end;
    if (!link_end(path, &end)) return path;
    char dir[PATH_MAX];
    if (!realpath(dir_of(end).c_str(), dir)) return end;
    return std::string(dir) + "/" + base_of(end);
}

std::string out_landing(const std::string &path) {
    char real[PATH_MAX];
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return realpath(path.c_str(), real) ? std::string(real) : path;
    return made_at(path);
}

bool out_same(const std::string &a, const std::string &b) {
    struct stat sa, sb;
    if (a == "-" && b == "-") return true;
    if (a == "-" || b == "-") {
        // What standard output really is, redirected by the shell.
        const std::string &named = a == "-" ? b : a;
        return fstat(1, &sa) == 0 && stat(named.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    bool ea = stat(a.c_str(), &sa) == 0, eb = stat(b.c_str(), &sb) == 0;
    if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea || eb) return false;
    return made_at(a) == made_at(b);
}

bool out_open(out_file *f, const std::string &path, const char *input, std::string *err) {
    f->file = nullptr;
    f->path = path;
    f->target.clear();
    f->temp.clear();
    f->start = -1;
    f->error = 0;
    out_plan pl;
    if (!plan(path, input, &pl, err)) return false;
    if (pl.kind == out_stdout) {
        f->file = stdout;
        struct stat st;
        int flags = fcntl(1, F_GETFL);
        if (fstat(1, &st) == 0 && S_ISREG(st.st_mode) && flags != -1 && !(flags & O_APPEND))
            f->start = std::ftell(stdout);
        return true;
    }
    if (pl.kind == out_direct) {
        f->file = std::fopen(path.c_str(), "wb");
        return f->file ? true : fail(err, path, std::strerror(errno));
    }
    // Hidden, unique, and short enough for any file name limit.
    std::string name = dir_of(pl.target) + "/." + base_of(pl.target).substr(0, 200) + ".XXXXXX";
    int fd;
    {
        signals_held hold;
        fd = mkstemp(name.data());
        if (fd >= 0) hidden.push_back(name);
    }
    if (fd < 0) return fail(err, path, dir_of(pl.target) + ": " + std::strerror(errno));
    if (fchmod(fd, pl.mode) != 0 || !(f->file = fdopen(fd, "wb"))) {
        int saved = errno;
        close(fd);
        unlink(name.c_str());
        forget_hidden(name);
        return fail(err, path, std::strerror(saved));
    }
    f->temp = name;
    f->target = pl.target;
    f->start = 0;
    return true;
}

void out_write(out_file *f, const void *data, size_t bytes) {
    if (f->error || bytes == 0) return;
    errno = 0;
    if (std::fwrite(data, 1, bytes, f->file) != bytes) f->error = errno ? errno : EIO;
}

bool out_patch(out_file *f, long offset, const void *data, size_t bytes) {
    if (f->start < 0 || f->error) return false;
    errno = 0;
    if (std::fseek(f->file, f->start + offset, SEEK_SET) != 0 || std::fwrite(data, 1, bytes, f->file) != bytes ||
        std::fseek(f->file, 0, SEEK_END) != 0) {
        f->error = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool out_close(out_file *f, std::string *err) {
    if (!f->file) return fail(err, f->path, "not open");
    errno = 0;
    if (std::fflush(f->file) != 0 && !f->error) f->error = errno ? errno : EIO;
    if (std::ferror(f->file) && !f->error) f->error = EIO;
    if (f->file == stdout) {
        std::clearerr(stdout);
    } else if (std::fclose(f->file) != 0 && !f->error) {
        f->error = errno ? errno : EIO;
    }
    f->file = nullptr;
    if (f->error) {
        out_abandon(f);
        return fail(err, f->path, std::strerror(f->error));
    }
    if (f->temp.empty()) return true;
    if (run_open) {
        signals_held hold;
        held.push_back({f->path, f->temp, f->target});
        f->temp.clear();
        return true;
    }
    if (std::rename(f->temp.c_str(), f->target.c_str()) != 0) {
        int saved = errno;
        out_abandon(f);
        return fail(err, f->path, std::string("cannot rename the finished file into place: ") + std::strerror(saved));
    }
    forget_hidden(f->temp);
    f->temp.clear();
    return true;
}

void out_abandon(out_file *f) {
    if (f->file && f->file != stdout) std::fclose(f->file);
    if (f->file == stdout) std::fflush(stdout);
    f->file = nullptr;
    if (!f->temp.empty()) {
        unlink(f->temp.c_str());
        forget_hidden(f->temp);
    }
    f->temp.clear();
}
