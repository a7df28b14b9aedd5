// Whole-file reads and writes. A write goes to a temporary file in the same folder
// that is then renamed over the old one, so a failed write never destroys what was
// stored before.
#pragma once

#include <string>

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
std::string MemoText(const std::string& bytes);

} // namespace shuhai
