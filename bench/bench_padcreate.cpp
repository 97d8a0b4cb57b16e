// Pad creation of 999 pages for the send and the receive pad, as the pad window does it without the window:
// seeds, the generator run, cutting its output into pages, wiping the pad file and writing the pages. The parts
// are measured one by one and together. Files go to a temporary folder (TMPDIR or /tmp); the wipe's 70 flushed
// passes depend on that folder's file system.
#include "PadFile.h"
#include "PadFormat.h"
#include "PadText.h"
#include "ProcessRunner.h"
#include "SeedDerivation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 999;
constexpr std::int32_t kFirstPage = 1;

const std::string& folder()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-padcreate-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        return pattern + "/";
    }();
    return path;
}

SecretText seedFor(std::string_view password)
{
    const std::vector<SwapPair> pairs = {{1, 128}, {17, 40}};
    return DeriveSeed(password, "the shared password", true, pairs);
}

void runGenerator(const SecretText& seed, const std::string& path)
{
    SecretText input(seed.view());
    input.push_back('\n');
    const ProcessResult run = SpawnProcessRunner().Run(
        OTP_GENERATOR, {"-d100", "-s5", "-n" + std::to_string(kPages), "-r-", path}, input.view());
    if (!run.Succeeded())
        throw std::runtime_error("the generator failed: " OTP_GENERATOR);
}

std::string pagesOf(const std::string& raw)
{
    return JoinLines(FormatPadMemo(SplitRawLines(raw), kFirstPage));
}

/// One pad, as the pad window makes it after the seeds: raw output beside the pad, then the crash-safe save.
void makePad(const SecretText& seed, const std::string& path)
{
    const std::string raw = PadRawPath(path);
    runGenerator(seed, raw);
    const std::string pages = pagesOf(ReadRegularFile(raw));
    DiscardFile(raw);
    SavePadFile(path, pages);
}

void BM_DeriveSeeds(benchmark::State& state)
{
    for (auto _ : state) {
        SecretText send = seedFor("send password");
        SecretText receive = seedFor("receive password");
        benchmark::DoNotOptimize(send.data());
        benchmark::DoNotOptimize(receive.data());
    }
}
BENCHMARK(BM_DeriveSeeds);

void BM_GeneratorRun(benchmark::State& state)
{
    const SecretText seed = seedFor("send password");
    const std::string path = folder() + "generated.txt";
    for (auto _ : state)
        runGenerator(seed, path);
    const auto bytes = static_cast<std::int64_t>(ReadPadFile(path).size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_GeneratorRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FormatPages(benchmark::State& state)
{
    const std::string path = folder() + "raw.txt";
    runGenerator(seedFor("send password"), path);
    const std::string raw = ReadPadFile(path);
    for (auto _ : state) {
        std::string pages = pagesOf(raw);
        benchmark::DoNotOptimize(pages.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(raw.size()));
}
BENCHMARK(BM_FormatPages)->Unit(benchmark::kMillisecond);

void BM_SavePad(benchmark::State& state)
{
    const std::string path = folder() + "pad.txt";
    runGenerator(seedFor("send password"), path);
    const std::string pages = pagesOf(ReadPadFile(path));
    SavePadFile(path, pages);
    for (auto _ : state)
        SavePadFile(path, pages);
}
BENCHMARK(BM_SavePad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateBothPads(benchmark::State& state)
{
    const std::string send = folder() + "sotpfile.txt";
    const std::string receive = folder() + "rotpfile.txt";
    for (auto _ : state) {
        const SecretText sendSeed = seedFor("send password");
        const SecretText receiveSeed = seedFor("receive password");
        makePad(sendSeed, send);
        makePad(receiveSeed, receive);
    }
}
BENCHMARK(BM_CreateBothPads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system(("rm -rf '" + folder() + "'").c_str());
    return 0;
}
