#!/usr/bin/env python3
"""Kills `sorvane mirror` with SIGKILL at random moments and checks that nothing is lost.

Two pairs of trees are mirrored round after round: one both ways, one one way. Each round
changes files on both sides of the two-way pair (edits, new files, deletions, a removed
directory with a new file put into it on the other side, the same file edited on both sides)
and on side 1 of the one-way pair, starts the run, kills it after a random delay, then runs
again to completion and checks:
  - every version written this round still exists somewhere in the two-way pair (in place or
    as a conflict copy): a deletion never takes an edit along, a conflict keeps both;
  - every file under a final name holds a whole version (no partial copy);
  - the two-way trees end equal, and the one-way target equals its source.

  tools/kill_test.py [--kills N] [--files N] [--seed N] [--sorvane PATH]

Exit code 0 when every check held; 1 with the failures printed otherwise.
"""
import argparse
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

MARK = b"SORVANE-KILL-TEST"


def content(tag, size):
    """A whole version: a header naming it and its length, filler, and an end mark."""
    body = os.urandom(max(0, size))
    head = b"%s %s %d\n" % (MARK, tag.encode(), len(body))
    return head + body + b"\nEND\n"


def whole(data):
    if not data.startswith(MARK):
        return False
    line, _, rest = data.partition(b"\n")
    try:
        length = int(line.split()[-1])
    except ValueError:
        return False
    return len(rest) == length + len(b"\nEND\n") and rest.endswith(b"\nEND\n")


def digest(data):
    return hashlib.sha1(data).hexdigest()


def walk(root):
    """{relative path: bytes} of every file below root (links and directories left out)."""
    files = {}
    for base, dirs, names in os.walk(root):
        for name in names:
            path = os.path.join(base, name)
            # A copy killed just before its rename leaves its temporary: no run mirrors it.
            if os.path.islink(path) or not os.path.isfile(path) or name.startswith(".sorvane-tmp-"):
                continue
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def dirs_of(root):
    out = set()
    for base, dirs, _ in os.walk(root):
        for d in dirs:
            out.add(os.path.relpath(os.path.join(base, d), root))
    return out


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    # Another second than the last version, so that every edit counts as one.
    t = time.time() + random.random()
    os.utime(path, (t, t))


class Run:
    def __init__(self, args, work):
        self.args = args
        self.rng = random.Random(args.seed)
        self.env = dict(os.environ, SORVANE_ROOT=os.path.join(work, "root"))
        self.env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        os.makedirs(self.env["SORVANE_ROOT"], exist_ok=True)
        self.a, self.b = os.path.join(work, "a"), os.path.join(work, "b")
        self.c, self.d = os.path.join(work, "c"), os.path.join(work, "d")
        self.failures = []
        self.kills = 0
        self.counter = 0
        # How long a whole run of each pair took last: kills land within that.
        self.duration = {True: args.max_delay, False: args.max_delay}

    def sorvane(self, pair, kill_after=None):
        src, dst, both = pair
        cmd = [self.args.sorvane, "mirror", src, dst] + (["--both"] if both else [])
        proc = subprocess.Popen(cmd, env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        if kill_after is not None:
            try:
                proc.wait(timeout=kill_after)
            except subprocess.TimeoutExpired:
                proc.send_signal(signal.SIGKILL)
                self.kills += 1
            proc.wait()
            return None
        began = time.monotonic()
        _, err = proc.communicate(timeout=600)
        self.duration[both] = time.monotonic() - began
        return proc.returncode, err.decode(errors="replace")

    def tag(self, what):
        self.counter += 1
        return "%s#%d" % (what, self.counter)

    def size(self):
        # Mostly small; now and then large enough for a kill to land inside a copy.
        return self.rng.choice([64, 512, 4096, 20000, 300000]) if self.rng.random() < 0.2 \
            else self.rng.randint(16, 2048)

    def populate(self):
        for i in range(self.args.files):
            rel = os.path.join("d%02d" % (i % 17), "s%d" % (i % 5), "f%05d.bin" % i)
            write(os.path.join(self.a, rel), content(self.tag(rel), self.size()))
        shutil.copytree(self.a, self.c, symlinks=True)
        os.makedirs(self.b)
        os.makedirs(self.d)
        for pair in ((self.a, self.b, True), (self.c, self.d, False)):
            code, err = self.sorvane(pair)
            if code != 0:
                self.fail("first run of %s: exit %d %s" % (pair, code, err))

    def change(self):
        """Random changes; returns the versions written this round."""
        # (side, relative path) -> the version written there this round; what the user deletes
        # again in the same round is no longer theirs to keep.
        written = {}

        def put(side, rel):
            data = content(self.tag(rel), self.size())
            write(os.path.join(side, rel), data)
            written[(side, rel)] = digest(data)

        files_a, files_b = sorted(walk(self.a)), sorted(walk(self.b))
        if not files_a or not files_b:
            return set()
        for side, files in ((self.a, files_a), (self.b, files_b)):
            for _ in range(self.rng.randint(5, 30)):
                put(side, self.rng.choice(files))
            for _ in range(self.rng.randint(1, 10)):
                put(side, os.path.join("n%02d" % self.rng.randint(0, 20), "new%d.bin" % self.counter))
            for _ in range(self.rng.randint(0, 10)):
                rel = self.rng.choice(files)
                written.pop((side, rel), None)
                try:
                    os.remove(os.path.join(side, rel))
                except FileNotFoundError:
                    pass
        # The same file edited on both sides: a conflict.
        rel = self.rng.choice(files_a)
        for side in (self.a, self.b):
            put(side, rel)
        # A directory removed on one side while the other puts a new file into it.
        gone, keep = (self.a, self.b) if self.rng.random() < 0.5 else (self.b, self.a)
        # A leaf directory, so the trees keep most of their files round after round.
        subdirs = sorted(d for d in dirs_of(gone) if os.sep in d)
        if subdirs:
            victim = self.rng.choice(subdirs)
            shutil.rmtree(os.path.join(gone, victim), ignore_errors=True)
            for key in [k for k in written if k[0] == gone and
                        (k[1] + os.sep).startswith(victim + os.sep)]:
                del written[key]
            put(keep, os.path.join(victim, "added-%d.bin" % self.counter))
        # The one-way pair: side 1 changes only.
        files_c = sorted(walk(self.c))
        for _ in range(self.rng.randint(5, 30)):
            rel = self.rng.choice(files_c)
            if self.rng.random() < 0.2:
                if os.path.exists(os.path.join(self.c, rel)):
                    os.remove(os.path.join(self.c, rel))
            else:
                write(os.path.join(self.c, rel), content(self.tag(rel), self.size()))
        return set(written.values())

    def fail(self, text):
        self.failures.append(text)
        print("FAIL:", text, flush=True)

    def check(self, round_no, written):
        a, b = walk(self.a), walk(self.b)
        held = {digest(v) for v in a.values()} | {digest(v) for v in b.values()}
        for name, tree in (("a", a), ("b", b)):
            for rel, data in tree.items():
                if not whole(data):
                    self.fail("round %d: %s/%s is not a whole version" % (round_no, name, rel))
        lost = written - held
        if lost:
            self.fail("round %d: %d version(s) written this round are gone" % (round_no, len(lost)))
        if a.keys() != b.keys() or any(a[k] != b[k] for k in a):
            only = sorted(set(a) ^ set(b))[:5]
            self.fail("round %d: the two-way trees differ (%s)" % (round_no, only))
        c, d = walk(self.c), walk(self.d)
        if c != d:
            self.fail("round %d: the one-way target differs from its source" % round_no)

    def complete(self, pair, round_no):
        for attempt in range(3):
            code, err = self.sorvane(pair)
            if code in (0, 3):
                if code == 3 and attempt == 2:
                    self.fail("round %d: %s still fails: %s" % (round_no, pair, err.strip()))
                if code == 0:
                    return
            else:
                self.fail("round %d: %s exit %d: %s" % (round_no, pair, code, err.strip()))
                return

    def main(self):
        self.populate()
        round_no = 0
        started = time.monotonic()
        while self.kills < self.args.kills:
            round_no += 1
            written = self.change()
            for pair in ((self.a, self.b, True), (self.c, self.d, False)):
                window = min(self.args.max_delay, 1.5 * self.duration[pair[2]])
                self.sorvane(pair, kill_after=self.rng.uniform(0.0, window))
                # Sometimes a second kill before the run can finish.
                if self.rng.random() < 0.3:
                    self.sorvane(pair, kill_after=self.rng.uniform(0.0, window))
                self.complete(pair, round_no)
            # A conflict copy made by the last run reaches the other side on the next.
            self.complete((self.a, self.b, True), round_no)
            self.check(round_no, written)
            if time.monotonic() - started > self.args.time_limit:
                self.fail("time limit reached after %d kills" % self.kills)
                break
        print("kill test: %d rounds, %d kills, %d files, %.0f s, %d failure(s)"
              % (round_no, self.kills, len(walk(self.a)), time.monotonic() - started,
                 len(self.failures)), flush=True)
        return 1 if self.failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kills", type=int, default=200)
    parser.add_argument("--files", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--max-delay", type=float, default=2.0)
    parser.add_argument("--time-limit", type=float, default=3600)
    parser.add_argument("--sorvane", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "build", "bin", "sorvane"))
    args = parser.parse_args()
    random.seed(args.seed)
    work = tempfile.mkdtemp(prefix="sorvane-kill-")
    try:
        return Run(args, work).main()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
