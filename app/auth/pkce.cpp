/*
 * Makes the PKCE verifier from system randomness and derives its S256 challenge, both as base64url
 * without padding.
 */
#include "auth/pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace zolv {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

}  // namespace

QByteArray makePkceVerifier() {
  std::array<quint32, 8> words{};
  // Eight 32-bit words fill the 32 random bytes that the verifier encodes.
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  const QByteArray raw(reinterpret_cast<const char*>(words.data()), static_cast<qsizetype>(sizeof(words)));
  return raw.toBase64(kBase64Url);
}

QByteArray pkceChallenge(const QByteArray& verifier) {
  return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

}  // namespace zolv
