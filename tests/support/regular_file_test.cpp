/*
 * Tests that the regular-file helpers refuse named pipes, links to them, character devices,
 * sockets and folders with a readable reason, and accept a plain file or a link to one. Accepted
 * files must open for blocking reads with close-on-exec set; refused ones give no size and -1 from
 * the open.
 */
#include "platform/temp_folder.h"
#include "support/regular_file.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Each of these would block an open or a read, or feed a reader without end.
TEST(RegularFile, SpecialFilesAreRefusedWithoutBeingWaitedOn) {
    platform::PrivateTempFolder tmp;
    ASSERT_TRUE(tmp.Ok());
    const std::string fifo = tmp.Path() + "movie.mpg";
    // The fifo has no writer, so a plain open of it for reading would wait; the test finishes only
    // if the helpers decide from the file type without opening it that way.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), (tmp.Path() + "link.mpg").c_str()), 0);
    const std::string socketPath = tmp.Path() + "s.mpg";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed, so keeping the path shorter than sun_path leaves a terminating NUL
    // in place.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // bind creates the socket's file at socketPath, which is what the helpers then inspect.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // The link's reason names the fifo, so the helpers judge the target the link points to, not
    // the link itself.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {fifo, "The file is a named pipe (FIFO), not a regular file."},
        {tmp.Path() + "link.mpg", "The file is a named pipe (FIFO), not a regular file."},
        {"/dev/zero", "The file is a character device, not a regular file."},
        {socketPath, "The file is a socket, not a regular file."},
        {tmp.Path(), "The file is a folder, not a regular file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(support::SpecialFileReason(c.path), c.reason);
        EXPECT_FALSE(support::IsRegularFile(c.path));
        EXPECT_EQ(support::RegularFileSize(c.path), std::nullopt);
        std::string why;
        EXPECT_EQ(support::OpenRegularFile(c.path, &why), -1);
        EXPECT_EQ(why, c.reason);
    }
    ::close(sock);
}

TEST(RegularFile, ARegularFileOpensForBlockingReads) {
    platform::PrivateTempFolder tmp;
    ASSERT_TRUE(tmp.Ok());
    const std::string file = tmp.Path() + "a.mpg";
    testfiles::WriteAll(file, "pack");
    ASSERT_EQ(::symlink(file.c_str(), (tmp.Path() + "link.mpg").c_str()), 0);
    for (const std::string& path : {file, tmp.Path() + "link.mpg"}) {
        EXPECT_EQ(support::SpecialFileReason(path), "");
        EXPECT_TRUE(support::IsRegularFile(path, R_OK));
        // The second argument is an access mode: the file was written without execute permission,
        // so X_OK fails even though the file is regular.
        EXPECT_FALSE(support::IsRegularFile(path, X_OK)) << "written without the execute bit";
        EXPECT_EQ(support::RegularFileSize(path), 4u);
        const int fd = support::OpenRegularFile(path);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        char text[8] = {};
        EXPECT_EQ(::read(fd, text, sizeof text), 4);
        EXPECT_STREQ(text, "pack");
        ::close(fd);
    }
    // A missing file is not special; its opening says what is wrong.
    EXPECT_EQ(support::SpecialFileReason(tmp.Path() + "none.mpg"), "");
    EXPECT_FALSE(support::IsRegularFile(tmp.Path() + "none.mpg"));
    EXPECT_FALSE(support::IsRegularFile(""));
    std::string why;
    EXPECT_EQ(support::OpenRegularFile(tmp.Path() + "none.mpg", &why), -1);
    // The reason is a fixed sentence followed by the system's error text.
    EXPECT_EQ(why, "The file cannot be opened. No such file or directory.");
}

} // namespace
