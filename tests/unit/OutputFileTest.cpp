#include "OutputFile.h"
#include "PelorinParserException.h"
#include "PrintLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PelorinParser;
namespace fs = std::filesystem;

namespace {

class OutputFileTest : public testing::Test {
protected:
    void SetUp() override {
        Dir = fs::path(testing::TempDir()) / "output_file";
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(Dir), {})); }

    fs::path Dir;
};

TEST_F(OutputFileTest, ANewFileAppearsOnlyWhenCommitted) {
    const fs::path path = Dir / "new.sl";
    {
        OutputFile file(path.string());
        file.Stream() << "text\n";
        EXPECT_FALSE(fs::exists(path));
        file.Commit();
    }
    EXPECT_EQ(Read(path), "text\n");
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));
    EXPECT_EQ(Entries(), 1u) << "no temporary file is left";
}

TEST_F(OutputFileTest, AnUncommittedFileLeavesTheOldOneAndNoTrace) {
    const fs::path path = Dir / "old.sl";
    Write(path, "old\n");
    {
        OutputFile file(path.string());
        file.Stream() << "new, but never finished\n";
    }
    EXPECT_EQ(Read(path), "old\n");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsMode) {
    const fs::path path = Dir / "kept.sl";
    Write(path, "old\n");
    chmod(path.c_str(), 0640);
    OutputFile file(path.string());
    file.Stream() << "new\n";
    file.Commit();
    EXPECT_EQ(Read(path), "new\n");
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));
}

// As a rename would: whoever holds the old file open, or reaches it by another name, keeps it.
TEST_F(OutputFileTest, AReplacedFileStaysWithItsReadersAndOtherNames) {
    const fs::path path = Dir / "replaced.sl", other = Dir / "other.sl";
    Write(path, "old\n");
    fs::create_hard_link(path, other);
    std::ifstream reader(path);
    OutputFile file(path.string());
    file.Stream() << "new\n";
    file.Commit();
    EXPECT_EQ(Read(path), "new\n");
    EXPECT_EQ(Read(other), "old\n");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()), "old\n");
    EXPECT_EQ(Entries(), 2u) << "no temporary file is left";
}

// What took the name between the start and the commit is never thrown away: a directory stays.
TEST_F(OutputFileTest, ADirectoryThatTookTheNameStays) {
    const fs::path path = Dir / "taken.sl", temporary = Dir / "taken.sl.pelorin-test";
    Write(temporary, "new\n");
    fs::create_directory(path);
    Write(path / "inside", "kept\n");
    EXPECT_FALSE(PutInPlace(temporary.string(), path.string()));
    EXPECT_EQ(Read(path / "inside"), "kept\n");
    EXPECT_EQ(Read(temporary), "new\n");
    fs::remove(path / "inside");
    fs::remove(path);
    EXPECT_TRUE(PutInPlace(temporary.string(), path.string())) << "a free name is simply taken";
    EXPECT_EQ(Read(path), "new\n");
    EXPECT_EQ(Entries(), 1u);
}

// The text of a temporary file is held until the commit, in what memory there is; every byte
// arrives in order however the pieces fall against the buffer's end (single characters, pieces
// that just fit, pieces larger than the buffer), from the stream and from a printer's writer that
// puts its text straight into the held text between them, whether a parse left a huge page to
// borrow or not.
TEST_F(OutputFileTest, ATemporaryFileGetsEveryPieceInOrder) {
    PageArena::Process().ExpectInput(300 * 1024);
    const std::size_t sizes[] = {1, 8191, 1, 8192, 3, 8193, 20000, 1, 70000, 300000, 2, 16384, 5, 3u << 20, 1};
    const fs::path path = Dir / "pieces.sl";
    for (const bool borrowing : {false, true}) {
        // A chunk of the stretch taken first makes its pages and so lets the rest be borrowed.
        if (borrowing) {
            PageArena& arena = PageArena::Process();
            const std::size_t room = arena.RoomLeft();
            auto* chunk = static_cast<char*>(arena.Take(4096));
            chunk[0] = 0;
            if (arena.RoomLeft() == room) {
                std::free(chunk); // from the heap: the stretch is used up
            }
        }
        for (const bool printing : {false, true}) {
            std::string expected;
            OutputFile file(path.string());
            auto writer = std::make_unique<RawWriter>(file.Stream());
            for (std::size_t i = 0; i < std::size(sizes); ++i) {
                std::string piece(sizes[i], static_cast<char>('a' + i));
                piece.back() = '\n';
                if (printing && i % 3 != 2) {
                    if (sizes[i] == 1) {
                        *writer << piece[0];
                    } else {
                        *writer << piece;
                    }
                } else {
                    writer->Drain();
                    if (sizes[i] == 1) {
                        file.Stream().put(piece[0]);
                    } else {
                        file.Stream().write(piece.data(), static_cast<std::streamsize>(piece.size()));
                    }
                }
                expected += piece;
            }
            writer.reset();
            file.Commit();
            EXPECT_EQ(Read(path) == expected, true)
                << (borrowing ? "borrowing" : "own buffer") << (printing ? ", printing" : "");
            EXPECT_EQ(Entries(), 1u);
        }
    }
}

// A file we may not write fails to open, as a plain open of it would; it is not replaced.
TEST_F(OutputFileTest, AFileWeMayNotWriteIsNotReplaced) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    const fs::path path = Dir / "read-only.sl";
    Write(path, "old\n");
    chmod(path.c_str(), 0444);
    EXPECT_THROW(OutputFile{path.string()}, PelorinParserException);
    EXPECT_EQ(Read(path), "old\n");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, ALinkIsWrittenThroughNotReplaced) {
    const fs::path target = Dir / "target.sl", link = Dir / "link.sl";
    Write(target, "old\n");
    fs::create_symlink(target, link);
    OutputFile file(link.string());
    file.Stream() << "new\n";
    file.Commit();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(target), "new\n");
}

TEST_F(OutputFileTest, FailuresNameThePath) {
    try {
        OutputFile file((Dir / "no" / "such.sl").string());
        ADD_FAILURE() << "opened";
    } catch (const PelorinParserException& e) {
        EXPECT_EQ(std::string(e.what()), "Could not open output file \"" + (Dir / "no" / "such.sl").string() + "\"");
    }
    OutputFile full("/dev/full");
    full.Stream() << "text\n";
    try {
        full.Commit();
        ADD_FAILURE() << "committed";
    } catch (const PelorinParserException& e) {
        EXPECT_STREQ(e.what(), "Could not write output file \"/dev/full\"");
    }
}

// A file written in place may have a reader (a pipe, a terminal, a log behind a link), who sees
// each finished line at once; a temporary file has none, so its lines wait for the commit.
TEST_F(OutputFileTest, LinesReachAFileInPlaceAtOnceAndATemporaryFileAtTheCommit) {
    const fs::path target = Dir / "target.sl", link = Dir / "link.sl", staged = Dir / "staged.sl";
    Write(target, "");
    fs::create_symlink(target, link);
    OutputFile inPlace(link.string());
    OutputFile temporary(staged.string());
    // The printers' writer, alive while the files are read: what it still holds is not seen.
    std::vector<std::unique_ptr<RawWriter>> writers;
    for (OutputFile* file : {&inPlace, &temporary}) {
        writers.push_back(std::make_unique<RawWriter>(file->Stream()));
        *writers.back() << "(check-synth)";
        writers.back()->NewLine();
    }
    EXPECT_EQ(Read(target), "(check-synth)\n");
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(Dir)) {
        if (entry.path().filename().string().rfind("staged.sl.pelorin-", 0) == 0) {
            ++temporaries;
            EXPECT_EQ(fs::file_size(entry.path()), 0u) << entry.path();
        }
    }
    EXPECT_EQ(temporaries, 1);
    writers.clear();
    temporary.Commit();
    EXPECT_EQ(Read(staged), "(check-synth)\n");
    inPlace.Commit();
}

// Only where nobody can read a line before the commit may lines wait: a file under its
// temporary name, and /dev/null however it is reached.
TEST_F(OutputFileTest, OnlyAStagedFileAndTheNullDeviceKeepTheirLinesBuffered) {
    const fs::path target = Dir / "target.sl";
    Write(target, "");
    fs::create_symlink(target, Dir / "link.sl");
    fs::create_symlink("/dev/null", Dir / "null.sl");
    const fs::path pipe = Dir / "pipe.sl";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK); // so that opening to write does not wait
    ASSERT_GE(reader, 0);
    const struct {
        fs::path Path;
        bool Buffered;
    } cases[] = {
        {Dir / "staged.sl", true}, {"/dev/null", true}, {Dir / "null.sl", true},
        {Dir / "link.sl", false},  {pipe, false},       {"/dev/full", false},
    };
    for (const auto& c : cases) {
        OutputFile file(c.Path.string());
        EXPECT_EQ(KeepsLinesBuffered(file.Stream()), c.Buffered) << c.Path;
    }
    close(reader);
}

} // namespace
