#include "platform/dos/dos_file.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/dos/directory_entries.h"

namespace platform::dos {
namespace {

constexpr char kCtrlZ = 0x1A;

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Code page 437's letters that have both cases: the lower-case ones beside
// their capitals, so a name typed in either case finds the other.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 8> kAccentedLetterCases = {{
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
}};

std::uint8_t Cp437Capital(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<std::uint8_t>(c - 32);
    }
    for (const auto& [lower, upper] : kAccentedLetterCases) {
        if (c == lower) {
            return upper;
        }
    }
    return c;
}

// A directory entry's name is UTF-8; a name the sysop typed is code page 437.
// They are the same name when the entry reads as the typed one in any letter case.
bool SameNameInCodePage437(std::string_view entry, std::string_view typed) {
    const std::optional<std::string> asCp437 = Utf8ToCp437(entry);
    if (!asCp437 || asCp437->size() != typed.size()) {
        return false;
    }
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (Cp437Capital(static_cast<std::uint8_t>((*asCp437)[i])) !=
            Cp437Capital(static_cast<std::uint8_t>(typed[i]))) {
            return false;
        }
    }
    return true;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of directory dir whose name equals component in any letter case,
// as bytes or read as code page 437.
std::optional<std::string> FindIgnoringCase(const std::string& dir, std::string_view component) {
    DirectoryEntries entries(dir.empty() ? std::string(".") : dir);
    std::optional<std::string> found;
    while (const std::optional<std::string_view> entry = entries.Next()) {
        const std::string_view name = *entry;
        // Several spellings may match; the smallest one is taken so the choice is stable.
        const bool same =
            EqualIgnoringCase(name, component) || SameNameInCodePage437(name, component);
        if (same && (!found || name < *found)) {
            found = std::string(name);
        }
    }
    return found;
}

std::string Join(const std::string& dir, std::string_view component) {
    if (dir.empty()) {
        return std::string(component);
    }
    if (dir.back() == '/') {
        return dir + std::string(component);
    }
    return dir + "/" + std::string(component);
}

// Opens a resolved name; a directory is refused as DOS refuses it.
FileHandle OpenResolved(std::string_view name, int flags, DosError& error) {
    const std::string path = ResolveDosPath(name);
    // O_NONBLOCK: a pipe under a board file's name answers at once instead of
    // hanging the door; regular files ignore it.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        error = DosErrorFromErrno(errno);
        if (error == DosError::fileNotFound && (flags & O_CREAT) == 0) {
            // DOS tells a missing directory on the way apart from a missing file.
            const std::size_t slash = path.find_last_of('/');
            if (slash != std::string::npos && slash > 0 && !Exists(path.substr(0, slash))) {
                error = DosError::pathNotFound;
            }
        } else if (error == DosError::fileNotFound) {
            error = DosError::pathNotFound;  // O_CREAT fails with ENOENT only for the directory
        }
        return FileHandle();
    }
    FileHandle file(fd);
    // What is read must be a file; a device written to (a log on /dev/null) may stay one.
    const bool readOnly = (flags & O_ACCMODE) == O_RDONLY;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || (readOnly && !S_ISREG(info.st_mode))) {
        error = DosError::accessDenied;
        return FileHandle();
    }
    if (!S_ISREG(info.st_mode)) {
        // Written to as it opened: a pipe with a slow reader waits instead of failing.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    error = DosError::none;
    return file;
}

int OpenFlags(OpenMode mode) {
    switch (mode) {
        case OpenMode::read:
            return O_RDONLY;
        case OpenMode::readWrite:
            return O_RDWR;
        case OpenMode::create:
            return O_RDWR | O_CREAT | O_TRUNC;
        case OpenMode::append:
            return O_WRONLY | O_CREAT | O_APPEND;
    }
    return O_RDONLY;
}

void WriteAll(const FileHandle& file, std::span<const std::uint8_t> bytes, std::string_view name) {
    if (!WriteAllBytes(file.fd(), bytes)) {
        RunTimeError(DosError::diskWriteError, name);
    }
}

}  // namespace

bool IsRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

std::size_t ReadChunk(int fd, std::span<char> chunk, std::string_view name) {
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            RunTimeError(DosError::diskReadError, name);
        }
        return static_cast<std::size_t>(n);
    }
}

bool WriteAllBytes(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAllBytes(int fd, std::string_view text) {
    return WriteAllBytes(
        fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string ResolveDosPath(std::string_view name) {
    std::string resolved;
    std::string_view rest = name;
    if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) {
        resolved = "/";
    }
    bool searching = true;  // once a component is missing, the rest is taken as written
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("/\\");
        const std::string_view component = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (component.empty()) {
            continue;
        }
        std::string exact = Join(resolved, component);
        if (searching && !Exists(exact)) {
            if (std::optional<std::string> match = FindIgnoringCase(resolved, component)) {
                exact = Join(resolved, *match);
            } else {
                searching = false;
            }
        }
        resolved = std::move(exact);
    }
    return resolved;
}

bool FileExists(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    struct stat info {};
    return ::stat(ResolveDosPath(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.Release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int FileHandle::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// --- text files, reading ---

std::optional<TextFileReader> TextFileReader::Open(std::string_view name, DosError& error) {
    FileHandle file = OpenResolved(name, O_RDONLY, error);
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    return TextFileReader(std::move(file), std::string(name));
}

// Straight into the buffer, as ByteFileReader::Fill: no chunk on the stack.
// The first read takes a small file's whole text, and each later one twice
// as much, up to 4 kB: a settings file costs no page of heap.
void TextFileReader::Fill() {
    constexpr std::size_t kFirstChunk = 512;
    constexpr std::size_t kLargestChunk = 4096;
    buffer_.resize(std::clamp(2 * buffer_.capacity(), kFirstChunk, kLargestChunk));
    const std::size_t n = ReadChunk(file_.fd(), buffer_, name_);
    buffer_.resize(n);
    position_ = 0;
    endOfText_ = n == 0;
}

std::optional<char> TextFileReader::Peek() {
    if (endOfText_) {
        return std::nullopt;
    }
    if (position_ >= buffer_.size()) {
        Fill();
        if (endOfText_) {
            return std::nullopt;
        }
    }
    if (buffer_[position_] == kCtrlZ) {
        endOfText_ = true;
        return std::nullopt;
    }
    return buffer_[position_];
}

bool TextFileReader::AtEnd() {
    return !Peek().has_value();
}

std::optional<std::string> TextFileReader::ReadLine() {
    if (AtEnd()) {
        return std::nullopt;
    }
    std::string line;
    while (const std::optional<char> c = Peek()) {
        ++position_;
        if (*c == '\n') {
            break;
        }
        if (*c == '\r') {
            if (Peek() == '\n') {
                ++position_;
            }
            break;
        }
        if (line.size() < kLineLimit) {
            line.push_back(*c);
        }
    }
    return line;
}

// --- text files, writing ---

std::optional<TextFileWriter> TextFileWriter::Open(std::string_view name, OpenMode mode,
                                                   DosError& error) {
    const int flags =
        mode == OpenMode::append ? OpenFlags(OpenMode::append) : (O_WRONLY | O_CREAT | O_TRUNC);
    FileHandle file = OpenResolved(name, flags, error);
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    return TextFileWriter(std::move(file), std::string(name));
}

void TextFileWriter::Write(std::string_view text) {
    pending_ += text;
    if (pending_.size() >= 4096) {
        Flush();
    }
}

void TextFileWriter::WriteLine(std::string_view text) {
    Write(text);
    Write("\r\n");
}

void TextFileWriter::Flush() {
    if (!TryFlush()) {
        RunTimeError(DosError::diskWriteError, name_);
    }
}

bool TextFileWriter::TryFlush() {
    if (!file_.IsOpen() || pending_.empty()) {
        return true;
    }
    const std::string bytes = std::move(pending_);
    pending_.clear();
    return WriteAllBytes(file_.fd(),
                         {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Closing never ends the program: what could not be written is lost, as
// with a DOS close whose error nobody asks for.
TextFileWriter::~TextFileWriter() {
    static_cast<void>(TryFlush());
}

// --- record files ---

std::optional<RecordFile> RecordFile::Open(std::string_view name, std::size_t recordSize,
                                           OpenMode mode, DosError& error) {
    FileHandle file =
        OpenResolved(name, OpenFlags(mode == OpenMode::append ? OpenMode::readWrite : mode), error);
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    return RecordFile(std::move(file), std::string(name), recordSize);
}

void RecordFile::Read(std::span<std::uint8_t> record) {
    ReadAt(record.first(std::min(record.size(), recordSize_)));
    ++position_;
}

void RecordFile::ReadRecords(std::span<std::uint8_t> records) {
    const std::size_t count = recordSize_ == 0 ? 0 : records.size() / recordSize_;
    ReadAt(records.first(count * recordSize_));
    position_ += count;
}

void RecordFile::ReadAt(std::span<std::uint8_t> bytes) {
    const off_t offset = static_cast<off_t>(position_ * recordSize_);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(file_.fd(), bytes.data() + done, bytes.size() - done,
                                  offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            RunTimeError(DosError::diskReadError, name_);
        }
        done += static_cast<std::size_t>(n);
    }
}

void RecordFile::Write(std::span<const std::uint8_t> record) {
    const off_t offset = static_cast<off_t>(position_ * recordSize_);
    if (::lseek(file_.fd(), offset, SEEK_SET) < 0) {
        RunTimeError(DosError::diskWriteError, name_);
    }
    WriteAll(file_, record.first(std::min(record.size(), recordSize_)), name_);
    ++position_;
}

void RecordFile::Seek(std::size_t index) {
    position_ = index;
}

std::size_t RecordFile::RecordCount() const {
    struct stat info {};
    if (::fstat(file_.fd(), &info) != 0) {
        RunTimeError(DosError::diskReadError, name_);
    }
    return static_cast<std::size_t>(info.st_size) / recordSize_;
}

void RecordFile::Truncate() {
    if (::ftruncate(file_.fd(), static_cast<off_t>(position_ * recordSize_)) != 0) {
        RunTimeError(DosError::diskWriteError, name_);
    }
}

}  // namespace platform::dos
