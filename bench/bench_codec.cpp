// Encryption and decryption of a 10000-character message, step by step as the main window's handlers run them,
// against a pad of 1000 pages. Every iteration works on a fresh working copy of the pad, as the handlers do.
#include "CipherText.h"
#include "OTPCodec.h"
#include "PadPages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t MessageLength = 10000;
constexpr int PadPages = 1000;

std::vector<std::string> makePad()
{
    return MakePadLines(1, PadPages);
}

/// A message with letters, punctuation and numbers, as typed (lower case and line breaks included).
std::string makeMessage()
{
    constexpr std::string_view pieces[] = {"meet at ", "DOCK ", "0930", ", ", "bring 12 crates", ". ", "\r\n", "ETA: ",
                                           "$400", "? ", "'X' ", "ZULU-7 "};
    std::mt19937 random(2);
    std::string message;
    while (message.size() < MessageLength)
        message += pieces[random() % std::size(pieces)];
    message.resize(MessageLength);
    return message;
}

std::string encrypt(const std::string& message, const std::vector<std::string>& sendPad)
{
    std::string code = EncodeOTPText(WrapNumericFields(NormalizeOTPText(message)));
    std::vector<std::string> workingCopy = sendPad;
    std::string key;
    if (!TakeSendKey(workingCopy, code.size(), key))
        std::abort();
    AppendFiller(code, key.size());
    return FormatCipherText(SubtractKey(code, key), sendPad[0]);
}

std::string decrypt(const std::string& memoText, const std::vector<std::string>& receivePad)
{
    const CipherReading reading = ReadCipherText(RemoveLineBreakPairs(memoText), IndicatorLength(receivePad[0]));
    if (!IndicatorMatchesHeader(reading.pagePart, receivePad[0]))
        std::abort();
    std::vector<std::string> workingCopy = receivePad;
    std::string key;
    if (!TakeReceiveKey(workingCopy, reading.digits.size(), key))
        std::abort();
    return DecodeOTPDigits(AddKey(reading.digits, key));
}

void BM_Encrypt(benchmark::State& state)
{
    const std::vector<std::string> pad = makePad();
    const std::string message = makeMessage();
    for (auto _ : state)
        benchmark::DoNotOptimize(encrypt(message, pad));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_Encrypt)->Unit(benchmark::kMicrosecond);

void BM_Decrypt(benchmark::State& state)
{
    const std::vector<std::string> pad = makePad();
    const std::string message = makeMessage();
    const std::string cipherText = encrypt(message, pad) + "\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(decrypt(cipherText, pad));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
}
BENCHMARK(BM_Decrypt)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
