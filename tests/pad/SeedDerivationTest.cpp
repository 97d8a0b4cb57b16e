/*
 * Checks the steps of seed derivation against independent references. DeriveSeed joins the two
 * passwords and, without hashing, just turns them into digits. With hashing it takes the
 * upper-case SHA-512 hex of the joined text, applies the swap pairs to those 128 characters, and
 * turns all but the last character into digits. DigitsFromText and ScrambleEditText are each
 * checked on tables, and Sha512HexStr against published digests and OpenSSL. SecretText, the type
 * the results come in, is checked for growth and moves.
 */
#include "SeedDerivation.h"

#include <QObject>

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <string>
#include <vector>

namespace {

/// The digest as OpenSSL computes it, in upper-case hexadecimal.
std::string referenceHex(std::string_view text)
{
    // The digest is computed by OpenSSL, apart from the code under test, so the two can be
    // compared.
    unsigned char digest[SHA512_DIGEST_LENGTH];
    SHA512(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : digest) {
        // The high nibble comes first, so byte 0x3A gives "3A".
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

/// The seed of a hexadecimal text: digits stay, A to F become 10 to 15, the last character is left out.
std::string referenceSeedOfHex(const std::string& hex)
{
    std::string seed;
    // The test i + 1 < size leaves the last character out and handles an empty text. For example,
    // "A1F" gives "10" then "1", so "101".
    for (std::size_t i = 0; i + 1 < hex.size(); ++i)
        seed += hex[i] <= '9' ? std::string(1, hex[i]) : std::to_string(hex[i] - 'A' + 10);
    return seed;
}

bool allDigits(std::string_view text)
{
    // An empty text counts as not all digits, so an empty seed fails the check.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

TEST(DigitsFromText, Table)
{
    struct Case {
        const char* name;
        std::string text;
        std::string digits;
    };
    const Case cases[] = {
        {"letters, last unused", "abc", "1011"},
        {"upper, blank, digit", "Ab 7x", "101197"},
        {"two-byte letter", "\xC3\xA9!", "1218"},
        {"empty", "", ""},
        {"one byte", "Z", ""},
        {"low bits 0 and 15", "P/O?", "92424"},
        {"byte 0 gives nothing", std::string("a\0b1", 4), "1011"},
        {"digits stay", "90127", "9012"},
        {"hex letters", "ABCDEF0", "101112131415"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.digits, DigitsFromText(c.text).view()) << c.name;
}

TEST(ScrambleEditText, Table)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<SwapPair> pairs;
        std::string result;
    };
    const Case cases[] = {
        {"two pairs in order", "ABCDEF", {{1, 3}, {2, 4}}, "CDABEF"},
        {"first pair only", "ABCDEF", {{1, 3}}, "CBADEF"},
        {"order matters", "ABCDEF", {{1, 2}, {2, 3}}, "BCADEF"},
        {"same pair twice restores", "ABCDEF", {{2, 5}, {2, 5}}, "ABCDEF"},
        {"equal positions", "ABCDEF", {{4, 4}}, "ABCDEF"},
        {"reversed pair", "ABCDEF", {{6, 1}}, "FBCDEA"},
        {"no pairs", "ABCDEF", {}, "ABCDEF"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ScrambleEditText(text, c.pairs);
        EXPECT_EQ(c.result, text) << c.name;
    }
}

TEST(Sha512HexStr, KnownDigests)
{
    struct Case {
        const char* name;
        std::string text;
        const char* hex;
    };
    const Case cases[] = {
        {"FIPS 180-4 one-block example \"abc\"", "abc",
         "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
         "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
        {"empty text", "",
         "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE"
         "47D0D13C5D85F2B0FF8318D2877EEC2F63B931BD47417A81A538327AF927DA3E"},
        {"FIPS 180-4 two-block example",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "8E959B75DAE313DA8CF4F72814FC143F8F7779C6EB9F7FA17299AEADB6889018"
         "501D289E4900F7E4331B99DEC4B5433AC7D329EEB6DD26545E96E55B874BE909"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hex, Sha512HexStr(c.text).view()) << c.name;
}

TEST(Sha512HexStr, AgreesWithOpenSslAcrossBlockBoundaries)
{
    // A SHA-512 block is 128 bytes, and padding needs 17 more bytes. So 111 bytes still fit in one
    // block, 112 need two, and 127, 128 and 129 straddle the block edge.
    for (std::size_t length : {1u, 55u, 111u, 112u, 127u, 128u, 129u, 255u, 1000u}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>((i * 37 + 11) & 0xFF);
        EXPECT_EQ(referenceHex(text), Sha512HexStr(text).view()) << length << " bytes";
    }
}

TEST(Sha512HexStr, HashObjectIsGoneWhenTheResultIsBack)
{
    QObject owner;
    // The owner must be left without children once the call returns, so nothing the call parents
    // to it outlives the result. 128 characters is the 64-byte digest in hex.
    const SecretText hex = Sha512HexStr("password1shared", &owner);
    EXPECT_EQ(128u, hex.size());
    EXPECT_TRUE(owner.children().isEmpty());
}

TEST(DeriveSeed, WithoutHashingThePatternPlaysNoPartAndTheLastByteIsUnused)
{
    const std::vector<SwapPair> pattern = {{1, 2}, {3, 9}};
    const SecretText plain = DeriveSeed("alpha", "secret", false, {});
    EXPECT_EQ(DigitsFromText("alphasecret").view(), plain.view());
    EXPECT_EQ(plain.view(), DeriveSeed("alpha", "secret", false, pattern).view());
    // Shared passwords differing only in their last character give the same seed.
    EXPECT_EQ(plain.view(), DeriveSeed("alpha", "secreT", false, {}).view());
    EXPECT_GE(plain.size(), 9u);
}

TEST(DeriveSeed, WithHashing)
{
    const std::string hex = referenceHex("alphasecret");
    std::string swapped = hex;
    // The pair (1,128) counts from 1, so it swaps the indices 0 and 127 of the hex.
    std::swap(swapped[0], swapped[127]);

    struct Case {
        const char* name;
        std::vector<SwapPair> pairs;
        std::string seed;
    };
    const Case cases[] = {
        {"empty pattern", {}, referenceSeedOfHex(hex)},
        {"pair (1,128) drops the first character instead of the last", {{1, 128}}, referenceSeedOfHex(swapped)},
        {"pair given twice", {{5, 70}, {5, 70}}, referenceSeedOfHex(hex)},
    };
    for (const Case& c : cases) {
        const SecretText seed = DeriveSeed("alpha", "secret", true, c.pairs);
        EXPECT_EQ(c.seed, seed.view()) << c.name;
        EXPECT_TRUE(allDigits(seed.view())) << c.name;
        // 127 of the 128 hex characters are kept, and each gives one or two digits, hence 127 to
        // 254.
        EXPECT_GE(seed.size(), 127u) << c.name;
        EXPECT_LE(seed.size(), 254u) << c.name;
    }
}

TEST(DeriveSeed, OnlyTheJoinedTextCounts)
{
    for (const bool hashing : {false, true}) {
        // Both pairs join to "abcdefghijk", but swapping the order changes the joined text.
        EXPECT_EQ(DeriveSeed("abcde", "fghijk", hashing, {}).view(), DeriveSeed("abcdefg", "hijk", hashing, {}).view());
        EXPECT_NE(DeriveSeed("abcde", "fghijk", hashing, {}).view(), DeriveSeed("fghijk", "abcde", hashing, {}).view());
    }
}

TEST(DeriveSeed, CorrespondentsGetCrossedSeeds)
{
    // One side sends with P and receives with R; the other sends with R and receives with P.
    const std::vector<SwapPair> pattern = {{3, 77}, {128, 1}};
    const std::string P = "p\xC3\xA4ssword", R = "receive!", Q = "shared secret";
    for (const bool hashing : {false, true}) {
        const SecretText sendA = DeriveSeed(P, Q, hashing, pattern);
        const SecretText receiveA = DeriveSeed(R, Q, hashing, pattern);
        const SecretText sendB = DeriveSeed(R, Q, hashing, pattern);
        const SecretText receiveB = DeriveSeed(P, Q, hashing, pattern);
        // The seed depends only on the joined text and the pattern, so one side's sending seed is
        // the other's receiving seed.
        EXPECT_EQ(sendA.view(), receiveB.view());
        EXPECT_EQ(receiveA.view(), sendB.view());
        EXPECT_NE(sendA.view(), receiveA.view());
        EXPECT_TRUE(allDigits(sendA.view()));
    }
}

TEST(SecretText, GrowsAndMovesWithoutLosingBytes)
{
    SecretText text("ab");
    // 100 pushes beyond the first two bytes force the text to grow more than once, so the check
    // covers bytes carried through growth.
    for (int i = 0; i < 100; ++i)
        text.push_back(static_cast<char>('0' + i % 10));
    EXPECT_EQ(102u, text.size());
    SecretText moved = std::move(text);
    EXPECT_TRUE(text.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
    EXPECT_EQ("ab0123456789", moved.view().substr(0, 12));
    moved.clear();
    EXPECT_TRUE(moved.empty());
}

} // namespace
