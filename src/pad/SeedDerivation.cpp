/*
 * Turns a password and the shared password into the decimal digits of a pad seed. DeriveSeed joins
 * the two byte strings and either converts them to digits at once or first hashes them with
 * SHA-512 into 128 hexadecimal characters, exchanges characters by the swap pairs, and then
 * converts that text. Each intermediate text is a SecretText, and the raw digest array is wiped
 * before returning.
 */
#include "SeedDerivation.h"

#include "DigestSha512.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <memory>

#include <strings.h>

namespace {

constexpr std::size_t kDigestBytes = 64;
constexpr char kHexDigits[] = "0123456789ABCDEF";

} // namespace

SecretText Sha512HexStr(std::string_view S, QObject* owner)
{
    std::array<std::uint8_t, kDigestBytes> digest;
    {
        // The digester exists only inside this block, so it is destroyed as soon as the digest has
        // been written out.
        auto hash = std::make_unique<TDigestSha512>(owner);
        hash->Init();
        hash->UpdateString(S);
        hash->Final(digest.data());
    }
    SecretText hex;
    hex.reserve(2 * kDigestBytes);
    for (const std::uint8_t byte : digest) {
        // High four bits first: the byte 0xA5 gives 'A' and then '5'.
        hex.push_back(kHexDigits[byte >> 4]);
        hex.push_back(kHexDigits[byte & 0x0F]);
    }
    explicit_bzero(digest.data(), digest.size());
    return hex;
}

void ScrambleEditText(std::span<char> Text, std::span<const SwapPair> Pairs)
{
    for (const SwapPair& pair : Pairs) {
        const auto a = static_cast<std::size_t>(pair.first);
        const auto b = static_cast<std::size_t>(pair.second);
        assert(a >= 1 && a <= Text.size() && b >= 1 && b <= Text.size());
        // With assertions off, a position outside 1..size is skipped instead of indexing past the
        // text.
        if (a < 1 || a > Text.size() || b < 1 || b > Text.size())
            continue;
        std::swap(Text[a - 1], Text[b - 1]);
    }
}

SecretText DigitsFromText(std::string_view S)
{
    SecretText digits;
    if (S.size() < 2)
        return digits;
    // No byte gives more than two digits, so the buffer never has to grow.
    digits.reserve(2 * (S.size() - 1));
    // The last byte is never used: both sides must leave out the same one.
    for (std::size_t i = 0; i + 1 < S.size(); ++i) {
        const auto c = static_cast<unsigned char>(S[i]);
        if (c == 0)
            continue;
        if (c >= '0' && c <= '9') {
            digits.push_back(static_cast<char>(c));
            continue;
        }
        // A non-digit byte always gives at least 9: 'A' (0x41) gives 1 + 9 = 10, written "10"; 'F'
        // gives "15"; '@' (0x40) gives the single digit "9".
        const unsigned value = (c & 0x0Fu) + 9;
        if (value >= 10)
            digits.push_back(static_cast<char>('0' + value / 10));
        digits.push_back(static_cast<char>('0' + value % 10));
    }
    return digits;
}

SecretText DeriveSeed(std::string_view P, std::string_view Q, bool H, std::span<const SwapPair> Pairs, QObject* owner)
{
    SecretText joined;
    joined.reserve(P.size() + Q.size());
    joined.append(P);
    joined.append(Q);
    // Without hashing, the seed comes straight from the password bytes and the pairs are ignored.
    if (!H)
        return DigitsFromText(joined.view());

    // The hexadecimal text and the digit string hold no blanks or control characters, so trimming them, as the
    // derivation's steps say, never changes them.
    SecretText hex = Sha512HexStr(joined.view(), owner);
    ScrambleEditText(std::span<char>(hex.data(), hex.size()), Pairs);
    return DigitsFromText(hex.view());
}
