#pragma once

// Where the backend session is kept between runs: its own file in the data
// folder, apart from the "kavro:" preferences, so that clearing the app's
// state never touches it and the preferences file never holds a token.

#include <QString>

#include <optional>
#include <string>

namespace zolv {

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  virtual std::optional<std::string> load() = 0;
  virtual void save(const std::string& text) = 0;
  virtual void clear() = 0;
};

// The file form: written atomically (`writeStoredFile`) and readable and
// writable by the owner only (0600). Failures are logged (never with the
// content) and leave the session in memory only. The file is never read or
// written through a symbolic link (nor through a linked folder between `root`
// and it): a save removes the link, leaving its target untouched, and writes
// a regular file. A folder in the file's place is moved aside whole (as
// ".not-a-file", see `setAsideNotAFile`) by the next save, and noted for the
// player.
class FileSessionStore final : public SessionStore {
 public:
  // A larger file is no session of ours: it is ignored with one log line, and
  // a larger session is not written.
  static constexpr qint64 kMaxSessionFileBytes = 256 * 1024;

  explicit FileSessionStore(QString path, QString root = {}) : path_(std::move(path)), root_(std::move(root)) {}
  std::optional<std::string> load() override;
  void save(const std::string& text) override;
  void clear() override;
  const QString& path() const { return path_; }

 private:
  QString path_;
  QString root_;
};

class MemorySessionStore final : public SessionStore {
 public:
  std::optional<std::string> load() override { return text; }
  void save(const std::string& value) override { text = value; }
  void clear() override { text.reset(); }
  std::optional<std::string> text;
};

}  // namespace zolv
