/*
 * Checks the MD5 and Blowfish routines against published vectors and against OpenSSL as an
 * independent reference. Random inputs come from generators with fixed seeds, so a failure repeats
 * from run to run. The MD5 tests hash whole strings, messages fed in pieces and several
 * equal-length messages in one call. The Blowfish tests prepare a state from a key and then run
 * either bare blocks or chained ones, where the state carries the chain from one block to the next
 * until it is reset.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <random>
#include <vector>

#include "tables/storage/crypto/blowfish.h"
#include "tables/storage/crypto/md5.h"

using namespace storage;

namespace
{

// Draws once per byte from the caller's generator, so adding or reordering calls in a test changes
// the data of those that follow.
std::vector<uint8_t> RandomBytes(std::mt19937 &Random, size_t Count)
{
    std::vector<uint8_t> Bytes(Count);
    for (uint8_t &B : Bytes)
        B = static_cast<uint8_t>(Random());
    return Bytes;
}

// Hashes in a single call, which gives the piecewise and side-by-side results a reference that
// involves no splitting.
std::vector<uint8_t> OpenSSLDigest(const std::vector<uint8_t> &Data)
{
    std::vector<uint8_t> Digest(16);
    unsigned int Length = 0;
    EVP_Digest(Data.data(), Data.size(), Digest.data(), &Length, EVP_md5(), nullptr);
    return Digest;
}

// Blowfish lives in OpenSSL 3's legacy provider.
struct TLegacyProvider {
    OSSL_PROVIDER *Legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider explicitly turns off OpenSSL's automatic fallback to the default one.
    // Without this line MD5 and the other standard algorithms would no longer be found.
    OSSL_PROVIDER *Default = OSSL_PROVIDER_load(nullptr, "default");
    ~TLegacyProvider()
    {
        // The load returns null when the provider is not available, so each is unloaded only if it
        // was obtained.
        if (Legacy)
            OSSL_PROVIDER_unload(Legacy);
        if (Default)
            OSSL_PROVIDER_unload(Default);
    }
};

// Ciphers Data in CBC mode with a zero initial vector and no padding, so the output is as long as
// the input. Data must be a multiple of 8 bytes.
std::vector<uint8_t> OpenSSLBlowfishCBC(const std::vector<uint8_t> &Key,
                                        const std::vector<uint8_t> &Data, bool Encrypt)
{
    // Static, so the providers are loaded on the first call and stay loaded until the program
    // ends.
    static TLegacyProvider Providers;
    EVP_CIPHER *Cipher = EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr);
    EXPECT_NE(Cipher, nullptr);
    EVP_CIPHER_CTX *Context = EVP_CIPHER_CTX_new();
    const uint8_t Zero[8] = {};
    // The set-up takes two steps because the key length can be set only once the cipher is known,
    // and must be set before the key is read. With a single call OpenSSL would take its default of
    // 16 bytes, whatever the size of Key.
    EVP_CipherInit_ex2(Context, Cipher, nullptr, nullptr, Encrypt ? 1 : 0, nullptr);
    EVP_CIPHER_CTX_set_key_length(Context, static_cast<int>(Key.size()));
    EVP_CipherInit_ex2(Context, nullptr, Key.data(), Zero, Encrypt ? 1 : 0, nullptr);
    // With padding on, OpenSSL would add a whole extra block to data that already fills its
    // blocks.
    EVP_CIPHER_CTX_set_padding(Context, 0);
    // An update may write up to one block more than it is given; the resize below cuts the spare
    // bytes off.
    std::vector<uint8_t> Out(Data.size() + 8);
    int Length = 0;
    int Final = 0;
    EVP_CipherUpdate(Context, Out.data(), &Length, Data.data(), static_cast<int>(Data.size()));
    EVP_CipherFinal_ex(Context, Out.data() + Length, &Final);
    Out.resize(static_cast<size_t>(Length + Final));
    EVP_CIPHER_CTX_free(Context);
    EVP_CIPHER_free(Cipher);
    return Out;
}

// Takes two digits per byte, "4EF9" giving 0x4E and 0xF9. A single digit left at the end is
// ignored.
std::vector<uint8_t> FromHex(const std::string &Hex)
{
    std::vector<uint8_t> Bytes;
    for (size_t I = 0; I + 1 < Hex.size(); I += 2)
        Bytes.push_back(static_cast<uint8_t>(std::stoi(Hex.substr(I, 2), nullptr, 16)));
    return Bytes;
}

} // namespace

TEST(MD5, RFC1321TestSuiteInUpperCaseHex)
{
    const std::pair<const char *, const char *> Cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    // The empty string is a case of its own: its digest comes from the padding alone.
    for (const auto &[Text, Hex] : Cases)
        EXPECT_EQ(MD5DigestToHex(MD5DigestOfString(Text)), Hex) << Text;
}

TEST(MD5, DigestWordsAreLittleEndianAndEqualityIsByWords)
{
    const TMD5Digest Digest = MD5DigestOfString("");
    // The digest begins with bytes D4 1D 8C D9, which read as a little-endian word give
    // 0xD98C1DD4.
    EXPECT_EQ(Digest.A(), 0xD98C1DD4u);
    // A null pointer is accepted when the length is 0 and hashes as the empty message.
    EXPECT_TRUE(MD5DigestsEqual(Digest, MD5DigestOfBuffer(nullptr, 0)));
    TMD5Digest Other = Digest;
    // Changes one bit in the very last byte, so a comparison that skipped the fourth word would
    // miss it.
    Other.Bytes[15] ^= 1;
    EXPECT_FALSE(MD5DigestsEqual(Digest, Other));
}

TEST(MD5, MatchesOpenSSLOnRandomInputsFedInPieces)
{
    std::mt19937 Random(1321);
    // MD5 appends one marker byte and an eight-byte length. At 55 bytes these just fill the
    // 64-byte block (55 + 1 + 8); at 56 they spill into another. 119 and 120 repeat this one block
    // later.
    for (size_t Size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u, 65537u}) {
        const std::vector<uint8_t> Data = RandomBytes(Random, Size);
        TMD5State State;
        MD5Init(State);
        // Uneven pieces cross the 64-byte block boundaries in every way.
        for (size_t Pos = 0; Pos < Size;) {
            // Between 1 and 97 bytes, but not beyond what is left of the message.
            const size_t Piece = std::min<size_t>(Size - Pos, 1 + Random() % 97);
            MD5Update(State, Data.data() + Pos, Piece);
            Pos += Piece;
        }
        TMD5Digest Digest;
        MD5Final(State, Digest);
        EXPECT_EQ(std::vector<uint8_t>(Digest.Bytes.begin(), Digest.Bytes.end()),
                  OpenSSLDigest(Data))
            << Size;
        // MD5Final must also clear the whole state, so that nothing of the message remains in it.
        const uint8_t Zero[sizeof State] = {};
        EXPECT_EQ(std::memcmp(&State, Zero, sizeof State), 0);
    }
}

TEST(MD5, MessagesHashedSideBySideMatchOpenSSL)
{
    // Lengths at the padding boundaries, and counts that leave the last
    // group of messages short or exactly full.
    std::mt19937 Random(6);
    for (size_t Length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
        for (size_t Count : {1u, 7u, 8u, 9u, 17u}) {
            // Three random bytes separate the messages; a digest that read past Length or stepped
            // by the wrong distance would differ from OpenSSL's.
            const size_t Stride = Length + 3;
            const std::vector<uint8_t> Data = RandomBytes(Random, Stride * Count);
            // The extra digest at the end is a guard: it must keep its value, or the call has
            // written beyond Count results.
            std::vector<TMD5Digest> Digests(Count + 1);
            const TMD5Digest Untouched = Digests[Count];
            MD5DigestsOfBuffers(Data.data(), Stride, Length, Count, Digests.data());
            for (size_t i = 0; i < Count; ++i) {
                const std::vector<uint8_t> Message(Data.begin() + i * Stride,
                                                   Data.begin() + i * Stride + Length);
                EXPECT_EQ(std::vector<uint8_t>(Digests[i].Bytes.begin(), Digests[i].Bytes.end()),
                          OpenSSLDigest(Message))
                    << Length << " " << Count << " " << i;
            }
            EXPECT_EQ(Digests[Count], Untouched);
        }
    }
}

TEST(Blowfish, PublishedTestVectors)
{
    struct TCase {
        const char *Key, *Plain, *Cipher;
    };
    const TCase Cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    };
    for (const TCase &Case : Cases) {
        const std::vector<uint8_t> Key = FromHex(Case.Key);
        TBlowfishState State;
        BlowfishInit(State, Key.data(), Key.size());
        uint8_t Block[8];
        std::memcpy(Block, FromHex(Case.Plain).data(), 8);
        // Source and destination are the same buffer, so the routine must have read the block
        // before it writes. This is the bare cipher, with no chain from one case to the next.
        BlowfishEncipher(State, Block, Block);
        EXPECT_EQ(std::vector<uint8_t>(Block, Block + 8), FromHex(Case.Cipher)) << Case.Key;
        BlowfishDecipher(State, Block, Block);
        EXPECT_EQ(std::vector<uint8_t>(Block, Block + 8), FromHex(Case.Plain)) << Case.Key;
    }
}

TEST(Blowfish, CBCMatchesOpenSSLOnRandomKeysAndBuffers)
{
    std::mt19937 Random(6107);
    // From a single byte up to 56 bytes, the 448 bits that are Blowfish's longest key.
    for (size_t KeyLength : {1u, 5u, 16u, 56u}) {
        const std::vector<uint8_t> Key = RandomBytes(Random, KeyLength);
        // A whole number of blocks, 8 to 1,600 bytes, as the unpadded reference requires.
        const std::vector<uint8_t> Plain = RandomBytes(Random, 8 * (1 + Random() % 200));
        TBlowfishState State;
        BlowfishInit(State, Key.data(), Key.size());
        const std::vector<uint8_t> Expected = OpenSSLBlowfishCBC(Key, Plain, true);

        std::vector<uint8_t> Whole = Plain;
        BlowfishEncryptBuffer(State, Whole.data(), Whole.size());
        EXPECT_EQ(Whole, Expected) << KeyLength;

        std::vector<uint8_t> ByBlocks = Plain;
        // The chain is not reset by hand after the buffer call. The blocks match only if that call
        // left the state ready to start a new chain.
        for (size_t Pos = 0; Pos < ByBlocks.size(); Pos += 8)
            BlowfishEncryptBlock(State, ByBlocks.data() + Pos);
        EXPECT_EQ(ByBlocks, Expected) << KeyLength;

        // The loop above has moved the chain on, so the buffer routine must start from a fresh one
        // by itself to recover the plain text.
        BlowfishDecryptBuffer(State, Whole.data(), Whole.size());
        EXPECT_EQ(Whole, Plain) << KeyLength;
        // Deciphering with OpenSSL as well confirms the reference function in its other direction.
        EXPECT_EQ(OpenSSLBlowfishCBC(Key, Expected, false), Plain) << KeyLength;
    }
}

TEST(Blowfish, ChainRestartsAndEqualHalvesDiffer)
{
    // The 16 bytes of an MD5 digest serve as the key, which ties the two halves of the code
    // together.
    const TMD5Digest Key = MD5DigestOfString("segreto");
    TBlowfishState State;
    BlowfishInit(State, Key.Bytes.data(), 16);
    uint8_t First[16];
    uint8_t Second[16];
    std::memset(First, 'A', 16);
    std::memset(Second, 'A', 16);
    BlowfishEncryptBlock(State, First);
    BlowfishEncryptBlock(State, First + 8);
    // By now the chain holds the last cipher block of First. Without the reset Second would start
    // from there and come out different.
    BlowfishResetChain(State);
    BlowfishEncryptBlock(State, Second);
    BlowfishEncryptBlock(State, Second + 8);
    EXPECT_EQ(std::memcmp(First, Second, 16), 0);
    // Both halves were the same plain text, but the second is mixed with the cipher text of the
    // first, so repetition does not show.
    EXPECT_NE(std::memcmp(First, First + 8, 8), 0);
}

TEST(Blowfish, BufferTailShorterThanABlockStaysPlain)
{
    const TMD5Digest Key = MD5DigestOfString("segreto");
    TBlowfishState State;
    BlowfishInit(State, Key.Bytes.data(), 16);
    // Two whole blocks and a tail of four bytes: 0 to 15 must change and 16 to 19 must not.
    std::vector<uint8_t> Buffer(20);
    for (size_t I = 0; I < Buffer.size(); ++I)
        Buffer[I] = static_cast<uint8_t>(I);
    const std::vector<uint8_t> Original = Buffer;
    BlowfishEncryptBuffer(State, Buffer.data(), Buffer.size());
    EXPECT_NE(std::vector<uint8_t>(Buffer.begin(), Buffer.begin() + 8),
              std::vector<uint8_t>(Original.begin(), Original.begin() + 8));
    EXPECT_NE(std::vector<uint8_t>(Buffer.begin() + 8, Buffer.begin() + 16),
              std::vector<uint8_t>(Original.begin() + 8, Original.begin() + 16));
    EXPECT_EQ(std::vector<uint8_t>(Buffer.begin() + 16, Buffer.end()),
              std::vector<uint8_t>(Original.begin() + 16, Original.end()));
    // Seven bytes hold no whole block, so the call leaves them all unchanged.
    std::vector<uint8_t> Short(7, 0x5A);
    BlowfishEncryptBuffer(State, Short.data(), Short.size());
    EXPECT_EQ(Short, std::vector<uint8_t>(7, 0x5A));
}
