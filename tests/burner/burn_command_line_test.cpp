/*
 * Checks how the burn command line is read into a BurnRequest: the disc mode, the write options,
 * the disc choices, the files and the action, plus the exact error text for each kind of bad
 * usage. ParseBurnCommandLine fills the request, and on failure returns false with the message in
 * its error string.
 */
#include "burner/app/burn_command_line.h"

#include "burner/app/burner_startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Parses arguments that are expected to be valid, prints the parser's error text if they are not,
// and returns the request either way.
BurnRequest Parsed(const Args& args) {
    BurnRequest r;
    std::string error;
    EXPECT_TRUE(ParseBurnCommandLine(args, r, error)) << error;
    return r;
}

} // namespace

TEST(BurnCommandLine, TheBurnOptionsSetTheWriteOptions) {
    engines::WriteOptions defaults;
    // With no burn options given, WriteOptions equals its default-constructed value.
    EXPECT_EQ(Parsed({"--mode", "vcd", "a.mpg"}).writeOptions, defaults);

    engines::WriteOptions all;
    all.speed = 16;
    all.simulate = true;
    all.eject = false;
    all.verify = true;
    all.cdDriver = engines::CdDriver::GenericMmc;
    EXPECT_EQ(Parsed({"--mode", "svcd", "--speed", "16", "--simulate", "--no-eject", "--verify",
                      "--cd-driver", "generic-mmc", "a.mpg"})
                  .writeOptions,
              all);
    // The same with the values after '='.
    EXPECT_EQ(Parsed({"--mode=svcd", "--speed=16", "--simulate", "--no-eject", "--verify",
                      "--cd-driver=generic-mmc", "a.mpg"})
                  .writeOptions,
              all);
    // Speed 0 becomes engines::kDriveOwnSpeed rather than staying 0.
    EXPECT_EQ(Parsed({"--mode", "dvd", "--speed", "0", "a.mpg"}).writeOptions.speed,
              engines::kDriveOwnSpeed);
    const BurnRequest raw = Parsed({"--mode", "vcd", "--cd-driver", "generic-mmc-raw", "a.mpg"});
    EXPECT_EQ(raw.writeOptions.cdDriver, engines::CdDriver::GenericMmcRaw);
    // Given, the driver is this run's; not given, the settings' is.
    EXPECT_TRUE(raw.cdDriverGiven);
    EXPECT_FALSE(Parsed({"--mode", "vcd", "a.mpg"}).cdDriverGiven);
}

TEST(BurnCommandLine, DiscChoicesFilesAndActions) {
    const BurnRequest r =
        Parsed({"--mode", "dvd", "--label", "Holiday", "--output", "out", "--writer", "2",
                "--erase", "--ntsc", "--pal", "--wide", "a.mpg", "--", "--b.mpg", "-"});
    // Everything after -- is taken as a file, even --b.mpg and -, and in the given order.
    EXPECT_EQ(r.action, BurnRequest::Action::Burn);
    EXPECT_EQ(r.mode, DISC_DVD);
    EXPECT_EQ(r.label, "Holiday");
    EXPECT_EQ(r.output, "out");
    EXPECT_EQ(r.writer, 2);
    EXPECT_TRUE(r.erase);
    EXPECT_EQ(r.tvType, 1); // the last of --ntsc and --pal
    EXPECT_TRUE(r.wide);
    EXPECT_EQ(r.files, (Args{"a.mpg", "--b.mpg", "-"}));

    EXPECT_EQ(Parsed({"--mode", "svcd", "--list"}).action, BurnRequest::Action::List);
    // Help and version need nothing else and end the reading where they stand.
    EXPECT_EQ(Parsed({"--help", "--bogus"}).action, BurnRequest::Action::Help);
    EXPECT_EQ(Parsed({"-h"}).action, BurnRequest::Action::Help);
    EXPECT_EQ(Parsed({"--version"}).action, BurnRequest::Action::Version);
}

TEST(BurnCommandLine, AWriterLineGivesTheSpeedsTheWriterReports) {
    // The flag puts * after the writer's number, otherwise a space. An empty speed list adds no
    // speeds part; three speeds are listed as 4x, 8x, 16x.
    EXPECT_EQ(WriterListLine(0, true, "D: Pellam Image Recorder", {}),
              "0* D: Pellam Image Recorder");
    EXPECT_EQ(WriterListLine(12, false, "E: HL-DT-ST DVDRAM", {4, 8, 16}),
              "12  E: HL-DT-ST DVDRAM (speeds: 4x, 8x, 16x)");
}

// Each bad command line fails with its own message. An empty speed, a non-numeric one and one too
// large for a number all fail alike. The driver name is matched case-sensitively, so
// generic-mmc-RAW is unknown.
TEST(BurnCommandLine, BadUsageSaysWhatIsWrong) {
    struct Case {
        Args args;
        std::string error;
    } cases[] = {
        {{"a.mpg"}, "no disc type given (--mode vcd, svcd or dvd)"},
        {{"--mode", "cd", "a.mpg"}, "unknown disc type 'cd' (vcd, svcd or dvd)"},
        {{"--mode", "vcd"}, "no MPEG files given"},
        {{"--mode", "vcd", "a.mpg", "--label"}, "option '--label' requires an argument"},
        {{"--mode", "vcd", "--simulate=yes", "a.mpg"},
         "option '--simulate' doesn't allow an argument"},
        {{"--mode", "vcd", "--bogus", "a.mpg"}, "unrecognized option '--bogus'"},
        {{"--mode", "vcd", "-x", "a.mpg"}, "invalid option '-x'"},
        {{"--mode", "vcd", "--writer", "-1", "a.mpg"},
         "--writer needs a writer's number (see --list): -1"},
        {{"--mode", "vcd", "--speed", "8x", "a.mpg"},
         "--speed needs a whole x-factor, 0 for the drive's own: 8x"},
        {{"--mode", "vcd", "--speed", "", "a.mpg"},
         "--speed needs a whole x-factor, 0 for the drive's own: "},
        {{"--mode", "vcd", "--speed", "99999999999999999999", "a.mpg"},
         "--speed needs a whole x-factor, 0 for the drive's own: 99999999999999999999"},
        {{"--mode", "vcd", "--cd-driver", "generic-mmc-RAW", "a.mpg"},
         "unknown CD driver 'generic-mmc-RAW' (generic-mmc-raw or generic-mmc)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        BurnRequest r;
        std::string error;
        EXPECT_FALSE(ParseBurnCommandLine(c.args, r, error));
        EXPECT_EQ(error, c.error);
    }
}
