// The output stream of shuhai-cli: stdout written in large blocks by write(2), with the
// first failed write kept so that the program can end with an error instead of exit 0.
#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>

namespace shuhai::cli {

class BlockOutput : public std::streambuf {
public:
    explicit BlockOutput(int fd);
    BlockOutput(const BlockOutput&) = delete;
    BlockOutput& operator=(const BlockOutput&) = delete;

    // Writes what is buffered; the errno of the first failed write, 0 when all went out.
    int Finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool WriteAll(const char* p, size_t n);
    bool Drain();

    int fd_;
    std::unique_ptr<char[]> buffer_; // uninitialised: only what is written is touched
    int error_ = 0;
};

} // namespace shuhai::cli
