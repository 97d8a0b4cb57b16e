/*
 * Shared helpers for the digest tests: hex conversion, reference SHA-384 and SHA-512 digests from
 * OpenSSL, and wrappers over TDigestSha512. Exposed lifts a hash class's protected state into
 * public view so a test can check that it is all zero. CountingSha512 counts Wipe calls into an
 * int that the test owns. digestOf runs one whole Init, UpdateString and Final pass.
 */
#pragma once

#include "DigestSha512.h"

#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes fromHex(std::string_view hex)
{
    Bytes out;
    // Reads two characters at a time and drops an odd last one, so "abc" gives {0xab}; a pair with
    // no leading hex digit makes std::stoi throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

inline std::string toHex(const Bytes& b)
{
    std::string s;
    char buf[3];
    for (const auto byte : b) {
        std::snprintf(buf, sizeof buf, "%02x", byte);
        s += buf;
    }
    return s;
}

enum class Algo { Sha384, Sha512 };

inline const char* algoName(Algo a)
{
    return a == Algo::Sha384 ? "SHA384" : "SHA512";
}

inline std::size_t digestSize(Algo a)
{
    return a == Algo::Sha384 ? 48 : 64;
}

/// Reference digest from OpenSSL.
inline Bytes referenceDigest(Algo a, const std::uint8_t* data, std::size_t size)
{
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    EVP_Digest(data, size, out.data(), &len, a == Algo::Sha384 ? EVP_sha384() : EVP_sha512(), nullptr);
    // EVP_Digest reports the real length in len, so the EVP_MAX_MD_SIZE buffer shrinks to 48 or 64
    // bytes.
    out.resize(len);
    return out;
}

/// Exposes the protected state of a concrete hash class to the tests.
template <typename Hash>
class Exposed : public Hash
{
public:
    using Hash::Hash;
    using TDigestHash::HashInitialized;
    using TDigestSha512Base::BitCountHigh;
    using TDigestSha512Base::BitCountLow;
    using TDigestSha512Base::BlockFill;
    using TDigestSha512Base::HashBlock;
    using TDigestSha512Base::HashState;

    bool allZero() const
    {
        for (const auto b : this->HashBlock)
            if (b != 0)
                return false;
        for (const auto w : this->HashState)
            if (w != 0)
                return false;
        return this->BitCountHigh == 0 && this->BitCountLow == 0 && this->BlockFill == 0
            && !this->HashInitialized;
    }
};

/// Counts Wipe calls into a counter that outlives the object.
class CountingSha512 : public TDigestSha512
{
public:
    explicit CountingSha512(int* wipes, QObject* owner = nullptr)
        : TDigestSha512(owner), m_wipes(wipes)
    {
    }
    // Called in this destructor, any virtual Wipe it makes still reaches the override below, which
    // a base destructor could not.
    ~CountingSha512() override { wipeIfStarted(); }

    void Wipe() override
    {
        ++*m_wipes;
        TDigestSha512::Wipe();
    }

private:
    int* m_wipes;
};

/// Init, feed the message whole, Final.
inline Bytes digestOf(TDigestSha512Base& hash, std::string_view message, std::size_t size)
{
    // out must hold every byte Final writes; calling Init first lets one object be reused.
    Bytes out(size);
    hash.Init();
    hash.UpdateString(message);
    hash.Final(out.data());
    return out;
}
