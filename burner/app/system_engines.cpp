/*
 * Builds the engines for one disc mode: any mode other than DVD gets only the CD engine, while DVD
 * gets the DVD, mpgtx and authoring engines plus a multiplexer driven by three entry points looked
 * up in the loaded library.
 */
#include "burner/app/system_engines.h"

#include "burner/app/burner_startup.h"
#include "engines/cd/system_cd_engine.h"
#include "engines/dvd/system_dvd_engine.h"
#include "engines/dvdauthor/system_author_dvd.h"
#include "engines/mpgtx/system_mpgtx.h"

namespace {

template <typename Entry>
Entry LookUp(platform::LibraryLoader& loader, platform::LibraryHandle library, const char* name) {
    // With a null library the entry is null and the loader is never asked.
    return library ? reinterpret_cast<Entry>(loader.Symbol(library, name)) : nullptr;
}

} // namespace

SystemEngines MakeSystemEngines(int discMode, platform::LibraryLoader& loader,
                                platform::LibraryHandle mjpgTools) {
    SystemEngines set;
    // Every mode but DVD lands here, so the DVD members of the returned set stay null.
    if (discMode != DISC_DVD) {
        set.cd = engines::MakeSystemCdEngine();
        return set;
    }
    set.dvd = engines::MakeSystemDvdEngine();
    set.mpgtx = engines::MakeSystemMpgtx();
    set.author = engines::MakeSystemDvdAuthor();
    set.multiplexer = std::make_unique<engines::EntryMultiplexer>(
        LookUp<engines::MplexEntry>(loader, mjpgTools, kMplexEntry),
        LookUp<engines::MplexErrorEntry>(loader, mjpgTools, engines::kMplexErrorEntry),
        LookUp<engines::MplexAbortEntry>(loader, mjpgTools, engines::kMplexAbortEntry));
    return set;
}
