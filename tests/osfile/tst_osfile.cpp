// The identity file's module (platform/files/osfile.h) on one table of cases, run
// against whichever implementation this program is built with: the POSIX one
// natively, the Windows one cross-built with MinGW-w64 and run under Wine.
//
// The module has no Qt, and the Windows build cannot link the Qt of this
// machine, so the table runs on doctest, a single header (Debian's
// doctest-dev) that builds for both.
//
// Every case works in a folder whose name has Japanese characters and a
// space, so each one also checks that names reach the system whole (UTF-8 on
// POSIX systems, UTF-16 through the wide-character calls on Windows).

#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include "platform/files/osfile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// What a case puts in Data.txt's place before the operation runs.
enum class Setup {
    Plain, // the content `before`, or no file when there is none
    NoFolder, // the folder the file should be in does not exist
    FolderInPlace, // a folder named Data.txt, with a folder inside
    ReadOnly, // the content `before`, read-only
    HeldUnshared, // the content `before`, held open by another handle that shares nothing
    NamedPipe, // a named pipe (FIFO) named Data.txt
    FailPartWay, // the content `before`; the write fails after some of it went through
};

enum class Op { Read, Write };

// What one implementation must give: the error code (0 for success), or the
// reason the case cannot be made on that kind of system.
struct Expect
{
    int code = 0;
    const char *notApplicable = nullptr;
};

Expect code(int c)
{
    return Expect{c, nullptr};
}
Expect notHere(const char *reason)
{
    return Expect{0, reason};
}

// The file size limit the POSIX side sets for a write that fails part-way: the
// first two bytes go through, the third is refused with EFBIG.
constexpr int partWayLimit = 2;
#ifdef _WIN32
constexpr int efbig = 27; // unused on this side; keeps the table the same
#else
constexpr int efbig = EFBIG;
#endif

struct Case
{
    const char *name;
    Setup setup;
    std::optional<std::string> before;
    Op op;
    std::string text; // what a write writes, or what a read must give
    std::size_t limit; // the read's bound
    Expect posix;
    Expect windows;
};

constexpr std::size_t bound = 64 * 1024;
const char *const noShareModes = "POSIX has no share modes: another open never keeps a file out";
const char *const noPipesOnDisk = "a named pipe cannot take a file's place on a Windows disk";

const Case cases[] = {
    // Reads
    {"read: missing file", Setup::Plain, std::nullopt, Op::Read, "", bound, code(2), code(2)},
    {"read: missing folder", Setup::NoFolder, std::nullopt, Op::Read, "", bound, code(3), code(3)},
    {"read: folder in the file's place", Setup::FolderInPlace, std::nullopt, Op::Read, "", bound, code(5), code(5)},
    {"read: read-only file", Setup::ReadOnly, "K", Op::Read, "K", bound, code(0), code(0)},
    {"read: held open without sharing", Setup::HeldUnshared, "K", Op::Read, "", bound, notHere(noShareModes), code(32)},
    {"read: named pipe refused at once", Setup::NamedPipe, std::nullopt, Op::Read, "", bound, code(5),
     notHere(noPipesOnDisk)},
    {"read: letter alone", Setup::Plain, "C", Op::Read, "C", bound, code(0), code(0)},
    {"read: CR LF ends the line", Setup::Plain, "C\r\nD\r\n", Op::Read, "C", bound, code(0), code(0)},
    {"read: CR alone ends the line", Setup::Plain, "C\rD", Op::Read, "C", bound, code(0), code(0)},
    {"read: byte 26 ends the line", Setup::Plain,
     std::string("C\x1a"
                 "junk\r\n"),
     Op::Read, "C", bound, code(0), code(0)},
    {"read: LF alone stays in the line", Setup::Plain, "C\nD", Op::Read, "C\nD", bound, code(0), code(0)},
    {"read: byte 26 first", Setup::Plain, std::string("\x1aZ"), Op::Read, "", bound, code(0), code(0)},
    {"read: empty file", Setup::Plain, "", Op::Read, "", bound, code(0), code(0)},
    {"read: NUL bytes stay", Setup::Plain, std::string("A\0B\r", 4), Op::Read, std::string("A\0B", 3), bound, code(0),
     code(0)},
    {"read: line longer than the bound", Setup::Plain, std::string(20, 'x'), Op::Read, std::string(10, 'x'), 10,
     code(0), code(0)},
    {"read: bound past the first block", Setup::Plain, std::string(9000, 'a') + "\r\n", Op::Read,
     std::string(5000, 'a'), 5000, code(0), code(0)},
    {"read: line ends in the second block", Setup::Plain, std::string(4106, 'b') + "\rrest", Op::Read,
     std::string(4106, 'b'), bound, code(0), code(0)},
    // Writes
    {"write: missing file is made", Setup::Plain, std::nullopt, Op::Write, "C", bound, code(0), code(0)},
    {"write: marker to letter", Setup::Plain, "Z", Op::Write, "C", bound, code(0), code(0)},
    {"write: longer content is cut", Setup::Plain, "ABCDEF\r\nGH", Op::Write, "Y", bound, code(0), code(0)},
    {"write: longer text", Setup::Plain, "Z", Op::Write, "AB\x82\xa0", bound, code(0), code(0)},
    {"write: empty text empties the file", Setup::Plain, "Z", Op::Write, "", bound, code(0), code(0)},
    {"write: missing folder", Setup::NoFolder, std::nullopt, Op::Write, "A", bound, code(3), code(3)},
    {"write: folder in the file's place", Setup::FolderInPlace, std::nullopt, Op::Write, "A", bound, code(5), code(5)},
    {"write: read-only file", Setup::ReadOnly, "Q", Op::Write, "A", bound, code(5), code(5)},
    {"write: held open without sharing", Setup::HeldUnshared, "Q", Op::Write, "A", bound, notHere(noShareModes),
     code(32)},
    {"write: named pipe refused at once", Setup::NamedPipe, std::nullopt, Op::Write, "A", bound, code(5),
     notHere(noPipesOnDisk)},
    // POSIX: the size limit stops the third byte. Windows: another handle
    // maps the file, so the text goes in but the file cannot be shortened
    // to it (1224, ERROR_USER_MAPPED_FILE).
    {"write: fails part-way, old content back", Setup::FailPartWay, "ABCDEF\r\nGH", Op::Write, "xyz", bound,
     code(efbig), code(1224)},
    {"write: fails part-way past the old length", Setup::FailPartWay, "Q", Op::Write, "ABCDEF", bound, code(efbig),
     notHere("a mapped file can still grow, and nothing else makes a growing write fail under Wine")},
};

// A fresh folder for one case, removed with everything in it afterwards.
class Folder
{
public:
    Folder()
    {
        static std::mt19937_64 random{std::random_device{}()};
        base_ = fs::temp_directory_path() / fs::path(u8"osfile ノルミト作業 ");
        base_ += std::to_string(random());
        fs::create_directories(base_);
    }
    ~Folder()
    {
        std::error_code ec;
        for (const auto &entry : fs::recursive_directory_iterator(base_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(base_, ec);
    }
    fs::path dataFile() const { return base_ / "Data.txt"; }
    fs::path missingFolderFile() const { return base_ / u8"ない フォルダー" / "Data.txt"; }

private:
    fs::path base_;
};

osfile::Path nameOf(const fs::path &path)
{
    const std::u8string utf8 = path.u8string();
    return osfile::Path(utf8.begin(), utf8.end());
}

void writeFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    REQUIRE(out.good());
}

// The file's content, or "<no file>" when no regular file is there.
std::string contentOf(const fs::path &path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return "<no file>";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
// Another handle on the file for as long as the case runs: one that shares
// nothing, or one that maps the file into memory.
struct Holder
{
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    const void *view = nullptr;
    void release()
    {
        if (view)
            UnmapViewOfFile(view);
        if (mapping)
            CloseHandle(mapping);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        view = nullptr;
        mapping = nullptr;
        file = INVALID_HANDLE_VALUE;
    }
    ~Holder() { release(); }
};

void hold(Holder &holder, const fs::path &path, bool map)
{
    holder.file = CreateFileW(path.c_str(), GENERIC_READ, map ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(holder.file != INVALID_HANDLE_VALUE);
    if (map) {
        holder.mapping = CreateFileMappingW(holder.file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        REQUIRE(holder.mapping != nullptr);
        holder.view = MapViewOfFile(holder.mapping, FILE_MAP_READ, 0, 0, 0);
        REQUIRE(holder.view != nullptr);
    }
}
#else
// The process's file size limit, lowered for one write and put back after it.
struct SizeLimit
{
    rlimit old{};
    void (*oldHandler)(int) = SIG_DFL;
    bool set = false;
    void lower(rlim_t bytes)
    {
        REQUIRE(getrlimit(RLIMIT_FSIZE, &old) == 0);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = bytes;
        REQUIRE(setrlimit(RLIMIT_FSIZE, &small) == 0);
        set = true;
    }
    void release()
    {
        if (set) {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
        set = false;
    }
    ~SizeLimit() { release(); }
};
#endif

} // namespace

TEST_CASE("the identity file's module, case by case")
{
    int ran = 0;
    for (const Case &c : cases) {
        INFO("case: ", std::string(c.name));
#ifdef _WIN32
        const Expect expect = c.windows;
#else
        Expect expect = c.posix;
        if (c.setup == Setup::ReadOnly && c.op == Op::Write && geteuid() == 0)
            expect = notHere("root writes read-only files (the test run starts this program as an ordinary user)");
#endif
        if (expect.notApplicable) {
            MESSAGE("not applicable here: ", std::string(c.name), ": ", std::string(expect.notApplicable));
            continue;
        }
        ++ran;

        Folder folder;
        fs::path file = folder.dataFile();
        if (c.before)
            writeFile(file, *c.before);
            // The other handle (Windows) or the size limit (POSIX) a case sets up.
#ifdef _WIN32
        Holder other;
#else
        SizeLimit other;
#endif
        switch (c.setup) {
        case Setup::Plain:
            break;
        case Setup::NoFolder:
            file = folder.missingFolderFile();
            break;
        case Setup::FolderInPlace:
            fs::create_directories(file / "inner");
            break;
        case Setup::ReadOnly:
            fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            break;
        case Setup::HeldUnshared:
#ifdef _WIN32
            hold(other, file, false);
#endif
            break;
        case Setup::NamedPipe:
#ifndef _WIN32
            REQUIRE(mkfifo(file.c_str(), 0644) == 0);
#endif
            break;
        case Setup::FailPartWay:
#ifdef _WIN32
            hold(other, file, true);
#else
            other.lower(partWayLimit);
#endif
            break;
        }

        if (c.op == Op::Read) {
            std::string line = "left over";
            CHECK(osfile::readFirstLine(nameOf(file), c.limit, line) == expect.code);
            if (expect.code == 0)
                CHECK(line == c.text);
        } else {
            CHECK(osfile::writeWhole(nameOf(file), c.text) == expect.code);
        }
        other.release();

        // What is left in the file's place: the new text after a write that
        // went through; otherwise exactly what was there.
        if (c.op == Op::Write && expect.code == 0)
            CHECK(contentOf(file) == c.text);
        else
            CHECK(contentOf(file) == c.before.value_or("<no file>"));
        if (c.setup == Setup::FolderInPlace)
            CHECK(fs::is_directory(file / "inner"));
        if (c.setup == Setup::NamedPipe)
            CHECK(fs::is_fifo(file));
        if (c.setup == Setup::NoFolder)
            CHECK(!fs::exists(file.parent_path()));
    }
    // Most of the table applies on each side.
    CHECK(ran >= 24);
}
