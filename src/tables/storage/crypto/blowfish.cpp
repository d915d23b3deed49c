/*
 * Expands a key into cipher tables and runs 64-bit blocks through them, singly or as a chain.
 * BlowfishInit must fill a state before anything else uses it; afterwards the tables are only
 * read. EncipherWords and DecipherWords do the work on two 32-bit halves, and the chained routines
 * around them differ in where the chaining value lives: in the caller's bytes, in the state, or in
 * local words that begin at the starting vector on each buffer call.
 */
#include "tables/storage/crypto/blowfish.h"

#include <cstring>

namespace storage
{

namespace
{

// The first 18 words seed PArray and the remaining 4 * 256 the S-boxes, box after box;
// BlowfishInit copies them by these offsets.
constexpr uint32_t PiDigits[18 + 4 * 256] = {
#include "tables/storage/crypto/blowfish_pi.inc"
};

// The casts come before the shifts because a byte promotes to a signed int, which a shift by 24
// could overflow.
inline uint32_t GetBig(const uint8_t *P)
{
    return (uint32_t(P[0]) << 24) | (uint32_t(P[1]) << 16) | (uint32_t(P[2]) << 8) | P[3];
}

inline void PutBig(uint8_t *P, uint32_t V)
{
    P[0] = static_cast<uint8_t>(V >> 24);
    P[1] = static_cast<uint8_t>(V >> 16);
    P[2] = static_cast<uint8_t>(V >> 8);
    P[3] = static_cast<uint8_t>(V);
}

// The additions wrap modulo 2^32 and mix with the XOR, so the order add, XOR, add is part of the
// cipher.
inline uint32_t Round(const TBlowfishState &S, uint32_t X)
{
    return ((S.SBoxes[0][X >> 24] + S.SBoxes[1][(X >> 16) & 0xFF]) ^ S.SBoxes[2][(X >> 8) & 0xFF]) +
           S.SBoxes[3][X & 0xFF];
}

// Each pass does two rounds with the halves trading roles, which saves swapping them after every
// round.
inline void EncipherWords(const TBlowfishState &S, uint32_t &L, uint32_t &R)
{
    uint32_t Left = L;
    uint32_t Right = R;
    for (int I = 0; I < 16; I += 2) {
        Left ^= S.PArray[I];
        Right ^= Round(S, Left);
        Right ^= S.PArray[I + 1];
        Left ^= Round(S, Right);
    }
    // The halves leave crossed over, each with one of the two subkeys the loop did not use.
    L = Right ^ S.PArray[17];
    R = Left ^ S.PArray[16];
}

// Undoes EncipherWords by taking the subkeys backwards: 17 down to 2 in the loop, then 1 and 0 at
// the end.
inline void DecipherWords(const TBlowfishState &S, uint32_t &L, uint32_t &R)
{
    uint32_t Left = L;
    uint32_t Right = R;
    for (int I = 17; I > 1; I -= 2) {
        Left ^= S.PArray[I];
        Right ^= Round(S, Left);
        Right ^= S.PArray[I - 1];
        Left ^= Round(S, Right);
    }
    L = Right ^ S.PArray[0];
    R = Left ^ S.PArray[1];
}

} // namespace

void BlowfishInit(TBlowfishState &State, const void *Key, size_t KeyLen,
                  const uint8_t *StartingVector)
{
    std::memcpy(State.PArray, PiDigits, sizeof State.PArray);
    std::memcpy(State.SBoxes, PiDigits + 18, sizeof State.SBoxes);
    if (StartingVector)
        std::memcpy(State.StartingVector, StartingVector, 8);
    else
        std::memset(State.StartingVector, 0, 8);
    std::memcpy(State.ChainingValue, State.StartingVector, 8);

    const auto *KeyBytes = static_cast<const uint8_t *>(Key);
    if (KeyLen > 0) {
        size_t J = 0;
        // The key bytes repeat until all 18 words are covered: with a 5-byte key the first word
        // takes bytes 0 to 3 and the second bytes 4, 0, 1, 2.
        for (uint32_t &Word : State.PArray) {
            uint32_t Data = 0;
            for (int K = 0; K < 4; ++K) {
                Data = (Data << 8) | KeyBytes[J];
                J = (J + 1) % KeyLen;
            }
            Word ^= Data;
        }
    }
    uint32_t L = 0;
    uint32_t R = 0;
    // Each encryption runs on tables already partly replaced by the ones before it, and L and R
    // carry on into the S-box loop, so neither the order nor the running values may change.
    for (int I = 0; I < 18; I += 2) {
        EncipherWords(State, L, R);
        State.PArray[I] = L;
        State.PArray[I + 1] = R;
    }
    for (auto &Box : State.SBoxes) {
        for (int I = 0; I < 256; I += 2) {
            EncipherWords(State, L, R);
            Box[I] = L;
            Box[I + 1] = R;
        }
    }
}

void BlowfishEncipher(const TBlowfishState &State, const uint8_t *In, uint8_t *Out)
{
    // Both halves are read before anything is written, so In and Out may be the same block.
    uint32_t L = GetBig(In);
    uint32_t R = GetBig(In + 4);
    EncipherWords(State, L, R);
    PutBig(Out, L);
    PutBig(Out + 4, R);
}

void BlowfishDecipher(const TBlowfishState &State, const uint8_t *In, uint8_t *Out)
{
    uint32_t L = GetBig(In);
    uint32_t R = GetBig(In + 4);
    DecipherWords(State, L, R);
    PutBig(Out, L);
    PutBig(Out + 4, R);
}

void BlowfishEncryptBlock(const TBlowfishState &State, uint8_t *Chain, uint8_t *Block)
{
    XorBytes(Block, Chain, Block, 8);
    BlowfishEncipher(State, Block, Block);
    std::memcpy(Chain, Block, 8);
}

void BlowfishDecryptBlock(const TBlowfishState &State, uint8_t *Chain, uint8_t *Block)
{
    // Deciphering overwrites the block in place, but its ciphertext is the chaining value for the
    // next one.
    uint8_t Cipher[8];
    std::memcpy(Cipher, Block, 8);
    BlowfishDecipher(State, Block, Block);
    XorBytes(Block, Chain, Block, 8);
    std::memcpy(Chain, Cipher, 8);
}

// Successive calls form one chain held in the state, so calls on the same state must not overlap.
void BlowfishEncryptBlock(TBlowfishState &State, uint8_t *Block)
{
    BlowfishEncryptBlock(State, State.ChainingValue, Block);
}

void BlowfishDecryptBlock(TBlowfishState &State, uint8_t *Block)
{
    BlowfishDecryptBlock(State, State.ChainingValue, Block);
}

// The buffer loops keep the chain in two words instead of bytes.
void BlowfishEncryptBuffer(const TBlowfishState &State, void *Buffer, size_t Size)
{
    auto *Bytes = static_cast<uint8_t *>(Buffer);
    uint32_t ChainL = GetBig(State.StartingVector);
    uint32_t ChainR = GetBig(State.StartingVector + 4);
    // A Size of 20 handles the blocks at 0 and 8 and leaves the last 4 bytes untouched.
    for (size_t Pos = 0; Pos + 8 <= Size; Pos += 8) {
        uint8_t *Block = Bytes + Pos;
        ChainL ^= GetBig(Block);
        ChainR ^= GetBig(Block + 4);
        EncipherWords(State, ChainL, ChainR);
        PutBig(Block, ChainL);
        PutBig(Block + 4, ChainR);
    }
}

void BlowfishDecryptBuffer(const TBlowfishState &State, void *Buffer, size_t Size)
{
    auto *Bytes = static_cast<uint8_t *>(Buffer);
    uint32_t ChainL = GetBig(State.StartingVector);
    uint32_t ChainR = GetBig(State.StartingVector + 4);
    for (size_t Pos = 0; Pos + 8 <= Size; Pos += 8) {
        uint8_t *Block = Bytes + Pos;
        const uint32_t CipherL = GetBig(Block);
        const uint32_t CipherR = GetBig(Block + 4);
        uint32_t L = CipherL;
        uint32_t R = CipherR;
        DecipherWords(State, L, R);
        PutBig(Block, L ^ ChainL);
        PutBig(Block + 4, R ^ ChainR);
        ChainL = CipherL;
        ChainR = CipherR;
    }
}

void BlowfishResetChain(TBlowfishState &State)
{
    std::memcpy(State.ChainingValue, State.StartingVector, 8);
}

// Target may be Source or Mask itself, as in the block routines, since each position is read
// before it is written.
void XorBytes(const uint8_t *Source, const uint8_t *Mask, uint8_t *Target, size_t Count)
{
    for (size_t I = 0; I < Count; ++I)
        Target[I] = static_cast<uint8_t>(Source[I] ^ Mask[I]);
}

} // namespace storage
