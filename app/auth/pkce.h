#pragma once

// Proof Key for Code Exchange (S256): the sign-in keeps a random verifier in
// memory and sends only its hash (the challenge) to the browser, so a code
// caught on its way back into the app is useless without the verifier.

#include <QByteArray>

namespace zolv {

// 32 bytes from the system's cryptographic generator, base64url without
// padding (43 characters).
QByteArray makePkceVerifier();

// base64url(SHA-256(verifier)) without padding.
QByteArray pkceChallenge(const QByteArray& verifier);

}  // namespace zolv
