#pragma once

// The rules of a username: what the field keeps of typed text, and what the
// backend will take.

#include <QString>

namespace zolv {

inline constexpr int kUsernameMaxLength = 20;

// 3 to 20 of a-z, 0-9 and "_", not starting with "bot" (reserved for the
// computer players' names).
bool isValidUsernameFormat(const QString& name);

// A-Z in lower case, every character other than a-z, 0-9 and "_" removed
// (never turned into another letter).
QString normalizeUsername(const QString& text);

}  // namespace zolv
