#pragma once
// A self-signed certificate for 127.0.0.1 and its key, in PEM, made by the openssl program
// (package openssl) in `dir`, as cert.pem and key.pem: https tests trust or refuse it.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

namespace testsupport {

struct SelfSigned {
  QByteArray certificate, key;
};

inline SelfSigned make_self_signed(const QString& dir) {
  QProcess openssl;
  openssl.setWorkingDirectory(dir);
  openssl.start(QStringLiteral("/usr/bin/openssl"),
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                 "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "30", "-subj",
                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
  EXPECT_TRUE(openssl.waitForFinished(-1)) << "the openssl program (package openssl) is needed";
  EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
  QFile cert(dir + "/cert.pem"), key(dir + "/key.pem");
  EXPECT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
  return {cert.readAll(), key.readAll()};
}

}  // namespace testsupport
