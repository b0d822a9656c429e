/*
 * Extracts entries of a 7z or zip archive into a folder. Extract first maps the Windows-style
 * archive and folder paths to POSIX paths, then reads the archive through libarchive while the
 * thread uses a UTF-8 locale. Extraction takes the entries in archive order and writes each
 * selected regular file by offset. It calls the progress routine at the start of each file, after
 * each data block and once at the end. A false return stops the run and hands the open file to
 * TargetFolder::Discard. Links are never created; they are only remembered, and any later entry
 * beneath one is refused.
 */
#include "outside/sevenzip/archive_extractor.h"

#include "outside/sevenzip/entry_path.h"
#include "outside/sevenzip/progress_record.h"
#include "outside/sevenzip/target_folder.h"
#include "platform/fs/path_mapping.h"
#include "platform/kernel/gbk_utf8.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <memory>
#include <unistd.h>

namespace sevenzip {
namespace {

// libarchive reads the archive file in blocks of this size.
constexpr std::size_t kReadBlockSize = 1 << 20;

// Frees the reader on every return from Extract, including a failed open.
struct ArchiveDeleter {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveDeleter>;

// Copies GBK text into a zero-terminated field of the record, cut at a character boundary when it
// is too long.
template <std::size_t Size> void CopyToField(char (&field)[Size], const Text& text) {
  // A byte of 0x80 or above counts as the lead of a two-byte character. With Size 513 and 511
  // ASCII bytes followed by one such pair, 511 + 2 exceeds 512, so 511 bytes are copied and the
  // rest is zero-filled. A lone lead byte at the end is dropped.
  std::size_t length = 0;
  while (length < text.size()) {
    const std::size_t next = static_cast<unsigned char>(text[length]) >= 0x80 ? 2 : 1;
    if (length + next > Size - 1 || length + next > text.size()) break;
    length += next;
  }
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, Size - length);
}

// Components are joined with backslashes, so {"a", "b.txt"} becomes "a\b.txt" before the
// conversion to GBK.
Text GbkPath(const EntryPath& path) {
  std::string joined;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) joined += '\\';
    joined += path[i];
  }
  return Utf8ToGbk(joined);
}

// pwrite may write only part of the data, so the loop goes on from where it stopped. It retries
// when interrupted and gives false for an error or a write of zero bytes.
bool WriteAt(int file, const void* data, std::size_t size, std::int64_t offset) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = pwrite(file, bytes, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

// libarchive converts names to the locale's character set; the calling thread reads in UTF-8 for
// the length of an extraction, whatever the process's locale is.
class Utf8Names {
public:
  // If the locale cannot be made, the thread keeps its own locale and names are converted by that
  // one.
  Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (utf8_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(utf8_);
  }
  ~Utf8Names() {
    if (utf8_ == static_cast<locale_t>(nullptr)) return;
    uselocale(previous_);
    freelocale(utf8_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

private:
  locale_t utf8_;
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

class Extraction {
public:
  // Holds references to the command and the target, so it must not outlive the Extract call that
  // builds it.
  Extraction(const ExtractCommand& command, ProgressRoutine routine, const TargetFolder& target)
      : command_(command), routine_(routine), target_(target) {
    for (const Text& name : command.names) {
      // A name that could never match an entry (one with "..", say) selects nothing.
      names_.push_back(SplitEntryName(GbkToUtf8(name)).value_or(EntryPath{}));
    }
  }

  // Any header status other than ARCHIVE_OK or ARCHIVE_EOF, a warning included, ends the run as
  // unreadable. The end report comes only after every entry has been taken.
  ExtractResult Run(archive* reader) {
    for (;;) {
      archive_entry* entry = nullptr;
      const int status = archive_read_next_header(reader, &entry);
      if (status == ARCHIVE_EOF) break;
      if (status != ARCHIVE_OK) return ExtractResult::ArchiveUnreadable;
      if (const ExtractResult result = TakeEntry(reader, entry); result != ExtractResult::Done)
        return result;
    }
    return Report(kProgressEnd) ? ExtractResult::Done : ExtractResult::Stopped;
  }

private:
  // A name that cannot be split refuses the whole extraction, while empty or unselected paths are
  // skipped. The link check runs before the type check, so even a link beneath a link is refused.
  ExtractResult TakeEntry(archive* reader, archive_entry* entry) {
    const char* name = archive_entry_pathname_utf8(entry);
    if (name == nullptr) return ExtractResult::ArchiveUnreadable;
    const std::optional<EntryPath> path = SplitEntryName(name);
    if (!path) return ExtractResult::EntryRefused;
    if (path->empty() || !IsSelected(*path, names_)) return ExtractResult::Done;
    // Nothing is put where a link of the archive would have led.
    for (const EntryPath& link : links_)
      if (StartsWithPath(*path, link)) return ExtractResult::EntryRefused;

    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFLNK) {
      links_.push_back(*path);
      return ExtractResult::Done;
    }
    if (type == AE_IFDIR) {
      if (command_.flat) return ExtractResult::Done;
      return target_.MakeFolders(*path) ? ExtractResult::Done : ExtractResult::WriteFailed;
    }
    // Hard links and other types such as devices are skipped without being written.
    if (type != AE_IFREG || archive_entry_hardlink(entry) != nullptr) return ExtractResult::Done;
    // In flat mode the file lands under its last component alone, while the record still names its
    // full path in the archive.
    return WriteFile(reader, entry, command_.flat ? EntryPath{path->back()} : *path, *path);
  }

  ExtractResult WriteFile(archive* reader, archive_entry* entry, const EntryPath& destination,
                          const EntryPath& inArchive) {
    // An entry with no size gives 0 here, so the short-data check after the loop cannot fail for
    // it.
    const std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    CopyToField(record_.entryName, GbkPath(inArchive));
    CopyToField(record_.destinationName, command_.folder + GbkPath(destination));
    SetProgressSizes(record_, size, 0);

    std::optional<NewFile> file = target_.CreateFile(destination, archive_entry_perm(entry));
    if (!file) return ExtractResult::WriteFailed;
    if (!Report(kProgressFileStart)) return Discard(*file, ExtractResult::Stopped);
    std::int64_t end = 0;
    for (;;) {
      const void* block = nullptr;
      std::size_t length = 0;
      la_int64_t offset = 0;
      const int status = archive_read_data_block(reader, &block, &length, &offset);
      if (status == ARCHIVE_EOF) break;
      if (status != ARCHIVE_OK) return Discard(*file, ExtractResult::ArchiveUnreadable);
      if (!WriteAt(file->file.Get(), block, length, offset))
        return Discard(*file, ExtractResult::WriteFailed);
      // Blocks can arrive with gaps between them, so end is the furthest byte reached rather than
      // a running sum: blocks 0–100 and 200–300 give 300.
      end = std::max<std::int64_t>(end, offset + static_cast<std::int64_t>(length));
      SetProgressSizes(record_, size, end);
      if (!Report(kProgressFileData)) return Discard(*file, ExtractResult::Stopped);
    }
    // Data that falls short of the size the archive gives is a damaged entry, not a short file.
    if (end < size) return Discard(*file, ExtractResult::ArchiveUnreadable);
    // Release hands the descriptor to close. A failing close still counts as a failed write.
    if (close(file->file.Release()) != 0) return Discard(*file, ExtractResult::WriteFailed);
    return ExtractResult::Done;
  }

  static ExtractResult Discard(NewFile& file, ExtractResult result) {
    TargetFolder::Discard(file);
    return result;
  }

  // With no routine nothing is reported and the run never stops. The first two arguments are
  // always 0.
  bool Report(std::int32_t state) { return routine_ == nullptr || routine_(0, 0, state, &record_); }

  const ExtractCommand& command_;
  ProgressRoutine routine_;
  const TargetFolder& target_;
  std::vector<EntryPath> names_;
  std::vector<EntryPath> links_;
  ProgressRecord record_;
};

} // namespace

ExtractResult Extract(const ExtractCommand& command, ProgressRoutine routine) {
  const auto archivePath = MapWindowsPath(command.archive);
  const auto folderPath = MapWindowsPath(command.folder);
  // If either path cannot be mapped, the run gives up before anything on disk is opened.
  if (!archivePath || !folderPath) return ExtractResult::BadCommand;
  const std::optional<TargetFolder> target = TargetFolder::Open(folderPath->posix);
  if (!target) return ExtractResult::WriteFailed;

  // Declared before the reader, so the reader is freed while the thread still uses the UTF-8
  // locale.
  const Utf8Names utf8Names;
  ArchiveReader reader(archive_read_new());
  if (!reader) return ExtractResult::ArchiveUnreadable;
  // Only 7z and zip are enabled, so any other format cannot be opened.
  archive_read_support_format_7zip(reader.get());
  archive_read_support_format_zip(reader.get());
  // The password is converted from GBK, and an empty one adds no passphrase.
  if (!command.password.empty())
    archive_read_add_passphrase(reader.get(), GbkToUtf8(command.password).c_str());
  if (archive_read_open_filename(reader.get(), archivePath->posix.c_str(), kReadBlockSize) !=
      ARCHIVE_OK)
    return ExtractResult::ArchiveUnreadable;
  return Extraction(command, routine, *target).Run(reader.get());
}

} // namespace sevenzip
