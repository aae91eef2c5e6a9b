// The engines a burner process drives on this system, made in one place for the main window and
// for the command line.
#pragma once

#include "engines/cd/cd_engine.h"
#include "engines/dvd/dvd_engine.h"
#include "engines/dvdauthor/author_dvd.h"
#include "engines/mjpgtools/mplex.h"
#include "engines/mpgtx/mpgtx.h"
#include "platform/library_loader.h"

#include <memory>

struct SystemEngines {
    std::unique_ptr<engines::CdEngine> cd; // VCD and SVCD
    // DVD
    std::unique_ptr<engines::DvdEngine> dvd;
    std::unique_ptr<engines::Mpgtx> mpgtx;
    std::unique_ptr<engines::DvdAuthor> author;
    std::unique_ptr<engines::Multiplexer> multiplexer;
};

// One process serves one disc type, so only its engines are made. The DVD multiplexer runs the
// entry points of `mjpgTools`, the loaded multiplexer library (null: it multiplexes nothing).
SystemEngines MakeSystemEngines(int discMode, platform::LibraryLoader& loader,
                                platform::LibraryHandle mjpgTools);
