#include "DigestBase.h"

#include <cstring>

TDigestHash::TDigestHash(QObject* owner)
    : QObject(owner)
{
}

TDigestHash::~TDigestHash()
{
    wipeIfStarted();
}

std::int32_t TDigestHash::AlgorithmId() const
{
    return ClassAlgorithmId();
}

std::string TDigestHash::AlgorithmName() const
{
    return std::string(ClassAlgorithmName());
}

std::int32_t TDigestHash::DigestBits() const
{
    return ClassDigestBits();
}

bool TDigestHash::SelfTest() const
{
    return ClassSelfTest();
}

void TDigestHash::Init() {}

void TDigestHash::Final(std::uint8_t*) {}

void TDigestHash::Wipe() {}

void TDigestHash::Update(const void*, std::uint32_t) {}

void TDigestHash::UpdateString(std::string_view S)
{
    // One call for any text below 4 GiB; a longer one goes in pieces, since
    // Size is 32 bits.
    constexpr std::size_t kMaxPiece = 0x80000000u;
    while (S.size() > kMaxPiece) {
        Update(S.data(), static_cast<std::uint32_t>(kMaxPiece));
        S.remove_prefix(kMaxPiece);
    }
    Update(S.data(), static_cast<std::uint32_t>(S.size()));
}

QByteArray TDigestHash::algorithm() const
{
    const std::string name = AlgorithmName();
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

void TDigestHash::wipeIfStarted()
{
    if (HashInitialized)
        Wipe();
}

void XorBuffers(void* A, const void* B, std::uint32_t Size)
{
    auto* a = static_cast<std::uint8_t*>(A);
    const auto* b = static_cast<const std::uint8_t*>(B);
    for (std::uint32_t i = 0; i < Size; ++i)
        a[i] ^= b[i];
}

namespace {
// Called through a volatile pointer: the compiler cannot see which function
// runs, so it cannot drop the stores as dead (the way OpenSSL's cleanse works).
void* (*volatile g_fill)(void*, int, std::size_t) = std::memset;
}

void FillBytes(void* X, std::size_t Count, std::uint8_t Value)
{
    if (Count > 0)
        g_fill(X, Value, Count);
}
