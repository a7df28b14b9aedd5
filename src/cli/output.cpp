// stdout in large blocks, and the first write error kept.
#include "cli/output.h"

#include <cerrno>

#include <unistd.h>

namespace shuhai::cli {
namespace {

constexpr size_t kBufferBytes = size_t { 64 } << 10;

} // namespace

BlockOutput::BlockOutput(int fd)
    : fd_(fd)
    , buffer_(std::make_unique_for_overwrite<char[]>(kBufferBytes))
{
    setp(buffer_.get(), buffer_.get() + kBufferBytes);
}

// A write may take only part of the bytes, so the loop goes on from where it stopped, and an
// interrupted one is tried again. Any other error stays in error_, and later calls then write
// nothing.
bool BlockOutput::WriteAll(const char* p, size_t n)
{
    while (n > 0 && error_ == 0) {
        const ssize_t done = ::write(fd_, p, n);
        if (done < 0) {
            if (errno != EINTR)
                error_ = errno;
            continue;
        }
        p += done;
        n -= static_cast<size_t>(done);
    }
    return error_ == 0;
}

bool BlockOutput::Drain()
{
    const bool ok = WriteAll(pbase(), static_cast<size_t>(pptr() - pbase()));
    // The buffer is emptied even after a failed write, whose bytes are dropped.
    setp(buffer_.get(), buffer_.get() + kBufferBytes);
    return ok;
}

BlockOutput::int_type BlockOutput::overflow(int_type c)
{
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize BlockOutput::xsputn(const char* s, std::streamsize n)
{
    const auto size = static_cast<size_t>(n);
    if (size <= static_cast<size_t>(epptr() - pptr())) {
        traits_type::copy(pptr(), s, size);
        // The cast to int holds because the piece fits in the 64 KiB buffer.
        pbump(static_cast<int>(n));
        return n;
    }
    // A piece larger than the room left goes out on its own, without a copy.
    if (!Drain() || !WriteAll(s, size))
        return 0;
    return n;
}

int BlockOutput::sync()
{
    return Drain() ? 0 : -1;
}

// Writes what is still buffered and returns 0 or the errno of the first failure, however early it
// came. main calls it after the verb, so a lost write changes the exit status.
int BlockOutput::Finish()
{
    Drain();
    return error_;
}

} // namespace shuhai::cli
