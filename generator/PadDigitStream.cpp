#include "PadDigitStream.h"

#include <stdexcept>
#include <string.h>

SskdfSha512Stream::SskdfSha512Stream(std::span<const std::uint8_t> z, std::string_view fixedInfo)
    : m_z(z)
    , m_fixedInfo(fixedInfo)
{
}

SskdfSha512Stream::~SskdfSha512Stream()
{
    explicit_bzero(m_block.data(), m_block.size());
}

std::uint8_t SskdfSha512Stream::nextByte()
{
    if (m_used == m_block.size())
        nextBlock();
    return m_block[m_used++];
}

void SskdfSha512Stream::nextBlock()
{
    // SP 800-56C allows at most 2^32 - 1 blocks.
    if (m_counter == 0xffffffffu)
        throw std::length_error("key stream exhausted");
    ++m_counter;
    const std::uint8_t counter[4] = {
        static_cast<std::uint8_t>(m_counter >> 24), static_cast<std::uint8_t>(m_counter >> 16),
        static_cast<std::uint8_t>(m_counter >> 8), static_cast<std::uint8_t>(m_counter)};
    m_hash.Init();
    m_hash.Update(counter, sizeof counter);
    // The seed is bounded far below 4 GiB by the argument reader.
    m_hash.Update(m_z.data(), static_cast<std::uint32_t>(m_z.size()));
    m_hash.UpdateString(m_fixedInfo);
    m_hash.Final(m_block.data());
    m_used = 0;
}

PadDigitStream::PadDigitStream(std::span<const std::uint8_t> seed)
    : m_bytes(seed, kPadFixedInfo)
{
}

char PadDigitStream::nextDigit()
{
    // 250 = 25 * 10: keeping only bytes below it makes every digit equally likely.
    for (;;) {
        const std::uint8_t b = m_bytes.nextByte();
        if (b < 250)
            return static_cast<char>('0' + b % 10);
    }
}
