// Feeds arbitrary output to the reader of dvdauthor's progress and errors; the first eight bytes
// give the input size the progress is measured against.
#include "engines/dvdauthor/dvdauthor_output.h"
#include "fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t total = 0;
    const std::size_t head = size < sizeof total ? size : sizeof total;
    std::memcpy(&total, data, head);
    engines::DvdauthorOutput reader(total);

    std::optional<engines::AuthorProgress> last;
    for (const std::string& line : fuzz::Lines(data + head, size - head)) {
        const bool failedBefore = reader.Failed();
        const std::string errorBefore = reader.ErrorText();
        std::optional<engines::AuthorProgress> p = reader.Feed(line);
        if (p) {
            // Progress only rises: a later stage, or a higher percent in the same one.
            fuzz::Check(p->percent >= 0 && p->percent <= 100);
            if (last)
                fuzz::Check(p->stage > last->stage ||
                            (p->stage == last->stage && p->percent > last->percent));
            last = p;
        }
        // The first error is the one kept.
        if (failedBefore) fuzz::Check(reader.ErrorText() == errorBefore);
    }
    return 0;
}
