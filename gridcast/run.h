// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_RUN_H
#define GRIDCAST_RUN_H

// One whole run of gridcast on the given streams; returns the exit status.
int run_gridcast(int argc, char *argv[], int in_fd, int out_fd, int err_fd);

#endif
