/*
 * Holds the fixed emote list and a code-to-emoji map derived from it, both built once on first
 * use, so the map and the code check follow the list.
 */
#include "session/emotes.h"

namespace zolv {

const std::vector<EmoteDef>& emotes() {
  static const std::vector<EmoteDef> list = {
      {QStringLiteral("nice"), QString::fromUtf8("\U0001F44D"), QStringLiteral("Nice!")},
      {QStringLiteral("oh_no"), QString::fromUtf8("\U0001F631"), QStringLiteral("Oh no!")},
      {QStringLiteral("laugh"), QString::fromUtf8("\U0001F602"), QStringLiteral("Laugh")},
      {QStringLiteral("wow"), QString::fromUtf8("\U0001F62E"), QStringLiteral("Wow")},
      {QStringLiteral("hurry_up"), QString::fromUtf8("\u23F0"), QStringLiteral("Hurry up")},
      {QStringLiteral("gg"), QString::fromUtf8("\U0001F91D"), QStringLiteral("GG")},
  };
  return list;
}

const std::map<QString, QString>& emojiByCode() {
  // Built from emotes() itself, so a code added to the list is known to isEmoteCode as well. A
  // duplicated code would keep its first emoji.
  static const std::map<QString, QString> map = [] {
    std::map<QString, QString> m;
    for (const EmoteDef& def : emotes()) m.emplace(def.code, def.emoji);
    return m;
  }();
  return map;
}

bool isEmoteCode(const QString& code) { return emojiByCode().count(code) != 0; }

}  // namespace zolv
