#pragma once
// Blowfish (64-bit blocks, the published pi-digit P-array and S-boxes) with
// CBC chaining: the engine's default cipher for encrypted tables. Tables that
// share a password share one state, possibly from several threads, so the
// buffer routines keep their chaining value in the call and only read the
// state. The state's own chaining value serves the one-block routines of the
// cipher hooks.

#include <cstddef>
#include <cstdint>

namespace storage
{

struct TBlowfishState {
    uint8_t StartingVector[8];
    uint8_t ChainingValue[8]; // the last ciphertext block
    uint32_t SBoxes[4][256];
    uint32_t PArray[18];
};
static_assert(sizeof(TBlowfishState) == 4184);

constexpr size_t BlowfishBlockSize = 8;

// Key of KeyLen bytes (at least 1); no starting vector means 8 zero bytes.
void BlowfishInit(TBlowfishState &State, const void *Key, size_t KeyLen,
                  const uint8_t *StartingVector = nullptr);
// One block with the plain rounds (halves read big-endian).
void BlowfishEncipher(const TBlowfishState &State, const uint8_t *In, uint8_t *Out);
void BlowfishDecipher(const TBlowfishState &State, const uint8_t *In, uint8_t *Out);
// CBC of one block in place, advancing the given 8-byte chaining value.
void BlowfishEncryptBlock(const TBlowfishState &State, uint8_t *Chain, uint8_t *Block);
void BlowfishDecryptBlock(const TBlowfishState &State, uint8_t *Chain, uint8_t *Block);
// The same with the state's own chaining value.
void BlowfishEncryptBlock(TBlowfishState &State, uint8_t *Block);
void BlowfishDecryptBlock(TBlowfishState &State, uint8_t *Block);
void BlowfishResetChain(TBlowfishState &State);
// The whole 8-byte blocks of a buffer as one chain from the starting vector;
// a tail shorter than a block stays plain. The state is only read.
void BlowfishEncryptBuffer(const TBlowfishState &State, void *Buffer, size_t Size);
void BlowfishDecryptBuffer(const TBlowfishState &State, void *Buffer, size_t Size);

void XorBytes(const uint8_t *Source, const uint8_t *Mask, uint8_t *Target, size_t Count);

} // namespace storage
