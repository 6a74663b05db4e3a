// The configuration: the .env reader and the readers of Env.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <optional>
#include <utility>
#include <vector>

#include "config/env.h"

namespace zolv::config_env_test {
namespace {

// Restores an empty, unloaded configuration after each test.
class ConfigEnv : public ::testing::Test {
 protected:
  // Installs empty build values and an empty file marked as not loaded, so no test's configuration
  // reaches the next.
  void TearDown() override { Env::install({}, {}, false); }
  // Stands for a loaded .env file with no build-time values.
  static void useFile(EnvValues file) { Env::install({}, std::move(file), true); }
};

TEST_F(ConfigEnv, DotEnvLines) {
  struct Case {
    const char* line;
    const char* key;
    std::optional<QString> value;  // none: the key is absent
  };
  // The cases fix the reader's rules: surrounding spaces and an export prefix are dropped, a hash
  // starts a comment only after a space, quotes keep hashes and single quotes keep dollar signs,
  // double quotes turn \n into a newline, a bare A= keeps the key with an empty value, and a line
  // without =, with a key starting with a digit, or with an unclosed quote is dropped.
  const std::vector<Case> cases = {
      {"A=1", "A", "1"},
      {"  A =  spaced  ", "A", "spaced"},
      {"export A=x", "A", "x"},
      {"A=x # trailing", "A", "x"},
      {"A=x#not-a-comment", "A", "x#not-a-comment"},
      {"A=\"quoted # kept\"", "A", "quoted # kept"},
      {"A='single $B'", "A", "single $B"},
      {"A=\"a\\nb\"", "A", "a\nb"},
      {"# A=1", "A", std::nullopt},
      {"A", "A", std::nullopt},
      {"1A=x", "1A", std::nullopt},
      {"A=\"open", "A", std::nullopt},
      {"A=", "A", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const EnvValues values = parseDotEnv(QString::fromUtf8(c.line));
    const auto found = values.find(QString::fromLatin1(c.key));
    if (!c.value) {
      EXPECT_EQ(found, values.end());
    } else {
      ASSERT_NE(found, values.end());
      EXPECT_EQ(found->second, *c.value);
    }
  }
}

TEST_F(ConfigEnv, InterpolationAndBadLinesByNumber) {
  std::vector<int> bad;
  const EnvValues values = parseDotEnv(
      "HOST=h.example\n"
      "broken line\n"
      "WS=wss://${HOST}/x\n"
      "PLAIN=$HOST:1\n"
      "MISSING=${NOPE}y\n"
      "DOLLAR=\\$HOST\n"
      "B='x\n",
      [&](int line, const QString&) { bad.push_back(line); });
  // ${HOST} and bare $HOST both expand, the bare one stopping at the colon; an unknown name
  // expands to nothing, and a backslash keeps the dollar literal.
  EXPECT_EQ(values.at("WS"), "wss://h.example/x");
  EXPECT_EQ(values.at("PLAIN"), "h.example:1");
  EXPECT_EQ(values.at("MISSING"), "y");
  EXPECT_EQ(values.at("DOLLAR"), "$HOST");
  EXPECT_EQ(bad, (std::vector<int>{2, 7}));
}

// Values that double each other stop at the bound: the line that would pass
// it is refused as a bad line (quickly, without the memory), the earlier
// ones stay.
TEST_F(ConfigEnv, InterpolationIsBounded) {
  QString text = QStringLiteral("V0=0123456789abcdef\n");
  // Each Vi is two copies of V(i-1) starting from the 16-character V0, so Vi has 16 × 2^i
  // characters; LONG is a single quoted value one character over the bound.
  for (int i = 1; i <= 40; ++i) text += QStringLiteral("V%1=\"${V%2}${V%2}\"\n").arg(i).arg(i - 1);
  text += QStringLiteral("LONG='%1'\nOK=1\n").arg(QString(kMaxEnvValueChars + 1, u'x'));
  std::vector<int> bad;
  const EnvValues values = parseDotEnv(text, [&](int line, const QString&) { bad.push_back(line); });
  // 16 * 2^10 is the last value inside the bound of 16384 characters.
  EXPECT_EQ(values.at("V10").size(), 16 * 1024);
  EXPECT_EQ(values.count("V11"), 0u);
  EXPECT_EQ(values.count("LONG"), 0u);
  EXPECT_EQ(values.at("OK"), "1");
  // V11 is refused; V12.. interpolate a missing V11 and stay short.
  ASSERT_FALSE(bad.empty());
  EXPECT_EQ(bad.front(), 12);
  EXPECT_EQ(bad.back(), 42);
  // No value that was kept exceeds kMaxEnvValueChars.
  for (const auto& [key, value] : values) EXPECT_LE(value.size(), kMaxEnvValueChars) << key.toStdString();
}

TEST_F(ConfigEnv, AnOversizedFileIsNotRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(".env"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("SUPABASE_URL=https://s\n");
  // The '#' padding alone is kMaxEnvFileBytes, so with the first line the file is over the limit
  // and not even its valid first line is read.
  file.write(QByteArray(kMaxEnvFileBytes, '#'));
  file.close();
  loadEnvFrom(file.fileName(), {});
  EXPECT_TRUE(Env::supabaseUrl().isEmpty());
}

TEST_F(ConfigEnv, GameHttpBase) {
  struct Case {
    EnvValues file;
    const char* base;   // nullptr: raises
    const char* error;
  };
  const std::vector<Case> cases = {
      {{{"GAME_WS_URL", "wss://h/"}}, "https://h", nullptr},
      {{{"GAME_WS_URL", "ws://h//"}}, "http://h/", nullptr},
      {{{"GAME_WS_URL", " ws://h:8080 "}}, "http://h:8080", nullptr},
      {{{"GAME_HTTP_URL", "http://api/"}}, "http://api/", nullptr},
      {{{"GAME_HTTP_URL", "http://api"}, {"GAME_WS_URL", "ftp://broken"}}, "http://api", nullptr},
      {{{"GAME_WS_URL", "WSS://h"}}, nullptr, "GAME_WS_URL must start with ws:// or wss://"},
      {{{"GAME_WS_URL", "https://h"}}, nullptr, "GAME_WS_URL must start with ws:// or wss://"},
      {{}, nullptr, "Missing GAME_WS_URL (or GAME_HTTP_URL) in app/.env or .env.local"},
  };
  for (const Case& c : cases) {
    useFile(c.file);
    if (c.base != nullptr) {
      EXPECT_EQ(Env::gameHttpBase(), QString::fromLatin1(c.base));
    } else {
      try {
        Env::gameHttpBase();
        ADD_FAILURE() << "no error for " << c.error;
      } catch (const EnvError& error) {
        // The error's text is the message the user would see, compared in full.
        EXPECT_STREQ(error.what(), c.error);
      }
    }
  }
}

TEST_F(ConfigEnv, WebSocketAddressCarriesTheClient) {
  useFile({{"GAME_WS_URL", "wss://h:9/ws?client=old&room=7"}});
  // result() gives the address text, parsed here so it can be checked part by part.
  const QUrl url(Env::gameWsUrlWithClient().result());
  EXPECT_EQ(url.scheme(), "wss");
  EXPECT_EQ(url.host(), "h");
  EXPECT_EQ(url.port(), 9);
  EXPECT_EQ(url.path(), "/ws");
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue("room"), "7");
  // The old client value is replaced rather than repeated, while other query items such as room
  // stay.
  EXPECT_EQ(query.allQueryItemValues("client"), QStringList{"desktop"});
  EXPECT_EQ(query.queryItemValue("clientVersion"), clientVersion());
  EXPECT_FALSE(clientVersion().isEmpty());
  EXPECT_FALSE(clientVersion().contains('+'));
}

TEST_F(ConfigEnv, BuildTimeValuesWinWhenNotEmpty) {
  Env::install({{"SUPABASE_URL", "https://built"}, {"SUPABASE_ANON_KEY", ""}},
               {{"SUPABASE_URL", "https://file"}, {"SUPABASE_ANON_KEY", " key "}}, true);
  // The build-time SUPABASE_URL wins over the file; the empty build-time key gives way to the
  // file's, trimmed of its spaces.
  EXPECT_EQ(Env::supabaseUrl(), "https://built");
  EXPECT_EQ(Env::supabaseAnonKey(), "key");
  EXPECT_TRUE(Env::hasSupabase());
  // Build values are read even when no file was loaded.
  Env::install({{"GAME_HTTP_URL", "http://built"}}, {}, false);
  EXPECT_EQ(Env::gameHttpUrl(), "http://built");
}

TEST_F(ConfigEnv, NoFileMeansEveryReaderEmpty) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The path names a file that does not exist in the fresh temporary folder.
  loadEnvFrom(dir.filePath(".env"), {});
  EXPECT_TRUE(Env::supabaseUrl().isEmpty());
  EXPECT_TRUE(Env::supabaseAnonKey().isEmpty());
  EXPECT_TRUE(Env::gameHttpUrl().isEmpty());
  EXPECT_FALSE(Env::hasSupabase());
  // The WebSocket reader gives an empty text instead of raising, while gameHttpBase raises
  // EnvError.
  EXPECT_TRUE(Env::gameWsUrlWithClient().result().isEmpty());
  EXPECT_THROW(Env::gameHttpBase(), EnvError);
}

TEST_F(ConfigEnv, LoadsTheFileAtThePath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(".env"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("# local\nexport GAME_WS_URL = \"wss://g.example/\"\nSUPABASE_URL=https://s\n");
  file.close();
  loadEnvFrom(file.fileName(), {});
  // A real file goes through the same rules as parseDotEnv: the comment line, the export prefix,
  // the spaces round = and the quotes.
  EXPECT_EQ(Env::gameHttpBase(), "https://g.example");
  EXPECT_EQ(Env::supabaseUrl(), "https://s");
  // hasSupabase stays false with a URL but no anon key.
  EXPECT_FALSE(Env::hasSupabase());
}

}  // namespace
}  // namespace zolv::config_env_test
