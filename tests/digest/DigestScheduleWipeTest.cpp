// The message schedule of a compression lives only in the array that is
// cleared at its end: no schedule word is left in the stack memory the call
// used (a compiler that copies the words into other stack slots, say after
// unrolling the schedule loop, would leave them there).
#include "DigestTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <unordered_set>

namespace {

constexpr std::size_t kBlockSize = 128;
// Far deeper than the frames of Update, Final and the compression together.
constexpr std::size_t kStackSpan = 16 * 1024;

std::uint64_t loadBigEndian(const std::uint8_t* p)
{
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i)
        w = (w << 8) | p[i];
    return w;
}

// FIPS 180-4 section 6.4.2 step 1, the 80 words of one block. Not inlined,
// so that no register of the test's own frame keeps a word that a call
// under test could save on the stack.
[[gnu::noinline]] std::array<std::uint64_t, 80> scheduleOf(const std::uint8_t* block)
{
    const auto s0 = [](std::uint64_t x) { return std::rotr(x, 1) ^ std::rotr(x, 8) ^ (x >> 7); };
    const auto s1 = [](std::uint64_t x) { return std::rotr(x, 19) ^ std::rotr(x, 61) ^ (x >> 6); };
    std::array<std::uint64_t, 80> w{};
    for (std::size_t t = 0; t < 16; ++t)
        w[t] = loadBigEndian(block + 8 * t);
    for (std::size_t t = 16; t < 80; ++t)
        w[t] = s1(w[t - 2]) + w[t - 7] + s0(w[t - 15]) + w[t - 16];
    return w;
}

// The blocks a message is compressed as, FIPS 180-4 section 5.1.2.
std::vector<Bytes> paddedBlocks(const Bytes& message)
{
    Bytes padded = message;
    padded.push_back(0x80);
    while (padded.size() % kBlockSize != kBlockSize - 16)
        padded.push_back(0);
    const std::uint64_t bits = std::uint64_t{message.size()} * 8;
    for (int i = 0; i < 8; ++i)
        padded.push_back(0);
    for (int i = 7; i >= 0; --i)
        padded.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    std::vector<Bytes> blocks;
    for (std::size_t at = 0; at < padded.size(); at += kBlockSize)
        blocks.emplace_back(padded.begin() + static_cast<std::ptrdiff_t>(at),
                            padded.begin() + static_cast<std::ptrdiff_t>(at + kBlockSize));
    return blocks;
}

// Only words that cannot turn up on the stack by chance (zero words of the
// padding, small counts) are looked for.
[[gnu::noinline]] std::unordered_set<std::uint64_t> distinctiveWords(const std::vector<Bytes>& blocks)
{
    std::unordered_set<std::uint64_t> words;
    for (const auto& block : blocks)
        for (const auto w : scheduleOf(block.data()))
            if (std::popcount(w) >= 16 && std::popcount(w) <= 48)
                words.insert(w);
    return words;
}

// The three steps below are called from one frame, one after the other, so
// that the area of the first and the last covers the frames of the second.
[[gnu::noinline]] void clearStack()
{
    alignas(16) unsigned char area[kStackSpan];
    std::memset(area, 0, sizeof area);
    __asm__ __volatile__("" : : "r"(area) : "memory");
}

[[gnu::noinline]] Bytes copyStack()
{
    alignas(16) unsigned char area[kStackSpan];
    // What is in area now is what earlier calls left there.
    __asm__ __volatile__("" : : "r"(area) : "memory");
    return Bytes(area, area + sizeof area);
}

std::size_t wordsFound(const Bytes& stack, const std::unordered_set<std::uint64_t>& words)
{
    std::unordered_set<std::uint64_t> found;
    for (std::size_t at = 0; at + 8 <= stack.size(); ++at) {
        std::uint64_t w = 0;
        std::memcpy(&w, stack.data() + at, 8);
        // A message word may also lie there as loaded, before its byte swap.
        for (const auto candidate : {w, ByteSwap64(w)})
            if (words.contains(candidate))
                found.insert(candidate);
    }
    return found.size();
}

[[gnu::noinline]] void updateOnly(TDigestSha512& hash, const Bytes& message)
{
    hash.Update(message.data(), static_cast<std::uint32_t>(message.size()));
}

[[gnu::noinline]] void updateAndFinal(TDigestSha512& hash, const Bytes& message)
{
    std::uint8_t digest[64];
    hash.Update(message.data(), static_cast<std::uint32_t>(message.size()));
    hash.Final(digest);
    __asm__ __volatile__("" : : "r"(digest) : "memory");
}

// Shows that the scan sees what a call leaves behind: a schedule kept in a
// local array that nobody clears.
[[gnu::noinline]] void unclearedCopy(TDigestSha512&, const Bytes& message)
{
    std::uint64_t schedule[80];
    const auto w = scheduleOf(message.data());
    std::memcpy(schedule, w.data(), sizeof schedule);
    __asm__ __volatile__("" : : "r"(schedule) : "memory");
}

Bytes patterned(std::size_t size)
{
    Bytes m(size);
    for (std::size_t i = 0; i < size; ++i)
        m[i] = static_cast<std::uint8_t>(i * 167 + 29);
    return m;
}

struct WipeRow {
    const char* name;
    void (*run)(TDigestSha512&, const Bytes&);
    Bytes message;
    // The blocks the run compresses: the message's whole blocks, or its padded ones.
    bool padded;
    bool leftBehind;
};

TEST(DigestScheduleWipe, NoScheduleWordLeftOnTheStack)
{
#ifndef __OPTIMIZE__
    GTEST_SKIP() << "unoptimised code copies every value through stack slots of its own";
#endif
    const WipeRow rows[] = {
        {"uncleared local copy (the scan works)", unclearedCopy, patterned(kBlockSize), false, true},
        {"one block through Update", updateOnly, patterned(kBlockSize), false, false},
        {"three blocks through Update", updateOnly, patterned(3 * kBlockSize), false, false},
        {"last block through Final", updateAndFinal, patterned(100), true, false},
        {"two blocks through Final, the marker in the first", updateAndFinal, patterned(112), true, false},
    };
    // The object lives in this frame, above the scanned area, and is made and
    // started outside the scan: what its construction and destruction do
    // with the heap is not the compression's. A first digest binds every
    // library call the runs make.
    TDigestSha512 hash;
    digestOf(hash, "warm-up", 64);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hash.Init();
        std::vector<Bytes> blocks;
        if (row.padded) {
            blocks = paddedBlocks(row.message);
        } else {
            for (std::size_t at = 0; at + kBlockSize <= row.message.size(); at += kBlockSize)
                blocks.emplace_back(row.message.begin() + static_cast<std::ptrdiff_t>(at),
                                    row.message.begin() + static_cast<std::ptrdiff_t>(at + kBlockSize));
        }
        const auto words = distinctiveWords(row.leftBehind ? std::vector<Bytes>{blocks.front()} : blocks);
        ASSERT_GT(words.size(), 64u);

        clearStack();
        row.run(hash, row.message);
        const Bytes stack = copyStack();

        if (row.leftBehind)
            EXPECT_EQ(words.size(), wordsFound(stack, words));
        else
            EXPECT_EQ(0u, wordsFound(stack, words));
    }
}

} // namespace
