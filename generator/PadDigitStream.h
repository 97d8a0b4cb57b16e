#pragma once

#include "DigestSha512.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

/// FixedInfo of the pad key derivation.
inline constexpr std::string_view kPadFixedInfo = "OTP pad";

/// The one-step key derivation of NIST SP 800-56C rev. 2 (section 4.1) with
/// H = SHA-512, as an endless byte stream: the blocks
/// SHA-512(counter || Z || FixedInfo) for counter = 1, 2, ... (32 bits, big-endian).
/// Keeps a view of Z and FixedInfo: both must outlive the stream.
class SskdfSha512Stream
{
public:
    SskdfSha512Stream(std::span<const std::uint8_t> z, std::string_view fixedInfo);
    ~SskdfSha512Stream();
    SskdfSha512Stream(const SskdfSha512Stream&) = delete;
    SskdfSha512Stream& operator=(const SskdfSha512Stream&) = delete;

    /// Next byte; throws std::length_error once the 32-bit counter is used up.
    std::uint8_t nextByte();

private:
    void nextBlock();

    std::span<const std::uint8_t> m_z;
    std::string_view m_fixedInfo;
    std::uint32_t m_counter = 0;
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_used = 64;
    TDigestSha512 m_hash;
};

/// Uniform decimal digits from the key stream of a seed: each byte below 250
/// gives the digit (byte mod 10); bytes 250..255 are skipped.
class PadDigitStream
{
public:
    explicit PadDigitStream(std::span<const std::uint8_t> seed);

    /// Next digit as a character '0'..'9'.
    char nextDigit();

private:
    SskdfSha512Stream m_bytes;
};
