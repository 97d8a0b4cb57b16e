#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

/// Raised by a concrete hash on Update or Final of an object that was not started.
class EDigestHash : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Abstract message digest: start (Init), feed (Update), finish (Final), wipe.
/// The owner relation is QObject's: an owned object is destroyed with its owner
/// unless it is deleted first. The base computes nothing; every operation that
/// touches data is an empty default.
class TDigestHash : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Id READ id WRITE IgnoreInt STORED true)
    Q_PROPERTY(QByteArray Algorithm READ algorithm WRITE IgnoreStr STORED true)
    Q_PROPERTY(int HashSize READ hashSize WRITE IgnoreInt STORED true)

public:
    explicit TDigestHash(QObject* owner = nullptr);
    /// Wipes a started object first (see wipeIfStarted).
    ~TDigestHash() override;

    // Class operations, for code that holds no object.
    static constexpr std::int32_t ClassAlgorithmId() { return -1; }
    static constexpr std::string_view ClassAlgorithmName() { return {}; }
    static constexpr std::int32_t ClassDigestBits() { return -1; }
    static bool ClassSelfTest() { return false; }

    // The eight operations, in the slot order of the hash interface.
    // The first four answer for the object's own class.
    virtual std::int32_t AlgorithmId() const;
    virtual std::string AlgorithmName() const;
    virtual std::int32_t DigestBits() const;
    virtual bool SelfTest() const;
    /// Starts a digest, discarding any unfinished one.
    virtual void Init();
    /// Writes DigestBits() / 8 bytes into Digest and wipes the object.
    virtual void Final(std::uint8_t* Digest);
    /// Clears all digest state and leaves the object not started.
    virtual void Wipe();
    /// Adds Size bytes of Buffer, in order, to the message.
    virtual void Update(const void* Buffer, std::uint32_t Size);

    /// Feeds the bytes of S as stored: no terminator, no conversion; Size 0 for "".
    void UpdateString(std::string_view S);

    // Property access: readings are the class's answers, writes are discarded,
    // so a stored layout loads without changing what is read.
    int id() const { return AlgorithmId(); }
    QByteArray algorithm() const;
    int hashSize() const { return DigestBits(); }
    void IgnoreInt(int) {}
    void IgnoreStr(const QByteArray&) {}

protected:
    /// True from a successful Init until the next Wipe (Final ends with one).
    bool HashInitialized = false;

    /// Calls the virtual Wipe when the object is started. C++ dispatches a
    /// virtual call in a destructor to the destructor's own class, so every
    /// class that overrides Wipe calls this from its own destructor.
    void wipeIfStarted();
};

/// A[i] ^= B[i] for the first Size bytes; B is only read.
void XorBuffers(void* A, const void* B, std::uint32_t Size);

/// Sets Count bytes of X to Value; the stores are never optimised away, so it
/// serves to clear secrets.
void FillBytes(void* X, std::size_t Count, std::uint8_t Value);
