#pragma once

// The key-value preference store through which the client keeps everything it
// remembers between runs: the offline draft, preferences, recent tables and
// local statistics. Keys keep their "kavro:" prefix.
//
// Every value is kept as text; the typed helpers read and write integers and
// booleans in one text form ("42", "true"/"false"), so that the INI file and
// the in-memory fake behave the same.
//
// Calls are synchronous. A failure is an exception: `KeyValueServiceMissing`
// when there is no storage service at all (callers that tolerate that catch
// it), `KeyValueStoreError` for a store that is there but failed, and
// `KeyValueTypeError` for a stored text that is not of the asked kind.

#include <QFuture>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scoped_service.h"

class QSettings;

namespace zolv {

// The platform offers no preference store.
class KeyValueServiceMissing : public std::runtime_error {
 public:
  KeyValueServiceMissing() : std::runtime_error("no key-value storage service on this platform") {}
};

// The store exists but a read or write failed.
class KeyValueStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stored text that is not an integer or a boolean where one was asked for.
class KeyValueTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  // The stored text, or none when the key is missing.
  virtual std::optional<std::string> read(const std::string& key) = 0;
  // Stores the text; when this returns the value is persisted.
  virtual void write(const std::string& key, const std::string& text) = 0;
  // Removes the key; a missing key is no error.
  virtual void remove(const std::string& key) = 0;
  // Every stored key, in ascending order.
  virtual std::vector<std::string> keys() = 0;
  // Whether what is written here is there at the next start (false for the
  // memory of a run without its data folder).
  virtual bool keepsBeyondTheRun() const { return true; }

  std::optional<std::string> getString(const std::string& key) { return read(key); }
  std::optional<std::int64_t> getInt(const std::string& key);
  std::optional<bool> getBool(const std::string& key);
  void setString(const std::string& key, const std::string& value) { write(key, value); }
  void setInt(const std::string& key, std::int64_t value) { write(key, std::to_string(value)); }
  void setBool(const std::string& key, bool value) { write(key, value ? "true" : "false"); }
  // Removes every key that begins with `prefix`.
  void removeWithPrefix(const std::string& prefix);
};

// Bounds on what the stores keep, the same when writing and when reading, so
// that no write makes a file that a later start would have to set aside: one
// entry's line in the file, and the whole file.
inline constexpr qint64 kMaxStoredLineBytes = 4 * 1024 * 1024;
inline constexpr qint64 kMaxStoredFileBytes = 16 * 1024 * 1024;

// At least as many bytes as the INI line of `key` = `text` takes in the file
// (its escapes included).
qint64 storedLineBytesAtMost(const std::string& key, const std::string& text);

// The real store: an INI file through QSettings. Each write is flushed to
// disk at once. QSettings replaces the file atomically (a temporary file in
// the same folder renamed over the old one; atomic sync is required, so it
// never falls back to writing in place), so a crash during a save leaves
// either the old or the new file, never a half-written one.
//
// The file is written only where it is: a folder between `root` and it that
// is a symbolic link is removed, never followed; a link, a folder, a FIFO or
// a device in the file's own place is moved aside (".not-a-file") unopened,
// and when that happens as the store opens, noted for the player.
// A write over the bounds above fails like a failed save (KeyValueStoreError).
// A damaged or oversized file keeps what can be read; the old file is kept
// beside it (".damaged", ".too-large") and noted for the player.
class SettingsKeyValueStore final : public KeyValueStore {
 public:
  explicit SettingsKeyValueStore(const QString& filePath, const QString& root = {});
  ~SettingsKeyValueStore() override;

  QString filePath() const;

  std::optional<std::string> read(const std::string& key) override;
  void write(const std::string& key, const std::string& text) override;
  void remove(const std::string& key) override;
  std::vector<std::string> keys() override;

 private:
  void flush(const std::string& what);
  // One change of key `name`: applied, then flushed, or taken back when the
  // flush failed.
  void change(const std::string& what, const QString& name, const std::function<void(QSettings&)>& apply);

  std::unique_ptr<QSettings> settings_;
  QString root_;
  bool reopenBeforeNextChange_ = false;
  bool rewriteAfterFailure_ = false;
  // The player's damaged file was kept beside this one (".damaged"): it is
  // not replaced again during this store's life.
  bool keptDamagedCopy_ = false;
  // The last save found the file damaged by another hand and cleaned it.
  bool repairedOnSave_ = false;
};

// An in-memory store: the app-wide store of a run without a data folder
// (see `keyValueStore`), and a store for tests and tools. Failures can be
// switched on.
class MemoryKeyValueStore final : public KeyValueStore {
 public:
  // `runOnly`: the store stands for nothing kept beyond the run (the
  // app-wide store of a run without its data folder); otherwise it stands
  // for a store that keeps its values, as a test's fake does.
  explicit MemoryKeyValueStore(bool runOnly = false) : runOnly_(runOnly) {}

  std::optional<std::string> read(const std::string& key) override;
  void write(const std::string& key, const std::string& text) override;
  void remove(const std::string& key) override;
  std::vector<std::string> keys() override;
  bool keepsBeyondTheRun() const override { return !runOnly_; }

  const std::map<std::string, std::string>& values() const { return values_; }

  // While set, reads (or writes and removals) throw KeyValueStoreError.
  bool failReads = false;
  bool failWrites = false;
  // Counts of successful writes and removals.
  int writeCount = 0;
  int removeCount = 0;

 private:
  bool runOnly_ = false;
  std::map<std::string, std::string> values_;
};

// A platform without a storage service: every call throws
// KeyValueServiceMissing.
class MissingKeyValueStore final : public KeyValueStore {
 public:
  std::optional<std::string> read(const std::string& key) override;
  void write(const std::string& key, const std::string& text) override;
  void remove(const std::string& key) override;
  std::vector<std::string> keys() override;
};

// The user's application-data folder; ZOLV_DATA_DIR, when set, replaces it
// (separate profiles, tests). Empty when the platform has none.
QString appDataFolder();

// The user's cache folder for this app (files that may go at any time, such
// as a shared picture); with ZOLV_DATA_DIR set, the folder beside it named
// after it with "-cache" added. Empty when the platform has none.
QString appCacheFolder();

// The INI file of the real store: "preferences.ini" in `appDataFolder()`; empty when the platform has no such folder.
QString defaultKeyValueStorePath();

// Whether this run has its data folder: `appDataFolder()` is a folder, or
// is made now. False when the platform has none or it cannot be made (a
// path under a file, a place without rights).
bool appDataFolderReady();

// The app-wide store. Until one is installed, the first call opens the real
// store at `defaultKeyValueStorePath()`; a run without its data folder
// (`appDataFolderReady()` false) gets an in-memory store instead, so that
// every choice holds for the rest of the run (the avatar, the finished
// lesson, the settings, the open match) and none outlives it.
KeyValueStore& keyValueStore();
// Installs `store` (not owned; nullptr goes back to the default) and returns
// the one installed before.
KeyValueStore* setKeyValueStore(KeyValueStore* store);

// Runs `work` on the app-wide store at once. A missing storage service is
// swallowed (the future finishes normally); any other failure is the
// returned future's. This is how preferences persist their values.
QFuture<void> withPreferenceStore(const std::function<void(KeyValueStore&)>& work);

// One preference's saves, as its setters make them. `save` runs `work` as
// withPreferenceStore does and returns the same future; a failure (not a
// missing service) is also told in one log line that names the key and the
// cause: "preferences: KEY not stored; ...: CAUSE". While the key's saves go
// on failing for the same cause nothing more is said, so a run on a
// read-only folder says it once per preference, however often it is
// changed; a save that works, or another cause, starts over.
class PreferenceSaves {
 public:
  explicit PreferenceSaves(std::string key) : key_(std::move(key)) {}
  QFuture<void> save(const std::function<void(KeyValueStore&)>& work);

 private:
  std::string key_;
  std::optional<std::string> toldFailure_;
};

// Installs a store for a scope and puts the previous one back.
using ScopedKeyValueStore = ScopedService<KeyValueStore, &setKeyValueStore>;

}  // namespace zolv
