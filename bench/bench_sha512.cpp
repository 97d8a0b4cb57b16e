// SHA-512 throughput of our digest classes against OpenSSL's SHA512 on the
// same messages, in the same run. After the benchmarks, prints the ratio
// ours / OpenSSL per message size (1.0 = as fast as OpenSSL). OpenSSL 3's
// one-shot SHA512 sets up an EVP context on every call, which dominates short
// messages; "OpenSSLEvp" reuses one context and shows the bare hash.
#include "DigestSha512.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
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

// Best-of-rounds throughput in bytes per second, alternating the two so that
// clock changes hit both alike.
template <void (*Hash)(const std::vector<std::uint8_t>&, std::uint8_t*)>
double bestThroughput(const std::vector<std::uint8_t>& m, int reps)
{
    std::uint8_t out[64];
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        Hash(m, out);
        benchmark::DoNotOptimize(out);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<double>(m.size()) * reps / elapsed.count();
}

void printRatios()
{
    for (const std::size_t size : {std::size_t{64}, std::size_t{16 * 1024}}) {
        const auto m = message(size);
        const int reps = size <= 64 ? 200000 : 2000;
        double bestOurs = 0;
        double bestOpenssl = 0;
        double bestEvp = 0;
        for (int round = 0; round < 7; ++round) {
            bestOurs = std::max(bestOurs, bestThroughput<ours>(m, reps));
            bestOpenssl = std::max(bestOpenssl, bestThroughput<openssl>(m, reps));
            bestEvp = std::max(bestEvp, bestThroughput<opensslEvp>(m, reps));
        }
        std::printf("ratio ours/OpenSSL at %zu bytes: %.3f (SHA512), %.3f (reused EVP context)"
                    "  [MB/s: ours %.1f, SHA512 %.1f, EVP %.1f]\n",
                    size, bestOurs / bestOpenssl, bestOurs / bestEvp, bestOurs / 1e6, bestOpenssl / 1e6,
                    bestEvp / 1e6);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
