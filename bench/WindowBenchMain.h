#pragma once

// The frame of the benchmarks that run the real windows: offscreen windows, program folders on a memory file
// system where there is one, and at the end the ratio of two of the benchmarks' times.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

class WindowRatioReporter : public benchmark::ConsoleReporter {
public:
    /// Prints "ratio <what>: <time of numerator / time of denominator>", in real time or in processor time.
    WindowRatioReporter(std::string what, std::string numerator, std::string denominator, bool realTime)
        : m_what(std::move(what)), m_numerator(std::move(numerator)), m_denominator(std::move(denominator)),
          m_realTime(realTime)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                m_times[run.benchmark_name()] = m_realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto numerator = m_times.find(m_numerator);
        const auto denominator = m_times.find(m_denominator);
        if (numerator != m_times.end() && denominator != m_times.end())
            std::printf("ratio %s: %.2f\n", m_what.c_str(), numerator->second / denominator->second);
    }

private:
    std::string m_what;
    std::string m_numerator;
    std::string m_denominator;
    bool m_realTime;
    std::map<std::string, double> m_times;
};

inline int RunWindowBenchmarks(int argc, char** argv, WindowRatioReporter& reporter)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
