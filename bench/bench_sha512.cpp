// SHA-512 throughput of our digest classes against OpenSSL's SHA512 on the
// same messages, in the same run; the Ratio benchmarks report ours / OpenSSL
// per message size as the counter "ratio". OpenSSL 3's
// one-shot SHA512 sets up an EVP context on every call, which dominates short
// messages; "OpenSSLEvp" reuses one context and shows the bare hash.
#include "DigestSha512.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> message(std::size_t size)
{
    std::vector<std::uint8_t> m(size);
    for (std::size_t i = 0; i < size; ++i)
        m[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return m;
}

void ours(const std::vector<std::uint8_t>& m, std::uint8_t* out)
{
    TDigestSha512 d;
    d.Init();
    d.Update(m.data(), static_cast<std::uint32_t>(m.size()));
    d.Final(out);
}

void openssl(const std::vector<std::uint8_t>& m, std::uint8_t* out)
{
    SHA512(m.data(), m.size(), out);
}

void opensslEvp(const std::vector<std::uint8_t>& m, std::uint8_t* out)
{
    static EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA512", nullptr);
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, m.data(), m.size());
    EVP_DigestFinal_ex(ctx, out, nullptr);
}

template <void (*Hash)(const std::vector<std::uint8_t>&, std::uint8_t*)>
void BM_Sha512(benchmark::State& state)
{
    const auto m = message(static_cast<std::size_t>(state.range(0)));
    std::uint8_t out[64];
    for (auto _ : state) {
        Hash(m, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Sha512<ours>)->Name("Ours")->Arg(64)->Arg(16 * 1024);
BENCHMARK(BM_Sha512<openssl>)->Name("OpenSSL")->Arg(64)->Arg(16 * 1024);
BENCHMARK(BM_Sha512<opensslEvp>)->Name("OpenSSLEvp")->Arg(64)->Arg(16 * 1024);

// Seconds for `count` hashes of m.
template <void (*Hash)(const std::vector<std::uint8_t>&, std::uint8_t*)>
double seconds(const std::vector<std::uint8_t>& m, int count)
{
    std::uint8_t out[64];
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        Hash(m, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

// Ours and the reference in turn, batch by batch on the same message, so that
// load from other processes and clock changes hit both alike. The counter
// "ratio" is our throughput over the reference's (1.0 = as fast); with the
// repetitions, its median is the figure to quote.
template <void (*Reference)(const std::vector<std::uint8_t>&, std::uint8_t*)>
void BM_Ratio(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    const auto m = message(size);
    // About 16 KiB of input per batch, so the clock reads cost nothing.
    const int batch = static_cast<int>(std::max<std::size_t>(1, 16 * 1024 / size));
    double oursSeconds = 0;
    double referenceSeconds = 0;
    for (auto _ : state) {
        oursSeconds += seconds<ours>(m, batch);
        referenceSeconds += seconds<Reference>(m, batch);
    }
    state.counters["ratio"] = referenceSeconds / oursSeconds;
}

BENCHMARK(BM_Ratio<openssl>)->Name("RatioToOpenSSL")->Arg(64)->Arg(16 * 1024)->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Ratio<opensslEvp>)->Name("RatioToOpenSSLEvp")->Arg(64)->Arg(16 * 1024)->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
