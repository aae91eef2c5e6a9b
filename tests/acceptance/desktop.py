"""A private desktop for driving the real programs as a person does.

Each session runs its own X server (Xvfb) and window manager (openbox), a private HOME with its own
settings, and the programs built in build/bin through their real main. Input goes through the X
server with xdotool: real pointer moves and clicks, typed text and keys. Where a control is and
what a window shows comes from the programs' control maps (PELLAM_CONTROL_MAP, one JSON file per
process), which an X client cannot read from the server itself.

Every process started here is ended when the session ends, whether the test passed or not.
"""

import ctypes
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = "1280x1024x24"
POLL = 0.05
_PR_SET_PDEATHSIG = 1


class Failure(Exception):
    pass


def _die_with_parent():
    # A test killed by a timeout leaves no server or program behind.
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
    except OSError:
        pass


def wait_for(what, check, timeout):
    """Polls check() until it returns something true; returns that, or fails after timeout s."""
    end = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("timed out after %g s waiting for %s" % (timeout, what))
        time.sleep(POLL)


def pid_alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[-1][:1] != "Z"
    except OSError:
        return False


def cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return [a.decode() for a in f.read().split(b"\0")[:-1]]
    except OSError:
        return []


class Program:
    """One process with its control map (a program it starts is found through the session)."""

    def __init__(self, session, pid, name, popen=None):
        self.session = session
        self.pid = pid
        self.name = name
        self.popen = popen

    def alive(self):
        if self.popen is not None:
            return self.popen.poll() is None
        return pid_alive(self.pid)

    def map(self):
        path = os.path.join(self.session.maps, "%s-%d.json" % (self.name, self.pid))
        try:
            with open(path) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {"windows": []}

    def windows(self):
        return self.map()["windows"]

    def window(self, name=None, title=None, cls=None):
        for w in self.windows():
            if name is not None and w["name"] != name:
                continue
            if title is not None and w["title"] != title:
                continue
            if cls is not None and w["class"] != cls:
                continue
            return w
        return None

    def wait_window(self, timeout=20, **which):
        return wait_for("window %s of %s" % (which, self.name),
                        lambda: self._check_alive() or self.window(**which), timeout)

    def wait_no_window(self, timeout=20, **which):
        wait_for("window %s of %s to go" % (which, self.name),
                 lambda: self.window(**which) is None, timeout)

    @staticmethod
    def _which(window):
        """A window given by its object name, or by a dict of window() criteria."""
        return window if isinstance(window, dict) else {"name": window}

    def control(self, window_name, control_name):
        w = self.window(**self._which(window_name))
        if not w:
            return None
        for c in w["controls"]:
            if c["name"] == control_name:
                return c
        return None

    def wait_control(self, window_name, control_name, check=lambda c: True, timeout=20,
                     what=None):
        def found():
            self._check_alive()
            c = self.control(window_name, control_name)
            return c if c and check(c) else None

        return wait_for(what or "control %s of window %s" % (control_name, window_name), found,
                        timeout)

    def control_to_use(self, window_name, control_name, check=lambda c: True, timeout=20,
                       what=None):
        """The control once its window is managed, active and it passes check: where it is now.

        A person looks at the window before clicking; a window just shown or shown again may be
        placed anew by the window manager, and a click before that lands elsewhere.
        """
        which = self._which(window_name)
        window = self.wait_window(timeout=timeout, **which)
        self.session.activate(window)
        wait_for("window %s of %s active" % (window_name, self.name),
                 lambda: (self.window(**which) or {}).get("active"), timeout)
        return self.wait_control(window_name, control_name, check, timeout, what)

    def _check_alive(self):
        if not self.alive():
            raise Failure("%s (pid %d) ended" % (self.name, self.pid))
        return None


class Session:
    def __init__(self, bin_dir):
        self.bin_dir = os.path.abspath(bin_dir)
        self.root = tempfile.mkdtemp(prefix="pellam-acceptance-")
        self.home = os.path.join(self.root, "home")
        self.maps = os.path.join(self.root, "maps")
        runtime = os.path.join(self.root, "runtime")
        for d in (self.home, self.maps, runtime):
            os.makedirs(d)
        os.chmod(runtime, 0o700)
        self.processes = []  # (Popen, log file)
        self.env = dict(os.environ)
        for key in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(key, None)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "TMPDIR": self.root,
            "PELLAM_CONTROL_MAP": self.maps,
            "QT_QPA_PLATFORM": "xcb",
            "NO_AT_BRIDGE": "1",
            "LC_ALL": "C.UTF-8",
        })

    # ---- life of the session

    def __enter__(self):
        try:
            self._start_x()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self.dump_logs()
        self.close()
        return False

    def _spawn(self, name, argv):
        log = open(os.path.join(self.root, "%s-%d.log" % (name, len(self.processes))), "w+")
        p = subprocess.Popen(argv, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL, start_new_session=True,
                             preexec_fn=_die_with_parent)
        self.processes.append((p, log, name))
        return p

    def _start_x(self):
        read, write = os.pipe()
        log = open(os.path.join(self.root, "xvfb.log"), "w+")
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN,
                                 "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write,), stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True, preexec_fn=_die_with_parent)
        self.processes.append((xvfb, log, "Xvfb"))
        os.close(write)
        number = b""
        end = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if time.monotonic() > end or xvfb.poll() is not None:
                raise Failure("Xvfb did not start")
            chunk = os.read(read, 16)
            if not chunk:
                raise Failure("Xvfb did not start")
            number += chunk
        os.close(read)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self._spawn("openbox", ["openbox", "--sm-disable"])
        wait_for("the window manager", self._wm_running, 20)

    def _wm_running(self):
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                           capture_output=True, text=True)
        return r.returncode == 0 and "window id" in r.stdout

    def close(self):
        # Programs first (each in its own process group, with whatever it started), the window
        # manager and the X server last.
        for p, log, name in reversed(self.processes):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except OSError:
                    pass
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    try:
                        os.killpg(p.pid, signal.SIGKILL)
                    except OSError:
                        pass
                    p.wait()
            log.close()
        # A program started by another one (the burner by the launcher) is in that one's group,
        # ended above; one that outlived it is found by its map, which only this session's
        # programs write.
        for path in glob.glob(os.path.join(self.maps, "*-*.json")):
            try:
                pid = int(path.rsplit("-", 1)[1].split(".")[0])
                if pid_alive(pid):
                    os.kill(pid, signal.SIGKILL)
            except (ValueError, OSError):
                pass
        shutil.rmtree(self.root, ignore_errors=True)

    def dump_logs(self):
        for p, log, name in self.processes:
            log.flush()
            log.seek(0)
            text = log.read()[-4000:]
            if text.strip():
                sys.stderr.write("---- output of %s:\n%s\n" % (name, text))
        for path in glob.glob(os.path.join(self.maps, "*.json")):
            sys.stderr.write("---- windows of %s:\n" % os.path.basename(path))
            try:
                with open(path) as f:
                    windows = json.load(f)["windows"]
            except (OSError, ValueError, KeyError) as e:
                sys.stderr.write("(unreadable: %s)\n" % e)
                continue
            for w in windows:
                controls = w.pop("controls", [])
                sys.stderr.write(json.dumps(w, sort_keys=True) + "\n")
                for c in controls:
                    sys.stderr.write("    " + json.dumps(c, sort_keys=True) + "\n")

    def sanitizer_reports(self):
        """The first line of every AddressSanitizer, LeakSanitizer or UBSan report in the
        programs' output."""
        found = []
        for p, log, name in self.processes:
            log.flush()
            log.seek(0)
            for line in log:
                if re.search(r"ERROR: (Address|Leak)Sanitizer|runtime error:", line):
                    found.append("%s: %s" % (name, line.strip()))
        return found

    # ---- programs

    def start(self, program, *args):
        p = self._spawn(program, [os.path.join(self.bin_dir, program)] + list(args))
        return Program(self, p.pid, program, p)

    def programs(self, name):
        """The live processes of a program that keep a control map, the ones we started or not."""
        found = []
        for path in glob.glob(os.path.join(self.maps, "%s-*.json" % name)):
            try:
                pid = int(path[len(os.path.join(self.maps, name)) + 1:-len(".json")])
            except ValueError:
                continue
            if pid_alive(pid):
                found.append(Program(self, pid, name))
        return found

    # ---- the X server's side

    def xdotool(self, *args):
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                           capture_output=True, text=True, timeout=30)
        if r.returncode != 0 and args[0] != "search":
            raise Failure("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout

    def visible_windows(self, title):
        """X windows mapped on the screen whose name is exactly title."""
        pattern = "^" + "".join("\\" + ch if not ch.isalnum() else ch for ch in title) + "$"
        out = self.xdotool("search", "--onlyvisible", "--name", pattern)
        return [int(line) for line in out.split()]

    def click(self, control):
        x = control["x"] + control["w"] // 2
        y = control["y"] + control["h"] // 2
        if control.get("class") in ("QRadioButton", "QCheckBox"):
            # On the mark: the rest of a wide box beside its short text takes no click.
            x = control["x"] + min(8, control["w"] // 2)
        # "--sync" waits for the pointer to move, which it does not when it is there already.
        here = re.match(r"x:(\d+) y:(\d+)", self.xdotool("getmouselocation"))
        if not here or (int(here.group(1)), int(here.group(2))) != (x, y):
            self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", "1")

    def managed(self, window_id):
        """Whether the window manager has taken the window on (it ignores requests before)."""
        r = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], env=self.env,
                           capture_output=True, text=True)
        return hex(window_id) in re.findall(r"0x[0-9a-f]+", r.stdout)

    def activate(self, window):
        window_id = int(window["id"])
        wait_for("the window manager to manage %r" % window["title"],
                 lambda: self.managed(window_id), 20)
        self.xdotool("windowactivate", "--sync", window_id)

    def type_text(self, text):
        self.xdotool("type", "--delay", "15", text)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def close_window(self, window):
        """Closes a window through the window manager (its close binding, WM_DELETE_WINDOW).

        A key the window manager takes while it is still busy with an earlier window can be lost,
        as a person's would; a person presses it again when the window stays.
        """
        window_id = int(window["id"])
        for _ in range(3):
            self.activate(window)
            self.key("alt+F4")
            try:
                wait_for("%r to leave the screen" % window["title"],
                         lambda: not self.mapped(window_id), 5)
                return
            except Failure:
                continue
        raise Failure("%r stayed on the screen after three closes" % window["title"])

    def mapped(self, window_id):
        """Whether the X window exists and is shown."""
        r = subprocess.run(["xwininfo", "-id", str(window_id)], env=self.env,
                           capture_output=True, text=True)
        return r.returncode == 0 and "IsViewable" in r.stdout
