// SPDX-License-Identifier: MIT

#ifndef PAGECAST_RUN_H
#define PAGECAST_RUN_H

// One whole run of pagecast on the given streams; returns the exit status.
int run_pagecast(int argc, char *argv[], int in_fd, int out_fd, int err_fd);

#endif
