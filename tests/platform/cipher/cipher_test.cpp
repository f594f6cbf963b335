/*
 * Checks that a short text enciphered under a key derived from a pass phrase comes back unchanged,
 * and only with the same key and the same binding. The binding names the table, the field and the
 * record, and must be given again to decipher, so a stored value copied elsewhere fails. The tests
 * share one key, except where a second derivation is the point.
 */
#include "platform/cipher/cipher.h"

#include <gtest/gtest.h>

namespace {

const QString kPhrase = QStringLiteral("a1b2c3d4e5f6");

// The key is derived on first use and then shared by the tests, which do not change it.
const cipher::Key& key() {
  static const cipher::Key k = [] {
    auto r = cipher::Key::derive(kPhrase);
    EXPECT_TRUE(r.ok()) << r.message();
    return std::move(r).value();
  }();
  return k;
}

// The cases amount to twelve characters in which ASCII letters and digits alternate, starting with
// either, in upper or lower case. "ab12c3d4e5f6" has the right length but two letters together.
TEST(Cipher, PassPhraseRule) {
  struct Case {
    const char* phrase;
    bool valid;
  } cases[] = {
      {"a1b2c3d4e5f6", true},  {"1a2b3c4d5e6f", true},   {"A1b2C3d4E5f6", true},
      {"", false},             {"a1b2c3d4e5f", false},   {"a1b2c3d4e5f6g", false},
      {"ab12c3d4e5f6", false}, {"a1b2c3d4e5 6", false},  {"à1b2c3d4e5f6", false},
      {"a1b2c3d4e5f٦", false},  // an Arabic-Indic digit is not one of ours
  };
  for (const auto& c : cases)
    EXPECT_EQ(cipher::pass_phrase_valid(QString::fromUtf8(c.phrase)), c.valid) << c.phrase;
}

TEST(Cipher, RefusesMissingOrBadPhraseWithoutShowingIt) {
  for (const char* bad : {"", "secretsecret", "a1b2"}) {
    auto k = cipher::Key::derive(QString::fromLatin1(bad));
    ASSERT_FALSE(k.ok()) << bad;
    EXPECT_NE(k.message().find("pass_phrase"), std::string::npos);
    // The empty phrase is left out because an empty string is found in any message, at position 0.
    if (*bad) {
      EXPECT_EQ(k.message().find(bad), std::string::npos);
    }
  }
}

TEST(Cipher, StoredFormDeciphersAndFitsItsField) {
  const QString binding = cipher::binding("lotti", "sog_cryp", "     A-017 1        54");
  auto stored = key().encipher(QStringLiteral("250.500"), binding);
  ASSERT_TRUE(stored.ok()) << stored.message();
  EXPECT_EQ(stored->size(), cipher::stored_width(7));
  // The width follows from the length of the text alone, so a table field can be sized beforehand:
  // seven characters such as 250.500 take 64.
  EXPECT_EQ(cipher::stored_width(7), 64);
  for (QChar c : *stored)
    EXPECT_TRUE(c.isLetterOrNumber() || c == '-' || c == '_') << stored->toStdString();
  auto plain = key().decipher(*stored, binding);
  ASSERT_TRUE(plain.ok()) << plain.message();
  EXPECT_EQ(*plain, "250.500");
  // A fresh nonce each time: the same text never gives the same stored form.
  auto again = key().encipher(QStringLiteral("250.500"), binding);
  ASSERT_TRUE(again.ok());
  EXPECT_NE(*again, *stored);
}

TEST(Cipher, ValueMovedOrAlteredFailsToDecipher) {
  const QString here = cipher::binding("lotti", "sog_cryp", "     A-017 1        54");
  auto stored = key().encipher(QStringLiteral("312.000"), here);
  ASSERT_TRUE(stored.ok());
  // Each binding differs from the right one in a single part, so each refusal shows that this part
  // counts by itself.
  const QString elsewhere[] = {
      cipher::binding("lotti", "res_cryp", "     A-017 1        54"),  // other field
      cipher::binding("lotti", "sog_cryp", "     A-018 1        54"),  // other lot
      cipher::binding("lotti", "sog_cryp", "     A-017 1        55"),  // other document
      cipher::binding("lavor", "sog_cryp", "     A-017 1        54"),  // other table
  };
  for (const QString& b : elsewhere) EXPECT_FALSE(key().decipher(*stored, b).ok()) << b.toStdString();

  QString altered = *stored;
  // Swaps one character for another that is valid in the stored form, so the refusal comes from
  // the changed content and not from a bad character.
  altered[40] = altered[40] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
  EXPECT_FALSE(key().decipher(altered, here).ok());
  EXPECT_FALSE(key().decipher(stored->left(30), here).ok());
  // Blanks and an exclamation mark lie outside the stored alphabet; this must give an error too.
  EXPECT_FALSE(key().decipher(QStringLiteral("not a stored value!"), here).ok());

  auto other_key = cipher::Key::derive(QStringLiteral("1a2b3c4d5e6f"));
  ASSERT_TRUE(other_key.ok());
  EXPECT_FALSE(other_key->decipher(*stored, here).ok());
}

TEST(Cipher, SamePhraseSameKeyAcrossRuns) {
  // Another derivation from the same phrase (another run) reads what this one stored.
  const QString b = cipher::binding("lotti", "res_cryp", "k");
  auto stored = key().encipher(QStringLiteral("  7.000"), b);
  ASSERT_TRUE(stored.ok());
  // Derivation must give the same key for the same phrase. A random salt drawn here would make
  // values stored by an earlier run unreadable.
  auto k2 = cipher::Key::derive(kPhrase);
  ASSERT_TRUE(k2.ok());
  auto plain = k2->decipher(*stored, b);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, "  7.000");
}

}  // namespace
