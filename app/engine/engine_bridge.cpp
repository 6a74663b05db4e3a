#include "engine/engine_bridge.h"

#include "engine/json_read.h"
#include "platform/stored_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <limits>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <elf.h>
#include <link.h>
#endif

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

namespace {

// Far above any engine build; a larger file is left to the loader.
constexpr qint64 kMaxCheckedLibraryBytes = 512LL * 1024 * 1024;

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// A record of the file at `offset`, copied out (the bytes have no alignment).
template <typename Record>
std::optional<Record> recordAt(const QByteArray& bytes, std::uint64_t offset) {
  const auto size = static_cast<std::uint64_t>(bytes.size());
  if (offset > size || size - offset < sizeof(Record)) return std::nullopt;
  Record record;
  std::memcpy(&record, bytes.constData() + offset, sizeof(Record));
  return record;
}

// Whether `length` bytes from `offset` lie within `size` (without overflow).
bool within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// The ELF checks of a file of this process's own class and byte order; none
// for any other file (the loader refuses those with a message of its own).
std::optional<std::string> elfFault(const QByteArray& bytes) {
  const auto header = recordAt<ElfW(Ehdr)>(bytes, 0);
  if (bytes.size() < static_cast<qsizetype>(SELFMAG) || std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(bytes.size());
  const std::string total = std::to_string(size) + " bytes";
  if (!header) return "the file is cut short (" + total + ", less than its ELF header)";
#if __SIZEOF_POINTER__ == 8
  constexpr unsigned char kOwnClass = ELFCLASS64;
#else
  constexpr unsigned char kOwnClass = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr unsigned char kOwnOrder = ELFDATA2LSB;
#else
  constexpr unsigned char kOwnOrder = ELFDATA2MSB;
#endif
  if (header->e_ident[EI_CLASS] != kOwnClass || header->e_ident[EI_DATA] != kOwnOrder) return std::nullopt;
  if (header->e_phnum > 0 && static_cast<std::size_t>(header->e_phentsize) < sizeof(ElfW(Phdr))) {
    return "the file's ELF program headers are malformed";
  }
  const std::uint64_t table = static_cast<std::uint64_t>(header->e_phnum) * header->e_phentsize;
  if (!within(header->e_phoff, table, size)) {
    return "the file is cut short (" + total + "; its program headers reach past the end)";
  }
  for (std::uint64_t i = 0; i < header->e_phnum; ++i) {
    const auto segment = recordAt<ElfW(Phdr)>(bytes, header->e_phoff + i * header->e_phentsize);
    if (!segment || !within(segment->p_offset, segment->p_filesz, size)) {
      return "the file is cut short (" + total + "; its segment " + std::to_string(i) + " reaches to byte " +
             std::to_string(segment ? segment->p_offset + segment->p_filesz : 0) + ")";
    }
  }
  // Not mapped by the loader, but the last thing in the file: a copy cut
  // anywhere past its segments still loses these. With extended numbering
  // (no count in the header) at least the first entry is there.
  if (header->e_shoff != 0) {
    const std::uint64_t sections = std::max<std::uint64_t>(header->e_shnum, 1) * header->e_shentsize;
    if (!within(header->e_shoff, sections, size)) {
      return "the file is cut short (" + total + "; its section headers reach past the end)";
    }
  }
  return std::nullopt;
}
#endif

}  // namespace

std::optional<std::string> engineLibraryFileFault(const QString& path) {
  // A bare name is the system's search (the working directory is never
  // looked at, so neither is a file of that name there).
  const QFileInfo info(path);
  if (!info.isAbsolute()) return std::nullopt;
  // The loader follows links; the check reads the file they lead to.
  const QString file = info.canonicalFilePath();
  if (file.isEmpty()) return std::nullopt;
  switch (storedFileKind(file)) {
    case StoredFileKind::missing: return std::nullopt;
    case StoredFileKind::regular: break;
    default: return std::string("it is not a regular file");
  }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  const std::optional<StoredFileRead> read = readStoredFile(file, kMaxCheckedLibraryBytes);
  if (!read) return std::string("it cannot be read");
  if (read->tooLarge) return std::nullopt;
  return elfFault(read->bytes);
#else
  return std::nullopt;
#endif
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
  if (const std::optional<std::string> fault = engineLibraryFileFault(path)) {
    openError_ = "cannot load the engine library " + path.toStdString() + ": " + *fault;
    throw EngineBindingError(*openError_);
  }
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
