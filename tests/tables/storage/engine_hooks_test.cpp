/*
 * Exercises the points where an engine's behaviour can be replaced by callbacks: block encryption,
 * compression, text index filters and custom functions. The tests look at the built-in behaviour,
 * at a replacement, or at what happens when a callback throws, which differs by area: cipher
 * errors reach the caller after a reset, compression errors become engine errors, and failing text
 * filters are ignored. Callbacks belong to one engine, so each test builds its own. Cipher state
 * lives outside the engine in a TCipherState that is passed to each call and carries the chain
 * between blocks.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

#include "tables/storage/engine.h"

using namespace storage;

namespace
{

// The key is the 16-byte MD5 digest of the password, so passwords of different lengths give keys
// of one size.
TCipherState PasswordState(TDataEngine &Engine, const std::string &Password)
{
    const TMD5Digest Key = MD5DigestOfString(Password);
    return Engine.CryptoInit(Key.Bytes.data(), 16);
}

std::vector<uint8_t> Sequence(size_t Size)
{
    std::vector<uint8_t> Bytes(Size);
    // Steps of 7 wrap at 256 without repeating inside a buffer this short (1, 8, 15, ...), so the
    // two blocks compared later have different contents.
    for (size_t I = 0; I < Size; ++I)
        Bytes[I] = static_cast<uint8_t>(I * 7 + 1);
    return Bytes;
}

} // namespace

TEST(EngineCrypto, BuffersAreOneChainFromAZeroVector)
{
    TDataEngine Engine;
    TCipherState State = PasswordState(Engine, "segreto");
    EXPECT_EQ(State.Size(), 4184);
    const std::vector<uint8_t> Plain = Sequence(20);
    std::vector<uint8_t> First = Plain;
    // The cipher works on blocks of 8 bytes: 20 bytes make two blocks, and the remaining 4 bytes
    // stay as they were.
    Engine.Encrypt(State, First.data(), 20);
    EXPECT_NE(std::memcmp(First.data(), Plain.data(), 8), 0);
    EXPECT_NE(std::memcmp(First.data() + 8, Plain.data() + 8, 8), 0);
    EXPECT_EQ(std::memcmp(First.data() + 16, Plain.data() + 16, 4), 0);
    // The next buffer starts a fresh chain, so it encrypts alike.
    std::vector<uint8_t> Second = Plain;
    Engine.Encrypt(State, Second.data(), 20);
    EXPECT_EQ(First, Second);
    // It is the plain CBC of the blocks, block by block through the hook.
    std::vector<uint8_t> ByBlocks = Plain;
    // Called directly, EncryptBlock carries the chain from one block to the next in State, so the
    // blocks must be given in order.
    Engine.EncryptBlock(State, ByBlocks.data());
    Engine.EncryptBlock(State, ByBlocks.data() + 8);
    // Encrypt ends its own chain, but direct block calls do not; without this reset the Decrypt
    // below would start from a leftover vector.
    Engine.CryptoReset(State);
    EXPECT_EQ(std::memcmp(ByBlocks.data(), First.data(), 16), 0);

    Engine.Decrypt(State, Second.data(), 20);
    EXPECT_EQ(Second, Plain);
    // With fewer than 8 bytes there is no full block, so the buffer comes back unchanged.
    std::vector<uint8_t> Short = Sequence(7);
    Engine.Encrypt(State, Short.data(), 7);
    EXPECT_EQ(Short, Sequence(7));
}

TEST(EngineCrypto, EqualHalvesEncryptDifferently)
{
    TDataEngine Engine;
    TCipherState State = PasswordState(Engine, "segreto");
    std::vector<uint8_t> Buffer(16, 0x41);
    Engine.Encrypt(State, Buffer.data(), 16);
    // Both halves hold the same bytes, but chaining mixes the first encrypted block into the
    // second before it is encrypted, so the results differ.
    EXPECT_NE(std::memcmp(Buffer.data(), Buffer.data() + 8, 8), 0);
}

namespace
{

// Counts calls across the callbacks, which receive a pointer to it as their client argument; it
// has to outlive its use by the engine.
struct TXorCipher {
    int Resets = 0;
    int Blocks = 0;
};

void XorBlock(void *Client, uint8_t *Data, uint8_t *Block)
{
    auto &Cipher = *static_cast<TXorCipher *>(Client);
    // Blocks counts over the whole test and not per buffer, so the third block overall is the one
    // that fails.
    if (++Cipher.Blocks == 3)
        throw std::runtime_error("cipher failed");
    for (int I = 0; I < 8; ++I)
        Block[I] ^= Data[0];
}

} // namespace

TEST(EngineCrypto, ReplacementCallbacksAndResetAfterFailure)
{
    TDataEngine Engine;
    TXorCipher Cipher;
    // This replacement ignores the key and produces a state of four 0x0F bytes, whose first byte
    // XorBlock uses as its mask.
    Engine.SetCryptoInitCallback(nullptr, [](void *, const void *, int32_t,
                                             std::vector<uint8_t> &Out) { Out.assign(4, 0x0F); });
    Engine.SetEncryptBlockCallback(&Cipher, XorBlock);
    Engine.SetCryptoResetCallback(
        &Cipher, [](void *Client, uint8_t *) { ++static_cast<TXorCipher *>(Client)->Resets; });
    TCipherState State = Engine.CryptoInit("k", 1);
    EXPECT_EQ(State.Size(), 4);
    std::vector<uint8_t> Buffer(16, 0);
    Engine.Encrypt(State, Buffer.data(), 16);
    // Zero XOR 0x0F gives 0x0F in both blocks, as chaining is the job of the block callback and
    // this one does none.
    EXPECT_EQ(Buffer, std::vector<uint8_t>(16, 0x0F));
    // The reset runs once per buffer, not once per block.
    EXPECT_EQ(Cipher.Resets, 1);
    // Two blocks were used above, so the first block here is the third and throws. The exception
    // reaches the caller, yet the reset still runs and brings the count to 2.
    EXPECT_THROW(Engine.Encrypt(State, Buffer.data(), 16), std::runtime_error);
    EXPECT_EQ(Cipher.Resets, 2);
    // Passing no callback restores the built-in cipher.
    Engine.SetCryptoInitCallback(nullptr, nullptr);
    Engine.SetEncryptBlockCallback(nullptr, nullptr);
    Engine.SetCryptoResetCallback(nullptr, nullptr);
    // The size of the state, 4184 instead of 4, shows that the built-in initialisation is back.
    EXPECT_EQ(Engine.CryptoInit("k", 1).Size(), 4184);
}

TEST(EngineCompression, ZlibRoundTripAndFailures)
{
    TDataEngine Engine;
    const std::string Text(5000, 'a');
    const std::vector<uint8_t> Packed = Engine.Compress(Text.data(), 5000, 6);
    EXPECT_LT(Packed.size(), 100u);
    // 0x78 is the usual first byte of a zlib stream, so the output has the zlib header and is not
    // raw deflate.
    EXPECT_EQ(Packed[0], 0x78);
    const std::vector<uint8_t> Unpacked =
        Engine.Decompress(Packed.data(), static_cast<int32_t>(Packed.size()));
    EXPECT_EQ(std::string(Unpacked.begin(), Unpacked.end()), Text);
    // Empty input is valid and must come back empty, here at level 0, which stores without
    // compressing.
    const std::vector<uint8_t> Empty = Engine.Compress("", 0, 0);
    EXPECT_TRUE(Engine.Decompress(Empty.data(), static_cast<int32_t>(Empty.size())).empty());

    // Expects an engine error with the given code and an empty table name, since these calls know
    // of no table.
    auto ExpectCode = [](auto Call, uint16_t Code) {
        try {
            Call();
            ADD_FAILURE() << "no error";
        } catch (const EArcaEngineError &E) {
            EXPECT_EQ(E.ErrorCode(), Code);
            EXPECT_EQ(E.ErrorTableName(), "");
        }
    };
    ExpectCode([&] { Engine.Decompress("not zlib", 8); }, ARCA_UNCOMPRESS);
    // Dropping two bytes cuts into the checksum that ends a zlib stream, so even data that is
    // otherwise whole must be refused.
    ExpectCode([&] { Engine.Decompress(Packed.data(), static_cast<int32_t>(Packed.size()) - 2); },
               ARCA_UNCOMPRESS);
    // Zlib levels end at 9, so 12 is an invalid argument.
    ExpectCode([&] { Engine.Compress("x", 1, 12); }, ARCA_COMPRESS);
    Engine.SetCompressCallback(nullptr,
                               [](void *, const void *, int32_t, uint8_t, std::vector<uint8_t> &) {
                                   throw std::runtime_error("no space");
                               });
    // An ordinary exception from the callback is turned into the engine's compression error, so
    // callers have one type to handle.
    ExpectCode([&] { Engine.Compress("x", 1, 6); }, ARCA_COMPRESS);
}

TEST(EngineTextIndex, FiltersFallBackToTheInput)
{
    TDataEngine Engine;
    EXPECT_EQ(Engine.TextIndexFilter("T", "F", "testo"), "testo");
    Engine.SetTextIndexFilterCallback(nullptr, [](void *, const std::string &, const std::string &,
                                                  std::string &Text) { Text += " in pi\xF9"; });
    EXPECT_EQ(Engine.TextIndexFilter("T", "F", "testo"), "testo in pi\xF9");
    // The callback clears the text before it throws, which proves that the engine returns the
    // original input and not the half-changed copy.
    Engine.SetTextIndexFilterCallback(
        nullptr, [](void *, const std::string &, const std::string &, std::string &Text) {
            Text.clear();
            throw std::runtime_error("filter failed");
        });
    EXPECT_EQ(Engine.TextIndexFilter("T", "F", "testo"), "testo");
}

TEST(EngineTextIndex, WordListsWithDefaultSets)
{
    TDataEngine Engine;
    std::vector<std::string> StopWords;
    TCharSet Spaces;
    TCharSet Include;
    TDataEngine::GetDefaultTextIndexParams(StopWords, Spaces, Include);
    ASSERT_EQ(StopWords.size(), 22u);
    EXPECT_EQ(StopWords.front(), "A");
    EXPECT_EQ(StopWords.back(), "WILL");
    EXPECT_TRUE(Spaces.Contains(' ') && Spaces.Contains('\x01') && Spaces.Contains('`'));
    EXPECT_FALSE(Spaces.Contains('_'));
    EXPECT_TRUE(Include.Contains('_') && Include.Contains('\xFE') && Include.Contains('7'));
    EXPECT_FALSE(Include.Contains('\xFF') || Include.Contains('!'));

    const std::string Text = "Casa, mare  casa, sole";
    TWordList Words(0);
    // The first flag selects what is stored with a word: true counts occurrences, false records
    // the position. The list is emptied on each build, so it can be reused.
    Engine.BuildWordList("T", "F", Text.data(), static_cast<int32_t>(Text.size()), Words, Spaces,
                         Include, true, false);
    ASSERT_EQ(Words.Count(), 3);
    int Index = 0;
    ASSERT_TRUE(Words.Find("casa", Index));
    // Lookup ignores case, and the list keeps the spelling met first, so casa finds Casa with a
    // count of 2.
    EXPECT_EQ(Words.Strings(Index), "Casa");
    EXPECT_EQ(Words.Objects(Index), 2);

    Engine.BuildWordList("T", "F", Text.data(), static_cast<int32_t>(Text.size()), Words, Spaces,
                         Include, false, false);
    ASSERT_TRUE(Words.Find("mare", Index));
    // Positions are zero-based offsets into the text: "Casa, " takes 6 characters, so mare starts
    // at 6. A repeated word keeps its first position, 0 for casa.
    EXPECT_EQ(Words.Objects(Index), 6);
    ASSERT_TRUE(Words.Find("casa", Index));
    EXPECT_EQ(Words.Objects(Index), 0);

    // The last flag decides whether the asterisk of a partial word survives. The exclamation mark
    // is neither a space nor an included character, so it is dropped and its two sides join into
    // mare.
    const std::string Partial = "cas* ma!re";
    Engine.BuildWordList("T", "F", Partial.data(), static_cast<int32_t>(Partial.size()), Words,
                         Spaces, Include, false, true);
    EXPECT_TRUE(Words.Find("cas*", Index));
    EXPECT_TRUE(Words.Find("mare", Index));
    Engine.BuildWordList("T", "F", Partial.data(), static_cast<int32_t>(Partial.size()), Words,
                         Spaces, Include, false, false);
    EXPECT_TRUE(Words.Find("cas", Index));
    EXPECT_FALSE(Words.Find("cas*", Index));

    const std::string Long(70, 'x');
    Engine.BuildWordList("T", "F", Long.data(), 70, Words, Spaces, Include, false, false);
    ASSERT_EQ(Words.Count(), 1);
    // Longer words are not rejected but cut to 61 characters.
    EXPECT_EQ(Words.Strings(0).size(), 61u);
}

TEST(EngineTextIndex, TokenFilterDecidesAndARaisingOneLetsAllThrough)
{
    TDataEngine Engine;
    const TCharSet Spaces = TDataEngine::GetDefaultTextIndexSpaceChars();
    const TCharSet Include = TDataEngine::GetDefaultTextIndexIncludeChars();
    const std::string Text = "uno due tre";
    TWordList Words(0);
    // The filter is asked about each token and clears the flag for due, leaving two words.
    Engine.SetTextIndexTokenFilterCallback(
        nullptr, [](void *, const std::string &, const std::string &, const std::string &Token,
                    bool &Include_) { Include_ = Token != "due"; });
    Engine.BuildWordList("T", "F", Text.data(), 11, Words, Spaces, Include, true, false);
    EXPECT_EQ(Words.Count(), 2);
    Engine.SetTextIndexTokenFilterCallback(nullptr, [](void *, const std::string &,
                                                       const std::string &, const std::string &,
                                                       bool &) { throw std::runtime_error("x"); });
    // If the filter throws, the token is kept, so all three words return.
    Engine.BuildWordList("T", "F", Text.data(), 11, Words, Spaces, Include, true, false);
    EXPECT_EQ(Words.Count(), 3);
}

TEST(EngineCustomFunctions, ResultComesFromTheCallback)
{
    TDataEngine Engine;
    // Size and Result start with leftovers, so the check below shows that a call without a
    // callback clears the old result.
    int32_t Size = 99;
    std::vector<uint8_t> Result = {1, 2};
    Engine.CustomFunction("F", 0, nullptr, nullptr, 6, 0, Size, Result);
    EXPECT_TRUE(Result.empty());
    Engine.SetCustomFunctionCallback(
        nullptr, [](void *, const std::string &Name, uint16_t, const void *, const void *, uint8_t,
                    uint8_t, int32_t &ResultSize, std::vector<uint8_t> &ResultBuffer) {
            // The callback sets both the bytes and the size; here it returns the function's own
            // name, giving 3 for ETA.
            ResultBuffer.assign(Name.begin(), Name.end());
            ResultSize = static_cast<int32_t>(Name.size());
        });
    Engine.CustomFunction("ETA", 0, nullptr, nullptr, 1, 0, Size, Result);
    EXPECT_EQ(Size, 3);
    EXPECT_EQ(std::string(Result.begin(), Result.end()), "ETA");
}
