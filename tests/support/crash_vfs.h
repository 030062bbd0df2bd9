#pragma once

// For the child processes of the crash tests: a file layer under SQLite that counts every
// file operation that can leave a trace on disk (write, sync, truncate, delete) and kills the
// process with SIGKILL at the chosen one, so a test can stop a write at each point in turn.

namespace kvz::test {

// The operations counted so far (a child may reset it to count only its own step).
extern long CrashVfsOperations;
// The operation to die at, counted from 1; 0 never kills.
extern long CrashVfsKillAt;

// Registers the layer, under name, as SQLite's default over the real one. Call once, before
// the first connection is opened.
void InstallCrashVfs(const char* name);

} // namespace kvz::test
