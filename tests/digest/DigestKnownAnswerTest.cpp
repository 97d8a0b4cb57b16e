// Published example digests of FIPS 180-4 (NIST's SHA-384 and SHA-512 examples).
#include "DigestTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// At 112 bytes, the 0x80 pad byte and the 16-byte length no longer fit in one 128-byte block, so
// both algorithms must pad into a second block.
constexpr std::string_view kTwoBlock =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// One published case: name labels failures through SCOPED_TRACE, and digestHex is compared with
// toHex output, so it must be written the way toHex writes it.
struct KnownAnswer {
    const char* name;
    Algo algo;
    std::string message;
    const char* digestHex;
};

// Covers both algorithms on one-block, two-block and empty messages; only SHA-512 gets the
// million-byte message, which passes through many full blocks.
const KnownAnswer kKnownAnswers[] = {
    {"FIPS 180-4 SHA-384 one-block example abc", Algo::Sha384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"FIPS 180-4 SHA-384 two-block example", Algo::Sha384, std::string(kTwoBlock),
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {"SHA-384 of the empty message", Algo::Sha384, "",
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {"FIPS 180-4 SHA-512 one-block example abc", Algo::Sha512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"FIPS 180-4 SHA-512 two-block example", Algo::Sha512, std::string(kTwoBlock),
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
     "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    {"SHA-512 of the empty message", Algo::Sha512, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
     "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {"SHA-512 of one million 'a' (NIST long message)", Algo::Sha512, std::string(1000000, 'a'),
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
     "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
};

// Returned through the common base so one loop drives both algorithms; any value other than
// Algo::Sha384 gets SHA-512.
std::unique_ptr<TDigestSha512Base> makeHash(Algo algo)
{
    if (algo == Algo::Sha384)
        return std::make_unique<TDigestSha384>();
    return std::make_unique<TDigestSha512>();
}

TEST(DigestKnownAnswer, PublishedDigests)
{
    for (const auto& row : kKnownAnswers) {
        SCOPED_TRACE(row.name);
        // A fresh object per row, so no state from an earlier row can leak into the next digest.
        auto hash = makeHash(row.algo);
        // Comparing hex strings rather than bytes makes gtest print the differing digits on
        // failure.
        EXPECT_EQ(row.digestHex, toHex(digestOf(*hash, row.message, digestSize(row.algo))));
    }
}

// "abc" split in every way the buffering can see it, zero-size calls included.
TEST(DigestKnownAnswer, AbcFedInPieces)
{
    // Zero-size pieces appear at the start, in the middle and at the end, where an empty call
    // might be mishandled.
    const std::vector<std::vector<std::string_view>> splits = {
        {"a", "bc"}, {"", "a", "", "", "b", "c", ""}, {"ab", "", "c"}, {"abc", ""},
    };
    TDigestSha512 whole;
    // The whole-message digest is itself checked against the published value in PublishedDigests.
    const Bytes expected = digestOf(whole, "abc", 64);
    for (const auto& pieces : splits) {
        TDigestSha512 hash;
        hash.Init();
        for (const auto piece : pieces)
            hash.UpdateString(piece);
        Bytes out(64);
        hash.Final(out.data());
        EXPECT_EQ(expected, out);
    }
}

TEST(DigestKnownAnswer, SelfTestsPass)
{
    // Both the class-level self test and the one called through an object must pass.
    EXPECT_TRUE(TDigestSha384::ClassSelfTest());
    EXPECT_TRUE(TDigestSha512::ClassSelfTest());
    EXPECT_TRUE(TDigestSha384().SelfTest());
    EXPECT_TRUE(TDigestSha512().SelfTest());
}

// Different initial values: SHA-384 is not a cut-down SHA-512.
TEST(DigestKnownAnswer, Sha384IsNotAPrefixOfSha512)
{
    TDigestSha384 h384;
    TDigestSha512 h512;
    const Bytes d384 = digestOf(h384, "abc", 48);
    const Bytes d512 = digestOf(h512, "abc", 64);
    // Only the first 48 bytes are compared, the length a truncation of SHA-512 would have.
    EXPECT_NE(d384, Bytes(d512.begin(), d512.begin() + 48));
}

TEST(DigestKnownAnswer, UpdateStringFeedsEveryByte)
{
    // A two-byte UTF-8 character and an embedded NUL are fed as they are stored.
    const std::string text("caf\xc3\xa9\0x", 7);
    TDigestSha512 hash;
    EXPECT_EQ(referenceDigest(Algo::Sha512, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
              digestOf(hash, text, 64));
}

} // namespace
