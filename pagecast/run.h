// SPDX-License-Identifier: MIT

#ifndef PAGECAST_RUN_H
#define PAGECAST_RUN_H

#include "common/text_stream.h"

// One whole run of pagecast on the given streams; returns the exit status.
int run_pagecast(int argc, char *argv[], const RunStreams *streams);

#endif
