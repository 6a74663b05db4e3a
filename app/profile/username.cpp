#include "profile/username.h"

#include <algorithm>

namespace zolv {

namespace {

bool isUsernameChar(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
         c == QLatin1Char('_');
}

}  // namespace

bool isValidUsernameFormat(const QString& name) {
  if (name.size() < 3 || name.size() > kUsernameMaxLength || name.startsWith(QLatin1String("bot"))) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), isUsernameChar);
}

QString normalizeUsername(const QString& text) {
  // Only A-Z is folded: lower-casing the whole text first would turn some
  // other letters into ones the name may hold ("\u0130" into "i", the
  // Kelvin sign into "k"); those are dropped like any other character.
  QString out;
  for (const QChar c : text) {
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
      out += c.toLower();
    } else if (isUsernameChar(c)) {
      out += c;
    }
  }
  return out;
}

}  // namespace zolv
