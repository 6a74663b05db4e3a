// The engine binding against small stand-in libraries: where the library is
// searched for, lazy opening, one lookup per export, results handed back
// exactly once, and the errors of a missing library or export.

#include "tests/test_paths.h"
#include "engine/engine_bridge.h"
#include "engine/json_read.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zolv::engine_bridge_test {
namespace {

const QString kFake = QString::fromUtf8(test_paths::fakeEngineLib());
const QString kFakeWithoutFree = QString::fromUtf8(test_paths::fakeEngineNoFreeLib());

// A temporary folder tree whose deepest folder stands for the executable's.
class SearchTree : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    exeDir_ = root_.path() + "/p6/p5/p4/p3/p2/p1/bin";
    ASSERT_TRUE(QDir().mkpath(exeDir_));
  }

  // The folder `levels` above the executable's folder (0: that folder).
  QString up(int levels) const {
    QDir dir(exeDir_);
    for (int i = 0; i < levels; ++i) {
      dir.cdUp();
    }
    return dir.absolutePath();
  }

  QString place(const QString& folder, const QString& subPath = QString()) const {
    const QString dir = subPath.isEmpty() ? folder : folder + "/" + subPath;
    EXPECT_TRUE(QDir().mkpath(dir));
    const QString file = dir + "/" + engineLibraryFileName();
    EXPECT_TRUE(QFile::copy(kFake, file));
    return QFileInfo(file).absoluteFilePath();
  }

  QTemporaryDir root_;
  QString exeDir_;
};

TEST_F(SearchTree, CandidatesStartBesideTheExecutableThenClimbFiveParents) {
  const QStringList candidates = engineLibraryCandidates(exeDir_);
  const QString name = engineLibraryFileName();
  ASSERT_EQ(candidates.size(), 13);
  EXPECT_EQ(candidates[0], exeDir_ + "/" + name);
  EXPECT_EQ(candidates[1], exeDir_ + "/build/release/engine/" + name);
  EXPECT_EQ(candidates[2], exeDir_ + "/build/debug/engine/" + name);
  EXPECT_EQ(candidates[3], up(1) + "/build/release/engine/" + name);
  EXPECT_EQ(candidates[12], up(5) + "/build/debug/engine/" + name);
}

TEST(EngineBridgeSearch, RootTriesOneFolderThenThePlainName) {
  const QStringList candidates = engineLibraryCandidates(QDir::rootPath());
  ASSERT_EQ(candidates.size(), 3);
  EXPECT_EQ(candidates[0], QDir::rootPath() + engineLibraryFileName());
}

TEST(EngineBridgeSearch, PlatformFileName) {
#if defined(Q_OS_WIN)
  EXPECT_EQ(engineLibraryFileName(), "zolv_engine.dll");
#elif defined(Q_OS_LINUX)
  EXPECT_EQ(engineLibraryFileName(), "libzolv_engine.so");
#endif
}

TEST_F(SearchTree, TheExecutablesOwnFolderComesFirst) {
  place(up(0), "build/release/engine");
  const QString beside = place(up(0));
  EXPECT_EQ(locateEngineLibrary(exeDir_), beside);
}

TEST_F(SearchTree, ReleaseBeatsDebugInOneFolder) {
  const QString release = place(up(2), "build/release/engine");
  place(up(2), "build/debug/engine");
  EXPECT_EQ(locateEngineLibrary(exeDir_), release);

  auto library = EngineLibrary::searchingFrom(exeDir_);
  EXPECT_EQ(library->engineCreateMatchJson("[]"), R"({"fake":true,"players":[]})");
  EXPECT_EQ(QFileInfo(library->openedFile()).absoluteFilePath(), release);
}

TEST_F(SearchTree, NearerDebugBeatsFartherRelease) {
  const QString debug = place(up(1), "build/debug/engine");
  place(up(2), "build/release/engine");
  EXPECT_EQ(locateEngineLibrary(exeDir_), debug);
}

TEST_F(SearchTree, FifthParentIsTheLastSearched) {
  const QString fifth = place(up(5), "build/debug/engine");
  EXPECT_EQ(locateEngineLibrary(exeDir_), fifth);
}

TEST_F(SearchTree, NothingPastFiveParentsSoThePlainNameIsLast) {
  place(up(6), "build/release/engine");
  place(up(6));
  EXPECT_EQ(locateEngineLibrary(exeDir_), engineLibraryFileName());
  // The plain name goes to the system's search: it fails, unless a library of
  // that name is already loaded in this process by an earlier test (the real
  // engine or the fake one, so the call is one both answer without a fault:
  // the real engine ends the process on input of the wrong shape).
  auto library = EngineLibrary::searchingFrom(exeDir_);
  try {
    library->engineChooseCutPoint(32);
    EXPECT_EQ(library->openedFile(), engineLibraryFileName());
  } catch (const EngineBindingError& e) {
    EXPECT_NE(std::string(e.what()).find("library " + engineLibraryFileName().toStdString() + ":"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(SearchTree, TheWorkingDirectoryIsNeverSearched) {
  const QString planted = up(6) + "/elsewhere";
  place(planted);
  place(planted, "build/release/engine");
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(planted));
  const QString found = locateEngineLibrary(exeDir_);
  QDir::setCurrent(before);
  EXPECT_EQ(found, engineLibraryFileName());
}

TEST(EngineBridgeCalls, OpensLazilyAndRefusesTooFewBotsFirst) {
  auto library = EngineLibrary::atPath(QStringLiteral("/nonexistent/libzolv_engine.so"));
  EXPECT_FALSE(library->isOpen());
  for (int n : {0, -1}) {
    try {
      library->getRandomBots(n);
      FAIL() << "expected a failure";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid argument (n): must be >= 1: " + std::to_string(n));
    }
  }
  EXPECT_FALSE(library->isOpen());
  EXPECT_EQ(library->lookupCount(), 0);
  EXPECT_THROW(getRandomBots(0), ArgumentError);  // the shared binding is not touched either
}

// A library file that cannot be loaded whole: each is refused with one
// error naming the file, and every call fails the same; a copy cut short
// would otherwise end the process inside the system's loader (SIGBUS).
TEST(EngineBridgeCalls, ALibraryFileCutShortOrOfNoUseIsRefusedWithItsReason) {
  QFile whole(kFake);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  ASSERT_GT(bytes.size(), 8192);
  struct Case {
    const char* name;
    QByteArray content;
    const char* reason;
  };
  const Case cases[] = {
      {"cut after 4096 bytes", bytes.left(4096), "the file is cut short"},
      {"cut before its last byte", bytes.left(bytes.size() - 1), "section headers reach past the end"},
      {"cut inside its ELF header", bytes.left(40), "the file is cut short"},
      {"cut inside its program headers", bytes.left(64 + 56 + 20), "program headers reach past the end"},
      // No ELF file at all: the system's loader says why.
      {"garbage", QByteArray(8192, 'z'), "invalid ELF header"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.filePath(QStringLiteral("%1/").arg(&c - cases) + engineLibraryFileName());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(c.content), c.content.size());
    out.close();
    auto library = EngineLibrary::atPath(file);
    for (int call = 0; call < 2; ++call) {
      try {
        library->engineChooseCutPoint(52);
        FAIL() << "expected a failure";
      } catch (const EngineBindingError& e) {
        const std::string said = e.what();
        EXPECT_NE(said.find("cannot load the engine library " + file.toStdString()), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), std::string::npos) << said;
      }
    }
    EXPECT_FALSE(library->isOpen());
  }
  // The whole file passes the check (the loader is asked about the rest).
  EXPECT_FALSE(engineLibraryFileFault(kFake).has_value());
  EXPECT_FALSE(engineLibraryFileFault(QString::fromUtf8(test_paths::engineLib())).has_value());
}

TEST(EngineBridgeCalls, FailedOpeningFailsEveryCall) {
  auto library = EngineLibrary::atPath(QStringLiteral("/nonexistent/libzolv_engine.so"));
  EXPECT_THROW(library->engineCreateMatchJson("[]"), EngineBindingError);
  EXPECT_THROW(library->engineChooseCutPoint(52), EngineBindingError);
  EXPECT_FALSE(library->isOpen());
}

int fakeCounter(const QString& file, const char* name) {
  QLibrary same(file);
  auto counter = reinterpret_cast<int (*)()>(same.resolve(name));
  return counter == nullptr ? -1 : counter();
}

TEST(EngineBridgeCalls, EveryResultIsHandedBackExactlyOnceAndEachExportLookedUpOnce) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/" + engineLibraryFileName();
  ASSERT_TRUE(QFile::copy(kFake, file));
  auto library = EngineLibrary::atPath(file);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(library->engineCreateMatchJson(R"([{"seat":0,"isBot":false}])"),
              R"({"fake":true,"players":[{"seat":0,"isBot":false}]})");
  }
  EXPECT_EQ(library->engineCutDeckJson("{}", 3, 4000000000LL), R"({"round":{},"seat":3,"cut":4000000000})");
  EXPECT_EQ(library->getRandomBots(3), (std::vector<std::string>{"Bot 1", "Bot 2", "Bot 3"}));
  EXPECT_EQ(library->engineChooseCutPoint(52), 52);
  EXPECT_EQ(fakeCounter(file, "fake_outstanding_texts"), 0);
  EXPECT_EQ(fakeCounter(file, "fake_given_back_texts"), 5);
  // create_match_json, free_string, cut_deck_json, get_random_bots_json, choose_cut_point_ffi
  EXPECT_EQ(library->lookupCount(), 5);
}

TEST(EngineBridgeCalls, OutOfRangeIntegersNeverReachTheLibrary) {
  auto library = EngineLibrary::atPath(kFake);
  EXPECT_THROW(library->engineCutDeckJson("{}", 256, 0), ArgumentError);
  EXPECT_THROW(library->engineCutDeckJson("{}", -1, 0), ArgumentError);
  EXPECT_THROW(library->engineCutDeckJson("{}", 0, -1), ArgumentError);
  EXPECT_THROW(library->engineCreateMatchJson(std::string("[\0]", 3)), ArgumentError);
  EXPECT_FALSE(library->isOpen());
}

TEST(EngineBridgeCalls, AMissingExportFailsOnlyItsOwnWrapper) {
  auto library = EngineLibrary::atPath(kFake);
  try {
    library->engineYornChooseBidJson("{}");
    FAIL() << "expected a failure";
  } catch (const EngineBindingError& e) {
    EXPECT_NE(std::string(e.what()).find("yorn_choose_bid_json"), std::string::npos);
  }
  EXPECT_THROW(library->engineYornChooseBidJson("{}"), EngineBindingError);
  EXPECT_EQ(library->engineCreateMatchJson("[]"), R"({"fake":true,"players":[]})");
  EXPECT_EQ(library->lookupCount(), 3);  // the missing one was looked up once only
}

TEST(EngineBridgeCalls, WithoutFreeStringEveryTextWrapperFails) {
  auto library = EngineLibrary::atPath(kFakeWithoutFree);
  try {
    library->engineCreateMatchJson("[]");
    FAIL() << "expected a failure";
  } catch (const EngineBindingError& e) {
    EXPECT_NE(std::string(e.what()).find("free_string"), std::string::npos);
  }
  EXPECT_EQ(library->engineChooseCutPoint(7), 7);  // integer exports need no free_string
}

}  // namespace
}  // namespace zolv::engine_bridge_test
