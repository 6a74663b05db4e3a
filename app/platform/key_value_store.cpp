#include "platform/key_value_store.h"

#include "platform/ready_future.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <charconv>
#include <utility>

namespace zolv {

std::optional<std::int64_t> KeyValueStore::getInt(const std::string& key) {
  const auto text = read(key);
  if (!text) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const char* begin = text->data();
  const char* end = begin + text->size();
  const auto [rest, error] = std::from_chars(begin, end, value);
  if (text->empty() || error != std::errc() || rest != end) {
    throw KeyValueTypeError("stored value of " + key + " is not an integer");
  }
  return value;
}

std::optional<bool> KeyValueStore::getBool(const std::string& key) {
  const auto text = read(key);
  if (!text) {
    return std::nullopt;
  }
  if (*text == "true") {
    return true;
  }
  if (*text == "false") {
    return false;
  }
  throw KeyValueTypeError("stored value of " + key + " is not a boolean");
}

void KeyValueStore::removeWithPrefix(const std::string& prefix) {
  for (const std::string& key : keys()) {
    if (key.starts_with(prefix)) {
      remove(key);
    }
  }
}

// --- SettingsKeyValueStore ---

SettingsKeyValueStore::SettingsKeyValueStore(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
  // Never fall back to rewriting the file in place: a crash must not leave a
  // half-written file behind.
  settings_->setAtomicSyncRequired(true);
  settings_->setFallbacksEnabled(false);
}

SettingsKeyValueStore::~SettingsKeyValueStore() = default;

QString SettingsKeyValueStore::filePath() const { return settings_->fileName(); }

std::optional<std::string> SettingsKeyValueStore::read(const std::string& key) {
  const QVariant value = settings_->value(QString::fromStdString(key));
  if (!value.isValid()) {
    return std::nullopt;
  }
  return value.toString().toStdString();
}

void SettingsKeyValueStore::write(const std::string& key, const std::string& text) {
  settings_->setValue(QString::fromStdString(key), QString::fromStdString(text));
  flush("write " + key);
}

void SettingsKeyValueStore::remove(const std::string& key) {
  settings_->remove(QString::fromStdString(key));
  flush("remove " + key);
}

std::vector<std::string> SettingsKeyValueStore::keys() {
  QStringList all = settings_->allKeys();
  all.sort();
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(all.size()));
  for (const QString& key : all) {
    out.push_back(key.toStdString());
  }
  return out;
}

void SettingsKeyValueStore::flush(const std::string& what) {
  const QString folder = QFileInfo(settings_->fileName()).absolutePath();
  if (!QDir().mkpath(folder)) {
    throw KeyValueStoreError("could not " + what + ": cannot create " + folder.toStdString());
  }
  settings_->sync();
  if (settings_->status() != QSettings::NoError) {
    throw KeyValueStoreError("could not " + what + " in " + settings_->fileName().toStdString());
  }
}

// --- MemoryKeyValueStore ---

std::optional<std::string> MemoryKeyValueStore::read(const std::string& key) {
  if (failReads) {
    throw KeyValueStoreError("read of " + key + " failed");
  }
  const auto found = values_.find(key);
  if (found == values_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void MemoryKeyValueStore::write(const std::string& key, const std::string& text) {
  if (failWrites) {
    throw KeyValueStoreError("write of " + key + " failed");
  }
  values_[key] = text;
  ++writeCount;
}

void MemoryKeyValueStore::remove(const std::string& key) {
  if (failWrites) {
    throw KeyValueStoreError("removal of " + key + " failed");
  }
  values_.erase(key);
  ++removeCount;
}

std::vector<std::string> MemoryKeyValueStore::keys() {
  if (failReads) {
    throw KeyValueStoreError("listing keys failed");
  }
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    out.push_back(key);
  }
  return out;
}

// --- MissingKeyValueStore ---

std::optional<std::string> MissingKeyValueStore::read(const std::string&) { throw KeyValueServiceMissing(); }
void MissingKeyValueStore::write(const std::string&, const std::string&) { throw KeyValueServiceMissing(); }
void MissingKeyValueStore::remove(const std::string&) { throw KeyValueServiceMissing(); }
std::vector<std::string> MissingKeyValueStore::keys() { throw KeyValueServiceMissing(); }

// --- the app-wide store ---

QString appDataFolder() {
  const QString chosen = qEnvironmentVariable("ZOLV_DATA_DIR");
  if (!chosen.isEmpty()) return chosen;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString defaultKeyValueStorePath() {
  const QString folder = appDataFolder();
  if (folder.isEmpty()) {
    return {};
  }
  return QDir(folder).filePath(QStringLiteral("preferences.ini"));
}

namespace {

KeyValueStore* installed = nullptr;

KeyValueStore& defaultStore() {
  static const std::unique_ptr<KeyValueStore> store = []() -> std::unique_ptr<KeyValueStore> {
    const QString path = defaultKeyValueStorePath();
    if (path.isEmpty()) {
      return std::make_unique<MissingKeyValueStore>();
    }
    return std::make_unique<SettingsKeyValueStore>(path);
  }();
  return *store;
}

}  // namespace

KeyValueStore& keyValueStore() { return installed != nullptr ? *installed : defaultStore(); }

KeyValueStore* setKeyValueStore(KeyValueStore* store) { return std::exchange(installed, store); }

QFuture<void> withPreferenceStore(const std::function<void(KeyValueStore&)>& work) {
  return runNow([&] {
    try {
      work(keyValueStore());
    } catch (const KeyValueServiceMissing&) {
      // Without a store the value lives in memory only.
    }
  });
}

}  // namespace zolv
