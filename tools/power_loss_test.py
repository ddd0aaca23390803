#!/usr/bin/env python3
"""Cuts `sorvane mirror --both` off by simulated power losses and checks that nothing is lost.

The program runs with a stand-in library (tests/support/crash_point.c, LD_PRELOAD) that stops it
after every syncfs, fsync and fdatasync. At each stop this harness records what is durable:
after a syncfs, both trees and the file lists as they are; after an fsync or fdatasync of a file
list, or the removal of its journal (the moment an SQLite commit takes effect, which a file system
may make durable before data written elsewhere), the file lists. Each run is cut at one of its
sync points, each as likely (now and then a run ends before the point drawn and is not cut). At a random stop it kills the program and puts back only what was durable
then (every write since the last sync is dropped, the list's and the trees' alike), which is
what a power loss leaves. The next runs, to completion, must lose nothing: the checks are those
of tools/kill_test.py (every version written this round survives, no partial file, equal trees).

  tools/power_loss_test.py --sorvane PATH --crash-point LIBRARY [--cuts N] [--files N]
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kill_test  # noqa: E402


def state(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return "X"


def copy_tree(src, dst):
    shutil.rmtree(dst, ignore_errors=True)
    if os.path.exists(src):
        shutil.copytree(src, dst, symlinks=True)


class PowerLoss(kill_test.Run):
    def __init__(self, args, work):
        super().__init__(args, work)
        self.work = work
        self.lists = os.path.join(self.env["SORVANE_ROOT"], "lists")
        self.shadow = os.path.join(work, "durable")
        self.cuts = 0
        self.events = 0
        # Sync points of the last run that went to its end (a first guess until one has).
        self.points = 40

    def snapshot(self, trees):
        if trees:
            copy_tree(self.a, os.path.join(self.shadow, "a"))
            copy_tree(self.b, os.path.join(self.shadow, "b"))
        copy_tree(self.lists, os.path.join(self.shadow, "lists"))

    def restore(self):
        for live, kept in ((self.a, "a"), (self.b, "b"), (self.lists, "lists")):
            shutil.rmtree(live, ignore_errors=True)
            if os.path.exists(os.path.join(self.shadow, kept)):
                shutil.copytree(os.path.join(self.shadow, kept), live, symlinks=True)

    def cut_run(self):
        """One run under the stand-in; True when it was cut off."""
        log = os.path.join(self.work, "crash.log")
        open(log, "w").close()
        env = dict(self.env, LD_PRELOAD=self.args.crash_point, SORVANE_CRASH_LOG=log)
        proc = subprocess.Popen([self.args.sorvane, "mirror", self.a, self.b, "--both"],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seen = 0
        # The cut falls on one of the sync points a whole run makes, each as likely.
        cut_at = self.rng.randint(1, max(1, self.points))
        deadline = time.monotonic() + 300
        while True:
            if proc.poll() is not None:
                self.points = max(seen, 1)
                return False
            if time.monotonic() > deadline:
                proc.kill()
                proc.wait()
                self.fail("a run under the stand-in did not end")
                return False
            if state(proc.pid) != "T":
                time.sleep(0.001)
                continue
            with open(log) as f:
                lines = f.read().splitlines()
            for line in lines[seen:]:
                kind, _, path = line.partition(" ")
                self.events += 1
                if kind == "syncfs":
                    self.snapshot(trees=True)
                elif path.startswith(self.lists):
                    self.snapshot(trees=False)
            seen = len(lines)
            if seen >= cut_at:
                proc.send_signal(signal.SIGKILL)
                proc.wait()
                self.restore()
                self.cuts += 1
                return True
            proc.send_signal(signal.SIGCONT)

    def main(self):
        self.populate()
        round_no = 0
        started = time.monotonic()
        while self.cuts < self.args.cuts:
            round_no += 1
            written = self.change()
            # What the user wrote before the run is on disk.
            self.snapshot(trees=True)
            self.cut_run()
            pair = (self.a, self.b, True)
            self.complete(pair, round_no)
            self.complete(pair, round_no)
            self.complete((self.c, self.d, False), round_no)
            self.check(round_no, written)
            if time.monotonic() - started > self.args.time_limit:
                self.fail("time limit reached after %d cuts" % self.cuts)
                break
        print("power-loss test: %d rounds, %d cuts, %d sync points, %.0f s, %d failure(s)"
              % (round_no, self.cuts, self.events, time.monotonic() - started,
                 len(self.failures)), flush=True)
        return 1 if self.failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cuts", type=int, default=100)
    parser.add_argument("--files", type=int, default=400)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--time-limit", type=float, default=3600)
    parser.add_argument("--max-delay", type=float, default=2.0)
    parser.add_argument("--sorvane", required=True)
    parser.add_argument("--crash-point", required=True)
    args = parser.parse_args()
    random.seed(args.seed)
    work = tempfile.mkdtemp(prefix="sorvane-power-")
    try:
        return PowerLoss(args, work).main()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
