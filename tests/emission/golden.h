#pragma once
// Golden files of the emission tests: the exact bytes an output must write, kept in
// tests/emission/golden. With ZELVORA_UPDATE_GOLDEN=1 in the environment a test writes
// the file instead of comparing (then read the diff before committing it).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace goldens {

inline QString path_of(const char* name) { return QStringLiteral(ZELVORA_GOLDEN "/") + QString::fromLatin1(name); }

inline void expect_golden(const QByteArray& bytes, const char* name) {
  QFile f(path_of(name));
  if (qEnvironmentVariableIntValue("ZELVORA_UPDATE_GOLDEN") == 1) {
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
    f.write(bytes);
    return;
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden file " << name;
  const QByteArray want = f.readAll();
  EXPECT_EQ(bytes.toStdString(), want.toStdString()) << "golden file " << name;
}

}  // namespace goldens
