/*
 * Checks the dynamic-library loader with the system math library linked in under the name the
 * burner asks for. A library beside the program is found before the search path, an installation's
 * library folder is found whether given relative or absolute, and a file that is no library fails
 * without a handle.
 */
#include "platform/library_loader.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The math library stands in for the multiplexer: any library with a known entry will do.
std::string MathLibrary() {
    // dladdr on one of its symbols gives the file the library was actually loaded from, which the
    // links below point at.
    void* h = ::dlopen("libm.so.6", RTLD_NOW);
    if (!h) return {};
    Dl_info info{};
    void* cosine = ::dlsym(h, "cos");
    // Empty when the library, its symbol or its file can't be found, which makes the tests skip.
    std::string path = cosine && ::dladdr(cosine, &info) && info.dli_fname ? info.dli_fname : "";
    ::dlclose(h);
    return path;
}

TEST(DlLibraryLoader, LoadsFromTheProgramFolderFirst) {
    std::string libm = MathLibrary();
    if (libm.empty()) GTEST_SKIP() << "no libm.so.6 to load";
    platform::PrivateTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    ASSERT_EQ(::symlink(libm.c_str(), (folder.Path() + "libmjpgTools.so").c_str()), 0);

    platform::DlLibraryLoader beside(folder.Path());
    platform::LibraryHandle h = beside.Load("libmjpgTools.so");
    ASSERT_NE(h, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(beside.Symbol(h, "cos"));
    ASSERT_NE(cosine, nullptr);
    // cos(0) is exactly 1, so the call went into the linked library.
    EXPECT_EQ(cosine(0.0), 1.0);
    // A name the library lacks gives null while the handle stays usable.
    EXPECT_EQ(beside.Symbol(h, "mplex"), nullptr);
    beside.Free(h);

    // Elsewhere the name goes to the library search path, where it is not.
    platform::PrivateTempFolder empty;
    platform::DlLibraryLoader other(empty.Path());
    EXPECT_EQ(other.Load("libmjpgTools.so"), nullptr);
    // A name that is on the search path still loads from an unrelated program folder.
    platform::LibraryHandle m = other.Load("libm.so.6");
    EXPECT_NE(m, nullptr);
    other.Free(m);
}

// An installed program (<prefix>/bin/) finds the library installed with it in <prefix>/lib/.
TEST(DlLibraryLoader, LoadsFromTheInstallationsLibraryFolder) {
    std::string libm = MathLibrary();
    if (libm.empty()) GTEST_SKIP() << "no libm.so.6 to load";
    platform::PrivateTempFolder prefix;
    ASSERT_TRUE(prefix.Ok());
    ASSERT_EQ(::mkdir((prefix.Path() + "bin").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((prefix.Path() + "lib64").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(libm.c_str(), (prefix.Path() + "lib64/libmjpgTools.so").c_str()), 0);

    // A relative library folder is taken from the parent of the program folder: bin with lib64
    // gives <prefix>/lib64.
    platform::DlLibraryLoader installed(prefix.Path() + "bin", "lib64");
    platform::LibraryHandle h = installed.Load("libmjpgTools.so");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(installed.Symbol(h, "cos"), nullptr);
    installed.Free(h);

    // An absolute library folder is used as given.
    platform::DlLibraryLoader absolute(prefix.Path() + "bin", prefix.Path() + "lib64");
    h = absolute.Load("libmjpgTools.so");
    EXPECT_NE(h, nullptr);
    absolute.Free(h);

    // There is no <prefix>/lib and the name is not on the search path, so nothing loads.
    EXPECT_EQ(platform::DlLibraryLoader(prefix.Path() + "bin", "lib").Load("libmjpgTools.so"),
              nullptr);
}

TEST(DlLibraryLoader, AFileThatIsNoLibraryFailsCleanly) {
    platform::PrivateTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::ofstream(folder.Path() + "libmjpgTools.so") << "not an ELF file";
    platform::DlLibraryLoader loader(folder.Path());
    EXPECT_EQ(loader.Load("libmjpgTools.so"), nullptr);
    // Symbol returns null for the null handle of a failed load, and Free returns without doing
    // anything.
    EXPECT_EQ(loader.Symbol(nullptr, "mplex"), nullptr);
    loader.Free(nullptr);
}

} // namespace
