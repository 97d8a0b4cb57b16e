// Crash trial: runs the real windows in a child process, kills it with SIGKILL at a random moment of the close, an
// encryption or pad creation (999-page pads, the real generator), then starts the program again on the folder
// and checks that each pad file holds its whole old or its whole new text, that nothing is left beside it, that
// no generator outlived the killed program, and that no cipher text was shown on a page still in the send pad.
//
//   crash_trial [--trials N] [--pages P] [--program FOLDER] [close|encrypt|create ...]
//
// FOLDER is the built program folder whose generator the trials use.
//
// The parent uses no Qt: each run of the program is a child started afresh from this same file.
#include "ErrorRecorder.h"
#include "MsgBoxAnswerer.h"
#include "PadFile.h"
#include "PadPages.h"
#include "PadText.h"
#include "ProgramBlock.h"
#include "ProgramPath.h"
#include "Unit1.h"
#include "GradientButton.h"
#include "Memo.h"
#include "PadMemo.h"
#include "otpunit2.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSend = "OTP/sotpfile.txt";
constexpr const char* kReceive = "OTP/rotpfile.txt";
constexpr const char* kMessage = "MEET AT THE OLD MILL AT 0930.";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// ---- The child: the program's real windows, driven as a user would.

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void type(QLineEdit* field, const char* text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QString::fromLatin1(text));
}

void createPads(int pages)
{
    QTimer::singleShot(0, OTPForm2, [pages] {
        OTPForm2->CheckBox1->click();
        OTPForm2->Quanity1->clear();
        type(OTPForm2->Quanity1, std::to_string(pages).c_str());
        type(OTPForm2->SenderPW1, "trial-send");
        type(OTPForm2->ReceiverPW1, "trial-receive");
        type(OTPForm2->SharedPW1, "trial-shared");
        say("ready");
        OTPForm2->CheckBox1->click();  // locking starts the creation after its question
        say("done");
    });
    Form1->CreateNewOTP1->click();
}

int runChild(const std::string& scenario, const std::string& folder, int pages)
{
    int argc = 1;
    char name[] = "crash_trial";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    SetProgramFilePath(folder + "otp-encryption");
    MsgBoxAnswerer answers;  // "Yes" to every question
    ErrorRecorder errors;
    if (!CreateForms())
        return 3;
    ShowMainForm();
    if (scenario == "start") {
        // Start-up alone: it finishes what a crash interrupted. The pads are not written again.
        std::printf("errors %zu\n", answers.shown.size() + errors.messages.size());
        DestroyForms();
        return 0;
    }
    if (scenario == "close") {
        say("ready");
        Form1->CloseEB1->click();
        say("done");
    } else if (scenario == "encrypt") {
        Form1->Memo1->SetText(kMessage);
        say("ready");
        Form1->EncryptEB1->click();
        // Past this line the cipher text is out: on the screen and on the clipboard.
        if (!Form1->Memo2->Text().empty())
            say("shown");
        say("done");
    } else if (scenario == "create") {
        createPads(pages);
    }
    std::_Exit(0);  // as a killed program would: no close-time save
}

// ---- The parent: trials.

using Clock = std::chrono::steady_clock;

// Every wait on a child is bounded: a child that hangs or dies early ends the trial with a failure.
constexpr std::chrono::seconds kStartLimit(60);    // from the start to its first line
constexpr std::chrono::seconds kActionLimit(600);  // an uncut close, encryption or creation of 999-page pads
constexpr std::chrono::seconds kEndLimit(30);      // from the kill to the end of its output and its exit

std::string seconds(std::chrono::seconds limit)
{
    return std::to_string(limit.count()) + " s";
}

/// A run of the program in a child process, its standard output read line by line. A child still running when
/// this ends is killed.
class Child {
public:
    enum class Output { Line, Ended, TimedOut };

    Child(const std::string& self, const std::string& scenario, const std::string& folder, int pages)
    {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            const std::string pageText = std::to_string(pages);
            ::execl(self.c_str(), self.c_str(), "--child", scenario.c_str(), folder.c_str(), pageText.c_str(),
                    nullptr);
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        m_out = pipeEnds[0];
        if (m_pid < 0) {
            ::close(m_out);
            m_out = -1;
            throw std::runtime_error("fork");
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        closeOutput();
    }

    void kill() { ::kill(m_pid, SIGKILL); }

    /// The next line the child writes, waiting until the deadline at most.
    Output nextLine(std::string& line, Clock::time_point deadline)
    {
        for (;;) {
            const std::size_t end = m_pending.find('\n');
            if (end != std::string::npos || (m_out < 0 && !m_pending.empty())) {
                line = m_pending.substr(0, end);
                m_pending.erase(0, end == std::string::npos ? end : end + 1);
                while (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return Output::Line;
            }
            if (m_out < 0)
                return Output::Ended;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return Output::TimedOut;
            pollfd p{m_out, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
            if (ready == 0 || (ready < 0 && errno == EINTR))
                continue;
            char buffer[256];
            const ssize_t n = ready < 0 ? -1 : ::read(m_out, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                closeOutput();
            else
                m_pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    /// Waits for the child's exit until the deadline; false when it had to be killed.
    bool wait(Clock::time_point deadline)
    {
        closeOutput();
        for (;;) {
            const pid_t ended = ::waitpid(m_pid, &m_status, WNOHANG);
            if (ended == m_pid || (ended < 0 && errno != EINTR)) {
                m_pid = -1;
                return true;
            }
            if (Clock::now() >= deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    /// How a child whose output ended went: its exit status or signal, waiting until the deadline at most.
    std::string howItEnded(Clock::time_point deadline)
    {
        if (!wait(deadline))
            return "it hung after closing its output";
        if (WIFEXITED(m_status))
            return "exit status " + std::to_string(WEXITSTATUS(m_status));
        if (WIFSIGNALED(m_status))
            return std::string("signal ") + ::strsignal(WTERMSIG(m_status));
        return "status unknown";
    }

private:
    void closeOutput()
    {
        if (m_out >= 0)
            ::close(m_out);
        m_out = -1;
    }

    pid_t m_pid = -1;
    int m_status = 0;
    int m_out = -1;
    std::string m_pending;
};

/// Reads lines until the awaited one; a child that ends first, or takes longer than the limit, fails the run.
void await(Child& child, const std::string& awaited, const std::string& run, std::chrono::seconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    std::string line;
    for (;;) {
        switch (child.nextLine(line, deadline)) {
        case Child::Output::Line:
            if (line == awaited)
                return;
            break;
        case Child::Output::Ended:
            throw std::runtime_error(run + ": the program ended before it said " + awaited + " ("
                                     + child.howItEnded(Clock::now() + kEndLimit) + ")");
        case Child::Output::TimedOut:
            throw std::runtime_error(run + ": the program did not say " + awaited + " within " + seconds(limit));
        }
    }
}

/// Processes whose program is the trial folder's generator.
int generatorsRunning(const std::string& generator)
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
        std::string state;
        std::ifstream stat(entry.path() / "stat");
        std::getline(stat, state);
        const std::size_t close = state.rfind(')');
        const bool zombie = close != std::string::npos && close + 2 < state.size() && state[close + 2] == 'Z';
        if (!linkError && exe == generator && !zombie)
            ++count;
    }
    return count;
}

struct Pads {
    std::string send, receive;
};

class Trials {
public:
    Trials(std::string self, std::string programFolder, int pages)
        : m_self(std::move(self))
        , m_programFolder(std::move(programFolder))
        , m_pages(pages)
        , m_random(std::random_device()())
    {
        m_old = {JoinLines(MakePadLines(101, pages, 7)), JoinLines(MakePadLines(101, pages, 8))};
    }

    /// A fresh program folder holding the old pads.
    std::string makeFolder(int trial)
    {
        const std::string folder = m_base + "/trial-" + std::to_string(trial) + "/";
        fs::remove_all(folder);
        fs::create_directories(folder + "OTP");
        writeFile(folder + kSend, m_old.send);
        writeFile(folder + kReceive, m_old.receive);
        fs::copy_file(m_programFolder + "/OTP/otp.exe", folder + "OTP/otp.exe");
        fs::permissions(folder + "OTP/otp.exe", fs::perms::owner_all);
        return folder;
    }

    /// One uncut run: what the pads hold afterwards, and how long the action took.
    std::chrono::microseconds calibrate(const std::string& scenario, Pads& fresh)
    {
        const std::string folder = makeFolder(0);
        const std::string run = scenario + " uncut run";
        Child child(m_self, scenario, folder, m_pages);
        await(child, "ready", run, kStartLimit);
        const auto start = Clock::now();
        await(child, "done", run, kActionLimit);
        const auto took = Clock::now() - start;
        if (!child.wait(Clock::now() + kEndLimit))
            throw std::runtime_error(run + ": the program did not end within " + seconds(kEndLimit));
        fresh = {readFile(folder + kSend), readFile(folder + kReceive)};
        return std::chrono::duration_cast<std::chrono::microseconds>(took);
    }

    /// Returns the number of violations.
    int run(const std::string& scenario, int trials)
    {
        Pads fresh;
        const std::chrono::microseconds took = calibrate(scenario, fresh);
        if (fresh.send == m_old.send && scenario != "close")
            throw std::runtime_error(scenario + ": the uncut run changed nothing");
        std::uniform_int_distribution<long long> delay(0, took.count() * 11 / 10);
        std::map<std::string, int> outcomes;
        int violations = 0;
        for (int trial = 1; trial <= trials; ++trial) {
            const std::string folder = makeFolder(trial);
            const std::string run = scenario + " trial " + std::to_string(trial);
            Child child(m_self, scenario, folder, m_pages);
            await(child, "ready", run, kStartLimit);
            const long long wait = delay(m_random);
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
            child.kill();
            std::vector<std::string> faults;
            bool shown = false;
            const Clock::time_point killed = Clock::now();
            std::string line;
            Child::Output output;
            while ((output = child.nextLine(line, killed + kEndLimit)) == Child::Output::Line)
                shown = shown || line == "shown";
            if (output == Child::Output::TimedOut)
                faults.push_back("its output stayed open " + seconds(kEndLimit) + " after the kill");
            if (!child.wait(killed + kEndLimit))
                faults.push_back("it did not end " + seconds(kEndLimit) + " after the kill");

            // The generator dies with the program that started it.
            const std::string generator = folder + "OTP/otp.exe";
            int survivors = generatorsRunning(generator);
            for (int poll = 0; survivors > 0 && poll < 500; ++poll) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                survivors = generatorsRunning(generator);
            }
            if (survivors > 0)
                faults.push_back("a generator outlived the program");

            // What the kill interrupted, as the next start finds it.
            std::string interrupted;
            for (const char* pad : {kSend, kReceive}) {
                for (const std::string& beside : {PadPartPath(folder + pad), PadDonePath(folder + pad),
                                                  PadRawPath(folder + pad)}) {
                    if (fs::exists(fs::symlink_status(beside)))
                        interrupted += " " + beside.substr(beside.rfind('/') + 1);
                }
            }

            Child again(m_self, "start", folder, m_pages);
            std::string started;
            switch (again.nextLine(started, Clock::now() + kStartLimit)) {
            case Child::Output::Line:
                if (started != "errors 0")
                    faults.push_back("the next start reported: " + started);
                break;
            case Child::Output::Ended:
                faults.push_back("the next start ended without a report");
                break;
            case Child::Output::TimedOut:
                faults.push_back("the next start did not report within " + seconds(kStartLimit));
                break;
            }
            if (!again.wait(Clock::now() + kEndLimit))
                faults.push_back("the next start did not end within " + seconds(kEndLimit));

            const Pads now{readFile(folder + kSend), readFile(folder + kReceive)};
            const auto state = [](const std::string& text, const std::string& old, const std::string& fresh) {
                return text == fresh ? "new" : text == old ? "old" : "BROKEN";
            };
            const std::string sendState = state(now.send, m_old.send, fresh.send);
            const std::string receiveState = state(now.receive, m_old.receive, fresh.receive);
            if (sendState == "BROKEN" || receiveState == "BROKEN")
                faults.push_back("a pad holds neither its old nor its new text");
            if (shown && now.send == m_old.send)
                faults.push_back("a cipher text was shown on a page still in the send pad");
            for (const char* pad : {kSend, kReceive}) {
                for (const std::string& beside : {PadPartPath(folder + pad), PadDonePath(folder + pad),
                                                  PadRawPath(folder + pad)}) {
                    if (fs::exists(fs::symlink_status(beside)))
                        faults.push_back("left beside the pad: " + beside);
                }
            }
            ++outcomes["send " + sendState + ", receive " + receiveState + (shown ? ", cipher text shown" : "")
                       + (interrupted.empty() ? "" : "; the start found" + interrupted)];
            for (const std::string& fault : faults)
                std::cout << scenario << " trial " << trial << " (killed after " << wait / 1000 << " ms): " << fault
                          << '\n';
            violations += faults.empty() ? 0 : 1;
            fs::remove_all(folder);
        }
        std::cout << scenario << ": " << trials << " trials, kills spread over " << took.count() * 11 / 10000
                  << " ms; " << violations << " with a fault\n";
        for (const auto& [outcome, count] : outcomes)
            std::cout << "  " << count << " x " << outcome << '\n';
        return violations;
    }

    void setBase(std::string base) { m_base = std::move(base); }

private:
    std::string m_self;
    std::string m_programFolder;
    int m_pages;
    std::mt19937_64 m_random;
    Pads m_old;
    std::string m_base;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], std::string(argv[3]), std::atoi(argv[4]));

    int trials = 50;
    int pages = 999;
    std::string programFolder = OTP_BUILT_PROGRAM_DIR;
    std::vector<std::string> scenarios;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--trials" && i + 1 < argc)
            trials = std::atoi(argv[++i]);
        else if (arg == "--pages" && i + 1 < argc)
            pages = std::atoi(argv[++i]);
        else if (arg == "--program" && i + 1 < argc)
            programFolder = argv[++i];
        else if (arg == "close" || arg == "encrypt" || arg == "create")
            scenarios.push_back(arg);
        else {
            std::cerr << "usage: crash_trial [--trials N] [--pages P] [--program FOLDER] [close|encrypt|create ...]\n";
            return 2;
        }
    }
    if (scenarios.empty())
        scenarios = {"close", "encrypt", "create"};

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/crash-trial-XXXXXX";
    const std::string base = ::mkdtemp(pattern);
    ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    const std::string self = fs::canonical("/proc/self/exe");
    Trials run(self, programFolder, pages);
    run.setBase(base);
    int violations = 0;
    int total = 0;
    try {
        for (const std::string& scenario : scenarios) {
            violations += run.run(scenario, trials);
            total += trials;
        }
    } catch (const std::exception& e) {
        std::cerr << "crash_trial: " << e.what() << '\n';
        fs::remove_all(base);
        return 1;
    }
    fs::remove_all(base);
    std::cout << total - violations << " passed, " << violations << " failed\n";
    return violations == 0 ? 0 : 1;
}
