/*
 * Reads a whole file into a string: open it, check its type and size, then read until end of file.
 * The checks ask the open descriptor rather than the path, so they describe the very file that is
 * read afterwards. Each refusal pairs a status with a plain reason, and the output string is left
 * empty whenever the result is not Ok.
 */
#include "platform/core/bounded_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace rl::files {
namespace {

// Owns one descriptor, so each early return below closes it. Copying is deleted because two owners
// would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_;
};

ReadResult fail(ReadStatus s, std::string reason) {
    return ReadResult{s, std::move(reason)};
}

} // namespace

std::string sizeText(std::size_t bytes) {
    // Larger units are used for exact multiples alone: 1048576 reads "1 MiB", while 1536 stays
    // "1536 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

ReadResult readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
    out.clear();
    // Opened without waiting: opening a pipe that nobody writes to would otherwise block right here.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        // Saved at once, because building the message may change errno.
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) return fail(ReadStatus::Missing, "no such file");
        return fail(ReadStatus::Failed, std::string("cannot open it: ") + std::strerror(e));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return fail(ReadStatus::Failed, std::string("cannot read it: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return fail(ReadStatus::NotRegular, "not a regular file (a folder, device or pipe)");
    const auto tooLarge = [&] {
        return fail(ReadStatus::TooLarge, "larger than the " + sizeText(maxBytes) + " such a file may have");
    };
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) return tooLarge();
    out.resize(static_cast<std::size_t>(st.st_size));
    // The reported size is just the first buffer size. With a limit of 100 and a 100-byte file,
    // the full buffer grows to 101 and the next read returns 0. Growing first also keeps the
    // request above zero bytes, which would otherwise look like end of file.
    std::size_t got = 0;
    // The file may grow while it is read: one byte past the limit is enough to know.
    while (true) {
        if (got == out.size()) {
            if (out.size() > maxBytes) {
                out.clear();
                return tooLarge();
            }
            out.resize(std::min(maxBytes + 1, out.size() + 65536));
        }
        const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            out.clear();
            return fail(ReadStatus::Failed, std::string("cannot read it: ") + std::strerror(e));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    if (got > maxBytes) {
        out.clear();
        return tooLarge();
    }
    return ReadResult{ReadStatus::Ok, {}};
}

} // namespace rl::files
