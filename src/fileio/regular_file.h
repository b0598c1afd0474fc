// Opening the data files: parameter files, strategies, scripts, the
// stand-pose file and the logs. Only a regular file is ever opened. A
// folder in a file's place opens for reading and reads as empty, so its
// fallback went unsaid; a named pipe or a device blocks in open() until
// another process comes, and the player froze before its first answer.
// Such a path fails here at once, as a missing file does, and every reader
// reports it with the line it prints for a missing file.
#ifndef BREVANE_FILEIO_REGULAR_FILE_H
#define BREVANE_FILEIO_REGULAR_FILE_H

#include <cstdio>

// fopen(path, mode) for a regular file only (symbolic links followed):
// null with errno set when the path cannot be opened or is not a regular
// file (EISDIR for a folder, EINVAL for anything else: a pipe, a device, a
// socket). Never waits for another process. Modes as fopen's ("r", "w",
// "a", each with "+" and "b"); "w" empties the file only once it is known
// to be a regular one. The descriptor is closed on exec.
FILE* open_regular_file(const char* path, const char* mode);

// The reason of a failure of open_regular_file, from its errno, for a
// message ("not a regular file" for EINVAL, else strerror's).
const char* open_failure_text(int err);

#endif
