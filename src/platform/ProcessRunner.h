#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Running another program and waiting for it: started straight from its absolute path with an argument vector
// (never through a shell), given bytes on its standard input, waited for with no time limit; the first line of
// what it writes to its standard error is kept as its reason.

struct ProcessResult {
    enum class Outcome { NotStarted, Exited, Signalled };
    ProcessResult() = default;
    ProcessResult(Outcome how, int number, std::string reason = {})
        : outcome(how)
        , code(number)
        , errorLine(std::move(reason))
    {
    }

    Outcome outcome = Outcome::NotStarted;
    int code = 0;  // the system's error number, the exit status, or the signal number
    std::string errorLine;  // the first line of its standard error, printable characters only, at most 200 bytes

    bool Succeeded() const { return outcome == Outcome::Exited && code == 0; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    /// Starts the program with the arguments after its own path, writes input to its standard input and closes
    /// it, and waits until the program has ended, however long that takes.
    virtual ProcessResult Run(const std::string& program, const std::vector<std::string>& arguments,
                              std::string_view input) = 0;
};

/// The variable in a started program's environment that holds our process id. A program of ours that must not
/// outlive us (the generator) reads it, asks for a kill when its parent dies and ends at once when its parent is
/// already another process: the parent-death request cannot be made for it from here.
inline constexpr const char* kParentPidVariable = "OTP_PARENT_PID";

// The real one: posix_spawn, with our environment plus kParentPidVariable, in our current folder.
// The child gets pipes as its standard input and error, keeps standard output, inherits no other descriptor of
// ours, and starts with no blocked signal and every signal at its default action. Its standard error is read to
// the end while it runs (so that it never waits on a full pipe) but only its start is kept. Nothing in the caller
// changes: its signal handlers, signal mask and errno are as they were.
class SpawnProcessRunner : public ProcessRunner {
public:
    /// As ProcessRunner::Run.
    ProcessResult Run(const std::string& program, const std::vector<std::string>& arguments,
                      std::string_view input) override;
};

/// The runner the program uses: a SpawnProcessRunner unless a test has set another.
ProcessRunner& CurrentProcessRunner();

/// Replaces the runner (tests); nullptr brings back the real one. The caller keeps ownership.
void SetProcessRunner(ProcessRunner* runner);
