#pragma once

// What the POSIX side of the file calls (osfile_posix.cpp) adds to osfile.h.

// The Windows system error code for a POSIX error number: Windows' codes where
// the texts name them (2 file not found, 3 path not found, 5 access denied,
// 32 sharing violation, 112 disk full), otherwise the error number itself.
// ENOENT is 2 when the folder the file should be in exists, 3 when it does not.
int systemErrorCode(int err, bool folderExists);
