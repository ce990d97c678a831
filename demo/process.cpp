#include "demo/process.h"
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int fill_closed_std_streams() {
#ifdef __EMSCRIPTEN__
    // Node hands the programs its own streams; there is nothing to fill.
    return 0;
#else
    int filled = 0;
    // open takes the lowest free number: going up from 0, that is the gap.
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        filled |= 1 << fd;
        int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd > fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
    return filled;
#endif
}

void catch_signal(int sig, void (*handler)(int)) {
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(sig, &sa, nullptr);
}
