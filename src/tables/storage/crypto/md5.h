#pragma once
// MD5 (RFC 1321): the digests the engine stores and compares - the engine
// signature in every file header, record hashes, password digests (which are
// also the passwords' cipher keys).

#include <array>
#include <cstdint>
#include <string>

namespace storage
{

// 16 bytes in the standard MD5 output order, also read as four 32-bit
// little-endian words A, B, C, D.
struct TMD5Digest {
    std::array<uint8_t, 16> Bytes{};

    uint32_t A() const { return Word(0); }
    uint32_t B() const { return Word(1); }
    uint32_t C() const { return Word(2); }
    uint32_t D() const { return Word(3); }
    uint32_t Word(int Index) const;
    bool operator==(const TMD5Digest &Other) const = default;
};

// The working state: chaining words, bit count (low word first), and the
// input not yet processed.
struct TMD5State {
    uint32_t Chain[4];
    uint32_t Count[2];
    uint8_t Buffer[64];
};

void MD5Init(TMD5State &State);
void MD5Update(TMD5State &State, const void *Buffer, size_t Count);
// Writes the digest and zero-fills the state.
void MD5Final(TMD5State &State, TMD5Digest &Digest);

TMD5Digest MD5DigestOfBuffer(const void *Buffer, size_t Count);
// The digests of Count messages of Length bytes each, Stride bytes apart
// from First, into Digests[0..Count-1]: the same digests MD5DigestOfBuffer
// gives, computed several messages at a time.
void MD5DigestsOfBuffers(const uint8_t *First, size_t Stride, size_t Length, size_t Count,
                         TMD5Digest *Digests);
// The digest of the text's 8-bit characters, without a terminator.
TMD5Digest MD5DigestOfString(const std::string &Text);
// 32 upper-case hexadecimal digits, two per byte in byte order.
std::string MD5DigestToHex(const TMD5Digest &Digest);
bool MD5DigestsEqual(const TMD5Digest &Left, const TMD5Digest &Right);

} // namespace storage
