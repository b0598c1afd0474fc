// Only a regular file opens, and nothing waits: a folder or a pipe in a
// data file's place fails at once, with errno telling which.
#include "fileio/regular_file.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

class RegularFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "brevane-fileio-XXXXXX").string();
        ASSERT_NE(mkdtemp(&templ[0]), nullptr);
        dir = templ;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(RegularFile, RefusesWhatIsNotARegularFileInEveryModeAtOnce)
{
    struct Case {
        StandIn in;
        const char* mode;
        int err;
    } cases[] = {
        {StandIn::missing, "r", ENOENT}, {StandIn::folder, "r", EISDIR},  {StandIn::fifo, "r", EINVAL},
        {StandIn::folder, "w", EISDIR},  {StandIn::fifo, "w", ENXIO},     {StandIn::fifo, "a", ENXIO},
        {StandIn::fifo, "r+", EINVAL},   {StandIn::folder, "rb", EISDIR},
    };
    for (const Case& c : cases) {
        const std::string p = path("data.txt");
        ASSERT_TRUE(put_stand_in(p, c.in));
        HangGuard guard;
        errno = 0;
        FILE* f = open_regular_file(p.c_str(), c.mode);
        const int err = errno;
        EXPECT_EQ(f, nullptr) << stand_in_name(c.in) << " " << c.mode;
        if (f) fclose(f);
        EXPECT_EQ(err, c.err) << stand_in_name(c.in) << " " << c.mode;
    }
    EXPECT_STREQ(open_failure_text(EINVAL), "not a regular file");
    EXPECT_STREQ(open_failure_text(ENOENT), strerror(ENOENT));
}

// A pipe that has a reader opens for writing: it is still refused, and
// nothing reaches the reader.
TEST_F(RegularFile, RefusesAPipeWithAProcessAtItsOtherEnd)
{
    const std::string p = path("log.txt");
    ASSERT_TRUE(put_stand_in(p, StandIn::fifo));
    const int reader = open(p.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    HangGuard guard;
    errno = 0;
    EXPECT_EQ(open_regular_file(p.c_str(), "w"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    char c;
    EXPECT_EQ(read(reader, &c, 1), 0);  // no writer left, nothing written
    close(reader);
}

TEST_F(RegularFile, OpensARegularFileAsFopenWouldAndBlocking)
{
    const std::string p = path("data.txt");
    FILE* w = open_regular_file(p.c_str(), "w");  // created
    ASSERT_NE(w, nullptr);
    fputs("first\n", w);
    fclose(w);
    FILE* a = open_regular_file(p.c_str(), "a");
    ASSERT_NE(a, nullptr);
    fputs("second\n", a);
    fclose(a);
    EXPECT_EQ(read_text_file(p), "first\nsecond\n");

    // Through a link, as fopen follows it; the stream is an ordinary
    // blocking one, closed on exec.
    fs::create_symlink(p, dir / "link.txt");
    FILE* r = open_regular_file(path("link.txt").c_str(), "r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(fcntl(fileno(r), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(fcntl(fileno(r), F_GETFD) & FD_CLOEXEC, 0);
    char line[16];
    ASSERT_NE(fgets(line, sizeof line, r), nullptr);
    EXPECT_STREQ(line, "first\n");
    fclose(r);

    // "w" empties a regular file.
    w = open_regular_file(p.c_str(), "w");
    ASSERT_NE(w, nullptr);
    fclose(w);
    EXPECT_EQ(read_text_file(p), "");
}

}  // namespace
