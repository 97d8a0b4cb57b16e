// Life cycle, class answers, properties, ownership and buffering state.
#include "DigestTestSupport.h"

#include <QMetaProperty>
#include <QPointer>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <new>

namespace {

// The same SHA-512 digest of abc as in the known-answer table, used where only the life cycle is
// under test.
constexpr std::string_view kAbc512 =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
    "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";

// Passes only when call throws EDigestHash with exactly this message; a normal return is recorded
// as a failure, and any other exception escapes and fails the test.
template <typename Call>
void expectNotInitialized(Call call)
{
    try {
        call();
        ADD_FAILURE() << "no EDigestHash raised";
    } catch (const EDigestHash& e) {
        EXPECT_STREQ("Hash not initialized", e.what());
    }
}

// ---- State machine ----

struct MisuseRow {
    const char* name;
    // before brings the object into a state; call then performs the misuse, receiving a 64-byte
    // buffer so a refused Final can be caught writing into it.
    std::function<void(TDigestSha512Base&)> before;
    std::function<void(TDigestSha512Base&, std::uint8_t*)> call;
};

// Leaves the object finished; the digest in scratch is thrown away.
void finishOnce(TDigestSha512Base& h)
{
    std::uint8_t scratch[64];
    h.Init();
    h.UpdateString("abc");
    h.Final(scratch);
}

// Misuse from three states: never started, finished and wiped. The zero-length rows show the check
// comes before the length is looked at.
const MisuseRow kMisuse[] = {
    {"Update before Init", [](auto&) {}, [](auto& h, auto*) { h.Update("x", 1); }},
    {"Update of no bytes before Init", [](auto&) {}, [](auto& h, auto*) { h.Update(nullptr, 0); }},
    {"UpdateString of empty text before Init", [](auto&) {}, [](auto& h, auto*) { h.UpdateString(""); }},
    {"Final before Init", [](auto&) {}, [](auto& h, auto* out) { h.Final(out); }},
    {"Update after Final", finishOnce, [](auto& h, auto*) { h.UpdateString("more"); }},
    {"second Final", finishOnce, [](auto& h, auto* out) { h.Final(out); }},
    {"Update after Wipe", [](auto& h) { h.Init(); h.UpdateString("abc"); h.Wipe(); },
     [](auto& h, auto*) { h.Update("x", 1); }},
    {"Final after Wipe", [](auto& h) { h.Init(); h.Wipe(); }, [](auto& h, auto* out) { h.Final(out); }},
};

TEST(DigestLifecycle, MisuseRaisesAndChangesNothing)
{
    for (const auto& row : kMisuse) {
        SCOPED_TRACE(row.name);
        for (const Algo algo : {Algo::Sha384, Algo::Sha512}) {
            // Held through the base so each row's functions work for both algorithms.
            std::unique_ptr<TDigestSha512Base> owned;
            if (algo == Algo::Sha384)
                owned = std::make_unique<Exposed<TDigestSha384>>();
            else
                owned = std::make_unique<Exposed<TDigestSha512>>();
            row.before(*owned);

            std::array<std::uint8_t, 64> buffer;
            // A sentinel fill: any byte not 0xa5 afterwards means the refused call wrote output.
            buffer.fill(0xa5);
            expectNotInitialized([&] { row.call(*owned, buffer.data()); });
            EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0xa5; }));
            // Still not started and all zero: nothing was counted or buffered.
            const bool clean = algo == Algo::Sha384 ? static_cast<Exposed<TDigestSha384>&>(*owned).allZero()
                                                    : static_cast<Exposed<TDigestSha512>&>(*owned).allZero();
            EXPECT_TRUE(clean);
        }
    }
}

TEST(DigestLifecycle, FinalLeavesFirstDigestInPlaceOnSecondCall)
{
    TDigestSha512 hash;
    Bytes out(64);
    hash.Init();
    hash.UpdateString("abc");
    hash.Final(out.data());
    // The second Final must raise and leave out holding the first digest untouched.
    expectNotInitialized([&] { hash.Final(out.data()); });
    EXPECT_EQ(kAbc512, toHex(out));
}

TEST(DigestLifecycle, InitDiscardsEarlierInput)
{
    // Earlier input of under one block, of exactly one block and of several.
    for (const std::size_t earlier : {std::size_t{5}, std::size_t{128}, std::size_t{300}}) {
        TDigestSha512 hash;
        hash.Init();
        const Bytes junk(earlier, 0x5c);
        hash.Update(junk.data(), static_cast<std::uint32_t>(junk.size()));
        // Passes only if digestOf restarts with Init before feeding abc, since otherwise the junk
        // would enter the digest.
        EXPECT_EQ(kAbc512, toHex(digestOf(hash, "abc", 64))) << earlier;
    }
}

TEST(DigestLifecycle, ObjectCanBeReusedAfterFinal)
{
    TDigestSha512 hash;
    // The first digest is discarded; the object is left finished.
    digestOf(hash, "first message", 64);
    EXPECT_EQ(kAbc512, toHex(digestOf(hash, "abc", 64)));
}

TEST(DigestLifecycle, FinalAndWipeLeaveEveryFieldZero)
{
    Exposed<TDigestSha512> hash;
    hash.Init();
    // Shorter than one 128-byte block, so its bytes are still buffered when Final runs and must be
    // cleared by it.
    hash.UpdateString("a message of some length that leaves bytes waiting in the block");
    std::uint8_t out[64];
    hash.Final(out);
    EXPECT_TRUE(hash.allZero());

    // Wipe from a started, fed state must also clear everything.
    hash.Init();
    hash.UpdateString("abc");
    hash.Wipe();
    EXPECT_TRUE(hash.allZero());
}

// ---- Class answers and the base's empty defaults ----

struct ClassRow {
    const char* name;
    std::function<std::unique_ptr<TDigestHash>()> make;
    std::int32_t id;
    std::string algorithm;
    std::int32_t bits;
    bool selfTest;
};

// Both base classes report -1, an empty name, -1 bits and a failing self test; the concrete
// classes' values are compared as given.
const ClassRow kClasses[] = {
    {"TDigestHash", [] { return std::make_unique<TDigestHash>(); }, -1, "", -1, false},
    {"TDigestSha512Base", [] { return std::make_unique<TDigestSha512Base>(); }, -1, "", -1, false},
    {"TDigestSha384", [] { return std::make_unique<TDigestSha384>(); }, 29, "SHA384", 384, true},
    {"TDigestSha512", [] { return std::make_unique<TDigestSha512>(); }, 30, "SHA512", 512, true},
};

TEST(DigestClass, ObjectsAnswerForTheirOwnClass)
{
    for (const auto& row : kClasses) {
        SCOPED_TRACE(row.name);
        // Held as TDigestHash, so the answers must come from the object's own class through
        // virtual calls.
        const std::unique_ptr<TDigestHash> hash = row.make();
        EXPECT_EQ(row.id, hash->AlgorithmId());
        EXPECT_EQ(row.algorithm, hash->AlgorithmName());
        EXPECT_EQ(row.bits, hash->DigestBits());
        EXPECT_EQ(row.selfTest, hash->SelfTest());
        // Properties read through the Qt meta system must match the virtual answers.
        EXPECT_EQ(row.id, hash->property("Id").toInt());
        EXPECT_EQ(QByteArray::fromStdString(row.algorithm), hash->property("Algorithm").toByteArray());
        EXPECT_EQ(row.bits, hash->property("HashSize").toInt());
    }
}

TEST(DigestClass, ClassOperationsNeedNoObject)
{
    // static_assert proves the class answers are constant expressions, usable without any object.
    static_assert(TDigestHash::ClassAlgorithmId() == -1 && TDigestHash::ClassDigestBits() == -1);
    static_assert(TDigestHash::ClassAlgorithmName().empty());
    static_assert(TDigestSha512Base::ClassAlgorithmId() == -1);
    static_assert(TDigestSha384::ClassAlgorithmId() == 29 && TDigestSha384::ClassDigestBits() == 384);
    static_assert(TDigestSha512::ClassAlgorithmId() == 30 && TDigestSha512::ClassDigestBits() == 512);
    static_assert(TDigestSha384::ClassAlgorithmName() == "SHA384");
    static_assert(TDigestSha512::ClassAlgorithmName() == "SHA512");
    EXPECT_FALSE(TDigestHash::ClassSelfTest());
    EXPECT_FALSE(TDigestSha512Base::ClassSelfTest());
}

// Init, Update, Final and Wipe of the base do nothing and raise nothing.
TEST(DigestClass, BaseOperationsDoNothing)
{
    // The root class does no hashing: unlike the SHA classes, none of these calls raises.
    TDigestHash hash;
    std::array<std::uint8_t, 64> buffer;
    buffer.fill(0x3c);
    hash.Init();
    hash.Update("abc", 3);
    hash.UpdateString("abc");
    hash.Final(buffer.data());
    hash.Wipe();
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0x3c; }));
}

// TDigestSha512Base keeps the base's Init and Final: it never starts, so its
// own Update always refuses.
TEST(DigestClass, Sha512BaseNeverStarts)
{
    // Init inherited from the root leaves HashInitialized false, so the object never starts.
    Exposed<TDigestSha512Base> hash;
    std::array<std::uint8_t, 64> buffer;
    buffer.fill(0x3c);
    hash.Init();
    EXPECT_FALSE(hash.HashInitialized);
    hash.Final(buffer.data());
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0x3c; }));
    expectNotInitialized([&] { hash.Update("abc", 3); });
    // Even empty input is refused while not started.
    expectNotInitialized([&] { hash.UpdateString(""); });
    // Wipe on a never-started object still leaves every field zero.
    hash.Wipe();
    EXPECT_TRUE(hash.allZero());
}

TEST(DigestClass, PropertiesDiscardWrites)
{
    TDigestSha512 hash;
    // What loading a stored window layout does: write the stored values.
    EXPECT_TRUE(hash.setProperty("Id", 5));
    EXPECT_TRUE(hash.setProperty("Algorithm", QByteArray("MD5")));
    EXPECT_TRUE(hash.setProperty("Algorithm", QStringLiteral("SHA1")));
    EXPECT_TRUE(hash.setProperty("HashSize", 160));
    hash.IgnoreInt(7);
    hash.IgnoreStr("RIPEMD");
    EXPECT_EQ(30, hash.property("Id").toInt());
    EXPECT_EQ(QByteArray("SHA512"), hash.property("Algorithm").toByteArray());
    EXPECT_EQ(512, hash.property("HashSize").toInt());
    EXPECT_EQ(30, hash.id());
    EXPECT_EQ(512, hash.hashSize());

    // A property that was not writable would make the setProperty calls above return false.
    const QMetaObject* meta = hash.metaObject();
    for (const char* name : {"Id", "Algorithm", "HashSize"}) {
        const QMetaProperty p = meta->property(meta->indexOfProperty(name));
        ASSERT_TRUE(p.isValid()) << name;
        EXPECT_TRUE(p.isWritable()) << name;
        EXPECT_TRUE(p.isStored()) << name;
    }
}

// ---- Destruction and ownership ----

struct WipeOnDestroyRow {
    const char* name;
    std::function<void(TDigestSha512&)> bringToState;
    int wipesOnDestruction;
};

// Only a started object that is not yet finished or wiped is wiped on destruction, once; Final and
// Wipe already leave the object clean.
const WipeOnDestroyRow kWipeOnDestroy[] = {
    {"never started", [](auto&) {}, 0},
    {"started", [](auto& h) { h.Init(); }, 1},
    {"started and fed", [](auto& h) { h.Init(); h.UpdateString("secret"); }, 1},
    {"finished", [](auto& h) { std::uint8_t out[64]; h.Init(); h.Final(out); }, 0},
    {"wiped", [](auto& h) { h.Init(); h.Wipe(); }, 0},
};

TEST(DigestDestruction, WipesAStartedObjectOnce)
{
    for (const auto& row : kWipeOnDestroy) {
        SCOPED_TRACE(row.name);
        int wipes = 0;
        // Raw new and delete make destruction happen at a known point; CountingSha512 counts wipes
        // into the local variable.
        auto* hash = new CountingSha512(&wipes);
        row.bringToState(*hash);
        // Subtracting wipes done while reaching the state, such as by Wipe in the last row, leaves
        // only those done by the destructor.
        const int before = wipes;
        delete hash;
        EXPECT_EQ(row.wipesOnDestruction, wipes - before);
    }
}

// The wipe in the destructor must reach memory: the compiler may not drop it
// as stores to an object that is about to die.
TEST(DigestDestruction, LeavesNoStateInMemory)
{
    // Placement new into local storage, so its bytes can still be read after the destructor has
    // ended the object's life.
    alignas(Exposed<TDigestSha512>) unsigned char storage[sizeof(Exposed<TDigestSha512>)];
    auto* hash = new (storage) Exposed<TDigestSha512>;
    hash->Init();
    const Bytes secret(200, 0x5a);
    hash->Update(secret.data(), static_cast<std::uint32_t>(secret.size()));
    // Offsets of the block and state are taken now, since the members can no longer be named after
    // destruction.
    const auto* block = reinterpret_cast<const unsigned char*>(hash->HashBlock.data());
    const auto* state = reinterpret_cast<const unsigned char*>(hash->HashState.data());
    const std::size_t blockOffset = static_cast<std::size_t>(block - storage);
    const std::size_t stateOffset = static_cast<std::size_t>(state - storage);
    // Precondition: 200 bytes is one full block plus 72, so the block holds secret bytes from its
    // first byte.
    ASSERT_EQ(0x5a, storage[blockOffset]);
    hash->~Exposed<TDigestSha512>();
    // 128 bytes of block and 64 bytes of state, eight 64-bit words, must all read zero.
    EXPECT_TRUE(std::all_of(storage + blockOffset, storage + blockOffset + 128, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(storage + stateOffset, storage + stateOffset + 64, [](auto b) { return b == 0; }));
}

TEST(DigestOwnership, OwnerDestroysItsHashAndWipesIt)
{
    int wipes = 0;
    auto* owner = new QObject;
    // QPointer turns null once the object is destroyed, showing the owner really deleted it.
    QPointer<CountingSha512> hash = new CountingSha512(&wipes, owner);
    hash->Init();
    hash->UpdateString("secret");
    const int before = wipes;
    // Deleting the owner destroys its started child, whose destructor must wipe once.
    delete owner;
    EXPECT_TRUE(hash.isNull());
    EXPECT_EQ(1, wipes - before);
}

TEST(DigestOwnership, FreeingFirstDetachesFromOwner)
{
    QObject owner;
    auto* hash = new TDigestSha512(&owner);
    ASSERT_EQ(1, owner.children().size());
    // Deleting the child first must remove it from the owner's children list.
    delete hash;
    EXPECT_TRUE(owner.children().isEmpty());
    // owner's destruction at scope end must not touch the freed hash (ASan checks).
}

// ---- Buffering ----

TEST(DigestBuffering, BlockFillAndZeroTailAtBoundaries)
{
    struct Row {
        std::size_t fed;
        std::uint32_t blockFill;
    };
    // Boundaries: 112 is the first fill whose padding needs an extra block, 128 and 256 process
    // whole blocks and leave 0 buffered, and 300 is 2 × 128 + 44.
    for (const Row row : {Row{0, 0}, Row{1, 1}, Row{111, 111}, Row{112, 112}, Row{127, 127}, Row{128, 0},
                          Row{129, 1}, Row{256, 0}, Row{300, 44}}) {
        SCOPED_TRACE(row.fed);
        Exposed<TDigestSha512> hash;
        hash.Init();
        const Bytes m(row.fed, 0xee);
        hash.Update(m.data(), static_cast<std::uint32_t>(m.size()));
        EXPECT_EQ(row.blockFill, hash.BlockFill);
        // The low half counts bits, eight per byte fed.
        EXPECT_EQ(std::uint64_t{row.fed} * 8, hash.BitCountLow);
        // Everything from BlockFill on is zero: Final relies on it for padding.
        EXPECT_TRUE(std::all_of(hash.HashBlock.begin() + hash.BlockFill, hash.HashBlock.end(),
                                [](auto b) { return b == 0; }));
        Bytes out(64);
        hash.Final(out.data());
        // Every boundary case must also agree with OpenSSL.
        EXPECT_EQ(referenceDigest(Algo::Sha512, m.data(), m.size()), out);
    }
}

TEST(DigestBuffering, BitCountCarriesIntoHighHalf)
{
    Exposed<TDigestSha512> hash;
    hash.Init();
    // 7 bits below the top of the low half: adding 16 bits for ab wraps it to 8 and carries 1 into
    // the high half.
    hash.BitCountLow = ~std::uint64_t{0} - 7;
    hash.Update("ab", 2);
    EXPECT_EQ(1u, hash.BitCountHigh);
    EXPECT_EQ(8u, hash.BitCountLow);
}

// ---- Module routines ----

TEST(DigestRoutines, XorBuffers)
{
    struct Row {
        const char* name;
        Bytes a;
        Bytes b;
        std::uint32_t size;
        Bytes expected;
    };
    // XorBuffers changes only its first buffer, over exactly size bytes.
    const Row rows[] = {
        {"size 0 changes nothing", {1, 2, 3}, {0xff, 0xff, 0xff}, 0, {1, 2, 3}},
        {"bytewise exclusive or", {0x0f, 0xf0, 0xaa}, {0xff, 0xff, 0x55}, 3, {0xf0, 0x0f, 0xff}},
        {"only the first Size bytes", {1, 2, 3, 4}, {1, 1, 1, 1}, 2, {0, 3, 3, 4}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes a = row.a;
        const Bytes b = row.b;
        XorBuffers(a.data(), b.data(), row.size);
        EXPECT_EQ(row.expected, a);
        // The second buffer must be left as it was.
        EXPECT_EQ(row.b, b);
    }

    Bytes same = {9, 8, 7, 6};
    // Both arguments point to the same buffer: each of the first three bytes xored with itself
    // becomes zero, and the fourth is untouched.
    XorBuffers(same.data(), same.data(), 3);
    EXPECT_EQ((Bytes{0, 0, 0, 6}), same);
}

TEST(DigestRoutines, FillBytesAndByteSwap64)
{
    Bytes x(8, 0x11);
    FillBytes(x.data(), 5, 0xab);
    EXPECT_EQ((Bytes{0xab, 0xab, 0xab, 0xab, 0xab, 0x11, 0x11, 0x11}), x);
    // A size of 0 writes nothing, so the first byte keeps 0xab.
    FillBytes(x.data(), 0, 0);
    EXPECT_EQ(0xab, x[0]);

    // Usable in a constant expression; it reverses the order of the eight bytes.
    static_assert(ByteSwap64(0x0102030405060708) == 0x0807060504030201);
    EXPECT_EQ(0xffeeddccbbaa9988u, ByteSwap64(0x8899aabbccddeeffu));
}

} // namespace
