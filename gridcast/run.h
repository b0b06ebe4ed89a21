// SPDX-License-Identifier: MIT

#ifndef GRIDCAST_RUN_H
#define GRIDCAST_RUN_H

#include "common/text_stream.h"

// One whole run of gridcast on the given streams; returns the exit status.
int run_gridcast(int argc, char *argv[], const RunStreams *streams);

#endif
