#pragma once
// TDataPassword: one table password, its MD5 digest and its prepared cipher
// state. The files of an encrypted table never hold the password: the data
// header keeps the digest encrypted with the password's own cipher, from
// which a given password is recognised, and every other stored unit is
// enciphered with that cipher.

#include "tables/storage/crypto/md5.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace storage
{

class TCipherState;
class TDataEngine;
class TDataSession;

class TDataPassword
{
public:
    explicit TDataPassword(TDataSession *Owner, TDataEngine &Engine);
    ~TDataPassword();

    // Takes the password, computes its digest and prepares the cipher from
    // the digest as key.
    void Initialize(const std::string &Password);
    // Whether a header's check value was made by this password.
    bool CompareDigest(const TMD5Digest &Value) const;
    // Exact, case-sensitive.
    bool ComparePassword(const std::string &Value) const;
    // Shares another password's text, digest and cipher state.
    void Copy(const TDataPassword &Value);
    // The check value for a data header: the digest under its own cipher.
    TMD5Digest EncryptedDigest() const;

    // One stored unit in place; bytes after the last whole 8-byte block
    // stay plain.
    void Encrypt(uint8_t *Buffer, int32_t Size) const;
    void Decrypt(uint8_t *Buffer, int32_t Size) const;

    TDataSession *DataSession() const { return FDataSession; }
    const std::string &Password() const { return FPassword; }
    const TMD5Digest &Digest() const { return FDigest; }
    // Size of the cipher state this object owns; 0 for a copy.
    int32_t DataSize() const { return FDataSize; }
    bool HasCipher() const { return static_cast<bool>(FCipher); }

private:
    struct TSharedCipher;

    TDataSession *FDataSession;
    TDataEngine *FEngine;
    std::string FPassword;
    TMD5Digest FDigest;
    // Shared with the copies held by open tables, so deleting the session's
    // password never leaves them without a state.
    std::shared_ptr<TSharedCipher> FCipher;
    int32_t FDataSize = 0;
};

} // namespace storage
