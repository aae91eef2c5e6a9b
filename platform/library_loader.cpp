/*
 * Finds and opens shared libraries with dlopen. A bare name is tried first in the program's folder
 * and then in the installation's library folder, each by full path, and only then by the system
 * search. The constructor normalises both folders once so that Load just appends the name. Symbol
 * and Free pass straight through to dlsym and dlclose.
 */
#include "platform/library_loader.h"

#include "platform/program_folder.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <utility>

namespace platform {

#ifndef PELLAM_INSTALL_LIBDIR
#define PELLAM_INSTALL_LIBDIR "lib"
#endif
const char* const DlLibraryLoader::kInstallLibraryFolder = PELLAM_INSTALL_LIBDIR;

namespace {

void* OpenIfPresent(const std::string& path) {
    struct stat st {};
    // Checking that the file exists first lets a missing file fall through to the next folder
    // without trying dlopen on it.
    if (::stat(path.c_str(), &st) != 0) return nullptr;
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

DlLibraryLoader::DlLibraryLoader() : DlLibraryLoader(GetAppFolder()) {}

DlLibraryLoader::DlLibraryLoader(std::string programFolder, std::string installLibraryFolder)
    : m_folder(std::move(programFolder)) {
    if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
    if (!m_folder.empty() && !installLibraryFolder.empty()) {
        // An absolute folder is used as it is; a relative one hangs off the program folder's
        // parent, e.g. "/opt/p/bin/" with "lib" gives "/opt/p/bin/../lib/".
        m_installFolder = installLibraryFolder.front() == '/'
                              ? installLibraryFolder
                              : m_folder + "../" + installLibraryFolder;
        if (m_installFolder.back() != '/') m_installFolder += '/';
    }
}

LibraryHandle DlLibraryLoader::Load(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    // A name containing a slash is already a path, so it skips both folders and goes straight to
    // dlopen.
    if (fileName.find('/') == std::string::npos) {
        for (const std::string* folder : {&m_folder, &m_installFolder}) {
            if (folder->empty()) continue;
            if (void* h = OpenIfPresent(*folder + fileName)) return h;
        }
    }
    return ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DlLibraryLoader::Symbol(LibraryHandle library, const std::string& name) {
    if (!library || name.empty()) return nullptr;
    return ::dlsym(library, name.c_str());
}

void DlLibraryLoader::Free(LibraryHandle library) {
    if (library) ::dlclose(library);
}

} // namespace platform
