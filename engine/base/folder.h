// The working folder of a run.  Every name a run opens, looks at, removes or
// renames is read against its own folder (a name that starts with "/" stands
// for itself), never against the process's working folder: a call of the
// library leaves that as it is, and runs in other threads have folders of
// their own.  The programs' runs have the process's working folder.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string_view>

// Makes `folder` the run's working folder (null or empty: the process's).
// 0 when it cannot be opened as a folder.
int use_folder(const char* folder);
// Back to the process's working folder (the end of a run).
void leave_folder();

// As open(2), fopen(3) ("rb", "wb", "r+b" and the like), stat(2), lstat(2),
// unlink(2), rename(2), readlink(2) and opendir(3) of ".", against the
// run's folder.
int folder_open(std::string_view name, int flags, mode_t mode = 0);
FILE* folder_fopen(std::string_view name, const char* mode);
int folder_stat(std::string_view name, struct stat* info);
int folder_lstat(std::string_view name, struct stat* info);
int folder_unlink(std::string_view name);
int folder_rename(std::string_view from, std::string_view to);
ssize_t folder_readlink(std::string_view name, char* buffer, size_t size);
DIR* folder_opendir();
