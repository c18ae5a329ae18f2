#pragma once
// The library's single entry: runs the whole application modally and returns when the
// user leaves it. The result is 0 after a normal end (the launcher's exit code).
#define QUIL_EXPORT __attribute__((visibility("default")))

extern "C" QUIL_EXPORT int CallMainForm();
