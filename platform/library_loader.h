// Loading a shared library by name and finding its entry points, behind an interface so that
// tests decide what loads.
#pragma once

#include <string>

namespace platform {

using LibraryHandle = void*;

class LibraryLoader {
  public:
    virtual ~LibraryLoader() = default;
    // Null when it cannot be loaded.
    virtual LibraryHandle Load(const std::string& fileName) = 0;
    virtual void* Symbol(LibraryHandle library, const std::string& name) = 0;
    virtual void Free(LibraryHandle library) = 0;
};

// dlopen from the program's folder first, then from the library folder of the installation the
// program belongs to (<prefix>/lib for <prefix>/bin/), then by the library search path. The
// installation's folder is tried by its path, not left to the program's runpath: a sanitizer's
// dlopen looks at the runpath of its own library instead.
class DlLibraryLoader : public LibraryLoader {
  public:
    DlLibraryLoader();
    explicit DlLibraryLoader(std::string programFolder,
                             std::string installLibraryFolder = kInstallLibraryFolder);
    // Relative to the program's folder's parent, as the build installs it.
    static const char* const kInstallLibraryFolder;
    LibraryHandle Load(const std::string& fileName) override;
    void* Symbol(LibraryHandle library, const std::string& name) override;
    void Free(LibraryHandle library) override;

  private:
    std::string m_folder;
    std::string m_installFolder; // with its trailing '/'; empty when there is none
};

} // namespace platform
