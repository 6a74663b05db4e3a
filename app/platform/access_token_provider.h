#pragma once

// What online play needs of the account: whether the backend is available at
// all, and the signed-in user's current access token (empty when signed out).
// The account controller implements it; tests use a fake.

#include <QString>

namespace zolv {

class AccessTokenProvider {
 public:
  virtual ~AccessTokenProvider() = default;
  virtual bool isBackendReady() const = 0;
  virtual QString accessToken() const = 0;
};

}  // namespace zolv
