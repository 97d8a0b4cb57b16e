// Agreement with OpenSSL on every short length and on long messages, fed whole,
// in random pieces (empty ones included) and after a restart.
#include "DigestTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

Bytes randomBytes(std::mt19937_64& rng, std::size_t size)
{
    Bytes b(size);
    for (auto& byte : b)
        byte = static_cast<std::uint8_t>(rng());
    return b;
}

template <typename Hash>
Bytes hashWhole(const Bytes& m)
{
    Hash hash;
    hash.Init();
    hash.Update(m.data(), static_cast<std::uint32_t>(m.size()));
    Bytes out(Hash::ClassDigestBits() / 8);
    hash.Final(out.data());
    return out;
}

// Random piece sizes up to maxPiece, with about one piece in five empty;
// starts from a restart that must discard earlier input.
template <typename Hash>
Bytes hashInPieces(const Bytes& m, std::mt19937_64& rng, std::size_t maxPiece)
{
    Hash hash;
    hash.Init();
    const Bytes junk = randomBytes(rng, rng() % 300);
    hash.Update(junk.data(), static_cast<std::uint32_t>(junk.size()));
    hash.Init();
    std::size_t pos = 0;
    while (pos < m.size()) {
        std::size_t piece = rng() % 5 == 0 ? 0 : 1 + rng() % maxPiece;
        piece = std::min(piece, m.size() - pos);
        hash.Update(m.data() + pos, static_cast<std::uint32_t>(piece));
        pos += piece;
    }
    hash.Update(m.data(), 0);
    Bytes out(Hash::ClassDigestBits() / 8);
    hash.Final(out.data());
    return out;
}

template <typename Hash>
void checkAgainstOpenssl(Algo algo, const Bytes& m, std::mt19937_64& rng, std::size_t maxPiece)
{
    const Bytes expected = referenceDigest(algo, m.data(), m.size());
    EXPECT_EQ(expected, hashWhole<Hash>(m)) << algoName(algo) << " whole, length " << m.size();
    EXPECT_EQ(expected, hashInPieces<Hash>(m, rng, maxPiece)) << algoName(algo) << " in pieces, length " << m.size();
}

TEST(DigestAgreement, EveryLengthUpTo300)
{
    std::mt19937_64 rng(20240601);
    for (std::size_t length = 0; length <= 300; ++length) {
        const Bytes m = randomBytes(rng, length);
        checkAgainstOpenssl<TDigestSha512>(Algo::Sha512, m, rng, 150);
        checkAgainstOpenssl<TDigestSha384>(Algo::Sha384, m, rng, 150);
    }
}

TEST(DigestAgreement, LongMessages)
{
    std::mt19937_64 rng(7);
    for (const std::size_t length : {std::size_t{1} << 20, (std::size_t{1} << 20) + 111, std::size_t{200003}}) {
        const Bytes m = randomBytes(rng, length);
        checkAgainstOpenssl<TDigestSha512>(Algo::Sha512, m, rng, 5000);
        checkAgainstOpenssl<TDigestSha384>(Algo::Sha384, m, rng, 5000);
    }
}

// All-ones bytes exercise the carries of every 64-bit addition.
TEST(DigestAgreement, AllOnesAndAllZeroBlocks)
{
    std::mt19937_64 rng(3);
    for (const std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0xff}}) {
        for (const std::size_t length : {std::size_t{128}, std::size_t{256}, std::size_t{1000}}) {
            checkAgainstOpenssl<TDigestSha512>(Algo::Sha512, Bytes(length, fill), rng, 64);
            checkAgainstOpenssl<TDigestSha384>(Algo::Sha384, Bytes(length, fill), rng, 64);
        }
    }
}

} // namespace
