#include "engine/engine_bridge.h"

#include "engine/json_read.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <limits>

namespace zolv {

namespace {

constexpr int kParentsClimbed = 5;

#define ZOLV_ENGINE_NAME_ENTRY(wrapper, cName, signature) cName,
constexpr std::array<const char*, EngineLibrary::kExportCount> kExportNames = {
    "free_string", ZOLV_ENGINE_EXPORTS(ZOLV_ENGINE_NAME_ENTRY)};
#undef ZOLV_ENGINE_NAME_ENTRY

using FreeFn = void (*)(char*);

std::unique_ptr<EngineLibrary>& sharedSlot() {
  static std::unique_ptr<EngineLibrary> slot;
  return slot;
}

}  // namespace

// A text argument as the engine reads it: NUL-terminated UTF-8. JSON text
// from a standard writer never holds a NUL; one found here would silently cut
// the text short, so it is refused.
const char* abiText(const std::string& text, const char* name) {
  if (text.find('\0') != std::string::npos) {
    throw ArgumentError(std::string(name) + ": text holds a NUL byte");
  }
  return text.c_str();
}

std::uint8_t abiU8(std::int64_t value, const char* name) {
  if (value < 0 || value > std::numeric_limits<std::uint8_t>::max()) {
    throw ArgumentError(std::string(name) + ": " + std::to_string(value) + " is outside 0..255");
  }
  return static_cast<std::uint8_t>(value);
}

std::uint32_t abiU32(std::int64_t value, const char* name) {
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
    throw ArgumentError(std::string(name) + ": " + std::to_string(value) + " is outside 0..4294967295");
  }
  return static_cast<std::uint32_t>(value);
}

QString engineLibraryFileName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("zolv_engine.dll");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("libzolv_engine.dylib");
#else
  return QStringLiteral("libzolv_engine.so");
#endif
}

QStringList engineLibraryCandidates(const QString& searchStart) {
  const QString name = engineLibraryFileName();
  QStringList candidates;
  QDir dir(QDir::cleanPath(QFileInfo(searchStart).absoluteFilePath()));
  candidates << dir.filePath(name);
  for (int step = 0; step <= kParentsClimbed; ++step) {
    candidates << dir.filePath(QStringLiteral("build/release/engine/") + name);
    candidates << dir.filePath(QStringLiteral("build/debug/engine/") + name);
    if (!dir.cdUp()) {
      break;  // the root was reached
    }
  }
  return candidates;
}

QString locateEngineLibrary(const QString& searchStart) {
  for (const QString& candidate : engineLibraryCandidates(searchStart)) {
    if (QFileInfo(candidate).isFile()) {
      return candidate;
    }
  }
  return engineLibraryFileName();
}

const char* EngineLibrary::exportName(Export e) { return kExportNames.at(static_cast<std::size_t>(e)); }

EngineLibrary::EngineLibrary(std::optional<QString> searchStart, std::optional<QString> file)
    : searchStart_(std::move(searchStart)), file_(std::move(file)) {}

// QLibrary never unloads on destruction: the library stays loaded for the rest
// of the process, so handles looked up from it stay valid.
EngineLibrary::~EngineLibrary() = default;

std::unique_ptr<EngineLibrary> EngineLibrary::searchingFrom(const QString& searchStart) {
  return std::unique_ptr<EngineLibrary>(new EngineLibrary(searchStart, std::nullopt));
}

std::unique_ptr<EngineLibrary> EngineLibrary::atPath(const QString& file) {
  return std::unique_ptr<EngineLibrary>(new EngineLibrary(std::nullopt, file));
}

EngineLibrary& EngineLibrary::shared() {
  auto& slot = sharedSlot();
  if (!slot) {
    if (QCoreApplication::instance() == nullptr) {
      throw EngineBindingError("the engine library is searched from the executable's folder, "
                               "which is known only once the application object exists");
    }
    slot = searchingFrom(QCoreApplication::applicationDirPath());
  }
  return *slot;
}

void EngineLibrary::useSharedLibraryFile(const QString& file) {
  auto& slot = sharedSlot();
  if (slot && slot->file_ && *slot->file_ == file) {
    return;
  }
  slot = atPath(file);
}

QString EngineLibrary::openedFile() const { return library_ ? library_->fileName() : QString(); }

void EngineLibrary::open() {
  if (library_) {
    return;
  }
  if (openError_) {
    throw EngineBindingError(*openError_);
  }
  const QString path = file_ ? *file_ : locateEngineLibrary(searchStart_.value_or(QString()));
  auto library = std::make_unique<QLibrary>(path);
  if (!library->load()) {
    if (!file_ && path == engineLibraryFileName()) {
      // Not beside the executable nor in a build folder, and not where the
      // system looks either: say every place, so that the player (or the
      // packager) knows where the file belongs.
      openError_ = "the engine library " + path.toStdString() + " was not found; looked in " +
                   engineLibraryCandidates(searchStart_.value_or(QString())).join(QStringLiteral(", ")).toStdString() +
                   " and the system's library path (" + library->errorString().toStdString() + ")";
    } else {
      openError_ =
          "cannot load the engine library " + path.toStdString() + ": " + library->errorString().toStdString();
    }
    throw EngineBindingError(*openError_);
  }
  library_ = std::move(library);
}

void* EngineLibrary::lookup(Export e) {
  const auto index = static_cast<std::size_t>(e);
  if (looked_.at(index)) {
    if (functions_.at(index) == nullptr) {
      throw EngineBindingError(std::string("engine export missing: ") + exportName(e));
    }
    return functions_.at(index);
  }
  open();
  looked_.at(index) = true;
  ++lookups_;
  auto resolved = reinterpret_cast<void*>(library_->resolve(exportName(e)));
  functions_.at(index) = resolved;
  if (resolved == nullptr) {
    throw EngineBindingError(std::string("engine export missing: ") + exportName(e));
  }
  return resolved;
}

std::string EngineLibrary::callText(const std::function<char*()>& call) {
  // The release is looked up before the call: a text the binding cannot
  // give back would be lost.
  const auto freeString = function<FreeFn>(Export::freeString);
  char* result = call();
  if (result == nullptr) {
    throw EngineBindingError("the engine returned no text");
  }
  std::string copy(result);
  freeString(result);
  return copy;
}

std::vector<std::string> EngineLibrary::getRandomBots(int n) {
  if (n < 1) {
    throw ArgumentError("Invalid argument (n): must be >= 1: " + std::to_string(n));
  }
  const std::string text = engineGetRandomBotsJson(n);
  const Json names = Json::parse(text);
  if (!names.is_array()) {
    throw TypeError("expected an array of bot names");
  }
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const Json& name : names) {
    out.push_back(json_read::toText(name, "bot name"));
  }
  return out;
}

// --- process-wide wrappers ---------------------------------------------------

std::vector<std::string> getRandomBots(int n) {
  if (n < 1) {  // refused before the shared binding is even created
    throw ArgumentError("Invalid argument (n): must be >= 1: " + std::to_string(n));
  }
  return EngineLibrary::shared().getRandomBots(n);
}

}  // namespace zolv
