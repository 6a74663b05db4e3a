#include "platform/key_value_store.h"

#include "platform/ready_future.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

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

namespace {

// A preferences file larger than this is not ours to read: it is set aside.
constexpr qint64 kMaxPreferencesFileBytes = 16 * 1024 * 1024;

bool isValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  Q_UNUSED(text)
  return !decoder.hasError();
}

// A line the INI reader may see: text without control characters (a tab
// aside; DEL is one Qt writes as it is) that is a blank line, a comment, a
// section header or a key=value.
bool isPlausibleLine(const QByteArray& line) {
  if (!isValidUtf8(line)) return false;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  }
  const QByteArray trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#')) return true;
  if (trimmed.startsWith('[')) return trimmed.endsWith(']');
  return trimmed.indexOf('=') > 0;
}

// Whether the INI reader takes `content` without a format error; `probe` is
// a scratch file for it.
bool readsCleanly(const QString& probe, const QByteArray& content) {
  QFile file(probe);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) return false;
  file.close();
  const QSettings settings(probe, QSettings::IniFormat);
  return settings.status() == QSettings::NoError;
}

// At most this many lines are tried one by one; the rest of a file that long
// is dropped.
constexpr int kMaxRepairedLines = 2000;

// The file's lines that can be read, each alone and all together; `dropped`
// counts the others.
QByteArray readableLines(const QByteArray& raw, int& dropped) {
  dropped = 0;
  QTemporaryDir scratch;
  if (!scratch.isValid()) return {};
  const QString probe = scratch.filePath(QStringLiteral("probe.ini"));
  QByteArray content = raw;
  if (content.startsWith("\xEF\xBB\xBF")) content.remove(0, 3);
  QByteArray kept;
  QByteArray section;
  int tried = 0;
  for (QByteArray line : content.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.trimmed().isEmpty()) continue;
    const bool header = line.trimmed().startsWith('[');
    // Each key line is tried under the section it stands in.
    if (++tried > kMaxRepairedLines || !isPlausibleLine(line) ||
        (!header && !readsCleanly(probe, section + line + '\n'))) {
      ++dropped;
      continue;
    }
    if (header) section = line.trimmed() + '\n';
    kept += line + '\n';
  }
  if (!readsCleanly(probe, kept)) {
    // Lines that read alone may still clash together; nothing is kept then.
    dropped += static_cast<int>(kept.count('\n'));
    kept.clear();
  }
  return kept;
}

// Whether `raw` holds a line the store never writes: a byte order mark, or a
// line `isPlausibleLine` refuses. The INI reader takes some such lines without
// a format error (binary bytes before an `=` become a key), so its status
// alone does not tell.
bool hasStrayLine(const QByteArray& raw) {
  if (raw.startsWith("\xEF\xBB\xBF")) return true;
  for (QByteArray line : raw.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (!line.trimmed().isEmpty() && !isPlausibleLine(line)) return true;
  }
  return false;
}

// Opens the INI file. `settings` goes first: its last sync must not follow
// the new instance's read.
void openSettings(std::unique_ptr<QSettings>& settings, const QString& path) {
  settings.reset();
  settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
  // Never fall back to rewriting the file in place: a crash must not leave a
  // half-written file behind.
  settings->setAtomicSyncRequired(true);
  settings->setFallbacksEnabled(false);
}

// A file the INI reader refuses (a stray line, binary bytes, a cut-off end)
// would leave QSettings in its error state for the whole run, failing every
// later save. The readable lines are kept, the rest dropped with one log
// line, and the store starts again on the cleaned file.
void repairSettings(std::unique_ptr<QSettings>& settings, const QString& path) {
  QFile file(path);
  QByteArray raw;
  if (file.open(QIODevice::ReadOnly)) raw = file.read(kMaxPreferencesFileBytes);
  file.close();
  int dropped = 0;
  const QByteArray kept = readableLines(raw, dropped);
  settings.reset();
  QSaveFile cleaned(path);
  const bool written = cleaned.open(QIODevice::WriteOnly) && cleaned.write(kept) == kept.size() && cleaned.commit();
  qWarning().noquote() << "preferences: skipped" << dropped << "unreadable line(s) of" << path
                       << (written ? "" : "(the cleaned file could not be written yet)");
  openSettings(settings, path);
}

}  // namespace

// One bad line never fails the saves of a run: a file the INI reader refuses
// is cleaned when it is opened (and again should a save leave it refused).
SettingsKeyValueStore::SettingsKeyValueStore(const QString& filePath) {
  // A file this large was not written by this client: reading it would take
  // seconds and the memory of all it holds. It is set aside, not read.
  if (QFileInfo(filePath).size() > kMaxPreferencesFileBytes) {
    const QString aside = filePath + QStringLiteral(".too-large");
    QFile::remove(aside);
    const bool moved = QFile::rename(filePath, aside);
    qWarning().noquote() << "preferences: file over" << kMaxPreferencesFileBytes << "bytes"
                         << (moved ? "set aside; starting empty" : "could not be set aside; starting empty");
    if (!moved) QFile::remove(filePath);
  }
  openSettings(settings_, filePath);
  // QSettings reads the file on first use: read it now, so that its status
  // tells whether the reader refused it.
  (void)settings_->allKeys();
  QFile file(filePath);
  const QByteArray raw = file.open(QIODevice::ReadOnly) ? file.read(kMaxPreferencesFileBytes) : QByteArray();
  file.close();
  if (settings_->status() == QSettings::FormatError || hasStrayLine(raw)) repairSettings(settings_, filePath);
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
  const QString name = QString::fromStdString(key);
  change("write " + key, name, [&](QSettings& settings) { settings.setValue(name, QString::fromStdString(text)); });
}

void SettingsKeyValueStore::remove(const std::string& key) {
  const QString name = QString::fromStdString(key);
  change("remove " + key, name, [&](QSettings& settings) { settings.remove(name); });
}

// A store whose last save failed starts on a new QSettings (see `flush`).
// Qt keeps a change that could not be written in its per-process cache of the
// file, where every later reader of the same file in this run would see it.
// A failed change is therefore taken back in memory too, so that reads agree
// with the file that stayed as it was.
void SettingsKeyValueStore::change(const std::string& what, const QString& name,
                                   const std::function<void(QSettings&)>& apply) {
  if (std::exchange(reopenBeforeNextChange_, false)) openSettings(settings_, settings_->fileName());
  const QVariant before = settings_->value(name);
  apply(*settings_);
  try {
    flush(what);
  } catch (const KeyValueStoreError&) {
    if (before.isValid()) {
      settings_->setValue(name, before);
    } else {
      settings_->remove(name);
    }
    throw;
  }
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
    // QSettings keeps an error for good, so the next write starts on a new
    // one. Not at once: while the cause lasts (a full disk) the new one would
    // meet the same error when it first syncs and keep it too.
    const QString path = settings_->fileName();
    if (settings_->status() == QSettings::FormatError) {
      openSettings(settings_, path);
      repairSettings(settings_, path);
    } else {
      reopenBeforeNextChange_ = true;
    }
    throw KeyValueStoreError("could not " + what + " in " + path.toStdString());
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

KeyValueStore* installedStore = nullptr;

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

KeyValueStore& keyValueStore() { return installedStore != nullptr ? *installedStore : defaultStore(); }

KeyValueStore* setKeyValueStore(KeyValueStore* store) { return std::exchange(installedStore, store); }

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
