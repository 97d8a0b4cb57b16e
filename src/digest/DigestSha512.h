#pragma once

#include "DigestBase.h"

#include <array>
#include <cstdint>

/// Buffering, length count and block compression shared by SHA-384 and
/// SHA-512 (FIPS 180-4). An object of this class itself is never started:
/// its Init and Final are the base's empty ones.
class TDigestSha512Base : public TDigestHash
{
    Q_OBJECT

public:
    static constexpr std::uint32_t BlockSize = 128;

    explicit TDigestSha512Base(QObject* owner = nullptr);
    ~TDigestSha512Base() override;

    /// Zeroes every field and leaves the object not started; valid in any state.
    void Wipe() override;
    /// Throws EDigestHash "Hash not initialized" on an object that was not started.
    void Update(const void* Buffer, std::uint32_t Size) override;

protected:
    /// Loads the class's initial hash value and starts the object.
    void start(const std::array<std::uint64_t, 8>& initialHash);
    /// Pads, compresses and writes the first wordCount chaining words big-endian.
    void finish(std::uint8_t* Digest, int wordCount);

    // 128-bit count of message bits since Init.
    std::uint64_t BitCountHigh = 0;
    std::uint64_t BitCountLow = 0;
    /// Bytes waiting at the start of HashBlock; HashBlock is zero from here on.
    std::uint32_t BlockFill = 0;
    /// H0..H7, held as numbers.
    std::array<std::uint64_t, 8> HashState{};
    std::array<std::uint8_t, BlockSize> HashBlock{};

private:
    /// Folds HashBlock into HashState (FIPS 180-4 section 6.4.2), then zeroes
    /// HashBlock and BlockFill.
    void CompressBlock();
};

/// SHA-384: FIPS 180-4 section 6.5.
class TDigestSha384 : public TDigestSha512Base
{
    Q_OBJECT

public:
    explicit TDigestSha384(QObject* owner = nullptr);

    static constexpr std::int32_t ClassAlgorithmId() { return 29; }
    static constexpr std::string_view ClassAlgorithmName() { return "SHA384"; }
    static constexpr std::int32_t ClassDigestBits() { return 384; }
    /// Known-answer tests on the standard's "abc" and two-block examples.
    static bool ClassSelfTest();

    std::int32_t AlgorithmId() const override;
    std::string AlgorithmName() const override;
    std::int32_t DigestBits() const override;
    bool SelfTest() const override;
    void Init() override;
    /// Writes 48 bytes; throws EDigestHash on an object that was not started.
    void Final(std::uint8_t* Digest) override;
};

/// SHA-512: FIPS 180-4 section 6.4.
class TDigestSha512 : public TDigestSha512Base
{
    Q_OBJECT

public:
    explicit TDigestSha512(QObject* owner = nullptr);

    static constexpr std::int32_t ClassAlgorithmId() { return 30; }
    static constexpr std::string_view ClassAlgorithmName() { return "SHA512"; }
    static constexpr std::int32_t ClassDigestBits() { return 512; }
    /// Known-answer tests on the standard's "abc" and two-block examples.
    static bool ClassSelfTest();

    std::int32_t AlgorithmId() const override;
    std::string AlgorithmName() const override;
    std::int32_t DigestBits() const override;
    bool SelfTest() const override;
    void Init() override;
    /// Writes 64 bytes; throws EDigestHash on an object that was not started.
    void Final(std::uint8_t* Digest) override;
};

/// X with its eight bytes in reverse order.
constexpr std::uint64_t ByteSwap64(std::uint64_t X)
{
    return __builtin_bswap64(X);
}
