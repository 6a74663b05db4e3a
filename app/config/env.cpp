/*
 * Turns `.env` text into a key/value map, keeps it beside the build-time values in one
 * process-wide store, and answers every read from that store. `loadEnvFrom` bounds and reads the
 * file, hands its text to `parseDotEnv`, installs the result with `Env::install` and only then
 * logs the features whose keys read empty. `Env::read` prefers a non-empty build-time value and
 * falls back to the file only when it counted as loaded. `gameHttpBase` and `gameWsUrlWithClient`
 * derive server addresses from those reads, so they see empty values until `install` has run.
 */
#include "config/env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

#include <optional>
#include <utility>

#include "platform/ready_future.h"

namespace zolv {

namespace {

// The shared store: with `fileLoaded` false, `Env::read` ignores `file` and answers from
// `buildTime` alone.
struct Installed {
  EnvValues buildTime;
  EnvValues file;
  bool fileLoaded = false;
};

// A function-local static, built on first use: reads before any `install` see empty maps and
// `fileLoaded` false, so they return "".
Installed& installed() {
  static Installed values;
  return values;
}

// A key starts with a letter or underscore and goes on with letters, digits, underscores or dots:
// "A.B_1" passes, "1A" and "A-B" fail.
bool isKey(const QString& key) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
  return pattern.match(key).hasMatch();
}

// Replaces ${VAR} and $VAR by earlier entries; "\$" stays a dollar. None
// when the result would grow past kMaxEnvValueChars: every entry is bounded,
// so a chain of values that double each other stops there instead of taking
// the memory.
std::optional<QString> interpolate(const QString& value, const EnvValues& earlier) {
  // Example with earlier {HOST: "x"}: "a${HOST}/$HOST\$b" becomes "ax/x$b". A name with no earlier
  // entry adds nothing, yet is still skipped.
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    if (c == u'\\' && i + 1 < value.size() && value.at(i + 1) == u'$') {
      out += u'$';
      ++i;
      continue;
    }
    // A plain character, or a "$" that ends the value, is copied as it is.
    if (c != u'$' || i + 1 >= value.size()) {
      out += c;
      continue;
    }
    QString name;
    qsizetype end = i;
    if (value.at(i + 1) == u'{') {
      const qsizetype close = value.indexOf(u'}', i + 2);
      // Without a closing brace the "$" stays literal, and the "{" is copied as plain text on the
      // next pass.
      if (close < 0) {
        out += c;
        continue;
      }
      name = value.mid(i + 2, close - i - 2);
      end = close;
    } else {
      qsizetype j = i + 1;
      while (j < value.size() && (value.at(j).isLetterOrNumber() || value.at(j) == u'_')) ++j;
      // A "$" followed by no name character, as in "$-", stays a literal dollar.
      if (j == i + 1) {
        out += c;
        continue;
      }
      name = value.mid(i + 1, j - i - 1);
      end = j - 1;
    }
    const auto found = earlier.find(name);
    if (found != earlier.end()) {
      // Checked before appending, so `out` never grows past the bound while the loop runs.
      if (out.size() + found->second.size() > kMaxEnvValueChars) return std::nullopt;
      out += found->second;
    }
    // Jumps to the name's last character; the loop's ++i then resumes right after it.
    i = end;
  }
  // The final check also catches plain text that alone runs past the bound.
  if (out.size() > kMaxEnvValueChars) return std::nullopt;
  return out;
}

QString unescapeDoubleQuoted(const QString& raw) {
  QString out;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw.at(i);
    // A lone backslash at the very end is kept as written.
    if (c != u'\\' || i + 1 >= raw.size()) {
      out += c;
      continue;
    }
    const QChar next = raw.at(++i);
    if (next == u'n') out += u'\n';
    else if (next == u't') out += u'\t';
    else if (next == u'"' || next == u'\\') out += next;
    else {
      // Keep unknown escapes (and "\$", which interpolation reads) as written.
      out += c;
      out += next;
    }
  }
  return out;
}

// The closing quote of a value that opens with `quote` at 0, or -1.
qsizetype closingQuote(const QString& value, QChar quote) {
  for (qsizetype i = 1; i < value.size(); ++i) {
    // Inside double quotes a backslash skips the next character, so \" never closes the value;
    // single quotes have no escape, so 'it\'s' closes at the second quote.
    if (quote == u'"' && value.at(i) == u'\\') {
      ++i;
      continue;
    }
    if (value.at(i) == quote) return i;
  }
  return -1;
}

}  // namespace

EnvValues parseDotEnv(const QString& text, const std::function<void(int, const QString&)>& badLine) {
  EnvValues values;
  const auto report = [&](int number, const QString& why) {
    if (badLine) badLine(number, why);
  };
  const QStringList lines = text.split(u'\n');
  for (qsizetype index = 0; index < lines.size(); ++index) {
    const int number = static_cast<int>(index) + 1;
    QString line = lines.at(index).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    // Both prefixes are seven characters long, so mid(7) drops either one.
    if (line.startsWith(QLatin1String("export ")) || line.startsWith(QLatin1String("export\t"))) {
      line = line.mid(7).trimmed();
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
      report(number, QStringLiteral("no '='"));
      continue;
    }
    // Trimmed, so "A = b" gives the key "A" and the value "b".
    const QString key = line.left(equals).trimmed();
    if (!isKey(key)) {
      report(number, QStringLiteral("not a key name"));
      continue;
    }
    QString value = line.mid(equals + 1).trimmed();
    if (!value.isEmpty() && (value.at(0) == u'"' || value.at(0) == u'\'')) {
      const QChar quote = value.at(0);
      const qsizetype close = closingQuote(value, quote);
      if (close < 0) {
        report(number, QStringLiteral("unterminated quote"));
        continue;
      }
      // After the closing quote only white space or a comment may follow: "'a' # note" is
      // accepted, "'a'b" is refused.
      const QString rest = value.mid(close + 1).trimmed();
      if (!rest.isEmpty() && !rest.startsWith(u'#')) {
        report(number, QStringLiteral("text after the closing quote"));
        continue;
      }
      const QString inner = value.mid(1, close - 1);
      // Single quotes take the text literally. Double quotes unescape first and interpolate
      // second: "\$" survives unescaping, and interpolation then turns it into "$".
      const auto taken = quote == u'\'' ? std::optional<QString>(inner) : interpolate(unescapeDoubleQuoted(inner), values);
      // The length test also covers single-quoted values, which skip interpolation and its bound.
      if (!taken || taken->size() > kMaxEnvValueChars) {
        report(number, QStringLiteral("value longer than %1 characters").arg(kMaxEnvValueChars));
        continue;
      }
      // A repeated key keeps its last value, and later lines interpolate that newest value.
      values[key] = *taken;
      continue;
    }
    // An unquoted value ends at a comment that follows white space.
    static const QRegularExpression comment(QStringLiteral("\\s#"));
    // The "#" must follow white space: "a#b" keeps its "#", while "a #b" gives "a".
    const QRegularExpressionMatch match = comment.match(value);
    if (match.hasMatch()) value = value.left(match.capturedStart()).trimmed();
    const auto taken = interpolate(value, values);
    if (!taken) {
      report(number, QStringLiteral("value longer than %1 characters").arg(kMaxEnvValueChars));
      continue;
    }
    values[key] = *taken;
  }
  return values;
}

void Env::install(EnvValues buildTime, EnvValues file, bool fileLoaded) {
  Installed& values = installed();
  values.buildTime = std::move(buildTime);
  values.file = std::move(file);
  values.fileLoaded = fileLoaded;
}

EnvValues Env::buildTimeValues() {
  const std::pair<const char*, const char*> compiled[] = {
      {"SUPABASE_URL", ZOLV_BUILD_SUPABASE_URL},
      {"SUPABASE_ANON_KEY", ZOLV_BUILD_SUPABASE_ANON_KEY},
      {"GOOGLE_WEB_CLIENT_ID", ZOLV_BUILD_GOOGLE_WEB_CLIENT_ID},
      {"GOOGLE_IOS_CLIENT_ID", ZOLV_BUILD_GOOGLE_IOS_CLIENT_ID},
      {"GAME_WS_URL", ZOLV_BUILD_GAME_WS_URL},
      {"GAME_HTTP_URL", ZOLV_BUILD_GAME_HTTP_URL},
  };
  EnvValues values;
  for (const auto& [key, value] : compiled) {
    // Empty compiled values are left out, so they cannot shadow the file in `read`.
    if (value[0] != '\0') values[QString::fromLatin1(key)] = QString::fromUtf8(value);
  }
  return values;
}

QString Env::read(const QString& key) {
  const Installed& values = installed();
  const auto built = values.buildTime.find(key);
  // An empty build-time entry falls through to the file instead of winning.
  if (built != values.buildTime.end() && !built->second.isEmpty()) return built->second;
  if (!values.fileLoaded) return {};
  const auto found = values.file.find(key);
  // Trimmed at read time, so white space kept inside quotes at either end is still removed here.
  return found == values.file.end() ? QString() : found->second.trimmed();
}

QString Env::gameHttpBase() {
  const QString http = gameHttpUrl();
  if (!http.isEmpty()) return http;
  const QString ws = read(QStringLiteral("GAME_WS_URL"));
  if (ws.isEmpty()) throw EnvError("Missing GAME_WS_URL (or GAME_HTTP_URL) in app/.env or .env.local");
  QString base;
  if (ws.startsWith(QLatin1String("wss://"))) {
    base = QStringLiteral("https://") + ws.mid(6);
  } else if (ws.startsWith(QLatin1String("ws://"))) {
    base = QStringLiteral("http://") + ws.mid(5);
  } else {
    throw EnvError("GAME_WS_URL must start with ws:// or wss://");
  }
  if (base.endsWith(u'/')) base.chop(1);
  return base;
}

QFuture<QString> Env::gameWsUrlWithClient() {
  const QString ws = read(QStringLiteral("GAME_WS_URL"));
  if (ws.isEmpty()) return QtFuture::makeReadyFuture(QString());
  QUrl url(ws);
  QUrlQuery query(url);
  // Earlier "client" and "clientVersion" items are removed first, so each appears only once in the
  // result.
  query.removeAllQueryItems(QStringLiteral("client"));
  query.removeAllQueryItems(QStringLiteral("clientVersion"));
  query.addQueryItem(QStringLiteral("client"), QString::fromLatin1(kClientKind));
  query.addQueryItem(QStringLiteral("clientVersion"), clientVersion());
  url.setQuery(query);
  return QtFuture::makeReadyFuture(url.toString(QUrl::FullyEncoded));
}

QString clientVersion() {
  const QString version = QStringLiteral(ZOLV_CLIENT_VERSION);
  // For example, "1.2.3+abc" gives "1.2.3"; a version without "+" is returned whole.
  const qsizetype plus = version.indexOf(u'+');
  return plus < 0 ? version : version.left(plus);
}

QString envFilePath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(".env")); }

void loadEnvFrom(const QString& path, EnvValues buildTime) {
  EnvValues file;
  bool loaded = true;
  QFile input(path);
  // A missing file leaves `loaded` true with no entries, which differs from an unreadable or
  // oversized file.
  if (input.exists()) {
    // The size is checked before opening, so an oversized file is never read into memory.
    if (input.size() > kMaxEnvFileBytes) {
      qWarning().noquote() << QStringLiteral("dotenv: no .env loaded (larger than %1 bytes)").arg(kMaxEnvFileBytes);
      loaded = false;
    } else if (input.open(QIODevice::ReadOnly)) {
      file = parseDotEnv(QString::fromUtf8(input.readAll()), [](int line, const QString& why) {
        qWarning().noquote() << QStringLiteral("dotenv: app/.env line %1 skipped (%2)").arg(line).arg(why);
      });
    } else {
      qWarning().noquote() << "dotenv: no .env loaded (" + input.errorString() + ")";
      loaded = false;
    }
  }
  // Installed in every case; a file that failed is marked as not loaded, so build-time values
  // still apply.
  Env::install(std::move(buildTime), std::move(file), loaded);
  // Logs only the key and feature names, never a value.
  const auto off = [](const char* key, const char* feature) {
    if (Env::read(QString::fromLatin1(key)).isEmpty()) {
      qInfo().noquote() << QStringLiteral("config: %1 is not set — %2 is off")
                               .arg(QString::fromLatin1(key), QString::fromLatin1(feature));
    }
  };
  off("GAME_WS_URL", "online play");
  off("SUPABASE_URL", "sign-in");
  off("SUPABASE_ANON_KEY", "sign-in");
}

QFuture<void> loadEnv() {
  return runNow([] { loadEnvFrom(envFilePath(), Env::buildTimeValues()); });
}

}  // namespace zolv
