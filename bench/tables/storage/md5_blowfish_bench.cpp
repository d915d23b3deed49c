// MD5 and Blowfish-CBC throughput on 1 MB buffers, ours beside OpenSSL's.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <vector>

#include "tables/storage/crypto/blowfish.h"
#include "tables/storage/crypto/md5.h"

using namespace storage;

namespace
{

// 1,048,576 bytes, a multiple of Blowfish's 8-byte block, so both ciphers work on whole blocks and
// need no padding.
constexpr size_t BufferSize = 1 << 20;

// A fixed pattern, the same for every benchmark. The cast keeps the low byte: positions 0, 1 and 2
// give 7, 138 and 13 (269 less 256).
std::vector<uint8_t> Buffer()
{
    std::vector<uint8_t> Data(BufferSize);
    for (size_t I = 0; I < Data.size(); ++I)
        Data[I] = static_cast<uint8_t>(I * 131 + 7);
    return Data;
}

const uint8_t Key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void BM_MD5_Ours(benchmark::State &State)
{
    const std::vector<uint8_t> Data = Buffer();
    for (auto _ : State)
        benchmark::DoNotOptimize(MD5DigestOfBuffer(Data.data(), Data.size()));
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * BufferSize));
}

void BM_MD5_OpenSSL(benchmark::State &State)
{
    const std::vector<uint8_t> Data = Buffer();
    uint8_t Digest[16];
    unsigned int Length = 0;
    for (auto _ : State) {
        // The digest call returns 0 when no loaded provider offers MD5. After an error is reported
        // the loop has to be left by hand, hence the break.
        if (!EVP_Digest(Data.data(), Data.size(), Digest, &Length, EVP_md5(), nullptr)) {
            State.SkipWithError("OpenSSL has no MD5");
            break;
        }
        benchmark::DoNotOptimize(Digest);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * BufferSize));
}

// The key is set up once, outside the timing. Encryption is in place, so each pass works on the
// output of the one before.
void BM_BlowfishCBC_Ours(benchmark::State &State)
{
    std::vector<uint8_t> Data = Buffer();
    TBlowfishState Cipher;
    BlowfishInit(Cipher, Key, sizeof Key);
    for (auto _ : State) {
        BlowfishEncryptBuffer(Cipher, Data.data(), Data.size());
        benchmark::DoNotOptimize(Data.data());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * BufferSize));
}

void BM_BlowfishCBC_OpenSSL(benchmark::State &State)
{
    // Loaded for the rest of the run: unloading the default provider would
    // leave MD5 without one when the repetitions are interleaved.
    static OSSL_PROVIDER *Legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading any provider explicitly stops OpenSSL from loading the default one by itself, so it
    // has to be named as well.
    static OSSL_PROVIDER *Default = OSSL_PROVIDER_load(nullptr, "default");
    benchmark::DoNotOptimize(Legacy);
    benchmark::DoNotOptimize(Default);
    std::vector<uint8_t> Data = Buffer();
    // The spare 8 bytes leave room for the extra block that an encrypt update is allowed to write.
    std::vector<uint8_t> Out(BufferSize + 8);
    EVP_CIPHER *Type = EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr);
    EVP_CIPHER_CTX *Context = EVP_CIPHER_CTX_new();
    const uint8_t Zero[8] = {};
    // The cipher is chosen first without a key, because the key length must be set before the key
    // itself is given in the second call.
    EVP_EncryptInit_ex2(Context, Type, nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_set_key_length(Context, sizeof Key);
    EVP_EncryptInit_ex2(Context, nullptr, Key, Zero, nullptr);
    EVP_CIPHER_CTX_set_padding(Context, 0);
    for (auto _ : State) {
        int Length = 0;
        // With no cipher or key given, the existing key schedule is kept and only the IV goes back
        // to zero, so each pass starts the chain afresh.
        EVP_EncryptInit_ex2(Context, nullptr, nullptr, Zero, nullptr);
        EVP_EncryptUpdate(Context, Out.data(), &Length, Data.data(), static_cast<int>(BufferSize));
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * BufferSize));
    EVP_CIPHER_CTX_free(Context);
    EVP_CIPHER_free(Type);
}

} // namespace

BENCHMARK(BM_MD5_Ours);
BENCHMARK(BM_MD5_OpenSSL);
BENCHMARK(BM_BlowfishCBC_Ours);
BENCHMARK(BM_BlowfishCBC_OpenSSL);
