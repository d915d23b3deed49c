/*
 * Hashes a message fed in pieces through a state, or several equally long messages side by side in
 * vector lanes. Both ways end in TransformWords, which mixes one 64-byte block into four chaining
 * words. For a streamed message the order is MD5Init, any number of MD5Update calls, then
 * MD5Final, which pads through MD5Update and clears the state. The side-by-side path keeps no
 * state and builds its padding itself.
 */
#include "tables/storage/crypto/md5.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"

namespace storage
{

namespace
{

// The rounds are written once over a word type: a plain 32-bit word for
// one message, or a vector of them for several messages of one length
// hashed side by side.
using TLaneWords = uint32_t __attribute__((vector_size(16)));
// Four lanes: 16 bytes of vector over 4 bytes a word.
constexpr size_t LaneCount = sizeof(TLaneWords) / sizeof(uint32_t);

// N must lie between 1 and 31, as a shift by the full 32 bits is undefined; the rounds use 4 to
// 23.
template <class W> inline W RotateLeft(W X, int N)
{
    return (X << N) | (X >> (32 - N));
}

// A bitwise choice: where X has a 1 the result takes Y's bit, elsewhere Z's.
struct F {
    template <class W> static W Of(W X, W Y, W Z) { return (X & Y) | (~X & Z); }
};
// The same kind of choice with Z deciding: X's bit where Z has a 1, otherwise Y's.
struct G {
    template <class W> static W Of(W X, W Y, W Z) { return (X & Z) | (Y & ~Z); }
};
struct H {
    template <class W> static W Of(W X, W Y, W Z) { return X ^ Y ^ Z; }
};
struct I {
    template <class W> static W Of(W X, W Y, W Z) { return Y ^ (X | ~Z); }
};

// Changes only A. The callers rotate the arguments, so the word just computed is passed as B to
// the next step. With vector words the scalar T is added to every lane.
template <class Fn, class W> inline void Step(W &A, W B, W C, W D, W X, int S, uint32_t T)
{
    A = B + RotateLeft<W>(A + Fn::Of(B, C, D) + X + T, S);
}

template <class W> void TransformWords(W Chain[4], const W X[16])
{
    W A = Chain[0], B = Chain[1], C = Chain[2], D = Chain[3];

    Step<F>(A, B, C, D, X[0], 7, 0xd76aa478);
    Step<F>(D, A, B, C, X[1], 12, 0xe8c7b756);
    Step<F>(C, D, A, B, X[2], 17, 0x242070db);
    Step<F>(B, C, D, A, X[3], 22, 0xc1bdceee);
    Step<F>(A, B, C, D, X[4], 7, 0xf57c0faf);
    Step<F>(D, A, B, C, X[5], 12, 0x4787c62a);
    Step<F>(C, D, A, B, X[6], 17, 0xa8304613);
    Step<F>(B, C, D, A, X[7], 22, 0xfd469501);
    Step<F>(A, B, C, D, X[8], 7, 0x698098d8);
    Step<F>(D, A, B, C, X[9], 12, 0x8b44f7af);
    Step<F>(C, D, A, B, X[10], 17, 0xffff5bb1);
    Step<F>(B, C, D, A, X[11], 22, 0x895cd7be);
    Step<F>(A, B, C, D, X[12], 7, 0x6b901122);
    Step<F>(D, A, B, C, X[13], 12, 0xfd987193);
    Step<F>(C, D, A, B, X[14], 17, 0xa679438e);
    Step<F>(B, C, D, A, X[15], 22, 0x49b40821);

    // The words are taken in steps of 5 from word 1, modulo 16: 1, 6, 11, 0 and so on.
    Step<G>(A, B, C, D, X[1], 5, 0xf61e2562);
    Step<G>(D, A, B, C, X[6], 9, 0xc040b340);
    Step<G>(C, D, A, B, X[11], 14, 0x265e5a51);
    Step<G>(B, C, D, A, X[0], 20, 0xe9b6c7aa);
    Step<G>(A, B, C, D, X[5], 5, 0xd62f105d);
    Step<G>(D, A, B, C, X[10], 9, 0x02441453);
    Step<G>(C, D, A, B, X[15], 14, 0xd8a1e681);
    Step<G>(B, C, D, A, X[4], 20, 0xe7d3fbc8);
    Step<G>(A, B, C, D, X[9], 5, 0x21e1cde6);
    Step<G>(D, A, B, C, X[14], 9, 0xc33707d6);
    Step<G>(C, D, A, B, X[3], 14, 0xf4d50d87);
    Step<G>(B, C, D, A, X[8], 20, 0x455a14ed);
    Step<G>(A, B, C, D, X[13], 5, 0xa9e3e905);
    Step<G>(D, A, B, C, X[2], 9, 0xfcefa3f8);
    Step<G>(C, D, A, B, X[7], 14, 0x676f02d9);
    Step<G>(B, C, D, A, X[12], 20, 0x8d2a4c8a);

    // Here the step is 3 from word 5: 5, 8, 11, 14, 1.
    Step<H>(A, B, C, D, X[5], 4, 0xfffa3942);
    Step<H>(D, A, B, C, X[8], 11, 0x8771f681);
    Step<H>(C, D, A, B, X[11], 16, 0x6d9d6122);
    Step<H>(B, C, D, A, X[14], 23, 0xfde5380c);
    Step<H>(A, B, C, D, X[1], 4, 0xa4beea44);
    Step<H>(D, A, B, C, X[4], 11, 0x4bdecfa9);
    Step<H>(C, D, A, B, X[7], 16, 0xf6bb4b60);
    Step<H>(B, C, D, A, X[10], 23, 0xbebfbc70);
    Step<H>(A, B, C, D, X[13], 4, 0x289b7ec6);
    Step<H>(D, A, B, C, X[0], 11, 0xeaa127fa);
    Step<H>(C, D, A, B, X[3], 16, 0xd4ef3085);
    Step<H>(B, C, D, A, X[6], 23, 0x04881d05);
    Step<H>(A, B, C, D, X[9], 4, 0xd9d4d039);
    Step<H>(D, A, B, C, X[12], 11, 0xe6db99e5);
    Step<H>(C, D, A, B, X[15], 16, 0x1fa27cf8);
    Step<H>(B, C, D, A, X[2], 23, 0xc4ac5665);

    // And here 7 from word 0: 0, 7, 14, 5.
    Step<I>(A, B, C, D, X[0], 6, 0xf4292244);
    Step<I>(D, A, B, C, X[7], 10, 0x432aff97);
    Step<I>(C, D, A, B, X[14], 15, 0xab9423a7);
    Step<I>(B, C, D, A, X[5], 21, 0xfc93a039);
    Step<I>(A, B, C, D, X[12], 6, 0x655b59c3);
    Step<I>(D, A, B, C, X[3], 10, 0x8f0ccc92);
    Step<I>(C, D, A, B, X[10], 15, 0xffeff47d);
    Step<I>(B, C, D, A, X[1], 21, 0x85845dd1);
    Step<I>(A, B, C, D, X[8], 6, 0x6fa87e4f);
    Step<I>(D, A, B, C, X[15], 10, 0xfe2ce6e0);
    Step<I>(C, D, A, B, X[6], 15, 0xa3014314);
    Step<I>(B, C, D, A, X[13], 21, 0x4e0811a1);
    Step<I>(A, B, C, D, X[4], 6, 0xf7537e82);
    Step<I>(D, A, B, C, X[11], 10, 0xbd3af235);
    Step<I>(C, D, A, B, X[2], 15, 0x2ad7d2bb);
    Step<I>(B, C, D, A, X[9], 21, 0xeb86d391);

    // Adding the incoming chain keeps the block's mixing from being simply run backwards.
    Chain[0] += A;
    Chain[1] += B;
    Chain[2] += C;
    Chain[3] += D;
}

void Transform(uint32_t Chain[4], const uint8_t *Block)
{
    uint32_t X[16];
    for (int K = 0; K < 16; ++K)
        X[K] = base::getU32(Block + 4 * K);
    TransformWords(Chain, X);
}

} // namespace

uint32_t TMD5Digest::Word(int Index) const
{
    return base::getU32(Bytes.data() + 4 * Index);
}

void MD5Init(TMD5State &State)
{
    State.Chain[0] = 0x67452301;
    State.Chain[1] = 0xefcdab89;
    State.Chain[2] = 0x98badcfe;
    State.Chain[3] = 0x10325476;
    State.Count[0] = State.Count[1] = 0;
    std::memset(State.Buffer, 0, sizeof State.Buffer);
}

void MD5Update(TMD5State &State, const void *Buffer, size_t Count)
{
    const auto *Input = static_cast<const uint8_t *>(Buffer);
    // The bytes waiting in Buffer follow from the bit count, so this must be read before the count
    // is advanced. After 100 bytes the count is 800, and 800 >> 3 is 100, which modulo 64 leaves
    // 36 waiting.
    size_t Used = (State.Count[0] >> 3) & 0x3F;
    // Joining the two halves lets a carry pass from the low word to the high one; the total wraps
    // modulo 2^64 bits.
    const uint64_t Bits = ((uint64_t(State.Count[1]) << 32) | State.Count[0]) + uint64_t(Count) * 8;
    State.Count[0] = static_cast<uint32_t>(Bits);
    State.Count[1] = static_cast<uint32_t>(Bits >> 32);

    if (Used > 0) {
        const size_t Fill = 64 - Used;
        // Too little to complete the block: the input is only stored, and the count above already
        // includes it.
        if (Count < Fill) {
            std::memcpy(State.Buffer + Used, Input, Count);
            return;
        }
        std::memcpy(State.Buffer + Used, Input, Fill);
        Transform(State.Chain, State.Buffer);
        Input += Fill;
        Count -= Fill;
    }
    for (; Count >= 64; Input += 64, Count -= 64)
        Transform(State.Chain, Input);
    // Fewer than 64 bytes remain and Buffer holds nothing pending by now, so they go to its start.
    if (Count > 0)
        std::memcpy(State.Buffer, Input, Count);
}

void MD5Final(TMD5State &State, TMD5Digest &Digest)
{
    // The length is saved first because the padding below goes through MD5Update and would be
    // counted too.
    uint8_t Length[8];
    base::putU32(Length, State.Count[0]);
    base::putU32(Length + 4, State.Count[1]);
    const size_t Used = (State.Count[0] >> 3) & 0x3F;
    static constexpr uint8_t Padding[64] = {0x80};
    // Pads to 56 bytes modulo 64, with at least the 0x80 byte: 3 waiting bytes get 53 more, while
    // 60 get 60 more and spill into a second block.
    MD5Update(State, Padding, Used < 56 ? 56 - Used : 120 - Used);
    // These 8 bytes complete the last block, so MD5Update transforms it and nothing stays pending.
    MD5Update(State, Length, 8);
    for (int K = 0; K < 4; ++K)
        base::putU32(Digest.Bytes.data() + 4 * K, State.Chain[K]);
    std::memset(&State, 0, sizeof State);
}

TMD5Digest MD5DigestOfBuffer(const void *Buffer, size_t Count)
{
    TMD5State State;
    TMD5Digest Digest;
    MD5Init(State);
    MD5Update(State, Buffer, Count);
    MD5Final(State, Digest);
    return Digest;
}

void MD5DigestsOfBuffers(const uint8_t *First, size_t Stride, size_t Length, size_t Count,
                         TMD5Digest *Digests)
{
    // Every message has the same length, hence the same padding: the whole
    // blocks are read in place, the last one or two from a padded copy.
    const size_t WholeBlocks = Length / 64;
    // The 0x80 byte and the 8-byte length need 9 bytes after the message: a tail of 55 just fits
    // one block, a tail of 56 takes two.
    const size_t TailBlocks = Length % 64 < 56 ? 1 : 2;
    const size_t TailBytes = Length % 64;
    uint8_t Tails[LaneCount][128];
    // With a Count of 0 the loop never runs, so the Count - 1 inside cannot wrap.
    for (size_t Group = 0; Group < Count; Group += LaneCount) {
        const uint8_t *Lanes[LaneCount];
        for (size_t Lane = 0; Lane < LaneCount; ++Lane) {
            // Lanes past the last message repeat it; their digests are dropped.
            Lanes[Lane] = First + std::min(Group + Lane, Count - 1) * Stride;
            uint8_t *Tail = Tails[Lane];
            // Clears what the previous group left and supplies the zero padding between the 0x80
            // byte and the length.
            std::memset(Tail, 0, sizeof Tails[Lane]);
            std::memcpy(Tail, Lanes[Lane] + WholeBlocks * 64, TailBytes);
            Tail[TailBytes] = 0x80;
            const uint64_t Bits = uint64_t(Length) * 8;
            // The length ends the last tail block: at offset 56 with one block, 120 with two.
            base::putU32(Tail + TailBlocks * 64 - 8, static_cast<uint32_t>(Bits));
            base::putU32(Tail + TailBlocks * 64 - 4, static_cast<uint32_t>(Bits >> 32));
        }
        TLaneWords Chain[4];
        const uint32_t Initial[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
        // Adding a scalar to a zero vector copies it into every lane.
        for (int K = 0; K < 4; ++K)
            Chain[K] = TLaneWords{} + Initial[K];
        for (size_t Block = 0; Block < WholeBlocks + TailBlocks; ++Block) {
            TLaneWords X[16];
            // Turns the messages sideways: X[K] gathers word K of each lane's block, so one vector
            // step advances all of them.
            for (size_t Lane = 0; Lane < LaneCount; ++Lane) {
                const uint8_t *Bytes = Block < WholeBlocks ? Lanes[Lane] + Block * 64
                                                           : Tails[Lane] + (Block - WholeBlocks) * 64;
                for (int K = 0; K < 16; ++K)
                    X[K][Lane] = base::getU32(Bytes + 4 * K);
            }
            TransformWords(Chain, X);
        }
        // Stops at Count so that repeated lanes write nothing: for 5 messages the second group
        // stores only lane 0.
        for (size_t Lane = 0; Lane < LaneCount && Group + Lane < Count; ++Lane)
            for (int K = 0; K < 4; ++K)
                base::putU32(Digests[Group + Lane].Bytes.data() + 4 * K, Chain[K][Lane]);
    }
}

TMD5Digest MD5DigestOfString(const std::string &Text)
{
    return MD5DigestOfBuffer(Text.data(), Text.size());
}

std::string MD5DigestToHex(const TMD5Digest &Digest)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string Text;
    Text.reserve(32);
    for (const uint8_t Byte : Digest.Bytes) {
        // The high four bits come first, so the byte 0x4A becomes "4A".
        Text += Hex[Byte >> 4];
        Text += Hex[Byte & 0x0F];
    }
    return Text;
}

bool MD5DigestsEqual(const TMD5Digest &Left, const TMD5Digest &Right)
{
    for (int K = 0; K < 4; ++K)
        if (Left.Word(K) != Right.Word(K))
            return false;
    return true;
}

} // namespace storage
