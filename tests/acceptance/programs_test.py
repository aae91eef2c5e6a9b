#!/usr/bin/env python3
"""The real Pellam and Vandrel under a private X server, driven as a person drives them.

Usage: programs_test.py BIN-DIR FIXTURES-DIR CASE
CASE: launcher, vcd_job, dvd_job, refused_file or write_options. Exit status 0 when the case passed.
"""

import os
import re
import shlex
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree
from desktop import Failure, Session, cmdline, pid_alive, wait_for

START_TIMEOUT = 60  # a program's first window; long under the sanitizers
JOB_TIMEOUT = 240  # a whole burn job into the Image Recorder
HELP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "help")


def expect(condition, text):
    if not condition:
        raise Failure(text)


def log_lines(program):
    log = program.control("146", "1056")
    return log["text"].splitlines() if log else []


def ended_cleanly(s, program):
    """The program ends after its window was closed, with status 0 and no sanitizer report (of
    its own or of a program it started, whose output goes where its own does)."""
    wait_for("%s to end" % program.name, lambda: not program.alive(), 30)
    expect(program.popen.returncode == 0,
           "%s exit status %d" % (program.name, program.popen.returncode))
    reports = s.sanitizer_reports()
    expect(not reports, "sanitizer reports:\n" + "\n".join(reports))


def help_page(name):
    with open(os.path.join(HELP, name), encoding="utf-8") as f:
        return f.read()


def fail_on_box(program):
    """A message box nobody expects stops the case with its text."""
    for w in program.windows():
        if w["class"] == "QMessageBox":
            raise Failure("unexpected box %r: %s" % (w["title"], w.get("text", "")))


# ---- (a) the launcher starts each burner, hides, and comes back when the burner is closed


def case_launcher(s, fixtures):
    # A desktop with nothing to open pages with: the opener answers "no application".
    tools = os.path.join(s.root, "tools")
    os.makedirs(tools)
    with open(os.path.join(tools, "xdg-open"), "w") as f:
        f.write("#!/bin/sh\nexit 3\n")
    os.chmod(os.path.join(tools, "xdg-open"), 0o755)
    s.env["PELLAM_TOOLS"] = tools

    launcher = s.start("Pellam")
    for button, argument in (("DVD-Burner", "#D"), ("VCD-Burner", "#V"), ("SVCD-Burner", "#S")):
        window = launcher.wait_window(name="102", timeout=START_TIMEOUT)
        expect(window["title"] == "Pellam", "launcher title %r" % window["title"])
        if argument == "#D":
            # The help names the buttons as the window shows them.
            page = help_page("start.html")
            for c in window["controls"]:
                if c["class"] == "skin::SkinButton":
                    expect("<b>%s</b>" % c["text"] in page,
                           "start.html does not name the button %r" % c["text"])
        wait_for("the launcher on the screen", lambda: s.visible_windows("Pellam"), 20)
        s.click(launcher.control_to_use("102", button))

        burner = wait_for("a burner after a click on " + button,
                          lambda: launcher._check_alive() or (s.programs("Vandrel") or [None])[0],
                          START_TIMEOUT)
        expect(cmdline(burner.pid)[1:] == [argument],
               "burner started with %r, not %r" % (cmdline(burner.pid)[1:], [argument]))
        burner_window = burner.wait_window(name="102", timeout=START_TIMEOUT)
        # While the burner runs, the launcher lives on, hidden, for the map and for the server.
        launcher.wait_no_window(name="102")
        expect(launcher.alive(), "the launcher ended when it started the burner")
        expect(not s.visible_windows("Pellam"), "the launcher is still on the screen")

        s.close_window(burner_window)
        wait_for("the burner to end after its window was closed",
                 lambda: not pid_alive(burner.pid), 30)
        launcher.wait_window(name="102", timeout=20)
        wait_for("the launcher back on the screen", lambda: s.visible_windows("Pellam"), 20)
        expect(launcher.alive(), "the launcher ended with its burner")

    # From the keyboard: Tab to the SVCD button, Space.
    launcher.control_to_use("102", "SVCD-Burner")
    for _ in range(8):
        focused = [c["name"] for c in launcher.window(name="102")["controls"] if c["focus"]]
        if focused == ["SVCD-Burner"]:
            break
        s.key("Tab")
        wait_for("the focus to move", lambda: [
            c["name"] for c in launcher.window(name="102")["controls"] if c["focus"]] != focused, 10)
    s.key("space")
    burner = wait_for("a burner started with Space",
                      lambda: launcher._check_alive() or (s.programs("Vandrel") or [None])[0],
                      START_TIMEOUT)
    expect(cmdline(burner.pid)[1:] == ["#S"], "Space started %r" % cmdline(burner.pid)[1:])
    s.close_window(burner.wait_window(name="102", timeout=START_TIMEOUT))
    wait_for("the burner to end", lambda: not pid_alive(burner.pid), 30)
    launcher.wait_window(name="102", timeout=20)

    # Help that cannot be opened is told in a box over the window, which stays.
    s.click(launcher.control_to_use("102", "Help"))
    box = launcher.wait_window(cls="QMessageBox")
    expect(box.get("text", "").startswith("Unable to open the help:"),
           "the box says %r" % box.get("text"))
    wait_for("the box on the screen", lambda: s.visible_windows(box["title"]), 20)
    s.activate(box)
    s.key("Return")
    launcher.wait_no_window(cls="QMessageBox")
    expect(launcher.window(name="102") is not None, "the launcher's window went with the box")

    # Closing the launcher's own window ends it.
    s.close_window(launcher.window(name="102"))
    ended_cleanly(s, launcher)


# ---- the burner's main window and Start Burning window


def add_file(s, burner, path):
    """Add Files, the path typed into the file dialog, Return."""
    s.click(burner.control_to_use("102", "1000"))
    dialog = {"cls": "CFileDialogEx"}
    s.click(burner.control_to_use(dialog, "fileNameEdit"))
    s.key("ctrl+a")
    s.type_text(path)
    burner.wait_control(dialog, "fileNameEdit", lambda c: c["text"] == path,
                        what="the typed path in the file dialog")
    s.key("Return")
    burner.wait_no_window(cls="CFileDialogEx")


def start_burner(s, argument):
    burner = s.start("Vandrel", argument)
    burner.wait_window(name="102", timeout=START_TIMEOUT)
    return burner


def open_start_burning(s, burner):
    s.click(burner.control_to_use("102", "1002"))  # Burn
    return burner.wait_window(name="146", title="Start Burning")


def run_job(s, burner, caption):
    """Presses Start (or Burn) and returns the log once the job has ended with Done!."""
    before = log_lines(burner)  # Start clears the log: the new job's differs from it
    s.click(burner.control_to_use("146", "1027", lambda c: c["text"] == caption and c["enabled"]))

    def ended():
        fail_on_box(burner)
        lines = log_lines(burner)
        return lines != before and any(
            line.endswith("  Done!") or line.endswith("  Failed!") for line in lines)

    wait_for("the job to end", ended, JOB_TIMEOUT)
    lines = log_lines(burner)
    expect(lines and lines[-1].endswith("  Done!"), "the job did not end with Done!:\n" +
           "\n".join(lines))
    return lines


def burn_into_image_recorder(s, burner, label, before_start=lambda: None):
    open_start_burning(s, burner)
    writer = burner.control_to_use("146", "1020", lambda c: c["text"] != "")
    if "Image Recorder" not in writer["text"]:
        # Listed after the real writers.
        expect(any("Image Recorder" in item for item in writer["items"]),
               "no Image Recorder among the writers %r" % writer["items"])
        s.click(writer)
        s.key("End")
        s.key("Return")
        burner.wait_control("146", "1020", lambda c: "Image Recorder" in c["text"],
                            what="the Image Recorder chosen")
    s.click(burner.control_to_use("146", "1023"))
    s.key("ctrl+a")
    s.type_text(label)
    burner.wait_control("146", "1023", lambda c: c["text"] == label, what="the typed label")
    before_start()
    return run_job(s, burner, "Start")


def run(command):
    r = subprocess.run(command, capture_output=True, text=True, timeout=60)
    return r.returncode, r.stdout + r.stderr


def discs(s):
    return os.path.join(s.home, "Pellam", "discs")


def play_as_the_help_says(s, scheme, label, video):
    """Runs the help's MPlayer command for a recorded disc and checks that it plays the video."""
    commands = re.findall(r"<code>(mplayer [^<]*%s[^<]*)</code>" % scheme,
                          help_page("recorder.html"))
    expect(len(commands) == 1, "recorder.html has no one MPlayer command for %s" % scheme)
    argv = [a.replace("~/Pellam/discs", discs(s)).replace("LABEL", label)
            for a in shlex.split(commands[0])]
    argv[1:1] = ["-vo", "null", "-ao", "null", "-frames", "10", "-nolirc"]
    r = subprocess.run(argv, capture_output=True, text=True, timeout=60, env=s.env)
    expect(r.returncode == 0 and re.search(r"^VIDEO:\s+%s " % video, r.stdout, re.M),
           "%s does not play the disc:\n%s%s" % (" ".join(argv), r.stdout[-2000:],
                                                 r.stderr[-2000:]))


def wait_recorded(path):
    # The recorder writes under a temporary name and renames when the disc is complete.
    return wait_for("the recorded " + os.path.basename(path), lambda: os.path.isfile(path), 30)


# ---- (b) a VideoCD of one file, recorded and read back


def case_vcd_job(s, fixtures):
    burner = start_burner(s, "#V")
    add_file(s, burner, os.path.join(fixtures, "vcd_pal.mpg"))
    burner.wait_control("102", "1007", lambda c: c.get("rows") == 1, what="the file in the list")
    lines = burn_into_image_recorder(s, burner, "ACCEPT")
    expect(any(line.endswith("  Burned the disc successfully.") for line in lines),
           "no success line in the log")

    cue = os.path.join(discs(s), "ACCEPT-1.cue")
    wait_recorded(cue)
    wait_recorded(os.path.join(discs(s), "ACCEPT-1.bin"))
    code, info = run(["cd-info", "--no-device-info", "--no-cddb", "--cue-file", cue])
    expect(code == 0, "cd-info failed:\n" + info)
    for needle in ("Video CD", "ISO 9660", "  1: ", "  2: "):
        expect(needle in info, "cd-info does not show %r:\n%s" % (needle, info))
    expect("  3: " not in info, "more than one video track:\n" + info)
    expect(re.search(r"Volume\s*:\s*ACCEPT", info) is not None,
           "the volume is not named after the label:\n" + info)
    play_as_the_help_says(s, "vcd://", "ACCEPT", "MPEG1")

    # Closing the window after the job ends the program.
    s.close_window(burner.window(name="146"))
    ended_cleanly(s, burner)


# ---- (c) a DVD of one file, recorded and read back


def case_dvd_job(s, fixtures):
    burner = start_burner(s, "#D")
    add_file(s, burner, os.path.join(fixtures, "dvd_pal_mpa.mpg"))
    burner.wait_control("102", "1007", lambda c: c.get("rows") == 1, timeout=60,
                        what="the file in the list")

    def choose_pal():
        # The file is PAL 16:9; the window presets the files' TV type and aspect, and choosing them
        # is taken.
        s.click(burner.control_to_use("146", "1052", lambda c: c["enabled"]))
        burner.wait_control("146", "1052", lambda c: c.get("checked"), what="PAL chosen")
        s.click(burner.control_to_use("146", "1054", lambda c: c["enabled"]))
        burner.wait_control("146", "1054", lambda c: c.get("checked"), what="16:9 chosen")

    burn_into_image_recorder(s, burner, "ACCEPT", choose_pal)
    iso = os.path.join(discs(s), "ACCEPT.iso")
    wait_recorded(iso)
    code, info = run(["lsdvd", "-c", iso])
    expect(code == 0, "lsdvd failed:\n" + info)
    expect(re.search(r"Title: 01, Length: [\d:.]+ Chapters: 01", info) is not None,
           "lsdvd does not show one title with one chapter:\n" + info)
    expect("Title: 02" not in info, "more than one title:\n" + info)
    play_as_the_help_says(s, "dvd://", "ACCEPT", "MPEG2")

    s.close_window(burner.window(name="146"))
    ended_cleanly(s, burner)


# ---- (d) a file that does not suit the disc is refused with the invalid-file dialog


def case_refused_file(s, fixtures):
    burner = start_burner(s, "#V")
    # Escape leaves the file dialog without adding anything.
    s.click(burner.control_to_use("102", "1000"))
    burner.control_to_use({"cls": "CFileDialogEx"}, "fileNameEdit")
    s.key("Escape")
    burner.wait_no_window(cls="CFileDialogEx")
    expect(burner.control("102", "1007").get("rows") == 0, "Escape added a file")

    path = os.path.join(fixtures, "not_mpeg.bin")
    add_file(s, burner, path)
    box = burner.wait_window(name="156")
    # The dialog is on the screen under its caption.
    wait_for("the invalid-file dialog on the screen",
             lambda: s.visible_windows(box["title"]), 20)
    text = burner.control("156", "1062")["text"]
    expect(path in text and "is not a VCD compatible mpeg file" in text,
           "the dialog says %r" % text)
    reason = burner.control("156", "1064")
    expect(reason and reason["text"] == "The file is not an MPEG program stream.",
           "the reason shown is %r" % (reason and reason["text"]))
    # The help quotes both as the dialog shows them.
    page = " ".join(help_page("adding.html").split())
    quoted = re.search(r'"(The file: PATH [^"]*)"', page)
    expect(quoted and quoted.group(1).replace("PATH", path) == " ".join(text.split()),
           "adding.html quotes %r for %r" % (quoted and quoted.group(1), text))
    expect('"%s"' % reason["text"] in page, "adding.html does not quote the reason")
    s.activate(box)
    s.key("Return")
    burner.wait_no_window(name="156")
    main = burner.control("102", "1007")
    expect(main and main.get("rows") == 0, "the refused file is in the list")
    s.close_window(burner.window(name="102"))
    ended_cleanly(s, burner)


# ---- (e) the write options: a simulation, a verified recording, the CD driver kept


def recorded_files(s):
    return sorted(os.listdir(discs(s))) if os.path.isdir(discs(s)) else []


def toggle(s, burner, name, on):
    s.click(burner.control_to_use("146", name, lambda c: c["enabled"]))
    burner.wait_control("146", name, lambda c: bool(c.get("checked")) == on,
                        what="%s %s" % (name, "ticked" if on else "unticked"))


def case_write_options(s, fixtures):
    burner = start_burner(s, "#V")
    add_file(s, burner, os.path.join(fixtures, "vcd_pal.mpg"))
    burner.wait_control("102", "1007", lambda c: c.get("rows") == 1, what="the file in the list")

    def choose_options():
        # The recorder reports no speeds: the list offers the drive's own, which is taken.
        speed = burner.control_to_use("146", "writeSpeed", lambda c: c["enabled"])
        expect(speed["items"][:1] == ["Drive's own"], "speeds offered: %r" % speed["items"])
        s.click(speed)
        s.key("End")
        s.key("Return")
        burner.wait_control("146", "writeSpeed", lambda c: c["text"] == speed["items"][-1],
                            what="the last speed chosen")
        driver = burner.control_to_use("146", "cdDriver", lambda c: c["enabled"])
        expect(driver["text"] == "generic-mmc-raw", "the CD driver starts as %r" % driver["text"])
        s.click(driver)
        s.key("Down")
        s.key("Return")
        burner.wait_control("146", "cdDriver", lambda c: c["text"] == "generic-mmc",
                            what="generic-mmc chosen")
        toggle(s, burner, "simulate", True)
        toggle(s, burner, "eject", False)
        toggle(s, burner, "verify", True)

    # A simulation: the log says nothing was written, and nothing was.
    lines = burn_into_image_recorder(s, burner, "OPTIONS", choose_options)
    expect(any(line.endswith("  Simulation finished: nothing was written to the disc.")
               for line in lines), "no simulation line in the log:\n" + "\n".join(lines))
    expect(not any("Verify" in line for line in lines),
           "a simulation was read back:\n" + "\n".join(lines))
    expect(recorded_files(s) == [], "a simulation recorded %r" % recorded_files(s))

    # The same image recorded for real and read back.
    toggle(s, burner, "simulate", False)
    lines = run_job(s, burner, "Burn")
    expect(any(line.endswith("  Verify: the disc matches the image.") for line in lines),
           "no verify result in the log:\n" + "\n".join(lines))
    wait_recorded(os.path.join(discs(s), "OPTIONS-1.cue"))
    s.close_window(burner.window(name="146"))
    ended_cleanly(s, burner)

    # The CD driver is kept for the next start; the ticks are for one window.
    with open(os.path.join(s.home, ".config", "Pellam", "param.ini"), encoding="utf-8") as f:
        settings = f.read()
    expect("CdDriver=generic-mmc" in settings.splitlines(), "param.ini holds:\n" + settings)
    burner = start_burner(s, "#V")
    add_file(s, burner, os.path.join(fixtures, "vcd_pal.mpg"))
    burner.wait_control("102", "1007", lambda c: c.get("rows") == 1, what="the file in the list")
    open_start_burning(s, burner)
    burner.wait_control("146", "cdDriver", lambda c: c["text"] == "generic-mmc",
                        what="generic-mmc after a restart")
    s.close_window(burner.window(name="146"))
    s.close_window(burner.window(name="102"))
    ended_cleanly(s, burner)


CASES = {
    "write_options": case_write_options,
    "launcher": case_launcher,
    "vcd_job": case_vcd_job,
    "dvd_job": case_dvd_job,
    "refused_file": case_refused_file,
}


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        sys.stderr.write(__doc__)
        return 2
    bin_dir, fixtures, case = sys.argv[1:]
    started = time.monotonic()
    try:
        with Session(bin_dir) as session:
            CASES[case](session, os.path.abspath(fixtures))
    except Failure as e:
        print("FAILED: %s: %s" % (case, e))
        return 1
    print("passed: %s (%.1f s)" % (case, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
