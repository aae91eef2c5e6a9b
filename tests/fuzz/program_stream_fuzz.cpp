// Feeds arbitrary bytes to the MPEG program stream reader, pack by pack, and to the compatibility
// check for every disc kind, as a file added to the list reaches them.
#include "engines/checks/mpeg_compat.h"
#include "engines/checks/program_stream.h"
#include "fuzz_input.h"

#include <cmath>
#include <cstdint>
#include <string>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::InputFile(data, size);
    if (path.empty()) return 0;

    engines::ProgramStreamReader reader;
    if (reader.Open(path)) {
        Check(reader.size() == static_cast<std::int64_t>(size));
        engines::PsPack pack;
        std::int64_t last = -1;
        std::size_t packs = 0;
        for (;;) {
            const engines::PsResult r = reader.Next(pack);
            if (r == engines::PsResult::Error) Check(!reader.error().empty());
            if (r != engines::PsResult::Pack) break;
            // Every pack starts further on and lies inside the file; its packets inside the pack.
            Check(pack.offset > last);
            last = pack.offset;
            Check(pack.version == 1 || pack.version == 2);
            Check(!pack.bytes.empty());
            Check(pack.offset + static_cast<std::int64_t>(pack.bytes.size()) <=
                  static_cast<std::int64_t>(size));
            for (const engines::PsPacket& p : pack.packets) {
                Check(p.payloadOffset <= pack.bytes.size());
                Check(p.payloadLength <= pack.bytes.size() - p.payloadOffset);
            }
            Check(reader.position() <= reader.size());
            Check(++packs <= size);
        }
    } else {
        Check(!reader.error().empty());
    }

    for (engines::DiscKind kind :
         {engines::DiscKind::Vcd, engines::DiscKind::Svcd, engines::DiscKind::Dvd}) {
        const engines::MpegCheckResult r = engines::CheckMpegFile(path, kind);
        // A refusal always says why; an accepted file has a picture, a rate and a length.
        Check(r.ok == r.reason.empty());
        if (!r.ok) continue;
        Check(r.facts.fileSize == static_cast<std::int64_t>(size));
        Check(r.facts.width > 0 && r.facts.height > 0);
        Check(r.facts.frameRate > 0 && std::isfinite(r.facts.frameRate));
        Check(r.facts.seconds >= 0 && std::isfinite(r.facts.seconds));
    }
    return 0;
}
