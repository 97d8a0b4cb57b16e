#pragma once

/// The environment variable in which the program that starts the generator puts its own process id.
inline constexpr const char* kParentVariable = "OTP_PARENT_PID";

enum class ParentCheck {
    NotAsked,     ///< no process id given (started by hand): nothing to watch
    Watching,     ///< the parent is the one named; this process is killed when it dies
    ParentGone,   ///< the parent named had already ended: end now
    BadVariable,  ///< the variable holds no process id
    Failed,       ///< the kernel refused the request
};

/// Asks the kernel for SIGKILL when the parent dies, then checks that the parent is still the process the
/// variable names: one that died before the request took effect sends no signal, and this process now has
/// another parent. Call it first thing, before any output is written.
ParentCheck WatchParent();
