#pragma once
// The string cipher: short texts (weights of a lot) stored enciphered in table fields.
//
// Contract
// - The key is derived from the installation's pass phrase (`[cipher] pass_phrase`) with
//   Argon2id (crypto_pwhash, interactive limits: 2 passes over 64 MiB). The salt is one
//   fixed value of this program (kSalt in cipher.cpp), not one kept beside the tables:
//   whoever deciphers the fields needs the pass phrase and nothing of the data folder,
//   and a salt file lost or copied with the tables would silently change the key. The
//   salt still keeps keys of this program apart from any other use of the same phrase;
//   the strength rests on the phrase.
// - Each value is sealed with XChaCha20-Poly1305 under a fresh random 24-byte nonce, so
//   the same text enciphers differently every time, and with `binding` as additional
//   data: the name of the table and field and the key of the row it is written to. A
//   stored text copied to another row or field, or altered in any way, fails to
//   decipher; it never deciphers to something else.
// - The stored text is printable and fits a character field: base64url without padding
//   of version byte (1) + nonce (24) + sealed text (plain length + 16). A 7-character
//   text needs stored_width(7) = 64 characters.
// - Secrets: the pass phrase and the key never appear in a message or a log. The key
//   lives in memory that libsodium locks and wipes; a Key cannot be copied.

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/result.h"

namespace cipher {

// Whether `phrase` is a pass phrase as the installation takes it: 12 characters,
// ASCII letters and digits alternating (either may come first).
bool pass_phrase_valid(const QString& phrase);

// The user's text for a missing or malformed pass phrase (names the setting, never its
// value).
QString pass_phrase_problem(const QString& phrase);

// Characters of the stored form of a plain text of `plain_bytes` UTF-8 bytes.
constexpr int stored_width(int plain_bytes) {
  const int bytes = 1 + 24 + plain_bytes + 16;
  return (bytes * 4 + 2) / 3;
}

class Key {
 public:
  // Derives the key. Fails on an invalid pass phrase (pass_phrase_problem()) or when
  // the derivation cannot get its memory.
  static platform::Result<Key> derive(const QString& pass_phrase);

  Key(Key&&) noexcept;
  Key& operator=(Key&&) noexcept;
  ~Key();

  // The stored form of `plain`, bound to `binding`.
  platform::Result<QString> encipher(const QString& plain, const QString& binding) const;
  // The plain text of `stored`; fails when it was not made by this key for `binding`
  // (another row or field, another pass phrase, altered, not a stored form at all).
  platform::Result<QString> decipher(const QString& stored, const QString& binding) const;

 private:
  struct Secret;
  explicit Key(std::unique_ptr<Secret> secret);
  std::unique_ptr<Secret> secret_;
};

// The binding of a field of a table row: "<table>.<field>:<row key>", names lower case,
// the row key as given (blanks kept).
QString binding(const QString& table, const QString& field, const QString& row_key);

}  // namespace cipher
