// Key stream, digit rule, line format and argument reading, in-process.
#include "GeneratorArgs.h"
#include "PadDigitStream.h"
#include "PadLines.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::span<const std::uint8_t> asBytes(const std::string& s)
{
    // A view over the string's bytes with no copy, valid only while s lives unchanged.
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// OpenSSL's SP 800-56C one-step KDF (SSKDF) with SHA-512.
Bytes opensslSskdf(const std::string& z, std::string_view info, std::size_t size)
{
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "SSKDF", nullptr);
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    // The context holds its own reference to the KDF method, so the fetched handle can be freed at
    // once.
    EVP_KDF_free(kdf);
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA512"), 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(z.data()), z.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size()),
        OSSL_PARAM_construct_end(),
    };
    Bytes out(size);
    const int ok = EVP_KDF_derive(ctx, out.data(), out.size(), params);
    EVP_KDF_CTX_free(ctx);
    // A failed derive is reported here, and the zeroed buffer is still returned for the caller's
    // comparison.
    EXPECT_EQ(1, ok);
    return out;
}

// Seed lengths are 1, 10, 254, 22 and 18. The last holds bytes that are not digits, and its length
// is given so the string is taken byte for byte.
const std::vector<std::string> kSeeds = {
    "7",
    "0123456789",
    std::string(254, '9'),
    "1011121314151617181920",
    std::string("not \x01 only digits\xff", 18),
};

TEST(GeneratorKeyStream, AgreesWithOpensslSskdf)
{
    for (const auto& seed : kSeeds) {
        // Counts on both sides of 64 and 128 (the SHA-512 output size and its double) test the
        // step from one counter's hash to the next. 4097 tests a long run.
        for (const std::size_t n : {1u, 63u, 64u, 65u, 100u, 128u, 1000u, 4097u}) {
            SCOPED_TRACE(testing::Message() << "seed length " << seed.size() << ", " << n << " bytes");
            SskdfSha512Stream stream(asBytes(seed), kPadFixedInfo);
            Bytes ours(n);
            for (auto& b : ours)
                b = stream.nextByte();
            // The stream must equal SSKDF with info "OTP pad", so kPadFixedInfo has to hold
            // exactly those bytes.
            EXPECT_EQ(opensslSskdf(seed, "OTP pad", n), ours);
        }
    }
}

// Bytes 250..255 are skipped, the rest give byte mod 10.
TEST(GeneratorKeyStream, DigitsFollowTheByteRule)
{
    for (const auto& seed : kSeeds) {
        const Bytes bytes = opensslSskdf(seed, "OTP pad", 3000);
        std::string expected;
        for (const auto b : bytes)
            if (b < 250)
                expected += static_cast<char>('0' + b % 10);
        PadDigitStream digits(asBytes(seed));
        std::string ours;
        // Drawing just expected.size() digits keeps the run within the 3000 bytes generated above.
        for (std::size_t i = 0; i < expected.size(); ++i)
            ours += digits.nextDigit();
        EXPECT_EQ(expected, ours) << "seed length " << seed.size();
    }
}

std::string padText(const PadLayout& layout, const std::string& seed)
{
    PadDigitStream digits(asBytes(seed));
    std::string out;
    // Output may come in several chunks; appending them in order rebuilds the whole text.
    writePadLines(layout, digits, [&](std::span<const char> chunk) { out.append(chunk.data(), chunk.size()); });
    return out;
}

std::vector<std::string> splitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    // Lines are kept only up to the last CR LF, so text that does not end in one fails here.
    EXPECT_EQ(text.size(), start) << "text after the last CR LF";
    return lines;
}

TEST(GeneratorLines, PadWindowLayout)
{
    // 100 digits in groups of 5 make 20 groups, each a space and 5 digits, so each of the 12 lines
    // has 120 characters after its "k)" prefix.
    const std::string text = padText({100, 5, 12}, "31415926535");
    const auto lines = splitCrLf(text);
    ASSERT_EQ(12u, lines.size());
    const std::regex groups(R"(( [0-9]{5}){20})");
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string prefix = std::to_string(k + 1) + ")";
        ASSERT_EQ(prefix, lines[k].substr(0, prefix.size()));
        EXPECT_TRUE(std::regex_match(lines[k].substr(prefix.size()), groups)) << lines[k];
        EXPECT_EQ(prefix.size() + 120, lines[k].size());
    }
}

// Lines draw on one digit stream: no line repeats another's digits.
TEST(GeneratorLines, LinesContinueTheStream)
{
    const std::string seed = "2718281828";
    PadDigitStream digits(asBytes(seed));
    std::string expected;
    // Three lines of 100 digits use 300 digits; the lines, stripped of prefix and spaces, must be
    // exactly these in order.
    for (int i = 0; i < 300; ++i)
        expected += digits.nextDigit();
    std::string got;
    for (const auto& line : splitCrLf(padText({100, 5, 3}, seed))) {
        for (const char c : line.substr(line.find(')') + 1))
            if (c != ' ')
                got += c;
    }
    EXPECT_EQ(expected, got);
}

TEST(GeneratorLines, OtherGroupings)
{
    struct Row {
        PadLayout layout;
        const char* shape; // digits as 9
    };
    const Row rows[] = {
        {{7, 3, 1}, "1) 999 999 9"},
        {{5, 5, 1}, "1) 99999"},
        {{3, 10, 1}, "1) 999"},
        {{4, 1, 1}, "1) 9 9 9 9"},
    };
    for (const auto& row : rows) {
        std::string line = splitCrLf(padText(row.layout, "5")).at(0);
        // Index 3 skips "1) ", which holds because each layout has one line.
        for (std::size_t i = 3; i < line.size(); ++i)
            if (line[i] != ' ')
                line[i] = '9';
        EXPECT_EQ(row.shape, line);
    }
}

// ---- Arguments ----

ParsedArgs parse(std::vector<std::string_view> args)
{
    return parseArguments(args);
}

TEST(GeneratorArguments, PadWindowCommandLine)
{
    // Each value follows its option letter in the same word, and the seed is kept as raw bytes.
    const ParsedArgs p = parse({"-d100", "-s5", "-n12", "-r0123456789", "/tmp/x/OTP/sotpfile.txt"});
    ASSERT_TRUE(p.args) << p.error;
    EXPECT_EQ(100, p.args->layout.digits);
    EXPECT_EQ(5, p.args->layout.groupSize);
    EXPECT_EQ(12, p.args->layout.lineCount);
    EXPECT_FALSE(p.args->seedFromStdin);
    EXPECT_EQ("0123456789", std::string(reinterpret_cast<const char*>(p.args->seed.data()), p.args->seed.size()));
    EXPECT_EQ("/tmp/x/OTP/sotpfile.txt", p.args->path);

    // "-r-" asks for the seed on standard input, so the parsed seed stays empty; 999999 is
    // accepted where 1000000 is refused below.
    const ParsedArgs fromStdin = parse({"-d100", "-s5", "-n999999", "-r-", "pad.txt"});
    ASSERT_TRUE(fromStdin.args) << fromStdin.error;
    EXPECT_TRUE(fromStdin.args->seedFromStdin);
    EXPECT_TRUE(fromStdin.args->seed.empty());
}

TEST(GeneratorArguments, Refused)
{
    struct Row {
        const char* name;
        std::vector<std::string_view> args;
    };
    const Row rows[] = {
        {"nothing", {}},
        {"no path", {"-d100", "-s5", "-n3", "-r123"}},
        {"no seed", {"-d100", "-s5", "-n3", "p"}},
        {"empty seed", {"-d100", "-s5", "-n3", "-r", "p"}},
        {"no count", {"-d100", "-s5", "-r123", "p"}},
        {"count 0", {"-d100", "-s5", "-n0", "-r123", "p"}},
        {"count too large", {"-d100", "-s5", "-n1000000", "-r123", "p"}},
        {"count with sign", {"-d100", "-s5", "-n+3", "-r123", "p"}},
        {"count negative", {"-d100", "-s5", "-n-3", "-r123", "p"}},
        {"count not a number", {"-d100", "-s5", "-n3x", "-r123", "p"}},
        {"count as a separate word", {"-d100", "-s5", "-n", "3", "-r123", "p"}},
        {"digits 0", {"-d0", "-s5", "-n3", "-r123", "p"}},
        {"group size 0", {"-d100", "-s0", "-n3", "-r123", "p"}},
        {"huge digits", {"-d99999999999", "-s5", "-n3", "-r123", "p"}},
        {"unknown option", {"-d100", "-s5", "-n3", "-x1", "-r123", "p"}},
        {"lone minus", {"-d100", "-s5", "-n3", "-", "-r123", "p"}},
        {"option twice", {"-d100", "-s5", "-n3", "-n4", "-r123", "p"}},
        {"seed twice", {"-d100", "-s5", "-n3", "-r1", "-r-", "p"}},
        {"two paths", {"-d100", "-s5", "-n3", "-r123", "p", "q"}},
        {"empty word", {"-d100", "-s5", "-n3", "-r123", "", "p"}},
    };
    for (const auto& row : rows) {
        const ParsedArgs p = parse(row.args);
        EXPECT_FALSE(p.args) << row.name;
        EXPECT_FALSE(p.error.empty()) << row.name;
        // No error message may repeat the seed 123.
        EXPECT_EQ(std::string::npos, p.error.find("123")) << row.name << ": " << p.error;
    }
}

} // namespace
