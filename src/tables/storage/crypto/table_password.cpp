/*
 * Keeps a password with its digest and a cipher keyed by that digest, and uses the cipher on
 * stored units and on the digest itself. Initialize or Copy must supply the cipher first; until
 * then Encrypt and Decrypt leave their buffer unchanged. Copies share one cipher and its lock, so
 * work through any of them is serialized.
 */
#include "tables/storage/crypto/table_password.h"

#include "tables/storage/engine.h"

#include <cstring>

namespace storage
{

struct TDataPassword::TSharedCipher {
    TCipherState State;
    // The chain of a unit runs through the state: one unit at a time.
    std::mutex Section;
};

TDataPassword::TDataPassword(TDataSession *Owner, TDataEngine &Engine)
    : FDataSession(Owner), FEngine(&Engine)
{
}

TDataPassword::~TDataPassword() = default;

void TDataPassword::Initialize(const std::string &Password)
{
    FPassword = Password;
    FDigest = MD5DigestOfString(Password);
    // A new object, not a change to the old one: copies made earlier keep the cipher they hold.
    auto cipher = std::make_shared<TSharedCipher>();
    cipher->State =
        FEngine->CryptoInit(FDigest.Bytes.data(), static_cast<int32_t>(FDigest.Bytes.size()));
    FDataSize = cipher->State.Size();
    FCipher = std::move(cipher);
}

bool TDataPassword::CompareDigest(const TMD5Digest &Value) const
{
    // Without a cipher Decrypt would change nothing and the comparison would prove nothing.
    if (!FCipher)
        return false;
    TMD5Digest copy = Value;
    Decrypt(copy.Bytes.data(), static_cast<int32_t>(copy.Bytes.size()));
    return copy == FDigest;
}

bool TDataPassword::ComparePassword(const std::string &Value) const
{
    return Value == FPassword;
}

void TDataPassword::Copy(const TDataPassword &Value)
{
    FPassword = Value.FPassword;
    FDigest = Value.FDigest;
    FCipher = Value.FCipher;
    FEngine = Value.FEngine;
    // The state is shared, not owned, so it is not counted here; the session also stays this
    // object's own.
    FDataSize = 0;
}

TMD5Digest TDataPassword::EncryptedDigest() const
{
    TMD5Digest check = FDigest;
    Encrypt(check.Bytes.data(), static_cast<int32_t>(check.Bytes.size()));
    return check;
}

void TDataPassword::Encrypt(uint8_t *Buffer, int32_t Size) const
{
    if (!FCipher || Size <= 0)
        return;
    std::lock_guard guard(FCipher->Section);
    FEngine->Encrypt(FCipher->State, Buffer, Size);
}

void TDataPassword::Decrypt(uint8_t *Buffer, int32_t Size) const
{
    if (!FCipher || Size <= 0)
        return;
    std::lock_guard guard(FCipher->Section);
    FEngine->Decrypt(FCipher->State, Buffer, Size);
}

} // namespace storage
