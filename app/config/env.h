#pragma once

// The addresses and keys of the outside services.
//
// They come from the `.env` file beside the executable (the build copies the
// git-ignored app/.env there; the working directory's file is never read, so a
// file planted there cannot redirect the client) and from build-time values
// (CMake cache variables, empty by default), a non-empty one of which wins
// over the file. An empty or missing key switches off the feature that needs
// it. Values are never logged.

#include <QFuture>
#include <QString>

#include <functional>
#include <map>
#include <stdexcept>

namespace zolv {

// A configuration that cannot give what was asked; the message is the text
// shown to whoever reads the failure.
class EnvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using EnvValues = std::map<QString, QString>;

// Bounds on the file: service addresses and keys are short, so a value longer
// than this (after interpolation) is refused as a bad line, and a larger file
// is not read at all.
inline constexpr qsizetype kMaxEnvValueChars = 16 * 1024;
inline constexpr qint64 kMaxEnvFileBytes = 1024 * 1024;

// Parses `.env` text: one KEY=VALUE per line; blank lines, comment lines and
// trailing comments after white space; an optional leading "export"; values
// in single quotes (taken literally) or double quotes (with the escapes
// \n, \t, \" and \\ ); ${VAR} and $VAR replaced by an earlier entry of the same file
// (empty when there is none; "\$" is a dollar). A line that is not an entry,
// or whose value grows past kMaxEnvValueChars, is skipped and reported to
// `badLine` with its 1-based number.
EnvValues parseDotEnv(const QString& text, const std::function<void(int line, const QString& why)>& badLine = {});

class Env {
 public:
  // The values every reader uses from now on. `fileLoaded` false means the
  // file counts as not loaded: only build-time values are read.
  static void install(EnvValues buildTime, EnvValues file, bool fileLoaded);
  // The build-time values compiled into this client (empty ones left out).
  static EnvValues buildTimeValues();

  // A non-empty build-time value; else the file's value, trimmed; else "".
  static QString read(const QString& key);

  static QString supabaseUrl() { return read(QStringLiteral("SUPABASE_URL")); }
  static QString supabaseAnonKey() { return read(QStringLiteral("SUPABASE_ANON_KEY")); }
  static QString gameHttpUrl() { return read(QStringLiteral("GAME_HTTP_URL")); }
  static bool hasSupabase() { return !supabaseUrl().isEmpty() && !supabaseAnonKey().isEmpty(); }

  // The base of the game server's HTTP calls: "GAME_HTTP_URL" as it is, or
  // "GAME_WS_URL" with ws:// or wss:// turned into http:// or https:// and one
  // final "/" removed. Throws EnvError when neither gives an address.
  static QString gameHttpBase();

  // "GAME_WS_URL" with "client" and "clientVersion" set in its query (other
  // parameters kept), or "" when the key is empty.
  static QFuture<QString> gameWsUrlWithClient();
};

// The word this client sends as "client".
inline constexpr const char* kClientKind = "desktop";
// The client's version: the project version up to the first "+".
QString clientVersion();

// The `.env` file the client reads: ".env" beside the executable.
QString envFilePath();

// Reads the `.env` file at `path` and installs it with the build-time values.
// A missing or empty file counts as loaded with no entries; a file that
// cannot be read, or is larger than kMaxEnvFileBytes, is logged ("dotenv: no .env loaded (...)") and counts as not
// loaded. Then logs one line per feature that a missing key turns off.
void loadEnvFrom(const QString& path, EnvValues buildTime);
// The same for the file beside the executable and this build's values.
QFuture<void> loadEnv();

}  // namespace zolv
