/*
 * Opens an address either through the shell or by running the browser registered for ".htm" files,
 * and turns shell error codes into messages. BrowserCommandLine reads the registry for the
 * browser's command, SplitCommandLine breaks its program part into arguments, and RunBrowser
 * starts that program with the address as a separate last argument. OpenUrl picks the order of
 * shell and browser from the UrlOpenForm it is given. Every result uses the shell's rule that a
 * value above 32 means success.
 */
#include "controls/open_url.h"
#include "support/translate.h"

#include <cstdio>

namespace controls {

bool BrowserCommandLine(const platform::Registry& registry, const std::string& address,
                        std::string& commandLine) {
    std::string htmlClass, command;
    // The default value of ".htm" names the file class; a missing or empty one means no browser is
    // registered.
    if (!registry.ReadString(platform::RegistryRoot::ClassesRoot, ".htm", "", htmlClass) ||
        htmlClass.empty())
        return false;
    if (!registry.ReadString(platform::RegistryRoot::ClassesRoot,
                             htmlClass + "\\shell\\open\\command", "", command))
        return false;
    // Example: the command `"b.exe" -new "%1"` is cut to `"b.exe" -new ` and becomes `"b.exe" -new
    // x` for address x. The doubled blank does no harm, because SplitCommandLine skips empty
    // pieces. A command without "%1" is kept whole.
    std::size_t cut = command.find("\"%1\"");
    if (cut == std::string::npos) cut = command.find("%1");
    if (cut != std::string::npos) command.resize(cut);
    commandLine = command + " " + address;
    return true;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false, any = false;
    for (char c : commandLine) {
        if (c == '"') {
            // Quotes are dropped from the output, but they still mark the piece as present, so a
            // quoted empty string `""` becomes an empty argument.
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) parts.push_back(current);
            current.clear();
            any = false;
        } else {
            current.push_back(c);
            any = true;
        }
    }
    if (any) parts.push_back(current);
    return parts;
}

std::intptr_t RunBrowser(platform::Shell& shell, const platform::Registry& registry,
                         const std::string& address) {
    std::string line;
    if (!BrowserCommandLine(registry, address, line)) return platform::SE_ERR_NOASSOC;
    // The address is what follows the command's own part; keep it whole.
    std::vector<std::string> program =
        SplitCommandLine(line.substr(0, line.size() - address.size()));
    if (program.empty()) return platform::SE_ERR_NOASSOC;
    std::vector<std::string> args(program.begin() + 1, program.end());
    args.push_back(address);
    return shell.Start(program[0], args);
}

std::intptr_t OpenUrl(UrlOpenForm form, platform::Shell& shell, const platform::Registry& registry,
                      const std::string& address) {
    if (form == UrlOpenForm::Burner) {
        // Only an exact lower-case "mailto" prefix goes to the shell.
        if (address.compare(0, 6, "mailto") == 0) return shell.Open(address);
        return RunBrowser(shell, registry, address);
    }
    std::intptr_t result = shell.Open(address);
    if (result > 32) return result;
    std::string line;
    // With no browser registered, the shell's own failure code is returned, not SE_ERR_NOASSOC.
    if (!BrowserCommandLine(registry, address, line)) return result;
    return RunBrowser(shell, registry, address);
}

std::intptr_t OpenUrl(UrlOpenForm form, const std::string& address, int /*showCommand*/) {
    return OpenUrl(form, platform::GetShell(), platform::GetRegistry(), address);
}

std::string OpenErrorReason(std::intptr_t code) {
    std::string reason;
    switch (code) {
    case 0:
        reason = PELLAM_TR_NOOP("Pellam", "The operating system is out\nof memory or resources.");
        break;
    case 2:
        reason = PELLAM_TR_NOOP("Pellam", "The specified file was not found.");
        break;
    case 3:
        reason = PELLAM_TR_NOOP("Pellam", "The specified path was not found.");
        break;
    case 5:
        reason =
            PELLAM_TR_NOOP("Pellam", "The operating system denied\naccess to the specified file.");
        break;
    case 8:
        reason = PELLAM_TR_NOOP("Pellam", "There was not enough memory to complete the operation.");
        break;
    case 11:
        reason = PELLAM_TR_NOOP(
            "Pellam", "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
        break;
    case 26:
        reason = PELLAM_TR_NOOP("Pellam", "A sharing violation occurred. ");
        break;
    case 27:
        reason = PELLAM_TR_NOOP("Pellam", "The filename association is\nincomplete or invalid.");
        break;
    case 28:
        reason = PELLAM_TR_NOOP(
            "Pellam", "The DDE transaction could not\nbe completed because the request timed out.");
        break;
    case 29:
        reason = PELLAM_TR_NOOP("Pellam", "The DDE transaction failed.");
        break;
    case 30:
        reason = PELLAM_TR_NOOP("Pellam",
                                "The DDE transaction could not\nbe completed because other DDE "
                                "transactions\nwere being processed.");
        break;
    case 31:
        reason = PELLAM_TR_NOOP(
            "Pellam", "There is no application associated\nwith the given filename extension.");
        break;
    case 32:
        reason = PELLAM_TR_NOOP("Pellam", "The specified dynamic-link library was not found.");
        break;
    default: {
        // Example: code 99 gives "Unknown Error (99) occurred."; the code is narrowed to int for
        // the text.
        reason = support::TrFill(PELLAM_TR_NOOP("Pellam", "Unknown Error (%1) occurred."),
                                 {std::to_string(static_cast<int>(code))});
        break;
    }
    }
    return reason;
}

std::string OpenErrorText(std::intptr_t code) {
    return support::TrFill(PELLAM_TR_NOOP("Pellam", "Unable to open hyperlink:\n%1"),
                           {OpenErrorReason(code)});
}

} // namespace controls
