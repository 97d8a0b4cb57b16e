#pragma once

#include "ProgramLock.h"

#include <csignal>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Window-free: a process that takes a program folder's locks as a starting program would and holds them, as a
// running program does, until it is killed or the test ends.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& programFolder)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pipeFds[0]);
            std::string message;
            const char result = static_cast<char>('0' + static_cast<int>(LockProgramFolder(programFolder, message)));
            (void)!::write(pipeFds[1], &result, 1);
            (void)!::write(pipeFds[1], message.data(), message.size());
            ::close(pipeFds[1]);
            for (;;)
                ::pause();
        }
        ::close(pipeFds[1]);
        char buffer[1024];
        ssize_t got = 0;
        while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            m_output.append(buffer, static_cast<std::size_t>(got));
        ::close(pipeFds[0]);
    }
    ~OtherProgram() { kill(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    ProgramLockResult result() const
    {
        return m_output.empty() ? ProgramLockResult::Failed : static_cast<ProgramLockResult>(m_output[0] - '0');
    }
    /// The text that refused its start; empty when it holds the locks.
    std::string message() const { return m_output.empty() ? std::string() : m_output.substr(1); }
    bool holding() const { return result() == ProgramLockResult::Locked; }
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    std::string m_output;
};
