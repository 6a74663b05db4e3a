#include "platform/key_value_store.h"

#include "platform/ready_future.h"
#include "platform/stored_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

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

qint64 storedLineBytesAtMost(const std::string& key, const std::string& text) {
  // '=', the quotes, the line end and an escaped leading '@'.
  qint64 bytes = 8;
  for (const char c : key) {
    // A key byte is written as it is or percent-escaped.
    bytes += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? 1 : 3;
  }
  bool afterEscape = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      bytes += 4;  // "\x1f"
      afterEscape = true;
    } else if (byte >= 0x80) {
      // Written as UTF-8 or as "\x" and four hex digits per UTF-16 unit; a
      // byte that is no UTF-8 becomes a replacement character.
      bytes += 6;
      afterEscape = true;
    } else {
      const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      // A hex digit right after an escape is escaped in turn.
      bytes += afterEscape && hexDigit ? 4 : (c == '"' || c == '\\') ? 2 : 1;
      afterEscape = false;
    }
  }
  return bytes;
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

const QString kPreferencesLog = QStringLiteral("preferences");

bool isValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  Q_UNUSED(text)
  return !decoder.hasError();
}

// Whether the INI reader ends its line where `line` ends. Inside quotes it
// reads on across line ends, and a backslash escapes the line end: one
// unclosed quote or stray escape would take the lines after it into its
// value. Such a line runs past its line and is dropped alone.
bool staysOnItsLine(const QByteArray& line) {
  bool inQuotes = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\') {
      if (i + 1 == line.size()) return false;  // escapes the line end
      ++i;
    } else if (c == '"') {
      inQuotes = !inQuotes;
    } else if (c == ';' && !inQuotes) {
      return true;  // a comment to the line end
    }
  }
  return !inQuotes;
}

// A line the INI reader may see: text without control characters (a tab
// aside; DEL is one Qt writes as it is) within the line bound, that is a
// blank line, a comment, a section header or a key=value, and that ends where
// its line ends.
bool isPlausibleLine(const QByteArray& line) {
  if (line.size() > kMaxStoredLineBytes || !isValidUtf8(line) || !staysOnItsLine(line)) return false;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  }
  const QByteArray trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#')) return true;
  if (trimmed.startsWith('[')) return trimmed.endsWith(']');
  return trimmed.indexOf('=') > 0;
}

// Scratch files in which the INI reader tries lines. Each try has a file of
// its own: Qt keeps what it read of a file by name and takes a file of the
// same size and time stamp as unchanged, so a rewritten scratch file could
// be judged by an earlier content.
class ProbeFiles {
 public:
  bool isValid() const { return folder_.isValid(); }
  // Whether the INI reader takes `content` without a format error. None when
  // the scratch file cannot be written (a full disk): that says nothing of
  // the content.
  std::optional<bool> readsCleanly(const QByteArray& content) {
    const QString probe = folder_.filePath(QStringLiteral("probe-%1.ini").arg(++count_));
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(content) != content.size() ||
        !file.flush()) {
      file.remove();
      return std::nullopt;
    }
    file.close();
    if (QFileInfo(probe).size() != content.size()) {
      file.remove();
      return std::nullopt;
    }
    bool clean = false;
    {
      QSettings settings(probe, QSettings::IniFormat);
      // Its sections are parsed on first use, and only then is a format
      // error known.
      (void)settings.allKeys();
      clean = settings.status() == QSettings::NoError;
    }
    file.remove();
    return clean;
  }

 private:
  QTemporaryDir folder_;
  int count_ = 0;
};

// What a file with a BOM starts with; the INI reader passes over it.
const QByteArray kUtf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// A line of the file that is not a section header, with the header of the
// section it stands in (empty before the first one).
struct SectionLine {
  QByteArray section;
  QByteArray line;
};

// The lines `begin` to `end` as a file: each under its section's header.
QByteArray joinedLines(const std::vector<SectionLine>& lines, std::size_t begin, std::size_t end) {
  QByteArray out;
  const QByteArray* section = nullptr;
  for (std::size_t i = begin; i < end; ++i) {
    const SectionLine& entry = lines[i];
    if (!entry.section.isEmpty() && (section == nullptr || *section != entry.section)) {
      out += entry.section + '\n';
      section = &entry.section;
    }
    out += entry.line + '\n';
  }
  return out;
}

// Lines are tried by the INI reader in groups: a group it takes is kept
// whole, a group it refuses is halved until each refused line stands alone.
// A few bad lines cost a few tries however long the file is. This bound on
// the tries keeps a file made of such lines from taking long: once it is
// spent, the lines not yet tried are dropped.
constexpr int kMaxRepairProbes = 4096;

// Marks in `keep` the lines of `begin` to `end` the INI reader takes. False
// when the scratch file cannot be written (nothing is known then).
bool markReadable(const std::vector<SectionLine>& lines, std::size_t begin, std::size_t end, ProbeFiles& probe,
                  int& probesLeft, std::vector<bool>& keep) {
  if (begin >= end || probesLeft <= 0) return true;
  --probesLeft;
  const std::optional<bool> clean = probe.readsCleanly(joinedLines(lines, begin, end));
  if (!clean) return false;
  if (*clean) {
    std::fill(keep.begin() + static_cast<std::ptrdiff_t>(begin), keep.begin() + static_cast<std::ptrdiff_t>(end), true);
    return true;
  }
  if (end - begin == 1) return true;
  const std::size_t middle = begin + (end - begin) / 2;
  return markReadable(lines, begin, middle, probe, probesLeft, keep) &&
         markReadable(lines, middle, end, probe, probesLeft, keep);
}

// The file's lines that can be read, each alone and all together; `dropped`
// counts the others. However many unreadable lines come first, every
// readable line after them is kept. None when they could not be tried (no
// scratch space): then no line is taken for unreadable.
std::optional<QByteArray> readableLines(const QByteArray& raw, int& dropped) {
  dropped = 0;
  ProbeFiles probe;
  if (!probe.isValid()) return std::nullopt;
  QByteArray content = raw;
  if (content.startsWith(kUtf8ByteOrderMark)) content.remove(0, kUtf8ByteOrderMark.size());
  // The lines that pass the checks of a single line, each under its section.
  std::vector<SectionLine> lines;
  QByteArray section;
  for (QByteArray line : content.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.trimmed().isEmpty()) continue;
    if (!isPlausibleLine(line)) {
      ++dropped;
      continue;
    }
    if (line.trimmed().startsWith('[')) {
      section = line.trimmed();
    } else {
      lines.push_back({section, line});
    }
  }
  std::vector<bool> keep(lines.size(), false);
  int probesLeft = kMaxRepairProbes;
  if (!markReadable(lines, 0, lines.size(), probe, probesLeft, keep)) return std::nullopt;
  std::vector<SectionLine> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (keep[i]) {
      kept.push_back(std::move(lines[i]));
    } else {
      ++dropped;
    }
  }
  QByteArray out = joinedLines(kept, 0, kept.size());
  const std::optional<bool> together = probe.readsCleanly(out);
  if (!together) return std::nullopt;
  if (!*together) {
    // Lines that read alone may still clash together; nothing is kept then.
    dropped += static_cast<int>(kept.size());
    out.clear();
  }
  return out;
}

// Whether `raw` holds a line the store never writes: one `isPlausibleLine`
// refuses. The INI reader takes some such lines without a format error
// (binary bytes before an `=` become a key), so its status alone does not
// tell. A leading byte order mark (an editor's) is no damage: the INI
// reader passes over it, and the next save drops it.
bool hasStrayLine(const QByteArray& raw) {
  const QByteArray content = raw.startsWith(kUtf8ByteOrderMark) ? raw.mid(kUtf8ByteOrderMark.size()) : raw;
  for (QByteArray line : content.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (!line.trimmed().isEmpty() && !isPlausibleLine(line)) return true;
  }
  return false;
}

// Opens the INI file. `settings` goes first: its last sync must not follow
// the new instance's read. QSettings reads the file's bytes as it is made,
// but parses its sections only when a key is first asked for: only then does
// its status tell a format error (hence the `allKeys()` calls after it).
void openSettings(std::unique_ptr<QSettings>& settings, const QString& path) {
  settings.reset();
  settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
  // Never fall back to rewriting the file in place: a crash must not leave a
  // half-written file behind.
  settings->setAtomicSyncRequired(true);
  settings->setFallbacksEnabled(false);
}

// Replaces the store's file with `content`, never through a link. The mode
// is the replaced file's, or that of `modeOf` (the player's file, set aside).
bool writeStoreFile(const QString& path, const QString& root, const QByteArray& content,
                    const QString& modeOf = {}) {
  return writeStoredFile(path, root, content, StoredFileAccess::everyoneReads, kPreferencesLog, modeOf);
}

// Removes the links among the folders between `root` and the file at `path`
// (not `root` itself, which may well be a link the player made, nor the
// file, which is moved aside instead). False when one could not go.
bool removeFolderLinks(const QString& path, const QString& root, bool* removed = nullptr) {
  if (removed != nullptr) *removed = false;
  const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
  if (root.isEmpty() || folder == QDir::cleanPath(QFileInfo(root).absoluteFilePath())) return true;
  return removeStoredFileLinks(folder, root, kPreferencesLog, removed);
}

// Whether the file Qt has just written holds every entry: it ends with a
// line end, and has one line per key. A write cut short (a full disk) is
// reported by Qt as a whole one.
bool holdsEveryEntry(const QString& path, qsizetype keys) {
  const std::optional<StoredFileRead> read = readStoredFile(path, kMaxStoredFileBytes);
  if (!read || read->tooLarge) return false;
  const QByteArray& content = read->bytes;
  if (content.isEmpty()) return keys == 0;
  if (!content.endsWith('\n')) return false;
  qsizetype lines = 0;
  for (const QByteArray& line : content.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.isEmpty() && !trimmed.startsWith('[')) ++lines;
  }
  return lines == keys;
}

// Why a save of the file at `path` failed, as far as a trial tells (Qt
// does not say): a new file of its size, made and written in its folder as
// the save makes one, and the file's own write permission, which the save
// asks for too. ": " and the cause, or nothing when neither fails.
std::string saveFailureCause(const QString& path) {
  const QFileInfo file(path);
  {
    QTemporaryFile trial(QDir(file.absolutePath()).filePath("." + file.fileName() + ".trial-XXXXXX"));
    const qint64 size = std::max<qint64>(file.size(), 1);
    if (!trial.open() || trial.write(QByteArray(size, '\n')) != size || !trial.flush()) {
      return ": " + trial.errorString().toStdString();
    }
  }
  if (file.exists() && !file.isWritable()) return ": the file is read-only";
  return {};
}

// Keeps `content` at `aside` in place of an older copy there (a link there
// is replaced, its target untouched), through the same writer as the
// cleaned file: the copy is whole and on disk before the cleaned file is
// renamed over the original, so no power loss leaves the cleaned file beside
// an empty or partial copy. The copy is the player's alone to read.
bool keepCopy(const QByteArray& content, const QString& aside, const QString& root) {
  return writeStoredFile(aside, root, content, StoredFileAccess::ownerOnly, kPreferencesLog);
}

// A file the INI reader refuses (a stray line, binary bytes, a cut-off end)
// would leave QSettings in its error state for the whole run, failing every
// later save, and a line that runs past its end would swallow the lines after
// it. The readable lines are kept, the rest dropped with one log line, the
// old file is kept beside it, and the store starts again on the cleaned file.
// `original`, when given, is what the file held when it was opened (before a
// byte order mark was dropped): that is the copy kept. The copy holds what
// the player had: once a store has kept one, a later cleaning in the same
// run (of lines written by another hand since) leaves it as it is, and the
// player is not told twice. `keptCopy` tells whether this store kept one.
bool repairSettings(std::unique_ptr<QSettings>& settings, const QString& path, const QString& root, bool& keptCopy,
                    const QByteArray* original = nullptr) {
  const std::optional<StoredFileRead> read = readStoredFile(path, kMaxStoredFileBytes);
  const bool whole = read && !read->tooLarge;
  int dropped = 0;
  const std::optional<QByteArray> kept = whole ? readableLines(read->bytes, dropped) : std::nullopt;
  // The old file is replaced only once its copy is kept: a cleaning that
  // cannot be done whole (a full disk) leaves the file as it is.
  const QString aside = path + QStringLiteral(".damaged");
  const bool firstCopy = !keptCopy;
  const bool keptOld = kept && (keptCopy || keepCopy(original != nullptr ? *original : read->bytes, aside, root));
  if (!keptOld) {
    qWarning().noquote() << "preferences:" << path << "has unreadable lines; it could not be cleaned yet";
    return false;
  }
  keptCopy = true;
  settings.reset();
  const bool written = writeStoreFile(path, root, *kept);
  qWarning().noquote() << QStringLiteral("preferences: skipped %1 unreadable line(s) of %2; the old file is kept as %3%4")
                              .arg(dropped)
                              .arg(path, aside,
                                   written ? QString() : QStringLiteral(" (the cleaned file could not be written yet)"));
  if (firstCopy) KeptFileNotices::instance().note(aside);
  openSettings(settings, path);
  return written;
}

// A file over the file bound was not written by this client as it stands:
// reading it whole would take seconds and the memory of all it holds. It is
// set aside; its lines within the bounds are read one at a time and kept, up
// to the file bound, and make the new file.
void salvageOversized(const QString& path, const QString& root) {
  const QString aside = path + QStringLiteral(".too-large");
  QFile::remove(aside);
  if (!QFile::rename(path, aside)) {
    QFile::remove(path);
    qWarning().noquote() << "preferences: file over" << kMaxStoredFileBytes
                         << "bytes could not be set aside; starting empty";
    return;
  }
  QFile big(aside);
  QByteArray kept;
  int dropped = 0;
  if (storedFileKind(aside) == StoredFileKind::regular && big.open(QIODevice::ReadOnly)) {
    bool skipping = false;  // within a line over the line bound
    while (!big.atEnd()) {
      QByteArray line = big.readLine(kMaxStoredLineBytes + 3);
      if (line.isEmpty()) break;
      const bool whole = line.endsWith('\n') || big.atEnd();
      if (skipping || !whole) {
        if (!skipping) ++dropped;
        skipping = !whole;
        continue;
      }
      if (line.endsWith('\n')) line.chop(1);
      if (line.endsWith('\r')) line.chop(1);
      if (line.trimmed().isEmpty()) continue;
      if (!isPlausibleLine(line) || kept.size() + line.size() + 1 > kMaxStoredFileBytes) {
        ++dropped;
        continue;
      }
      kept += line + '\n';
    }
  }
  int unreadable = 0;
  // Without scratch space the kept lines are not tried together; each has
  // passed the line checks.
  if (const std::optional<QByteArray> readable = readableLines(kept, unreadable)) kept = *readable;
  // The new file keeps the mode of the player's file: one only its owner
  // reads stays so, as a cleaned file does.
  const bool written = writeStoreFile(path, root, kept, aside);
  qWarning().noquote() << QStringLiteral("preferences: file over %1 bytes set aside as %2; kept %3 line(s) within the "
                                         "bounds, dropped %4%5")
                              .arg(kMaxStoredFileBytes)
                              .arg(aside)
                              .arg(kept.count('\n'))
                              .arg(dropped + unreadable)
                              .arg(written ? QString() : QStringLiteral(" (the kept lines could not be written yet)"));
  KeptFileNotices::instance().note(aside);
}

}  // namespace

// One bad line never fails the saves of a run: a file the INI reader refuses
// is cleaned when it is opened (and again should a save leave it refused).
SettingsKeyValueStore::SettingsKeyValueStore(const QString& filePath, const QString& root) : root_(root) {
  // A link is neither read nor cleaned through: a linked folder on the way
  // goes, and the store starts on a regular file of its own.
  bool linkRemoved = false;
  const bool linkFree = removeFolderLinks(filePath, root_, &linkRemoved);
  // What stands in the file's place and is no regular file is moved aside
  // unopened, and the store starts empty; the player is told where it went.
  // A FIFO (or a device) would hold every read of it, and so the start-up,
  // for good; a link is not followed (the link moves, its target stays); a
  // folder could never be replaced by a save.
  QString movedAside;
  if (!linkFree || !setAsideNotAFile(filePath, kPreferencesLog, &movedAside)) {
    // Not even that: the store keeps nothing on disk this run (saves fail).
    openSettings(settings_, linkFree ? QString() : filePath);
    return;
  }
  if (!movedAside.isEmpty()) KeptFileNotices::instance().note(movedAside);
  if (linkRemoved && QDir().mkpath(QFileInfo(filePath).absolutePath())) {
    QFile empty(filePath);
    if (empty.open(QIODevice::WriteOnly | QIODevice::NewOnly)) empty.close();
  }
  const StoredFileKind kind = storedFileKind(filePath);
  if (linkFree && kind == StoredFileKind::regular && QFileInfo(filePath).size() > kMaxStoredFileBytes) {
    salvageOversized(filePath, root_);
  }
  // A folder in its place is not read (saves fail while it is there).
  if (!linkFree || kind != StoredFileKind::regular) {
    openSettings(settings_, filePath);
    return;
  }
  // QSettings opens and reads the file itself, as it is made (see
  // `openSettings`), following a link and waiting on a FIFO's writer. So the bytes are read first (without
  // following a link or waiting on a FIFO), and the file is looked at again
  // right before QSettings is made: what was swapped in since the look at the
  // top is moved aside unopened. This narrows the moment a swap could slip in
  // to the one between this look and QSettings' open; it cannot close it.
  const std::optional<StoredFileRead> read = readStoredFile(filePath, kMaxStoredFileBytes);
  const QByteArray raw = read ? read->bytes : QByteArray();
  if (!read || storedFileKind(filePath) != StoredFileKind::regular) {
    QString swappedAside;
    const bool cleared = setAsideNotAFile(filePath, kPreferencesLog, &swappedAside);
    if (!swappedAside.isEmpty()) KeptFileNotices::instance().note(swappedAside);
    openSettings(settings_, cleared ? filePath : QString());
    return;
  }
  openSettings(settings_, filePath);
  (void)settings_->allKeys();
  bool formatError = settings_->status() == QSettings::FormatError;
  if (raw.startsWith(kUtf8ByteOrderMark)) {
    // Qt reads the lines after a leading byte order mark (an editor's) but
    // counts the mark as a format error. It is no damage: the mark goes
    // quietly, every line stays, and the file is judged without it.
    settings_.reset();
    if (writeStoreFile(filePath, root_, raw.mid(kUtf8ByteOrderMark.size()))) {
      openSettings(settings_, filePath);
      (void)settings_->allKeys();
      formatError = settings_->status() == QSettings::FormatError;
    } else {
      qWarning().noquote() << "preferences: the byte order mark in front of" << filePath << "could not be dropped yet";
      openSettings(settings_, filePath);
    }
  }
  if (formatError || hasStrayLine(raw)) repairSettings(settings_, filePath, root_, keptDamagedCopy_, &raw);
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
  // What a later start would refuse to read is refused now, as a failed save.
  const QString path = settings_->fileName();
  const qint64 line = storedLineBytesAtMost(key, text);
  if (line > kMaxStoredLineBytes) {
    throw KeyValueStoreError("could not write " + key + " in " + path.toStdString() + ": " +
                             std::to_string(text.size()) + " bytes are over the bound of one entry");
  }
  const QVariant before = settings_->value(name);
  const qint64 replaced =
      before.isValid() ? static_cast<qint64>(key.size()) + before.toString().toUtf8().size() + 2 : 0;
  const qint64 projected = QFileInfo(path).size() - replaced + line;
  if (projected > kMaxStoredFileBytes) {
    throw KeyValueStoreError("could not write " + key + " in " + path.toStdString() + ": the file would grow over " +
                             std::to_string(kMaxStoredFileBytes) + " bytes");
  }
  if (!fitsFileSizeLimit(projected)) {
    throw KeyValueStoreError("could not write " + key + " in " + path.toStdString() +
                             ": the file would grow over the file-size limit");
  }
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
//
// A file that someone else damaged since it was opened is cleaned when the
// save finds it so, and the change is then made once more on the cleaned
// file: the save is not lost to lines that were never the store's.
void SettingsKeyValueStore::change(const std::string& what, const QString& name,
                                   const std::function<void(QSettings&)>& apply) {
  if (std::exchange(reopenBeforeNextChange_, false)) openSettings(settings_, settings_->fileName());
  QVariant before = settings_->value(name);
  apply(*settings_);
  try {
    try {
      flush(what);
    } catch (const KeyValueStoreError&) {
      if (!std::exchange(repairedOnSave_, false)) throw;
      before = settings_->value(name);
      apply(*settings_);
      flush(what);
    }
  } catch (const KeyValueStoreError&) {
    repairedOnSave_ = false;
    if (before.isValid()) {
      settings_->setValue(name, before);
    } else {
      settings_->remove(name);
    }
    // A file cut short is written again as it was, if the cause allows.
    if (std::exchange(rewriteAfterFailure_, false)) {
      settings_->sync();
      if (!holdsEveryEntry(settings_->fileName(), settings_->allKeys().size())) reopenBeforeNextChange_ = true;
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
  // A link that appeared since is removed (in the file's place, moved aside)
  // before the save: QSettings would write through it.
  if (!removeFolderLinks(settings_->fileName(), root_)) {
    throw KeyValueStoreError("could not " + what + ": " + settings_->fileName().toStdString() +
                             " is below a link that cannot be removed");
  }
  // Nor may the save wait on a FIFO that appeared since (QSettings reads the
  // file again before it writes), nor fail on a folder.
  if (!setAsideNotAFile(settings_->fileName(), kPreferencesLog)) {
    throw KeyValueStoreError("could not " + what + ": " + settings_->fileName().toStdString() +
                             " is not a regular file and cannot be moved");
  }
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
    std::string cause;
    if (settings_->status() == QSettings::FormatError) {
      openSettings(settings_, path);
      repairedOnSave_ = repairSettings(settings_, path, root_, keptDamagedCopy_);
    } else {
      reopenBeforeNextChange_ = true;
      cause = saveFailureCause(path);
    }
    throw KeyValueStoreError("could not " + what + " in " + path.toStdString() + cause);
  }
  if (!holdsEveryEntry(settings_->fileName(), settings_->allKeys().size())) {
    rewriteAfterFailure_ = true;
    throw KeyValueStoreError("could not " + what + " in " + settings_->fileName().toStdString() +
                             ": the file was cut short");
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
  // The bounds of the file store, so that the fake refuses what it refuses.
  qint64 total = storedLineBytesAtMost(key, text);
  if (total > kMaxStoredLineBytes) throw KeyValueStoreError("write of " + key + " is over the bound of one entry");
  for (const auto& [other, value] : values_) {
    if (other != key) total += storedLineBytesAtMost(other, value);
  }
  if (total > kMaxStoredFileBytes) throw KeyValueStoreError("write of " + key + " would take the store over its bound");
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

QString appCacheFolder() {
  const QString chosen = qEnvironmentVariable("ZOLV_DATA_DIR");
  if (!chosen.isEmpty()) return QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()) + QStringLiteral("-cache");
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString defaultKeyValueStorePath() {
  const QString folder = appDataFolder();
  if (folder.isEmpty()) {
    return {};
  }
  return QDir(folder).filePath(QStringLiteral("preferences.ini"));
}

bool appDataFolderReady() {
  const QString folder = appDataFolder();
  return !folder.isEmpty() && (QFileInfo(folder).isDir() || QDir().mkpath(folder));
}

namespace {

KeyValueStore* installedStore = nullptr;

KeyValueStore& defaultStore() {
  static const std::unique_ptr<KeyValueStore> store = []() -> std::unique_ptr<KeyValueStore> {
    // Every write to a file that cannot be would fail, and the pages that
    // wait for a write (the first-run avatar, the lesson's end) would hold
    // the player there for good: the run keeps its values in memory.
    if (!appDataFolderReady()) return std::make_unique<MemoryKeyValueStore>(/*runOnly=*/true);
    return std::make_unique<SettingsKeyValueStore>(defaultKeyValueStorePath(), appDataFolder());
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

QFuture<void> PreferenceSaves::save(const std::function<void(KeyValueStore&)>& work) {
  QFuture<void> saved = withPreferenceStore(work);
  std::optional<std::string> failure = futureFailure(saved);
  if (failure && failure != toldFailure_) {
    qWarning().noquote() << QString::fromStdString("preferences: " + key_ +
                                                   " not stored; the new value holds for this run only: " + *failure);
  }
  toldFailure_ = std::move(failure);
  return saved;
}

}  // namespace zolv
