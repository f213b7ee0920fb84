#pragma once

// DOS-style files on Linux. Names may use "\" or "/" and any letter case:
// each component that does not exist as written is matched against the
// directory's entries without regard to case. Names are code page 437, as the
// kit holds them; an entry's UTF-8 name matches the same letters typed in code
// page 437 (an entry "café.txt" is found as "CAF\x90.TXT"). Text files read CR LF, LF or
// CR line ends and stop at Ctrl-Z; they are written with CR LF.
//
// Opening reports its DOS error to the caller, who decides; an error after a
// file is open (reading past its end, a full disk) ends the program with a
// run-time error naming the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/run_time_error.h"

namespace platform::dos {

// The Linux path for a DOS-style name.
std::string ResolveDosPath(std::string_view name);

// Writes all of bytes to descriptor fd, again after an interruption; false
// when they could not all be written (a full disk, a lost device).
// Safe in a signal handler: it allocates nothing.
bool WriteAllBytes(int fd, std::span<const std::uint8_t> bytes);
bool WriteAllBytes(int fd, std::string_view text);

// Reads the next chunk of descriptor fd into chunk, again after an
// interruption; 0 at the end. A failed read is the run-time error for name.
std::size_t ReadChunk(int fd, std::span<char> chunk, std::string_view name);

// True when the name is an existing regular file (directories do not count).
bool FileExists(std::string_view name);

// True when the open descriptor is a regular file. Only those are read as
// files: a directory, a device or a pipe under a file's name is refused.
bool IsRegularFile(int fd);

// An open descriptor, closed when the owner goes.
class FileHandle {
  public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(FileHandle&& other) noexcept : fd_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    int Release();

  private:
    int fd_ = -1;
};

enum class OpenMode {
    read,       // existing file, reading only
    readWrite,  // existing file
    create,     // created, or truncated when it exists
    append,     // text files: written at the end, created when missing
};

// A text file read line by line.
class TextFileReader {
  public:
    // Nothing, and error set, when the file does not open.
    static std::optional<TextFileReader> Open(std::string_view name, DosError& error);

    // The longest line read: every text field of a board file is shorter.
    static constexpr std::size_t kLineLimit = 255;

    // The next line without its line end, cut to kLineLimit characters (the
    // rest of it is skipped); nothing at the end of the text (the end of the
    // file or a Ctrl-Z).
    std::optional<std::string> ReadLine();
    [[nodiscard]] bool AtEnd();
    [[nodiscard]] const std::string& name() const { return name_; }

  private:
    TextFileReader(FileHandle file, std::string name)
        : file_(std::move(file)), name_(std::move(name)) {}
    // The next byte, or nothing at the end of the text.
    std::optional<char> Peek();
    void Fill();

    FileHandle file_;
    std::string name_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool endOfText_ = false;
};

// A text file written in CR LF lines, created or appended to. Closing it
// (destroying the writer) writes what is buffered and ignores a failure.
class TextFileWriter {
  public:
    // mode: create or append.
    static std::optional<TextFileWriter> Open(std::string_view name, OpenMode mode,
                                              DosError& error);
    void Write(std::string_view text);
    void WriteLine(std::string_view text);
    // Sends what is buffered to the file; a failed write ends the program (101).
    void Flush();
    // The same, answering false instead of ending the program.
    [[nodiscard]] bool TryFlush();
    TextFileWriter(TextFileWriter&&) noexcept = default;
    TextFileWriter& operator=(TextFileWriter&&) noexcept = default;
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;
    ~TextFileWriter();

  private:
    TextFileWriter(FileHandle file, std::string name)
        : file_(std::move(file)), name_(std::move(name)) {}

    FileHandle file_;
    std::string name_;
    std::string pending_;
};

// A file of fixed-size records.
class RecordFile {
  public:
    static std::optional<RecordFile> Open(std::string_view name, std::size_t recordSize,
                                          OpenMode mode, DosError& error);

    // Reads the record at the current position and moves past it. A file that
    // ends before the record is whole stops the program (run-time error 100).
    void Read(std::span<std::uint8_t> record);
    // Reads as many whole records as records holds, in one go, the same way.
    void ReadRecords(std::span<std::uint8_t> records);
    // Writes a record at the current position; a failed write stops the program (101).
    void Write(std::span<const std::uint8_t> record);
    // Moves to record index (0 = the first).
    void Seek(std::size_t index);
    // Whole records in the file.
    [[nodiscard]] std::size_t RecordCount() const;
    // Cuts the file at the current position.
    void Truncate();
    [[nodiscard]] std::size_t recordSize() const { return recordSize_; }
    [[nodiscard]] const std::string& name() const { return name_; }

  private:
    // Reads bytes from the current position on; the position stays.
    void ReadAt(std::span<std::uint8_t> bytes);
    RecordFile(FileHandle file, std::string name, std::size_t recordSize)
        : file_(std::move(file)), name_(std::move(name)), recordSize_(recordSize) {}

    FileHandle file_;
    std::string name_;
    std::size_t recordSize_;
    std::size_t position_ = 0;  // in records
};

}  // namespace platform::dos
