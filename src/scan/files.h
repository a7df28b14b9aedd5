// Whole-file reads and writes. A write goes to a temporary file in the same folder
// that is then renamed over the old one, so a failed write never destroys what was
// stored before.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace shuhai {

// Thrown by the file operations; what() names the file and the system's reason.
class FileError : public std::exception {
public:
    explicit FileError(std::string message)
        : message_(std::move(message))
    {
    }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// Creates the folder with any missing parents; throws FileError naming the folder and
// the reason when it cannot.
void CreateFolders(const std::string& path);

// The same without the error: true when the folder exists afterwards.
bool MakeFolders(const std::string& path);

// The whole file's bytes; throws FileError when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The most a page may hold, as the fetch takes it; a saved page is held to the same.
inline constexpr size_t kMaxPageBytes = size_t { 64 } << 20;

// A file's bytes, read once through into room of their own, whatever the kind of file
// (a pipe or a device too). A file is read rather than mapped: one that another process
// cuts short meanwhile is then an error, where a mapped one would end the program.
class FileBytes {
public:
    // Throws FileError when the file cannot be opened or read, holds more than
    // `maxBytes` (an endless device is read no further) or was cut short while read.
    explicit FileBytes(const std::string& path, size_t maxBytes = kMaxPageBytes);
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    ~FileBytes();
    std::string_view view() const { return view_; }
    // The same bytes, to be written over by a reader that needs them only once.
    std::span<char> bytes() { return { room_ != nullptr ? static_cast<char*>(room_) : read_.data(), view_.size() }; }

private:
    std::string read_; // the bytes of a pipe or a device
    void* room_ = nullptr; // those of a regular file, in pages of their own
    size_t roomSize_ = 0;
    std::string_view view_;
};

// The bytes of a regular file of at most `maxBytes`; throws FileError for anything
// else (a folder, a device, a FIFO: none is waited on) and for a larger file.
std::string ReadRegularFile(const std::string& path, size_t maxBytes);

// Replaces the file's content by `bytes` atomically; throws FileError on failure,
// leaving the earlier file as it was and no temporary file behind. The file keeps the
// earlier file's mode; a new one gets the mode the umask leaves of 0666. Temporary files
// of the folder left by a save that died (killed, say) go on the way; one whose writer
// is still at work stays.
void WriteFileAtomic(const std::string& path, const std::string& bytes);

// The text a multi-line text box holds after loading `bytes`: up to the first NUL,
// with every CR LF, lone CR and lone LF as CR LF.
std::string MemoText(std::string_view bytes);

// The same without a copy where none is needed: a view of `bytes` when every line break
// before the first NUL is CR LF already, else a view of `held`, which holds the text.
std::string_view MemoTextView(std::string_view bytes, std::string& held);

// A text such a view gives as a string of its own: moved out of `held` when it is all of it.
std::string OwnedText(std::string_view text, std::string& held);

} // namespace shuhai
