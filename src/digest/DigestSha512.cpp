/*
 * SHA-384 and SHA-512 share one engine with a 128-byte block. Init loads eight 64-bit initial
 * words. Update copies input into HashBlock and compresses each full block. Final pads, appends
 * the 128-bit bit count, compresses, writes six or eight state words big-endian and then wipes
 * everything. Calls must go Init, any number of Updates, then Final; Update or Final on an object
 * that was not started throws EDigestHash. CompressBlock leaves HashBlock all zero, and the
 * padding in finish depends on that.
 */
#include "DigestSha512.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <string_view>

namespace {

// Thrown by Update and finish when Init has not run, or when Final has already wiped the object.
constexpr const char* kNotInitialized = "Hash not initialized";

// Initial hash values, FIPS 180-4 sections 5.3.4 and 5.3.5.
constexpr std::array<std::uint64_t, 8> kSha384Initial = {
    0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
    0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4,
};
constexpr std::array<std::uint64_t, 8> kSha512Initial = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};

// Known answers: the standard's example digests of "abc" and of the
// 112-byte two-block message.
constexpr std::string_view kOneBlockMessage = "abc";
// These 112 bytes leave no room for the 16 length bytes after the marker, so they test the branch
// in finish that needs a second, padding-only block.
constexpr std::string_view kTwoBlockMessage =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

constexpr std::array<std::uint8_t, 48> kSha384Abc = {
    0xcb, 0x00, 0x75, 0x3f, 0x45, 0xa3, 0x5e, 0x8b,
    0xb5, 0xa0, 0x3d, 0x69, 0x9a, 0xc6, 0x50, 0x07,
    0x27, 0x2c, 0x32, 0xab, 0x0e, 0xde, 0xd1, 0x63,
    0x1a, 0x8b, 0x60, 0x5a, 0x43, 0xff, 0x5b, 0xed,
    0x80, 0x86, 0x07, 0x2b, 0xa1, 0xe7, 0xcc, 0x23,
    0x58, 0xba, 0xec, 0xa1, 0x34, 0xc8, 0x25, 0xa7,
};
// SHA-384 answers are 48 bytes: six of the eight state words.
constexpr std::array<std::uint8_t, 48> kSha384TwoBlock = {
    0x09, 0x33, 0x0c, 0x33, 0xf7, 0x11, 0x47, 0xe8,
    0x3d, 0x19, 0x2f, 0xc7, 0x82, 0xcd, 0x1b, 0x47,
    0x53, 0x11, 0x1b, 0x17, 0x3b, 0x3b, 0x05, 0xd2,
    0x2f, 0xa0, 0x80, 0x86, 0xe3, 0xb0, 0xf7, 0x12,
    0xfc, 0xc7, 0xc7, 0x1a, 0x55, 0x7e, 0x2d, 0xb9,
    0x66, 0xc3, 0xe9, 0xfa, 0x91, 0x74, 0x60, 0x39,
};
constexpr std::array<std::uint8_t, 64> kSha512Abc = {
    0xdd, 0xaf, 0x35, 0xa1, 0x93, 0x61, 0x7a, 0xba,
    0xcc, 0x41, 0x73, 0x49, 0xae, 0x20, 0x41, 0x31,
    0x12, 0xe6, 0xfa, 0x4e, 0x89, 0xa9, 0x7e, 0xa2,
    0x0a, 0x9e, 0xee, 0xe6, 0x4b, 0x55, 0xd3, 0x9a,
    0x21, 0x92, 0x99, 0x2a, 0x27, 0x4f, 0xc1, 0xa8,
    0x36, 0xba, 0x3c, 0x23, 0xa3, 0xfe, 0xeb, 0xbd,
    0x45, 0x4d, 0x44, 0x23, 0x64, 0x3c, 0xe8, 0x0e,
    0x2a, 0x9a, 0xc9, 0x4f, 0xa5, 0x4c, 0xa4, 0x9f,
};
constexpr std::array<std::uint8_t, 64> kSha512TwoBlock = {
    0x8e, 0x95, 0x9b, 0x75, 0xda, 0xe3, 0x13, 0xda,
    0x8c, 0xf4, 0xf7, 0x28, 0x14, 0xfc, 0x14, 0x3f,
    0x8f, 0x77, 0x79, 0xc6, 0xeb, 0x9f, 0x7f, 0xa1,
    0x72, 0x99, 0xae, 0xad, 0xb6, 0x88, 0x90, 0x18,
    0x50, 0x1d, 0x28, 0x9e, 0x49, 0x00, 0xf7, 0xe4,
    0x33, 0x1b, 0x99, 0xde, 0xc4, 0xb5, 0x43, 0x3a,
    0xc7, 0xd3, 0x29, 0xee, 0xb6, 0xdd, 0x26, 0x54,
    0x5e, 0x96, 0xe5, 0x5b, 0x87, 0x4b, 0xe9, 0x09,
};

// Hashes both standard messages with one object; this works because Final wipes the object and
// Init restarts it.
template <typename Hash, std::size_t N>
bool runSelfTest(const std::array<std::uint8_t, N>& oneBlock, const std::array<std::uint8_t, N>& twoBlock)
{
    std::array<std::uint8_t, N> out;
    // Zeroed first, so a Final that wrote nothing cannot match by leftover stack contents.
    FillBytes(out.data(), out.size(), 0);
    Hash hash;
    hash.Init();
    hash.UpdateString(kOneBlockMessage);
    hash.Final(out.data());
    // Compared now, before the second Final overwrites out.
    const bool first = out == oneBlock;
    hash.Init();
    hash.UpdateString(kTwoBlockMessage);
    hash.Final(out.data());
    return out == twoBlock && first;
}

// FIPS 180-4 section 4.1.3.
inline std::uint64_t Ch(std::uint64_t x, std::uint64_t y, std::uint64_t z)
{
    // Same function as (x AND y) XOR (NOT x AND z), one operation fewer.
    return z ^ (x & (y ^ z));
}

inline std::uint64_t Maj(std::uint64_t x, std::uint64_t y, std::uint64_t z)
{
    // Same function as (x AND y) XOR (x AND z) XOR (y AND z); the compiler
    // reuses x ^ y as the next round's y ^ z.
    return y ^ ((x ^ y) & (y ^ z));
}

inline std::uint64_t Sigma0(std::uint64_t x)
{
    // Three independent rotations: a nested form saves register copies but
    // makes a chain of three dependent ones, which costs more per round.
    return std::rotr(x, 28) ^ std::rotr(x, 34) ^ std::rotr(x, 39);
}

inline std::uint64_t Sigma1(std::uint64_t x)
{
    // Kept flat: it lies on the round's longest dependency chain.
    return std::rotr(x, 14) ^ std::rotr(x, 18) ^ std::rotr(x, 41);
}

// Message-schedule functions: the third term is a plain shift, not a rotation, unlike Sigma0 and
// Sigma1.
inline std::uint64_t sigma0(std::uint64_t x)
{
    return std::rotr(x, 1) ^ std::rotr(x, 8) ^ (x >> 7);
}

inline std::uint64_t sigma1(std::uint64_t x)
{
    return std::rotr(x, 19) ^ std::rotr(x, 61) ^ (x >> 6);
}

// One round, section 6.4.2 step 3, with the roles a..h passed in: only d and h
// are written, and the caller rotates the roles over its eight variables
// instead of moving them. T1 = x + s1 is summed with Sigma1(e) last, since
// that is the end of the longest dependency chain from one round to the next.
inline void Round(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& d,
                  std::uint64_t e, std::uint64_t f, std::uint64_t g, std::uint64_t& h,
                  std::uint64_t k, std::uint64_t w)
{
    // x is h + K_t + W_t + Ch(e,f,g); adding s1 gives T1.
    const std::uint64_t x = h + k + w + Ch(e, f, g);
    const std::uint64_t s1 = Sigma1(e);
    const std::uint64_t T2 = Sigma0(a) + Maj(a, b, c);
    // The variable that played d becomes the next round's e.
    d = (d + x) + s1; // d + T1
    // The variable that played h becomes the next round's a; all other roles only move, so nothing
    // else is written.
    h = (x + T2) + s1; // T1 + T2
}

// Converts through ByteSwap64 on little-endian hosts only; memcpy writes to an output that need
// not be aligned.
void storeBigEndian(std::uint8_t* out, std::uint64_t value)
{
    if constexpr (std::endian::native == std::endian::little)
        value = ByteSwap64(value);
    std::memcpy(out, &value, sizeof value);
}

} // namespace

// ---- TDigestSha512Base ----

TDigestSha512Base::TDigestSha512Base(QObject* owner)
    : TDigestHash(owner)
{
}

TDigestSha512Base::~TDigestSha512Base()
{
    wipeIfStarted();
}

// Clears the counts, the fill, the state and the block, so a new Init starts from zeros.
void TDigestSha512Base::Wipe()
{
    // FillBytes cannot be dropped as dead stores, even on an object about to die.
    FillBytes(&BitCountHigh, sizeof BitCountHigh, 0);
    FillBytes(&BitCountLow, sizeof BitCountLow, 0);
    FillBytes(&BlockFill, sizeof BlockFill, 0);
    FillBytes(HashState.data(), sizeof HashState, 0);
    FillBytes(HashBlock.data(), HashBlock.size(), 0);
    // Cleared last, so the destructor's wipeIfStarted and later Update or finish calls see the
    // object as not started.
    HashInitialized = false;
}

void TDigestSha512Base::Update(const void* Buffer, std::uint32_t Size)
{
    if (!HashInitialized)
        throw EDigestHash(kNotInitialized);

    // Size * 8 is formed in 64 bits, so any 32-bit Size counts right.
    const std::uint64_t bits = std::uint64_t{Size} << 3;
    BitCountLow += bits;
    // Unsigned wrap means a carry. For example, BitCountLow = 2^64 - 8 plus 16 bits gives 8, which
    // is below 16, so the high word gains one.
    if (BitCountLow < bits)
        ++BitCountHigh;

    // Every byte goes through HashBlock; a full block is compressed at once.
    const auto* in = static_cast<const std::uint8_t*>(Buffer);
    while (Size > 0) {
        // Bytes still free in the block; BlockFill stays below BlockSize between calls.
        const std::uint32_t room = BlockSize - BlockFill;
        // Fills the block; CompressBlock sets BlockFill back to 0, so BlockFill does not need to
        // be advanced here.
        if (Size >= room) {
            std::memcpy(HashBlock.data() + BlockFill, in, room);
            in += room;
            Size -= room;
            CompressBlock();
        } else {
            // Too little to fill the block: the bytes wait in HashBlock for the next Update or for
            // finish.
            std::memcpy(HashBlock.data() + BlockFill, in, Size);
            BlockFill += Size;
            Size = 0;
        }
    }
}

// Wipe first, so Init on a used or half-fed object behaves the same as Init on a fresh one.
void TDigestSha512Base::start(const std::array<std::uint64_t, 8>& initialHash)
{
    Wipe();
    HashState = initialHash;
    HashInitialized = true;
}

void TDigestSha512Base::finish(std::uint8_t* Digest, int wordCount)
{
    if (!HashInitialized)
        throw EDigestHash(kNotInitialized);
    // Holds because Update compresses as soon as a block is full.
    assert(BlockFill < BlockSize);

    // Padding, FIPS 180-4 section 5.1.2: the bytes behind the marker are
    // already zero (HashBlock is zero from BlockFill on).
    HashBlock[BlockFill] = 0x80;
    // The length takes bytes 112 to 127. With "abc", BlockFill is 3, so one block carries the
    // marker and the count 24. With 112 bytes, BlockFill is 112, so this block is compressed and a
    // zeroed second block carries the count 896.
    if (BlockFill >= BlockSize - 16)
        CompressBlock();
    // High word, then low word: a 128-bit big-endian length.
    storeBigEndian(HashBlock.data() + 112, BitCountHigh);
    storeBigEndian(HashBlock.data() + 120, BitCountLow);
    CompressBlock();

    // wordCount is 6 for SHA-384 (48 bytes) and 8 for SHA-512 (64 bytes), taken from the same
    // state.
    for (int i = 0; i < wordCount; ++i)
        storeBigEndian(Digest + 8 * i, HashState[static_cast<std::size_t>(i)]);
    // The object is not started after Final; it needs Init before it can be reused.
    Wipe();
}

void TDigestSha512Base::CompressBlock()
{
    // Reset here so that both Update and finish can start a new block right after compressing.
    BlockFill = 0;

    // Message schedule, FIPS 180-4 section 6.4.2 step 1: all 80 words first.
    std::uint64_t W[80];
    // Words 0 to 15 are the block read as big-endian 64-bit values.
    std::memcpy(W, HashBlock.data(), BlockSize);
    if constexpr (std::endian::native == std::endian::little) {
        for (int t = 0; t < 16; ++t)
            W[t] = ByteSwap64(W[t]);
    }
    // No unroll pragma here: unrolled, GCC keeps copies of the words in stack
    // slots outside W, where the wipe below does not reach them.
    for (int t = 16; t < 80; ++t)
        W[t] = sigma1(W[t - 2]) + W[t - 7] + sigma0(W[t - 15]) + W[t - 16];

    // Working variables; their roles a to h rotate from round to round instead of the values
    // moving between them.
    std::uint64_t v0 = HashState[0];
    std::uint64_t v1 = HashState[1];
    std::uint64_t v2 = HashState[2];
    std::uint64_t v3 = HashState[3];
    std::uint64_t v4 = HashState[4];
    std::uint64_t v5 = HashState[5];
    std::uint64_t v6 = HashState[6];
    std::uint64_t v7 = HashState[7];

    // Round t gives role r (a = 0 .. h = 7) to variable (r - t) mod 8.
    Round(v0, v1, v2, v3, v4, v5, v6, v7, 0x428a2f98d728ae22, W[0]);
    Round(v7, v0, v1, v2, v3, v4, v5, v6, 0x7137449123ef65cd, W[1]);
    Round(v6, v7, v0, v1, v2, v3, v4, v5, 0xb5c0fbcfec4d3b2f, W[2]);
    Round(v5, v6, v7, v0, v1, v2, v3, v4, 0xe9b5dba58189dbbc, W[3]);
    Round(v4, v5, v6, v7, v0, v1, v2, v3, 0x3956c25bf348b538, W[4]);
    Round(v3, v4, v5, v6, v7, v0, v1, v2, 0x59f111f1b605d019, W[5]);
    Round(v2, v3, v4, v5, v6, v7, v0, v1, 0x923f82a4af194f9b, W[6]);
    Round(v1, v2, v3, v4, v5, v6, v7, v0, 0xab1c5ed5da6d8118, W[7]);
    // Round 8 gives the roles out as round 0 did, since the pattern repeats every eight rounds.
    Round(v0, v1, v2, v3, v4, v5, v6, v7, 0xd807aa98a3030242, W[8]);
    Round(v7, v0, v1, v2, v3, v4, v5, v6, 0x12835b0145706fbe, W[9]);
    Round(v6, v7, v0, v1, v2, v3, v4, v5, 0x243185be4ee4b28c, W[10]);
    Round(v5, v6, v7, v0, v1, v2, v3, v4, 0x550c7dc3d5ffb4e2, W[11]);
    Round(v4, v5, v6, v7, v0, v1, v2, v3, 0x72be5d74f27b896f, W[12]);
    Round(v3, v4, v5, v6, v7, v0, v1, v2, 0x80deb1fe3b1696b1, W[13]);
    Round(v2, v3, v4, v5, v6, v7, v0, v1, 0x9bdc06a725c71235, W[14]);
    Round(v1, v2, v3, v4, v5, v6, v7, v0, 0xc19bf174cf692694, W[15]);
    Round(v0, v1, v2, v3, v4, v5, v6, v7, 0xe49b69c19ef14ad2, W[16]);
    Round(v7, v0, v1, v2, v3, v4, v5, v6, 0xefbe4786384f25e3, W[17]);
    Round(v6, v7, v0, v1, v2, v3, v4, v5, 0x0fc19dc68b8cd5b5, W[18]);
    Round(v5, v6, v7, v0, v1, v2, v3, v4, 0x240ca1cc77ac9c65, W[19]);
    Round(v4, v5, v6, v7, v0, v1, v2, v3, 0x2de92c6f592b0275, W[20]);
    Round(v3, v4, v5, v6, v7, v0, v1, v2, 0x4a7484aa6ea6e483, W[21]);
    Round(v2, v3, v4, v5, v6, v7, v0, v1, 0x5cb0a9dcbd41fbd4, W[22]);
    Round(v1, v2, v3, v4, v5, v6, v7, v0, 0x76f988da831153b5, W[23]);
    Round(v0, v1, v2, v3, v4, v5, v6, v7, 0x983e5152ee66dfab, W[24]);
    Round(v7, v0, v1, v2, v3, v4, v5, v6, 0xa831c66d2db43210, W[25]);
    Round(v6, v7, v0, v1, v2, v3, v4, v5, 0xb00327c898fb213f, W[26]);
    Round(v5, v6, v7, v0, v1, v2, v3, v4, 0xbf597fc7beef0ee4, W[27]);
    Round(v4, v5, v6, v7, v0, v1, v2, v3, 0xc6e00bf33da88fc2, W[28]);
    Round(v3, v4, v5, v6, v7, v0, v1, v2, 0xd5a79147930aa725, W[29]);
    Round(v2, v3, v4, v5, v6, v7, v0, v1, 0x06ca6351e003826f, W[30]);
    Round(v1, v2, v3, v4, v5, v6, v7, v0, 0x142929670a0e6e70, W[31]);
    Round(v0, v1, v2, v3, v4, v5, v6, v7, 0x27b70a8546d22ffc, W[32]);
    Round(v7, v0, v1, v2, v3, v4, v5, v6, 0x2e1b21385c26c926, W[33]);
    Round(v6, v7, v0, v1, v2, v3, v4, v5, 0x4d2c6dfc5ac42aed, W[34]);
    Round(v5, v6, v7, v0, v1, v2, v3, v4, 0x53380d139d95b3df, W[35]);
    Round(v4, v5, v6, v7, v0, v1, v2, v3, 0x650a73548baf63de, W[36]);
    Round(v3, v4, v5, v6, v7, v0, v1, v2, 0x766a0abb3c77b2a8, W[37]);
    Round(v2, v3, v4, v5, v6, v7, v0, v1, 0x81c2c92e47edaee6, W[38]);
    Round(v1, v2, v3, v4, v5, v6, v7, v0, 0x92722c851482353b, W[39]);
    Round(v0, v1, v2, v3, v4, v5, v6, v7, 0xa2bfe8a14cf10364, W[40]);
    Round(v7, v0, v1, v2, v3, v4, v5, v6, 0xa81a664bbc423001, W[41]);
    Round(v6, v7, v0, v1, v2, v3, v4, v5, 0xc24b8b70d0f89791, W[42]);
    Round(v5, v6, v7, v0, v1, v2, v3, v4, 0xc76c51a30654be30, W[43]);
    Round(v4, v5, v6, v7, v0, v1, v2, v3, 0xd192e819d6ef5218, W[44]);
    Round(v3, v4, v5, v6, v7, v0, v1, v2, 0xd69906245565a910, W[45]);
    Round(v2, v3, v4, v5, v6, v7, v0, v1, 0xf40e35855771202a, W[46]);
    Round(v1, v2, v3, v4, v5, v6, v7, v0, 0x106aa07032bbd1b8, W[47]);
    Round(v0, v1, v2, v3, v4, v5, v6, v7, 0x19a4c116b8d2d0c8, W[48]);
    Round(v7, v0, v1, v2, v3, v4, v5, v6, 0x1e376c085141ab53, W[49]);
    Round(v6, v7, v0, v1, v2, v3, v4, v5, 0x2748774cdf8eeb99, W[50]);
    Round(v5, v6, v7, v0, v1, v2, v3, v4, 0x34b0bcb5e19b48a8, W[51]);
    Round(v4, v5, v6, v7, v0, v1, v2, v3, 0x391c0cb3c5c95a63, W[52]);
    Round(v3, v4, v5, v6, v7, v0, v1, v2, 0x4ed8aa4ae3418acb, W[53]);
    Round(v2, v3, v4, v5, v6, v7, v0, v1, 0x5b9cca4f7763e373, W[54]);
    Round(v1, v2, v3, v4, v5, v6, v7, v0, 0x682e6ff3d6b2b8a3, W[55]);
    Round(v0, v1, v2, v3, v4, v5, v6, v7, 0x748f82ee5defb2fc, W[56]);
    Round(v7, v0, v1, v2, v3, v4, v5, v6, 0x78a5636f43172f60, W[57]);
    Round(v6, v7, v0, v1, v2, v3, v4, v5, 0x84c87814a1f0ab72, W[58]);
    Round(v5, v6, v7, v0, v1, v2, v3, v4, 0x8cc702081a6439ec, W[59]);
    Round(v4, v5, v6, v7, v0, v1, v2, v3, 0x90befffa23631e28, W[60]);
    Round(v3, v4, v5, v6, v7, v0, v1, v2, 0xa4506cebde82bde9, W[61]);
    Round(v2, v3, v4, v5, v6, v7, v0, v1, 0xbef9a3f7b2c67915, W[62]);
    Round(v1, v2, v3, v4, v5, v6, v7, v0, 0xc67178f2e372532b, W[63]);
    Round(v0, v1, v2, v3, v4, v5, v6, v7, 0xca273eceea26619c, W[64]);
    Round(v7, v0, v1, v2, v3, v4, v5, v6, 0xd186b8c721c0c207, W[65]);
    Round(v6, v7, v0, v1, v2, v3, v4, v5, 0xeada7dd6cde0eb1e, W[66]);
    Round(v5, v6, v7, v0, v1, v2, v3, v4, 0xf57d4f7fee6ed178, W[67]);
    Round(v4, v5, v6, v7, v0, v1, v2, v3, 0x06f067aa72176fba, W[68]);
    Round(v3, v4, v5, v6, v7, v0, v1, v2, 0x0a637dc5a2c898a6, W[69]);
    Round(v2, v3, v4, v5, v6, v7, v0, v1, 0x113f9804bef90dae, W[70]);
    Round(v1, v2, v3, v4, v5, v6, v7, v0, 0x1b710b35131c471b, W[71]);
    Round(v0, v1, v2, v3, v4, v5, v6, v7, 0x28db77f523047d84, W[72]);
    Round(v7, v0, v1, v2, v3, v4, v5, v6, 0x32caab7b40c72493, W[73]);
    Round(v6, v7, v0, v1, v2, v3, v4, v5, 0x3c9ebe0a15c9bebc, W[74]);
    Round(v5, v6, v7, v0, v1, v2, v3, v4, 0x431d67c49c100d4c, W[75]);
    Round(v4, v5, v6, v7, v0, v1, v2, v3, 0x4cc5d4becb3e42b6, W[76]);
    Round(v3, v4, v5, v6, v7, v0, v1, v2, 0x597f299cfc657e2a, W[77]);
    Round(v2, v3, v4, v5, v6, v7, v0, v1, 0x5fcb6fab3ad6faec, W[78]);
    // After 80 rounds, a multiple of 8, v0 holds a again and v7 holds h, so each vi adds to
    // HashState[i].
    Round(v1, v2, v3, v4, v5, v6, v7, v0, 0x6c44198c4a475817, W[79]);

    // The block's result is added word by word to the chaining state, modulo 2^64.
    HashState[0] += v0;
    HashState[1] += v1;
    HashState[2] += v2;
    HashState[3] += v3;
    HashState[4] += v4;
    HashState[5] += v5;
    HashState[6] += v6;
    HashState[7] += v7;

    // Clears the schedule and the block; finish relies on the block being zero after this.
    FillBytes(W, sizeof W, 0);
    FillBytes(HashBlock.data(), HashBlock.size(), 0);
}

// ---- TDigestSha384 ----

TDigestSha384::TDigestSha384(QObject* owner)
    : TDigestSha512Base(owner)
{
}

// Compares the "abc" and two-block known answers for SHA-384.
bool TDigestSha384::ClassSelfTest()
{
    return runSelfTest<TDigestSha384>(kSha384Abc, kSha384TwoBlock);
}

// Redefined here because the base versions call the base's static ClassAlgorithmId and friends,
// which would give -1, an empty name and false.
std::int32_t TDigestSha384::AlgorithmId() const { return ClassAlgorithmId(); }
std::string TDigestSha384::AlgorithmName() const { return std::string(ClassAlgorithmName()); }
std::int32_t TDigestSha384::DigestBits() const { return ClassDigestBits(); }
bool TDigestSha384::SelfTest() const { return ClassSelfTest(); }

// Loads the SHA-384 initial words; everything else starts at zero through Wipe.
void TDigestSha384::Init()
{
    start(kSha384Initial);
}

void TDigestSha384::Final(std::uint8_t* Digest)
{
    // Six words: SHA-384 truncates the 512-bit state to 384 bits.
    finish(Digest, 6);
}

// ---- TDigestSha512 ----

TDigestSha512::TDigestSha512(QObject* owner)
    : TDigestSha512Base(owner)
{
}

bool TDigestSha512::ClassSelfTest()
{
    // Compares the "abc" and two-block known answers for SHA-512.
    return runSelfTest<TDigestSha512>(kSha512Abc, kSha512TwoBlock);
}

// Overridden so the virtual queries return this class's static values, not the base's.
std::int32_t TDigestSha512::AlgorithmId() const { return ClassAlgorithmId(); }
std::string TDigestSha512::AlgorithmName() const { return std::string(ClassAlgorithmName()); }
std::int32_t TDigestSha512::DigestBits() const { return ClassDigestBits(); }
bool TDigestSha512::SelfTest() const { return ClassSelfTest(); }

void TDigestSha512::Init()
{
    // Loads the SHA-512 initial words; counts, fill and block start at zero through Wipe.
    start(kSha512Initial);
}

void TDigestSha512::Final(std::uint8_t* Digest)
{
    // All eight state words give the 64-byte digest.
    finish(Digest, 8);
}
