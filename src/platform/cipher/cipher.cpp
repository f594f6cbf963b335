/*
 * Seals short texts with libsodium and opens them again. derive() turns the pass phrase into a Key
 * held in guarded memory, and encipher() and decipher() both refuse to run on a Key that holds
 * none. The two are mirror images: they must agree on the byte layout and on the binding string,
 * which is checked but not stored in the result. Failures come back as error results with user
 * texts.
 */
#include "platform/cipher/cipher.h"

#include <sodium.h>

#include <array>
#include <cstring>

namespace cipher {
namespace {

constexpr unsigned char kVersion = 1;
constexpr size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kMac = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr size_t kKey = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
static_assert(kNonce == 24 && kMac == 16, "stored_width() counts these sizes");

// The program's fixed salt (see cipher.h for why it is not kept beside the tables).
constexpr std::array<unsigned char, crypto_pwhash_SALTBYTES> kSalt = {
    'z', 'e', 'l', 'v', 'o', 'r', 'a', '.', 'l', 'o', 't', 't', 'i', '.', 'v', '1'};

bool sodium_ready() {
  // The static runs sodium_init() once, on the first call, and keeps the outcome, a failure
  // included. It returns 1 when the library is already initialised, so anything from 0 up counts
  // as ready.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool is_ascii_letter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool is_ascii_digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

platform::Error fail(const char* what) { return platform::fail(what); }

}  // namespace

bool pass_phrase_valid(const QString& phrase) {
  if (phrase.size() != 12) return false;
  const bool letter_first = is_ascii_letter(phrase[0]);
  for (int i = 0; i < phrase.size(); ++i) {
    // True at even positions when a letter came first, and at odd ones otherwise. For "1a2b..."
    // letter_first is false, so position 0 must be a digit and position 1 a letter.
    const bool want_letter = (i % 2 == 0) == letter_first;
    if (want_letter ? !is_ascii_letter(phrase[i]) : !is_ascii_digit(phrase[i])) return false;
  }
  return true;
}

QString pass_phrase_problem(const QString& phrase) {
  if (phrase.isEmpty())
    return QStringLiteral("Chiave di cifratura mancante: impostare [cipher] pass_phrase in zelvora.ini.");
  if (!pass_phrase_valid(phrase))
    return QStringLiteral(
        "Chiave di cifratura non valida: [cipher] pass_phrase in zelvora.ini deve avere 12 "
        "caratteri, lettere e cifre alternate.");
  // An empty text means the phrase is valid; derive() relies on that.
  return {};
}

struct Key::Secret {
  unsigned char* bytes = nullptr;  // kKey bytes, sodium_malloc'd (locked, wiped on free)
  ~Secret() {
    if (bytes) sodium_free(bytes);
  }
};

// Secret is incomplete in the header, so the constructor, moves and destructor, which may have to
// delete it, are defined here where it is complete.
Key::Key(std::unique_ptr<Secret> secret) : secret_(std::move(secret)) {}
Key::Key(Key&&) noexcept = default;
Key& Key::operator=(Key&&) noexcept = default;
Key::~Key() = default;

platform::Result<Key> Key::derive(const QString& pass_phrase) {
  if (const QString problem = pass_phrase_problem(pass_phrase); !problem.isEmpty())
    return platform::fail(problem.toStdString());
  // libsodium must be initialised before sodium_malloc() and crypto_pwhash() are used.
  if (!sodium_ready()) return fail("Cifratura non disponibile: libsodium non si avvia.");
  auto secret = std::make_unique<Secret>();
  secret->bytes = static_cast<unsigned char*>(sodium_malloc(kKey));
  if (!secret->bytes) return fail("Cifratura non disponibile: memoria insufficiente.");
  QByteArray phrase = pass_phrase.toUtf8();
  // The salt, limits and algorithm all shape the key: changing one makes every text already stored
  // undecipherable.
  const int rc = crypto_pwhash(secret->bytes, kKey, phrase.constData(),
                               static_cast<unsigned long long>(phrase.size()), kSalt.data(),
                               crypto_pwhash_OPSLIMIT_INTERACTIVE,
                               crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
  // The UTF-8 copy is wiped before rc is tested, so the failure path clears it too.
  sodium_memzero(phrase.data(), static_cast<size_t>(phrase.size()));
  if (rc != 0) return fail("Cifratura non disponibile: memoria insufficiente per la chiave.");
  return Key(std::move(secret));
}

platform::Result<QString> Key::encipher(const QString& plain, const QString& binding) const {
  if (!secret_ || !secret_->bytes) return fail("Chiave di cifratura non pronta.");
  const QByteArray text = plain.toUtf8();
  const QByteArray ad = binding.toUtf8();
  // Version at byte 0, nonce at 1 to 24, sealed text from 25 with its 16-byte tag at the end. A
  // 7-byte text takes 48 bytes, which become 64 characters.
  QByteArray out(static_cast<qsizetype>(1 + kNonce + text.size() + kMac), '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  o[0] = kVersion;
  randombytes_buf(o + 1, kNonce);
  unsigned long long sealed_len = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      o + 1 + kNonce, &sealed_len, reinterpret_cast<const unsigned char*>(text.constData()),
      static_cast<unsigned long long>(text.size()),
      reinterpret_cast<const unsigned char*>(ad.constData()),
      static_cast<unsigned long long>(ad.size()), nullptr, o + 1, secret_->bytes);
  return QString::fromLatin1(
      out.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

platform::Result<QString> Key::decipher(const QString& stored, const QString& binding) const {
  if (!secret_ || !secret_->bytes) return fail("Chiave di cifratura non pronta.");
  // Blanks around the text, such as a padded field gives, are dropped first; any other character
  // outside the alphabet makes decoding fail instead of being skipped.
  const auto decoded = QByteArray::fromBase64Encoding(
      stored.trimmed().toLatin1(),
      QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  // The minimum is 41 bytes, the form of an empty text; it also keeps the unsigned subtractions
  // below from wrapping.
  if (!decoded || decoded.decoded.size() < static_cast<qsizetype>(1 + kNonce + kMac))
    return fail("Testo cifrato non leggibile.");
  const QByteArray& in = decoded.decoded;
  const auto* i = reinterpret_cast<const unsigned char*>(in.constData());
  if (i[0] != kVersion) return fail("Testo cifrato di una versione sconosciuta.");
  const size_t sealed = static_cast<size_t>(in.size()) - 1 - kNonce;
  QByteArray plain(static_cast<qsizetype>(sealed - kMac), '\0');
  const QByteArray ad = binding.toUtf8();
  unsigned long long plain_len = 0;
  // The tag covers the binding as well as the sealed text, so a wrong key, a wrong binding and
  // altered bytes all end in this one failure.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(plain.data()), &plain_len, nullptr, i + 1 + kNonce,
          sealed, reinterpret_cast<const unsigned char*>(ad.constData()),
          static_cast<unsigned long long>(ad.size()), i + 1, secret_->bytes) != 0)
    return fail("Testo cifrato non valido per questo campo o questa chiave.");
  plain.resize(static_cast<qsizetype>(plain_len));
  return QString::fromUtf8(plain);
}

// The result is authenticated with each value, so a change to this format, or to a row's key,
// leaves texts sealed earlier unreadable.
QString binding(const QString& table, const QString& field, const QString& row_key) {
  return table.toLower() + QLatin1Char('.') + field.toLower() + QLatin1Char(':') + row_key;
}

}  // namespace cipher
