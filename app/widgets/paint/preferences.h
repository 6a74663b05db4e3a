#pragma once

// The user's settings that live for the whole run beside the table
// background (widgets/table/table_background.h): sound effects muted, voice chat on,
// the chosen avatar and the offline computer players' level.
//
// Each holder keeps its value in memory, emits `changed()` when a load or a
// setter says so, and mirrors the value in the preference store under its
// "kavro:" key. Setters change the value and notify before they touch the
// store. A missing store is ignored; any other store failure is the returned
// future's, and the value in memory is kept; a setter's failure is also
// logged (`PreferenceSaves`).

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/key_value_store.h"

class QWidget;

namespace zolv {

inline constexpr const char* kSoundMutedKey = "kavro:soundMuted";
inline constexpr const char* kVoiceChatEnabledKey = "kavro:voiceChatEnabled";
inline constexpr const char* kUserAvatarKey = "kavro:userAvatar";
inline constexpr const char* kOfflineAiLevelKey = "kavro:offlineAiLevel";

class SoundPreference : public QObject {
  Q_OBJECT

 public:
  explicit SoundPreference(QObject* parent = nullptr);

  bool muted() const { return muted_; }
  // A stored value is taken; without one, false is taken and written.
  QFuture<void> load();
  // The same value again does nothing at all.
  QFuture<void> setMuted(bool muted);

 Q_SIGNALS:
  void changed();

 private:
  bool muted_ = false;
  PreferenceSaves saves_{kSoundMutedKey};
};

class VoiceChatPreference : public QObject {
  Q_OBJECT

 public:
  explicit VoiceChatPreference(QObject* parent = nullptr);

  bool enabled() const { return enabled_; }
  // The stored value, or true; nothing is written back.
  QFuture<void> load();
  QFuture<void> setEnabled(bool enabled);

 Q_SIGNALS:
  void changed();

 private:
  bool enabled_ = true;
  PreferenceSaves saves_{kVoiceChatEnabledKey};
};

class UserAvatarPreference : public QObject {
  Q_OBJECT

 public:
  explicit UserAvatarPreference(QObject* parent = nullptr);

  const QString& avatarKey() const { return avatarKey_; }
  // Whether the user has ever picked an avatar (the first-run picker shows
  // while this is false).
  bool hasChosenAvatar() const { return hasChosenAvatar_; }
  // "assets/avatars/defaults/<id>.png", for any id.
  QString assetPath() const;

  // Only a stored catalogue id is taken (and counts as chosen).
  QFuture<void> load();
  // Marks the choice as made and always stores `id`, so that confirming the
  // preselected avatar is remembered; a different id is announced.
  QFuture<void> setAvatarKey(const QString& id);

 Q_SIGNALS:
  void changed();

 private:
  QString avatarKey_ = QStringLiteral("male_1");
  bool hasChosenAvatar_ = false;
  PreferenceSaves saves_{kUserAvatarKey};
};

// 1, 2 and 3; 3 is the strongest.
bool isOfflineAiLevel(int n);

class OfflineAiDifficulty : public QObject {
  Q_OBJECT

 public:
  explicit OfflineAiDifficulty(QObject* parent = nullptr);

  int level() const { return level_; }
  // A stored valid level is taken; otherwise 3 is taken and written.
  QFuture<void> load();
  // A level outside 1..3 or the current one does nothing at all.
  QFuture<void> setLevel(int level);

 Q_SIGNALS:
  void changed();

 private:
  int level_ = 3;
  PreferenceSaves saves_{kOfflineAiLevelKey};
};

// The sound preference provided to every widget below `root`. `of` finds the
// nearest one up the caller's parents and repaints the caller whenever it
// changes; a caller without one above it is a programming fault
// (std::logic_error).
class SoundScope {
 public:
  static void provide(QWidget* root, SoundPreference* preference);
  static SoundPreference& of(QWidget* caller);
  // The nearest one, or null; never registers the caller.
  static SoundPreference* maybeOf(const QWidget* caller);
};

// The app-wide sound preference, recorded at start-up (not owned; nullptr
// clears it).
void setAppSoundPreference(SoundPreference* preference);
// Whether sound effects are muted; false while no app-wide preference exists.
bool isSoundMuted();

}  // namespace zolv
