/*
 * Loads and saves four user preferences through the preference store and records an app-wide sound
 * preference. Each load runs inside withPreferenceStore and reads its key; most fall back to a
 * default when the value is missing or of the wrong kind, then emit changed(). Setters change
 * memory and emit before handing the write to their PreferenceSaves. SoundScope attaches a
 * SoundPreference to a widget tree under a fixed name, and isSoundMuted reads the one given to
 * setAppSoundPreference.
 */
#include "widgets/paint/preferences.h"

#include "widgets/chrome/preference_loads.h"

#include <QDebug>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

#include "platform/analytics.h"
#include "platform/key_value_store.h"
#include "session/avatar_catalog.h"
#include "widgets/paint/widget_scope.h"

namespace zolv {

namespace {

// A stored value of the wrong kind reads as absent (so the default is used),
// with one log line: a hand-edited or damaged file never stops a load.
template <typename Read>
auto readOrAbsent(const char* key, Read read) -> decltype(read()) {
  // Only KeyValueTypeError is turned into absence; other exceptions leave this function.
  try {
    return read();
  } catch (const KeyValueTypeError&) {
    qWarning().noquote() << "preferences:" << key << "holds an unreadable value; the default is used";
    return std::nullopt;
  }
}

}  // namespace

QFuture<void> settledPreferenceLoad(QFuture<void> load, const char* what) {
  // The first handler logs a std::exception with its message; the second logs any other failure.
  return load
      .onFailed([what](const std::exception& error) {
        qWarning().noquote() << "preferences: loading" << what << "failed; its default stays:" << error.what();
      })
      .onFailed([what] { qWarning().noquote() << "preferences: loading" << what << "failed; its default stays"; });
}

// --- SoundPreference ---

SoundPreference::SoundPreference(QObject* parent) : QObject(parent) {}

QFuture<void> SoundPreference::load() {
  return withPreferenceStore([this](KeyValueStore& store) {
    // A missing or unreadable value takes false and writes it back, so the key exists after the
    // first load.
    if (const auto stored = readOrAbsent(kSoundMutedKey, [&] { return store.getBool(kSoundMutedKey); })) {
      muted_ = *stored;
    } else {
      muted_ = false;
      store.setBool(kSoundMutedKey, false);
    }
    Q_EMIT changed();
  });
}

QFuture<void> SoundPreference::setMuted(bool muted) {
  // Same value: no signal and no write, just a ready future.
  if (muted == muted_) return QtFuture::makeReadyFuture();
  muted_ = muted;
  Q_EMIT changed();
  return saves_.save([muted](KeyValueStore& store) { store.setBool(kSoundMutedKey, muted); });
}

// --- VoiceChatPreference ---

VoiceChatPreference::VoiceChatPreference(QObject* parent) : QObject(parent) {}

QFuture<void> VoiceChatPreference::load() {
  return withPreferenceStore([this](KeyValueStore& store) {
    // Unlike sound, a missing value is not written back; true is only used in memory.
    enabled_ = readOrAbsent(kVoiceChatEnabledKey, [&] { return store.getBool(kVoiceChatEnabledKey); }).value_or(true);
    Q_EMIT changed();
  });
}

QFuture<void> VoiceChatPreference::setEnabled(bool enabled) {
  if (enabled == enabled_) return QtFuture::makeReadyFuture();
  enabled_ = enabled;
  Q_EMIT changed();
  return saves_.save([enabled](KeyValueStore& store) { store.setBool(kVoiceChatEnabledKey, enabled); });
}

// --- UserAvatarPreference ---

UserAvatarPreference::UserAvatarPreference(QObject* parent) : QObject(parent) {}

QString UserAvatarPreference::assetPath() const {
  return QString::fromStdString(avatarCatalogAssetPath(avatarKey_.toStdString()));
}

QFuture<void> UserAvatarPreference::load() {
  return withPreferenceStore([this](KeyValueStore& store) {
    // Read without readOrAbsent, so a KeyValueTypeError here is not treated as absence.
    const auto stored = store.getString(kUserAvatarKey);
    if (!stored) return;
    const auto& ids = avatarCatalogIds();
    // An id not in the catalogue is ignored: the default key stays, hasChosenAvatar_ stays false
    // and no signal is emitted.
    if (std::find(ids.begin(), ids.end(), *stored) == ids.end()) return;
    avatarKey_ = QString::fromStdString(*stored);
    hasChosenAvatar_ = true;
    Q_EMIT changed();
  });
}

QFuture<void> UserAvatarPreference::setAvatarKey(const QString& id) {
  // No early return for the same id: the choice is marked and stored anyway, and only the
  // analytics event depends on a change.
  hasChosenAvatar_ = true;
  const bool different = id != avatarKey_;
  avatarKey_ = id;
  Q_EMIT changed();
  if (different) track(QStringLiteral("avatar_changed"), {{QStringLiteral("avatar_id"), id}});
  return saves_.save([id](KeyValueStore& store) { store.setString(kUserAvatarKey, id.toStdString()); });
}

// --- OfflineAiDifficulty ---

bool isOfflineAiLevel(int n) { return n == 1 || n == 2 || n == 3; }

OfflineAiDifficulty::OfflineAiDifficulty(QObject* parent) : QObject(parent) {}

QFuture<void> OfflineAiDifficulty::load() {
  return withPreferenceStore([this](KeyValueStore& store) {
    const auto stored = readOrAbsent(kOfflineAiLevelKey, [&] { return store.getInt(kOfflineAiLevelKey); });
    // A stored 0 or 4 counts as invalid, so level 3 is taken and written.
    if (stored && *stored >= 1 && *stored <= 3) {
      level_ = static_cast<int>(*stored);
    } else {
      level_ = 3;
      store.setInt(kOfflineAiLevelKey, 3);
    }
    Q_EMIT changed();
  });
}

QFuture<void> OfflineAiDifficulty::setLevel(int level) {
  // Checked before anything changes, so an invalid level sends no signal, no event and no write.
  if (!isOfflineAiLevel(level) || level == level_) return QtFuture::makeReadyFuture();
  level_ = level;
  Q_EMIT changed();
  track(QStringLiteral("offline_ai_difficulty_changed"), {{QStringLiteral("ai_level"), level}});
  return saves_.save([level](KeyValueStore& store) { store.setInt(kOfflineAiLevelKey, level); });
}

// --- SoundScope and the app-wide sound preference ---

namespace {

constexpr const char* kSoundScopeName = "zolvSoundScope";
// The QPointer turns null when the preference is destroyed, so isSoundMuted then returns false.
QPointer<SoundPreference> appSound;

}  // namespace

void SoundScope::provide(QWidget* root, SoundPreference* preference) { provideScope(root, kSoundScopeName, preference); }

SoundPreference* SoundScope::maybeOf(const QWidget* caller) {
  return qobject_cast<SoundPreference*>(nearestScope(caller, kSoundScopeName));
}

SoundPreference& SoundScope::of(QWidget* caller) {
  // The template name is the label for the logic_error raised when no scope is found.
  return dependOnScope<SoundPreference>(caller, kSoundScopeName, "SoundScope");
}

void setAppSoundPreference(SoundPreference* preference) { appSound = preference; }

bool isSoundMuted() { return appSound != nullptr && appSound->muted(); }

}  // namespace zolv
